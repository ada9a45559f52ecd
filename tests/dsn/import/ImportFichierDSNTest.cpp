// The import of identity data from DSN files: files written by the DSN component's generator (a
// monthly declaration of February 2024, two employees) and hand-edited copies of them, read into the
// memory tables, then written into a dossier's payroll base on the private MariaDB server.
#include "dsn/import/ImportFichierDSN.h"
#include "base/DateSerial.h"
#include "base/Hooks.h"
#include "core/QELPaieDatabase.h"
#include "dsn/import/EnregistrementImportDSN.h"
#include "dsn/import/FormImportDSN.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/suite/dsn/metier/DeclarationEssai.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList Lire(const QString &Chemin)
{
    QFile f(Chemin);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

void Ecrire(const QString &Chemin, const QStringList &Lignes, bool Utf8AvecMarque = false)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString texte = Lignes.join(u"\r\n"_s) + u"\r\n"_s;
    f.write(Utf8AvecMarque ? QByteArray("\xEF\xBB\xBF") + texte.toUtf8() : texte.toLatin1());
}

// Lines with every occurrence of Avant replaced.
QStringList Remplacer(QStringList Lignes, const QString &Avant, const QString &Apres)
{
    for (QString &l : Lignes)
        l.replace(Avant, Apres);
    return Lignes;
}

QStringList Colonne(TDataSet &T, const QString &Champ)
{
    QStringList valeurs;
    for (int i = 1; i <= T.RecordCount(); ++i) {
        T.SetRecNo(i);
        valeurs << T.FieldByName(Champ)->AsString();
    }
    return valeurs;
}

// One generated declaration for the whole program: the generator's run is the slow part.
class ImportDSN : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FDsn = new ServeurMariaDB::BaseTemporaire;
        if (!FDsn->Disponible())
            return;
        FDossier = new QTemporaryDir;
        auto service = TDeclarationEssai::Service(FDsn->Parametres(), FDsn->Nom());
        const TDeclarationEssai d = TDeclarationEssai::Creer(*service, 2, 1, 1);
        TQelListe<TDsnDossier> dsns(true);
        dsns.Add(service->RecupDsnDossier(d.DsnId).release());
        FGenere = new QString(service->GenererDsns(dsns, false, FDossier->path()).mid(1));
    }
    static void TearDownTestSuite()
    {
        delete FGenere;
        delete FDossier;
        delete FDsn;
        FGenere = nullptr;
        FDossier = nullptr;
        FDsn = nullptr;
    }
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(*FDsn);
        Lignes = Lire(*FGenere);
        ASSERT_FALSE(Lignes.isEmpty()) << FGenere->toStdString();
    }

    QString Fichier(const QString &Nom, const QStringList &Contenu, bool Utf8AvecMarque = false)
    {
        const QString chemin = Dir.filePath(Nom);
        Ecrire(chemin, Contenu, Utf8AvecMarque);
        return chemin;
    }
    // The same declaration for March: its month and its pay period.
    QStringList Mars() const
    {
        QStringList l = Remplacer(Lignes, u"S20.G00.05.005,'01022024'"_s, u"S20.G00.05.005,'01032024'"_s);
        l = Remplacer(l, u"S21.G00.51.001,'01022024'"_s, u"S21.G00.51.001,'01032024'"_s);
        return Remplacer(l, u"S21.G00.51.002,'29022024'"_s, u"S21.G00.51.002,'31032024'"_s);
    }

    static inline ServeurMariaDB::BaseTemporaire *FDsn = nullptr;
    static inline QTemporaryDir *FDossier = nullptr;
    static inline QString *FGenere = nullptr;
    QStringList Lignes;
    QTemporaryDir Tmp;
    QDir Dir{Tmp.path()};
    TImportFichierDSN Import;
};

TEST_F(ImportDSN, AGeneratedFileFillsTheSixTables)
{
    Import.ImporterFichier(*FGenere, 0);
    EXPECT_EQ(Colonne(*Import.TableKbmENTREPRISE, u"ENT_SIREN"_s), QStringList{u"987654321"_s});
    EXPECT_EQ(Colonne(*Import.TableKbmENTREPRISE, u"ENT_NIC"_s), QStringList{u"00011"_s});
    EXPECT_EQ(DateSerial::ToQDate(Import.TableKbmENTREPRISE->FieldByName(u"ENT_DATE_EXPORT"_s)->AsDateTime()),
              QDate::currentDate());
    EXPECT_EQ(Colonne(*Import.TableKbmETABLISSEMENT, u"ETA_NIC"_s), QStringList{u"00011"_s});
    EXPECT_EQ(Colonne(*Import.TableKbmETABLISSEMENT, u"ETA_APE"_s), QStringList{u"6920Z"_s});
    EXPECT_EQ(Colonne(*Import.TableKbmSALARIE, u"SAL_NIR"_s),
              (QStringList{u"1800175100000"_s, u"1800175100001"_s}));
    EXPECT_EQ(Colonne(*Import.TableKbmSALARIE, u"SAL_NOM"_s), (QStringList{u"SALARIE0"_s, u"SALARIE1"_s}));
    EXPECT_EQ(Colonne(*Import.TableKbmSALARIE, u"SAL_DATE_NAISS"_s).size(), 2);
    EXPECT_EQ(DateSerial::ToQDate(Import.TableKbmSALARIE->FieldByName(u"SAL_DATE_NAISS"_s)->AsDateTime()),
              QDate(1980, 1, 17));
    // Each contract carries its employee's NIR and its establishment's import identifier.
    EXPECT_EQ(Colonne(*Import.TableKbmACTIVITE, u"SAL_NIR"_s),
              (QStringList{u"1800175100000"_s, u"1800175100001"_s}));
    EXPECT_EQ(Colonne(*Import.TableKbmACTIVITE, u"ACT_NUMERO"_s), (QStringList{u"C0"_s, u"C1"_s}));
    EXPECT_EQ(Colonne(*Import.TableKbmACTIVITE, u"ETA_ID_IMP"_s), (QStringList{u"1"_s, u"1"_s}));
    EXPECT_EQ(Colonne(*Import.TableKbmREMUNERATION, u"ACT_NUMERO"_s), (QStringList{u"C0"_s, u"C1"_s}));
    Import.TableKbmREMUNERATION->First();
    EXPECT_EQ(Import.TableKbmREMUNERATION->FieldByName(u"REM_MONTANT"_s)->AsCurrency().ToDouble(), 500.0);
    EXPECT_EQ(Import.TableKbmLIEU_TRAVAIL->RecordCount(), 0);
}

