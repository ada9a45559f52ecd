// Seeds the demo installation on its MariaDB server, with the system account of the component's 0600
// file: the supervisor and common payroll bases made from the common folder's structure files (with
// the structure versions the start-up checks and the DSN norm's tables), then per dossier its payroll
// and DSN bases, establishments, employees and contracts over three months, payslips in every state,
// DSN tracking records and the dossiers' progress rows, whose counters every step computes again as the
// supervisor computes them. Every value goes to the server bound.
//
//   qel_demo_seed creer      the bases and the data (the DSN requests wait in state 10)
//   qel_demo_seed etats      once the production pass built the declarations: spreads the tracking
//                            records over the states the supervisor shows, some validated for deposit
//   qel_demo_seed demandes   after the deposits: leaves work for the production loop (a request, a
//                            deposit and payslips to calculate in the current month)
//   qel_demo_seed virements  banks, accounts and net pay for the salary transfers (--sepa: the
//                            per-bank variant list to complete), and the user's setting of the support
//                            archives' password from QEL_DEMO_MOT_DE_PASSE_ASSISTANCE
//   qel_demo_seed declarations  after the production passes: the declarations calculated and not yet
//                            generated receive the URSSAF fund, its slip and its payment from the
//                            dossier's bank account, which the declaration window shows
#include "base/QELException.h"
#include "base/QELRegistre.h"
#include "bridge/service/ServiceQelPaieCT.h"
#include "core/AvancementDossier.h"
#include "core/QELPaieDatabase.h"
#include "dal/NormeDsn.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/MajStructureBase.h"
#include "suite/client/StockDocuments.h"
#include "suite/production/Production.h"
#include "suite/production/SoldeToutCompte.h"
#include "tools/demo/ActivitePartielleDemo.h"
#include "tools/demo/BulletinsDemo.h"
#include "tools/demo/DeclarationDemo.h"
#include "tools/demo/DocumentsDemo.h"
#include "tools/demo/EditionsDemo.h"
#include "tools/demo/VirementsDemo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <iostream>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString BaseSuperviseur = u"c_superviseur_paie"_s;
const QString BaseCommune = u"c_paieqel"_s;

struct TContexte
{
    TMariaDBParametres Serveur;
    QString Commun; // the common folder
    QString BaseClient;
    QStringList Periodes; // the three months, oldest first
};

TMariaDBParametres Sur(const TContexte &C, const QString &Base)
{
    TMariaDBParametres p = C.Serveur;
    p.Base = Base;
    return p;
}

void Ecrire(const QString &Texte)
{
    std::cerr << Texte.toLocal8Bit().constData() << std::endl;
}

int VersionStruct(const TContexte &C, const QString &Fichier)
{
    TStructureBase s;
    s.ChargerFichier(C.Commun + u"/base/"_s + Fichier);
    return s.NumVersion();
}

// The base, created with the tables of its structure file.
void CreerBase(const TContexte &C, const QString &Base, const QString &Fichier)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(C.Serveur);
    cnx.Executer(u"CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4"_s.arg(
        TMariaDBConnexion::Identifiant(Base)));
    cnx.ChangerBase(Base);
    TStructureBase s;
    s.ChargerFichier(C.Commun + u"/base/"_s + Fichier);
    for (const QString &instruction : BaseClient::InstructionsCreation(s))
        cnx.Executer(instruction);
}

// A dossier's payroll and DSN bases made from their structure files exactly as the component makes and
// upgrades them at a dossier's opening, their versions recorded: a collaborator without the
// administration right then opens the dossier as it is, which the component would refuse him were a
// base missing or behind its file.
void PreparerBasesDossier(const TContexte &C, const QString &Code)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(C.Serveur);
    for (const auto &[prefixe, type] : {std::pair{u"paie_"_s, tbPaie}, std::pair{u"dsn_"_s, tbDsn}}) {
        TStructureBase structure;
        QString texte;
        MajStructureBase::LireFichier(C.Commun + u"/base/"_s +
                                          TQelTableVersionBase::GetNomFichier(type, u".STRUCT"_s),
                                      structure, texte);
        MajStructureBase::Appliquer(cnx, prefixe + Code, structure, type, texte);
    }
}

