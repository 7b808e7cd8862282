#include "OutsideText.h"
#include "PathBytes.h"

#include <gtest/gtest.h>

TEST(OutsideText, ControlAndLayoutCharactersShowAsEscapesOnOneLine)
{
    const struct {
        QString text;
        const char* shown;
    } cases[] = {
        {QStringLiteral("IMG_0001.JPG"), "IMG_0001.JPG"},
        {QStringLiteral("a\nb"), "a\\nb"},
        {QStringLiteral("a\r\tb"), "a\\r\\tb"},
        {QStringLiteral("\x1b[31mred\x07"), "\\x1B[31mred\\x07"},
        {QString(QChar(0x85)) + u'x' + QChar(0x7f), "\\x85x\\x7F"},
        {QStringLiteral("\u202Egpj.exe"), "\\u202Egpj.exe"},
        {QStringLiteral("a\u2066b\u2069\u200F"), "a\\u2066b\\u2069\\u200F"},
        {QStringLiteral("one\u2028two"), "one\\u2028two"},
        // File names that are not UTF-8 show their bytes, Latin-1 and GBK alike.
        {PathBytes::decode("caf\xe9.bin"), "caf\\xE9.bin"},
        {PathBytes::decode("\xd6\xd0\xce\xc4.txt"), "\\xD6\\xD0\\xCE\\xC4.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutsideText::oneLine(c.text), QString::fromUtf8(c.shown)) << c.text.toStdString();
    // Text of other scripts and emoji joined by U+200D are names, not tricks.
    const QString family = QStringLiteral("照片 👨\u200D👩\u200D👧.heic");
    EXPECT_EQ(OutsideText::oneLine(family), family);
}

TEST(OutsideText, DisplayOrderIsWhatTheReaderSees)
{
    EXPECT_EQ(OutsideText::displayOrder(QStringLiteral("\u202Edretadpu.elppa.moc")),
              QStringLiteral("com.apple.updaterd"));
    EXPECT_EQ(OutsideText::displayOrder(QStringLiteral("com.example.\u202Etnega")),
              QStringLiteral("com.example.agent"));
    EXPECT_EQ(OutsideText::displayOrder(QStringLiteral("com.apple.plain")), QStringLiteral("com.apple.plain"));
    EXPECT_EQ(OutsideText::displayOrder(QString()), QString());
}

TEST(OutsideText, ControlCharactersMarkNamesThatCannotBeSaved)
{
    EXPECT_FALSE(OutsideText::hasControl(u"IMG 1 (2).jpg"));
    EXPECT_FALSE(OutsideText::hasControl(u"\u202Egpj.exe"));
    EXPECT_TRUE(OutsideText::hasControl(u"a\nb"));
    EXPECT_TRUE(OutsideText::hasControl(u"bell\x07"));
    EXPECT_TRUE(OutsideText::hasControl(QString(QChar(0x9b))));
}

TEST(OutsideText, ToolTipsShowMarkupAsText)
{
    const QString tip = OutsideText::toolTip(u"<b>bold</b>\n&.jpg");
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;\\n&amp;.jpg")));
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>")));
}
