#include "dal/engines/TextesRepetes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Texts that come back are one shared string; every text reads as its own decoding whether the
// column is looked up, judged not worth it, or the text too long to keep.
TEST(TextesRepetesTest, RepeatedTextsAreSharedAndEveryTextDecodedAsItIs)
{
    TTextesRepetes repetes;
    const QByteArray ville = u"Saint-Étienne"_s.toUtf8();
    const QString premier = repetes.Texte(ville);
    const QString second = repetes.Texte(ville);
    EXPECT_EQ(second, u"Saint-Étienne"_s);
    EXPECT_EQ(second.constData(), premier.constData());

    const QString vide = repetes.Texte(QByteArrayView("", 0));
    EXPECT_TRUE(vide.isEmpty());
    EXPECT_FALSE(vide.isNull());
    EXPECT_TRUE(repetes.Texte(QByteArrayView()).isNull());
    const QByteArray long_(200, 'x');
    EXPECT_EQ(repetes.Texte(long_), QString(200, u'x'));

    // Enough different texts to grow the table and to end the trial on a column that seldom repeats.
    TTextesRepetes uniques;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray code = "C" + QByteArray::number(i);
        ASSERT_EQ(uniques.Texte(code), QString::fromLatin1(code));
        ASSERT_EQ(repetes.Texte(QByteArray::number(i % 300)), QString::number(i % 300));
    }
}
