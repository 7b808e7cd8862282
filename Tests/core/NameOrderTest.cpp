/*
 * Checks that the byte keys built by NameOrder::Keys and the collator from NameOrder agree on
 * order. Each name is compared with each other name and with itself under four default locales.
 * The default is set first, and the collator and key builder are then made afresh for that locale.
 */
#include "NameOrder.h"
#include "PathBytes.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <string>

// The byte keys that sort a long list order names exactly as the collator does,
// in each interface language: case, accents, digit runs, punctuation, Han names
// and bytes that are not UTF-8.
TEST(NameOrder, KeysOrderAsTheCollator)
{
    // The doubled bar near the end puts an empty name in the list, since split keeps empty parts
    // by default.
    QStringList names = QStringLiteral("img10.jpg|img2.jpg|Img1.jpg|IMG2.jpg|img02.jpg|a|A|ä|b|z|Åsa|Öl|_x|-x| x|x y|"
                                       "x_y|x-y|x.y|x10y|x9y|照片|相机|下载|Ärger|Zebra|résumé|resume|Resume|1|01|"
                                       "001|10|9||😀|ǅ|ﬁle|file")
                            .split(u'|');
    names << PathBytes::decode("caf\xe9.bin") << PathBytes::decode("cafe.bin") << PathBytes::decode("\xd6\xd0.txt");
    // A default-constructed QLocale copies the current default, which is process-wide and so is
    // put back at the end.
    const QLocale saved;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Chinese, QLocale::China),
                                  QLocale(QLocale::Swedish, QLocale::Sweden), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        const QCollator collator = NameOrder::collator();
        NameOrder::Keys keys;
        for (const QString& a : names) {
            std::string ka;
            keys.append(a, ka);
            for (const QString& b : names) {
                std::string kb;
                keys.append(b, kb);
                const int expected = collator.compare(a, b);
                const int got = ka.compare(kb);
                EXPECT_EQ(expected < 0, got < 0)
                    << locale.name().toStdString() << ": " << a.toStdString() << " | " << b.toStdString();
                // Needed beside the check above, which would still pass if two equal names got a
                // greater key on one side.
                EXPECT_EQ(expected == 0, got == 0)
                    << locale.name().toStdString() << ": " << a.toStdString() << " | " << b.toStdString();
            }
        }
    }
    QLocale::setDefault(saved);
}
