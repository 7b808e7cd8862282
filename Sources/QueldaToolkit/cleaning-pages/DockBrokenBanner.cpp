/*
 * Builds two alternative rows, one for the broken tiles and one for the result, and lets render
 * pick between them from the state of a DockBannerModel that the banner owns. Showing the banner
 * refreshes the model, and the button asks it to remove the tiles. Neither path touches the labels
 * directly: the model's tilesChanged and doneChanged signals lead back to render.
 */
#include "DockBrokenBanner.h"

#include "DockBannerModel.h"
#include "Style.h"
#include "Symbols.h"
#include "TintedBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(QWidget* parent, const QFont& font)
{
    auto* label = new QLabel(parent);
    // These labels show text supplied by the model, where a name such as "A<b>" must appear
    // literally and not as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

DockBrokenBanner::DockBrokenBanner(QWidget* parent)
    : QWidget(parent)
    , m_model(new DockBannerModel(this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* row = new TintedBox(Style::tint(Style::Tint::orange), 0.1, 8, this);
    m_row = row;
    m_row->setObjectName(QStringLiteral("dockRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(10);
    auto* icon = new QLabel(row);
    // The icon is as high as a line of the title2 font, so it keeps its proportion to the text
    // when font sizes differ.
    const int edge = QFontMetrics(Style::font(Style::Text::title2)).height();
    icon->setPixmap(Symbols::pixmap(QStringLiteral("questionmark.app.dashed"), edge, Style::tint(Style::Tint::orange),
                                    devicePixelRatioF()));
    h->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainLabel(row, Style::font(Style::Text::callout, QFont::DemiBold));
    m_title->setObjectName(QStringLiteral("dockTitle"));
    m_labels = plainLabel(row, Style::font(Style::Text::caption));
    m_labels->setObjectName(QStringLiteral("dockLabels"));
    m_labels->setWordWrap(true);
    Style::setTextColor(m_labels, Style::secondary(palette()));
    m_external = plainLabel(row, Style::font(Style::Text::caption));
    m_external->setObjectName(QStringLiteral("dockExternal"));
    m_external->setWordWrap(true);
    Style::setTextColor(m_external, Style::secondary(palette()));
    texts->addWidget(m_title);
    texts->addWidget(m_labels);
    texts->addWidget(m_external);
    // The stretch gives the texts all the spare width, which keeps the button at the right edge
    // and leaves the wrapping labels room.
    h->addLayout(texts, 1);
    auto* button = new QPushButton(DockBannerModel::buttonTitle(), row);
    button->setObjectName(QStringLiteral("dockRemoveButton"));
    connect(button, &QPushButton::clicked, m_model, &DockBannerModel::removeBroken);
    h->addWidget(button);
    stack->addWidget(row);

    m_doneRow = new QWidget(this);
    auto* dh = new QHBoxLayout(m_doneRow);
    dh->setContentsMargins(0, 0, 0, 0);
    dh->setSpacing(4);
    const QColor green = Style::tint(Style::Tint::green);
    auto* check = new QLabel(m_doneRow);
    check->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle"), 14, green, devicePixelRatioF()));
    dh->addWidget(check);
    m_doneText = plainLabel(m_doneRow, Style::font(Style::Text::callout));
    m_doneText->setObjectName(QStringLiteral("dockDone"));
    Style::setTextColor(m_doneText, green);
    dh->addWidget(m_doneText, 1);
    stack->addWidget(m_doneRow);

    connect(m_model, &DockBannerModel::tilesChanged, this, &DockBrokenBanner::render);
    connect(m_model, &DockBannerModel::doneChanged, this, &DockBrokenBanner::render);
    // Both rows exist by now; this first call hides whichever does not apply before any signal has
    // come.
    render();
}

void DockBrokenBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show made by the application reads the Dock again, not one the window system sends,
    // as on restoring the window.
    if (!event->spontaneous())
        m_model->refresh();
}

void DockBrokenBanner::render()
{
    const bool row = m_model->hasRow();
    m_row->setVisible(row);
    if (row) {
        m_title->setText(m_model->headline());
        m_labels->setText(m_model->detail());
        const QString note = m_model->externalNote();
        // Hidden when empty, so that it takes no line or spacing below the labels.
        m_external->setVisible(!note.isEmpty());
        m_external->setText(note);
    }
    // The banner itself stays shown (with nothing in it) so that it notices each
    // time the page brings it on screen.
    m_doneRow->setVisible(!row && m_model->done().has_value());
    m_doneText->setText(m_model->done().value_or(QString()));
}
