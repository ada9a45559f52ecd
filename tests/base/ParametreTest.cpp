/*
 * Checks the program's parameter string, its key=value configuration file and the names it gives
 * to temporary files. The parameters live in one string shared by the whole process, which
 * Initialiser rebuilds from a list of arguments, so the tests of that string start by calling it.
 * Adding, replacing and removing then edit the string in place, and the tests compare it whole,
 * blanks included. The other two tests work on real files in the private temporary folder.
 */
#include "base/Exception.h"
#include "base/FichierConfig.h"
#include "base/PrivateTemp.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "base/QelGestionFichier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TEST(QELParametre, ArgumentsAreGatheredFoldedAndTracedMasked)
{
    // The log is switched off first, and the trace is still read back below from the list of lines
    // kept in memory.
    QELLog::Desactiver();
    QELParametre::Initialiser(
        {u"/tracer"_s, u"dossier=Mon Dossier"_s, u"Mdp=s3cret"_s, u"-connexion=AbC d"_s, u"/Couleur=12"_s});
    // Each token is preceded by a blank, so a blank inside a value is held as ÿ to keep the value
    // in one piece. Only the part before "=" is put in capitals: "Mdp=s3cret" becomes
    // "MDP=s3cret". A switch has no "=" and is folded whole.
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(),
              u" /TRACER DOSSIER=MonÿDossier MDP=s3cret -CONNEXION=AbCÿd /COULEUR=12"_s);

    QStringList anneau;
    QELLog::AjouterErreursEnCache(anneau);
    ASSERT_FALSE(anneau.isEmpty());
    // The mask is eight asterisks whatever the length hidden: six characters for MDP, five for
    // -CONNEXION. Only the end of the line is compared, so what comes before the level is left
    // free.
    EXPECT_TRUE(anneau.last().endsWith(
        u"TRACE|Paramètres ->  /TRACER DOSSIER=MonÿDossier MDP=******** -CONNEXION=******** /COULEUR=12"_s))
        << qPrintable(anneau.last());

    struct Cas
    {
        QString param;
        bool existe;
        QString valeur;
    };
    const Cas cas[] = {
        {u"/Tracer"_s, true, QString()},         // a switch has no value
        {u"dossier="_s, true, u"Mon Dossier"_s}, // blanks come back
        {u"DOSSIER"_s, true, u"Mon Dossier"_s},  {u"mdp="_s, true, u"s3cret"_s},
        {u"/COULEUR"_s, true, u"12"_s}, // the switch is found inside its token
        {u"/TRAC"_s, true, QString()},  // a prefix matches too
        {u"SERVEUR="_s, false, QString()},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(QELParametre::Existe(c.param), c.existe) << qPrintable(c.param);
        // The name may be given with or without its "=". An unknown name and a switch both read as
        // empty, so Existe is the call that tells them apart.
        EXPECT_EQ(QELParametre::Lire(c.param, u'=', u' '), c.valeur) << qPrintable(c.param);
    }
}

TEST(QELParametre, ReadingStopsAt512Characters)
{
    QELParametre::Initialiser({u"BASE="_s + QString(600, u'a')});
    // The limit counts the name as well: "BASE=" takes 5 of the 512 characters, which leaves 507
    // of the 600 letters.
    EXPECT_EQ(QELParametre::Lire(u"BASE="_s), QString(512 - 5, u'a'));
}

TEST(QELParametre, AddReplaceAndRemoveValues)
{
    QELParametre::Initialiser({u"/A"_s, u"SERVEUR=ancien"_s, u"/B"_s});
    // A parameter already there is replaced where it stands, between /A and /B. Further down, once
    // the list has been reset without SERVEUR, the same call adds it at the end.
    QELParametre::AjouterOuRemplacer(u"SERVEUR="_s, u"nouveau"_s, u'=');
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), u" /A SERVEUR=nouveau /B"_s);

    QELParametre::ToutSupprimerEtAjouter(QStringList{u"/A"_s, u"/B"_s});
    QELParametre::AjouterOuRemplacer(u"SERVEUR="_s, u"hote"_s, u'=');
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), u" /A /B SERVEUR=hote"_s);

    // A value added with blanks is one token: it reads back whole and can be replaced.
    QELParametre::Ajouter(u"COLLAB="_s, u"Jean Dupont"_s);
    QELParametre::Ajouter(u"/MON SWITCH"_s);
    EXPECT_EQ(QELParametre::Lire(u"COLLAB="_s), u"Jean Dupont"_s);
    // The lookup uses the stored form, with ÿ for the blank, and ignores case.
    EXPECT_TRUE(QELParametre::Existe(u"/monÿswitch"_s));
    QELParametre::Remplacer(u"COLLAB="_s, u"Marie Curie"_s, u'=');
    EXPECT_EQ(QELParametre::Lire(u"COLLAB="_s), u"Marie Curie"_s);
    QELParametre::Supprimer(u"COLLAB="_s, u'=');
    EXPECT_FALSE(QELParametre::Existe(u"COLLAB="_s));
    // Removing COLLAB takes its text but not the blank before it, hence the two blanks ahead of
    // /MONÿSWITCH.
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), u" /A /B SERVEUR=hote  /MONÿSWITCH"_s);

    QELParametre::ToutSupprimerEtAjouter(QStringList{u"/X"_s, u"/Y"_s, u"/Z"_s});
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), u" /X /Y /Z"_s);
    // Names and values are paired by position, so both lists need the same length; one name with
    // no value raises ERangeError.
    QELParametre::ToutSupprimerEtAjouter(QStringList{u"A="_s, u"B="_s}, QStringList{u"1"_s, u"2"_s});
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), u" A=1 B=2"_s);
    EXPECT_THROW(QELParametre::Ajouter(QStringList{u"A="_s}, QStringList{}), ERangeError);
}

