#include "suite/production/Production.h"
#include "bridge/service/ServiceQelPaieCT.h"
#include "core/GestionDSD.h"
#include "dal/StructureBase.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/Employeur.h"
#include "suite/client/BaseClient.h"
#include "suite/production/ReductionGenerale.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/CheminsEssai.h"
#include "tools/demo/BulletinsDemo.h"
#include "tools/demo/EditionsDemo.h"

#include "tests/support/Fichiers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using TestSupport::TextePdf;

namespace {

void Creer(const ServeurMariaDB::BaseTemporaire &Base, const QString &Struct)
{
    TStructureBase s;
    s.ChargerFichier(CheminEssai("COMMON_DIR") + u"/base/"_s + Struct);
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    for (const QString &instruction : BaseClient::InstructionsCreation(s))
        cnx.Executer(instruction);
}

void Executer(const ServeurMariaDB::BaseTemporaire &Base, const QString &Sql)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    cnx.Executer(Sql);
}

// The supervisor's and the payroll's bases of a dossier whose one establishment is a Lyon workshop.
void CreerAtelier(const ServeurMariaDB::BaseTemporaire &Sup, const ServeurMariaDB::BaseTemporaire &Paie)
{
    Creer(Sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(Paie, u"DB_PAIE.STRUCT"_s);
    Executer(Paie, u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NOM, ETAB_SIREN, "
                   "ETAB_NIC, ETAB_APE, ETAB_NUM_LIB_VOIE, ETAB_CODE_POSTAL, ETAB_VILLE) VALUES (1, 'E1', "
                   "'Atelier', 'Menuiserie Dupont', '987654321', '00011', '6920Z', '4 rue des Lilas', "
                   "'69003', 'Lyon')"_s);
}

// The establishment's membership of the URSSAF, as the payroll base holds it: the body its monthly
// declarations pay the social-security contributions of its payslips to.
void AdhererUrssaf(const ServeurMariaDB::BaseTemporaire &Paie, int EtabId)
{
    Executer(Paie,
             u"INSERT IGNORE INTO ORGANISME (ORG_ID, ORG_CODE, ORG_LIBELLE, ORG_TYPE, ORG_SIRET) VALUES "
             "(1, 'URSSAF69', 'URSSAF Rhône-Alpes', '14', '79446390000012')"_s);
    Executer(Paie, u"INSERT INTO ADHESION (ORG_ID) VALUES (1)"_s);
    Executer(Paie, u"INSERT INTO ADHESION_ETAB (ADH_ID, ETAB_ID) SELECT MAX(ADH_ID), %1 FROM ADHESION"_s.arg(
                       EtabId));
}

// The bases of a dossier with two employees' contracts (10 and 11) to be calculated, without payslips.
void DeuxContrats(const ServeurMariaDB::BaseTemporaire &Sup, const ServeurMariaDB::BaseTemporaire &Paie)
{
    Creer(Sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(Paie, u"DB_PAIE.STRUCT"_s);
    Executer(Paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE) VALUES (1, 'MARTIN'), (2, 'DURAND')"_s);
    Executer(Paie, u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_I_ETAT) VALUES "
                   "(10, 1, 1, '20200101', 10), (11, 2, 1, '20200101', 10)"_s);
}

QStringList Lignes(const ServeurMariaDB::BaseTemporaire &Base, const QString &Sql)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    TMariaDBResultat r(cnx, Sql);
    QStringList lignes;
    while (r.Suivant()) {
        QStringList valeurs;
        for (int i = 0; i < r.NbColonnes(); ++i)
            valeurs << r.Texte(i);
        lignes << valeurs.join(u'|');
    }
    return lignes;
}

// The lines of a generated DSN file.
QStringList LignesFichier(const QString &Chemin)
{
    QFile f(Chemin);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

TParametresProduction Parametres(const ServeurMariaDB::BaseTemporaire &Sup,
                                 const ServeurMariaDB::BaseTemporaire &Commune,
                                 const ServeurMariaDB::BaseTemporaire &Paie,
                                 const ServeurMariaDB::BaseTemporaire &Dsn, const QString &Sortie)
{
    TParametresProduction p;
    p.Serveur = Sup.Parametres();
    p.BaseSuperviseur = Sup.Nom();
    p.BaseCommune = Commune.Nom();
    // The dossier's code is empty: its bases are the prefixes themselves.
    p.PrefixePaie = Paie.Nom();
    p.PrefixeDsn = Dsn.Nom();
    p.RepertoireDsn = Sortie;
    p.RepertoireAssemblies = CheminEssai("REPERTOIRE_ASSEMBLIES_DSN");
    p.RepertoireCommun = CheminEssai("COMMON_DIR");
    return p;
}

// The payslips of dossier 5 of the month (February 2024 by default) calculated by one pass.
TBilanProduction CalculerFevrier(const ServeurMariaDB::BaseTemporaire &Sup,
                                 const ServeurMariaDB::BaseTemporaire &Commune,
                                 const ServeurMariaDB::BaseTemporaire &Paie,
                                 const ServeurMariaDB::BaseTemporaire &Dsn,
                                 const QString &Periode = u"202402"_s)
{
    Executer(Sup, u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_BULLETIN_A_CALCULER) VALUES (5, "
                  "'%1', 1)"_s.arg(Periode));
    QTemporaryDir sortie;
    TProduction production(Parametres(Sup, Commune, Paie, Dsn, sortie.path()));
    TBilanProduction bilan;
    production.TraiterDossier(QString(), 5, bilan);
    return bilan;
}

// One pass of the production over the month's payslips of the contracts named, the progress row asking
// for that month alone; the number calculated is checked against the contracts'.
void CalculerMois(const ServeurMariaDB::BaseTemporaire &Sup, const ServeurMariaDB::BaseTemporaire &Paie,
                  TProduction &Production, const QString &Periode, const QList<int> &Contrats)
{
    for (int contrat : Contrats)
        Executer(Paie,
                 u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES "
                 "('%1', %2, 0)"_s.arg(Periode)
                     .arg(contrat));
    Executer(Sup, u"DELETE FROM AVANCEMENT_DOSSIER"_s);
    Executer(Sup, u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_BULLETIN_A_CALCULER) VALUES (5, "
                  "'%1', 1)"_s.arg(Periode));
    TBilanProduction bilan;
    Production.TraiterDossier(QString(), 5, bilan);
    EXPECT_EQ(bilan.BulletinsCalcules, Contrats.size()) << bilan.Erreurs.join(u'\n').toStdString();
}

} // namespace

// A dossier of one establishment with two contracts, one entered after the month: a request of the month
// is built with the one present, controlled and, once validated, generated into a file; a request on an
// establishment the dossier lacks and a deposit without declaration fail with their reason. The month's
// payslip is calculated from the contract's last one (its lines repeated, the tracking row pointing at it); a
// contract of another establishment without any earlier payslip goes in error with the reason instead of
// showing calculated without a payslip. The progress flags and counters of the month are settled.
TEST(Production, RequestGoesFromWaitingToAGeneratedDeclaration)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    CreerAtelier(sup, paie);
    Executer(paie,
             u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_TITRE, "
             "SAL_NIR, SAL_DATE_NAISSANCE) VALUES (1, '00001', 'MARTIN', 'Anne', 'Mme', '2800175123456', "
             "'19800117'), (2, '00002', 'DURAND', 'Paul', 'M.', '1850275123457', '19850203'), (3, '00003', "
             "'ROUX', 'Léa', 'Mme', '2900175123458', '19900101')"_s);
    Executer(paie, u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_NUM_CONTRAT, CTT_DATE_ENTREE, "
                   "CTT_DATE_SORTIE, CTT_NATURE_CONTRAT, CTT_LIBELLE_EMPLOI) VALUES (10, 1, 1, 'C1', "
                   "'20200101', '', '01', 'Comptable'), (11, 2, 1, 'C2', '20240301', '', '01', 'Menuisier'), "
                   "(12, 3, 2, 'C3', '20240201', '', '01', 'Vendeuse')"_s);
    // Contracts 10 and 12 are to be calculated after a recalculation; contract 11's payslip is validated.
    Executer(paie, u"UPDATE CONTRAT SET CTT_I_ETAT = IF(CTT_ID = 11, 100, 10)"_s);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES "
                   "('202402', 10, 0), ('202401', 10, 0), ('202402', 11, 5), ('202402', 12, 0)"_s);
    // Contract 10's January payslip: gross 2000, net paid 1560.
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL, "
                   "BUL_NOM_PRENOM_SAL) VALUES (1, 10, '20240101', '20240131', '20240131', 'MARTIN Anne')"_s);
    Executer(paie, u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_R_MT_5) VALUES "
                   "(1, 100, 'Salaire de base', 2000, 0), (1, 2000, 'Salaire brut', 2000, 0), "
                   "(1, 2100, 'Sécurité sociale', 8, 2.02), (1, 3010, 'Retraite', 440, 0), "
                   "(1, 9950, 'Net à payer', 0, 1560)"_s);
    AdhererUrssaf(paie, 1);
    Executer(paie,
             u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSD_ID, ETAB_ID, DSD_I_ETAT, DSD_PERIODE, DSD_NATURE, "
             "DSD_TYPE, DSD_CHAMP) VALUES (1, 1, 10, '202402', '01', '01', '01'), "
             "(2, 7, 10, '202402', '01', '01', '01'), (3, 1, 60, '202401', '01', '01', '01')"_s);
    Executer(sup,
             u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_BULLETIN_A_CALCULER, "
             "AD_DSN_A_CALCULER, AD_DSN_A_GENERER) VALUES (5, '202402', 1, 1, 1), (6, '202402', 1, 1, 1)"_s);

    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));

    TBilanProduction bilan;
    production.TraiterDossier(QString(), 5, bilan);
    EXPECT_EQ(bilan.BulletinsCalcules, 1);
    EXPECT_EQ(bilan.DsnCalculees, 1);
    EXPECT_EQ(bilan.DsnEnErreur, 2);
    EXPECT_EQ(Lignes(paie,
                     u"SELECT DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT, BUL_ID, COALESCE(DSB_MEMO_COMMENTAIRE, "
                     "'') FROM DONNEES_SUPERVISEUR_BULLETIN ORDER BY DSB_ID"_s),
              (QStringList{u"202402|10|4|2|"_s, u"202401|10|0|0|"_s, u"202402|11|5|0|"_s,
                           u"202402|12|3|0|Bulletin non calculé : aucun salaire de base au contrat pour le "
                           "mois."_s}));
    EXPECT_EQ(
        Lignes(paie, u"SELECT b.CTT_ID, b.BUL_DATE_DEB, b.BUL_DATE_FIN, b.BUL_NOM_PRENOM_SAL, "
                     "GROUP_CONCAT(CONCAT(l.RUB_ID, '=', l.LB_R_MT_3, '/', l.LB_R_MT_5) ORDER BY l.RUB_ID) "
                     "FROM BULLETIN b INNER JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE b.BUL_ID = 2 "
                     "GROUP BY b.BUL_ID"_s),
        QStringList{
            u"10|20240201|20240229|MARTIN Anne|100=2000/0,2000=2000/0,2100=8/2.02,3010=440/0,9950=0/1560"_s});
    EXPECT_EQ(Lignes(paie, u"SELECT CTT_ID, CTT_I_ETAT FROM CONTRAT ORDER BY CTT_ID"_s),
              (QStringList{u"10|40"_s, u"11|100"_s, u"12|10"_s}));
    EXPECT_EQ(Lignes(sup, u"SELECT ADR_ID, AD_BULLETIN_A_CALCULER, AD_DSN_A_CALCULER, AD_DSN_A_GENERER "
                          "FROM AVANCEMENT_DOSSIER ORDER BY ADR_ID"_s),
              (QStringList{u"5|0|0|1"_s, u"6|1|1|1"_s}));
    // The dossier's progress counters follow what the pass changed: two of the month's three payslips
    // calculated, two declarations; the other dossier's row is left alone.
    EXPECT_EQ(Lignes(sup, u"SELECT ADR_ID, AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, AD_NB_DSN_TOTAL "
                          "FROM AVANCEMENT_DOSSIER ORDER BY ADR_ID"_s),
              (QStringList{u"5|3|3|2|2"_s, u"6|0|0|0|0"_s}));

    const QStringList etats = Lignes(paie, u"SELECT DSD_ID, DSD_I_ETAT, DSN_ID, DSD_MEMO_COMMENTAIRE FROM "
                                           "DONNEES_SUPERVISEUR_DSN ORDER BY DSD_ID"_s);
    ASSERT_EQ(etats.size(), 3);
    const QStringList premier = etats[0].split(u'|');
    EXPECT_TRUE(premier[1] == u"30"_s || premier[1] == u"40"_s || premier[1] == u"50"_s)
        << premier[1].toStdString();
    const qint64 dsnId = premier[2].toLongLong();
    ASSERT_GT(dsnId, 0);
    EXPECT_TRUE(etats[1].startsWith(u"2|20|0|"_s) && etats[1].contains(u"Établissement 7"_s))
        << etats[1].toStdString();
    EXPECT_TRUE(etats[2].startsWith(u"3|60|0|Aucune déclaration"_s)) << etats[2].toStdString();

    {
        const TMariaDBParametres s = sup.Parametres();
        TServiceQelPaieCT::DefinirRepertoireAssemblies(CheminEssai("REPERTOIRE_ASSEMBLIES_DSN"));
        TCabinet cabinet;
        TCollaborateur collaborateur;
        const auto service = TServiceQelPaieCT::CreateMySql(
            {}, false, false, s.Hote + u':' + QString::number(s.Port), commune.Nom(), dsn.Nom(),
            s.Utilisateur, s.MotDePasse, {}, {}, &cabinet, &collaborateur, u"1"_s);
        const auto contrats = service->RecupDeclarationContratsParDsnId(dsnId);
        ASSERT_EQ(contrats->Count(), 1);
        EXPECT_EQ(contrats->Items(0)->ContratId(), 10);
        // The establishment carries its corporate name, not its label, and its address.
        const auto etab = service->RecupEtablissement(service->RecupDsnDossier(dsnId)->EtablissementId());
        EXPECT_EQ(etab->Rs(), u"Menuiserie Dupont"_s);
        QStringList adresses;
        const auto lues = service->RecupEtablissementAdresses();
        for (int i = 0; i < lues->Count(); ++i)
            if (lues->Items(i)->EtablissementId() == etab->Id())
                adresses << lues->Items(i)->LibVoie() + u'|' + lues->Items(i)->CodePostal() + u'|' +
                                lues->Items(i)->Localite();
        EXPECT_EQ(adresses, QStringList{u"4 rue des Lilas|69003|Lyon"_s});
    }

    // Validated for deposit, the declaration is generated.
    Executer(paie, u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = 60 WHERE DSD_ID = 1"_s);
    TBilanProduction depot;
    production.TraiterDossier(QString(), 5, depot);
    EXPECT_EQ(depot.DsnGenerees, 1);
    const QStringList genere =
        Lignes(paie, u"SELECT DSD_I_ETAT, DSN_ID, DSD_MEMO_COMMENTAIRE FROM DONNEES_SUPERVISEUR_DSN "
                     "WHERE DSD_ID = 1"_s)
            .value(0)
            .split(u'|');
    ASSERT_EQ(genere.size(), 3);
    EXPECT_EQ(genere[0], u"90"_s);
    EXPECT_EQ(genere[1].toLongLong(), dsnId);
    EXPECT_TRUE(QFileInfo::exists(genere[2])) << genere[2].toStdString();
    EXPECT_TRUE(genere[2].startsWith(sortie.path()));
    // The employee's payroll code and the contract's job are declared: a company's identity import
    // reads them back.
    const QStringList fichier = LignesFichier(genere[2]);
    EXPECT_TRUE(fichier.contains(u"S21.G00.30.019,'00001'"_s)) << fichier.join(u'\n').toStdString();
    EXPECT_TRUE(fichier.contains(u"S21.G00.40.006,'Comptable'"_s));
    EXPECT_EQ(Lignes(sup, u"SELECT AD_DSN_A_GENERER FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 5"_s),
              QStringList{u"0"_s});
}