TEST_F(ImportDSN, SeveralMonthsAndEstablishmentsAddUpAsTheirKeysSay)
{
    // February then March of one establishment: one establishment, its employees and contracts once
    // (the later month's values win), the pay of both months.
    QStringList mars = Mars();
    mars = Remplacer(mars, u"S21.G00.30.002,'SALARIE1'"_s, u"S21.G00.30.002,'MARIEE'"_s);
    Import.ImporterFichier(*FGenere, 0);
    Import.ImporterFichier(Fichier(u"mars.DSN"_s, mars), 0);
    EXPECT_EQ(Colonne(*Import.TableKbmETABLISSEMENT, u"ETA_ID_IMP"_s), QStringList{u"1"_s});
    EXPECT_EQ(Colonne(*Import.TableKbmSALARIE, u"SAL_NOM"_s), (QStringList{u"SALARIE0"_s, u"MARIEE"_s}));
    EXPECT_EQ(Import.TableKbmACTIVITE->RecordCount(), 2);
    EXPECT_EQ(Import.TableKbmREMUNERATION->RecordCount(), 4);
    EXPECT_EQ(Colonne(*Import.TableKbmREMUNERATION, u"ETA_ID_IMP"_s), QStringList(4, u"1"_s));
    // Each month the files declare, once, in the order read; a file refused adds none.
    QStringList avril = Remplacer(Mars(), u"S20.G00.05.005,'01032024'"_s, u"S20.G00.05.005,'01042024'"_s);
    avril = Remplacer(avril, u"S21.G00.51.001,'01032024'"_s, u"S21.G00.51.001,'99042024'"_s);
    EXPECT_THROW(Import.ImporterFichier(Fichier(u"avril.dsn"_s, avril), 0), std::exception);
    EXPECT_EQ(Import.MoisDeclares(), (QStringList{u"202402"_s, u"202403"_s}));

    // The same employees in a second establishment: rows of their own, under its identifier.
    Import.ImporterFichier(
        Fichier(u"second.dsn"_s, Remplacer(Lignes, u"S21.G00.11.001,'00011'"_s, u"S21.G00.11.001,'00022'"_s)),
        0);
    EXPECT_EQ(Colonne(*Import.TableKbmETABLISSEMENT, u"ETA_NIC"_s), (QStringList{u"00011"_s, u"00022"_s}));
    EXPECT_EQ(Colonne(*Import.TableKbmSALARIE, u"ETA_ID_IMP"_s),
              (QStringList{u"1"_s, u"1"_s, u"2"_s, u"2"_s}));
    EXPECT_EQ(Import.TableKbmACTIVITE->RecordCount(), 4);

    // Raz empties the tables; identifiers are never given twice.
    Import.Raz();
    EXPECT_TRUE(Import.TableKbmSALARIE->IsEmpty());
    EXPECT_TRUE(Import.MoisDeclares().isEmpty());
    Import.ImporterFichier(*FGenere, 0);
    EXPECT_EQ(Colonne(*Import.TableKbmETABLISSEMENT, u"ETA_ID_IMP"_s), QStringList{u"3"_s});
}

// Every row of the six tables, in order, each value with its null mark.
QStringList Contenu(TImportFichierDSN &I)
{
    QStringList lignes;
    for (TDataSet *t :
         {I.TableKbmENTREPRISE.get(), I.TableKbmETABLISSEMENT.get(), I.TableKbmSALARIE.get(),
          I.TableKbmACTIVITE.get(), I.TableKbmLIEU_TRAVAIL.get(), I.TableKbmREMUNERATION.get()}) {
        for (int i = 1; i <= t->RecordCount(); ++i) {
            t->SetRecNo(i);
            QString ligne = QString::number(i);
            for (int c = 0; c < t->FieldCount(); ++c)
                ligne += t->Fields(c)->IsNull() ? u"|-"_s : u"|="_s + t->Fields(c)->AsString();
            lignes << ligne;
        }
        lignes << u"--"_s;
    }
    return lignes;
}