void CreerBasesCommunes(const TContexte &C)
{
    CreerBase(C, BaseSuperviseur, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    CreerBase(C, BaseCommune, u"DB_C_PAIEQEL.STRUCT"_s);
    TMariaDBConnexion cnx;
    cnx.Connecter(Sur(C, BaseCommune));
    cnx.Executer(u"DELETE FROM VERSION_BASE"_s);
    cnx.Executer(u"DELETE FROM PARAMETRE WHERE PAR_SECTION = 'VERSION'"_s);
    // The dossier bases' version rows: the supervisor's (4) and the payroll dossiers' (2).
    TMariaDBCommande v(cnx, u"INSERT INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION) VALUES (4, ?), (2, ?)"_s);
    v.Executer({VersionStruct(C, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s), VersionStruct(C, u"DB_PAIE.STRUCT"_s)});
    TMariaDBCommande p(cnx, u"INSERT INTO PARAMETRE (PAR_SECTION, PAR_ENTREE, PAR_VAL) VALUES ('VERSION', "
                            "'VERSION_BASE', ?)"_s);
    p.Executer({QString::number(VersionStruct(C, u"DB_C_PAIEQEL.STRUCT"_s))});
    DocumentsDemo::PeuplerCommune(cnx);
    // The common chart of accounts of the accounting settings; the cabinet renames one account.
    cnx.Executer(
        u"INSERT INTO PLAN_COMPTABLE (PLC_CODE, PLC_LIBELLE, PLC_I_AUTORISE_VENTILATION) VALUES "
        "('421', 'Personnel - Rémunérations dues', 1), ('425', 'Personnel - Avances et acomptes', 1), "
        "('431', 'Sécurité sociale', 0), ('437', 'Autres organismes sociaux', 0), "
        "('4421', 'Prélèvement à la source', 0), ('512', 'Banque', 0), "
        "('641', 'Rémunérations du personnel', 0), ('645', 'Charges de sécurité sociale', 0)"_s);
    TMariaDBConnexion sup;
    sup.Connecter(Sur(C, BaseSuperviseur));
    sup.Executer(u"INSERT INTO PLAN_COMPTABLE (PLC_CODE, PLC_LIBELLE) VALUES ('431', 'URSSAF')"_s);
    EditionsDemo::PeuplerCommune(cnx);
    EditionsDemo::PeuplerCommunePaie(cnx);
    EditionsDemo::PeuplerCommuneReduction(cnx);
    // The demo's payslips carry their gross on item 2000 and the social-security contribution on 2100.
    cnx.Executer(
        u"UPDATE RUBRIQUE SET RUB_LIB = 'Salaire brut', RUB_LIB_LONG = 'Salaire brut', RUB_SAI_TYPE = "
        "'C' WHERE RUB_ID = 2000"_s);
    cnx.Executer(
        u"INSERT IGNORE INTO RUBRIQUE (RUB_ID, RUB_LIB, RUB_LIB_LONG, RUB_SAI_TYPE, RUB_TYPE_CHARGE, "
        "RUB_B_IMPRIMER) VALUES (2100, 'Sécurité sociale', 'Sécurité sociale plafonnée', 'C', '', 1)"_s);

    const TMariaDBParametres &s = C.Serveur;
    std::unique_ptr<TQELDataBase> commune(
        QELBdd::CreerConnexionMariaDB(BaseCommune, s.Hote, QString::number(s.Port), s.Utilisateur,
                                      s.MotDePasse, C.Commun + u"/base"_s, u"DB_C_PAIEQEL.STRUCT"_s, false));
    commune->SetDatabaseName(BaseCommune);
    commune->Open();
    NormeDsn::CreerTables(commune.get());
    const NormeDsn::TResultatChargement r =
        NormeDsn::Charger(commune.get(), C.Commun + u"/dsn-norm/P26V01"_s);
    Ecrire(u"demo: norme DSN chargée (%1 contrôles, %2 valeurs)"_s.arg(r.NbControles).arg(r.NbValeurs));
}

// The dossiers of the component's base (code, address id), in code order.
QList<QPair<QString, qint64>> Dossiers(const TContexte &C)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Sur(C, C.BaseClient));
    TMariaDBResultat r(cnx, u"SELECT DOS_CODE, DOS_ADRID FROM DOSSIER ORDER BY DOS_CODE"_s, true);
    QList<QPair<QString, qint64>> dossiers;
    while (r.Suivant())
        dossiers << qMakePair(r.Texte(0), r.Texte(1).toLongLong());
    return dossiers;
}

const char16_t *const Noms[] = {u"MARTIN",   u"BERNARD", u"THOMAS", u"PETIT",   u"ROBERT",   u"RICHARD",
                                u"DURAND",   u"DUBOIS",  u"MOREAU", u"LAURENT", u"SIMON",    u"MICHEL",
                                u"LEFEBVRE", u"LEROY",   u"ROUX",   u"DAVID",   u"BERTRAND", u"MOREL",
                                u"FOURNIER", u"GIRARD",  u"BONNET", u"DUPONT",  u"LAMBERT",  u"FONTAINE"};
const char16_t *const Prenoms[] = {u"Camille", u"Louis", u"Léa",   u"Hugo",
                                   u"Manon",   u"Jules", u"Chloé", u"Lucas"};
const char16_t *const Voies[] = {u"rue des Lilas", u"avenue Foch", u"boulevard Voltaire", u"rue Oberkampf",
                                 u"rue de Charonne"};
const char16_t *const Emplois[] = {u"Comptable",   u"Assistant(e) de paie", u"Technicien(ne)",
                                   u"Vendeur(se)", u"Chef d'équipe",        u"Secrétaire"};

// The dossier whose current month is left ready to be closed (the third, "DEMO03", of one
// establishment): every payslip of the month validated and its declaration generated from them, so
// that once the user has recorded the declaration as accepted, "Validation de la période" opens the
// next month.
constexpr int IndexACloturer = 2;

// The payslip state of a contract in a month: the oldest month validated and transferred, the next
// calculated or validated, the current one spread from "to calculate" to validated (in the dossier to
// close, validated).
int EtatBulletin(int Periode, int Rang, bool ACloturer)
{
    if (Periode == 0)
        return 5;
    if (Periode == 1)
        return Rang % 3 == 0 ? 4 : 5;
    static const int courant[] = {0, 0, 3, 4, 4, 5};
    return ACloturer ? 5 : courant[Rang % 6];
}

// The contract's state as the month's work leaves it, the one validation and devalidation move from:
// the period change reset every contract (0), then its current payslip waits for its calculation (10,
// where a failed calculation leaves it too), is calculated (40) and validated (validation adds 60). A
// contract that ended before the current month stays as the period change left it.
int EtatContrat(bool Sorti, int Rang, bool ACloturer)
{
    if (Sorti)
        return 0;
    switch (EtatBulletin(2, Rang, ACloturer)) {
    case 4:
        return 40;
    case 5:
        return 100;
    default:
        return 10;
    }
}