// Each request of the dossier ends where its control puts it: a declaration with a 15-character NIR
// stays in error, even when validated for deposit, with no file; the single end-of-contract declaration
// of a contract holds that contract only, with its end, and is generated.
TEST(Production, OnlyDeclarationsTheControlAcceptsAreGenerated)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(paie, u"DB_PAIE.STRUCT"_s);
    Executer(paie, u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC, "
                   "ETAB_APE) VALUES (1, 'E1', 'Atelier', '987654321', '00011', '6920Z'), "
                   "(2, 'E2', 'Agence', '987654321', '00021', '6920Z')"_s);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_TITRE, SAL_NIR, "
                   "SAL_DATE_NAISSANCE) VALUES (1, 'MARTIN', 'Anne', 'Mme', '2800175123456', '19800117'), "
                   "(2, 'DURAND', 'Paul', 'M.', '1850275123457', '19850203'), "
                   "(3, 'PETIT', 'Marc', 'M.', '185027512345742', '19850203')"_s);
    Executer(paie,
             u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_NUM_CONTRAT, CTT_DATE_ENTREE, "
             "CTT_DATE_SORTIE, CTT_MOTIF_FIN, CTT_NATURE_CONTRAT) VALUES "
             "(10, 1, 1, 'C1', '20200101', '', '', '01'), (11, 2, 1, 'C2', '20200101', '20240229', '059', "
             "'01'), (12, 3, 2, 'C3', '20200101', '', '', '01')"_s);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSD_ID, ETAB_ID, CTT_ID, DSD_I_ETAT, DSD_PERIODE, "
                   "DSD_NATURE, DSD_TYPE, DSD_CHAMP) VALUES (1, 1, 0, 10, '202402', '01', '01', '01'), "
                   "(2, 1, 11, 10, '202402', '07', '01', '01'), (3, 2, 0, 10, '202402', '01', '01', '01')"_s);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    TBilanProduction calcul;
    production.TraiterDossier(QString(), 5, calcul);
    EXPECT_EQ(calcul.DsnCalculees, 3);
    EXPECT_EQ(Lignes(paie, u"SELECT DSD_ID, DSD_I_ETAT FROM DONNEES_SUPERVISEUR_DSN ORDER BY DSD_ID"_s),
              (QStringList{u"1|30"_s, u"2|30"_s, u"3|40"_s}));
    // The establishment's two declarations share its one record: the annual remuneration lists each
    // establishment once and finds all its declarations.
    EXPECT_EQ(Lignes(dsn, u"SELECT e.CODE, e.NIC, COUNT(DISTINCT e.ID), COUNT(d.ID) FROM ETABLISSEMENT e "
                          "LEFT JOIN DSN d ON d.ETABLISSEMENTID = e.ID GROUP BY e.CODE, e.NIC ORDER BY "
                          "e.CODE"_s),
              (QStringList{u"E1|00011|1|2"_s, u"E2|00021|1|1"_s}));

    // All three validated for deposit, the faulty one included.
    Executer(paie, u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = 60"_s);
    TBilanProduction depot;
    production.TraiterDossier(QString(), 5, depot);
    EXPECT_EQ(depot.DsnGenerees, 2);
    EXPECT_EQ(depot.DsnEnErreur, 1);
    const QStringList etats = Lignes(paie, u"SELECT DSD_ID, DSD_I_ETAT, DSD_MEMO_COMMENTAIRE FROM "
                                           "DONNEES_SUPERVISEUR_DSN ORDER BY DSD_ID"_s);
    ASSERT_EQ(etats.size(), 3);
    EXPECT_TRUE(etats[2].startsWith(u"3|40|Le contrôleur DSN a remonté 1 erreur(s)\r\n"_s) &&
                etats[2].contains(u"n'est pas générée"_s))
        << etats[2].toStdString();
    // The refusal is the control's: once a control finds nothing, the dashboard's record says nothing
    // of it any more.
    {
        TEntDSD refusee;
        refusee.SetEtat(40);
        refusee.SetCommentaire(etats[2].section(u'|', 2));
        TGestionDSD::AppliquerResultatCtrl(refusee, 0, 0);
        EXPECT_EQ(refusee.Etat(), 30);
        EXPECT_TRUE(refusee.Commentaire().isEmpty()) << refusee.Commentaire().toStdString();
    }
    QStringList fichiers;
    for (int i = 0; i < 2; ++i) {
        const QStringList ligne = etats[i].split(u'|');
        EXPECT_EQ(ligne[1], u"90"_s) << etats[i].toStdString();
        fichiers << ligne[2];
    }
    EXPECT_EQ(QDir(sortie.path()).entryList(QDir::Files).size(), 2);
    const QStringList mensuelle = LignesFichier(fichiers[0]);
    const QStringList fin = LignesFichier(fichiers[1]);
    // The monthly declaration holds both contracts, the leaver's with its end; the single
    // end-of-contract one only the leaver's.
    EXPECT_EQ(mensuelle.filter(u"S21.G00.40.001,"_s).size(), 2);
    EXPECT_TRUE(mensuelle.contains(u"S21.G00.62.002,'059'"_s));
    EXPECT_TRUE(fin.contains(u"S20.G00.05.001,'07'"_s));
    EXPECT_EQ(fin.filter(u"S21.G00.40.001,"_s).size(), 1);
    EXPECT_TRUE(fin.contains(u"S21.G00.40.009,'C2'"_s));
    EXPECT_TRUE(fin.contains(u"S21.G00.62.001,'29022024'"_s));
}

// A payslip the stand-in calculates repeats its model's month, and its year's figures (item 9951) go on
// from the model's: added to them in the same year, started again from the month in a new one. The
// demo's seeded payslips carry the same: the month's figures from their lines, the year's summed.
TEST(Production, ThePayslipsYearFiguresFollowTheMonths)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    DeuxContrats(sup, paie);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES "
                   "('202402', 10, 0), ('202402', 11, 0)"_s);
    // Contract 10's model is January's, contract 11's December's of the year before.
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 10, "
                   "'20240101', '20240131'), (2, 11, '20231201', '20231231')"_s);
    Executer(paie, u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, "
                   "LB_R_MT_5, LB_R_MT_6) VALUES (1, 9950, 151.67, 3864, 2000, 440, 1600, 800), "
                   "(1, 9951, 151.67, 3864, 2000, 440, 1600, 800), (2, 9950, 150, 3666, 2500, 550, 2000, "
                   "1000), (2, 9951, 1800, 43992, 30000, 6600, 24000, 12000)"_s);
    Executer(sup, u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_BULLETIN_A_CALCULER) VALUES (5, "
                  "'202402', 1)"_s);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    TBilanProduction bilan;
    production.TraiterDossier(QString(), 5, bilan);
    ASSERT_EQ(bilan.BulletinsCalcules, 2) << bilan.Erreurs.join(u'\n').toStdString();
    EXPECT_EQ(Lignes(paie, u"SELECT b.CTT_ID, l.RUB_ID, FORMAT(l.LB_R_MT_1, 2, 'en_US'), l.LB_R_MT_2, "
                           "l.LB_R_MT_3, l.LB_R_MT_4, l.LB_R_MT_5, l.LB_R_MT_6 FROM BULLETIN b JOIN "
                           "LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE b.BUL_DATE_DEB = '20240201' ORDER "
                           "BY b.CTT_ID, l.RUB_ID"_s),
              (QStringList{
                  u"10|9950|151.67|3864|2000|440|1600|800"_s, u"10|9951|303.34|7728|4000|880|3200|1600"_s,
                  u"11|9950|150.00|3666|2500|550|2000|1000"_s, u"11|9951|150.00|3666|2500|550|2000|1000"_s}));

    // The demo's payslips: January then February of one employee.
    Executer(paie, u"DELETE FROM LIGNE_BULLETIN"_s);
    Executer(paie, u"DELETE FROM BULLETIN"_s);
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 10, "
                   "'20240101', '20240131'), (2, 10, '20240201', '20240229')"_s);
    {
        TMariaDBConnexion cnx;
        cnx.Connecter(paie.Parametres());
        EditionsDemo::PeuplerPaie(cnx);
    }
    const QStringList pieds = Lignes(paie, u"SELECT l.BUL_ID, l.RUB_ID, FORMAT(l.LB_R_MT_1, 2, 'en_US'), "
                                           "l.LB_R_MT_3 > 0, l.LB_R_MT_3 = (SELECT SUM(n.LB_R_MT_3) FROM "
                                           "LIGNE_BULLETIN n WHERE n.RUB_ID = 9950 AND n.BUL_ID <= l.BUL_ID) "
                                           "FROM LIGNE_BULLETIN l WHERE l.RUB_ID IN (9950, 9951) ORDER BY "
                                           "l.BUL_ID, l.RUB_ID"_s);
    EXPECT_EQ(pieds, (QStringList{u"1|9950|151.67|1|1"_s, u"1|9951|151.67|1|1"_s, u"2|9950|151.67|1|0"_s,
                                  u"2|9951|303.34|1|1"_s}));
}

