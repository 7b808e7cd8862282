#include "AndroidView.h"

#include "AdbMissingCard.h"
#include "AndroidAppList.h"
#include "AndroidFileBrowser.h"
#include "AndroidGuideCard.h"
#include "AndroidLookView.h"
#include "AndroidManager.h"
#include "AndroidNotReadyCard.h"
#include "AndroidOverviewCard.h"
#include "AndroidStatusLine.h"
#include "FS.h"
#include "Localization.h"
#include "OutsideText.h"
#include "PageHeader.h"
#include "Roots.h"
#include "ScrollPage.h"
#include "Style.h"
#include "WirelessCard.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// A phone as the picker names it: the model it reports, shown as plain text on one line.
QString pickerText(const AndroidDevice& d)
{
    const QString model = OutsideText::oneLine(d.model);
    return d.wireless() ? model + L("（无线）") : model;
}

} // namespace

AndroidView::AndroidView(AndroidManager& manager, DesktopWallpapers wallpapers, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_wallpapers(std::move(wallpapers))
{
    const ScrollPage scroll = ScrollPage::install(this, 20, 14);
    scroll.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QWidget* body = scroll.content;
    QVBoxLayout* column = scroll.layout;

    column->addWidget(new PageHeader(
        L("安卓手机"),
        L("用数据线或 Wi‑Fi 连接安卓手机：传文件、导入照片、截图、安装 APK、卸载应用。基于 Google 官方的 ADB 工具，手机上需要打开一次“USB 调试”。"),
        body));

    m_missing = new AdbMissingCard(manager, body);
    column->addWidget(m_missing);
    m_guide = new AndroidGuideCard(manager, body);
    column->addWidget(m_guide);

    m_pickerRow = new QWidget(body);
    auto* pickerLine = new QHBoxLayout(m_pickerRow);
    pickerLine->setContentsMargins(0, 0, 0, 0);
    pickerLine->addWidget(new QLabel(L("设备"), m_pickerRow));
    m_picker = new QComboBox(m_pickerRow);
    m_picker->setObjectName(QStringLiteral("devicePicker"));
    m_picker->setMaximumWidth(360);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { m_manager.select(m_picker->itemData(index).toString()); });
    pickerLine->addWidget(m_picker);
    pickerLine->addStretch();
    column->addWidget(m_pickerRow);

    m_notReady = new AndroidNotReadyCard(body);
    column->addWidget(m_notReady);

    m_ready = new QWidget(body);
    auto* ready = new QVBoxLayout(m_ready);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(14);
    m_overview = new AndroidOverviewCard(
        manager, [this] { pickAPK(); }, m_ready);
    ready->addWidget(m_overview);
    m_status = new AndroidStatusLine(manager, m_ready);
    ready->addWidget(m_status);
    m_tabs = new QTabBar(m_ready);
    m_tabs->setObjectName(QStringLiteral("tabPicker"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(L("文件"));
    m_tabs->addTab(QString());
    // A tab's "&" marks its shortcut key: the English "Theme & Wallpaper" keeps its own.
    m_tabs->addTab(L("主题与壁纸").replace(u'&', QStringLiteral("&&")));
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { setTab(index); });
    ready->addWidget(m_tabs, 0, Qt::AlignLeft);
    m_tabPages = {nullptr, nullptr, nullptr};
    column->addWidget(m_ready);

    m_wireless = new WirelessCard(manager, *this, body);
    m_wireless->setObjectName(QStringLiteral("wirelessCard"));
    column->addWidget(m_wireless);
    column->addStretch();

    for (auto signal :
         {&AndroidManager::adbChanged, &AndroidManager::devicesChanged, &AndroidManager::serialChanged,
          &AndroidManager::infoChanged, &AndroidManager::busyChanged, &AndroidManager::messageChanged,
          &AndroidManager::downloadingChanged, &AndroidManager::usbPhonesChanged, &AndroidManager::packagesChanged})
        connect(&manager, signal, this, &AndroidView::render);
    // The selection names files of one folder of one phone, and a confirmation was
    // asked about one phone: another phone closes it unanswered.
    connect(&manager, &AndroidManager::pathChanged, this, [this] { setSelection({}); });
    connect(&manager, &AndroidManager::serialChanged, this, [this] {
        setSelection({});
        for (QMessageBox* box : {m_deleteBox.data(), m_uninstallBox.data()}) {
            if (box)
                box->reject();
        }
    });
    render();
}

AndroidView::~AndroidView()
{
    // A page taken down while on screen gets no hide event of its own.
    if (isVisible())
        m_manager.stop();
}

void AndroidView::setTab(int tab)
{
    m_tab = tab;
    const int index = tab == 0 || tab == 1 ? tab : 2;
    m_tabs->setCurrentIndex(index);
    // A tab is built the first time it is shown on a ready phone: most visits to
    // the page never open the other two, and without a phone none is shown.
    if (m_presentation == Presentation::ready && !m_tabPages[index])
        m_tabPages[index] = makeTab(index);
    for (int i = 0; i < m_tabPages.size(); ++i) {
        if (m_tabPages[i])
            setShown(m_tabPages[i], i == index);
    }
}

QWidget* AndroidView::makeTab(int index)
{
    QWidget* page = nullptr;
    switch (index) {
    case 0:
        page = new AndroidFileBrowser(m_manager, *this, m_ready);
        page->setObjectName(QStringLiteral("fileBrowser"));
        break;
    case 1:
        page = new AndroidAppList(m_manager, *this, m_ready);
        page->setObjectName(QStringLiteral("appList"));
        break;
    default: page = new AndroidLookView(m_manager, m_wallpapers, m_ready); break;
    }
    // The tabs lie in the column one above the other, only the chosen one shown: a
    // stack would be as tall as its tallest tab and leave a gap under a short one.
    m_ready->layout()->addWidget(page);
    return page;
}

void AndroidView::setShown(QWidget* part, bool on)
{
    // A part that is not hidden is on screen, or will be with the page. Showing it
    // again would still polish it and lay it out at the size it has before the page
    // is placed, work the page's own layout then does over at the real size.
    if (on && !part->isHidden())
        return;
    part->setVisible(on);
}

void AndroidView::render()
{
    const auto& devices = m_manager.devices();
    const auto device = m_manager.device();
    if (!m_manager.adb())
        m_presentation = Presentation::toolMissing;
    else if (devices.isEmpty())
        m_presentation = Presentation::noPhone;
    else if (device && !device->ready())
        m_presentation = Presentation::notReady;
    else
        m_presentation = Presentation::ready;

    setShown(m_missing, m_presentation == Presentation::toolMissing);
    m_missing->refresh();
    setShown(m_guide, m_presentation == Presentation::noPhone);
    m_guide->refresh();
    const bool listed = m_presentation == Presentation::notReady || m_presentation == Presentation::ready;
    setShown(m_pickerRow, listed && devices.size() >= 2);
    fillPicker();
    setShown(m_notReady, m_presentation == Presentation::notReady);
    if (m_presentation == Presentation::notReady)
        m_notReady->present(*device);
    setShown(m_ready, m_presentation == Presentation::ready);
    m_overview->refresh();
    m_status->refresh();
    m_tabs->setTabText(1, L("应用（{0}）", m_manager.packages().size()));
    setTab(m_tab);
    setShown(m_wireless, m_manager.adb().has_value());
}

void AndroidView::fillPicker()
{
    const auto& devices = m_manager.devices();
    bool same = m_picker->count() == devices.size();
    for (int i = 0; same && i < m_picker->count(); ++i)
        same = m_picker->itemData(i).toString() == devices[i].serial;
    const QSignalBlocker quiet(m_picker);
    if (!same) {
        m_picker->clear();
        for (const AndroidDevice& d : devices)
            m_picker->addItem(pickerText(d), d.serial);
    } else {
        for (int i = 0; i < devices.size(); ++i)
            m_picker->setItemText(i, pickerText(devices[i]));
    }
    m_picker->setCurrentIndex(m_manager.serial() ? m_picker->findData(*m_manager.serial()) : -1);
}

void AndroidView::setSelection(const QSet<QString>& names)
{
    if (names == m_selection)
        return;
    m_selection = names;
    emit selectionChanged();
}

QList<AndroidFile> AndroidView::selectedFiles() const
{
    // Found by name, so a large folder costs what the selection holds.
    const AndroidListing& files = m_manager.files();
    std::vector<qsizetype> rows;
    rows.reserve(size_t(m_selection.size()));
    for (const QString& name : m_selection) {
        if (const qsizetype row = files.rowOf(name); row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    QList<AndroidFile> chosen;
    chosen.reserve(qsizetype(rows.size()));
    for (const qsizetype row : rows)
        chosen.append(files.at(row));
    return chosen;
}

void AndroidView::confirmDelete()
{
    if (m_confirmDelete)
        return;
    m_confirmDelete = true;
    // The files that will really go: a selected name no longer in the folder is not
    // counted. They are the files of this folder of this phone, whatever changes
    // while the question is up.
    const QList<AndroidFile> files = selectedFiles();
    const qsizetype count = files.size();
    auto* box = new QMessageBox(QMessageBox::Warning, L("从手机上删除 {0} 项？", Count(count)),
                                L("从手机上删除 {0} 项？", Count(count)), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(L("手机上删除的文件不会进 Mac 的废纸篓，无法恢复。"));
    Style::widen(box);
    QPushButton* remove = box->addButton(L("删除"), QMessageBox::DestructiveRole);
    box->setDefaultButton(box->addButton(L("取消"), QMessageBox::RejectRole));
    connect(box, &QMessageBox::finished, this,
            [this, box, remove, files, serial = m_manager.serial(), folder = m_manager.path()] {
                m_confirmDelete = false;
                if (box->clickedButton() != remove)
                    return;
                m_manager.remove(serial, folder, files);
                setSelection({});
            });
    m_deleteBox = box;
    box->open();
}

void AndroidView::confirmUninstall(const QString& package)
{
    if (m_confirmUninstall)
        return;
    m_confirmUninstall = package;
    auto* box = new QMessageBox(QMessageBox::Warning, L("卸载 {0}？", package), L("卸载 {0}？", package),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("uninstallDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(L("会连同这个应用在手机上的数据一起删除。"));
    Style::widen(box);
    QPushButton* uninstall = box->addButton(L("卸载"), QMessageBox::DestructiveRole);
    box->setDefaultButton(box->addButton(L("取消"), QMessageBox::RejectRole));
    connect(box, &QMessageBox::finished, this, [this, box, uninstall, serial = m_manager.serial()] {
        const std::optional<QString> package = m_confirmUninstall;
        m_confirmUninstall.reset();
        if (box->clickedButton() == uninstall && package)
            m_manager.uninstall(serial, *package);
    });
    m_uninstallBox = box;
    box->open();
}

void AndroidView::pickAPK()
{
    const QString downloads = Roots::userFolder(Roots::UserFolder::downloads);
    auto* dialog = new QFileDialog(this, L("安装 APK…"), QDir(downloads).exists() ? downloads : FS::home());
    dialog->setObjectName(QStringLiteral("apkDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // Linux names are case-sensitive: both spellings an APK comes with.
    dialog->setNameFilter(QStringLiteral("APK (*.apk *.APK)"));
    connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList& paths) { m_manager.install(paths); });
    dialog->open();
}

void AndroidView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from the Dock is not the page coming on screen.
    if (!event->spontaneous())
        m_manager.start();
}

void AndroidView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_manager.stop();
}
