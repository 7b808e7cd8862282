/*
 * Builds the iPhone page and keeps it in step with the manager. User actions go to the manager,
 * whose change signals come back to render, which decides from the current state which cards are
 * visible. The page itself holds only the ticks, the filter and the open confirmations. Deleting
 * photos or a backup passes through a dialog that does not block, so the work continues in its
 * finished handler. Page visibility starts and stops the manager, and wallpaper callbacks are
 * bound to the manager rather than the page because they may outlast it.
 */
#include "IPhoneView.h"

#include "Card.h"
#include "IPhoneBackupsCard.h"
#include "IPhoneDeviceCard.h"
#include "IPhoneManager.h"
#include "IPhonePhotoGrid.h"
#include "IPhoneWallpaperCard.h"
#include "Localization.h"
#include "OutsideText.h"
#include "PageHeader.h"
#include "ScrollPage.h"
#include "SharingServices.h"
#include "StatusLine.h"
#include "Style.h"
#include "SymbolLabel.h"
#include "Symbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// A device without a name, or no device, is shown as "iPhone"; a real name is text from outside
// and is reduced to one line first.
QString deviceTitle(const CameraDevicePtr& device)
{
    return device && device->name() ? OutsideText::oneLine(*device->name()) : QStringLiteral("iPhone");
}

// The pictures with a word for the user when there is none: the press that asked
// for one must not end in silence.
DesktopWallpapers reporting(DesktopWallpapers wallpapers, const QPointer<IPhoneManager>& model)
{
    // Wrapped only when set: a wrapper around an empty function would itself look callable, and
    // the wallpaper card's check for a missing source would no longer work.
    if (wallpapers.current) {
        // The lambda holds a copy of the original function, since the member it came from is
        // overwritten by this very assignment. The manager is held weakly, so a picture asked for
        // late gives no message once the manager is gone.
        wallpapers.current = [model, current = wallpapers.current]() -> std::optional<QString> {
            std::optional<QString> picture = current();
            if (!picture && model)
                model->setMessage(IPhoneManager::Message{false, L("没有找到这台电脑的桌面壁纸。")});
            return picture;
        };
    }
    if (wallpapers.todayBing) {
        wallpapers.todayBing = [model, today = wallpapers.todayBing](DesktopWallpapers::Done done) {
            // The result is passed on after the message, also when it is empty, so the one who
            // asked always hears the end of it.
            today([model, done = std::move(done)](std::optional<QString> picture) {
                if (!picture && model)
                    model->setMessage(IPhoneManager::Message{false, L("没有取到今日必应壁纸，请检查网络后再试。")});
                done(std::move(picture));
            });
        };
    }
    return wallpapers;
}

} // namespace