// After a month's close, the contracts are at entry for the new month (0; 100 for one validated in the new
// month ahead of the close) with its tracking rows to calculate: the pass leaves each contract it
// calculates where the validation looks for it (40 in the current period, 140 in the next one), as after
// a recalculation; a contract left in error stays at entry. (The count that follows the pass adds the
// next month's tracking rows of the other contracts, to calculate.)
TEST(Production, APassAfterACloseLeavesTheContractsToValidate)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(paie, u"DB_PAIE.STRUCT"_s);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE) VALUES (1, 'MARTIN'), (2, 'DURAND'), "
                   "(3, 'ROUX'), (4, 'PETIT')"_s);
    // Contract 10 and 12 as the close leaves them; 11 validated in January before it; 13 hired in January
    // without a base salary (in error).
    Executer(paie, u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_I_ETAT) VALUES "
                   "(10, 1, 1, '20200101', 0), (11, 2, 1, '20200101', 100), (12, 3, 1, '20200101', 0), "
                   "(13, 4, 1, '20270101', 0)"_s);
    Executer(paie,
             u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT, BUL_ID) "
             "VALUES ('202612', 10, 5, 1), ('202612', 11, 5, 2), ('202612', 12, 5, 3), ('202701', 10, 0, "
             "0), ('202701', 11, 5, 4), ('202701', 12, 0, 0), ('202701', 13, 0, 0), ('202702', 11, 0, "
             "0)"_s);
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 10, "
                   "'20261201', '20261231'), (2, 11, '20261201', '20261231'), (3, 12, '20261201', "
                   "'20261231'), (4, 11, '20270101', '20270131')"_s);
    Executer(paie,
             u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3, LB_R_MT_5) VALUES (1, 9950, 2000, "
             "1560), (2, 9950, 2100, 1640), (3, 9950, 1900, 1480), (4, 9950, 2100, 1640)"_s);
    Executer(sup, u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS, "
                  "AD_BULLETIN_A_CALCULER) VALUES (5, '202612', 0, 0), (5, '202701', 1, 1), (5, '202702', 0, "
                  "1)"_s);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    TBilanProduction bilan;
    production.TraiterDossier(QString(), 5, bilan);
    EXPECT_EQ(bilan.BulletinsCalcules, 3) << bilan.Erreurs.join(u'\n').toStdString();
    EXPECT_EQ(Lignes(paie, u"SELECT d.DSB_PERIODE, d.CTT_ID, d.DSB_I_BUL_ETAT, d.BUL_ID <> 0, c.CTT_I_ETAT "
                           "FROM DONNEES_SUPERVISEUR_BULLETIN d JOIN CONTRAT c ON c.CTT_ID = d.CTT_ID WHERE "
                           "d.DSB_PERIODE > '202612' ORDER BY d.DSB_PERIODE, d.CTT_ID"_s),
              (QStringList{u"202701|10|4|1|40"_s, u"202701|11|5|1|140"_s, u"202701|12|4|1|40"_s,
                           u"202701|13|3|0|0"_s, u"202702|10|0|0|40"_s, u"202702|11|4|1|140"_s,
                           u"202702|12|0|0|40"_s, u"202702|13|0|0|0"_s}));
}

// The paid-leave counters of a payslip repeated from the previous one roll as the demo's payslips count
// them (periods from January, 2.08 days acquired a month): December to January opens a new period (N-1
// takes N, N takes the period in progress, which starts again at one month); January to March goes on
// within it, two months; a payslip without counters gets none.
TEST(Production, TheLeaveCountersRollWithTheMonths)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    DeuxContrats(sup, paie);
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 10, "
                   "'20261201', '20261231'), (2, 11, '20261201', '20261231')"_s);
    Executer(paie,
             u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2) VALUES "
             "(1, 9950, 'Net à payer', 0, 0), (1, 9953, 'Congés payés N', 25, 12), (1, 9963, 'Congés "
             "payés N-1', 5, 2), (1, 9973, 'Congés payés en cours', 24.96, 1), (2, 9950, 'Net à payer', "
             "0, 0)"_s);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    const auto calculer = [&](const QString &Periode) {
        CalculerMois(sup, paie, production, Periode, {10, 11});
        return Lignes(
            paie,
            u"SELECT b.CTT_ID, l.RUB_ID, l.LB_LIBELLE, FORMAT(l.LB_R_MT_1, 2, 'en_US'), "
            "FORMAT(l.LB_R_MT_2, 2, 'en_US') FROM BULLETIN b JOIN LIGNE_BULLETIN l ON l.BUL_ID "
            "= b.BUL_ID WHERE b.BUL_DATE_DEB = CONCAT('%1', '01') AND l.RUB_ID > 9950 ORDER BY b.CTT_ID, "
            "l.RUB_ID"_s.arg(Periode));
    };
    EXPECT_EQ(calculer(u"202701"_s),
              (QStringList{u"10|9953|Congés payés N|24.96|1.00"_s, u"10|9963|Congés payés N-1|25.00|12.00"_s,
                           u"10|9973|Congés payés en cours|2.08|0.00"_s}));
    EXPECT_EQ(calculer(u"202703"_s),
              (QStringList{u"10|9953|Congés payés N|24.96|1.00"_s, u"10|9963|Congés payés N-1|25.00|12.00"_s,
                           u"10|9973|Congés payés en cours|6.24|0.00"_s}));
}

// The demo's payslips (gross from the pay lines, contributions, taxable net and net to pay from those
// lines, as the demo seeds them) are what the declaration declares: per contract, the generated file's
// payment gives the payslip's net paid and taxable net, its gross remuneration the payslip's gross and
// its base salary the hours worked; every contract is included.
TEST(Production, TheDeclarationDeclaresThePayOfThePayslips)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(paie, u"DB_PAIE.STRUCT"_s);
    Executer(paie, u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC, "
                   "ETAB_APE) VALUES (1, 'E1', 'Atelier', '987654321', '00011', '6920Z')"_s);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_TITRE, "
                   "SAL_NIR, SAL_DATE_NAISSANCE) VALUES (1, '00001', 'MARTIN', 'Anne', 'Mme', "
                   "'2800175123456', '19800117'), (2, '00002', 'DURAND', 'Paul', 'M.', '1850275123457', "
                   "'19850203'), (3, '00003', 'ROUX', 'Léa', 'Mme', '2900175123458', '19900101')"_s);
    Executer(paie, u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_NUM_CONTRAT, CTT_DATE_ENTREE, "
                   "CTT_DATE_SORTIE, CTT_NATURE_CONTRAT) VALUES (10, 1, 1, 'C1', '20200101', '', '01'), "
                   "(11, 2, 1, 'C2', '20210301', '', '01'), (12, 3, 1, 'C3', '20220901', '', '01')"_s);
    // Each contract's February payslip, and a January one that must not count; a regularisation
    // payslip of February does not either.
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL) "
                   "VALUES (1, 10, '20240201', '20240229', NULL), (2, 11, '20240201', '20240229', NULL), "
                   "(3, 12, '20240201', '20240229', NULL), (4, 10, '20240101', '20240131', NULL), "
                   "(5, 11, '20240201', '20240229', '202401')"_s);
    {
        TMariaDBConnexion cnx;
        cnx.Connecter(paie.Parametres());
        BulletinsDemo::PeuplerDossier(cnx);
        EditionsDemo::PeuplerDossier(cnx);
        EditionsDemo::PeuplerSecuriteSociale(cnx);
        EditionsDemo::PeuplerPaie(cnx);
    }
    // The URSSAF of the demo's memberships.
    Executer(paie, u"INSERT INTO ORGANISME (ORG_ID, ORG_LIBELLE, ORG_TYPE, ORG_SIRET) VALUES (%1, "
                   "'URSSAF Ile-de-France', '14', '78861779300013')"_s.arg(EditionsDemo::OrgUrssaf));
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSD_ID, ETAB_ID, CTT_ID, DSD_I_ETAT, DSD_PERIODE, "
                   "DSD_NATURE, DSD_TYPE, DSD_CHAMP) VALUES (1, 1, 0, 10, '202402', '01', '01', '01')"_s);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    TBilanProduction calcul;
    production.TraiterDossier(QString(), 5, calcul);
    ASSERT_EQ(calcul.DsnCalculees, 1) << calcul.Erreurs.join(u'\n').toStdString();
    Executer(paie, u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = 60"_s);
    TBilanProduction depot;
    production.TraiterDossier(QString(), 5, depot);
    ASSERT_EQ(depot.DsnGenerees, 1) << depot.Erreurs.join(u'\n').toStdString();
    const QStringList fichier =
        LignesFichier(Lignes(paie, u"SELECT DSD_MEMO_COMMENTAIRE FROM DONNEES_SUPERVISEUR_DSN"_s).value(0));
    ASSERT_FALSE(fichier.isEmpty());

    // Per contract, in the file's order (contracts by id): net paid, taxable net, gross, base salary
    // and hours of the February payslip, as its lines give them.
    const QStringList paies = Lignes(
        paie, u"SELECT b.CTT_ID, "
              "FORMAT(SUM(IF(l.RUB_ID = 9950, l.LB_R_MT_7, 0)), 2, 'en_US'), "
              "FORMAT(SUM(IF(l.RUB_ID = 5100, l.LB_R_MT_3, 0)), 2, 'en_US'), "
              "FORMAT(SUM(IF(l.RUB_ID = 2000, l.LB_R_MT_3, 0)), 2, 'en_US'), "
              "FORMAT(SUM(IF(l.RUB_ID = 100, l.LB_R_MT_3, 0)), 2, 'en_US'), "
              "FORMAT(SUM(IF(l.RUB_ID = 100, l.LB_R_MT_1, 0)), 2, 'en_US') "
              "FROM BULLETIN b JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE b.BUL_ID IN (1, 2, 3) "
              "GROUP BY b.CTT_ID ORDER BY b.CTT_ID"_s);
    ASSERT_EQ(paies.size(), 3);
    const auto valeurs = [&fichier](const QString &Rubrique) {
        QStringList v;
        for (const QString &l : fichier)
            if (l.startsWith(Rubrique + u','))
                v << l.section(u'\'', 1, 1);
        return v;
    };
    QStringList declares;
    const QStringList netsVerses = valeurs(u"S21.G00.50.004"_s), netsFiscaux = valeurs(u"S21.G00.50.002"_s),
                      montants = valeurs(u"S21.G00.51.013"_s), heures = valeurs(u"S21.G00.53.002"_s);
    ASSERT_EQ(netsVerses.size(), 3) << fichier.join(u'\n').toStdString();
    ASSERT_EQ(montants.size(), 6) << "a gross remuneration and a base salary per payment";
    ASSERT_EQ(heures.size(), 3);
    for (int i = 0; i < 3; ++i)
        declares << u"%1|%2|%3|%4|%5|%6"_s.arg(paies[i].section(u'|', 0, 0), netsVerses[i], netsFiscaux[i],
                                               montants[2 * i], montants[2 * i + 1], heures[i]);
    QStringList attendus = paies;
    for (QString &a : attendus)
        a.remove(u',');
    EXPECT_EQ(declares, attendus);
    for (const QString &net : netsVerses)
        EXPECT_NE(net.toDouble(), 0.0) << "the demo's payslips pay something";
    EXPECT_EQ(valeurs(u"S21.G00.51.011"_s),
              (QStringList{u"001"_s, u"010"_s, u"001"_s, u"010"_s, u"001"_s, u"010"_s}));
    EXPECT_EQ(valeurs(u"S21.G00.78.004"_s), (QStringList{montants[0], montants[2], montants[4]}));

    // Every contract is part of the declaration, as the window shows it.
    const TMariaDBParametres s = sup.Parametres();
    TServiceQelPaieCT::DefinirRepertoireAssemblies(CheminEssai("REPERTOIRE_ASSEMBLIES_DSN"));
    TCabinet cabinet;
    TCollaborateur collaborateur;
    const auto service = TServiceQelPaieCT::CreateMySql(
        {}, false, false, s.Hote + u':' + QString::number(s.Port), commune.Nom(), dsn.Nom(), s.Utilisateur,
        s.MotDePasse, {}, {}, &cabinet, &collaborateur, u"1"_s);
    const auto dsns = service->RecupDsnDossiersAnnee(2024);
    ASSERT_EQ(dsns->Count(), 1);
    const auto contrats = service->RecupDeclarationContratsParDsnId(dsns->Items(0)->Id());
    ASSERT_EQ(contrats->Count(), 3);
    for (const TDeclarationContrat *ct : *contrats)
        EXPECT_TRUE(ct->Inclure()) << ct->ContratId();

    // Each employee's year remuneration, as the dashboard prints it from these declarations (which hold
    // no employee records): named as declared, with the month's gross, taxable net and net paid of his
    // payslip.
    const auto etabs = service->RecupEtablissements();
    ASSERT_EQ(etabs->Count(), 1);
    const QHash<qint64, QString> noms{{1, u"MARTIN Anne"_s}, {2, u"DURAND Paul"_s}, {3, u"ROUX Léa"_s}};
    for (const TDeclarationContrat *ct : *contrats) {
        const QString texte =
            TextePdf(service->CreerEditionRemunerationAnnuelle(*etabs->Items(0), ct->SalarieId(), 2024));
        EXPECT_TRUE(texte.contains(u"Salarié : "_s + noms.value(ct->SalarieId()))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(u"02/2024 29/02/2024"_s)) << texte.toStdString();
        for (const QString &a : std::as_const(attendus))
            if (a.section(u'|', 0, 0).toLongLong() == ct->ContratId()) {
                // Printed the French way, thousands grouped: "2 250,00".
                const auto montant = [&a](int I) {
                    return QLocale(QLocale::French)
                        .toString(a.section(u'|', I, I).toDouble(), 'f', 2)
                        .replace(QChar(0x202F), u' ');
                };
                // The PDF's text gives the row's month and date before its amounts, apart.
                const QString ligne = u"%1 %2 %3"_s.arg(montant(3), montant(2), montant(1));
                EXPECT_TRUE(texte.contains(ligne)) << ligne.toStdString() << " missing from\n"
                                                   << texte.toStdString();
            }
    }
}

