/*
 * Checks how clipboard entries are read from JSON, written back, shortened to a one-line preview
 * and measured before they are saved. Reading is strict about the file as a whole: one entry of
 * the wrong shape rejects the list, while an unsuitable image name only loses that field. The
 * tests feed text to decode(), compare the entries, and pass them through encode() again to see
 * that nothing changed.
 */
#include "ClipItem.h"
#include "ClipFixtures.h"
#include "Fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Covers what a reader must tolerate: an id in either case, a fractional and a negative date, a
// null and a missing source, and a key it does not know.
const QByteArray valid = R"([
 {"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","date":700000000.125,"kind":"text","text":"hello\nworld",
  "source":"终端","pinned":true},
 {"id":"5C0FFEE0-1111-4222-8333-944445555666","date":-5.5,"kind":"image",
  "imageFile":"ABCDEF01-2345-4678-89AB-CDEF01234567.png","source":null,"pinned":false},
 {"id":"7D3E1A20-AAAA-4BBB-8CCC-DDDDEEEEFFFF","date":0,"kind":"files","text":"/home/u/a.txt\n/home/u/docs/b",
  "pinned":false,"somethingElse":[1,2]}
])";

// The file counts seconds and this takes milliseconds from the same starting instant, so
// 700000000.125 in the file is 700000000125 here and -5.5 is -5500.
QDateTime fromReference(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(978307200000LL + msecs, Qt::UTC);
}

} // namespace

TEST(ClipItem, AValidFileReadsEveryFieldInEitherCaseAndWritesCanonically)
{
    const auto items = ClipItem::decode(valid);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3);
    const ClipItem& text = (*items)[0];
    EXPECT_EQ(text.id, QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")));
    EXPECT_EQ(text.date, fromReference(700000000125LL));
    EXPECT_EQ(text.kind, ClipItem::Kind::text);
    EXPECT_EQ(text.text, QStringLiteral("hello\nworld"));
    EXPECT_EQ(text.source, QStringLiteral("终端"));
    EXPECT_TRUE(text.pinned);
    const ClipItem& image = (*items)[1];
    EXPECT_EQ(image.date, fromReference(-5500));
    EXPECT_EQ(image.imageFile, QStringLiteral("ABCDEF01-2345-4678-89AB-CDEF01234567.png"));
    EXPECT_FALSE(image.source) << "null reads as absent";
    EXPECT_FALSE(image.text);
    EXPECT_FALSE((*items)[2].source) << "missing reads as absent";

    const QJsonArray written = QJsonDocument::fromJson(ClipItem::encode(*items)).array();
    ASSERT_EQ(written.size(), 3);
    const QJsonObject first = written[0].toObject();
    // Read in lower case, written in upper case.
    EXPECT_EQ(first.value("id").toString(), QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));
    EXPECT_DOUBLE_EQ(first.value("date").toDouble(), 700000000.125);
    EXPECT_EQ(first.value("kind").toString(), QStringLiteral("text"));
    const QJsonObject second = written[1].toObject();
    EXPECT_DOUBLE_EQ(second.value("date").toDouble(), -5.5);
    EXPECT_FALSE(second.contains("source")) << "absent fields are left out, never null";
    EXPECT_FALSE(second.contains("text"));
    // The unknown key is dropped on writing and the missing source is not added as null.
    EXPECT_EQ(written[2].toObject().keys(), (QStringList{"date", "id", "kind", "pinned", "text"}));
    EXPECT_FALSE(ClipItem::encode(*items).contains('\n')) << "compact";
    EXPECT_EQ(ClipItem::decode(ClipItem::encode(*items)), items);
}

TEST(ClipItem, AnyEntryThatDoesNotFitRejectsTheWholeFile)
{
    const QByteArray good = R"({"id":"5C0FFEE0-1111-4222-8333-944445555666","date":1,"kind":"text","pinned":false})";
    // The plain entry is accepted, so each case below fails through its one change and not through
    // something they share.
    ASSERT_TRUE(ClipItem::decode("[" + good + "]"));
    const struct {
        const char* name;
        QByteArray json;
    } cases[] = {
        {"missing pinned", R"([{"id":"5C0FFEE0-1111-4222-8333-944445555666","date":1,"kind":"text"}])"},
        {"unknown kind", R"([{"id":"5C0FFEE0-1111-4222-8333-944445555666","date":1,"kind":"video","pinned":false}])"},
        {"top-level object", R"({"items":[]})"},
        {"short id", R"([{"id":"1234","date":1,"kind":"text","pinned":false}])"},
        {"braced id", R"([{"id":"{5C0FFEE0-1111-4222-8333-944445555666}","date":1,"kind":"text","pinned":false}])"},
        {"date as text", R"([{"id":"5C0FFEE0-1111-4222-8333-944445555666","date":"1","kind":"text","pinned":false}])"},
        {"absurd date", R"([{"id":"5C0FFEE0-1111-4222-8333-944445555666","date":1e300,"kind":"text","pinned":false}])"},
        {"text as number",
         R"([{"id":"5C0FFEE0-1111-4222-8333-944445555666","date":1,"kind":"text","text":5,"pinned":false}])"},
        {"pinned as number", R"([{"id":"5C0FFEE0-1111-4222-8333-944445555666","date":1,"kind":"text","pinned":0}])"},
        {"entry not an object", "[" + good + ",7]"},
        {"not JSON", "[" + good},
    };
    // The entry followed by 7 shows that a good entry does not rescue a bad neighbour; the last
    // case just lacks the closing bracket.
    for (const auto& c : cases)
        EXPECT_FALSE(ClipItem::decode(c.json)) << c.name;
}