IPhoneView::IPhoneView(IPhoneManager& manager, DesktopWallpapers wallpapers, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
{
    const ScrollPage scroll = ScrollPage::install(this, 20, 14);
    // A bar that is always there keeps the content width the same when cards appear or grow. The
    // photo tiles derive their height from that width, so a bar that came and went could change
    // the layout that caused it.
    scroll.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QWidget* body = scroll.content;
    QVBoxLayout* column = scroll.layout;

    column->addWidget(new PageHeader(
        QStringLiteral("iPhone"),
        L("导入和删除 iPhone 里的照片视频，管理 Mac 上的 iPhone 备份。同步、整机备份、系统更新请用“访达”：插上 iPhone 后在访达侧边栏点它。"),
        body));

    m_connect = new Card(L("连接 iPhone"), nullptr, body);
    m_connect->setObjectName(QStringLiteral("connectCard"));
    m_connect->addContent(busyRow(L("正在等待 iPhone 连接…"), m_connect));
    QLabel* how = Style::label(L("用数据线连接 iPhone，解锁后在 iPhone 上点“信任”并输入锁屏密码。iPad 也可以。"),
                               Style::Text::callout, m_connect);
    how->setWordWrap(true);
    m_connect->addContent(how);
    column->addWidget(m_connect);

    m_pickerRow = new QWidget(body);
    auto* pickerLine = new QHBoxLayout(m_pickerRow);
    pickerLine->setContentsMargins(0, 0, 0, 0);
    pickerLine->addWidget(new QLabel(L("设备"), m_pickerRow));
    m_picker = new QComboBox(m_pickerRow);
    m_picker->setObjectName(QStringLiteral("devicePicker"));
    m_picker->setMaximumWidth(320);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires for a choice by the user, not for changes made in code, so refilling the
    // picker selects no device. Rows match the manager's camera list one to one, which is why the
    // row serves as the index; the range check covers a list that has changed since.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_manager.cameras().size())
            m_manager.select(m_manager.cameras()[index]);
    });
    pickerLine->addWidget(m_picker);
    pickerLine->addStretch();
    column->addWidget(m_pickerRow);

    m_device = new IPhoneDeviceCard(manager, body);
    column->addWidget(m_device);

    // Without a device its card is gone, and with it the card's status line: what
    // the user started here (AirDrop, moving a backup to the Trash) still says how
    // it went.
    m_status = new StatusLine(body);
    m_status->setObjectName(QStringLiteral("pageStatus"));
    column->addWidget(m_status);

    auto* unlock = new SymbolLabel(body);
    unlock->set(QStringLiteral("lock.iphone"), L("请解锁 iPhone，并在“要信任此电脑吗？”里点“信任”。"),
                Style::tint(Style::Tint::orange));
    unlock->setObjectName(QStringLiteral("unlockHint"));
    m_unlock = unlock;
    column->addWidget(m_unlock);

    m_photos = new Card(QString(), nullptr, body);
    m_photos->setObjectName(QStringLiteral("photosCard"));
    m_grid = new IPhonePhotoGrid(*this, m_photos);
    m_photos->addContent(m_grid);
    column->addWidget(m_photos);

    auto* wallpaperCard = new Card(L("发送壁纸到 iPhone"), nullptr, body);
    wallpaperCard->setObjectName(QStringLiteral("wallpaperCard"));
    // A daily picture may arrive after the page has gone: the sending outlives the page.
    QPointer<IPhoneManager> model = &manager;
    // The send callback captures the manager and not the page, and so calls the static airdrop.
    m_wallpaper = new IPhoneWallpaperCard(
        reporting(std::move(wallpapers), model),
        [model](const QStringList& paths) {
            if (model)
                airdrop(*model, paths);
        },
        SharingServices::named(SharingServices::airDrop) ? QString() : L("这台电脑不能使用隔空投送。"), wallpaperCard);
    wallpaperCard->addContent(m_wallpaper);
    column->addWidget(wallpaperCard);

    auto* refresh = new QPushButton(Symbols::icon(QStringLiteral("arrow.clockwise")), QString());
    refresh->setObjectName(QStringLiteral("refreshBackups"));
    refresh->setFlat(true);
    refresh->setToolTip(L("刷新"));
    connect(refresh, &QPushButton::clicked, this, [this] { m_manager.loadBackups(); });
    auto* backupsCard = new Card(L("Mac 上的 iPhone 备份"), refresh, body);
    backupsCard->setObjectName(QStringLiteral("backupsCard"));
    m_backups = new IPhoneBackupsCard(*this, backupsCard);
    backupsCard->addContent(m_backups);
    column->addWidget(backupsCard);
    column->addStretch();

    // All six signals lead to the same full render, so no handler has to know which part of the
    // page its change affects.
    for (auto signal :
         {&IPhoneManager::camerasChanged, &IPhoneManager::currentChanged, &IPhoneManager::restrictedChanged,
          &IPhoneManager::photosChanged, &IPhoneManager::busyChanged, &IPhoneManager::messageChanged})
        connect(&manager, signal, this, &IPhoneView::render);
    // The ticked photos belong to the device they were ticked on.
    connect(&manager, &IPhoneManager::currentChanged, this, [this] { setSelection({}); });
    // The signals tell only of later changes; the state the manager already has is drawn here.
    render();
}

IPhoneView::~IPhoneView()
{
    // A page taken down while on screen gets no hide event of its own.
    if (isVisible())
        m_manager.stop();
}

// Takes the new set as a whole and signals only a real change, so a listener that sets the same
// selection again does not start a loop.
void IPhoneView::setSelection(const QSet<QString>& ids)
{
    if (m_selection == ids)
        return;
    m_selection = ids;
    emit selectionChanged();
}

void IPhoneView::setOnlyNew(bool on)
{
    if (m_onlyNew == on)
        return;
    m_onlyNew = on;
    emit onlyNewChanged();
}

// Sets the visibility of the cards from the manager's state alone, so it may run at any time and
// any number of times. No camera: the connect card and the page's status line. One camera: the
// device card without the picker. Two or more: the picker as well. A restricted device shows the
// unlock hint in place of the photos.
void IPhoneView::render()
{
    const bool none = m_manager.cameras().isEmpty();
    m_connect->setVisible(none);
    m_pickerRow->setVisible(m_manager.cameras().size() >= 2);
    fillPicker();
    m_device->setVisible(!none);
    // With a device, its own card carries the status, so this line is hidden to avoid showing it
    // twice.
    if (none)
        m_status->set(m_manager.busy(), m_manager.message());
    else
        m_status->setVisible(false);
    m_unlock->setVisible(!none && m_manager.restricted());
    m_photos->setVisible(!none && !m_manager.restricted());
    m_photos->setTitle(L("照片和视频（{0}）", m_manager.photos().size()));
}

