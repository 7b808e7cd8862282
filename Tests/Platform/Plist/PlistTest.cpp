#include "Plist.h"
#include "Fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>

#include <sys/stat.h>

// Hostile property lists, built here byte by byte: each must be read or refused, never
// crash the reader or make it build an unbounded tree.

namespace {

QByteArray bigEndian(quint64 v, int width)
{
    QByteArray out(width, '\0');
    for (int i = width - 1; i >= 0; --i, v >>= 8)
        out[i] = char(v & 0xFF);
    return out;
}

// A marker byte with its length: in the low half when it fits, else in an integer after it.
QByteArray withLength(uchar type, quint64 n)
{
    if (n < 15)
        return QByteArray(1, char(type | n));
    return QByteArray(1, char(type | 0x0F)) + char(0x13) + bigEndian(n, 8);
}

QByteArray ascii(const QByteArray& s)
{
    return withLength(0x50, quint64(s.size())) + s;
}

QByteArray utf16(const QString& s)
{
    QByteArray out = withLength(0x60, quint64(s.size()));
    for (QChar c : s)
        out += bigEndian(c.unicode(), 2);
    return out;
}

QByteArray refs(const QList<quint64>& indexes, int refSize)
{
    QByteArray out;
    for (quint64 i : indexes)
        out += bigEndian(i, refSize);
    return out;
}

QByteArray array(const QList<quint64>& items, int refSize = 1)
{
    return withLength(0xA0, quint64(items.size())) + refs(items, refSize);
}

QByteArray dict(const QList<quint64>& keys, const QList<quint64>& values, int refSize = 1)
{
    return withLength(0xD0, quint64(keys.size())) + refs(keys, refSize) + refs(values, refSize);
}

const QByteArray trueObject(1, char(0x09));

// A binary property list of the given objects, the first one at the top.
QByteArray binary(const QList<QByteArray>& objects, int refSize = 1)
{
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray& o : objects) {
        offsets.append(quint64(out.size()));
        out += o;
    }
    const quint64 table = quint64(out.size());
    const int offsetSize = table < 0x100 ? 1 : table < 0x10000 ? 2 : 4;
    for (quint64 offset : offsets)
        out += bigEndian(offset, offsetSize);
    out += QByteArray(6, '\0') + char(offsetSize) + char(refSize);
    out += bigEndian(quint64(objects.size()), 8) + bigEndian(0, 8) + bigEndian(table, 8);
    return out;
}

// Arrays nested `levels` deep around one `true`: object i is the array holding object i + 1.
QByteArray binaryChain(int levels)
{
    const int refSize = levels < 0xFF ? 1 : 4;
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i)
        objects.append(array({quint64(i + 1)}, refSize));
    objects.append(trueObject);
    return binary(objects, refSize);
}

QByteArray xmlChain(int levels)
{
    return "<plist>" + QByteArray("<array>").repeated(levels) + "<true/>" + QByteArray("</array>").repeated(levels)
        + "</plist>";
}

// The shared-reference ladder: each level's array names the next level twice, so `levels`
// small objects stand for 2^levels copies of `bottom`.
QByteArray ladder(int levels, const QByteArray& bottom = trueObject)
{
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i)
        objects.append(array({quint64(i + 1), quint64(i + 1)}));
    objects.append(bottom);
    return binary(objects);
}

int leaves(const QVariant& v)
{
    if (v.typeId() != QMetaType::QVariantList)
        return 1;
    int n = 0;
    for (const QVariant& item : v.toList())
        n += leaves(item);
    return n;
}

const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";

} // namespace

TEST(Plist, NulInsideStringsAndKeys)
{
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");

    const auto fromBinary = Plist::parse(binary({utf16(withNul)}));
    ASSERT_TRUE(fromBinary.has_value());
    EXPECT_EQ(fromBinary->toString(), withNul);

    // XML allows no U+0000 at all, raw or as a reference; such a document reads as absent.
    EXPECT_FALSE(Plist::parse(xmlHead + QByteArray("<dict><key>k</key><string>a\0b</string></dict></plist>", 53)));
    EXPECT_FALSE(Plist::parse(xmlHead + QByteArray("<dict><key>a\0b</key><string>v</string></dict></plist>", 53)));
    EXPECT_FALSE(Plist::parse(xmlHead + "<dict><key>k</key><string>a&#0;b</string></dict></plist>"));

    // libplist can hand out no key holding U+0000, so such a dictionary reads as absent.
    EXPECT_FALSE(Plist::parse(binary({dict({1}, {2}), utf16(withNul), ascii("v")})).has_value());
    const auto sane = Plist::parse(binary({dict({1}, {2}), utf16(QStringLiteral("kö")), ascii("v")}));
    ASSERT_TRUE(sane.has_value());
    EXPECT_EQ(sane->toMap().value(QStringLiteral("kö")).toString(), "v");
}

