/*
 * Checks how text that holds control, direction or invisible characters is turned into something a
 * reader can judge. One function spells such characters as escapes, one gives the letters in the
 * order they appear on screen, one flags control characters, and one prepares text for a tool tip.
 * They are called directly with literals and need no setup, so each expectation stands by itself.
 */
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

TEST(OutsideText, InvisibleCharactersShowAsEscapesExceptInsideSequences)
{
    // Context decides for joiners and selectors: U+200D between the letters a and b is escaped
    // here, but stays between two emoji or after the sign U+094D in the kept list below. U+FE0F
    // after the letter c is escaped, but stays after the heart U+2764. Characters above U+FFFF
    // take \U with eight digits.
    const struct {
        QString text;
        const char* shown;
    } hidden[] = {
        {QStringLiteral("com.\u200Bapple"), "com.\\u200Bapple"},
        {QStringLiteral("com.apple\u2060.x\u00AD"), "com.apple\\u2060.x\\u00AD"},
        {QStringLiteral("\uFEFFa\u3164b\u034Fc"), "\\uFEFFa\\u3164b\\u034Fc"},
        {QStringLiteral("a\u200Db\u200Cc\uFE0Fd"), "a\\u200Db\\u200Cc\\uFE0Fd"},
        {QString::fromUcs4(U"x\U000E0041\U0001D173"), "x\\U000E0041\\U0001D173"},
        {QStringLiteral("\u0600\u2062"), "\\u0600\\u2062"},
    };
    for (const auto& c : hidden)
        EXPECT_EQ(OutsideText::oneLine(c.text), QString::fromUtf8(c.shown)) << c.text.toStdString();
    // A heart in emoji style, a keycap, the flag of England (tags), a skin tone
    // joined to a sign, Persian and Hindi words spelled with their joiners.
    const QString kept[] = {
        QStringLiteral("\u2764\uFE0F"),
        QStringLiteral("1\uFE0F\u20E3"),
        QString::fromUcs4(U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"),
        QString::fromUcs4(U"\U0001F3C3\U0001F3FD\u200D\u2640\uFE0F"),
        QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
        QStringLiteral("\u0915\u094D\u200D\u0937"),
    };
    for (const QString& text : kept)
        EXPECT_EQ(OutsideText::oneLine(text), text) << text.toStdString();
}

TEST(OutsideText, DisplayOrderIsWhatTheReaderSees)
{
    // U+202E makes what follows it run right to left, so the stored letters appear reversed and
    // the mark itself is dropped.
    EXPECT_EQ(OutsideText::displayOrder(QStringLiteral("\u202Edretadpu.elppa.moc")),
              QStringLiteral("com.apple.updaterd"));
    // An override in the middle turns only the part after it: tnega reads as agent, while
    // com.example. keeps its order.
    EXPECT_EQ(OutsideText::displayOrder(QStringLiteral("com.example.\u202Etnega")),
              QStringLiteral("com.example.agent"));
    EXPECT_EQ(OutsideText::displayOrder(QStringLiteral("com.apple.plain")), QStringLiteral("com.apple.plain"));
    EXPECT_EQ(OutsideText::displayOrder(QString()), QString());
    // Characters that take no room are not seen either.
    EXPECT_EQ(OutsideText::displayOrder(QStringLiteral("\u2060com.\u200Bapple\u00AD.updaterd")),
              QStringLiteral("com.apple.updaterd"));
    // U+E0020 takes two QChars, a surrogate pair, and both have to go for the result to match.
    EXPECT_EQ(OutsideText::displayOrder(QString::fromUcs4(U"com.\U000E0020apple.x")), QStringLiteral("com.apple.x"));
}

TEST(OutsideText, ControlCharactersMarkNamesThatCannotBeSaved)
{
    EXPECT_FALSE(OutsideText::hasControl(u"IMG 1 (2).jpg"));
    // This test is narrower than oneLine: the override U+202E is escaped there but does not count
    // as a control character here, whereas 0x9b, above the ASCII range, does.
    EXPECT_FALSE(OutsideText::hasControl(u"\u202Egpj.exe"));
    EXPECT_TRUE(OutsideText::hasControl(u"a\nb"));
    EXPECT_TRUE(OutsideText::hasControl(u"bell\x07"));
    EXPECT_TRUE(OutsideText::hasControl(QString(QChar(0x9b))));
}

TEST(OutsideText, ToolTipsShowMarkupAsText)
{
    // Both treatments meet in one text: the newline becomes a visible backslash and n, and the
    // angle brackets and ampersand become HTML entities. The check looks for a part of the tip, so
    // toolTip may add markup of its own around it.
    const QString tip = OutsideText::toolTip(u"<b>bold</b>\n&.jpg");
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;\\n&amp;.jpg")));
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>")));
}
