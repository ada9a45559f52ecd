// The extended AFB160 transfer files of a dossier on the private MariaDB server: the transfer table,
// the files of three establishments byte for byte, the payslip marks, and the runs that must write
// nothing at all.
#include "paytools/Etebac.h"

#include "base/QELException.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELDataBase.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/paytools/VirementsEssai.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace VirementsEssai;

namespace {

class Etebac : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(Paie);
        Base = CreerDossier(Paie);
        Prefixe = Dir.path() + u"/VirementD01"_s;
    }

    QStringList Generer(const QList<qint64> &Salaries, TModeGenerationVirements Mode = tmgvSalaires)
    {
        const auto table = TETEBAC::CreerKbmETEBAC(Salaries, *Base, u"20261201"_s, Mode);
        return TETEBAC::GenererFichierETEBAC(Prefixe, *table, u"15126"_s, u"20261215"_s,
                                             u"Salaire décembre 2026"_s, Banque(), *Base);
    }

    QString Marques()
    {
        return BasesSuperviseur::Lire(
            Paie, u"SELECT GROUP_CONCAT(CONCAT(BUL_ID, ':', COALESCE(DSB_DATE_BUL_VIREMENT, "
                  "'')) ORDER BY BUL_ID) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE "
                  "DSB_DATE_BUL_VIREMENT <> ''"_s);
    }

    ServeurMariaDB::BaseTemporaire Paie;
    std::unique_ptr<TQELPaieDossier> Base;
    QTemporaryDir Dir;
    QString Prefixe;
};

