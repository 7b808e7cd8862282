#include "ProfileCodec.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QByteArray validMouse =
    R"({"76:801:Mouse":{"enabled":true,"speed":1.5,"acceleration":false,"reverseScroll":true,)"
    R"("smoothScroll":false,"scrollSpeed":2.5,"middle":"missionControl","back":"none","forward":"desktopRight"}})";

} // namespace

// Every member is required with its JSON type; anything else spoils the whole map.
TEST(ProfileCodec, DecodingTable)
{
    struct Case {
        const char* what;
        QByteArray json;
        bool decodes;
    };
    const Case cases[] = {
        {"valid", validMouse, true},
        {"shuffled members and an unknown one",
         R"({"1:2:M":{"forward":"forward","back":"back","middle":"none","scrollSpeed":1,"smoothScroll":true,)"
         R"("reverseScroll":false,"acceleration":true,"speed":0.6875,"enabled":false,"color":"red"}})",
         true},
        {"an integer speed",
         R"({"1:2:M":{"enabled":true,"speed":2,"acceleration":true,"reverseScroll":false,)"
         R"("smoothScroll":false,"scrollSpeed":1,"middle":"none","back":"back","forward":"forward"}})",
         true},
        {"missing scrollSpeed",
         R"({"1:2:M":{"enabled":true,"speed":2,"acceleration":true,"reverseScroll":false,)"
         R"("smoothScroll":false,"middle":"none","back":"back","forward":"forward"}})",
         false},
        {"a bad action",
         R"({"1:2:M":{"enabled":true,"speed":2,"acceleration":true,"reverseScroll":false,)"
         R"("smoothScroll":false,"scrollSpeed":1,"middle":"launchpad","back":"back","forward":"forward"}})",
         false},
        {"a number for a Boolean",
         R"({"1:2:M":{"enabled":1,"speed":2,"acceleration":true,"reverseScroll":false,)"
         R"("smoothScroll":false,"scrollSpeed":1,"middle":"none","back":"back","forward":"forward"}})",
         false},
        {"a text for a number",
         R"({"1:2:M":{"enabled":true,"speed":"2","acceleration":true,"reverseScroll":false,)"
         R"("smoothScroll":false,"scrollSpeed":1,"middle":"none","back":"back","forward":"forward"}})",
         false},
        {"a number too large to be finite",
         R"({"1:2:M":{"enabled":true,"speed":1e999,"acceleration":true,"reverseScroll":false,)"
         R"("smoothScroll":false,"scrollSpeed":1,"middle":"none","back":"back","forward":"forward"}})",
         false},
        {"a profile that is no object", R"({"1:2:M":[true]})", false},
        {"a list at the top", "[]", false},
        {"not JSON", "{", false},
        {"the empty map", "{}", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileCodec::decodeMouseProfiles(c.json).has_value(), c.decodes) << c.what;

    const auto decoded = ProfileCodec::decodeMouseProfiles(validMouse);
    ASSERT_TRUE(decoded);
    const MouseProfile p = decoded->value("76:801:Mouse");
    EXPECT_EQ(p,
              (MouseProfile{true, 1.5, false, true, false, 2.5, ButtonAction::missionControl, ButtonAction::none,
                            ButtonAction::desktopRight}));
    EXPECT_EQ(ProfileCodec::decodeMouseProfiles(cases[2].json)->value("1:2:M").speed, 2.0);

    EXPECT_TRUE(ProfileCodec::decodeKeyboardProfiles(
        R"({"1:2:K":{"enabled":true,"swapCommandOption":false,"capsLock":"escape"}})"));
    EXPECT_FALSE(ProfileCodec::decodeKeyboardProfiles(R"({"1:2:K":{"enabled":true,"capsLock":"escape"}})"));
    EXPECT_FALSE(ProfileCodec::decodeKeyboardProfiles(
        R"({"1:2:K":{"enabled":true,"swapCommandOption":false,"capsLock":"shift"}})"));
    QByteArray huge = "{\"a\":\"" + QByteArray(ProfileCodec::maxBytes, 'x') + "\"}";
    EXPECT_FALSE(ProfileCodec::decodeKeyboardProfiles(huge));
}

// What is written reads back the same, and holds exactly the listed members.
TEST(ProfileCodec, EncodingRoundTrips)
{
    const MouseProfiles mice{{"76:801:Mouse",
                              {true, 0.6875, true, false, true, 0.5, ButtonAction::none, ButtonAction::appWindows,
                               ButtonAction::showDesktop}},
                             {"0:0:未命名设备", {}}};
    const KeyboardProfiles keyboards{{"1452:591:键盘", {true, true, CapsLockAction::disabled}}};
    const auto mouseJson = ProfileCodec::encode(mice);
    const auto keyboardJson = ProfileCodec::encode(keyboards);
    ASSERT_TRUE(mouseJson && keyboardJson);
    EXPECT_EQ(ProfileCodec::decodeMouseProfiles(*mouseJson), mice);
    EXPECT_EQ(ProfileCodec::decodeKeyboardProfiles(*keyboardJson), keyboards);
    EXPECT_FALSE(mouseJson->contains('\n'));
    const QJsonObject one = QJsonDocument::fromJson(*mouseJson).object().value("76:801:Mouse").toObject();
    EXPECT_EQ(one.keys(),
              (QStringList{"acceleration", "back", "enabled", "forward", "middle", "reverseScroll", "scrollSpeed",
                           "smoothScroll", "speed"}));
    EXPECT_EQ(ProfileCodec::encode(MouseProfiles{}), QByteArray("{}"));
    EXPECT_FALSE(ProfileCodec::encode(MouseProfiles{{"x", {true, std::nan(""), true}}}));
}
