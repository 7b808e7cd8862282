#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<QString> placeholders(const QString& text)
{
    std::set<QString> found;
    static const QRegularExpression re(QStringLiteral("\\{\\d+\\}"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

} // namespace

// The English table is read back exactly, line feeds included, and keeps every
// placeholder of its Chinese text.
TEST(Translations, EnglishTableLoadsAndKeepsEveryPlaceholder)
{
    QFile file(QStringLiteral(QUELDA_SOURCE_DIR "/Resources/translations/cleaning_pages_en.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/cleaning_pages_en.qm")));

    QXmlStreamReader xml(&file);
    QString source;
    int checked = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QString english = xml.readElementText();
            EXPECT_EQ(placeholders(source), placeholders(english)) << source.toStdString();
            EXPECT_EQ(translator.translate("QueldaToolkit", source.toUtf8().constData()), english) << source.toStdString();
            ++checked;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " line " << xml.lineNumber();
    EXPECT_GT(checked, 70);
}
