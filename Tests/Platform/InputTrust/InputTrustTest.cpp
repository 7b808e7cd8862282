#include "InputTrust.h"

#include "AdminRecorder.h"
#include "Fixture.h"
#include "InputAccessRule.h"

#include <QDir>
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

// The administrator step installs the rule from the bytes it carries, checked by
// their digest, has udev apply it, and takes it out again.
TEST(InputAccessRule, InstallsItsOwnCheckedTextAndRemovesIt)
{
    Fixture fx;
    RecorderScope admin;
    const QString log = fx.inHome("udevadm.log");
    fx.fakeTool("/usr/bin/udevadm", "echo \"$*\" >> '" + log.toUtf8() + "'");
    const QString rule = fx.inRoot("/etc/udev/rules.d/70-quelda-toolkit.rules");

    EXPECT_FALSE(InputAccessRule::installed());
    EXPECT_TRUE(Admin::runner().run(InputAccessRule::installScript()).ok);
    EXPECT_TRUE(InputAccessRule::installed());
    QFile f(rule);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), InputAccessRule::text());
    EXPECT_EQ(int(f.permissions() & 0x7077),
              int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QFile l(log);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_EQ(l.readAll(),
              "control --reload-rules\n"
              "trigger --action=change --subsystem-match=input --subsystem-match=misc "
              "--subsystem-match=hidraw\n");
    for (const char* line :
         {"KERNEL==\"uinput\", SUBSYSTEM==\"misc\", OPTIONS+=\"static_node=uinput\", TAG+=\"uaccess\"",
          "ENV{ID_INPUT_MOUSE}==\"1\", TAG+=\"uaccess\""})
        EXPECT_TRUE(InputAccessRule::text().contains(line)) << line;

    EXPECT_TRUE(Admin::runner().run(InputAccessRule::removeScript()).ok);
    EXPECT_FALSE(InputAccessRule::installed());
}

// Bytes that do not match the digest are never installed, and root's folder goes.
TEST(InputAccessRule, AChangedTextIsRefused)
{
    Fixture fx;
    RecorderScope admin;
    fx.fakeTool("/usr/bin/udevadm", "");
    QString script = InputAccessRule::installScript();
    script.replace(QString::fromLatin1(InputAccessRule::text().toBase64()),
                   QString::fromLatin1(QByteArray("KERNEL==\"*\", MODE=\"0666\"\n").toBase64()));
    const QString temp = Fixture::mkdir(fx.base() + "/tmp");
    script.prepend("TMPDIR='" + temp + "'; export TMPDIR; ");
    EXPECT_FALSE(Admin::runner().run(script).ok);
    EXPECT_FALSE(InputAccessRule::installed());
    EXPECT_TRUE(QDir(temp).isEmpty());
}