// A monthly declaration declares what the establishment owes the URSSAF for the month, from its
// payslips' social-security lines (items 2001 to 2999): one aggregated contribution per code and base
// qualifier, summing the bases and the employee's plus employer's amounts of the establishment's
// payslips of the month (not another establishment's, nor a regularisation's, nor the pension's line),
// the slip's total and the payment to the establishment's URSSAF of that total. An establishment
// without an URSSAF membership gets no slip, and the control refuses its declaration as blocking; an
// URSSAF item without a contribution code leaves the declaration unbuilt with the item named.
TEST(Production, AMonthlyDeclarationPaysTheUrssafWhatThePayslipsOwe)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(paie, u"DB_PAIE.STRUCT"_s);
    Executer(paie,
             u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC, "
             "ETAB_APE) VALUES (1, 'E1', 'Atelier', '987654321', '00011', '6920Z'), (2, 'E2', 'Agence', "
             "'987654321', '00021', '6920Z'), (3, 'E3', 'Dépôt', '987654321', '00031', '6920Z')"_s);
    Executer(paie, u"INSERT INTO ORGANISME (ORG_ID, ORG_CODE, ORG_LIBELLE, ORG_TYPE, ORG_SIRET) VALUES "
                   "(1, 'URSSAF69', 'URSSAF Rhône-Alpes', '14', '79446390000012'), (2, 'AGIRC', 'Retraite', "
                   "'1', '')"_s);
    Executer(paie, u"INSERT INTO ADHESION (ADH_ID, ORG_ID) VALUES (1, 2), (2, 1)"_s);
    Executer(paie, u"INSERT INTO ADHESION_ETAB (ADH_ID, ETAB_ID) VALUES (1, 1), (1, 2), (2, 1), (2, 3)"_s);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_TITRE, SAL_NIR, "
                   "SAL_DATE_NAISSANCE) VALUES (1, 'MARTIN', 'Anne', 'Mme', '2800175123456', '19800117'), "
                   "(2, 'DURAND', 'Paul', 'M.', '1850275123457', '19850203'), "
                   "(3, 'ROUX', 'Léa', 'Mme', '2900175123458', '19900101'), "
                   "(4, 'PETIT', 'Marc', 'M.', '1850275123459', '19850203')"_s);
    Executer(paie, u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_NUM_CONTRAT, CTT_DATE_ENTREE, "
                   "CTT_DATE_SORTIE, CTT_NATURE_CONTRAT) VALUES (10, 1, 1, 'C1', '20200101', '', '01'), "
                   "(11, 2, 1, 'C2', '20200101', '', '01'), (12, 3, 2, 'C3', '20200101', '', '01'), "
                   "(13, 4, 3, 'C4', '20200101', '', '01')"_s);
    // February: contract 10 under the ceiling with the general reduction and the pension; contract 11
    // above the ceiling, and his regularisation of January; contract 12 of the establishment without
    // URSSAF; contract 13 with an item the slip has no code for.
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL) "
                   "VALUES (1, 10, '20240201', '20240229', NULL), (2, 11, '20240201', '20240229', NULL), "
                   "(3, 11, '20240201', '20240229', '202401'), (4, 12, '20240201', '20240229', NULL), "
                   "(5, 13, '20240201', '20240229', NULL)"_s);
    Executer(
        paie,
        u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_5, LB_R_MT_6) "
        "VALUES (1, 100, 151.67, 13.1866, 2000, 0, 0), (1, 2100, 2000, 0.4, 8, 2.02, 40.4), "
        "(1, 2200, 2000, 6.9, 138, 8.55, 171), (1, 2561, 2000, 0, 0, -20, -400), "
        "(1, 3110, 2000, 3.15, 63, 4.72, 94.4), "
        "(2, 100, 151.67, 29.6697, 4500, 0, 0), (2, 2100, 4500, 0.4, 18, 2.02, 90.9), "
        "(2, 2200, 3864, 6.9, 266.62, 8.55, 330.37), (3, 2100, 100, 0.4, 0.4, 2.02, 2.02), "
        "(4, 100, 151.67, 11.8679, 1800, 0, 0), (4, 2100, 1800, 0.4, 7.2, 2.02, 36.36), "
        "(5, 100, 151.67, 11.8679, 1800, 0, 0), (5, 2300, 1800, 0, 0, 0.3, 5.4)"_s);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSD_ID, ETAB_ID, CTT_ID, DSD_I_ETAT, DSD_PERIODE, "
                   "DSD_NATURE, DSD_TYPE, DSD_CHAMP) VALUES (1, 1, 0, 10, '202402', '01', '01', '01'), "
                   "(2, 2, 0, 10, '202402', '01', '01', '01'), (3, 3, 0, 10, '202402', '01', '01', '01')"_s);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    TBilanProduction calcul;
    production.TraiterDossier(QString(), 5, calcul);
    EXPECT_EQ(calcul.DsnCalculees, 2) << calcul.Erreurs.join(u'\n').toStdString();
    const QStringList etats =
        Lignes(paie, u"SELECT DSD_ID, DSD_I_ETAT, DSN_ID, COALESCE(DSD_MEMO_COMMENTAIRE, "
                     "'') FROM DONNEES_SUPERVISEUR_DSN ORDER BY DSD_ID"_s);
    ASSERT_EQ(etats.size(), 3);
    EXPECT_TRUE(etats[0].startsWith(u"1|30|"_s)) << etats[0].toStdString();
    EXPECT_TRUE(etats[1].startsWith(u"2|40|"_s)) << etats[1].toStdString();
    EXPECT_EQ(Lignes(dsn, u"SELECT SEGMENTCDC, TYPEMSG, MSG LIKE '%aucun bordereau de cotisations%' FROM "
                          "RESULTATCTRL WHERE DSNID = %1"_s.arg(etats[1].section(u'|', 2, 2))),
              QStringList{u"S21.G00.22|0|1"_s});
    EXPECT_TRUE(etats[2].startsWith(u"3|20|0|"_s) && etats[2].contains(u"rubrique de cotisation 2300"_s))
        << etats[2].toStdString();

    Executer(paie, u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = 60 WHERE DSD_ID = 1"_s);
    TBilanProduction depot;
    production.TraiterDossier(QString(), 5, depot);
    ASSERT_EQ(depot.DsnGenerees, 1) << depot.Erreurs.join(u'\n').toStdString();
    const QStringList fichier = LignesFichier(
        Lignes(paie, u"SELECT DSD_MEMO_COMMENTAIRE FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_ID = 1"_s)
            .value(0));
    QStringList urssaf;
    for (const QString &l : fichier)
        if (l.startsWith(u"S21.G00.20"_s) || l.startsWith(u"S21.G00.22"_s) || l.startsWith(u"S21.G00.23"_s))
            urssaf << l;
    // 100/920: 2000 + 4500, 8 + 40.40 + 18 + 90.90; 100/921: 2000 + 3864, 138 + 171 + 266.62 + 330.37;
    // the reduction 668 without a rate, -400; in all 663.29.
    const QStringList attendu{u"S21.G00.20.001,'79446390000012'"_s,
                              u"S21.G00.20.005,'663.29'"_s,
                              u"S21.G00.20.006,'01022024'"_s,
                              u"S21.G00.20.007,'29022024'"_s,
                              u"S21.G00.20.010,'05'"_s,
                              u"S21.G00.22.001,'79446390000012'"_s,
                              u"S21.G00.22.003,'01022024'"_s,
                              u"S21.G00.22.004,'29022024'"_s,
                              u"S21.G00.22.005,'663.29'"_s,
                              u"S21.G00.23.001,'100'"_s,
                              u"S21.G00.23.002,'920'"_s,
                              u"S21.G00.23.003,'2.42'"_s,
                              u"S21.G00.23.004,'6500.00'"_s,
                              u"S21.G00.23.005,'157.30'"_s,
                              u"S21.G00.23.001,'100'"_s,
                              u"S21.G00.23.002,'921'"_s,
                              u"S21.G00.23.003,'15.45'"_s,
                              u"S21.G00.23.004,'5864.00'"_s,
                              u"S21.G00.23.005,'905.99'"_s,
                              u"S21.G00.23.001,'668'"_s,
                              u"S21.G00.23.002,'921'"_s,
                              u"S21.G00.23.004,'2000.00'"_s,
                              u"S21.G00.23.005,'-400.00'"_s};
    EXPECT_EQ(urssaf.join(u'\n').toStdString(), attendu.join(u'\n').toStdString());
    // The payslips' own sum of the establishment's month.
    EXPECT_EQ(Lignes(paie,
                     u"SELECT FORMAT(SUM(l.LB_R_MT_3 + l.LB_R_MT_6), 2) FROM LIGNE_BULLETIN l JOIN BULLETIN "
                     "b ON b.BUL_ID = l.BUL_ID JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID WHERE c.ETAB_ID = 1 "
                     "AND b.BUL_PERIODE_REGUL IS NULL AND l.RUB_ID BETWEEN 2001 AND 2999"_s),
              QStringList{u"663.29"_s});
}