TEST(Plist, SharedReferencesAreCountedEachTimeTheyAreNamed)
{
    // Sharing itself is ordinary (writers store each distinct value once) and reads in full.
    const auto shared = Plist::parse(ladder(10));
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(leaves(*shared), 1 << 10);

    // 2^14 leaves and 2^14 - 1 arrays stay under the object bound; one level more passes it.
    static_assert(Plist::maxObjects >= (2 << 14) - 1 && Plist::maxObjects < (2 << 15) - 1);
    EXPECT_TRUE(Plist::parse(ladder(14)).has_value());
    EXPECT_FALSE(Plist::parse(ladder(15)).has_value());
    // 130 bytes that would expand to eight million objects.
    const QByteArray bomb = ladder(22);
    EXPECT_LT(bomb.size(), 140);
    EXPECT_FALSE(Plist::parse(bomb).has_value());
    EXPECT_FALSE(Plist::parse(ladder(64)).has_value());

    // Few objects, but one 64 KB string named 2^8 times is 16 MB of text.
    EXPECT_FALSE(Plist::parse(ladder(8, ascii(QByteArray(64 * 1024, 'x')))).has_value());
    EXPECT_TRUE(Plist::parse(ladder(2, ascii(QByteArray(64 * 1024, 'x')))).has_value());

    // An array that contains itself.
    EXPECT_FALSE(Plist::parse(binary({array({1}), array({0})})).has_value());
}

TEST(Plist, NestingIsBoundedInBothFormats)
{
    const struct {
        int levels;
        bool read;
    } cases[] = {{Plist::maxDepth, true}, {Plist::maxDepth + 1, false}, {90'000, false}, {200'000, false}};
    for (const auto& c : cases) {
        if (c.levels <= 90'000) {
            EXPECT_EQ(Plist::parse(binaryChain(c.levels)).has_value(), c.read) << "binary, " << c.levels << " levels";
        }
        EXPECT_EQ(Plist::parse(xmlChain(c.levels)).has_value(), c.read) << "XML, " << c.levels << " levels";
    }
}

TEST(Plist, XmlElementsCountAgainstTheObjectBound)
{
    const auto wide = [](qsizetype items) {
        return "<plist><array>" + QByteArray("<true/>").repeated(items) + "</array></plist>";
    };
    EXPECT_TRUE(Plist::parse(wide(Plist::maxObjects - 1)).has_value());
    EXPECT_FALSE(Plist::parse(wide(Plist::maxObjects)).has_value());
}

TEST(Plist, MalformedBinaryIsRefused)
{
    const QByteArray good =
        binary({dict({1, 2}, {3, 4}), ascii("name"), ascii("list"), ascii("value"), array({3, 5}), trueObject});
    ASSERT_TRUE(Plist::parse(good).has_value());
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_FALSE(Plist::parse(good.left(n)).has_value()) << "first " << n << " bytes";

    const qsizetype dictAt = 8; // a marker, two key references, two value references
    const qsizetype trailer = good.size() - 32;
    const qsizetype table = trailer - 6;
    const auto patched = [&](qsizetype at, const QByteArray& with) {
        QByteArray bytes = good;
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"offset size 0", patched(trailer + 6, QByteArray(1, '\0'))},
        {"reference size 0", patched(trailer + 7, QByteArray(1, '\0'))},
        {"no objects", patched(trailer + 8, bigEndian(0, 8))},
        {"more objects than the table holds", patched(trailer + 8, bigEndian(7, 8))},
        {"2^64 - 1 objects", patched(trailer + 8, bigEndian(~0ull, 8))},
        {"top object past the table", patched(trailer + 16, bigEndian(6, 8))},
        {"table inside the header", patched(trailer + 24, bigEndian(3, 8))},
        {"table past the trailer", patched(trailer + 24, bigEndian(quint64(good.size()), 8))},
        {"object inside the header", patched(table + 5, QByteArray(1, char(2)))},
        {"object inside the table", patched(table + 5, QByteArray(1, char(table)))},
        {"reference past the table", patched(dictAt + 4, QByteArray(1, char(6)))},
        {"key that is not a string", patched(dictAt + 2, QByteArray(1, char(5)))},
        {"string longer than the file", binary({withLength(0x50, 1000) + "abc"})},
        {"length in a 16-byte integer", binary({QByteArray(1, char(0x5F)) + char(0x14) + QByteArray(16, '\xff')})},
        {"array of 2^64 - 1 items", binary({withLength(0xA0, ~0ull) + QByteArray(4, '\0'), trueObject})},
        {"UTF-16 string of 2^63 units", binary({withLength(0x60, 1ull << 63) + "ab"})},
        {"unknown marker", binary({QByteArray(1, char(0x70))})},
        {"null", binary({QByteArray(1, char(0x00))})},
        {"set", binary({QByteArray(1, char(0xC1)) + char(1), trueObject})},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Plist::parse(c.bytes).has_value()) << c.what;
}