void PeuplerDossier(const TContexte &C, const QString &Code, qint64 AdrId, int Index, int &Employe)
{
    const QString base = u"paie_"_s + Code;
    PreparerBasesDossier(C, Code);
    TMariaDBConnexion cnx;
    cnx.Connecter(Sur(C, base));
    cnx.DebutTransaction();
    const int nbEtab = 1 + Index % 2;
    TMariaDBCommande etab(
        cnx, u"INSERT INTO ETABLISSEMENT (ADR_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NOM, ETAB_SIREN, "
             "ETAB_NIC, ETAB_APE, ETAB_NUM_LIB_VOIE, ETAB_CODE_POSTAL, ETAB_VILLE, "
             "ETAB_B_ENTREPRISE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    QList<qint64> etabs;
    const QString siren = u"%1"_s.arg(552100554 + Index * 1111, 9, 10, QLatin1Char('0'));
    const QString adresse = u"%1 rue de la Paix"_s.arg(Index + 1);
    const QString codePostal = u"7500%1"_s.arg(Index + 1);
    TMariaDBCommande signataire(
        cnx,
        u"INSERT INTO SIGNATAIRE (ETAB_ID, SIGN_NOM_PRENOM, SIGN_QUALITE, SIGN_CPLT_QUALITE) VALUES (?, ?, "
        "?, ?)"_s);
    // Every establishment carries the company's corporate name; its label tells them apart.
    const QString raisonSociale = [&] {
        TMariaDBConnexion client;
        client.Connecter(Sur(C, C.BaseClient));
        TMariaDBResultat r(
            client, u"SELECT DOS_NOM FROM DOSSIER WHERE DOS_CODE = %1"_s.arg(client.Litteral(Code)), true);
        return r.Suivant() && !r.Texte(0).trimmed().isEmpty() ? r.Texte(0) : Code;
    }();
    // The head office alone carries the dossier's address id, as the identity import writes it: the
    // dashboard gives it the dossier's identity (its name as label), and never touches an agency.
    for (int e = 0; e < nbEtab; ++e) {
        const QString libelle = e == 0 ? raisonSociale : u"Agence %1"_s.arg(e);
        etab.Executer({e == 0 ? AdrId : 0, u"E%1"_s.arg(e + 1), libelle, raisonSociale, siren,
                       u"%1"_s.arg(11 + e * 10, 5, 10, QLatin1Char('0')), u"6920Z"_s, adresse, codePostal,
                       u"Paris"_s, e == 0});
        etabs << cnx.DernierIdInsere();
        // Who signs the leaving documents and the re-employment letters.
        signataire.Executer({etabs.last(), u"Claire Martin"_s, u"Gérante"_s, libelle});
    }
    {
        // The component's record of the dossier carries the head office's identity: opening the
        // dossier's dashboard copies that identity onto its head office, and without it would empty
        // its address and SIRET.
        TMariaDBConnexion client;
        client.Connecter(Sur(C, C.BaseClient));
        TMariaDBCommande identite(client,
                                  u"UPDATE DOSSIER SET DOS_ADRESSE1 = ?, DOS_CODE_POSTAL = ?, DOS_VILLE = "
                                  "?, DOS_SIRET = ? WHERE DOS_CODE = ?"_s);
        identite.Executer({adresse, codePostal, u"Paris"_s, siren + u"00011"_s, Code});
    }
    // The client component's dossier carries the same address, which the dashboard copies onto the
    // head office when it opens (the employment contracts print it).
    {
        TMariaDBConnexion client;
        client.Connecter(Sur(C, C.BaseClient));
        TMariaDBCommande identite(
            client,
            u"UPDATE DOSSIER SET DOS_ADRESSE1 = ?, DOS_CODE_POSTAL = ?, DOS_VILLE = ? WHERE DOS_CODE = ?"_s);
        identite.Executer(
            {u"%1 rue de la Paix"_s.arg(Index + 1), u"7500%1"_s.arg(Index + 1), u"Paris"_s, Code});
    }

    QList<qint64> contratsDossier;
    TMariaDBCommande sal(
        cnx,
        u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_TITRE, SAL_NOM_NAISSANCE, SAL_NOM_USAGE, "
        "SAL_PRENOM, SAL_NIR, SAL_DATE_NAISSANCE, SAL_NUM_LIB_VOIE, SAL_CODE_POSTAL, SAL_VILLE) VALUES (?, "
        "?, ?, '', ?, ?, ?, ?, ?, ?)"_s);
    TMariaDBCommande ctt(
        cnx, u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_NUM_CONTRAT, CTT_DATE_ENTREE, "
             "CTT_DATE_SORTIE, CTT_MOTIF_FIN, CTT_I_ETAT, CTT_LIBELLE_EMPLOI, CTT_NATURE_CONTRAT, "
             "CTT_R_NB_HEURES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    TMariaDBCommande bul(cnx,
                         u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (?, ?, ?)"_s);
    TMariaDBCommande dsb(cnx,
                         u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, "
                         "DSB_PERIODE_REGUL, DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_VIREMENT, "
                         "DSB_DATE_BUL_DIFFUSION, DSB_B_BUL_VU) VALUES (?, ?, ?, '', ?, ?, ?, '', ?)"_s);
    TMariaDBCommande ligneBul(cnx, u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_2, "
                                   "LB_R_MT_7) VALUES (?, ?, ?, ?, ?)"_s);
    TMariaDBCommande variable(cnx, u"INSERT INTO VARIABLE (CTT_ID, VAR_PERIODE, VAR_I_CODE, VAR_R_VALEUR) "
                                   "VALUES (?, ?, 33, ?)"_s);
    TMariaDBCommande dispositif(cnx, u"UPDATE CONTRAT SET CTT_DISPOSITIF_PUBLIC = ? WHERE CTT_ID = ?"_s);
    // The first dossier's current payslips of two employees carry partial activity, which its export
    // window computes lines from.
    const auto activite = [&](int Salarie) -> const DemoActivitePartielle::TLigne * {
        if (Index != 0)
            return nullptr;
        for (const DemoActivitePartielle::TLigne &l : DemoActivitePartielle::Lignes)
            if (l.Salarie == Salarie)
                return &l;
        return nullptr;
    };
    // The first dossier has a ninth employee, on a contract of the middle month only.
    const int nbSalaries = Index == 0 ? 9 : 8;
    const QDate debutCourant = QDate::fromString(C.Periodes.last() + u"01"_s, u"yyyyMMdd"_s);
    for (int s = 0; s < nbSalaries; ++s, ++Employe) {
        const bool femme = Employe % 2 == 0;
        sal.Executer(
            {u"%1"_s.arg(s + 1, 5, 10, QLatin1Char('0')), femme ? u"Mme"_s : u"M."_s,
             QString::fromUtf16(Noms[Employe % std::size(Noms)]),
             QString::fromUtf16(Prenoms[Employe % std::size(Prenoms)]),
             // The first dossier's ninth employee carries his NIR with the key typed after it (15
             // characters): the declaration of the middle month, the only one that holds him, shows an
             // employee whose control fails and stays in error, never generated. Every other NIR is
             // valid, so that the declarations generated and deposited pass their control.
             u"%1%2%3"_s.arg(femme ? 2 : 1).arg(80 + Employe % 20).arg(Employe, 10, 10, QLatin1Char('0')) +
                 (s == 8 ? u"42"_s : QString()),
             u"19%1%2"_s.arg(70 + Employe % 25).arg(u"0315"_s),
             u"%1 %2"_s.arg(2 + Employe % 40).arg(QString::fromUtf16(Voies[Employe % std::size(Voies)])),
             u"750%1"_s.arg(10 + Employe % 10), u"Paris"_s});
        const qint64 salId = cnx.DernierIdInsere();
        const qint64 etabId = etabs[s % etabs.size()];
        // The seventh employee joined in the current month; the eighth left at the end of the middle
        // month and came back in the current one, a chain of two contracts; the ninth worked the middle
        // month only.
        QList<std::tuple<QString, QString, int>> contrats; // entry, leaving, first month worked
        const QDate debutMilieu = debutCourant.addMonths(-1);
        if (s == 8)
            contrats.append(
                {debutMilieu.toString(u"yyyyMMdd"_s), debutCourant.addDays(-1).toString(u"yyyyMMdd"_s), 1});
        else if (s == 6)
            contrats.append({debutCourant.toString(u"yyyyMMdd"_s), QString(), 2});
        else if (s == 7) {
            contrats.append({u"20190901"_s, debutCourant.addDays(-1).toString(u"yyyyMMdd"_s), 0});
            contrats.append({debutCourant.addDays(9).toString(u"yyyyMMdd"_s), QString(), 2});
        } else
            contrats.append({u"20%1%2"_s.arg(15 + s, 2, 10, QLatin1Char('0')).arg(u"0101"_s), QString(), 0});
        for (qsizetype k = 0; k < contrats.size(); ++k) {
            const auto &[entree, sortie, premier] = contrats[k];
            ctt.Executer({salId, etabId, u"%1-%2"_s.arg(s + 1).arg(k + 1), entree, sortie,
                          sortie.isEmpty() ? QString() : u"059"_s,
                          EtatContrat(!sortie.isEmpty(), s + int(k), Index == IndexACloturer),
                          QString::fromUtf16(Emplois[(Employe + k) % std::size(Emplois)]),
                          s % 4 == 3 ? u"02"_s : u"01"_s, 151.67});
            const qint64 cttId = cnx.DernierIdInsere();
            contratsDossier << cttId;
            const int dernier = sortie.isEmpty() ? 2 : 1;
            for (int p = premier; p <= dernier; ++p) {
                const QDate debut = QDate::fromString(C.Periodes[p] + u"01"_s, u"yyyyMMdd"_s);
                const int etat = EtatBulletin(p, s + int(k), Index == IndexACloturer);
                qint64 bulId = 0;
                if (etat >= 4) {
                    bul.Executer({cttId, debut.toString(u"yyyyMMdd"_s),
                                  debut.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s)});
                    bulId = cnx.DernierIdInsere();
                    const DemoActivitePartielle::TLigne *a = activite(s);
                    if (a && p == 2) {
                        ligneBul.Executer({bulId, a->RubriqueForme,
                                           u"Activité partielle : forme d'aménagement"_s, 0, a->Forme});
                        ligneBul.Executer({bulId, DemoActivitePartielle::RubriqueTaux(*a),
                                           u"Activité partielle : taux horaire"_s, a->TauxHoraire, 0});
                        variable.Executer({cttId, C.Periodes[p], a->HeuresMensuelles});
                        dispositif.Executer({QString::fromUtf16(a->Dispositif), cttId});
                    }
                }
                const QString valide =
                    etat >= 5 ? debut.addDays(27).toString(u"yyyyMMdd"_s) + u"120000"_s : QString();
                const QString vire =
                    etat >= 5 && p == 0 ? debut.addDays(28).toString(u"yyyyMMdd"_s) + u"090000"_s : QString();
                dsb.Executer({C.Periodes[p], cttId, bulId, etat, valide, vire, p == 0});
            }
        }
    }
    // What the employment contracts print: the working-time mode (every third contract part-time), a
    // trial period, a monthly base salary from the entry date (the one the demo's payslips pay on their
    // base-salary line, so that the contract and its payslips agree), and each establishment's weekly
    // schedule (Monday to Friday, 7 hours a day).
    cnx.Executer(u"UPDATE CONTRAT SET CTT_MODALITE_EXERCICE = IF(MOD(CTT_ID, 3) = 0, '20', '10'), "
                 "CTT_I_PERIODE_ESSAI = IF(CTT_NATURE_CONTRAT = '02', 1, 2)"_s);
    cnx.Executer(
        u"INSERT INTO SALAIRE_DE_BASE (CTT_ID, SDB_DATE_DEB, SDB_I_TYPE, SDB_R_MT_SAL, SDB_DATE_PERIODE) "
        "SELECT CTT_ID, CTT_DATE_ENTREE, 0, %1, CTT_DATE_ENTREE FROM CONTRAT"_s.arg(
            BulletinsDemo::SalaireDeBase(u"CTT_ID"_s)));
    TMariaDBCommande horaire(
        cnx, u"INSERT INTO HEURES_THEORIQUE (CTT_ID, ETAB_ID, HTHEO_I_JOUR, HTHEO_HEURE_AM_DEB, "
             "HTHEO_HEURE_AM_FIN, HTHEO_HEURE_PM_DEB, HTHEO_HEURE_PM_FIN, HTHEO_R_HEURES) "
             "VALUES (0, ?, ?, '0900', '1230', '1400', '1730', 7)"_s);
    for (qint64 e : std::as_const(etabs))
        for (int jour = 1; jour <= 5; ++jour)
            horaire.Executer({e, jour});
    // One monthly declaration request per establishment and month, waiting for the production; in the
    // dossier to close, the current month's too.
    TMariaDBCommande dsd(
        cnx, u"INSERT INTO DONNEES_SUPERVISEUR_DSN (ETAB_ID, DSD_I_ETAT, DSD_PERIODE, DSD_NATURE, "
             "DSD_CHAMP, DSD_TYPE, DSD_DEPOT, DSD_DERNIER_SIRET_CONNU) VALUES (?, ?, ?, '01', '01', "
             "'01', '01', ?)"_s);
    for (qint64 e : std::as_const(etabs))
        for (int p = 0; p < (Index == IndexACloturer ? 3 : 2); ++p)
            dsd.Executer({e, 10, C.Periodes[p], siren + u"00011"_s});
    // The first dossier's payslip history of 2024 for its first two contracts, under its payslips and
    // documents.
    if (Index == 0 && contratsDossier.size() >= 2) {
        DocumentsDemo::PeuplerDossier(cnx, contratsDossier[0], contratsDossier[1]);
        // The history takes the layout of the demo's other payslips: its social-security contribution
        // (item 2000 there, the gross here) becomes a deduction of item 2100, and its gross, totals and
        // net come from its lines like the others' (its net of item 9000 was none of them).
        cnx.Executer(u"UPDATE LIGNE_BULLETIN SET RUB_ID = 2100, LB_LIBELLE = 'Sécurité sociale plafonnée', "
                     "LB_R_MT_3 = -LB_R_MT_3 WHERE RUB_ID = 2000"_s);
        cnx.Executer(u"DELETE FROM LIGNE_BULLETIN WHERE RUB_ID = 9000"_s);
    }
    // Every payslip's lines in the order a payroll computes them: the names kept on the payslips, the
    // base salary and the gross; the organisations and the contribution lines on that gross; then the
    // totals, the taxable net and the net from those lines, and the paid-leave counters.
    BulletinsDemo::PeuplerDossier(cnx);
    EditionsDemo::PeuplerDossier(cnx);
    EditionsDemo::PeuplerIdentite(cnx);
    EditionsDemo::PeuplerSecuriteSociale(cnx);
    EditionsDemo::PeuplerReduction(cnx);
    EditionsDemo::PeuplerPaie(cnx);
    EditionsDemo::PeuplerCoutsConges(cnx);
    // A contract entered in the payslip's year has acquired the days of its own months only, and holds
    // no earlier reference period: a leaver's settlement pays what he acquired.
    const QString moisSousContrat = u"ROUND(2.08 * (CAST(SUBSTRING(b.BUL_DATE_DEB, 5, 2) AS UNSIGNED) - "
                                    u"CAST(SUBSTRING(c.CTT_DATE_ENTREE, "
                                    "5, 2) AS UNSIGNED) + 1), 2)"_s;
    cnx.Executer(
        u"UPDATE LIGNE_BULLETIN l JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID JOIN CONTRAT c ON c.CTT_ID = "
        "b.CTT_ID SET l.LB_R_MT_1 = %1, l.LB_R_MT_2 = LEAST(l.LB_R_MT_2, %1) WHERE l.RUB_ID = 9973 AND "
        "LEFT(c.CTT_DATE_ENTREE, 4) = LEFT(b.BUL_DATE_DEB, 4)"_s.arg(moisSousContrat));
    cnx.Executer(u"DELETE l FROM LIGNE_BULLETIN l JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID JOIN CONTRAT c ON "
                 "c.CTT_ID = b.CTT_ID WHERE l.RUB_ID IN (9953, 9963) AND LEFT(c.CTT_DATE_ENTREE, 4) = "
                 "LEFT(b.BUL_DATE_DEB, 4)"_s);
    // A leaver's payslip of the month he leaves in carries his final settlement, as the production
    // calculates it.
    {
        QList<qint64> sortants;
        TMariaDBResultat r(
            cnx,
            u"SELECT b.BUL_ID FROM BULLETIN b JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID WHERE "
            "COALESCE(b.BUL_PERIODE_REGUL, '') = '' AND COALESCE(c.CTT_DATE_SORTIE, '') BETWEEN "
            "b.BUL_DATE_DEB AND b.BUL_DATE_FIN ORDER BY b.BUL_ID"_s,
            true);
        while (r.Suivant())
            sortants << r.Texte(0).toLongLong();
        for (const qint64 b : std::as_const(sortants))
            SoldeToutCompte::Calculer(cnx, b);
    }
    cnx.Valider();

    // The dossier's progress rows, the current month open.
    TMariaDBConnexion sup;
    sup.Connecter(Sur(C, BaseSuperviseur));
    TMariaDBCommande ad(
        sup, u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (?, ?, ?) "
             "ON DUPLICATE KEY UPDATE AD_B_EN_COURS = VALUES(AD_B_EN_COURS)"_s);
    for (int p = 0; p < 3; ++p)
        ad.Executer({AdrId, C.Periodes[p], p == 2});
}

// A company whose payroll the cabinet takes over: its DSN files kept aside by the caller, its dossier's
// bases made again empty and only its current period left, so that the identity-data import starts it.
void ViderDossier(const TContexte &C, const QString &Code, qint64 AdrId)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(C.Serveur);
    for (const QString &base : {u"paie_"_s + Code, u"dsn_"_s + Code})
        cnx.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
    PreparerBasesDossier(C, Code);
    TMariaDBConnexion sup;
    sup.Connecter(Sur(C, BaseSuperviseur));
    TMariaDBCommande ad(sup, u"DELETE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = ? AND AD_B_EN_COURS = 0"_s);
    ad.Executer({AdrId});
}