// A joiner entered in the course of a month is paid his days under contract that month, then the
// contract's full month from the next one on (not the entry month's part again); his year's figures
// carry on from his earlier contract of the year, and start again in the new year; the month after
// the entry keeps the entry month's leave, rolled into the new period.
TEST(Production, AJoinerIsPaidTheFullMonthAfterHisEntry)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(paie, u"DB_PAIE.STRUCT"_s);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES (1, 'BERTRAND', "
                   "'Luc')"_s);
    // His first contract of the year ended in September; the second starts on 10 December.
    Executer(paie, u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
                   "CTT_R_NB_HEURES, CTT_I_ETAT) VALUES (9, 1, 1, '20260101', '20260930', 151.67, 100), "
                   "(10, 1, 1, '20261210', '', 151.67, 10)"_s);
    Executer(paie,
             u"INSERT INTO SALAIRE_DE_BASE (CTT_ID, SDB_DATE_DEB, SDB_R_MT_SAL) VALUES (10, '20261210', "
             "2100)"_s);
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 9, "
                   "'20260901', '20260930')"_s);
    Executer(
        paie,
        u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, "
        "LB_R_MT_5, LB_R_MT_6, LB_R_MT_7) VALUES (1, 100, 151.67, 13.1866, 2000, 0, 0, 0, 0), "
        "(1, 3010, 2000, 3.15, 63, 0, 4.72, 94.4, 0), (1, 9950, 151.67, 3864, 2000, 63, 1937, 94.4, 1937), "
        "(1, 9951, 1365.03, 34776, 18000, 567, 17433, 849.6, 0)"_s);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    const auto calculer = [&](const QString &Periode) {
        CalculerMois(sup, paie, production, Periode, {10});
        return Lignes(paie, u"SELECT l.RUB_ID, FORMAT(l.LB_R_MT_1, 2, 'en_US'), FORMAT(l.LB_R_MT_3, 2, "
                            "'en_US') FROM BULLETIN b JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE "
                            "b.CTT_ID = 10 AND b.BUL_DATE_DEB = CONCAT('%1', '01') AND l.RUB_ID IN (100, "
                            "9951, 9953, 9973) ORDER BY l.RUB_ID"_s.arg(Periode));
    };
    // December: 22 days of 31, 107.64 h and 1,490.32; the year's figures with September's.
    EXPECT_EQ(calculer(u"202612"_s),
              (QStringList{u"100|107.64|1,490.32"_s, u"9951|1,472.67|19,490.32"_s, u"9973|1.48|0.00"_s}));
    // January: the full month; a new year; the leave of December now the last complete period's.
    EXPECT_EQ(calculer(u"202701"_s), (QStringList{u"100|151.67|2,100.00"_s, u"9951|151.67|2,100.00"_s,
                                                  u"9953|1.48|0.00"_s, u"9973|2.08|0.00"_s}));
    // February repeats January's full month.
    EXPECT_EQ(calculer(u"202702"_s), (QStringList{u"100|151.67|2,100.00"_s, u"9951|303.34|4,200.00"_s,
                                                  u"9953|1.48|0.00"_s, u"9973|4.16|0.00"_s}));
}

// A hire's first payslip is calculated from the contract (no earlier payslip to repeat): the base salary
// and hours in proportion to the days under contract, the contributions at the rates of the dossier's
// latest payslip with the sign of its amounts, the totals, taxable net, net and footer from them, the
// leave acquired and the day cost in proportion; figures checked against a hand computation.
TEST(Production, AHiresFirstPayslipIsCalculatedFromTheContract)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(paie, u"DB_PAIE.STRUCT"_s);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_CODE_POSTAL, SAL_VILLE) "
                   "VALUES (1, 'MARTIN', 'Anne', '75010', 'Paris'), (2, 'ROUX', 'Léa', '69003', 'Lyon')"_s);
    Executer(paie,
             u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_R_NB_HEURES, CTT_I_ETAT) "
             "VALUES (10, 1, 1, '20200101', 151.67, 100), (12, 2, 1, '20240211', 151.67, 10)"_s);
    Executer(paie,
             u"INSERT INTO SALAIRE_DE_BASE (CTT_ID, SDB_DATE_DEB, SDB_R_MT_SAL) VALUES (12, '20240211', "
             "2100), (12, '20240401', 2500)"_s);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES "
                   "('202402', 12, 0)"_s);
    // The dossier's January payslip: gross 2000, pension 3.15 % and 4.72 %, a reduction of 10 % of the
    // employer's, a taxable net 20 above the net, a day cost of 92.29.
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 10, "
                   "'20240101', '20240131')"_s);
    Executer(paie,
             u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
             "LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, LB_R_MT_10) VALUES "
             "(1, 100, 'Salaire de base', 151.67, 13.1866, 2000, 0, 0, 0, 0, 0, 0), "
             "(1, 2000, 'Salaire brut', 151.67, 0, 2000, 0, 0, 0, 0, 0, 0), "
             "(1, 3010, 'Retraite', 2000, 3.15, 63, 0, 4.72, 94.4, 0, 0, 0), "
             "(1, 2561, 'Réduction', 2000, 0, 0, 0, -10, -200, 0, 0.1, 0), "
             "(1, 5100, 'Net imposable', 0, 0, 1957, 0, 0, 0, 0, 0, 0), "
             "(1, 9008, 'Coût', 0, 0, 0, 0, 0, 0, 0, 0, 92.29), "
             "(1, 9950, 'Net à payer', 151.67, 3864, 2000, 63, 1957, -105.6, 1937, 1937, 0)"_s);
    // The model's contributions under their headings of the simplified payslip.
    Executer(paie, u"UPDATE LIGNE_BULLETIN SET LB_I_CODE_CLARIFIE = IF(RUB_ID = 3010, 151, 293) WHERE RUB_ID "
                   "IN (3010, 2561)"_s);
    Executer(sup, u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_BULLETIN_A_CALCULER) VALUES (5, "
                  "'202402', 1)"_s);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    TBilanProduction bilan;
    production.TraiterDossier(QString(), 5, bilan);
    ASSERT_EQ(bilan.BulletinsCalcules, 1) << bilan.Erreurs.join(u'\n').toStdString();
    // Each line the simplified payslip prints keeps or gets its heading: the pay line and the gross, the
    // model's contributions, and the total of contributions.
    EXPECT_EQ(Lignes(paie, u"SELECT l.RUB_ID, l.LB_I_CODE_CLARIFIE FROM LIGNE_BULLETIN l JOIN BULLETIN b ON "
                           "b.BUL_ID = l.BUL_ID WHERE b.CTT_ID = 12 AND l.LB_I_CODE_CLARIFIE <> 0 ORDER BY "
                           "l.RUB_ID"_s),
              (QStringList{u"100|1"_s, u"2000|30"_s, u"2561|293"_s, u"3010|151"_s, u"5000|299"_s}));
    EXPECT_EQ(Lignes(paie, u"SELECT d.DSB_I_BUL_ETAT, b.CTT_ID, b.BUL_DATE_DEB, b.BUL_DATE_FIN, "
                           "b.BUL_NOM_PRENOM_SAL, b.BUL_ADR3_SAL FROM DONNEES_SUPERVISEUR_BULLETIN d JOIN "
                           "BULLETIN b ON b.BUL_ID = d.BUL_ID"_s),
              QStringList{u"4|12|20240201|20240229|ROUX Léa|69003 Lyon"_s});
    // 19 days of 29 under contract: gross 2100 x 19 / 29 = 1375.86, hours 99.37; pension 43.34 and
    // 64.94; reduction -137.59 at the model's rate, more than the employer's 64.94 it is taken from: it
    // stops there, the employer's total at nil; net 1375.86 - 43.34 = 1332.52; taxable net 1332.52 + 20 x
    // 1375.86 / 2000
    // = 1346.28; ceiling 3864 x 19 / 29 = 2531.59; day cost 92.29 x 1375.86 / 2000 = 63.49; leave
    // 2.08 x 19 / 29 = 1.36 days.
    const auto f = [](const QString &Colonne) { return u"FORMAT(l.%1, 2, 'en_US')"_s.arg(Colonne); };
    EXPECT_EQ(Lignes(paie, u"SELECT l.RUB_ID, %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM LIGNE_BULLETIN l JOIN "
                           "BULLETIN b ON b.BUL_ID = l.BUL_ID WHERE b.CTT_ID = 12 ORDER BY l.RUB_ID"_s.arg(
                               f(u"LB_R_MT_1"_s), f(u"LB_R_MT_2"_s), f(u"LB_R_MT_3"_s), f(u"LB_R_MT_4"_s),
                               f(u"LB_R_MT_5"_s), f(u"LB_R_MT_6"_s), f(u"LB_R_MT_7"_s), f(u"LB_R_MT_8"_s),
                               f(u"LB_R_MT_10"_s))),
              (QStringList{u"100|99.37|13.85|1,375.86|0.00|0.00|0.00|0.00|0.00|0.00"_s,
                           u"2000|99.37|0.00|1,375.86|0.00|0.00|0.00|0.00|0.00|0.00"_s,
                           u"2561|1,375.86|0.00|0.00|0.00|-10.00|-64.94|0.00|0.10|0.00"_s,
                           u"3010|1,375.86|3.15|43.34|0.00|4.72|64.94|0.00|0.00|0.00"_s,
                           u"5000|0.00|0.00|43.34|0.00|0.00|0.00|0.00|0.00|0.00"_s,
                           u"5100|0.00|0.00|1,346.28|0.00|0.00|0.00|0.00|0.00|0.00"_s,
                           u"9008|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|63.49"_s,
                           u"9950|99.37|2,531.59|1,375.86|43.34|1,346.28|0.00|1,332.52|1,332.52|0.00"_s,
                           u"9951|99.37|2,531.59|1,375.86|43.34|1,346.28|0.00|0.00|0.00|0.00"_s,
                           u"9973|1.36|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"_s}));
}

// A hire's general reduction: the model's coefficient is for the model's gross; the hire's is worked
// out for the hire's own gross and minimum-wage base.
TEST(Production, AHiresGeneralReductionIsWorkedOutForItsGross)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(paie, u"DB_PAIE.STRUCT"_s);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE) VALUES (1, 'MARTIN'), (2, 'ROUX')"_s);
    Executer(paie,
             u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_R_NB_HEURES, CTT_I_ETAT) "
             "VALUES (10, 1, 1, '20200101', 151.67, 100), (12, 2, 1, '20240211', 151.67, 10)"_s);
    Executer(paie, u"INSERT INTO SALAIRE_DE_BASE (CTT_ID, SDB_DATE_DEB, SDB_R_MT_SAL) VALUES (12, "
                   "'20240211', 2100)"_s);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES "
                   "('202402', 12, 0)"_s);
    // The model: gross 2000, minimum-wage base 1801.84, coefficient 0.3194 / 0.6 x (1.6 x 1801.84 / 2000
    // - 1) = 0.2350; an employer's contribution of 30 %, which the reduction is taken from.
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 10, "
                   "'20240101', '20240131')"_s);
    Executer(paie,
             u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_3, LB_R_MT_5, LB_R_MT_6, "
             "LB_R_MT_8, LB_R_MT_9) VALUES (1, 100, 151.67, 2000, 0, 0, 0, 0), (1, 2000, 151.67, 2000, "
             "0, 0, 0, 0), (1, 2100, 2000, 0, 30, 600, 0, 0), (1, 2561, 2000, 0, -23.5, -470, 0.235, 0), "
             "(1, 7561, 0, 0, 0, 1801.84, 0, 2000), (1, 9950, 151.67, 2000, 0, 130, 0, 0)"_s);
    const TBilanProduction bilan = CalculerFevrier(sup, commune, paie, dsn);
    ASSERT_EQ(bilan.BulletinsCalcules, 1) << bilan.Erreurs.join(u'\n').toStdString();
    // 19 days of 29: gross 2100 x 19 / 29 = 1375.86, base 1801.84 x 19 / 29 = 1180.52; coefficient
    // 0.3194 / 0.6 x (1.6 x 1180.52 / 1375.86 - 1) = 0.1985, reduction -(1375.86 x 0.1985) = -273.11;
    // employer's 1375.86 x 30 % - 273.11 = 139.65.
    EXPECT_EQ(Lignes(paie,
                     u"SELECT l.RUB_ID, FORMAT(l.LB_R_MT_1, 2, 'en_US'), FORMAT(l.LB_R_MT_5, 2, "
                     "'en_US'), FORMAT(l.LB_R_MT_6, 2, 'en_US'), FORMAT(l.LB_R_MT_8, 4, 'en_US'), "
                     "FORMAT(l.LB_R_MT_9, 2, 'en_US') FROM LIGNE_BULLETIN l JOIN BULLETIN b ON b.BUL_ID "
                     "= l.BUL_ID WHERE b.CTT_ID = 12 AND l.RUB_ID IN (2561, 5000, 7561) ORDER BY "
                     "l.RUB_ID"_s)
                  .join(u'\n')
                  .toStdString(),
              "2561|1,375.86|-19.85|-273.11|0.1985|0.00\n5000|0.00|0.00|139.65|0.0000|0.00\n"
              "7561|0.00|0.00|1,180.52|0.0000|1,375.86");
}