TEST_F(ImportDSN, EditedFilesAreReadOrRefusedByName)
{
    // An unknown rubric of a known block is read past; a UTF-8 file with its mark keeps its accents.
    QStringList inconnue = Lignes;
    inconnue.insert(inconnue.indexOf(u"S21.G00.30.001,'1800175100000'"_s) + 1, u"S21.G00.30.099,'X'"_s);
    Import.ImporterFichier(Fichier(u"inconnue.dsn"_s, inconnue), 0);
    EXPECT_EQ(Import.TableKbmSALARIE->RecordCount(), 2);
    Import.Raz();
    Import.ImporterFichier(Fichier(u"utf8.dsn"_s, Lignes, true), 0);
    EXPECT_EQ(Colonne(*Import.TableKbmSALARIE, u"SAL_PRE"_s), (QStringList{u"Prénom"_s, u"Prénom"_s}));
    Import.Raz();

    // Refused files, whether their fault shows before their blocks are read or once earlier blocks
    // were added (a later declaration that is not monthly, a value that cannot be read): the tables,
    // their values and the identifiers given next are those of before.
    QStringList sansEtablissement;
    for (const QString &l : Lignes)
        if (!l.startsWith(u"S21.G00.11"_s))
            sansEtablissement << l;
    QStringList nature = Remplacer(Lignes, u"S20.G00.05.001,'01'"_s, u"S20.G00.05.001,'02'"_s);
    QStringList naissance = Remplacer(Lignes, u"S21.G00.30.006,'17011980'"_s, u"S21.G00.30.006,'32011980'"_s);
    // A second declaration after the first, of another nature.
    const qsizetype debut = Lignes.indexOf(Lignes.filter(u"S20.G00.05.001"_s).first());
    const qsizetype fin = Lignes.indexOf(Lignes.filter(u"S90.G00.90"_s).first());
    ASSERT_GT(debut, 0);
    ASSERT_GT(fin, debut);
    QStringList deux = Lignes;
    const QStringList seconde =
        Remplacer(Lignes.mid(debut, fin - debut), u"S20.G00.05.001,'01'"_s, u"S20.G00.05.001,'02'"_s);
    for (qsizetype i = seconde.size() - 1; i >= 0; --i)
        deux.insert(fin, seconde.at(i));
    // March for the same establishment: its employees renamed, then a pay period that is no date.
    QStringList mars = Remplacer(Mars(), u"S21.G00.30.002,'SALARIE1'"_s, u"S21.G00.30.002,'MARIEE'"_s);
    const qsizetype paie = mars.lastIndexOf(u"S21.G00.51.002,'31032024'"_s);
    ASSERT_GT(paie, 0);
    mars[paie] = u"S21.G00.51.002,'32032024'"_s;
    // A new establishment whose last employee's birth date is no date.
    QStringList second = Remplacer(Lignes, u"S21.G00.11.001,'00011'"_s, u"S21.G00.11.001,'00022'"_s);
    const qsizetype jour = second.lastIndexOf(u"S21.G00.30.006,'17011980'"_s);
    ASSERT_GT(jour, 0);
    second[jour] = u"S21.G00.30.006,'32011980'"_s;
    const struct
    {
        QString Nom;
        QStringList Contenu;
        QString Message;
    } cas[] = {
        {u"releve.txt"_s, Lignes, u"Le fichier n'a pas une extension DSN correcte"_s},
        {u"notes.dsn"_s, {u"Bonjour,"_s, u"voici le fichier."_s}, u"n'est pas un fichier DSN"_s},
        {u"tronque.dsn"_s, Lignes.mid(0, Lignes.size() / 2), u"incomplet"_s},
        {u"sans-etab.dsn"_s, sansEtablissement, u"illisible à partir de la ligne"_s},
        {u"annule.dsn"_s, nature, u"Le fichier ne contient pas une DSN mensuelle"_s},
        {u"naissance.dsn"_s, naissance, u"Erreur au segment 006 : "_s},
        {u"deux.dsn"_s, deux, u"Le fichier ne contient pas une DSN mensuelle"_s},
        {u"mars.dsn"_s, mars, u"'32032024' n'est pas une date correcte"_s},
        {u"second.dsn"_s, second, u"Erreur au segment 006 : "_s},
        // Another company's declaration joins no import of this one's.
        {u"autre.dsn"_s, Remplacer(Lignes, u"S21.G00.06.001,'987654321'"_s, u"S21.G00.06.001,'552102776'"_s),
         u"l'entreprise de SIREN 552102776, les fichiers déjà lus celle de SIREN 987654321"_s},
    };
    Import.ImporterFichier(*FGenere, 0);
    const QStringList avant = Contenu(Import);
    for (const auto &c : cas) {
        try {
            Import.ImporterFichier(Fichier(c.Nom, c.Contenu), 0);
            ADD_FAILURE() << c.Nom.toStdString() << " read";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(c.Message))
                << c.Nom.toStdString() << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(Contenu(Import), avant) << c.Nom.toStdString();
    }
    // The next file is imported as if the refused ones had never been read.
    Import.ImporterFichier(Fichier(u"troisieme.dsn"_s, Remplacer(Lignes, u"S21.G00.11.001,'00011'"_s,
                                                                 u"S21.G00.11.001,'00033'"_s)),
                           0);
    const QStringList etabs = Colonne(*Import.TableKbmETABLISSEMENT, u"ETA_ID_IMP"_s);
    const QStringList salaries = Colonne(*Import.TableKbmSALARIE, u"SAL_ID_IMP"_s);
    ASSERT_EQ(etabs.size(), 2);
    ASSERT_EQ(salaries.size(), 4);
    EXPECT_EQ(etabs[1].toInt(), etabs[0].toInt() + 1);
    EXPECT_EQ(salaries[2].toInt(), salaries[1].toInt() + 1);
}

