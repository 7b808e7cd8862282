/*
 * Keeps a list of displays on the main thread and does the slow hardware work elsewhere. refresh()
 * reads everything on a pool worker into local lists and posts them back, where they replace the
 * stored ones in one step. Changes take the other direction: setBrightness() and sendDDC() hand a
 * write to `m_writes` under a key for the control, and the stored brightness is updated without
 * waiting for it. The tasks hold a plain pointer to the Displays::System, which therefore has to
 * outlive them.
 */
#include "DisplayControl.h"

#include "DDC.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "Roots.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>

#include <cmath>

DisplayControl& DisplayControl::shared()
{
    static auto* control = new DisplayControl(Displays::desktop());
    return *control;
}

DisplayControl::DisplayControl(Displays::System& system, ScreenNames screenNames, QObject* parent)
    : QObject(parent)
    , m_system(system)
    , m_screenNames(std::move(screenNames))
{
}

bool DisplayControl::isApple(const Displays::Online& display)
{
    return display.builtIn || display.vendor == appleVendor;
}

QHash<QString, QString> DisplayControl::screenModels()
{
    QHash<QString, QString> names;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // An empty model is left out so that the lookup in refresh() falls back to its generic
        // name; a stored empty string would win over that default.
        if (!screen->model().isEmpty())
            names.insert(screen->name(), screen->model());
    }
    return names;
}

void DisplayControl::refresh()
{
    // Numbers this reading. If a second refresh() starts before the first returns, `m_reading` is
    // 2 and the result carrying 1 is dropped when it arrives.
    const quint64 reading = ++m_reading;
    // Asks Qt's screens here because they may only be used on the main thread; the worker gets a
    // copy of the names.
    const QHash<QString, QString> names = m_screenNames();
    Displays::System* system = &m_system;
    QPointer<DisplayControl> self(this);
    Pools::tasks().start([self, system, names, reading] {
        QList<Display> displays;
        QHash<quint32, QString> backlights;
        int ddcIndex = 0;
        for (const Displays::Online& online : system->onlineDisplays()) {
            Display d;
            d.id = online.id;
            d.name = names.value(online.connector, L("显示器"));
            d.apple = isApple(online);
            if (d.apple) {
                if (!online.backlight.isEmpty()) {
                    backlights.insert(online.id, online.backlight);
                    d.brightness = system->brightness(online.backlight);
                } else {
                    d.unavailable = L("这块屏幕没有可调节的背光。");
                }
            } else {
                // Counts each non-Apple display, also one without a channel, just as
                // DDC::services() keeps an empty entry for it. With a built-in panel, monitor A
                // without a channel and monitor B, A is 0 and B is 1 in both lists.
                d.ddcIndex = ddcIndex++;
                if (online.ddc.isEmpty())
                    d.unavailable =
                        L("这台显示器没有可用的 DDC/CI 通道（需要 i2c-dev 内核模块，显示器和接线也要支持）。");
                else if (!system->canWriteI2C(online.ddc))
                    d.unavailable = L("没有权限写入 {0}（把用户加入 i2c 组后重新登录）。", Roots::logical(online.ddc));
            }
            displays.append(d);
        }
        MainThread::post(self, [displays, backlights, reading](DisplayControl* control) {
            // An older reading that finishes late does not replace a newer one.
            if (reading != control->m_reading)
                return;
            // Stored even when the displays compare equal, as Display does not hold the backlight
            // and so cannot show that it changed.
            control->m_backlights = backlights;
            const bool first = !control->m_read;
            control->m_read = true;
            if (first || control->m_displays != displays) {
                control->m_displays = displays;
                emit control->displaysChanged();
            }
        });
    });
}

void DisplayControl::setBrightness(const Display& display, float value)
{
    if (!std::isfinite(value))
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    if (display.apple) {
        if (const QString backlight = m_backlights.value(display.id); !backlight.isEmpty()) {
            Displays::System* system = &m_system;
            m_writes.submit(QStringLiteral("backlight ") + backlight,
                            [system, backlight, value] { system->setBrightness(backlight, value); });
        }
    } else if (display.ddcIndex) {
        sendDDC(*display.ddcIndex, DDC::brightness, value);
    }
    for (Display& d : m_displays) {
        if (d.id == display.id) {
            // An absent brightness differs from any value, so the first one set for a monitor is
            // stored and announced too. The loop is left right after the signal, so a slot that
            // changes the list does not disturb it.
            if (d.brightness != value) {
                d.brightness = value;
                emit displaysChanged();
            }
            break;
        }
    }
}

void DisplayControl::sendDDC(int ddcIndex, quint8 vcp, float value)
{
    const quint8 level = DDC::level(value);
    Displays::System* system = &m_system;
    // The key names both display and control: brightness (0x10) and volume (0x62) of display 0 are
    // "ddc 0 16" and "ddc 0 98", so a newer volume never displaces a waiting brightness.
    m_writes.submit(QStringLiteral("ddc %1 %2").arg(ddcIndex).arg(vcp),
                    [system, ddcIndex, vcp, level] { DDC::write(*system, ddcIndex, vcp, level); });
}
