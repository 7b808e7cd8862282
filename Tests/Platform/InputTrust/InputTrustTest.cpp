#include "InputTrust.h"

#include "Fixture.h"
#include "InputAccessRule.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <fnmatch.h>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The fixture's mice, in place of udev's listing, for one test.
struct Mice {
    explicit Mice(QStringList nodes)
    {
        InputTrust::setMouseNodes([nodes] { return nodes; });
    }
    ~Mice() { InputTrust::setMouseNodes({}); }
};

void mode(const QString& path, mode_t m)
{
    ::chmod(QFile::encodeName(path).constData(), m);
}

} // namespace

// Watching the mice: granted when every mouse's event node can be read, also when
// there is no mouse; an unreadable keyboard node withholds nothing.
TEST(InputTrust, InputMonitoringIsEveryMouseReadable)
{
    Fixture fx;
    for (const QString& d : {fx.base(), fx.root()})
        mode(d, 0755);
    const QString dir = Fixture::mkdir(fx.inRoot("/dev/input"));
    mode(fx.inRoot("/dev"), 0755);
    mode(dir, 0755);
    const QString mouse = Fixture::write(dir + "/event3"), keyboard = Fixture::write(dir + "/event1");
    mode(mouse, 0644);
    mode(keyboard, 0);
    auto check = [] { return runAsNobody([] { return InputTrust::inputMonitoring() ? 1 : 0; }); };
    {
        Mice none({});
        EXPECT_EQ(check(), 1);
    }
    Mice mice({mouse});
    EXPECT_EQ(check(), 1);
    mode(mouse, 0);
    EXPECT_EQ(check(), 0);
}

// Accessibility is what the event tap needs: a writable /dev/uinput and every
// mouse readable.
TEST(InputTrust, AccessibilityIsUinputAndTheMice)
{
    Fixture fx;
    for (const QString& d : {fx.base(), fx.root()})
        mode(d, 0755);
    const QString mouse = Fixture::write(fx.inRoot("/dev/input/event3"));
    for (const QString& d : {fx.inRoot("/dev"), fx.inRoot("/dev/input")})
        mode(d, 0755);
    mode(mouse, 0644);
    Mice mice({mouse});
    auto check = [] { return runAsNobody([] { return InputTrust::accessibility() ? 1 : 0; }); };
    EXPECT_EQ(check(), 0); // missing
    const QString uinput = Fixture::write(fx.inRoot("/dev/uinput"));
    mode(uinput, 0444);
    EXPECT_EQ(check(), 0); // read only
    mode(uinput, 0666);
    EXPECT_EQ(check(), 1);
    mode(mouse, 0);
    EXPECT_EQ(check(), 0) << "uinput alone is not enough: the tap reads the mice";
}

namespace {

// A device as udev sees it when it runs the rules: the device itself first, then
// each device above it, with its kernel name, subsystem and attributes.
struct SysDevice {
    QString kernel, subsystem;
    QMap<QString, QString> attrs;
};
struct Event {
    QString devpath;
    QList<SysDevice> chain;
};

bool globMatches(const QString& patterns, const QString& value)
{
    for (const QString& p : patterns.split('|'))
        if (fnmatch(p.toUtf8().constData(), value.toUtf8().constData(), 0) == 0)
            return true;
    return false;
}

// The tags the rule file gives one device: udev's matching for the keys the file
// uses (SUBSYSTEM, KERNEL, DEVPATH, ENV, and KERNELS and ATTRS, which must all
// hold on one device of the chain), and its ENV and TAG assignments.
QStringList tagsOf(const QByteArray& rules, const Event& e)
{
    static const QRegularExpression pair("([A-Z]+)(?:\\{([^}]*)\\})?\\s*(==|!=|\\+=|=)\\s*\"([^\"]*)\"");
    QMap<QString, QString> env;
    QStringList tags;
    for (const QString& line : QString::fromUtf8(rules).split('\n')) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#'))
            continue;
        bool holds = true;
        QList<std::function<bool(const SysDevice&)>> onOneParent;
        QList<std::pair<QString, QString>> assignments;
        for (auto it = pair.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            const QString key = m.captured(1), name = m.captured(2), op = m.captured(3), value = m.captured(4);
            if (op == "=" || op == "+=") {
                assignments.append({key + (name.isEmpty() ? QString() : "{" + name + "}"), value});
                continue;
            }
            const bool equal = op == "==";
            if (key == "SUBSYSTEM")
                holds &= globMatches(value, e.chain.first().subsystem) == equal;
            else if (key == "KERNEL")
                holds &= globMatches(value, e.chain.first().kernel) == equal;
            else if (key == "DEVPATH")
                holds &= globMatches(value, e.devpath) == equal;
            else if (key == "ENV")
                holds &= globMatches(value, env.value(name)) == equal;
            else if (key == "KERNELS")
                onOneParent.append([value](const SysDevice& d) { return globMatches(value, d.kernel); });
            else if (key == "ATTRS")
                onOneParent.append([name, value](const SysDevice& d) {
                    return d.attrs.contains(name) && globMatches(value, d.attrs[name]);
                });
            else
                ADD_FAILURE() << "a key this reading does not know: " << key.toStdString();
        }
        if (!onOneParent.isEmpty())
            holds &= std::any_of(e.chain.begin(), e.chain.end(), [&](const SysDevice& d) {
                return std::all_of(onOneParent.begin(), onOneParent.end(), [&](const auto& f) { return f(d); });
            });
        if (!holds)
            continue;
        for (const auto& [what, value] : assignments) {
            if (what.startsWith("ENV{"))
                env[what.mid(4).chopped(1)] = value;
            else if (what == "TAG")
                tags.append(value);
        }
    }
    return tags;
}

} // namespace

