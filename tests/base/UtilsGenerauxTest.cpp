/*
 * These tests cover the general helpers: amounts in words, numeric text checks, small file and
 * list routines, the key=value list, the record list and the opening of a PDF at a page. Most run
 * a table of cases through one function and compare exact results, so odd spacing or spelling in
 * an expected text is part of the contract. The PDF test replaces the desktop's programs with
 * small shell scripts and changes PATH for the whole process while it runs. Files are created
 * under the test process's own folder.
 */
#include "base/UtilsGeneraux.h"
#include "base/CleValeur.h"
#include "base/Exception.h"
#include "base/ListeEnregistrement.h"
#include "base/ListeEntier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <limits>

using namespace Qt::StringLiterals;

TEST(MontantEnLettres, WordsWithCurrency)
{
    struct Cas
    {
        qint64 centimes;
        QString attendu;
    };
    // A whole part of zero yields no words, which leaves the leading blank in " euros". Cents
    // appear only when non-zero, as two digits: 5 gives "05 centimes". The words stay singular, as
    // in "Deux million" and "Quatre-vingt", and so does the name passed in for the currency.
    const Cas cas[] = {
        {0, u" euros"_s},
        {100, u"Un euros"_s},
        {2100, u"Vingt et un euros"_s},
        {7100, u"Soixante-onze euros"_s},
        {8000, u"Quatre-vingt euros"_s},
        {8100, u"Quatre-vingt-un euros"_s},
        {9100, u"Quatre-vingt-onze euros"_s},
        {9900, u"Quatre-vingt-dix-neuf euros"_s},
        {10000, u"Cent euros"_s},
        {20000, u"Deux cent euros"_s},
        {100000, u"Mille euros"_s},
        {100100, u"Mille un euros"_s},
        {123450, u"Mille deux cent trente-quatre euros et 50 centimes"_s},
        {200000000, u"Deux million euros"_s},
        {100100000, u"Un million mille euros"_s},
        {4237, u"Quarante-deux euros et 37 centimes"_s},
        {5, u" euros et 05 centimes"_s},
    };
    for (const Cas &c : cas) {
        // Currency counts ten-thousandths, so one centime is 100 raw units: 4237 becomes 423700,
        // that is 42.37. The largest raw value is 922337203685477.5807, whose decimals round to 58
        // centimes.
        const Currency montant = Currency::FromRaw(c.centimes * 100);
        EXPECT_EQ(MontantEnLettres(u"euros"_s, u"centimes"_s, montant), c.attendu) << c.centimes;
    }
    // The largest amount: fifteen digits, below the limit of words.
    EXPECT_EQ(
        MontantEnLettres(u"euros"_s, u"centimes"_s, Currency::FromRaw(std::numeric_limits<qint64>::max())),
        u"Neuf cent vingt-deux billion trois cent trente-sept milliard deux cent trois million six cent "
        "quatre-vingt-cinq mille quatre cent soixante-dix-sept euros et 58 centimes"_s);
}

TEST(MontantEnLettres, WithoutCurrencyKeepsTheBlankAndDropsCents)
{
    // The raw value 3050000 is 305. Without a currency name the result keeps its leading blank and
    // gets no capital.
    EXPECT_EQ(MontantEnLettres(QString(), QString(), Currency::FromRaw(3050000)), u" trois cent cinq"_s);
}

TEST(UtilsGeneraux, NumericTexts)
{
    struct Cas
    {
        QString texte;
        bool sansBlancs;
        bool avecBlancs;
    };
    // The flag concerns blanks inside the text: "12 500" needs it, while the blanks around " 42 "
    // pass either way. This checks characters more than value: "1,2,3" passes, a dot does not, a
    // minus must come first and a lone minus is refused.
    const Cas cas[] = {
        {u"-12,5"_s, true, true},  {u"12 500"_s, false, true}, {u"-"_s, false, false},
        {u""_s, false, false},     {u" 42 "_s, true, true},    {u"1,2,3"_s, true, true},
        {u"12.5"_s, false, false}, {u"1-2"_s, false, false},   {u"- 1"_s, false, true},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(EstNumerique(c.texte, false), c.sansBlancs) << c.texte.toStdString();
        EXPECT_EQ(EstNumerique(c.texte, true), c.avecBlancs) << c.texte.toStdString();
    }
    EXPECT_TRUE(EstVideOuNumerique(u"  "_s));
    EXPECT_FALSE(EstVideOuNumerique(u"abc"_s));
}

