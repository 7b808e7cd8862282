/*
 * The tests write a small sysfs tree under a fixture root and check which entries are read as USB
 * devices and which of those are taken for Android phones. One test joins that tree with a
 * scripted adb to see when the phones are offered by name. The last feeds raw kernel messages to
 * the filter that picks out devices being added or removed.
 */
#include "AndroidTestSupport.h"
#include "UsbRegistry.h"
#include "UsbWatch.h"

#include <gtest/gtest.h>

namespace {

// An empty vendor or an absent product leaves its file out altogether, which differs from an empty
// file. The line end is added because sysfs values carry one.
void usbDevice(const Fixture& f, const QString& name, const QByteArray& vendor,
               const std::optional<QByteArray>& product)
{
    const QString dir = f.inRoot("/sys/bus/usb/devices/" + name);
    Fixture::mkdir(dir);
    if (!vendor.isEmpty())
        Fixture::write(dir + "/idVendor", vendor + '\n');
    if (product)
        Fixture::write(dir + "/product", *product + '\n');
}

void sysfsTree(const Fixture& f)
{
    // The interface entry, with a colon in its name, repeats the vendor of 1-1 and would count
    // that phone twice if it were not skipped. The others cover a missing product, other vendors
    // and an id that is not hexadecimal.
    usbDevice(f, "1-1", "18d1", QByteArray("Pixel 7"));
    usbDevice(f, "1-1:1.0", "18d1", QByteArray("interface"));
    usbDevice(f, "1-2", "04e8", std::nullopt);
    usbDevice(f, "1-3", "05ac", QByteArray("iPhone"));
    usbDevice(f, "1-4", "zz", QByteArray("Broken"));
    usbDevice(f, "usb1", "1d6b", QByteArray("xHCI Host Controller"));
}

// Ends every field with a NUL, the last one included, as the kernel does.
QByteArray event(std::initializer_list<const char*> fields)
{
    QByteArray out;
    for (const char* f : fields)
        out += QByteArray(f) + '\0';
    return out;
}

} // namespace

TEST(Usb, RegistryListsDevicesNotInterfaces)
{
    Fixture f;
    sysfsTree(f);
    const QList<UsbRegistry::Device> devices = UsbRegistry::devices();
    QStringList names;
    for (const auto& d : devices)
        names.append(d.name);
    EXPECT_EQ(names, QStringList({"1-1", "1-2", "1-3", "1-4", "usb1"}));
    EXPECT_EQ(devices[0].vendorId, 0x18d1);
    EXPECT_EQ(devices[0].product, "Pixel 7");
    EXPECT_EQ(devices[1].product, std::nullopt);
    // An unreadable vendor id does not drop the device; it is listed without one.
    EXPECT_EQ(devices[3].vendorId, std::nullopt);
}

TEST(Usb, AndroidPhonesByVendor)
{
    Fixture f;
    sysfsTree(f);
    // 1-2 matches by vendor but has no product text, so it gets the general name.
    EXPECT_EQ(AndroidManager::usbAndroidPhones(), QStringList({"Pixel 7", "安卓手机"}));
}

// USB phones are named only while adb lists nothing.
TEST(Usb, UsbPhonesShownOnlyWhileTheListIsEmpty)
{
    AndroidWorld w;
    sysfsTree(w.fixture);
    // The second answer lists a phone that is not authorised yet; even that row is enough to clear
    // the USB names.
    w.adb.sequence({"devices", "-l"},
                   {{"List of devices attached\n\n"}, {"List of devices attached\nR58M unauthorized\n"}});
    w.manager->start();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->usbPhones(), QStringList({"Pixel 7", "安卓手机"}));
    w.manager->refreshDevices();
    AndroidWorld::settle();
    EXPECT_TRUE(w.manager->usbPhones().isEmpty());
}

TEST(Usb, KernelEventsThatCount)
{
    struct Case {
        const char* name;
        QByteArray message;
        bool expected;
    };
    // The action, the subsystem and the device type must all fit, after a header line. The
    // unterminated message is given an explicit length, since a plain string would end at its
    // first NUL.
    const QList<Case> cases = {
        {"device added",
         event({"add@/devices/pci0000:00/usb1/1-1", "ACTION=add", "DEVPATH=/devices/pci0000:00/usb1/1-1",
                "SUBSYSTEM=usb", "DEVTYPE=usb_device", "PRODUCT=18d1/4ee7/440"}),
         true},
        {"device removed", event({"remove@/devices/usb1/1-1", "ACTION=remove", "SUBSYSTEM=usb", "DEVTYPE=usb_device"}),
         true},
        {"interface added",
         event({"add@/devices/usb1/1-1/1-1:1.0", "ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_interface"}), false},
        {"driver bound", event({"bind@/devices/usb1/1-1", "ACTION=bind", "SUBSYSTEM=usb", "DEVTYPE=usb_device"}),
         false},
        {"another subsystem", event({"add@/devices/input5", "ACTION=add", "SUBSYSTEM=input"}), false},
        {"no header", event({"ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_device"}), false},
        {"no terminator", QByteArray("add@/x\0ACTION=add\0SUBSYSTEM=usb\0DEVTYPE=usb_dev", 46), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsbEvents::isDeviceAddOrRemove(c.message.constData(), c.message.size()), c.expected) << c.name;
}
