#include "base/Exception.h"
#include "base/theme/QELConvertir.h"
#include "base/theme/QELLangue.h"
#include "base/theme/TexteExportFilter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

TEST(QELConvertir, IconPicture)
{
    QImage rouge(4, 2, QImage::Format_ARGB32);
    rouge.fill(qRgba(255, 0, 0, 255));
    const QImage icone = QELConvertir::ImageIcone(rouge, 32, 16);
    EXPECT_EQ(icone.size(), QSize(32, 16));
    EXPECT_FALSE(icone.hasAlphaChannel());
    EXPECT_EQ(icone.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(icone.pixel(31, 15), qRgb(255, 0, 0));

    // No picture: a plain button-face icon.
    for (const QImage &vide : {QImage(), QImage(0, 0, QImage::Format_RGB32)}) {
        const QImage gris = QELConvertir::ImageIcone(vide, 16, 16);
        EXPECT_EQ(gris.size(), QSize(16, 16));
        EXPECT_EQ(gris.pixel(8, 8), qRgb(240, 240, 240));
    }
}

TEST(QELLangue, TranslatesThroughTheDictionary)
{
    QELLangue::DefinirSourceDictionnaire(std::nullopt);
    // Index 0 never needs a dictionary.
    EXPECT_EQ(QELLangue::Traduire(u"Fiche"_s, u"Nom"_s, 0), u"Nom"_s);
    EXPECT_THROW(QELLangue::Traduire(u"Fiche"_s, u"Nom"_s, 1), Exception);

    QELLangue::DefinirSourceDictionnaire(QList<QStringList>{
        {u"Fiche"_s, u"  Nom du salarié\r\n"_s, u"Employee name"_s, u"Name des Mitarbeiters"_s},
        {u"Fiche"_s, u"Prénom"_s, u""_s, u"Vorname"_s},
        {u"Fiche"_s, u"NOM DU SALARIÉ"_s, u"doublon"_s},
    });
    EXPECT_EQ(QELLangue::Traduire(u"Fiche"_s, u"nom du salarié"_s, 1), u"Employee name"_s);
    EXPECT_EQ(QELLangue::Traduire(u"Fiche"_s, u"Nom du salarié"_s, 2), u"Name des Mitarbeiters"_s);
    // No translation in that language, another context, an unknown text: the text itself.
    EXPECT_EQ(QELLangue::Traduire(u"Fiche"_s, u"Prénom"_s, 1), u"Prénom"_s);
    EXPECT_EQ(QELLangue::Traduire(u"Fiche"_s, u"Prénom"_s, 2), u"Vorname"_s);
    EXPECT_EQ(QELLangue::Traduire(u"Autre"_s, u"Prénom"_s, 2), u"Prénom"_s);
    EXPECT_EQ(QELLangue::Traduire(u"Fiche"_s, u"Adresse"_s, 1), u"Adresse"_s);
    EXPECT_EQ(QELLangue::Traduire(u"Fiche"_s, QString(), 1), QString());
}

namespace {

QByteArray Exporter(const std::function<void(TTexteExportFilter &)> &pages)
{
    const QString fichier = TestSupport::ProcessFolder() + u"/export.txt"_s;
    TTexteExportFilter filtre(fichier);
    filtre.Start(2100, 2970, QFont());
    pages(filtre);
    filtre.Finish();
    QFile f(fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

void Texte(TTexteExportFilter &f, double x, double y, const QString &texte)
{
    f.TextOut(x, y, QFont(), Qt::white, Qt::AlignLeft, texte);
}

} // namespace

TEST(TexteExportFilter, RebuildsLinesFromPositions)
{
    const QByteArray resultat = Exporter([](TTexteExportFilter &f) {
        f.NewPage();
        Texte(f, 300, 106, u"C"_s);
        Texte(f, 200, 100, u"B"_s);
        Texte(f, 100, 104, u"A"_s);
        Texte(f, 100, 130, u"D"_s);
        f.EndPage();
        f.NewPage();
        Texte(f, 10, 10, u"page 2"_s);
        f.EndPage();
    });
    // A (104) and B (100) share a band, left one first; C at 106 is 6 below B and starts a line.
    EXPECT_EQ(resultat, QByteArray("\"A\";\"B\";\r\n\"C\";\r\n\"D\";\r\n\"page 2\";\r\n"));
}

TEST(TexteExportFilter, SeparatorsAndQuotes)
{
    const QByteArray resultat = Exporter([](TTexteExportFilter &f) {
        f.NewPage();
        Texte(f, 0, 0, u"1\u00A0234;50 \u00FF"_s);
        Texte(f, 50, 0, u"dit \"oui\""_s);
        Texte(f, 100, 0, u"été"_s);
        f.EndPage();
    });
    // Quotes are doubled so that a reader splits the fields right; text is written in UTF-8.
    EXPECT_EQ(resultat, QByteArray("\"1 234 50  \";\"dit \"\"oui\"\"\";\"\xC3\xA9t\xC3\xA9\";\r\n"));
}

// The export holds what the report shows (on a pay journal: names, social security numbers, pay):
// the file is the user's alone whatever the umask, a file it replaces too.
TEST(TexteExportFilter, TheFileIsTheUsersAlone)
{
    const TestSupport::TUmask umask(022);
    const QString fichier = TestSupport::ProcessFolder() + u"/export.txt"_s;
    for (const bool existant : {false, true}) {
        QFile::remove(fichier);
        if (existant) {
            QFile f(fichier);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("ancien");
            f.close();
            ASSERT_EQ(TestSupport::ModeFichier(fichier), 0644);
        }
        const QByteArray resultat = Exporter([](TTexteExportFilter &f) {
            f.NewPage();
            Texte(f, 0, 0, u"2850575123456"_s);
            f.EndPage();
        });
        EXPECT_EQ(resultat, QByteArray("\"2850575123456\";\r\n"));
        EXPECT_EQ(TestSupport::ModeFichier(fichier), 0600) << existant;
    }
}

TEST(TexteExportFilter, UnwritableFileRaises)
{
    TTexteExportFilter filtre(TestSupport::ProcessFolder() + u"/absent/export.txt"_s);
    EXPECT_THROW(filtre.Start(0, 0, QFont()), EFCreateError);
}