TEST(UtilsGeneraux, SmallRoutines)
{
    QString texte = u"a-b-a-b"_s;
    // The result is not the number of replacements made: with false only the first a changes, yet
    // 2 comes back.
    EXPECT_EQ(RemplacerTexte(texte, u"a"_s, u"x"_s, false), 2);
    EXPECT_EQ(texte, u"x-b-a-b"_s);
    EXPECT_EQ(RemplacerTexte(texte, u"b"_s, u"yy"_s, true), 2);
    EXPECT_EQ(texte, u"x-yy-a-yy"_s);

    EXPECT_EQ(ValeurOuGuillemets(QString()), u"\"\""_s);
    EXPECT_EQ(ValeurOuGuillemets(u"x"_s), u"x"_s);
    const QStringList liste{u"Alpha"_s, u"Été"_s, u"beta"_s};
    EXPECT_EQ(IndexDansListe(u"BETA"_s, liste, false), 2);
    EXPECT_EQ(IndexDansListe(u"BETA"_s, liste, true), -1);
    // Only a to z fold.
    EXPECT_EQ(IndexDansListe(u"éTÉ"_s, liste, false), -1);

    const QString fichier = TestSupport::ProcessFolder() + u"/taille.bin"_s;
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1234, 'x'));
    // Closing flushes the buffered bytes; before that the size on disk could fall short of 1234.
    f.close();
    EXPECT_EQ(TailleFichier(fichier), 1234);
    EXPECT_THROW(TailleFichier(fichier + u".absent"_s), EFOpenError);

    const QString dossier = TestSupport::ProcessFolder();
    EXPECT_TRUE(RepertoireExiste(dossier, false));
    EXPECT_FALSE(RepertoireExiste(fichier, true));
    EXPECT_FALSE(RepertoireExiste(dossier + u"/absent"_s, true));
    // This is the same folder, written relative to the current directory. The second argument says
    // whether such a path is acceptable; it does not make a file or a missing folder pass.
    const QString relatif = QDir::current().relativeFilePath(dossier);
    EXPECT_TRUE(RepertoireExiste(relatif, true));
    EXPECT_FALSE(RepertoireExiste(relatif, false));
}

TEST(ListeEntier, Operations)
{
    TListeEntier liste;
    EXPECT_EQ(liste.EnChaine(u','), QString());
    for (int v : {1, 2, 3})
        liste.Ajouter(v);
    EXPECT_EQ(liste.EnChaine(u','), u"1,2,3"_s);
    EXPECT_EQ(liste.Trouver(3), 2);
    EXPECT_EQ(liste.Trouver(7), -1);
    liste.EElements(0, 9);
    TListeEntier copie;
    copie.Ajouter(5);
    // The copy goes from the object to its argument, and replaces what was there: the 5 disappears
    // instead of staying in front of 9;2;3.
    liste.Copier(copie);
    EXPECT_EQ(copie.EnChaine(u';'), u"9;2;3"_s);
}

TEST(CleValeur, KeysIgnoreCaseAndAmountsReadBack)
{
    TCleValeur liste;
    liste.Ajouter(u"Brut"_s, u"1"_s);
    // Adding a key that differs only in case replaces the entry and takes the new spelling,
    // leaving a single line.
    liste.Ajouter(u"BRUT"_s, u"2"_s);
    EXPECT_EQ(liste, QStringList{u"BRUT=2"_s});
    liste.Ajouter(u"Net"_s, Currency::FromRaw(12345000));
    EXPECT_EQ(liste.ValeurCle(u"net"_s), u"1234,5"_s);
    EXPECT_EQ(liste.ValeurCleCurrency(u"NET"_s), Currency::FromRaw(12345000));
    liste.Ajouter(u"Texte"_s, u"abc"_s);
    liste.Ajouter(u"Vide"_s, QString());
    liste.Ajouter(u"Double"_s, u"1,2,3"_s);
    // Reading an amount never raises for these four: a missing key, a word, empty text and a text
    // with two commas all give zero. A caller that must tell zero from absent needs CleExiste.
    for (const QString &cle : {u"Absente"_s, u"Texte"_s, u"Vide"_s, u"Double"_s})
        EXPECT_EQ(liste.ValeurCleCurrency(cle), Currency()) << cle.toStdString();
    EXPECT_TRUE(liste.CleExiste(u"texte"_s));
    liste.Supprimer(u"TEXTE"_s);
    EXPECT_FALSE(liste.CleExiste(u"texte"_s));
    EXPECT_EQ(liste.ValeurCle(u"Absente"_s), QString());
}