TEST(QELParametre, AnEmptyNameReplacesAndRemovesNothing)
{
    // An empty name used to take the text after the first "=" anywhere as its value, and replacing
    // an empty text inserted the new one between every two characters (the string growing fourfold
    // at each call).
    for (const QStringList &arguments : {QStringList(), QStringList{u"/A"_s, u"B=1"_s}}) {
        // The last list must be the one holding B=1, because the lines after the loop work on the
        // string it leaves.
        QELParametre::Initialiser(arguments);
        const QString avant = QELParametre::ObtenirChaineComplete();
        for (int i = 0; i < 20; ++i) {
            QELParametre::Remplacer(QString(), u"x y"_s, u'=');
            QELParametre::Supprimer(QString(), u'=');
        }
        EXPECT_EQ(QELParametre::ObtenirChaineComplete(), avant);
    }
    // A named parameter is still replaced and removed.
    QELParametre::Remplacer(u"B="_s, u"2"_s, u'=');
    EXPECT_EQ(QELParametre::Lire(u"B="_s), u"2"_s);
    QELParametre::Supprimer(u"B="_s, u'=');
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), u" /A "_s);
}

TEST(TFichierConfig, LinesAreCleanedAndKeysFoundIgnoringCase)
{
    const QString chemin = PrivateTemp::Folder() + u"/QelClient.Config"_s;
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    // UTF-8 with its mark, CR LF endings.
    fichier.write("\xEF\xBB\xBF"
                  "# Serveur=commentaire\r\n"
                  "\r\n"
                  "  Cle  =  valeur  \r\n"
                  "\tSERVEUR=h\xC3\xB4te=1\r\n"
                  "  # pas un commentaire=oui\r\n"
                  "seul\r\n"
                  "cle=seconde\r\n");
    // Closing writes out the buffered bytes; the configuration opens the same path by itself on
    // the next line.
    fichier.close();
    const TFichierConfig config(chemin);
    struct Cas
    {
        QString cle;
        QString valeur;
    };
    // A line is split at its first "=", so SERVEUR keeps "hôte=1", and both sides lose their outer
    // blanks. The first of two equal keys wins: "cle" gives "valeur", not "seconde". A "#" marks a
    // comment only in the first column, and a line with no "=" reads like an absent key.
    const Cas cas[] = {
        {u"cle"_s, u"valeur"_s},     {u"serveur"_s, u"hôte=1"_s}, {u"# pas un commentaire"_s, u"oui"_s},
        {u"# Serveur"_s, QString()}, {u"seul"_s, QString()},      {u"absente"_s, QString()},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(config.GetValeur(c.cle), c.valeur) << qPrintable(c.cle);

    // Without a mark the file is ANSI.
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    // The literal is cut after \xE9 because a hexadecimal escape takes every hexadecimal digit
    // that follows, and the "a" of "ans" is one.
    fichier.write("Ville=Orl\xE9"
                  "ans\n");
    fichier.close();
    EXPECT_EQ(TFichierConfig(chemin).GetValeur(u"VILLE"_s), u"Orléans"_s);

    EXPECT_THROW(TFichierConfig(chemin + u".absent"_s), EFOpenError);
}

TEST(TQelGestionFichier, TemporaryNamesAreNumberedOrReplaced)
{
    TQelGestionFichier::Initialiser({u"/chemin/Programme"_s, u"dossier=abc"_s});
    // Here the whole argument is put in capitals, value included, unlike in QELParametre.
    EXPECT_EQ(TQelGestionFichier::ListeArguments(), (QStringList{u"/CHEMIN/PROGRAMME"_s, u"DOSSIER=ABC"_s}));
    const QString dossier = PrivateTemp::Folder();
    EXPECT_EQ(TQelGestionFichier::RepertoireTemporaire(), dossier);

    const QStringList parties{u"Bulletin"_s, u"Mars 2024"_s};
    // Parts are joined by "_", a blank inside a part becomes "_" too, and the extension is trimmed
    // and given its dot when it has none. With false as last argument the name takes the first
    // free number.
    const QString premier = TQelGestionFichier::CreerFichierTemporaire(parties, u" pdf "_s, false);
    EXPECT_EQ(premier, dossier + u"/Bulletin_Mars_2024(1).pdf"_s);
    EXPECT_FALSE(QFileInfo::exists(premier)); // nothing is created
    // Creating the file makes number 1 taken, so the next call has to answer with number 2.
    ASSERT_TRUE(PrivateTemp::CreatePrivateFile(premier));
    EXPECT_EQ(TQelGestionFichier::CreerFichierTemporaire(parties, u".pdf"_s, false),
              dossier + u"/Bulletin_Mars_2024(2).pdf"_s);

    const QString remplace = dossier + u"/Bulletin_Mars_2024.pdf"_s;
    ASSERT_TRUE(PrivateTemp::CreatePrivateFile(remplace));
    // With true the name has no number, and a file already bearing it is deleted.
    EXPECT_EQ(TQelGestionFichier::CreerFichierTemporaire(parties, u"pdf"_s, true), remplace);
    EXPECT_FALSE(QFileInfo::exists(remplace));

    EXPECT_EQ(TQelGestionFichier::CreerFichierTemporaire(u"a _b"_s, true), dossier + u"/a_b"_s);
    // A part holding a path cannot lead out of the folder.
    EXPECT_EQ(TQelGestionFichier::CreerFichierTemporaire(u"../../etc/passwd"_s, u"txt"_s, true),
              dossier + u"/.._.._etc_passwd.txt"_s);
    EXPECT_THROW(TQelGestionFichier::CreerFichierTemporaire(QStringList{}, u"pdf"_s, true), Exception);
}