// The rule's name sorts before the seat rules that turn its tags into access, and
// it grants what the tap and the HID++ pages need and no more: of a Logitech
// receiver, only its HID++ interface, never its keyboard interface nor the node of
// a keyboard paired to it, through which every program of the user could read the
// keys typed (the password typed into the administrator prompt among them).
TEST(InputAccessRule, GrantsTheMiceUinputAndOnlyTheHidppInterfaceToTheSeat)
{
    EXPECT_LT(QString::fromLatin1(InputAccessRule::path).section(u'/', -1), QStringLiteral("73-seat-late.rules"));
    const QByteArray rule = InputAccessRule::text();
    EXPECT_FALSE(rule.contains("MODE")) << "access for the seat's user only, never for everyone";

    const SysDevice usbReceiver{"1-2", "usb", {{"idVendor", "046d"}, {"idProduct", "c52b"}}};
    const auto usbInterface = [](const QString& number, const QString& protocol) {
        return SysDevice{
            "1-2:1." + number, "usb", {{"bInterfaceNumber", "0" + number}, {"bInterfaceProtocol", protocol}}};
    };
    const QString usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-2/";
    const struct {
        const char* what;
        Event event;
        bool granted;
    } cases[] = {
        {"the receiver's HID++ interface",
         {usb + "1-2:1.2/0003:046D:C52B.0003/hidraw/hidraw2",
          {{"hidraw2", "hidraw", {}}, {"0003:046D:C52B.0003", "hid", {}}, usbInterface("2", "00"), usbReceiver}},
         true},
        {"the receiver's keyboard interface",
         {usb + "1-2:1.0/0003:046D:C52B.0001/hidraw/hidraw0",
          {{"hidraw0", "hidraw", {}}, {"0003:046D:C52B.0001", "hid", {}}, usbInterface("0", "01"), usbReceiver}},
         false},
        {"the receiver's mouse interface",
         {usb + "1-2:1.1/0003:046D:C52B.0002/hidraw/hidraw1",
          {{"hidraw1", "hidraw", {}}, {"0003:046D:C52B.0002", "hid", {}}, usbInterface("1", "02"), usbReceiver}},
         false},
        {"a keyboard paired to the receiver",
         {usb + "1-2:1.2/0003:046D:C52B.0003/0003:046D:4023.0005/hidraw/hidraw5",
          {{"hidraw5", "hidraw", {}},
           {"0003:046D:4023.0005", "hid", {}},
           {"0003:046D:C52B.0003", "hid", {}},
           usbInterface("2", "00"),
           usbReceiver}},
         false},
        {"another maker's device",
         {usb + "1-2:1.2/0003:1234:5678.0006/hidraw/hidraw6",
          {{"hidraw6", "hidraw", {}},
           {"0003:1234:5678.0006", "hid", {}},
           usbInterface("2", "00"),
           {"1-2", "usb", {{"idVendor", "1234"}}}}},
         false},
        {"a mouse's event node",
         {"/devices/virtual/input/input9/event9", {{"event9", "input", {}}}},
         false}, // ID_INPUT_MOUSE is set by udev's own rules, not here
    };
    for (const auto& c : cases)
        EXPECT_EQ(tagsOf(rule, c.event).contains("uaccess"), c.granted) << c.what;
    EXPECT_TRUE(tagsOf(rule, {"/devices/virtual/misc/uinput", {{"uinput", "misc", {}}}}).contains("uaccess"));
}