// The dossier's payroll base, empty, with the program's connection to it.
class ImportDSNBase : public ImportDSN
{
protected:
    void SetUp() override
    {
        ImportDSN::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        BasesSuperviseur::CreerTables(Paie, u"DB_PAIE.STRUCT"_s);
        Base = std::make_unique<TQELPaieDossier>(u"T"_s, Paie.Nom(),
                                                 BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s),
                                                 BasesSuperviseur::Connexion(Paie));
    }
    int Compter(const QString &Table) const
    {
        return BasesSuperviseur::Lire(Paie, u"SELECT COUNT(*) FROM "_s + Table).toInt();
    }
    QString Valeur(const QString &Sql) const { return BasesSuperviseur::Lire(Paie, Sql); }
    // Reads the files, ticks the establishments (the head office's code and name as the dossier's) and
    // writes them.
    void Ecrire(const QStringList &Fichiers, const QString &SiegeNic = u"00011"_s)
    {
        Cocher(Fichiers);
        TEnregistrementImportDSN(*Base, Import, 77, SiegeNic, DateSerial::EncodeDate(2024, 2, 1))
            .EnregistrerDonnees();
    }
    // The lines with each employee given a code (S21.G00.30.019) from Premier on, and, from Nir on,
    // other NIRs and names: another establishment's staff, numbered from 1 as its own file does.
    static QStringList Numerotes(const QStringList &Lignes, int Premier, const QString &Nir = {})
    {
        QStringList l;
        int numero = Premier;
        for (qsizetype i = 0; i < Lignes.size(); ++i) {
            QString ligne = Lignes[i];
            if (!Nir.isEmpty()) {
                ligne.replace(u"S21.G00.30.001,'1800175"_s, u"S21.G00.30.001,'"_s + Nir);
                ligne.replace(u"S21.G00.30.002,'SALARIE"_s, u"S21.G00.30.002,'AUTRE"_s);
            }
            l << ligne;
            if (ligne.startsWith(u"S21.G00.30."_s) &&
                (i + 1 == Lignes.size() || !Lignes[i + 1].startsWith(u"S21.G00.30."_s)))
                l << u"S21.G00.30.019,'%1'"_s.arg(numero++, 5, 10, QLatin1Char(u'0'));
        }
        return l;
    }
    void Cocher(const QStringList &Fichiers)
    {
        Import.Raz();
        for (const QString &f : Fichiers)
            Import.ImporterFichier(f, 0);
        TDataSet &e = *Import.TableKbmETABLISSEMENT;
        for (int i = 1; i <= e.RecordCount(); ++i) {
            e.SetRecNo(i);
            e.Edit();
            e.FieldByName(u"ETA_CODE"_s)->SetAsString(u"E%1"_s.arg(i));
            e.FieldByName(u"ETA_RS"_s)->SetAsString(u"Société %1"_s.arg(i));
            e.FieldByName(u"ETA_IMPORTER"_s)->SetAsBoolean(true);
            e.Post();
        }
    }

    ServeurMariaDB::BaseTemporaire Paie;
    std::unique_ptr<TQELPaieDossier> Base;
};

