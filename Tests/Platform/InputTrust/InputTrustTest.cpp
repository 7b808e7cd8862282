#include "InputTrust.h"
#include "Fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The right to watch input: granted when every event node can be read, also when
// there are none; one unreadable node withholds it.
TEST(InputTrust, InputMonitoringUnlessANodeIsUnreadable)
{
    Fixture fx;
    const QString dir = Fixture::mkdir(fx.inRoot("/dev/input"));
    for (const QString& d : {fx.base(), fx.root(), fx.inRoot("/dev"), dir})
        ::chmod(QFile::encodeName(d).constData(), 0755);
    auto check = [] { return runAsNobody([] { return InputTrust::inputMonitoring() ? 1 : 0; }); };
    EXPECT_EQ(check(), 1); // no nodes

    const QString readable = Fixture::write(dir + "/event0");
    ::chmod(QFile::encodeName(readable).constData(), 0644);
    Fixture::write(dir + "/mouse0"); // only event nodes count
    ::chmod(QFile::encodeName(dir + "/mouse0").constData(), 0);
    EXPECT_EQ(check(), 1);

    const QString closed = Fixture::write(dir + "/event1");
    ::chmod(QFile::encodeName(closed).constData(), 0);
    EXPECT_EQ(check(), 0);
}

// Accessibility follows whether /dev/uinput can be written.
TEST(InputTrust, AccessibilityIsAWritableUinput)
{
    Fixture fx;
    for (const QString& d : {fx.base(), fx.root()})
        ::chmod(QFile::encodeName(d).constData(), 0755);
    auto check = [] { return runAsNobody([] { return InputTrust::accessibility() ? 1 : 0; }); };
    EXPECT_EQ(check(), 0); // missing
    const QString uinput = Fixture::write(fx.inRoot("/dev/uinput"));
    ::chmod(QFile::encodeName(fx.inRoot("/dev")).constData(), 0755);
    ::chmod(QFile::encodeName(uinput).constData(), 0444);
    EXPECT_EQ(check(), 0); // read only
    ::chmod(QFile::encodeName(uinput).constData(), 0666);
    EXPECT_EQ(check(), 1);
}
