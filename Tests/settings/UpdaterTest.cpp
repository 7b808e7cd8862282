/*
 * Checks how Updater joins three things: the feed address in the bundle dictionary, an update
 * framework behind UpdateController, and the two places that offer updates, a menu command and a
 * settings section. The dictionary is overridden before the Updater is built, because its
 * constructor decides there whether to call the controller factory. Once a controller runs, its
 * availability flows through the registered observer to both controls, and clicks flow back to the
 * controller.
 */
#include "Updater.h"
#include "BundleInfo.h"
#include "CheckForUpdatesCommand.h"
#include "FeedbackSender.h"
#include "UpdateSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Stands in for the framework by recording calls. Its can flag stays false in these tests;
// availability is announced through the observer instead.
struct FakeController : UpdateController {
    bool started = false, can = false, automatic = true;
    int checks = 0;
    // Set by the updater when it registers; calling it plays the framework reporting a change.
    std::function<void(bool)> observer;
    void start() override { started = true; }
    bool canCheckForUpdates() const override { return can; }
    void onCanCheckChanged(std::function<void(bool)> o) override { observer = std::move(o); }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
};

// The override is shared by the whole program, so the destructor lifts it even when a failed
// assertion leaves the test early. An empty map is still an override; only nullopt lifts it.
struct BundleScope {
    explicit BundleScope(const QVariantMap& d) { BundleInfo::setOverride(d); }
    ~BundleScope() { BundleInfo::setOverride(std::nullopt); }
};

// The menu item is disabled and the settings page says there are no updates.
void expectNoUpdateControls(Updater& updater)
{
    CheckForUpdatesCommand command(updater);
    EXPECT_EQ(command.text(), "检查更新…");
    EXPECT_FALSE(command.isEnabled());
    UpdateSettings settings(updater);
    EXPECT_TRUE(settings.findChildren<QCheckBox*>().isEmpty());
    EXPECT_TRUE(settings.findChildren<QPushButton*>().isEmpty());
    QStringList texts;
    for (QLabel* l : settings.findChildren<QLabel*>())
        texts.append(l->text());
    // The exact list proves that nothing but the header and the statement is on the page.
    EXPECT_EQ(texts, (QStringList{"更新", "开发版本，未配置更新地址"}));
}

} // namespace

TEST(Updater, WithoutFeedNothingStartsAndTheControlsSaySo)
{
    // The key missing, an empty address and a value that is not text must all count as no feed.
    for (const QVariant& feed : {QVariant(), QVariant(QString()), QVariant(7)}) {
        BundleScope bundle(feed.isValid() ? QVariantMap{{Updater::feedKey, feed}} : QVariantMap{});
        bool built = false;
        Updater updater([&] {
            built = true;
            return std::make_unique<FakeController>();
        });
        EXPECT_FALSE(Updater::feedConfigured());
        EXPECT_FALSE(updater.configured());
        EXPECT_FALSE(built);
        EXPECT_FALSE(updater.canCheck());
        EXPECT_FALSE(updater.automaticallyChecks());
        // There is no controller here, so the call must simply do nothing.
        updater.checkForUpdates();

        expectNoUpdateControls(updater);
    }
}

// A feed address alone does not make updates work: without an update framework
// plugged in, the controls would do nothing, so none are offered.
TEST(Updater, FeedWithoutFrameworkIsNotConfigured)
{
    BundleScope bundle({{Updater::feedKey, "https://updates.example.com/feed.xml"}});
    // The framework can be absent in two ways: no factory at all, or a factory that returns null.
    // Both must leave the updater unconfigured.
    for (const Updater::ControllerFactory& factory : {Updater::ControllerFactory(), Updater::ControllerFactory([] {
                                                          return std::unique_ptr<UpdateController>();
                                                      })}) {
        Updater updater(factory);
        EXPECT_TRUE(Updater::feedConfigured());
        EXPECT_FALSE(updater.configured());
        expectNoUpdateControls(updater);
    }
}

TEST(Updater, FollowsTheFrameworkOnceConfigured)
{
    BundleScope bundle({{Updater::feedKey, "https://updates.example.com/feed.xml"}});
    // Borrowed from the updater, which owns the controller, so it is valid only while the updater
    // lives.
    FakeController* fake = nullptr;
    Updater updater([&] {
        auto c = std::make_unique<FakeController>();
        fake = c.get();
        return c;
    });
    ASSERT_TRUE(fake);
    EXPECT_TRUE(fake->started);
    EXPECT_TRUE(updater.configured());
    // Both controls are built while checking is unavailable, so their enabling below shows that
    // they follow later changes.
    CheckForUpdatesCommand command(updater);
    UpdateSettings settings(updater);
    auto* check = settings.findChild<QPushButton*>();
    auto* automatic = settings.findChild<QCheckBox*>();
    ASSERT_TRUE(check && automatic);
    EXPECT_FALSE(command.isEnabled());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(automatic->isChecked());

    // canCheck() turns true although the fake's can is still false, so the updater goes by the
    // value passed here.
    fake->observer(true);
    EXPECT_TRUE(updater.canCheck());
    EXPECT_TRUE(command.isEnabled());
    EXPECT_TRUE(check->isEnabled());
    command.trigger();
    check->click();
    // One check came from the menu command and one from the button.
    EXPECT_EQ(fake->checks, 2);

    automatic->click();
    EXPECT_FALSE(fake->automatic);
    EXPECT_FALSE(automatic->isChecked());
    fake->observer(false);
    EXPECT_FALSE(command.isEnabled());
}

TEST(BundleInfo, ShippedDictionaryLeavesEndpointsUnsetAndTextsTranslate)
{
    // No BundleScope here: these values come from the dictionary the program ships with.
    EXPECT_EQ(BundleInfo::string("CFBundleShortVersionString").value_or(""), "1.0");
    EXPECT_EQ(BundleInfo::string("CFBundleIdentifier").value_or(""), "com.quelda.toolkit");
    EXPECT_FALSE(Updater::feedConfigured());
    EXPECT_FALSE(FeedbackSender::endpoint());
    EXPECT_FALSE(FeedbackSender::webURL());

    QTranslator english;
    ASSERT_TRUE(english.load(":/i18n/settings_en.qm"));
    // The translator is asked directly and never installed, so other tests keep the Chinese texts.
    EXPECT_EQ(english.translate("QueldaToolkit", "检查更新…"), "Check for Updates…");
    EXPECT_EQ(english.translate("QueldaToolkit", "设置失败：{0}"), "Could not change the setting: {0}");
}