TEST_F(ImportDSNBase, AnEmptyDossierIsFilledThenUpdatedWithoutDuplicates)
{
    Ecrire({*FGenere});
    EXPECT_EQ(Compter(u"ETABLISSEMENT"_s), 1);
    EXPECT_EQ(Valeur(u"SELECT CONCAT(ETAB_NIC, '|', ETAB_SIREN, '|', ETAB_MATRICULE, '|', ETAB_LIBELLE, '|', "
                     "ETAB_B_ENTREPRISE, '|', ADR_ID) FROM ETABLISSEMENT"_s),
              u"00011|987654321|E1|Société 1|1|77"_s);
    EXPECT_EQ(Compter(u"CONVENTION_COLLECTIVE"_s), 1);
    EXPECT_EQ(Compter(u"SALARIE"_s), 2);
    EXPECT_EQ(Valeur(u"SELECT SAL_DATE_NAISSANCE FROM SALARIE WHERE SAL_NOM_NAISSANCE = 'SALARIE0'"_s),
              u"19800117"_s);
    EXPECT_EQ(Compter(u"CONTRAT"_s), 2);
    // Contracts point at their employee and establishment.
    EXPECT_EQ(
        Valeur(u"SELECT COUNT(*) FROM CONTRAT c JOIN SALARIE s ON s.SAL_ID = c.SAL_ID JOIN ETABLISSEMENT e "
               "ON e.ETAB_ID = c.ETAB_ID WHERE c.CTT_DATE_ENTREE = '20200101'"_s),
        u"2"_s);
    EXPECT_EQ(Compter(u"SALAIRE_DE_BASE"_s), 2);
    EXPECT_EQ(
        Valeur(
            u"SELECT CONCAT(SDB_DATE_DEB, '|', SDB_DATE_FIN, '|', SDB_R_MT_SAL, '|', SDB_DATE_PERIODE) FROM "
            "SALAIRE_DE_BASE s JOIN CONTRAT c ON c.CTT_ID = s.CTT_ID WHERE c.CTT_NUM_CONTRAT = 'C0'"_s),
        u"20240201|20240229|500|20240201"_s);

    // The same month again, then March with a corrected birth date: updated, never duplicated; March's
    // pay added.
    Ecrire({*FGenere});
    Ecrire({*FGenere, Fichier(u"mars.dsn"_s, Remplacer(Mars(), u"'17011980'"_s, u"'18011980'"_s))});
    EXPECT_EQ(Compter(u"ETABLISSEMENT"_s), 1);
    EXPECT_EQ(Compter(u"CONVENTION_COLLECTIVE"_s), 1);
    EXPECT_EQ(Compter(u"SALARIE"_s), 2);
    EXPECT_EQ(Valeur(u"SELECT COUNT(*) FROM SALARIE WHERE SAL_DATE_NAISSANCE = '19800118'"_s), u"2"_s);
    EXPECT_EQ(Compter(u"CONTRAT"_s), 2);
    EXPECT_EQ(Compter(u"SALAIRE_DE_BASE"_s), 4);
    // A workplace read twice is one row, and the contracts that name its SIRET point at it.
    QStringList lieu = Remplacer(Lignes, u"S21.G00.40.001,'01012020'"_s,
                                 u"S21.G00.40.001,'01012020'\r\nS21.G00.40.019,'55210055400029'"_s);
    const qsizetype fin = lieu.indexOf(lieu.filter(u"S90.G00.90"_s).first());
    lieu.insert(fin, u"S21.G00.85.005,'LYON'"_s);
    lieu.insert(fin, u"S21.G00.85.001,'55210055400029'"_s);
    const QString avecLieu = Fichier(u"lieu.dsn"_s, lieu);
    Ecrire({avecLieu});
    Ecrire({avecLieu});
    EXPECT_EQ(Compter(u"LIEU_TRAVAIL"_s), 1);
    EXPECT_EQ(
        Valeur(u"SELECT COUNT(*) FROM CONTRAT c JOIN LIEU_TRAVAIL l ON l.LT_ID = c.LT_ID WHERE l.LT_VILLE = "
               "'LYON'"_s),
        u"2"_s);
    // A changed birth name is another employee by the base's key (NIR, birth name, first name).
    Ecrire({Fichier(u"nom.dsn"_s, Remplacer(Lignes, u"'SALARIE1'"_s, u"'MARIEE'"_s))});
    EXPECT_EQ(Compter(u"SALARIE"_s), 3);
}

