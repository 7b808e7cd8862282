/*
 * Checks how an archive answer from Bing becomes BingImage values, and how one value yields its
 * addresses and file name. The cases feed hand-written JSON through parseArchive and newest
 * without any network, so base serves only to judge and build addresses. Paths that would lead
 * away from the host are expected to be dropped.
 */
#include "BingImage.h"

#include "LoopbackHttp.h"

#include <gtest/gtest.h>

namespace {

const QUrl base(QStringLiteral("https://www.bing.com"));

QByteArray archive(const QByteArray& images)
{
    return "{\"images\":" + images + "}";
}

} // namespace

TEST(BingImage, ListKeepsEntriesWithAPathOfTheHostInOrder)
{
    QByteArray entries = "[";
    for (int i = 0; i < 8; ++i)
        entries += "{\"urlbase\":\"/th?id=P" + QByteArray::number(i) + "\",\"title\":\"T" + QByteArray::number(i)
            + "\",\"copyright\":\"C\",\"startdate\":\"2026121" + QByteArray::number(i) + "\"},";
    entries +=
        "{\"title\":\"no urlbase\"},{\"urlbase\":42},{\"urlbase\":\"@evil.example/x\"},{\"urlbase\":\"//evil.example/x\"},"
        "{\"urlbase\":\"/nt?id=\"},\"text\",{\"urlbase\":\"/th?id=Untitled\"}]";
    const auto images = BingImage::parseArchive(archive(entries), base);
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 9);
    EXPECT_EQ(images->at(0),
              (BingImage{QStringLiteral("/th?id=P0"), QStringLiteral("T0"), QStringLiteral("C"),
                         QStringLiteral("20261210")}));
    EXPECT_EQ(images->at(0).full(base).toString(), QStringLiteral("https://www.bing.com/th?id=P0_UHD.jpg"));
    EXPECT_EQ(images->at(0).thumb(base).toString(), QStringLiteral("https://www.bing.com/th?id=P0_800x480.jpg"));
    EXPECT_EQ(images->at(8).title, QString());
}

TEST(BingImage, BodiesThatAreNoArchive)
{
    // Each body lacks an images array, which is a failure and gives no value; an empty array is a
    // valid answer and gives an empty list.
    for (const QByteArray& body : {QByteArray("[1,2]"), QByteArray("not json"), QByteArray("{\"images\":{}}"),
                                   QByteArray("{}"), QByteArray("\"images\"")})
        EXPECT_FALSE(BingImage::parseArchive(body, base)) << body.constData();
    const auto empty = BingImage::parseArchive(archive("[]"), base);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(BingImage, FileNames)
{
    // The name is what follows the last id=, or the whole path without one, minus slashes and
    // invisible characters: /a?id=x&id=/../last leaves ..last. Nothing, or .. alone, gives an
    // empty name.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("/th?id=OHR.Fjord_ZH-CN123"), QStringLiteral("OHR.Fjord_ZH-CN123.jpg")},
        {QStringLiteral("/az/hprichbg/rb/Fjord"), QStringLiteral("azhprichbgrbFjord.jpg")},
        {QStringLiteral("/a?id=x&id=/../last"), QStringLiteral("..last.jpg")},
        {QStringLiteral("/th?id=A\tB\u200bC"), QStringLiteral("ABC.jpg")},
        {QStringLiteral("/th?id=.."), QString()},
        {QStringLiteral("/th?id=/"), QString()},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(imageOf(id).fileName(), name) << id.toStdString();
}

TEST(BingImage, NewestIsTheFirstEntryOnly)
{
    const auto newest =
        BingImage::newest(archive("[{\"urlbase\":\"/th?id=A\",\"copyright\":\"C\",\"startdate\":\"20261216\"}]"), base);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->id, QStringLiteral("/th?id=A"));
    EXPECT_TRUE(newest->copyright.isEmpty());
    EXPECT_EQ(newest->date, QStringLiteral("20261216"));
    // A valid second entry does not stand in for a first one without urlbase.
    EXPECT_FALSE(BingImage::newest(archive("[{\"title\":\"x\"},{\"urlbase\":\"/th?id=B\"}]"), base));
    EXPECT_FALSE(BingImage::newest(archive("[]"), base));
}