// A request of the month built and controlled by one pass, with each statement of every session refused,
// each commit refused and the link cut before each statement: the declaration and its tracking record
// are whole before or whole after, or the record says the failure (state 20 and its reason, the
// declaration absent); what was left to do, the next pass does.
TEST(Production, ADeclarationsCalculationIsWholeOrSaidWhateverStepFails)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    CreerAtelier(sup, paie);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_TITRE, "
                   "SAL_NIR, SAL_DATE_NAISSANCE) VALUES (1, '00001', 'MARTIN', 'Anne', 'Mme', "
                   "'2800175123456', '19800117')"_s);
    Executer(paie, u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_NUM_CONTRAT, CTT_DATE_ENTREE, "
                   "CTT_DATE_SORTIE, CTT_NATURE_CONTRAT, CTT_LIBELLE_EMPLOI, CTT_I_ETAT) VALUES (10, 1, 1, "
                   "'C1', '20200101', '', '01', 'Comptable', 40)"_s);
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL, "
                   "BUL_NOM_PRENOM_SAL) VALUES (1, 10, '20240201', '20240229', '20240229', 'MARTIN Anne')"_s);
    Executer(paie, u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_R_MT_5) VALUES "
                   "(1, 100, 'Salaire de base', 2000, 0), (1, 2000, 'Salaire brut', 2000, 0), "
                   "(1, 2100, 'Sécurité sociale', 8, 2.02), (1, 3010, 'Retraite', 440, 0), "
                   "(1, 9950, 'Net à payer', 0, 1560)"_s);
    AdhererUrssaf(paie, 1);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, DSB_I_BUL_ETAT) "
                   "VALUES ('202402', 10, 1, 4)"_s);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    // The component makes its tables when it connects: they exist before every run.
    production.ServiceDossier(QString());

    TMariaDBConnexion cnxPaie, cnxSup, cnxDsn;
    cnxPaie.Connecter(paie.Parametres());
    cnxSup.Connecter(sup.Parametres());
    cnxDsn.Connecter(dsn.Parametres());
    QStringList tablesDsn, clesDsn;
    {
        TMariaDBResultat r(
            cnxDsn, u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"_s,
            true);
        while (r.Suivant())
            tablesDsn << r.Texte(0);
    }
    // The keys and the links are left out of the digests: an undone insert still uses up its key.
    {
        TMariaDBResultat r(
            cnxDsn,
            u"SELECT DISTINCT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
            "DATABASE() AND COLUMN_NAME LIKE '%ID'"_s,
            true);
        while (r.Suivant())
            clesDsn << r.Texte(0);
    }
    ASSERT_FALSE(tablesDsn.isEmpty());
    QStringList vidages;
    for (const QString &t : std::as_const(tablesDsn))
        vidages << u"DELETE FROM `%1`"_s.arg(t);
    const QString videDsn = vidages.join(u"; "_s);
    const auto suivi = [&] {
        return Lignes(paie, u"SELECT DSD_I_ETAT, DSN_ID, COALESCE(DSD_MEMO_COMMENTAIRE, '') FROM "
                            "DONNEES_SUPERVISEUR_DSN WHERE DSD_ID = 1"_s)
            .value(0)
            .split(u'|');
    };
    const auto declarations = [&] { return Lignes(dsn, u"SELECT `Id` FROM `DSN`"_s); };

    ConduitePannes::TRoute route;
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    route.Preparer = [&] {
        // Emptied in one round trip (the keys left out of the digests need no reset).
        cnxDsn.Executer(videDsn);
        cnxPaie.Executer(u"DELETE FROM DONNEES_SUPERVISEUR_DSN"_s);
        cnxPaie.Executer(u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSD_ID, ETAB_ID, DSD_I_ETAT, DSD_PERIODE, "
                         "DSD_NATURE, DSD_TYPE, DSD_CHAMP) VALUES (1, 1, 10, '202402', '01', '01', '01')"_s);
        cnxSup.Executer(u"DELETE FROM AVANCEMENT_DOSSIER"_s);
        cnxSup.Executer(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_BULLETIN_A_CALCULER, "
                        "AD_DSN_A_CALCULER, AD_DSN_A_GENERER) VALUES (5, '202402', 0, 1, 0)"_s);
    };
    route.Rouler = [&] {
        TBilanProduction bilan;
        production.TraiterDossier(QString(), 5, bilan);
        // The pass's failures are its log's lines.
        if (!bilan.Erreurs.isEmpty())
            throw std::runtime_error(bilan.Erreurs.join(u'\n').toStdString());
        return bilan.DsnCalculees == 1;
    };
    route.Empreintes = [&] {
        ConduitePannes::TEmpreintes e =
            ConduitePannes::EmpreintesMariaDB(dsn.Parametres(), tablesDsn, clesDsn);
        e.insert(ConduitePannes::EmpreintesMariaDB(paie.Parametres(), {u"DONNEES_SUPERVISEUR_DSN"_s},
                                                   {u"DSN_ID"_s}));
        e.insert(
            ConduitePannes::EmpreintesMariaDB(sup.Parametres(), {u"AVANCEMENT_DOSSIER"_s}, {u"AD_ID"_s}));
        return e;
    };
    route.TransactionsOuvertes = [&] {
        return ConduitePannes::VerrousRestes(dsn.Parametres(), tablesDsn) +
               ConduitePannes::VerrousRestes(paie.Parametres(), {u"DONNEES_SUPERVISEUR_DSN"_s}) +
               ConduitePannes::VerrousRestes(sup.Parametres(), {u"AVANCEMENT_DOSSIER"_s});
    };
    // Two bases no transaction holds together. A declaration that could not be built, or whose block
    // the common base's commit failed after the dossier's: the record says so with the reason, nothing of
    // the declaration is stored, and the user's new request (state 10 again) is built by the next pass.
    // A progress row not brought up to date: said, and the next pass does it.
    route.EtatDit = [&](const QString &Erreur, const ConduitePannes::TEmpreintes &,
                        const ConduitePannes::TEmpreintes &, const ConduitePannes::TEmpreintes &Apres) {
        const QStringList s = suivi();
        if (s.value(0) == u"20"_s) {
            if (s.value(2).isEmpty() || !declarations().isEmpty() || !Erreur.contains(s.value(2)))
                return false;
            cnxPaie.Executer(u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = 10 WHERE DSD_ID = 1"_s);
        } else if (!Erreur.contains(u"le suivi d'avancement du dossier n'est pas à jour"_s)) {
            return false;
        }
        TBilanProduction bilan;
        production.TraiterDossier(QString(), 5, bilan);
        ConduitePannes::TEmpreintes etat = route.Empreintes();
        ConduitePannes::TEmpreintes attendu = Apres;
        // A declaration deleted after its commit leaves the copies of the dossier's company and
        // establishment its build wrote, and the URSSAF fund with the establishment's contract that the
        // next declarations share, as a declaration a request made again replaces does.
        if (Erreur.contains(u"La déclaration construite est supprimée"_s))
            for (const QString &t : {u"entreprise"_s, u"etablissement"_s, u"etablissementadresse"_s,
                                     u"caisse"_s, u"contratcaisse"_s}) {
                etat.remove(t);
                attendu.remove(t);
            }
        return bilan.Erreurs.isEmpty() && etat == attendu;
    };
    // The next pass over a record left as it was builds the declaration once: no other declaration is
    // left behind by the failed run.
    route.SauverApres = [&]() -> QString {
        const QStringList s = suivi();
        if (s.value(1).toLongLong() > 0 && declarations() != QStringList{s.value(1)})
            return u"déclarations stockées %1 pour le suivi qui nomme %2"_s.arg(declarations().join(u", "_s),
                                                                                s.value(1));
        if (s.value(1).toLongLong() == 0 && !declarations().isEmpty())
            return u"déclarations %1 stockées qu'aucun suivi ne nomme"_s.arg(declarations().join(u", "_s));
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    // The build's block on the DSN component's two sessions, the record, the control's block, the
    // progress row's two.
    EXPECT_GE(rendu.Etapes, 60);
    EXPECT_GE(rendu.Validations, 5);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

namespace {

// The leaver's dossier: contract 10 leaves at the end of February, contract 11 stays; their January
// payslips repeated for February by the next pass (the leave in progress, 0.92 days in January, 3 with
// February's 2.08), the progress row asking for February's.
void DossierDuPartant(const ServeurMariaDB::BaseTemporaire &Sup, const ServeurMariaDB::BaseTemporaire &Paie)
{
    Creer(Sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(Paie, u"DB_PAIE.STRUCT"_s);
    Executer(Paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE) VALUES (1, 'DUBOIS'), (2, 'DURAND')"_s);
    Executer(Paie,
             u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
             "CTT_MOTIF_FIN, CTT_I_ETAT) VALUES (10, 1, 1, '20200101', '20240229', '059', 10), (11, 2, 1, "
             "'20200101', '', '', 10)"_s);
    Executer(Paie, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES "
                   "('202402', 10, 0), ('202402', 11, 0)"_s);
    // January's payslips: gross 2000, social security up to the ceiling of 2500 at 6.9 % and 8.55 %,
    // pension 3.15 % and 4.72 %, a reduction of 10 % of the employer's, health 1.1 % each (the
    // employer's taxable: taxable net 22 above the net), day costs 92.29; 6 days left of the period N
    // and 3 of the one in progress.
    Executer(Paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 10, "
                   "'20240101', '20240131'), (2, 11, '20240101', '20240131')"_s);
    for (const char *bul : {"1", "2"})
        Executer(Paie, u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                       "LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, LB_R_MT_10) VALUES "
                       "(%1, 100, 'Salaire de base', 151.67, 13.1866, 2000, 0, 0, 0, 0, 0, 0), "
                       "(%1, 2000, 'Salaire brut', 151.67, 0, 2000, 0, 0, 0, 0, 0, 0), "
                       "(%1, 2200, 'SS plafonnée', 2000, 6.9, 138, 0, 8.55, 171, 0, 0, 0), "
                       "(%1, 2561, 'Réduction', 2000, 0, 0, 0, -10, -200, 0, 0.1, 0), "
                       "(%1, 3110, 'Retraite', 2000, 3.15, 63, 0, 4.72, 94.4, 0, 0, 0), "
                       "(%1, 4850, 'Mutuelle', 2000, 1.1, 22, 0, 1.1, 22, 0, 0, 0), "
                       "(%1, 5000, 'Total des retenues', 0, 0, 223, 0, 0, 87.4, 0, 0, 0), "
                       "(%1, 5100, 'Net imposable', 0, 0, 1799, 0, 0, 0, 0, 0, 0), "
                       "(%1, 9007, 'Coût', 0, 0, 0, 0, 0, 0, 0, 0, 92.29), "
                       "(%1, 9008, 'Coût', 0, 0, 0, 0, 0, 0, 0, 0, 92.29), "
                       "(%1, 9950, 'Net à payer', 151.67, 2500, 2000, 223, 1799, 87.4, 1777, 1777, 0), "
                       "(%1, 9951, 'Cumuls', 151.67, 2500, 2000, 223, 1799, 87.4, 0, 0, 0), "
                       "(%1, 9953, 'Congés payés N', 25, 19, 0, 0, 0, 0, 0, 0, 0), "
                       "(%1, 9973, 'Congés payés en cours', 0.92, 0, 0, 0, 0, 0, 0, 0, 0)"_s.arg(
                           QString::fromLatin1(bul)));
    Executer(Sup, u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_BULLETIN_A_CALCULER) VALUES (5, "
                  "'202402', 1)"_s);
}

} // namespace

// A contract leaving in the month gets its final settlement on the payslip calculated for it: the leave
// left of each period paid at its day cost, the contributions on the new gross at the payslip's rates,
// the totals, net and year's figures following, and the counters at nil; a contract that stays keeps the
// repeated lines.
TEST(Production, ALeaversPayslipPaysTheLeaveLeft)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    DossierDuPartant(sup, paie);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    TBilanProduction bilan;
    production.TraiterDossier(QString(), 5, bilan);
    ASSERT_EQ(bilan.BulletinsCalcules, 2) << bilan.Erreurs.join(u'\n').toStdString();
    // Compensation 6 x 92.29 = 553.74 and 3 x 92.29 = 276.87: gross 2000 + 830.61 = 2830.61; social
    // security on the ceiling 2500: 172.50 and 213.75; pension 89.16 and 133.60, health 31.14 and
    // 31.14; the reduction, without the minimum-wage base to work its coefficient out again, keeps its
    // -200; deductions 172.50 + 89.16 + 31.14 = 292.80, employer's 213.75 + 133.60 - 200 + 31.14 =
    // 178.49; net 2830.61 - 292.80 = 2537.81; taxable net 2537.81 + 22 x 2830.61 / 2000 = 2568.95; the
    // year's figures January's plus February's.
    const auto f = [](const QString &Colonne) { return u"FORMAT(l.%1, 2, 'en_US')"_s.arg(Colonne); };
    const QString requete =
        u"SELECT l.RUB_ID, COALESCE(l.LB_LIBELLE, ''), %1, %2, %3, %4, %5, %6, %7 FROM LIGNE_BULLETIN l JOIN "
        "BULLETIN b ON b.BUL_ID = l.BUL_ID WHERE b.CTT_ID = %8 AND b.BUL_DATE_DEB = '20240201' AND l.RUB_ID "
        "NOT "
        "IN (9007, 9008) ORDER BY l.RUB_ID"_s.arg(f(u"LB_R_MT_1"_s), f(u"LB_R_MT_2"_s), f(u"LB_R_MT_3"_s),
                                                  f(u"LB_R_MT_4"_s), f(u"LB_R_MT_5"_s), f(u"LB_R_MT_6"_s),
                                                  f(u"LB_R_MT_7"_s));
    const QStringList depart = Lignes(paie, requete.arg(10));
    EXPECT_EQ(depart,
              (QStringList{
                  u"100|Salaire de base|151.67|13.19|2,000.00|0.00|0.00|0.00|0.00"_s,
                  u"1611|Indemnité compensatrice de congés payés N|6.00|92.29|553.74|0.00|0.00|0.00|0.00"_s,
                  u"1612|Indemnité compensatrice de congés payés en cours|3.00|92.29|276.87|0.00|0.00|0.00|"
                  "0.00"_s,
                  u"2000|Salaire brut|151.67|0.00|2,830.61|0.00|0.00|0.00|0.00"_s,
                  u"2200|SS plafonnée|2,500.00|6.90|172.50|0.00|8.55|213.75|0.00"_s,
                  u"2561|Réduction|2,000.00|0.00|0.00|0.00|-10.00|-200.00|0.00"_s,
                  u"3110|Retraite|2,830.61|3.15|89.16|0.00|4.72|133.60|0.00"_s,
                  u"4850|Mutuelle|2,830.61|1.10|31.14|0.00|1.10|31.14|0.00"_s,
                  u"5000|Total des retenues|0.00|0.00|292.80|0.00|0.00|178.49|0.00"_s,
                  u"5100|Net imposable|0.00|0.00|2,568.95|0.00|0.00|0.00|0.00"_s,
                  u"9950|Net à payer|151.67|2,500.00|2,830.61|292.80|2,568.95|178.49|2,537.81"_s,
                  u"9951|Cumuls|303.34|5,000.00|4,830.61|515.80|4,367.95|265.89|0.00"_s,
                  u"9953|Congés payés N|25.00|25.00|0.00|0.00|0.00|0.00|0.00"_s,
                  u"9973|Congés payés en cours|3.00|3.00|0.00|0.00|0.00|0.00|0.00"_s}))
        << depart.join(u'\n').toStdString();
    // The contract that stays: January's pay repeated, its leave kept.
    const QStringList reste = Lignes(paie, requete.arg(11));
    EXPECT_TRUE(reste.contains(u"9950|Net à payer|151.67|2,500.00|2,000.00|223.00|1,799.00|87.40|1,777.00"_s))
        << reste.join(u'\n').toStdString();
    EXPECT_TRUE(reste.contains(u"9953|Congés payés N|25.00|19.00|0.00|0.00|0.00|0.00|0.00"_s));
    EXPECT_EQ(reste.size(), 12);
}

// The month's payslips calculated by a pass, each statement refused, each commit refused and the link cut
// before each statement: a payslip is stored whole with its lines, the year's figures, the leaver's
// settlement and its tracking row, or not at all (a payslip left half-made would be taken as calculated by
// the next pass, its settlement never made); the next pass completes the month.
TEST(Production, AMonthsPayslipsAreWholeOrAbsentWhateverStepFails)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    DossierDuPartant(sup, paie);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    TMariaDBConnexion cnxPaie, cnxSup;
    cnxPaie.Connecter(paie.Parametres());
    cnxSup.Connecter(sup.Parametres());
    const QStringList tablesPaie{u"BULLETIN"_s, u"LIGNE_BULLETIN"_s, u"DONNEES_SUPERVISEUR_BULLETIN"_s,
                                 u"CONTRAT"_s};

    ConduitePannes::TRoute route;
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    route.Preparer = [&] {
        cnxPaie.Executer(u"DELETE l FROM LIGNE_BULLETIN l JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID WHERE "
                         "b.BUL_DATE_DEB = '20240201'"_s);
        cnxPaie.Executer(u"DELETE FROM BULLETIN WHERE BUL_DATE_DEB = '20240201'"_s);
        cnxPaie.Executer(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET BUL_ID = 0, DSB_I_BUL_ETAT = 0"_s);
        cnxPaie.Executer(u"UPDATE CONTRAT SET CTT_I_ETAT = 10"_s);
        cnxSup.Executer(u"DELETE FROM AVANCEMENT_DOSSIER"_s);
        cnxSup.Executer(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_BULLETIN_A_CALCULER) VALUES "
                        "(5, '202402', 1)"_s);
    };
    route.Rouler = [&] {
        TBilanProduction bilan;
        production.TraiterDossier(QString(), 5, bilan);
        if (!bilan.Erreurs.isEmpty())
            throw std::runtime_error(bilan.Erreurs.join(u'\n').toStdString());
        return bilan.BulletinsCalcules == 2;
    };
    // The keys a rolled back insert used up are left out.
    route.Empreintes = [&] {
        ConduitePannes::TEmpreintes e =
            ConduitePannes::EmpreintesMariaDB(paie.Parametres(), tablesPaie, {u"BUL_ID"_s, u"LB_ID"_s});
        e.insert(
            ConduitePannes::EmpreintesMariaDB(sup.Parametres(), {u"AVANCEMENT_DOSSIER"_s}, {u"AD_ID"_s}));
        return e;
    };
    route.TransactionsOuvertes = [&] {
        return ConduitePannes::VerrousRestes(paie.Parametres(), tablesPaie) +
               ConduitePannes::VerrousRestes(sup.Parametres(), {u"AVANCEMENT_DOSSIER"_s});
    };
    // Each contract's payslip is committed on its own, and the progress row is in the supervisor's base: a
    // failure said after some of them leaves those calculated, and the next pass completes the month to
    // the clean run's state (a payslip left half-made would stay so: taken as calculated, never redone).
    route.EtatDit = [&](const QString &, const ConduitePannes::TEmpreintes &,
                        const ConduitePannes::TEmpreintes &, const ConduitePannes::TEmpreintes &Apres) {
        TBilanProduction bilan;
        production.TraiterDossier(QString(), 5, bilan);
        return bilan.Erreurs.isEmpty() && route.Empreintes() == Apres;
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Validations, 2);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

// The maximum coefficient found again from a payslip's coefficient, and the coefficient on another gross.
TEST(ReductionGenerale, TheMaximumAndTheCoefficientFollowTheGross)
{
    struct Cas
    {
        const char *Nom;
        double Coefficient, Base, Brut, Maximal;
    };
    const Cas maximaux[] = {
        {"2000 on 1801.84", 0.2350, 1801.84, 2000, 0.3194},
        // At or below the base the coefficient is the maximum itself, not the maximum times a share above 1.
        {"at the base", 0.3194, 1801.84, 1801.84, 0.3194},
        {"below the base", 0.3194, 1801.84, 1500, 0.3194},
        {"nil above 1.6 times the base", 0, 1801.84, 2900, -1},
        {"no base", 0.2350, 0, 2000, -1},
    };
    for (const Cas &c : maximaux)
        EXPECT_DOUBLE_EQ(ReductionGenerale::CoefficientMaximal(c.Coefficient, c.Base, c.Brut), c.Maximal)
            << c.Nom;
    const Cas coefficients[] = {
        {"2000", 0.2350, 1801.84, 2000, 0.3194},
        {"2276.87", 0.1417, 1801.84, 2276.87, 0.3194},
        {"bounded to the maximum", 0.3194, 1801.84, 1500, 0.3194},
        {"bounded to nil", 0, 1801.84, 4638.90, 0.3194},
        {"no maximum", 0, 1801.84, 2000, 0},
    };
    for (const Cas &c : coefficients)
        EXPECT_DOUBLE_EQ(ReductionGenerale::Coefficient(c.Maximal, c.Base, c.Brut), c.Coefficient) << c.Nom;
}

// The reduction stops at the employer's contributions it is taken from (the other contribution lines'
// employer's amounts), whatever the coefficient gave; its coefficient and rate stay.
TEST(ReductionGenerale, TheReductionStopsAtTheEmployersContributions)
{
    struct TLigne
    {
        int Rubrique = 0;
        double Mt[11] = {};
    };
    const struct
    {
        const char *Nom;
        double Reduction, Cotisations, Attendu;
    } cas[] = {
        {"low salary: the coefficient's reduction exceeds the contributions", -496.67, 384.21, -384.21},
        {"normal salary: within them", -112.72, 380.5, -112.72},
        {"at the contributions exactly", -250.4, 250.4, -250.4},
        {"no contributions: nothing to reduce", -150, 0, 0},
        {"contributions below nil (another reduction took them): nothing left", -150, -20, 0},
    };
    for (const auto &c : cas) {
        // The contributions on two lines, one on each side of the reduction's item; the pay and the
        // totals (items 100 and 5000) are not contributions.
        QList<TLigne> lignes(5);
        lignes[0].Rubrique = 100;
        lignes[0].Mt[6] = 9999;
        lignes[1].Rubrique = 2100;
        lignes[1].Mt[6] = c.Cotisations - 100;
        lignes[2].Rubrique = ReductionGenerale::Rubrique;
        lignes[2].Mt[5] = -31.94;
        lignes[2].Mt[6] = c.Reduction;
        lignes[2].Mt[8] = 0.3194;
        lignes[3].Rubrique = 3010;
        lignes[3].Mt[6] = 100;
        lignes[4].Rubrique = 5000;
        lignes[4].Mt[6] = 9999;
        EXPECT_EQ(ReductionGenerale::PlafonnerAuxCotisations(lignes), c.Attendu != c.Reduction) << c.Nom;
        EXPECT_DOUBLE_EQ(lignes[2].Mt[6], c.Attendu) << c.Nom;
        EXPECT_FALSE(std::signbit(lignes[2].Mt[6]) && lignes[2].Mt[6] == 0) << c.Nom << ": no -0.00";
        EXPECT_DOUBLE_EQ(lignes[2].Mt[5], -31.94) << c.Nom;
        EXPECT_DOUBLE_EQ(lignes[2].Mt[8], 0.3194) << c.Nom;
    }
}

// A payslip repeated from the month before whose general reduction exceeds the employer's contributions
// (a low salary, as the demo's payslips of about 2 400 and less were seeded): the calculated one takes
// off no more than the contributions, its employer's totals (5000, the footer 9950) at nil and the
// year's figures (9951) following; a payslip whose reduction is within them is repeated as it was.
TEST(Production, ARepeatedPayslipsReductionStopsAtTheEmployersContributions)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    DeuxContrats(sup, paie);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES "
                   "('202701', 10, 0), ('202701', 11, 0)"_s);
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 10, "
                   "'20261201', '20261231'), (2, 11, '20261201', '20261231')"_s);
    // Contract 10: gross 1800, employer's 153.90 + 84.96 = 238.86, reduction -351.58: total -112.72.
    // Contract 11: gross 2600, employer's 222.30 + 122.72 = 345.02, reduction -101.66: total 243.36.
    Executer(paie,
             u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_3, LB_R_MT_5, LB_R_MT_6, "
             "LB_R_MT_8) VALUES (1, 2000, 151.67, 1800, 0, 0, 0), (1, 2100, 1800, 124.2, 8.55, 153.9, 0), "
             "(1, 2561, 1800, 0, -19.53, -351.58, 0.1953), (1, 3010, 1800, 56.7, 4.72, 84.96, 0), "
             "(1, 5000, 0, 180.9, 0, -112.72, 0), (1, 9950, 151.67, 1800, 1619.1, -112.72, 0), "
             "(1, 9951, 1819.96, 21600, 19429.2, -1352.64, 0), "
             "(2, 2000, 151.67, 2600, 0, 0, 0), (2, 2100, 2600, 179.4, 8.55, 222.3, 0), "
             "(2, 2561, 2600, 0, -3.91, -101.66, 0.0391), (2, 3010, 2600, 81.9, 4.72, 122.72, 0), "
             "(2, 5000, 0, 261.3, 0, 243.36, 0), (2, 9950, 151.67, 2600, 2338.7, 243.36, 0), "
             "(2, 9951, 1819.96, 31200, 28064.4, 2920.32, 0)"_s);
    const TBilanProduction bilan = CalculerFevrier(sup, commune, paie, dsn, u"202701"_s);
    ASSERT_EQ(bilan.BulletinsCalcules, 2) << bilan.Erreurs.join(u'\n').toStdString();
    EXPECT_EQ(Lignes(paie, u"SELECT b.CTT_ID, l.RUB_ID, FORMAT(l.LB_R_MT_5, 2, 'en_US'), FORMAT(l.LB_R_MT_6, "
                           "2, 'en_US') FROM BULLETIN b JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE "
                           "b.BUL_DATE_DEB = '20270101' AND l.RUB_ID IN (2561, 5000, 9950, 9951) ORDER BY "
                           "b.CTT_ID, l.RUB_ID"_s),
              (QStringList{u"10|2561|-19.53|-238.86"_s, u"10|5000|0.00|0.00"_s, u"10|9950|1,619.10|0.00"_s,
                           u"10|9951|1,619.10|0.00"_s, u"11|2561|-3.91|-101.66"_s, u"11|5000|0.00|243.36"_s,
                           u"11|9950|2,338.70|243.36"_s, u"11|9951|2,338.70|243.36"_s}));
}

