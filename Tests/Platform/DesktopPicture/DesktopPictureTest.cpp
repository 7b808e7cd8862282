#include "DesktopPicture.h"
#include "FakeDesktop.h"
#include "GioSettings.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Failure = DesktopPicture::Failure;

const QStringList xfceImages = {
    "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "/backdrop/screen0/monitorHDMI-1/workspace1/last-image",
    "/backdrop/screen0/monitoreDP-1/workspace0/last-image", "/backdrop/screen0/monitoreDP-1/workspace1/last-image"};

} // namespace

// Every desktop's own setting takes a picture whose path holds an apostrophe, blanks
// and non-Latin letters, and reads the same path back.
TEST(DesktopPicture, EachDesktopTakesAnyPathAndReadsItBack)
{
    struct Case {
        const char* desktop;
        QStringList schemas;
        std::function<void(const FakeDesktop&, const QString& path)> stored;
    };
    const Case cases[] = {
        {"ubuntu:GNOME", FakeDesktop::gnome(),
         [](const FakeDesktop&, const QString& path) {
             const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
             EXPECT_EQ(GioSettings::get("org.gnome.desktop.background", "picture-uri"), QVariant(uri));
             if (GioSettings::has("org.gnome.desktop.background", "picture-uri-dark")) {
                 EXPECT_EQ(GioSettings::get("org.gnome.desktop.background", "picture-uri-dark"), QVariant(uri));
             }
         }},
        {"X-Cinnamon",
         {"org.cinnamon.desktop.background"},
         [](const FakeDesktop&, const QString& path) {
             EXPECT_EQ(GioSettings::get("org.cinnamon.desktop.background", "picture-uri"),
                       QVariant(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)));
         }},
        {"MATE",
         {"org.mate.background"},
         [](const FakeDesktop&, const QString& path) {
             EXPECT_EQ(GioSettings::get("org.mate.background", "picture-filename"), QVariant(path));
         }},
        {"XFCE",
         {},
         [](const FakeDesktop& d, const QString& path) {
             for (const QString& p : xfceImages)
                 EXPECT_EQ(d.xfconf("xfce4-desktop", p), path) << p.toStdString();
             EXPECT_EQ(d.xfconf("xfce4-desktop", "/backdrop/screen0/monitoreDP-1/workspace0/image-style"), "5");
         }},
        {"KDE",
         {},
         [](const FakeDesktop& d, const QString& path) {
             EXPECT_TRUE(d.log().contains("plasma-apply-wallpaperimage " + path));
         }},
        {"LXQt",
         {},
         [](const FakeDesktop& d, const QString& path) {
             EXPECT_TRUE(d.log().contains("pcmanfm-qt --set-wallpaper=" + path));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        Fixture fx;
        FakeDesktop desktop(fx, QString::fromLatin1(c.desktop), c.schemas);
        for (const QString& p : xfceImages)
            desktop.setXfconf("xfce4-desktop", p, "/usr/share/backgrounds/old.jpg");
        desktop.setXfconf("xfce4-desktop", "/backdrop/screen0/monitoreDP-1/workspace0/image-style", "5");
        const QString path = Fixture::write(fx.inHome("Pictures/it's a 壁纸.jpg"), "x");

        const DesktopPicture::Backend backend = DesktopPicture::backend();
        EXPECT_EQ(backend.write(path).has_value(), false);
        EXPECT_EQ(backend.read(), path);
        c.stored(desktop, path);
    }
}

// Where the desktop has no setting this program can reach, or its tool refuses, the
// write fails and says so; it never reports a change.
TEST(DesktopPicture, WritesTheDesktopCannotTakeFail)
{
    Fixture fx;
    const QString path = Fixture::write(fx.inHome("a.jpg"), "x");
    {
        FakeDesktop sway(fx, "sway");
        const auto failure = DesktopPicture::backend().write(path);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, Failure::Kind::unsupported);
        EXPECT_EQ(failure->detail, "sway");
        EXPECT_FALSE(DesktopPicture::backend().read());
    }
    {
        // xfdesktop has shown no monitor yet, so there is no picture setting to change.
        FakeDesktop xfce(fx, "XFCE");
        const auto failure = DesktopPicture::backend().write(path);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, Failure::Kind::refused);
    }
    {
        FakeDesktop plasma(fx, "KDE");
        fx.fakeTool("/usr/bin/plasma-apply-wallpaperimage", "echo 'no such containment' >&2\nexit 1");
        const auto failure = DesktopPicture::backend().write(path);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, Failure::Kind::refused);
        EXPECT_EQ(failure->detail, "no such containment");
    }
    {
        // A tool that says yes but changes nothing is found out by reading back.
        FakeDesktop lxqt(fx, "LXQt");
        fx.fakeTool("/usr/bin/pcmanfm-qt", "exit 0");
        const auto failure = DesktopPicture::backend().write(path);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, Failure::Kind::notKept);
    }
}
