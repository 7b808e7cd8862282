#include "PermissionList.h"

#include "ClampedLabel.h"
#include "Localization.h"
#include "RoundedBox.h"
#include "SettingsPanes.h"
#include "Style.h"
#include "Symbols.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The small capsule tag beside a permission's title.
class Tag : public QLabel {
public:
    Tag(const QString& text, const QColor& color, QWidget* parent)
        : QLabel(text, parent)
        , m_color(color)
    {
        setFont(Style::font(Style::Text::caption2));
        setContentsMargins(6, 1, 6, 1);
        Style::setTextColor(this, color);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.end();
        QLabel::paintEvent(e);
    }

private:
    QColor m_color;
};

} // namespace

PermissionList::PermissionList(Permissions& perms, bool relaunchHint, QWidget* parent)
    : QWidget(parent)
    , m_perms(perms)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (Permissions::Kind kind : Permissions::allKinds) {
        auto* row = new RoundedBox(this);
        row->setFill(RoundedBox::Fill::primary, 0.04);
        row->setRadius(10);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(12, 12, 12, 12);
        h->setSpacing(12);
        auto* icon = new QLabel(row);
        icon->setFixedWidth(30);
        icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        icon->setPixmap(Symbols::pixmap(Permissions::icons().value(kind, QStringLiteral("lock")), 20,
                                        Style::accent(palette()), devicePixelRatioF()));
        h->addWidget(icon, 0, Qt::AlignTop);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* first = new QHBoxLayout;
        first->setSpacing(6);
        first->addWidget(Style::label(Permissions::title(kind), Style::Text::body, row, false, QFont::Medium));
        const bool recommended = kind == Permissions::Kind::fullDisk;
        first->addWidget(new Tag(recommended ? L("建议开启") : L("可选"),
                                 recommended ? Style::tint(Style::Tint::orange) : Style::secondary(palette()), row));
        first->addStretch(1);
        texts->addLayout(first);
        auto* purpose = new ClampedLabel(Permissions::purpose(kind), 3, row);
        purpose->setFont(Style::font(Style::Text::caption));
        Style::setTextColor(purpose, Style::secondary(palette()));
        texts->addWidget(purpose);
        h->addLayout(texts, 1);

        auto* holder = new QWidget(row);
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        h->addWidget(holder, 0, Qt::AlignTop);
        m_stateHolders.append(holder);
        layout->addWidget(row);
    }
    m_note = Style::label(QString(), Style::Text::caption, this);
    m_note->setWordWrap(true);
    m_note->setVisible(false);
    Style::setTextColor(m_note, Style::accent(palette()));
    layout->addWidget(m_note);
    if (relaunchHint) {
        auto* hint = Style::label(L("“完全磁盘访问权限”“输入监控”在系统设置里打开后，需要重新打开本应用才生效。"),
                                  Style::Text::caption, this, true);
        hint->setWordWrap(true);
        layout->addWidget(hint);
    }

    connect(&m_perms, &Permissions::statusChanged, this, &PermissionList::rebuildStates);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            m_perms.refresh();
    });
    // There are no settings panes to open on this desktop: the row's title and a
    // note say what the request was for, or why nothing can be switched on.
    SettingsPanes::setPresenter([note = QPointer<QLabel>(m_note)](const QString& url) {
        const auto kind = Permissions::kindForPane(url);
        if (!note || !kind)
            return false;
        note->setText(L("{0}：{1}", Permissions::title(*kind), Permissions::missingNote(*kind)));
        note->setVisible(true);
        return true;
    });
    rebuildStates();
}

QString PermissionList::stateText(Permissions::Kind kind) const
{
    const auto status = m_perms.status(kind);
    if (status == Permissions::Status::granted)
        return L("已开启");
    if (status == Permissions::Status::missing)
        return L("去开启");
    return L("用到时询问");
}

QString PermissionList::paneNote() const
{
    return m_note->isVisible() ? m_note->text() : QString();
}

void PermissionList::showEvent(QShowEvent* event)
{
    m_perms.refresh();
    QWidget::showEvent(event);
}

void PermissionList::rebuildStates()
{
    for (int i = 0; i < int(Permissions::allKinds.size()) && i < m_stateHolders.size(); ++i) {
        const Permissions::Kind kind = Permissions::allKinds[i];
        QWidget* holder = m_stateHolders[i];
        auto* layout = static_cast<QHBoxLayout*>(holder->layout());
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        const auto status = m_perms.status(kind);
        if (status == Permissions::Status::granted) {
            const QColor green = Style::tint(Style::Tint::green);
            auto* icon = new QLabel(holder);
            icon->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 14, green, devicePixelRatioF()));
            auto* text = Style::label(L("已开启"), Style::Text::callout, holder);
            Style::setTextColor(text, green);
            layout->addWidget(icon);
            layout->addWidget(text);
        } else if (status == Permissions::Status::missing) {
            auto* button = new QPushButton(L("去开启"), holder);
            button->setDefault(false);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, kind] { m_perms.request(kind); });
            layout->addWidget(button);
        } else {
            layout->addWidget(Style::label(L("用到时询问"), Style::Text::caption, holder, true));
        }
    }
}
