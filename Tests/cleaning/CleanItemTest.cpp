#include "CleanItem.h"

#include <gtest/gtest.h>

#include <optional>

TEST(CleanItem, OptionalTextsTellAbsentFromEmpty)
{
    // A null string stands for absent inside; a text given stays present whatever
    // it holds, as it would in a std::optional.
    struct Case {
        const char* name;
        OptionalText text;
        bool present;
        QString value;
    };
    const Case cases[] = {
        {"default", {}, false, "fallback"},
        {"nullopt", std::nullopt, false, "fallback"},
        {"text", QString("正在运行"), true, "正在运行"},
        {"empty text", QString(""), true, ""},
        {"null text", QString(), true, ""},
        {"absent optional", std::optional<QString>(), false, "fallback"},
        {"present optional", std::optional<QString>(QString()), true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text.has_value(), c.present) << c.name;
        EXPECT_EQ(bool(c.text), c.present) << c.name;
        EXPECT_EQ(c.text.value_or("fallback"), c.value) << c.name;
        EXPECT_EQ(c.text == std::nullopt, !c.present) << c.name;
        // Absent equals absent only; present texts compare by their text.
        EXPECT_EQ(c.text == OptionalText(), !c.present) << c.name;
        EXPECT_EQ(c.text == QString(""), c.present && c.value.isEmpty()) << c.name;
    }
    OptionalText reason = QString("x");
    EXPECT_NE(reason, OptionalText(QString("y")));
    reason.reset();
    EXPECT_FALSE(reason.has_value());
}