TEST(Plist, MalformedXmlIsRefused)
{
    const QByteArray good = xmlHead + "<dict><key>a</key><array><string>x&lt;y</string><true/></array></dict></plist>";
    ASSERT_TRUE(Plist::parse(good).has_value());
    const qsizetype whole = good.indexOf("</plist>") + 8;
    for (qsizetype n = 0; n < whole; ++n)
        EXPECT_FALSE(Plist::parse(good.left(n)).has_value()) << "first " << n << " bytes";

    const char* cases[] = {
        "<plist><array></dict></plist>",
        "<plist><array><!-- </array> --></plist>",
        "<plist><string><array/></string></plist>",
        "<plist><array a='<'><true/></array></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><true/></dict></plist>",
        "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",
        "<plist><key>a</key></plist>",
        "<plist><true/><false/></plist>",
        "<plist><array>text<true/></array></plist>",
        "<plist><set/></plist>",
        "<plist><integer>12ab</integer></plist>",
        "<plist><integer>-9223372036854775809</integer></plist>",
        "<plist><real>one</real></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><data>AA!A</data></plist>",
        "<plist><true>yes</true></plist>",
        "<plist><string>&unknown;</string></plist>",
        "<plist><string>&#xD800;</string></plist>",
        "<plist><string>&#x110000;</string></plist>",
        "<plist><string>a</string x></plist>",
        "<plist><array><![CDATA[x]]></array></plist>",
        "<plist><true/></plist><false/>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><true/></plist>",
        // An entity of the document's own, repeated, would expand far past the input's size.
        "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">]><plist><string>&a;&a;&a;</string></plist>",
        "<plist><array><!-- never ends",
    };
    for (const char* c : cases)
        EXPECT_FALSE(Plist::parse(c).has_value()) << c;
}