// The general reduction's coefficient falls as the gross rises and is nil from 1.6 times the
// minimum-wage base: a leaver's compensation of paid leave raises the gross, so the coefficient is
// worked out again for the new gross rather than kept.
TEST(Production, ALeaversSettlementRecomputesTheGeneralReduction)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(paie, u"DB_PAIE.STRUCT"_s);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE) VALUES (1, 'DUBOIS'), (2, 'MARTIN')"_s);
    Executer(paie,
             u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
             "CTT_MOTIF_FIN, CTT_I_ETAT) VALUES (10, 1, 1, '20200101', '20240229', '059', 10), (12, 2, 1, "
             "'20200101', '20240229', '059', 10)"_s);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES "
                   "('202402', 10, 0), ('202402', 12, 0)"_s);
    // January's payslips: gross 2000, minimum-wage base 11.88 x 151.67 = 1801.84, reduction coefficient
    // 0.3194 / 0.6 x (1.6 x 1801.84 / 2000 - 1) = 0.2350 (-470), pension 3.15 % and 4.72 %; a day
    // cost of 92.29, DUBOIS with 3 days left, MARTIN with 10.
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 10, "
                   "'20240101', '20240131'), (2, 12, '20240101', '20240131')"_s);
    for (const auto &[bul, pris] : {std::pair{"1", "22"}, std::pair{"2", "15"}})
        Executer(paie, u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                       "LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, LB_R_MT_9, "
                       "LB_R_MT_10) VALUES "
                       "(%1, 100, 'Salaire de base', 151.67, 13.1866, 2000, 0, 0, 0, 0, 0, 0, 0), "
                       "(%1, 2000, 'Salaire brut', 151.67, 0, 2000, 0, 0, 0, 0, 0, 0, 0), "
                       "(%1, 2561, 'Réduction générale', 2000, 0, 0, 0, -23.5, -470, 0, 0.235, 0, 0), "
                       "(%1, 3110, 'Retraite', 2000, 3.15, 63, 0, 4.72, 94.4, 0, 0, 0, 0), "
                       "(%1, 5000, 'Total des retenues', 0, 0, 63, 0, 0, -375.6, 0, 0, 0, 0), "
                       "(%1, 5100, 'Net imposable', 0, 0, 1937, 0, 0, 0, 0, 0, 0, 0), "
                       "(%1, 7561, 'Base réduction', 0, 0, 0, 0, 0, 1801.84, 0, 0, 2000, 0), "
                       "(%1, 7562, 'Salaire versé', 0, 0, 0, 0, 0, 2000, 0, 0, 0, 0), "
                       "(%1, 9007, 'Coût', 0, 0, 0, 0, 0, 0, 0, 0, 0, 92.29), "
                       "(%1, 9950, 'Net à payer', 151.67, 3864, 2000, 63, 1937, -375.6, 1937, 1937, 0, 0), "
                       "(%1, 9951, 'Cumuls', 151.67, 3864, 2000, 63, 1937, -375.6, 0, 0, 0, 0), "
                       "(%1, 9953, 'Congés payés N', 25, %2, 0, 0, 0, 0, 0, 0, 0, 0)"_s.arg(
                           QString::fromLatin1(bul), QString::fromLatin1(pris)));
    const TBilanProduction bilan = CalculerFevrier(sup, commune, paie, dsn);
    ASSERT_EQ(bilan.BulletinsCalcules, 2) << bilan.Erreurs.join(u'\n').toStdString();
    const QString requete =
        u"SELECT l.RUB_ID, FORMAT(l.LB_R_MT_1, 2, 'en_US'), FORMAT(l.LB_R_MT_3, 2, 'en_US'), FORMAT("
        "l.LB_R_MT_5, 2, 'en_US'), FORMAT(l.LB_R_MT_6, 2, 'en_US'), FORMAT(l.LB_R_MT_8, 4, 'en_US'), "
        "FORMAT(l.LB_R_MT_9, 2, 'en_US') FROM LIGNE_BULLETIN l JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID "
        "WHERE b.CTT_ID = %1 AND b.BUL_DATE_DEB = '20240201' AND l.RUB_ID IN (2561, 3110, 5000, 7561, "
        "7562, 9950, 9951) ORDER BY l.RUB_ID"_s;
    struct Cas
    {
        int Contrat;
        QStringList Attendu;
    };
    const Cas cas[] = {
        // 3 x 92.29 = 276.87: gross 2276.87, still under 1.6 x 1801.84 = 2882.94; coefficient 0.3194 /
        // 0.6 x (1.6 x 1801.84 / 2276.87 - 1) = 0.1417, reduction -(2276.87 x 0.1417) = -322.63, more
        // than the employer's pension of 107.47 it is taken from: it stops there, the employer's total
        // at nil; pension 71.72 and 107.47; net 2276.87 - 71.72 = 2205.15.
        {10,
         {u"2561|2,276.87|0.00|-14.17|-107.47|0.1417|0.00"_s,
          u"3110|2,276.87|71.72|4.72|107.47|0.0000|0.00"_s, u"5000|0.00|71.72|0.00|0.00|0.0000|0.00"_s,
          u"7561|0.00|0.00|0.00|1,801.84|0.0000|2,276.87"_s, u"7562|0.00|0.00|0.00|2,276.87|0.0000|0.00"_s,
          u"9950|151.67|2,276.87|2,205.15|0.00|2,205.1500|0.00"_s,
          u"9951|303.34|4,276.87|4,142.15|-375.60|0.0000|0.00"_s}},
        // 10 x 92.29 = 922.90: gross 2922.90, above 2882.94: no reduction; pension 92.07 and 137.96.
        {12,
         {u"2561|2,922.90|0.00|0.00|0.00|0.0000|0.00"_s, u"3110|2,922.90|92.07|4.72|137.96|0.0000|0.00"_s,
          u"5000|0.00|92.07|0.00|137.96|0.0000|0.00"_s, u"7561|0.00|0.00|0.00|1,801.84|0.0000|2,922.90"_s,
          u"7562|0.00|0.00|0.00|2,922.90|0.0000|0.00"_s,
          u"9950|151.67|2,922.90|2,830.83|137.96|2,830.8300|0.00"_s,
          u"9951|303.34|4,922.90|4,767.83|-237.64|0.0000|0.00"_s}},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(Lignes(paie, requete.arg(c.Contrat)).join(u'\n').toStdString(),
                  c.Attendu.join(u'\n').toStdString())
            << c.Contrat;
    }
}