// The entry itself survives with no picture, so a strange name costs neither the list nor a file
// elsewhere. A path that merely starts with a proper name is refused too.
TEST(ClipItem, AnImageFileThatIsNotABareUuidNameCountsAsAbsent)
{
    for (const char* name : {"../victim", "ABCDEF01-2345-4678-89AB-CDEF01234567.png/../../x", "/etc/passwd",
                             "ABCDEF01-2345-4678-89AB-CDEF01234567.jpg", "a.png"}) {
        const QByteArray json = QByteArray(R"([{"id":"5C0FFEE0-1111-4222-8333-944445555666","date":1,"kind":"image",)")
            + R"("imageFile":")" + name + R"(","pinned":false}])";
        const auto items = ClipItem::decode(json);
        ASSERT_TRUE(items) << name;
        EXPECT_FALSE(items->front().imageFile) << name;
    }
    EXPECT_TRUE(ClipItem::isImageName(QStringLiteral("abcdef01-2345-4678-89ab-cdef01234567.png")));
}

// Text is trimmed and its line breaks become a visible sign between spaces. Files show their last
// path component: a blank line is skipped, and "/home/u/Pictures/" gives "Pictures" despite the
// final slash.
TEST(ClipItem, PreviewIsOneLine)
{
    const struct {
        ClipItem::Kind kind;
        std::optional<QString> text;
        QString preview;
    } cases[] = {
        {ClipItem::Kind::text, QStringLiteral("  first\nsecond\r\n "), QStringLiteral("first \u23CE second")},
        {ClipItem::Kind::text, QStringLiteral("   "), QString()},
        {ClipItem::Kind::text, std::nullopt, QString()},
        {ClipItem::Kind::image, std::nullopt, QStringLiteral("图片")},
        {ClipItem::Kind::files, QStringLiteral("/home/u/docs/a.txt\n\n/home/u/Pictures/"),
         QStringLiteral("a.txt, Pictures")},
        {ClipItem::Kind::files, std::nullopt, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clip(c.kind, c.text).preview(), c.preview) << (c.text ? c.text->toStdString() : "absent");

    // A row's preview is only the start, however long the entry.
    QStringList many;
    for (int i = 0; i < ClipItem::maxPaths; ++i)
        many << "/data/IMG_" + QString::number(i) + ".jpg";
    const ClipItem files = clip(ClipItem::Kind::files, many.join(u'\n'));
    // Two names of 9 characters and a separator of 2 make exactly 20.
    EXPECT_EQ(files.preview(20), QStringLiteral("IMG_0.jpg, IMG_1.jpg"));
    EXPECT_EQ(files.preview(ClipItem::rowPreviewChars), files.preview().left(ClipItem::rowPreviewChars));
    const ClipItem text = clip(ClipItem::Kind::text, "  a\nb" + QString(ClipItem::maxTextBytes, u'c'));
    // Leading spaces are gone before the count starts: a, space, sign, space, b are the five.
    EXPECT_EQ(text.preview(5), QStringLiteral("a \u23CE b"));
    EXPECT_EQ(text.preview(ClipItem::rowPreviewChars), text.preview().left(ClipItem::rowPreviewChars));
}

// The bound may be too high but never too low, or a file could outgrow its limit. Escapes make the
// difference: the control character 1 takes six bytes in JSON. The upper check keeps the estimate
// within twice the real size plus 200 bytes, so entries are not dropped far too early.
TEST(ClipItem, TheSizeBoundCoversTheEncodedEntry)
{
    const QString texts[] = {
        "plain",
        QStringLiteral("quotes \" and \\ backslashes"),
        QStringLiteral("controls \x01\x1f\t\n and DEL \x7f"),
        QStringLiteral("中文和 emoji 😀 and é"),
        QString(5000, QChar(0x2028)),
    };
    for (const QString& text : texts) {
        ClipItem item = clip(ClipItem::Kind::text, text, true);
        // The same text goes into both free-form fields, so escaping is counted in each.
        item.source = text;
        item.cut = true;
        const qint64 actual = ClipItem::encode({item}).size() - 2; // without the array's brackets
        const qint64 bound = ClipItem::encodedSizeBound(item);
        EXPECT_GE(bound, actual) << text.toStdString();
        EXPECT_LE(bound, 2 * actual + 200) << text.toStdString();
    }
}