TEST(ListeEnregistrement, ChercherEnregistrement)
{
    TListeEnregistrement liste;
    // Sorted mode on an empty list simply finds nothing.
    EXPECT_EQ(ChercherEnregistrement(liste, 0, u"3"_s, true, true), -1);
    // The rows are in numeric order, where 10 follows 5; in text order it would come before 3.
    // Column 0 holds the code and column 1 the number, and 3 appears twice so that the search has
    // a duplicate to settle.
    for (const QString &v : {u"1"_s, u"3"_s, u"3"_s, u"5"_s, u"10"_s}) {
        const int i = liste.Ajouter();
        liste.LElements(i) << (u"code"_s + v) << v;
    }
    // Rows 1 and 2 both hold 3, and the first of them must be returned.
    EXPECT_EQ(ChercherEnregistrement(liste, 1, u"3"_s, true, true), 1);
    EXPECT_EQ(ChercherEnregistrement(liste, 1, u"10"_s, true, true), 4);
    EXPECT_EQ(ChercherEnregistrement(liste, 1, u"4"_s, true, true), -1);
    EXPECT_EQ(ChercherEnregistrement(liste, 1, u"5"_s, false, false), 3);
    EXPECT_EQ(ChercherEnregistrement(liste, 0, u"code3"_s, false, true), 1);
    EXPECT_EQ(ChercherEnregistrement(liste, 0, u"absent"_s, false, false), -1);
    liste.Supprimer(0);
    EXPECT_EQ(liste.Count(), 4);
    liste.ToutSupprimer();
    EXPECT_EQ(liste.Count(), 0);
}

// The norm's PDF opens at the page asked for ("Page=12&..."), with the desktop's PDF program when it is
// one whose way of taking a page is known; without a page, or with another program, the document
// opens through the desktop's opener, at its start.
TEST(UtilsGeneraux, APdfOpensAtThePageAskedFor)
{
    const QString d = TestSupport::ProcessFolder() + u"/visionneuse"_s;
    ASSERT_TRUE(QDir().mkpath(d));
    const auto script = [&d](const QString &Nom, const QByteArray &Corps) {
        QFile f(d + u'/' + Nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + Corps + "\n");
        f.close();
        // Without the execute permission the scripts could not be started as programs.
        QFile::setPermissions(f.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // This xdg-mime ignores its arguments and prints the file "defaut" beside it, which each case
    // rewrites to choose the default PDF program. The other two scripts write their own name and
    // arguments to "lance", which is how the test sees what was started.
    script(u"xdg-mime"_s, "cat \"$(dirname \"$0\")/defaut\"");
    script(u"evince"_s, "echo \"evince $*\" > \"$(dirname \"$0\")/lance\"");
    script(u"xdg-open"_s, "echo \"xdg-open $*\" > \"$(dirname \"$0\")/lance\"");
    const QByteArray chemins = qgetenv("PATH");
    // The folder goes first so that these scripts win over installed programs; the former PATH
    // stays behind it because the scripts themselves need cat and dirname.
    qputenv("PATH", QFile::encodeName(d) + ':' + chemins);
    // The guard restores PATH even when an ASSERT leaves the test early.
    const auto retablir = qScopeGuard([&chemins] { qputenv("PATH", chemins); });
    const QString document = d + u"/cdcDsnP3.pdf"_s;
    {
        QFile f(document);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // In the first case only the page is taken from the options and zoom is dropped: Page=12
    // becomes --page-index=12. The other two lack a page or a known program, and both end in
    // xdg-open with the document alone.
    const struct
    {
        QByteArray Defaut;
        QString Options, Lance;
    } cas[] = {
        {"org.gnome.Evince.desktop\n", u"Page=12&zoom=72=OpenActions"_s,
         u"evince --page-index=12 "_s + document},
        {"org.gnome.Evince.desktop\n", QString(), u"xdg-open "_s + document},
        {"inconnu.desktop\n", u"Page=12"_s, u"xdg-open "_s + document},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Options.toStdString() + ' ' + c.Defaut.trimmed().toStdString());
        QFile defaut(d + u"/defaut"_s);
        ASSERT_TRUE(defaut.open(QIODevice::WriteOnly));
        defaut.write(c.Defaut);
        defaut.close();
        // A record left by the previous case would end the wait at once and be compared in place
        // of the new one.
        QFile::remove(d + u"/lance"_s);
        OuvrirDocumentPdf(document, c.Options);
        // The program starts on its own; the deadline only keeps a broken run from hanging.
        QString lance;
        const QDeadlineTimer garde(60000);
        // The shell creates "lance" before echo fills it, so an empty read means not yet, as a
        // missing file does, and the loop tries again.
        while (lance.isEmpty() && !garde.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QFile f(d + u"/lance"_s);
            if (f.open(QIODevice::ReadOnly))
                lance = QString::fromUtf8(f.readAll()).trimmed();
        }
        EXPECT_EQ(lance, c.Lance);
    }
}