// A hire paid above the social-security ceiling: the capped contribution of the model is on the gross
// up to the month's ceiling, not on the whole gross.
TEST(Production, AHiresCappedContributionStopsAtTheCeiling)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(paie, u"DB_PAIE.STRUCT"_s);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE) VALUES (1, 'MARTIN'), (2, 'ROUX')"_s);
    Executer(paie,
             u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_R_NB_HEURES, CTT_I_ETAT) "
             "VALUES (10, 1, 1, '20200101', 151.67, 100), (12, 2, 1, '20240201', 151.67, 10)"_s);
    Executer(paie,
             u"INSERT INTO SALAIRE_DE_BASE (CTT_ID, SDB_DATE_DEB, SDB_R_MT_SAL) VALUES (12, '20240201', "
             "5000)"_s);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES "
                   "('202402', 12, 0)"_s);
    Executer(paie, u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 10, "
                   "'20240101', '20240131')"_s);
    Executer(paie, u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_5, "
                   "LB_R_MT_6, LB_R_MT_7) VALUES (1, 100, 151.67, 13.1866, 2000, 0, 0, 0), (1, 2000, 151.67, "
                   "0, 2000, 0, 0, 0), (1, 2200, 2000, 6.9, 138, 8.55, 171, 0), (1, 9950, 151.67, 3864, "
                   "2000, 0, 171, 1862)"_s);
    Executer(sup, u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_BULLETIN_A_CALCULER) VALUES (5, "
                  "'202402', 1)"_s);
    QTemporaryDir sortie;
    TProduction production(Parametres(sup, commune, paie, dsn, sortie.path()));
    TBilanProduction bilan;
    production.TraiterDossier(QString(), 5, bilan);
    ASSERT_EQ(bilan.BulletinsCalcules, 1) << bilan.Erreurs.join(u'\n').toStdString();
    // A whole month: gross 5000, ceiling 3864; 6.9 % and 8.55 % of 3864 are 266.62 and 330.37.
    EXPECT_EQ(Lignes(paie,
                     u"SELECT FORMAT(l.LB_R_MT_1, 2, 'en_US'), FORMAT(l.LB_R_MT_3, 2, 'en_US'), "
                     "FORMAT(l.LB_R_MT_6, 2, 'en_US') FROM LIGNE_BULLETIN l JOIN BULLETIN b ON b.BUL_ID = "
                     "l.BUL_ID WHERE b.CTT_ID = 12 AND l.RUB_ID = 2200"_s),
              QStringList{u"3,864.00|266.62|330.37"_s});
}