TEST(Plist, XmlValuesReadAsTheirTypes)
{
    const auto v =
        Plist::parse("<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\" note='a>b'><array>"
                     "<!-- a comment --><integer> 42 </integer><integer>-3</integer><integer>0x1F</integer>"
                     "<integer>18446744073709551615</integer><real>0.5</real><real>-infinity</real>"
                     "<date>2024-03-01T12:00:00Z</date><data>\n  AAH/\n</data><string/>"
                     "<string><![CDATA[<b>]]> &amp; &#x4E2D;</string><true/><false></false>"
                     "<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>"
                     "<string>a\r\nb<!-- c -->&#x1F600;</string></array></plist>");
    ASSERT_TRUE(v.has_value());
    const QVariantList items = v->toList();
    ASSERT_EQ(items.size(), 14);
    EXPECT_EQ(items[0].toLongLong(), 42);
    EXPECT_EQ(items[1].toLongLong(), -3);
    EXPECT_EQ(items[2].toLongLong(), 31);
    EXPECT_EQ(items[3].toLongLong(), -1); // past the signed range, as the binary form reads it
    EXPECT_EQ(items[4].toDouble(), 0.5);
    EXPECT_EQ(items[5].toDouble(), -qInf());
    EXPECT_EQ(items[6].toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(items[7].toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(items[8].typeId(), QMetaType::QString);
    EXPECT_EQ(items[9].toString(), QStringLiteral("<b> & 中"));
    EXPECT_EQ(items[10], QVariant(true));
    EXPECT_EQ(items[11], QVariant(false));
    // A repeated key keeps its last value, in both forms.
    EXPECT_EQ(items[12].toMap(), (QVariantMap{{"k", qint64(2)}}));
    const auto binaryDict = Plist::parse(
        binary({dict({1, 1}, {2, 3}), ascii("k"), withLength(0x10, 0) + char(1), withLength(0x10, 0) + char(2)}));
    ASSERT_TRUE(binaryDict.has_value());
    EXPECT_EQ(binaryDict->toMap(), (QVariantMap{{"k", qint64(2)}}));
    // Line ends read as "\n" and comments drop out, as in any XML reader.
    EXPECT_EQ(items[13].toString(), QStringLiteral("a\nb😀"));

    // What the writer makes in XML reads back the same.
    const QVariantMap all{{"b", true},
                          {"i", qint64(-7)},
                          {"r", 2.25},
                          {"s", QStringLiteral("中文 <&>")},
                          {"d", QByteArray("\x00\xfe", 2)},
                          {"t", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)},
                          {"a", QVariantList{QVariantMap{}, QVariantList{}, QString()}}};
    EXPECT_EQ(Plist::parse(Plist::serialize(all, Plist::Format::Xml)), QVariant(all));
}

TEST(Plist, ReadsRegularFilesOnly)
{
    Fixture fx;
    const QString dir = fx.home() + "/odd";
    ASSERT_TRUE(QDir().mkpath(dir + "/Folder.plist"));
    const QString fifo = dir + "/Info.plist";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening the FIFO for reading would wait for a writer that never comes.
    EXPECT_FALSE(Plist::readFile(fifo).has_value());
    EXPECT_FALSE(Plist::readFile(dir + "/Folder.plist").has_value());

    Fixture::writePlist(dir + "/Real.plist", QVariantMap{{"k", 1}});
    EXPECT_EQ(Plist::readDictionary(dir + "/Real.plist").value_or(QVariantMap()).value("k").toInt(), 1);
}

// Numbers count whichever Qt type holds them (a value set in code may be any);
// Booleans, characters and texts that look like numbers do not.
TEST(Plist, NumbersInEveryIntegerAndRealType)
{
    const struct {
        QVariant value;
        bool integer;
        bool number;
    } cases[] = {
        {QVariant(qint64(-5)), true, true},
        {QVariant(quint64(5)), true, true},
        {QVariant(int(5)), true, true},
        {QVariant(uint(5)), true, true},
        {QVariant::fromValue(long(5)), true, true},
        {QVariant::fromValue(ulong(5)), true, true},
        {QVariant::fromValue(short(5)), true, true},
        {QVariant::fromValue(ushort(5)), true, true},
        {QVariant(0.5), false, true},
        {QVariant::fromValue(0.5f), false, true},
        {QVariant(true), false, false},
        {QVariant(QChar(u'5')), false, false},
        {QVariant::fromValue(char('5')), false, false},
        {QVariant(QStringLiteral("5")), false, false},
        {QVariant(), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Plist::isInteger(c.value), c.integer) << c.value.typeName();
        EXPECT_EQ(Plist::isNumber(c.value), c.number) << c.value.typeName();
    }
}

// Dates far from 2001 (the "never" date 4001-01-01, a birth date of 1900) read and
// write in full, and a date before 2001 keeps the side of its fraction.
TEST(Plist, BinaryDatesOfAnyYear)
{
    const auto date = [](double seconds) {
        quint64 bits = 0;
        std::memcpy(&bits, &seconds, sizeof bits);
        return binary({QByteArray(1, char(0x33)) + bigEndian(bits, 8)});
    };
    const struct {
        double seconds; // since 2001-01-01 UTC, as the file holds them
        QDateTime read;
    } cases[] = {
        {63113904000.0, QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC)},
        {-3155810400.0, QDateTime(QDate(1900, 12, 31), QTime(10, 0), Qt::UTC)},
        {-4.75, QDateTime(QDate(2000, 12, 31), QTime(23, 59, 55, 250), Qt::UTC)},
        {86400.5, QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC)},
    };
    for (const auto& c : cases) {
        const auto read = Plist::parse(date(c.seconds));
        ASSERT_TRUE(read.has_value()) << c.seconds;
        EXPECT_EQ(read->toDateTime(), c.read) << c.seconds;
        // Written and read again it is the same date; XML dates hold whole seconds.
        EXPECT_EQ(Plist::parse(Plist::serialize(*read, Plist::Format::Binary)).value_or(QVariant()).toDateTime(),
                  c.read)
            << c.seconds;
        if (c.read.time().msec() == 0) {
            EXPECT_EQ(Plist::parse(Plist::serialize(*read, Plist::Format::Xml)).value_or(QVariant()).toDateTime(),
                      c.read)
                << c.seconds;
        }
    }
}
