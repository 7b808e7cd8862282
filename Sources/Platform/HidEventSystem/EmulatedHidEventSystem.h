#pragma once

#include "DeferredWriter.h"
#include "HidEventSystem.h"

#include <QVariantMap>

class HidManager;

// The event system's service clients over the devices a HID manager reports: one
// service per device, named by the device's number. The settings the program writes
// ("HIDMouseAcceleration", "UserKeyMapping") have no counterpart in the kernel, so
// they are kept in a property list (XML), by vendor, product, usage page and usage
// ("1133:49291:1:2"), where a user can read what the program set; it is written on
// the thread pool after each change. Main thread.
class EmulatedHidEventSystem final : public HidEventSystem {
public:
    explicit EmulatedHidEventSystem(const HidManager& devices, const QString& stateFile = defaultStateFile(),
                                    DeferredWriter::Mode writes = DeferredWriter::Mode::background);

    // ~/Library/Application Support/QueldaToolkit/HIDEventSystem.plist
    static QString defaultStateFile();
    static const QStringList& settingKeys();

    std::optional<QList<Service>> services() override;
    std::optional<QVariant> property(Service service, const QString& key) override;
    // Only the settings can be written; the device's own properties stay as they are.
    void setProperty(Service service, const QString& key, const QVariant& value) override;

    // Waits for the file to hold every change made so far.
    void flush() override { m_writer.flush(); }

private:
    std::optional<QString> storeKey(Service service) const;

    const HidManager& m_devices;
    QString m_file;
    QVariantMap m_store;
    DeferredWriter m_writer;
};
