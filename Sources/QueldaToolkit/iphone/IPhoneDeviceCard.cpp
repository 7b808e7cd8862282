/*
 * Shows the connected device's name, system version, battery and storage, with a status line
 * below. The constructor builds every widget once and keeps pointers to those that change; refresh
 * then fills them from the manager's current device, info map, busy state and message. All four of
 * the manager's signals lead to that one method, which recomputes everything, so the order in
 * which they arrive doesn't matter. The info values are text, so the byte counts go through a
 * strict parser before any arithmetic.
 */
#include "IPhoneDeviceCard.h"

#include "ByteCount.h"
#include "IPhoneManager.h"
#include "Localization.h"
#include "OutsideText.h"
#include "StatusLine.h"
#include "Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// A figure: its title small and faint, its value below.
QWidget* stat(const QString& title, QWidget* parent, QLabel** value)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(Style::label(title, Style::Text::caption, box, true));
    *value = Style::label(QString(), Style::Text::callout, box, false, QFont::Medium);
    // The caller gets the value label through `value` to update it later, while the returned box
    // holds title and value together and can be hidden as one.
    column->addWidget(*value);
    return box;
}

} // namespace

IPhoneDeviceCard::IPhoneDeviceCard(IPhoneManager& manager, QWidget* parent)
    : Card(QStringLiteral("iPhone"), nullptr, parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("deviceCard"));
    m_hint = Style::label(QString(), Style::Text::caption, this, true);
    m_hint->setObjectName(QStringLiteral("infoHint"));
    m_hint->setWordWrap(true);
    addContent(m_hint);

    m_figures = new QWidget(this);
    auto* row = new QHBoxLayout(m_figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    QWidget* system = stat(L("系统"), m_figures, &m_system);
    m_system->setObjectName(QStringLiteral("systemValue"));
    row->addWidget(system);
    // Both pointers are kept: m_battery for the text, m_batteryStat to hide the title along with
    // the value when no charge is reported.
    m_batteryStat = stat(L("电量"), m_figures, &m_battery);
    m_battery->setObjectName(QStringLiteral("batteryValue"));
    row->addWidget(m_batteryStat);

    m_storage = new QWidget(m_figures);
    m_storage->setObjectName(QStringLiteral("storageFigure"));
    auto* storage = new QVBoxLayout(m_storage);
    storage->setContentsMargins(0, 0, 0, 0);
    storage->setSpacing(3);
    storage->addWidget(Style::label(L("存储"), Style::Text::caption, m_storage, true));
    m_storageBar = new QProgressBar(m_storage);
    m_storageBar->setTextVisible(false);
    m_storageBar->setFixedSize(160, 8);
    storage->addWidget(m_storageBar);
    m_storageText = Style::label(QString(), Style::Text::caption, m_storage);
    m_storageText->setObjectName(QStringLiteral("storageText"));
    storage->addWidget(m_storageText);
    row->addWidget(m_storage);
    row->addStretch();
    addContent(m_figures);

    m_status = new StatusLine(this);
    addContent(m_status);

    // The loop works because the four signals share one signature, and so one pointer-to-member
    // type.
    for (auto signal : {&IPhoneManager::currentChanged, &IPhoneManager::infoChanged, &IPhoneManager::busyChanged,
                        &IPhoneManager::messageChanged})
        connect(&manager, signal, this, &IPhoneDeviceCard::refresh);
    refresh();
}

// Accepts an optional sign followed by ASCII digits and nothing else: "+128" gives 128, while "",
// "-", " 128" and "12 GB" give nullopt.
std::optional<qint64> IPhoneDeviceCard::integer(const QString& text)
{
    const qsizetype start = !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    if (text.size() <= start)
        return std::nullopt;
    // toLongLong alone would tolerate white space around the number, so each character is checked
    // first.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    // Digits alone don't guarantee a fit: "9223372036854775808" is one past the largest qint64, so
    // the conversion fails and the result is nullopt.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void IPhoneDeviceCard::refresh()
{
    const CameraDevicePtr& device = m_manager.current();
    // The name is set on the phone and may be absent, so it is reduced to one line, with "iPhone"
    // as the fallback title.
    setTitle(device && device->name() ? OutsideText::oneLine(*device->name()) : QStringLiteral("iPhone"));

    const QMap<QString, QString>& info = m_manager.info();
    // The hint and the figures take turns: an empty info map shows the hint, any entry at all
    // shows the figures. The hint's wording depends on whether ideviceinfo() yields a tool: if so,
    // reading is under way or waiting for trust, otherwise the user is told how to install it.
    m_hint->setVisible(info.isEmpty());
    m_hint->setText(
        IPhoneManager::ideviceinfo()
            ? L("正在读取设备信息…（需要 iPhone 已解锁并信任这台电脑）")
            : L("想看电量、存储和系统版本：在终端运行 sudo apt install libimobiledevice-utils 安装开源工具后重新打开本页。"));
    m_figures->setVisible(!info.isEmpty());
    m_system->setText(QStringLiteral("iOS ") + OutsideText::oneLine(info.value(QStringLiteral("ProductVersion"))));
    // Looked up with constFind so that a missing key hides the figure instead of showing a bare
    // percent sign. A value of "80" while charging reads "80% · 充电中".
    const auto battery = info.constFind(QStringLiteral("BatteryCurrentCapacity"));
    m_batteryStat->setVisible(battery != info.constEnd());
    if (battery != info.constEnd()) {
        QString text = OutsideText::oneLine(*battery) + u'%';
        if (info.value(QStringLiteral("BatteryIsCharging")) == u"true")
            text += L(" · 充电中");
        m_battery->setText(text);
    }
    const auto total = integer(info.value(QStringLiteral("TotalDiskCapacity")));
    const auto free = integer(info.value(QStringLiteral("AmountDataAvailable")));
    // Figures a device could have: a capacity, and free space within it. Anything
    // else (a negative count, free beyond the total) says nothing about the device.
    const bool storage = total && free && *total > 0 && *free >= 0 && *free <= *total;
    m_storage->setVisible(storage);
    if (storage) {
        // The bar works in whole per-mille steps: byte counts overflow its integer range.
        const double used = double(*total - *free) / double(*total);
        m_storageBar->setRange(0, 1000);
        // With 128 GB in total and 32 GB free, `used` is 0.75 and the bar stands at 750 of 1000.
        // The conversion to int drops the fraction, so the bar rounds down.
        m_storageBar->setValue(int(std::clamp(used, 0.0, 1.0) * 1000));
        m_storageText->setText(L("可用 {0} / 共 {1}", ByteCount::file(*free), ByteCount::file(*total)));
    }

    // Set on every refresh, even with no device information, so progress and errors still show
    // while the figures are hidden.
    m_status->set(m_manager.busy(), m_manager.message());
}