// After the first production pass: the built declarations spread over the states the grids show. The
// oldest month's that passed their control are validated for deposit (the next pass generates them),
// and so are the current month's of the dossier to close; a declaration the control found in error
// keeps that state (the first dossier's middle month), and the other records of the middle month,
// counted over the dossiers by Rang, take one state each.
void RepartirEtats(const TContexte &C, const QString &Code, int Index, int &Rang)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Sur(C, u"paie_"_s + Code));
    TMariaDBCommande ancien(cnx, u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = 60 WHERE DSD_PERIODE = ? "
                                 "AND DSN_ID <> 0 AND DSD_I_ETAT = 30"_s);
    ancien.Executer({C.Periodes[0]});
    if (Index == IndexACloturer)
        ancien.Executer({C.Periodes[2]});
    static const int etats[] = {50, 80, 70, 100, 20, 30};
    QList<qint64> ids;
    {
        TMariaDBResultat r(
            cnx,
            u"SELECT DSD_ID FROM DONNEES_SUPERVISEUR_DSN WHERE DSN_ID <> 0 AND DSD_PERIODE = %1 "
            "AND DSD_I_ETAT <> 40 ORDER BY DSD_ID"_s.arg(cnx.Litteral(C.Periodes[1])),
            true);
        while (r.Suivant())
            ids << r.Texte(0).toLongLong();
    }
    TMariaDBCommande milieu(cnx,
                            u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = ?, DSD_MEMO_COMMENTAIRE = ? "
                            "WHERE DSD_ID = ?"_s);
    for (qint64 id : std::as_const(ids)) {
        const int etat = etats[Rang++ % std::size(etats)];
        milieu.Executer(
            {etat, etat == 20 ? QVariant(u"Calcul interrompu : données de paie incomplètes"_s) : QVariant(),
             id});
    }
}