// Two establishments whose files each number their staff from 00001: each person of the dossier keeps
// one code of his own, the newcomers are renumbered and named; a second import of the same files
// updates every row, adds none and renumbers no one again.
TEST_F(ImportDSNBase, AnEmployeeCodeNamesOnePersonAndASecondImportUpdates)
{
    const QString premier = Fichier(u"premier.dsn"_s, Numerotes(Lignes, 1));
    const QString second = Fichier(
        u"second.dsn"_s,
        Numerotes(Remplacer(Lignes, u"S21.G00.11.001,'00011'"_s, u"S21.G00.11.001,'00022'"_s), 1, u"2900"_s));
    Cocher({premier, second});
    TEnregistrementImportDSN ecriture(*Base, Import, 77, u"00011"_s, DateSerial::EncodeDate(2024, 2, 1));
    EXPECT_EQ(ecriture.EnregistrerDonnees(), 2);
    EXPECT_EQ(Valeur(u"SELECT GROUP_CONCAT(SAL_MATRICULE, ' ', SAL_NOM_NAISSANCE ORDER BY SAL_MATRICULE) "
                     "FROM SALARIE"_s),
              u"00001 SALARIE0,00002 SALARIE1,00003 AUTRE0,00004 AUTRE1"_s);
    EXPECT_EQ(ecriture.Renumerotations(),
              (QStringList{u"Le matricule 00001 de AUTRE0 Prénom est déjà celui de SALARIE0 Prénom : AUTRE0 "
                           "Prénom reçoit le matricule 00003."_s,
                           u"Le matricule 00002 de AUTRE1 Prénom est déjà celui de SALARIE1 Prénom : AUTRE1 "
                           "Prénom reçoit le matricule 00004."_s}));
    for (const QString &t : {u"ETABLISSEMENT"_s, u"SALARIE"_s, u"CONTRAT"_s})
        EXPECT_EQ(ecriture.NbMisAJour(t), 0) << t.toStdString();
    EXPECT_EQ(ecriture.NbCrees(u"ETABLISSEMENT"_s), 2);
    EXPECT_EQ(ecriture.NbCrees(u"SALARIE"_s), 4);
    EXPECT_EQ(ecriture.NbCrees(u"CONTRAT"_s), 4);

    // The same files again: the same rows, found and updated, codes as given.
    Cocher({premier, second});
    TEnregistrementImportDSN encore(*Base, Import, 77, u"00011"_s, DateSerial::EncodeDate(2024, 2, 1));
    encore.EnregistrerDonnees();
    EXPECT_EQ(Valeur(u"SELECT GROUP_CONCAT(SAL_MATRICULE, ' ', SAL_NOM_NAISSANCE ORDER BY SAL_MATRICULE) "
                     "FROM SALARIE"_s),
              u"00001 SALARIE0,00002 SALARIE1,00003 AUTRE0,00004 AUTRE1"_s);
    EXPECT_TRUE(encore.Renumerotations().isEmpty());
    for (const QString &t : {u"ETABLISSEMENT"_s, u"SALARIE"_s, u"CONTRAT"_s})
        EXPECT_EQ(encore.NbCrees(t), 0) << t.toStdString();
    EXPECT_EQ(encore.NbMisAJour(u"ETABLISSEMENT"_s), 2);
    EXPECT_EQ(encore.NbMisAJour(u"SALARIE"_s), 4);
    EXPECT_EQ(encore.NbMisAJour(u"CONTRAT"_s), 4);

    // A code held by someone the files do not know, in a letter case of its own, is not given twice.
    Base->ExecuterSQL(u"UPDATE SALARIE SET SAL_MATRICULE = 'x9' WHERE SAL_MATRICULE = '00004'"_s);
    Base->ExecuterSQL(u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES ('A7', "
                      "'MOREL', 'Louis')"_s);
    Cocher(
        {Fichier(u"troisieme.dsn"_s, Remplacer(Numerotes(Lignes, 1, u"1950"_s), u"'00001'"_s, u"'a7'"_s))});
    TEnregistrementImportDSN troisieme(*Base, Import, 77, u"00011"_s, DateSerial::EncodeDate(2024, 2, 1));
    troisieme.EnregistrerDonnees();
    EXPECT_EQ(Valeur(u"SELECT COUNT(*) FROM SALARIE"_s), u"7"_s);
    EXPECT_EQ(Valeur(u"SELECT COUNT(DISTINCT UPPER(SAL_MATRICULE)) FROM SALARIE"_s), u"7"_s);
    EXPECT_EQ(troisieme.Renumerotations().size(), 2);
    EXPECT_TRUE(troisieme.Renumerotations().value(0).contains(u"est déjà celui de MOREL Louis"_s))
        << troisieme.Renumerotations().value(0).toStdString();
}

TEST_F(ImportDSNBase, AWriteThatFailsHalfWayLeavesTheBaseAsItWas)
{
    // The second establishment's code is too long for the base: its insert fails after the first
    // establishment, its employees and contracts were written.
    Import.ImporterFichier(*FGenere, 0);
    Import.ImporterFichier(Fichier(u"second.dsn"_s, Remplacer(Lignes, u"'00011'"_s, u"'00022'"_s)), 0);
    TDataSet &e = *Import.TableKbmETABLISSEMENT;
    for (int i = 1; i <= 2; ++i) {
        e.SetRecNo(i);
        e.Edit();
        e.FieldByName(u"ETA_CODE"_s)->SetAsString(i == 1 ? u"E1"_s : QString(30, u'X'));
        e.FieldByName(u"ETA_RS"_s)->SetAsString(u"Société"_s);
        e.FieldByName(u"ETA_IMPORTER"_s)->SetAsBoolean(true);
        e.Post();
    }
    TEnregistrementImportDSN ecriture(*Base, Import, 1, u"00011"_s, 0);
    try {
        ecriture.EnregistrerDonnees();
        ADD_FAILURE() << "written";
    } catch (const Exception &ex) {
        EXPECT_TRUE(
            ex.Message().startsWith(u"Erreur d'enregistrement sur la table ETABLISSEMENT, Id -1\r\n"_s))
            << ex.Message().toStdString();
    }
    for (const QString &t : {u"ETABLISSEMENT"_s, u"SALARIE"_s, u"CONTRAT"_s, u"SALAIRE_DE_BASE"_s})
        EXPECT_EQ(Compter(t), 0) << t.toStdString();

    // A typed code is checked against the base before any write.
    Ecrire({*FGenere});
    EXPECT_EQ(TEnregistrementImportDSN::VerifierCode(*Base, u"E1"_s, u"00011"_s), QString());
    EXPECT_TRUE(TEnregistrementImportDSN::VerifierCode(*Base, u"E1"_s, u"00022"_s).contains(u"NIC 00011"_s));
    EXPECT_TRUE(
        TEnregistrementImportDSN::VerifierCode(*Base, QString(21, u'A'), u"00022"_s).contains(u"21"_s));
    EXPECT_FALSE(TEnregistrementImportDSN::VerifierCode(*Base, u"  "_s, u"00022"_s).isEmpty());
    // Letters, digits, "-" and "_" only: the code later names files.
    for (const QString &code : {u"E-2_b"_s, u"Sïège9"_s})
        EXPECT_EQ(TEnregistrementImportDSN::VerifierCode(*Base, code, u"00022"_s), QString())
            << code.toStdString();
    for (const QString &code : {u"../E2"_s, u"E/2"_s, u"E.2"_s, u"E 2"_s, u"E\t2"_s, u"E\\2"_s})
        EXPECT_TRUE(TEnregistrementImportDSN::VerifierCode(*Base, code, u"00022"_s)
                        .contains(u"que des lettres, des chiffres"_s))
            << code.toStdString();
}

// The write of a month already stored and the next one (updates and additions), every step failed (a
// sample in CI): the dossier's tables are as before or as after, the failure said, and a later save is
// stored.
TEST_F(ImportDSNBase, AWriteIsWholeOrAbsentWhateverStepFails)
{
    Ecrire({*FGenere});
    const QStringList tables{u"ETABLISSEMENT"_s, u"CONVENTION_COLLECTIVE"_s, u"SALARIE"_s,
                             u"CONTRAT"_s,       u"LIEU_TRAVAIL"_s,          u"SALAIRE_DE_BASE"_s};
    TMariaDBConnexion cnx;
    cnx.Connecter(Paie.Parametres());
    for (const QString &t : tables)
        cnx.Executer(u"CREATE TABLE %1_AVANT AS SELECT * FROM %1"_s.arg(t));
    Cocher({*FGenere, Fichier(u"mars.dsn"_s, Remplacer(Mars(), u"'17011980'"_s, u"'18011980'"_s))});
    ConduitePannes::TRoute route;
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    route.Preparer = [&] {
        cnx.Executer(u"SET FOREIGN_KEY_CHECKS = 0"_s);
        for (const QString &t : tables) {
            cnx.Executer(u"DELETE FROM "_s + t);
            cnx.Executer(u"INSERT INTO %1 SELECT * FROM %1_AVANT"_s.arg(t));
        }
        cnx.Executer(u"SET FOREIGN_KEY_CHECKS = 1"_s);
    };
    route.Rouler = [&] {
        TEnregistrementImportDSN(*Base, Import, 77, u"00011"_s, DateSerial::EncodeDate(2024, 2, 1))
            .EnregistrerDonnees();
        return true;
    };
    // The keys a rolled back insert used up are not given again: the rows are compared without them.
    route.Empreintes = [&] {
        return ConduitePannes::EmpreintesMariaDB(
            Paie.Parametres(), tables,
            {u"ETAB_ID"_s, u"CC_ID"_s, u"SAL_ID"_s, u"CTT_ID"_s, u"LT_ID"_s, u"SDB_ID"_s});
    };
    route.TransactionsOuvertes = [&] { return ConduitePannes::VerrousRestes(Paie.Parametres(), tables); };
    route.SauverApres = [&]() -> QString {
        Base->ExecuterSQL(u"UPDATE ETABLISSEMENT SET ETAB_LIBELLE = 'Après'"_s);
        if (Valeur(u"SELECT COUNT(*) FROM ETABLISSEMENT WHERE ETAB_LIBELLE = 'Après'"_s) != u"1"_s)
            return u"le libellé annoncé enregistré est absent"_s;
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 10);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

TEST_F(ImportDSNBase, TheWindowListsTheEstablishmentsAndWritesTheTickedOnes)
{
    QStringList messages;
    TFormImportDSN form;
    QList<int> types;
    form.Message = [&](const QString &Texte, int Type) {
        messages << Texte;
        types << Type;
        return mrOk;
    };
    form.Preparer(5, Base.get(), u"Dossier test"_s, u"DT"_s, u"00011"_s, u"202401"_s);
    EXPECT_EQ(form.DateTimePickerPeriode()->date(), QDate(2023, 12, 1));

    const QString second = Fichier(u"b-second.dsn"_s, Remplacer(Lignes, u"'00011'"_s, u"'00022'"_s));
    const QString pdf = Fichier(u"c-bulletin.pdf"_s, {u"%PDF"_s});
    QFile::copy(*FGenere, Dir.filePath(u"a-fevrier.dsn"_s));
    ASSERT_EQ(TFormImportDSN::ListerFichiers({Dir.path()}).size(), 3);
    form.ChoisirChemins({Dir.path()});
    EXPECT_EQ(form.EditChoixFichier()->text(), u"3 fichiers sélectionnés"_s);
    // The files all declare February 2024: the period proposed is theirs, not the dossier's month before.
    EXPECT_EQ(form.DateTimePickerPeriode()->date(), QDate(2024, 2, 1));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"c-bulletin.pdf : Le fichier n'a pas une extension DSN correcte"_s));
    EXPECT_TRUE(messages[0].endsWith(u"2 fichier(s) sur 3 importé(s)"_s));

    QTableWidget *grille = form.AdvColumnGridEtab();
    ASSERT_EQ(grille->rowCount(), 3);
    EXPECT_EQ(grille->item(1, TFormImportDSN::cNic)->text(), u"00011"_s);
    EXPECT_EQ(grille->item(1, TFormImportDSN::cCode)->text(), u"DT"_s);
    EXPECT_EQ(grille->item(1, TFormImportDSN::cCoche)->checkState(), Qt::Checked);
    EXPECT_FALSE(grille->item(1, TFormImportDSN::cCode)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(grille->item(2, TFormImportDSN::cNic)->text(), u"00022"_s);
    EXPECT_EQ(grille->item(2, TFormImportDSN::cCoche)->checkState(), Qt::Unchecked);

    // Ticked without a code: refused, nothing written; with a code already the head office's: refused.
    messages.clear();
    grille->item(2, TFormImportDSN::cCoche)->setCheckState(Qt::Checked);
    form.XPBitBtnOkClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"Au moins un etablissement coché possède une valeur incorrecte"_s));
    EXPECT_EQ(Compter(u"ETABLISSEMENT"_s), 0);
    EXPECT_TRUE(form.XPBitBtnOk()->isEnabled());

    // A code that would reach a file name as a path is refused where it is typed.
    grille->item(2, TFormImportDSN::cCode)->setText(u"../SEC"_s);
    grille->item(2, TFormImportDSN::cRs)->setText(u"Succursale"_s);
    messages.clear();
    form.XPBitBtnOkClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"NIC 00022 : Le code \"../SEC\" ne peut contenir que des lettres"_s))
        << messages[0].toStdString();
    EXPECT_EQ(Compter(u"ETABLISSEMENT"_s), 0);

    grille->item(2, TFormImportDSN::cCode)->setText(u"SEC"_s);
    messages.clear();
    form.XPBitBtnOkClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(
        messages[0].toStdString(),
        u"Import signalétique DSN effectué pour février 2024.\r\nCréé(s) : 2 établissement(s), 2 "
        u"salarié(s) et 4 contrat(s).\r\nMis à jour : 0 établissement(s), 0 salarié(s) et 0 contrat(s)."_s
            .toStdString());
    // A success is told as a piece of information, not asked as a question.
    EXPECT_EQ(types.value(types.size() - 1), mtInformation);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(Valeur(u"SELECT GROUP_CONCAT(ETAB_MATRICULE ORDER BY ETAB_NIC) FROM ETABLISSEMENT"_s),
              u"DT,SEC"_s);
    EXPECT_EQ(Compter(u"SALARIE"_s), 2);
    EXPECT_EQ(Compter(u"CONTRAT"_s), 4);
    EXPECT_EQ(Valeur(u"SELECT MIN(SDB_DATE_PERIODE) FROM SALAIRE_DE_BASE"_s), u"20240201"_s);

    // The same files again: the establishment made by the first import comes with its code and name,
    // ticked, and the message says the rows were updated, none added.
    TFormImportDSN encore;
    encore.Message = form.Message;
    encore.Preparer(5, Base.get(), u"Dossier test"_s, u"DT"_s, u"00011"_s, u"202401"_s);
    encore.ChoisirChemins({Dir.path()});
    grille = encore.AdvColumnGridEtab();
    ASSERT_EQ(grille->rowCount(), 3);
    EXPECT_EQ(grille->item(2, TFormImportDSN::cNic)->text(), u"00022"_s);
    EXPECT_EQ(grille->item(2, TFormImportDSN::cCode)->text(), u"SEC"_s);
    EXPECT_EQ(grille->item(2, TFormImportDSN::cRs)->text(), u"Succursale"_s);
    EXPECT_EQ(grille->item(2, TFormImportDSN::cCoche)->checkState(), Qt::Checked);
    messages.clear();
    encore.XPBitBtnOkClick();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(
        messages.last().toStdString(),
        u"Import signalétique DSN effectué pour février 2024.\r\nCréé(s) : 0 établissement(s), 0 "
        u"salarié(s) et 0 contrat(s).\r\nMis à jour : 2 établissement(s), 2 salarié(s) et 4 contrat(s)."_s
            .toStdString());
    EXPECT_EQ(Compter(u"ETABLISSEMENT"_s), 2);
    EXPECT_EQ(Compter(u"SALARIE"_s), 2);
    (void)second;
    (void)pdf;
}

