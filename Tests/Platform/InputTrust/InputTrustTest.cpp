#include "InputTrust.h"

#include "Fixture.h"
#include "InputAccessRule.h"

#include <QFile>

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

// The rule's name sorts before the seat rules that turn its tags into access, and
// it grants what the tap needs and no more.
TEST(InputAccessRule, GrantsTheMiceUinputAndReceiversToTheSeat)
{
    EXPECT_LT(QString::fromLatin1(InputAccessRule::path).section(u'/', -1), QStringLiteral("73-seat-late.rules"));
    const QByteArray rule = InputAccessRule::text();
    for (const char* line :
         {"KERNEL==\"uinput\", SUBSYSTEM==\"misc\", OPTIONS+=\"static_node=uinput\", TAG+=\"uaccess\"",
          "SUBSYSTEM==\"input\", KERNEL==\"event*\", ENV{ID_INPUT_MOUSE}==\"1\", TAG+=\"uaccess\"",
          "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"046d\", TAG+=\"uaccess\""})
        EXPECT_TRUE(rule.contains(line)) << line;
    EXPECT_FALSE(rule.contains("MODE")) << "access for the seat's user only, never for everyone";
}