// The declarations built (state 30 and beyond) get the blocks the declaration window shows and the
// production leaves out; run before the pass that generates those validated for deposit, so that the
// declared files, and the contribution totals read from a generated declaration, hold them too.
int CompleterDeclarations(const TContexte &C, const QString &Code, const QString &Assemblies)
{
    TParametresProduction p;
    p.Serveur = C.Serveur;
    p.RepertoireAssemblies = Assemblies;
    p.RepertoireCommun = C.Commun;
    p.BaseCommune = BaseCommune;
    p.BaseSuperviseur = BaseSuperviseur;
    QList<qint64> ids;
    {
        TMariaDBConnexion cnx;
        cnx.Connecter(Sur(C, u"paie_"_s + Code));
        TMariaDBResultat r(cnx,
                           u"SELECT DSN_ID FROM DONNEES_SUPERVISEUR_DSN WHERE DSN_ID <> 0 AND DSD_I_ETAT "
                           ">= 30 AND DSD_NATURE = '01' ORDER BY DSD_ID"_s,
                           true);
        while (r.Suivant())
            ids << r.Texte(0).toLongLong();
    }
    if (ids.isEmpty())
        return 0;
    const auto service = TProduction(p).ServiceDossier(Code);
    int n = 0;
    for (qint64 id : std::as_const(ids))
        n += DeclarationDemo::Completer(*service, id) ? 1 : 0;
    return n;
}

