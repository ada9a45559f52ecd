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
    // Bytes to keep as they are: ASCII texts the column no longer looks up (long ones at once, the others
    // once the trial ends), never an empty one or one past ASCII.
    EXPECT_TRUE(uniques.EnOctets(long_));
    EXPECT_FALSE(uniques.EnOctets(u"é"_s.toUtf8() + long_));
    EXPECT_FALSE(uniques.EnOctets("C1"));
    for (int i = 0; i < 20000; ++i) {
        const QByteArray code = "C" + QByteArray::number(i);
        ASSERT_EQ(uniques.Texte(code), QString::fromLatin1(code));
        ASSERT_EQ(repetes.Texte(QByteArray::number(i % 300)), QString::number(i % 300));
    }
    EXPECT_TRUE(uniques.EnOctets("C1"));
    EXPECT_FALSE(uniques.EnOctets(u"é"_s.toUtf8()));
    EXPECT_FALSE(uniques.EnOctets(QByteArrayView("", 0)));
    EXPECT_FALSE(repetes.EnOctets("1"));
}

// Short texts share blocks: changing one, while the reader holds the block or after it is gone, never
// reaches the texts decoded beside it.
TEST(TextesRepetesTest, ChangingADecodedTextLeavesItsNeighboursIntact)
{
    QString a, b, c;
    {
        TTextesRepetes lecteur;
        a = lecteur.Texte("abc");
        b = lecteur.Texte("def");
        a += u"XYZ"_s;
        EXPECT_EQ(a, u"abcXYZ"_s);
        EXPECT_EQ(b, u"def"_s);
        c = lecteur.Texte("ghi");
    }
    b.append(u"123456"_s);
    b[0] = u'D';
    EXPECT_EQ(b, u"Def123456"_s);
    EXPECT_EQ(c, u"ghi"_s);
    EXPECT_EQ(QStringView(c.utf16(), c.size() + 1).back(), u'\0');
    c.clear();
    a.clear();
    // A copied reader (as a vector of columns grows) writes into blocks of its own.
    TTextesRepetes original;
    const QString avant = original.Texte("abc");
    TTextesRepetes copie = original;
    const QString x = original.Texte("def");
    const QString y = copie.Texte("ghi");
    EXPECT_EQ(avant, u"abc"_s);
    EXPECT_EQ(x, u"def"_s);
    EXPECT_EQ(y, u"ghi"_s);

    // The last text of its block may now grow in place; it still reads as itself.
    b.prepend(u"<"_s);
    b.append(u">"_s);
    EXPECT_EQ(b, u"<Def123456>"_s);
}