// Three establishments give three files, each its header, details and total, byte for byte: the emitter
// cut to six characters, a long name cut at 24, wholly in capitals without accents, amounts rounded per
// line and a total that is the sum of the lines; employee 5 (no BIC) is left out; the paid payslips are
// marked.
TEST_F(Etebac, TroisEtablissementsOctetPourOctet)
{
    const TestSupport::TUmask umask(022);
    const QStringList fichiers = Generer({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(fichiers,
              (QStringList{Prefixe + u"1.ETEBAC"_s, Prefixe + u"2.ETEBAC"_s, Prefixe + u"3.ETEBAC"_s}));
    for (int i = 1; i <= 3; ++i) {
        Comparer(fichiers[i - 1], u"paytools/Virement%1.ETEBAC"_s.arg(i));
        EXPECT_EQ(TestSupport::ModeFichier(fichiers[i - 1]), 0600) << "names, IBANs and pay";
    }
    EXPECT_EQ(Marques(), u"1:20261215,2:20261215,3:20261215,4:20261215,6:20261215"_s);
    // No temporary file stays beside them.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 3);
}

// The lengths of the three records and the line ends, whatever the content.
TEST_F(Etebac, LongueursDesEnregistrements)
{
    const QStringList fichiers = Generer({1, 2});
    const QList<QByteArray> lignes = Lire(fichiers.value(0)).split('\n');
    ASSERT_EQ(lignes.size(), 5); // header, two details, total, and nothing after the last CR LF
    EXPECT_EQ(lignes[0].size(), 241);
    EXPECT_EQ(lignes[1].size(), 227);
    EXPECT_EQ(lignes[3].size(), 161);
    EXPECT_TRUE(lignes[4].isEmpty());
}

// A run that meets a bad account stops before writing: the employee is named, no file, no mark.
TEST_F(Etebac, CompteInvalideNeLaisseRien)
{
    try {
        Generer({1, 8});
        FAIL() << "no error";
    } catch (const EQELException &e) {
        EXPECT_TRUE(e.Details().contains(u"Cle Mauvaise (n° 8)"_s)) << e.Details().toStdString();
    }
    auto banque = Banque();
    banque.BIC = u"CCBP"_s;
    const auto table = TETEBAC::CreerKbmETEBAC({1}, *Base, u"202612"_s, tmgvSalaires);
    EXPECT_THROW(
        TETEBAC::GenererFichierETEBAC(Prefixe, *table, u"15126"_s, u"20261215"_s, u"x"_s, banque, *Base),
        EQELException);
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Marques().isEmpty());
}

// A file that cannot be written takes back the files already written, and marks nothing.
TEST_F(Etebac, EchecEcritureDefaitLeLot)
{
    // The second file's name is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(Prefixe + u"2.ETEBAC"_s));
    EXPECT_THROW(Generer({1, 4}), EQELException);
    EXPECT_FALSE(QFile::exists(Prefixe + u"1.ETEBAC"_s));
    EXPECT_TRUE(Marques().isEmpty());
}

// The files and the payslips' transfer marks with the paid-transfers record, failed at each statement,
// at the commit and with the link cut before each statement: the files and the marks are there together
// or not at all, the failure is said, and a later run is stored.
TEST_F(Etebac, FichiersEtMarquesInterrompusAChaqueEtape)
{
    const auto remettre = [&] {
        BasesSuperviseur::Executer(Paie,
                                   u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_DATE_BUL_VIREMENT = ''"_s);
        BasesSuperviseur::Executer(Paie, u"DELETE FROM VIREMENT_EFFECTUE"_s);
        for (const QString &f : QDir(Dir.path()).entryList(QDir::Files))
            QFile::remove(Dir.filePath(f));
    };
    ConduitePannes::TRoute route;
    route.Preparer = [&] {
        remettre();
        // The program's session of the dossier, opened anew as a new run of the window opens it.
        Base = CreerSession(Paie);
    };
    route.Rouler = [&] { return Generer({1, 2, 3, 4, 6}).size() == 3; };
    route.Empreintes = [&] {
        ConduitePannes::TEmpreintes e = ConduitePannes::EmpreintesMariaDB(
            Paie.Parametres(), {u"DONNEES_SUPERVISEUR_BULLETIN"_s, u"VIREMENT_EFFECTUE"_s}, {u"VE_ID"_s});
        QStringList fichiers;
        for (const QString &f : QDir(Dir.path()).entryList(QDir::Files))
            fichiers << f + u':' + QString::fromLatin1(Lire(Dir.filePath(f)).toHex());
        e.insert(u"fichiers"_s, fichiers.join(u','));
        return e;
    };
    route.TransactionsOuvertes = [&] {
        QStringList ouvertes = ConduitePannes::VerrousRestes(
            Paie.Parametres(), {u"DONNEES_SUPERVISEUR_BULLETIN"_s, u"VIREMENT_EFFECTUE"_s});
        if (Base->Base()->Moteur()->BlocTransactionnelActif())
            ouvertes << u"session du dossier"_s;
        return ouvertes;
    };
    // On the session the failed run used, as the window's next run in the same program would.
    route.SauverApres = [&]() -> QString {
        remettre();
        Generer({1});
        if (Marques() != u"1:20261215"_s)
            return u"la marque du virement annoncée enregistrée est absente : "_s + Marques();
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 3); // the marks reach the server as one batch
    EXPECT_EQ(rendu.Validations, 1);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

TEST_F(Etebac, RienAGenerer)
{
    EXPECT_EQ(TETEBAC::CreerKbmETEBAC({}, *Base, u"202612"_s, tmgvSalaires), nullptr);
    // Chosen, but without BIC.
    const auto table = TETEBAC::CreerKbmETEBAC({5}, *Base, u"202612"_s, tmgvSalaires);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isEmpty());
    EXPECT_TRUE(Generer({5}).isEmpty());
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty());
}

// Advances: the reference value 141 of the period, no payslip marked.
TEST_F(Etebac, Acomptes)
{
    const auto table = TETEBAC::CreerKbmETEBAC({1, 2, 6}, *Base, u"202612"_s, tmgvAcomptes);
    ASSERT_EQ(table->size(), 2);
    EXPECT_EQ((*table)[0].montant, Currency::FromRaw(3005000));
    EXPECT_EQ((*table)[0].bul_id, 0);
    EXPECT_EQ((*table)[1].etab_id, 3);
    EXPECT_EQ(Generer({1, 6}, tmgvAcomptes).size(), 2);
    EXPECT_TRUE(Marques().isEmpty());
}

TEST_F(Etebac, Presences)
{
    EXPECT_TRUE(TETEBAC::VerifierPresenceBulletins(*Base, u"202612"_s));
    EXPECT_FALSE(TETEBAC::VerifierPresenceBulletins(*Base, u"202610"_s));
    EXPECT_TRUE(TETEBAC::VerifierPresenceAcomptes(*Base, u"202612"_s));
    EXPECT_FALSE(TETEBAC::VerifierPresenceAcomptes(*Base, u"202611"_s));
    // A period is six digits: anything else never reaches the statement.
    EXPECT_THROW(TETEBAC::VerifierPresenceBulletins(*Base, u"2026' or 1=1 --"_s), EQELException);
}

TEST(EtebacMontants, ChampEnCentimes)
{
    const struct
    {
        qint64 Brut;
        const char *Attendu;
    } cas[] = {
        {12345000, "0000000000123450"}, {100040, "0000000000001000"}, {200080, "0000000000002001"},
        {0, "0000000000000000"},        {50, "0000000000000001"},     {-123400, "00000000000-1234"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TETEBAC::FormaterMontant(Currency::FromRaw(c.Brut)), QString::fromLatin1(c.Attendu))
            << c.Brut;
}

// The beneficiary's name is written in capitals, accented letters as their plain capitals: the bank's
// files have no lower-case accented letter left over between capitals ("FOURNIER LeA").
TEST(EtebacNoms, BeneficiaireEnMajusculesSansAccents)
{
    const struct
    {
        const char16_t *Nom, *Prenom, *Attendu;
    } cas[] = {
        {u"FOURNIER", u"Léa", u"FOURNIER LEA"},
        {u"LAMBERT", u"Chloé", u"LAMBERT CHLOE"},
        {u"Çelik", u"Noël", u"CELIK NOEL"},
        {u"Lœuf", u"Anaïs", u"LOEUF ANAIS"},
        {u"d'Hérouville", u"Ève-Marie", u"D'HEROUVILLE EVE-MARIE"},
    };
    for (const auto &c : cas) {
        TLigneVirement l;
        l.sal_nom = QString::fromUtf16(c.Nom);
        l.sal_prenom = QString::fromUtf16(c.Prenom);
        l.sal_iban = u"FR7630003012340005000123471"_s;
        const QString detail =
            TETEBAC::AjouterEnregistrementDestinataire(u"123456"_s, l, u"28122"_s, u"Salaire"_s);
        EXPECT_EQ(detail.mid(30, 24).trimmed(), QString::fromUtf16(c.Attendu)) << detail.toStdString();
    }
}

TEST(EtebacComptes, IbanEtBic)
{
    EXPECT_TRUE(TETEBAC::IbanValide(u"FR76 3000 6000 0112 3456 7890 189"_s));
    EXPECT_TRUE(TETEBAC::IbanValide(u"DE89370400440532013000"_s));
    EXPECT_FALSE(TETEBAC::IbanValide(u"FR7630006000011234567890180"_s));
    EXPECT_FALSE(TETEBAC::IbanValide(u""_s));
    EXPECT_FALSE(TETEBAC::IbanValide(u"FR76300060000112345678901é9"_s));
    EXPECT_TRUE(TETEBAC::BicValide(u"SOGEFRPP"_s));
    EXPECT_TRUE(TETEBAC::BicValide(u"AGRIFRPP882"_s));
    EXPECT_FALSE(TETEBAC::BicValide(u"SOGEFRP"_s));
    EXPECT_FALSE(TETEBAC::BicValide(u"sogefrpp"_s));
    EXPECT_FALSE(TETEBAC::BicValide(u""_s));
}

} // namespace