// The closed months' generated declarations recorded accepted, as the user records the platform's
// answer (tracking state 120, the declaration's own 40): a month is closed once its declarations are
// accepted, and the return reports the documents step files for them say so.
void AccepterMoisClos(const TContexte &C, const QString &Code, TMariaDBConnexion &Paie)
{
    QStringList ids;
    {
        TMariaDBResultat r(
            Paie,
            u"SELECT DSN_ID FROM DONNEES_SUPERVISEUR_DSN WHERE DSN_ID <> 0 AND DSD_I_ETAT = 90 "
            "AND DSD_PERIODE IN (%1, %2)"_s.arg(Paie.Litteral(C.Periodes[0]), Paie.Litteral(C.Periodes[1])),
            true);
        while (r.Suivant())
            ids << QString::number(r.Texte(0).toLongLong());
    }
    if (ids.isEmpty())
        return;
    TMariaDBConnexion dsn;
    dsn.Connecter(Sur(C, u"dsn_"_s + Code));
    dsn.Executer(u"UPDATE DSN SET ETAT = 40 WHERE ID IN (%1)"_s.arg(ids.join(u',')));
    TMariaDBCommande accepter(Paie,
                              u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = 120 WHERE DSD_I_ETAT = 90 "
                              "AND DSD_PERIODE IN (?, ?)"_s);
    accepter.Executer({C.Periodes[0], C.Periodes[1]});
}

// Work left for the production loop: a calculated declaration of the middle month validated for
// deposit, and in the current month of the first two dossiers a request and the payslips to calculate.
// Before, the closed months' generated declarations recorded accepted.
void LaisserDemandes(const TContexte &C, const QString &Code, qint64 AdrId, int Index)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Sur(C, u"paie_"_s + Code));
    AccepterMoisClos(C, Code, cnx);
    TMariaDBCommande depot(cnx, u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = 60 WHERE DSD_PERIODE = ? "
                                "AND DSD_I_ETAT = 30 ORDER BY DSD_ID LIMIT 1"_s);
    depot.Executer({C.Periodes[1]});
    if (Index > 1)
        return;
    TMariaDBCommande dsd(
        cnx, u"INSERT INTO DONNEES_SUPERVISEUR_DSN (ETAB_ID, DSD_I_ETAT, DSD_PERIODE, DSD_NATURE, "
             "DSD_CHAMP, DSD_TYPE, DSD_DEPOT) SELECT MIN(ETAB_ID), 10, ?, '01', '01', '01', '01' "
             "FROM ETABLISSEMENT"_s);
    dsd.Executer({C.Periodes[2]});
    TMariaDBConnexion sup;
    sup.Connecter(Sur(C, BaseSuperviseur));
    TMariaDBCommande ad(sup,
                        u"UPDATE AVANCEMENT_DOSSIER SET AD_BULLETIN_A_CALCULER = 1, AD_DSN_A_CALCULER = 1 "
                        "WHERE ADR_ID = ? AND AD_PERIODE = ?"_s);
    ad.Executer({AdrId, C.Periodes[2]});
}

// The dossiers' progress counters, computed from their payroll bases as the supervisor computes them,
// so that its general view shows every dossier's true figures before any dossier is opened. Run after
// each step, since each changes the payslips or the declarations the counters come from.
void RecompterAvancements(const TContexte &C)
{
    const TMariaDBParametres &s = C.Serveur;
    const TQELBddConnexion serveur = TQELBddConnexion::CreateDepuisHotePort(
        s.Hote, s.Port == 0 ? 3306 : s.Port, s.Utilisateur, s.MotDePasse);
    TQELPaieDatabase sup(BaseSuperviseur, C.Commun + u"/base/DB_C_SUPERVISEUR_PAIE.STRUCT"_s, serveur);
    for (const auto &[code, adrId] : Dossiers(C)) {
        TQELPaieDatabase paie(u"paie_"_s + code, C.Commun + u"/base/DB_PAIE.STRUCT"_s, serveur);
        AvancementDossier::Recompter(sup, paie, adrId);
    }
}

// The cabinet's annex templates: annex code, file name (the menu's caption), rich-text body whose merge
// fields name the employee's, the establishment's and the contract's data.
struct TModeleAnnexe
{
    const char16_t *Code;
    const char16_t *Nom;
    const char *Corps;
};

const TModeleAnnexe ModelesAnnexes[] = {
    {u"1", u"Règlement intérieur.cmt",
     "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n"
     "{\\b R\\'c8GLEMENT INT\\'c9RIEUR}\\par\n"
     "[TEXTE;ETAB_LIBELLE#RA], [TEXTE;ETAB_NUM_LIB_VOIE#RA] [TEXTE;ETAB_CODE_POSTAL#RA] "
     "[TEXTE;ETAB_VILLE#RA]\\par\n\\par\n"
     "Remis \\'e0 [TEXTE;SAL_PRENOM#RA] [TEXTE;SAL_NOM_NAISSANCE#RA] (matricule [TEXTE;SAL_MATRICULE#RA]), "
     "entr\\'e9(e) le [TEXTE;DATE_DEBUT_CONTRAT#RA] en qualit\\'e9 de [TEXTE;CTT_LIBELLE_EMPLOI#RA].\\par\n"
     "Le pr\\'e9sent r\\'e8glement s'applique \\'e0 l'ensemble du personnel de l'entreprise : horaires, "
     "hygi\\'e8ne et s\\'e9curit\\'e9, discipline.\\par\n}\n"},
    {u"2", u"Charte informatique.cmt",
     "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n"
     "{\\b CHARTE INFORMATIQUE}\\par\n"
     "Les moyens informatiques de [TEXTE;ETAB_LIBELLE#RA] sont mis \\'e0 la disposition de "
     "[TEXTE;SAL_PRENOM#RA] [TEXTE;SAL_NOM_NAISSANCE#RA] pour un usage professionnel.\\par\n"
     "Chaque salari\\'e9 garde ses mots de passe secrets.\\par\n}\n"},
};

