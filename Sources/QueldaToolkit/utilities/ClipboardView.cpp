/*
 * Builds the page from top to bottom and keeps its controls in step with the history and the
 * stored setting. User actions go out through the connected lambdas and confirmClear(); changes
 * come back as signals to the three sync methods, which read the current state afresh instead of
 * trusting a signal's arguments. The constructor creates the widgets first, then connects them,
 * and runs each sync method once so that the first display is right.
 */
#include "ClipboardView.h"

#include "ClipboardHistory.h"
#include "ClipboardList.h"
#include "ClipboardPanel.h"
#include "Localization.h"
#include "PageHeader.h"
#include "PreferenceDomain.h"
#include "Style.h"
#include "Switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ClipboardView::ClipboardView()
    : ClipboardView(ClipboardHistory::shared())
{
}

// The history is held by reference, so it must outlive the page.
ClipboardView::ClipboardView(ClipboardHistory& history, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 16, 20, 10);
    headerLayout->setSpacing(10);
    headerLayout->addWidget(new PageHeader(
        L("剪贴板历史"),
        L("记住最近复制的 200 条文字、图片和文件，在任何地方按 ⇧⌘V 调出，选中即粘贴。只保存在本机；密码管理器复制的密码不会被记录。"),
        header));

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    m_switch = new Switch(L("开启剪贴板历史"), header);
    m_switch->setObjectName(QStringLiteral("clipboardHistory"));
    controls->addWidget(m_switch);
    controls->addStretch(1);
    m_clear = new QPushButton(L("清空历史（保留置顶）"), header);
    m_clear->setObjectName(QStringLiteral("clearHistory"));
    m_clear->setCursor(Qt::PointingHandCursor);
    controls->addWidget(m_clear);
    headerLayout->addLayout(controls);

    QLabel* note = Style::label(L("选中后自动粘贴需要“辅助功能”权限；没有权限时会复制到剪贴板，按 ⌘V 粘贴即可。"),
                                Style::Text::caption, header, true);
    note->setWordWrap(true);
    headerLayout->addWidget(note);
    m_saveError = Style::label(QString(), Style::Text::callout, header);
    m_saveError->setObjectName(QStringLiteral("saveError"));
    m_saveError->setWordWrap(true);
    Style::setTextColor(m_saveError, Style::tint(Style::Tint::red));
    headerLayout->addWidget(m_saveError);
    layout->addWidget(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("color: palette(mid);"));
    layout->addWidget(divider);

    m_list = new ClipboardList(history, false, this);
    layout->addWidget(m_list, 1);

    connect(m_switch, &Switch::toggled, this, [this](bool on) {
        Defaults::standard().set(QString::fromLatin1(ClipboardHistory::settingKey), on);
        m_history.sync();
    });
    // Queued, so syncSwitch() runs from the event loop after the code that changed the setting has
    // returned, and not in the middle of the switch's own toggled handler above. It runs for a
    // change made elsewhere too, which is how the switch follows it.
    connect(&Defaults::standard(), &PreferenceDomain::changed, this, &ClipboardView::syncSwitch, Qt::QueuedConnection);
    connect(m_clear, &QPushButton::clicked, this, &ClipboardView::confirmClear);
    connect(&m_history, &ClipboardHistory::itemsChanged, this, &ClipboardView::syncClearButton);
    connect(&m_history, &ClipboardHistory::saveErrorChanged, this, &ClipboardView::syncSaveError);
    // On the page a pick only copies; the panel is left alone.
    connect(m_list, &ClipboardList::picked, this, [this](const ClipItem& item) { m_history.use(item, false); });
    connect(m_list, &ClipboardList::exitRequested, this, [] {
        // The panel may not exist, so the pointer is checked and nothing is created just to be
        // hidden.
        if (ClipboardPanel* panel = ClipboardPanel::existing())
            panel->hide();
    });
    // The signals only tell of later changes; without these three calls the page would open with
    // the widgets' default states.
    syncSwitch();
    syncClearButton();
    syncSaveError();
}

void ClipboardView::syncSaveError()
{
    m_saveError->setText(m_history.saveError());
    // Hidden while there is no error, so the empty label takes no space in the header.
    m_saveError->setVisible(!m_history.saveError().isEmpty());
}

void ClipboardView::syncSwitch()
{
    // Without the blocker setChecked() would emit toggled, and the handler would store the setting
    // again and call sync() for a change the user did not make here.
    const QSignalBlocker block(m_switch);
    m_switch->setChecked(ClipboardHistory::enabled());
}

void ClipboardView::syncClearButton()
{
    m_clear->setEnabled(!m_history.items().isEmpty());
}

void ClipboardView::confirmClear()
{
    // One confirmation at a time. `m_confirm` is a QPointer, so it turns null by itself once the
    // closed box is deleted, and the next click can ask again.
    if (m_confirm)
        return;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("clearConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(L("清空剪贴板历史？"));
    box->setTextFormat(Qt::PlainText);
    box->setText(L("清空剪贴板历史？"));
    box->setInformativeText(L("只删除本应用保存的历史记录，置顶的会保留。不影响你的任何文件。"));
    QPushButton* clear = box->addButton(L("清空"), QMessageBox::DestructiveRole);
    clear->setObjectName(QStringLiteral("confirmClear"));
    QPushButton* cancel = box->addButton(L("取消"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelClear"));
    // Return picks the default button, so pressing it by habit keeps the history.
    box->setDefaultButton(cancel);
    // With buttons of one's own the result code does not say which was pressed, so the clicked
    // button is compared. Cancelling or closing the box leaves the history alone.
    connect(box, &QMessageBox::finished, this, [this, box, clear] {
        if (box->clickedButton() == clear)
            m_history.clear();
    });
    m_confirm = box;
    // open() returns at once, unlike exec(), so the answer arrives only through the finished
    // handler above.
    box->open();
}