void IPhoneView::fillPicker()
{
    // Clearing and refilling would otherwise emit index changes for states that exist only halfway
    // through.
    const QSignalBlocker quiet(m_picker);
    m_picker->clear();
    // Stays -1 when the current device is not in the list, which leaves the picker with nothing
    // chosen.
    int currentIndex = -1;
    for (const CameraDevicePtr& device : m_manager.cameras()) {
        if (device == m_manager.current())
            currentIndex = m_picker->count();
        m_picker->addItem(deviceTitle(device));
    }
    m_picker->setCurrentIndex(currentIndex);
}

// Asks first and deletes later: open() returns at once, and the decision arrives in the finished
// handler. Until then m_confirmDelete turns further calls away, so there is one dialog at a time.
void IPhoneView::confirmDelete()
{
    if (m_confirmDelete)
        return;
    // The photos that will really go: ticked ids that are still on the device.
    QList<IPhonePhoto> chosen;
    for (const IPhonePhoto& p : m_manager.photos()) {
        if (m_selection.contains(p.id))
            chosen.append(p);
    }
    m_confirmDelete = true;
    auto* box = new QMessageBox(QMessageBox::Warning, L("从 iPhone 删除 {0} 项？", Count(chosen.size())),
                                L("从 iPhone 删除 {0} 项？", Count(chosen.size())), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(L("会进入 iPhone 的“最近删除”，30 天内可以找回。建议先导入到 Mac 再删。"));
    Style::widen(box);
    QPushButton* remove = box->addButton(L("删除"), QMessageBox::DestructiveRole);
    // Cancel is the default, so pressing Return does not delete.
    box->setDefaultButton(box->addButton(L("取消"), QMessageBox::RejectRole));
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        m_confirmDelete = false;
        // Escape and closing the window end here too, with the ticks left as they were.
        if (box->clickedButton() != remove)
            return;
        // Collected again because the device's photos and the ticks may have changed while the
        // dialog was open. If five were ticked and one has since vanished, the four that remain
        // are deleted. An empty result is harmless: deletePhotos ignores it.
        QList<IPhonePhoto> chosen;
        for (const IPhonePhoto& p : m_manager.photos()) {
            if (m_selection.contains(p.id))
                chosen.append(p);
        }
        m_manager.deletePhotos(chosen);
        // The ticks are cleared only after the list has been built from them.
        setSelection({});
    });
    box->open();
}

// The stored backup serves both as the mark that a dialog is open and as the copy the answer
// applies to, so the caller's reference need not live until then.
void IPhoneView::confirmBackup(const IPhoneBackup& backup)
{
    if (m_confirmBackup)
        return;
    m_confirmBackup = backup;
    auto* box =
        new QMessageBox(QMessageBox::Warning, L("删除这个备份？"), L("删除这个备份？"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("backupDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(L("删掉后就不能用它恢复 iPhone 了。确认 iCloud 或更新的备份可用后再删。"));
    Style::widen(box);
    QPushButton* trash = box->addButton(L("移到废纸篓"), QMessageBox::DestructiveRole);
    box->setDefaultButton(box->addButton(L("取消"), QMessageBox::RejectRole));
    connect(box, &QMessageBox::finished, this, [this, box, trash] {
        // Emptied before the answer is acted on, whichever button was pressed, so another backup
        // can be confirmed afterwards.
        const std::optional<IPhoneBackup> backup = std::exchange(m_confirmBackup, std::nullopt);
        if (box->clickedButton() == trash && backup)
            m_manager.trash(*backup);
    });
    box->open();
}

// Static, with the manager passed in, so it also works for a picture that arrives after the page
// has gone. A missing service and files it cannot take end in the same message.
void IPhoneView::airdrop(IPhoneManager& manager, const QStringList& paths)
{
    SharingService* service = SharingServices::named(SharingServices::airDrop);
    if (service && service->canPerform(paths)) {
        service->perform(paths);
        return;
    }
    manager.setMessage(IPhoneManager::Message{false, L("这台电脑不能使用隔空投送。")});
}

void IPhoneView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from the Dock is not the page coming on screen.
    if (!event->spontaneous())
        m_manager.start();
}

// Minimizing the window gives a spontaneous event and leaves the manager running, matching
// showEvent, which does not start it again on return.
void IPhoneView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_manager.stop();
}