// A return report of the DSN platform: nature "10" (acknowledgement) or "11" (certificate of
// conformity), both clean.
QByteArray RetourDsn(const QString &Nature, qint64 DsnId, const QString &Siren)
{
    const QString declaration = Nature == u"11"_s
                                    ? u"<declaration><declaration_identification><SIREN>%1</SIREN>"
                                      u"</declaration_identification><declaration_bilan><etat>OK</etat>"
                                      u"</declaration_bilan></declaration>"_s.arg(Siren)
                                    : QString();
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<crm identifiant=\"DEMO-%1-%2\" type=\"%2\">"
            u"<envoi><envoi_identification><idflux>DEMO%1</idflux><emetteur_siret/></envoi_identification>"
            u"<envoi_bilan><envoi_etat>OK</envoi_etat></envoi_bilan></envoi>%3</crm>\n"_s.arg(DsnId)
                .arg(Nature, declaration))
        .toUtf8();
}

void EcrireFichier(const QString &Chemin, const QByteArray &Contenu)
{
    QFile f(Chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(Contenu) != Contenu.size())
        throw Exception(u"Écriture impossible : %1"_s.arg(Chemin));
}

// The dossiers' return reports: the platform's two clean reports of each dossier's first generated
// declaration, filed as the production's reader files them. The number filed.
int DeposerRetours(const TContexte &C, TStockDocuments &Stock, const QString &Dossier,
                   const QString &Dossiers)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Sur(C, u"paie_"_s + Dossier));
    TMariaDBResultat r(
        cnx,
        u"SELECT D.DSN_ID, COALESCE(E.ETAB_SIREN, '') FROM DONNEES_SUPERVISEUR_DSN D LEFT JOIN "
        "ETABLISSEMENT E ON E.ETAB_ID = D.ETAB_ID WHERE D.DSN_ID <> 0 AND D.DSD_I_ETAT >= 90 "
        "ORDER BY D.DSD_ID LIMIT 1"_s,
        true);
    if (!r.Suivant())
        return 0;
    const qint64 dsnId = r.Texte(0).toLongLong();
    const QString siren = r.Texte(1);
    if (!Stock.SetCodeDossier(Dossier))
        throw Exception(Stock.Connexion().ErrMsg());
    const qint64 noeud = Stock.NoeudParCode(TStockDocuments::NoeudRetoursCrm());
    const QString maintenant = QDateTime::currentDateTime().toString(u"yyyyMMddhhmmss"_s);
    for (const QString &nature : {u"10"_s, u"11"_s}) {
        TDocumentStocke document;
        document.ArbogedId = noeud;
        document.DocNom = u"CRM_%1_%2.xml"_s.arg(nature).arg(dsnId);
        document.Origine = u"PAIE"_s;
        document.Criteres = {{u"DSN_ID"_s, {}, QString::number(dsnId)},
                             {u"NATURE"_s, {}, nature},
                             {u"STATUT"_s, {}, u"OK"_s},
                             {u"DATE_PUBL"_s, {}, maintenant},
                             {u"DATE_PROD"_s, {}, maintenant}};
        const QString fichier = Dossiers + u'/' + document.DocNom;
        EcrireFichier(fichier, RetourDsn(nature, dsnId, siren));
        if (Stock.Ajouter(document, fichier) == 0)
            throw Exception(u"Retour %1 non classé : %2"_s.arg(fichier, Stock.Connexion().ErrMsg()));
    }
    return 2;
}

