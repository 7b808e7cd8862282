/*
 * Builds the small widgets and texts that several cleaning pages share, so that their buttons,
 * progress pages and confirmations look and act the same. Each function makes a new widget under
 * the parent it is given and keeps no state. confirmation() runs its detail through plainDetail(),
 * and progressPage() gets its label from plainLabel().
 */
#include "ReviewParts.h"

#include "Localization.h"
#include "Style.h"
#include "Symbols.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace ReviewParts {

QLabel* plainLabel(QWidget* parent, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

QPushButton* scanButton(QWidget* parent)
{
    auto* button = new QPushButton(Symbols::icon(QStringLiteral("magnifyingglass")), QString(), parent);
    button->setObjectName(QStringLiteral("scanButton"));
    button->setDefault(true);
    button->setMinimumHeight(32);
    // The style sheet fixes the colours, so the disabled state needs a rule of its own to look
    // different.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: palette(highlight); color: palette(highlighted-text); border: none;"
                       " border-radius: 6px; padding: 6px 16px; font-weight: 600; }"
                       "QPushButton:disabled { background: rgba(128,128,128,90); }"));
    return button;
}

QPushButton* destructiveButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(Symbols::icon(QStringLiteral("trash")), title, parent);
    // A general name; a page that has to tell its button apart sets another one afterwards.
    button->setObjectName(QStringLiteral("actionButton"));
    button->setMinimumHeight(32);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #e0342b; font-weight: 600; padding: 6px 14px; }"
                                         "QPushButton:disabled { color: rgba(128,128,128,160); }"));
    return button;
}

QWidget* progressPage(QWidget* parent, int spacing, const QFont& font, QLabel*& text)
{
    auto* page = new QWidget(parent);
    auto* v = new QVBoxLayout(page);
    v->setSpacing(spacing);
    v->addStretch();
    auto* spinner = new QProgressBar(page);
    // An equal minimum and maximum turn the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    v->addWidget(spinner, 0, Qt::AlignHCenter);
    text = plainLabel(page, font);
    text->setAlignment(Qt::AlignCenter);
    Style::setTextColor(text, Style::secondary(page->palette()));
    v->addWidget(text, 0, Qt::AlignHCenter);
    v->addStretch();
    return page;
}

QMessageBox* confirmation(QWidget* parent, const QString& objectName, const QString& title, const QString& detail,
                          const QString& action, std::function<void()> confirmed)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    // Has to come before the search below, since the label for the detail exists only once there
    // is a detail text.
    box->setInformativeText(plainDetail(detail));
    // The box takes the width of its short title, and a detail of counts, sizes and
    // warnings would wrap into a narrow column: the detail gets a reading width.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setMinimumWidth(confirmationTextWidth);
    QPushButton* go = box->addButton(action, QMessageBox::DestructiveRole);
    go->setObjectName(QStringLiteral("confirmButton"));
    QPushButton* cancel = box->addButton(L("取消"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // With the cancel button as default, a stray Return leaves everything as it is.
    box->setDefaultButton(cancel);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [go, confirmed = std::move(confirmed)](QAbstractButton* button) {
                         // The signal comes for either button, so the pressed one is compared with
                         // the destructive one. An empty callback is allowed and does nothing.
                         if (button == go && confirmed)
                             confirmed();
                     });
    return box;
}

QString plainDetail(const QString& text)
{
    // Replaces angle brackets and ampersands by entities and turns line breaks into markup, so the
    // paragraphs of a message keep their shape in a rich-text label.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace ReviewParts