// A dossier whose SIREN is known reads no other company's files: the file is named with both SIRENs,
// nothing is listed and nothing written, even with the head office's NIC in common.
TEST_F(ImportDSNBase, AnotherCompanysFileIsRefusedAndNothingWritten)
{
    QStringList messages;
    TFormImportDSN form;
    form.Message = [&](const QString &Texte, int) {
        messages << Texte;
        return mrOk;
    };
    form.DefinirSiren(u"552106109"_s);
    form.Preparer(5, Base.get(), u"Menuiserie"_s, u"MEN"_s, u"00011"_s, u"202403"_s);
    QFile::copy(*FGenere, Dir.filePath(u"pharmacie.dsn"_s));
    form.ChoisirChemins({Dir.path()});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].contains(u"pharmacie.dsn : Le fichier déclare l'entreprise de SIREN 987654321, le "
                             "dossier est celui de l'entreprise de SIREN 552106109"_s))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(u"0 fichier(s) sur 1 importé(s)"_s));
    EXPECT_TRUE(form.Import().TableKbmETABLISSEMENT->IsEmpty());
    EXPECT_TRUE(form.Import().TableKbmSALARIE->IsEmpty());
    messages.clear();
    form.XPBitBtnOkClick();
    EXPECT_EQ(messages, QStringList{u"Aucune donnée n’a été importée"_s});
    for (const QString &t : {u"ETABLISSEMENT"_s, u"SALARIE"_s, u"CONTRAT"_s, u"SALAIRE_DE_BASE"_s})
        EXPECT_EQ(Compter(t), 0) << t.toStdString();

    // The company's own file is read.
    form.DefinirSiren(u"987654321"_s);
    messages.clear();
    form.ChoisirChemins({Dir.path()});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(form.Import().TableKbmSALARIE->RecordCount(), 2);
}

} // namespace