// What the demo's document store holds, filed as a collaborator of the cabinet files it (its password
// read on standard input): the annex templates in the store of the dossier that stands for the cabinet
// (filing again replaces them), and the dossiers' return reports.
void DeposerDocuments(const TContexte &C, const QString &Serveur, const QString &Collaborateur,
                      const QString &Cabinet)
{
    const QString mdp = QTextStream(stdin).readLine();
    TConnexionClient cnx;
    if (!cnx.Connect(Collaborateur, mdp, Serveur, C.BaseClient))
        throw Exception(u"Connexion de %1 refusée : %2"_s.arg(Collaborateur, cnx.ErrMsg()));
    const std::optional<TEnregistrementClient> dossier = cnx.DossierCabinet(Cabinet);
    if (!dossier)
        throw Exception(u"Le cabinet %1 n'a pas de dossier à lui."_s.arg(Cabinet));
    TStockDocuments stock(cnx);
    if (!stock.SetCodeDossier(dossier->value(u"DOS_CODE"_s).toString()))
        throw Exception(cnx.ErrMsg());
    // The templates' node, which the cabinet's filing plan names for "PEDA".
    qint64 noeud = 0;
    {
        TMariaDBConnexion client;
        client.Connecter(Sur(C, C.BaseClient));
        TMariaDBConnexion superviseur;
        superviseur.Connecter(Sur(C, BaseSuperviseur));
        noeud = DemoVirements::PlanClassement(client, superviseur, u"PEDA"_s, u"Documents personnalisés"_s,
                                              u"Documents personnalisés"_s, 60);
    }
    QTemporaryDir fichiers;
    for (const TModeleAnnexe &m : ModelesAnnexes) {
        const QString fichier = fichiers.filePath(QString::fromUtf16(m.Nom));
        EcrireFichier(fichier, QByteArray(m.Corps));
        TDocumentStocke document;
        document.ArbogedId = noeud;
        document.DocNom = QFileInfo(fichier).completeBaseName();
        document.Origine = u"Paie"_s;
        document.Criteres = {{u"ANX_PATRON"_s, {}, u"PATRON_PERSONNALISE"_s},
                             {u"ANX_CODE"_s, {}, QString::fromUtf16(m.Code)}};
        if (stock.Ajouter(document, fichier) == 0)
            throw Exception(u"Modèle %1 non classé : %2"_s.arg(fichier, cnx.ErrMsg()));
    }
    Ecrire(u"demo: %1 modèles d'annexes dans le dossier %2"_s.arg(std::size(ModelesAnnexes))
               .arg(stock.CodeDossier()));
    int retours = 0;
    for (const auto &[code, adrId] : Dossiers(C))
        retours += DeposerRetours(C, stock, code, fichiers.path());
    Ecrire(u"demo: %1 retours de la plateforme DSN"_s.arg(retours));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Installation de démonstration du superviseur"_s);
    parser.addHelpOption();
    parser.addOption({u"config"_s, u"Fichier du compte système (0600)."_s, u"fichier"_s});
    parser.addOption({u"serveur"_s, u"Serveur MariaDB, hôte:port."_s, u"adresse"_s, u"127.0.0.1:3306"_s});
    parser.addOption({u"base"_s, u"Base du composant client."_s, u"nom"_s, u"QELVEYCLIENT"_s});
    parser.addOption({u"commun"_s, u"Dossier commun (structures et norme DSN)."_s, u"dossier"_s});
    parser.addOption({u"periode"_s, u"Mois courant, AAAAMM (par défaut le mois du jour)."_s, u"AAAAMM"_s});
    parser.addOption(
        {u"collaborateur"_s, u"Collaborateur qui classe les documents (mot de passe lu)."_s, u"code"_s});
    parser.addOption({u"cabinet"_s, u"Cabinet des modèles d'annexes."_s, u"code"_s});
    parser.addOption({u"dossier"_s, u"Dossier à vider (étape vider)."_s, u"code"_s});
    parser.addOption({u"sepa"_s, u"Liste des formats SEPA par banque (étape virements)."_s, u"fichier"_s});
    parser.addOption({u"assemblies"_s, u"Dossier du composant DSN (étape declarations)."_s, u"dossier"_s});
    parser.addPositionalArgument(u"etape"_s,
                                 u"creer, etats, demandes, declarations, documents, vider ou virements"_s);
    parser.process(application);
    try {
        const QStringList args = parser.positionalArguments();
        const QString etape = args.value(0);
        if (args.size() != 1 || !QStringList{u"creer"_s, u"etats"_s, u"demandes"_s, u"declarations"_s,
                                             u"documents"_s, u"vider"_s, u"virements"_s}
                                     .contains(etape))
            throw Exception(
                u"Étape attendue : creer, etats, demandes, declarations, documents, vider ou virements"_s);
        TContexte c;
        c.Serveur = ParametresServeur(parser.value(u"config"_s), parser.value(u"serveur"_s));
        c.Commun = parser.value(u"commun"_s);
        c.BaseClient = parser.value(u"base"_s);
        QDate courant = QDate::currentDate();
        if (parser.isSet(u"periode"_s)) {
            courant = QDate::fromString(parser.value(u"periode"_s) + u"01"_s, u"yyyyMMdd"_s);
            if (!courant.isValid())
                throw Exception(u"Période invalide : %1"_s.arg(parser.value(u"periode"_s)));
        }
        for (int m = 2; m >= 0; --m)
            c.Periodes << courant.addMonths(-m).toString(u"yyyyMM"_s);
        if (etape == u"documents"_s) {
            DeposerDocuments(c, parser.value(u"serveur"_s), parser.value(u"collaborateur"_s),
                             parser.value(u"cabinet"_s));
            return 0;
        }

        if (etape == u"virements"_s) {
            TMariaDBConnexion client;
            client.Connecter(Sur(c, c.BaseClient));
            TMariaDBConnexion superviseur;
            superviseur.Connecter(Sur(c, BaseSuperviseur));
            DemoVirements::PlanVirements(client, superviseur);
            // The payslips validated from the dashboard are filed there.
            DemoVirements::PlanClassement(client, superviseur, u"PEBU"_s, u"Bulletins de salaire"_s,
                                          u"Bulletins de salaire"_s, 10);
            QStringList sepa;
            int n = 0;
            for (const auto &[dossier, adrId] : Dossiers(c)) {
                TMariaDBConnexion paie;
                paie.Connecter(Sur(c, u"paie_"_s + dossier));
                DemoVirements::Preparer(client, paie, dossier, n++, sepa);
            }
            if (parser.isSet(u"sepa"_s))
                DemoVirements::EcrireListeSepa(parser.value(u"sepa"_s), sepa);
            // The password of the archives sent to the support is the installation's to write (the
            // program holds none); taken from the environment so that no command line shows it.
            const QString assistance = qEnvironmentVariable("QEL_DEMO_MOT_DE_PASSE_ASSISTANCE");
            if (!assistance.isEmpty())
                QELRegistre::Ecrire(HKEY_CURRENT_USER, u"Software\\QelGroupe\\Sauvegarde"_s,
                                    u"MotDePasseAssistance"_s, assistance);
            Ecrire(u"demo: %1 banques de virement"_s.arg(n));
            return 0;
        }
        if (etape == u"declarations"_s) {
            int n = 0;
            for (const auto &[dossier, adrId] : Dossiers(c))
                n += CompleterDeclarations(c, dossier, parser.value(u"assemblies"_s));
            Ecrire(u"demo: %1 déclarations complétées (compte des versements, arrêt de travail)"_s.arg(n));
            return 0;
        }
        if (etape == u"vider"_s) {
            const QString code = parser.value(u"dossier"_s);
            bool vide = false;
            for (const auto &[dossier, adrId] : Dossiers(c))
                if (dossier == code) {
                    ViderDossier(c, code, adrId);
                    vide = true;
                }
            if (!vide)
                throw Exception(u"Dossier inconnu : %1"_s.arg(code));
            RecompterAvancements(c);
            return 0;
        }
        if (etape == u"creer"_s)
            CreerBasesCommunes(c);
        int index = 0;
        int employe = 0;
        int rang = 0;
        for (const auto &[code, adrId] : Dossiers(c)) {
            if (etape == u"creer"_s)
                PeuplerDossier(c, code, adrId, index, employe);
            else if (etape == u"etats"_s)
                RepartirEtats(c, code, index, rang);
            else
                LaisserDemandes(c, code, adrId, index);
            ++index;
        }
        RecompterAvancements(c);
        if (etape == u"creer"_s)
            Ecrire(u"demo: %1 dossiers, %2 salariés, périodes %3"_s.arg(index).arg(employe).arg(
                c.Periodes.join(u", "_s)));
        return 0;
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        Ecrire(u"Erreur : "_s + (ex ? ex->Message() : QString::fromUtf8(e.what())));
        return 1;
    }
}
