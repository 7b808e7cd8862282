/*
 * Builds the card once; refresh() then copies the manager's download state and last message into
 * its widgets. A click only asks the manager to download and changes nothing on the card itself.
 * The card connects to no signal of the manager, so its owner has to call refresh() whenever that
 * state changes.
 */
#include "AdbMissingCard.h"

#include "AndroidManager.h"
#include "Localization.h"
#include "Style.h"
#include "SymbolLabel.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

AdbMissingCard::AdbMissingCard(AndroidManager& manager, QWidget* parent)
    : Card(L("需要 ADB 工具"), nullptr, parent)
    , m_manager(manager)
{
    auto* about = Style::label(
        L("管理安卓手机要用 Google 官方的 ADB 工具（Android Platform Tools，约 16 MB）。点下面的按钮从 Google 官网下载，只需一次；如果这台电脑已经装过（Android Studio 带的，或 sudo apt install adb 装的），会自动使用。"),
        Style::Text::callout, this, true);
    about->setWordWrap(true);
    addContent(about);

    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Created without text, since refresh() picks the label for the current state.
    m_button = new QPushButton(Symbols::icon(QStringLiteral("arrow.down.circle")), QString(), row);
    m_button->setObjectName(QStringLiteral("downloadButton"));
    m_button->setDefault(true); // the prominent action of the card
    connect(m_button, &QPushButton::clicked, this, [this] { m_manager.downloadADB(); });
    line->addWidget(m_button);
    m_progress = busyIndicator(row);
    line->addWidget(m_progress, 0, Qt::AlignVCenter);
    line->addStretch();
    addContent(row);

    m_message = Style::label(QString(), Style::Text::caption, this);
    m_message->setObjectName(QStringLiteral("downloadMessage"));
    m_message->setWordWrap(true);
    addContent(m_message);
    // Has to come last: refresh() uses the button, the progress indicator and the message label.
    refresh();
}

void AdbMissingCard::refresh()
{
    const bool downloading = m_manager.downloading();
    m_button->setText(downloading ? L("正在下载…") : L("下载 ADB 工具"));
    // Disabled while a download runs, so a second click cannot ask for another.
    m_button->setEnabled(!downloading);
    m_progress->setVisible(downloading);
    const auto& message = m_manager.message();
    // Without a message the label is only hidden; its old text stays until the next message
    // replaces it.
    m_message->setVisible(message.has_value());
    if (message) {
        m_message->setText(message->text);
        Style::setTextColor(m_message, Style::tint(message->ok ? Style::Tint::green : Style::Tint::orange));
    }
}
