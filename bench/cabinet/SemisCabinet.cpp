/*
 * Seeds the databases the cabinet benchmarks read: a cabinet with its supervisor base, and a
 * payroll dossier with its common and supervisor bases. Both public functions return at once when
 * the marker table is found, and otherwise create the bases, fill them through Inserer and call
 * Marquer as their last step. Rows are first built in memory as lists of values whose order must
 * match the column names given with them. Table names are mostly written without a base, so each
 * insert depends on the base its connection has chosen at that moment.
 */
#include "bench/cabinet/SemisCabinet.h"

#include "bench/reports/BasesBench.h"
#include "suite/client/AdministrationClient.h"
#include "suite/client/CompteSysteme.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tools/demo/BulletinsDemo.h"
#include "tools/demo/DocumentsDemo.h"

#include <QDate>
#include <QVariantList>

#include <algorithm>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace SemisCabinet {

namespace {

const QString Marqueur = u"QEL_BENCH_SEMIS"_s;

// The marker a finished seed writes last into Base.
bool Seme(TMariaDBConnexion &Cnx, const QString &Base)
{
    // Asking information_schema gives a count of 0 when the base itself does not exist, where
    // reading the marker table directly would be an error.
    TMariaDBResultat r(Cnx,
                       u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND "
                       "TABLE_NAME = %2"_s.arg(Cnx.Litteral(Base), Cnx.Litteral(Marqueur.toLower())),
                       true);
    return r.Suivant() && r.Texte(0).toInt() > 0;
}

// The table is named with its base, so the marker lands there whatever base the session is on: in
// SemerCabinet, cnx has last worked on the supervisor base.
void Marquer(TMariaDBConnexion &Cnx, const QString &Base)
{
    Cnx.Executer(u"CREATE TABLE %1.%2 (SEME DATETIME)"_s.arg(TMariaDBConnexion::Identifiant(Base), Marqueur));
    Cnx.Executer(u"INSERT INTO %1.%2 VALUES (NOW())"_s.arg(TMariaDBConnexion::Identifiant(Base), Marqueur));
}

// IF EXISTS lets this run on a set that is complete, partly made or absent.
void Supprimer(TMariaDBConnexion &Cnx, const QStringList &Bases)
{
    for (const QString &b : Bases)
        Cnx.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(b)));
}

// Rows into Table (Colonnes), many a statement, every value bound, in one transaction.
void Inserer(TMariaDBConnexion &Cnx, const QString &Table, const QStringList &Colonnes,
             const std::vector<QVariantList> &Lignes)
{
    // Rows per statement. The widest table here has 12 columns, so a full statement binds 6,000
    // values, below the protocol's limit of 65,535 placeholders.
    constexpr size_t ParOrdre = 500;
    // The placeholders of one row, "(?, ?, ?)" for three columns; each row must hold exactly that
    // many values, in the order of Colonnes.
    const QString une = u"("_s + QStringList(Colonnes.size(), u"?"_s).join(u", "_s) + u")"_s;
    const auto ordre = [&](size_t N) {
        return u"INSERT INTO %1 (%2) VALUES "_s.arg(Table, Colonnes.join(u", "_s)) +
               QStringList(qsizetype(N), une).join(u", "_s);
    };
    Cnx.Executer(u"START TRANSACTION"_s);
    // The full-sized statement is prepared at its first use and run again for each full batch; a
    // shorter last batch gets a statement of its own. 1,200 rows make two runs of the first and
    // one statement of 200 rows. With no rows, only the empty transaction is sent.
    std::unique_ptr<TMariaDBCommande> pleine;
    for (size_t debut = 0; debut < Lignes.size(); debut += ParOrdre) {
        const size_t n = std::min(ParOrdre, Lignes.size() - debut);
        QVariantList valeurs;
        for (size_t i = debut; i < debut + n; ++i)
            valeurs += Lignes[i];
        if (n == ParOrdre) {
            if (!pleine)
                pleine = std::make_unique<TMariaDBCommande>(Cnx, ordre(ParOrdre));
            pleine->Executer(valeurs);
        } else {
            TMariaDBCommande(Cnx, ordre(n)).Executer(valeurs);
        }
    }
    Cnx.Executer(u"COMMIT"_s);
}

QString Adresse(const TMariaDBParametres &Serveur)
{
    // A port of 0 stands for the server's default, 3306.
    return u"%1:%2"_s.arg(Serveur.Hote).arg(Serveur.Port == 0 ? 3306 : Serveur.Port);
}

QString CodeDossier(int i)
{
    // Padded with zeros so that codes sort as text in the order of their numbers: 7 gives D00007.
    return u"D%1"_s.arg(i, 5, 10, QLatin1Char('0'));
}

QString CodeCollaborateur(int k)
{
    // 7 gives C007. The collaborators, rights and portfolios all take their codes from here, which
    // keeps them matching.
    return u"C%1"_s.arg(k, 3, 10, QLatin1Char('0'));
}

} // namespace

QString BaseClient(int NbDossiers)
{
    return u"qel_bench_cab%1"_s.arg(NbDossiers);
}

QString BaseSuperviseur(int NbDossiers)
{
    return BaseClient(NbDossiers) + u"_sup"_s;
}

void SemerCabinet(const TMariaDBParametres &Serveur, int NbDossiers, bool Recreer)
{
    const QString client = BaseClient(NbDossiers);
    const QString sup = BaseSuperviseur(NbDossiers);
    TMariaDBConnexion cnx;
    cnx.Connecter(Serveur);
    if (Recreer)
        Supprimer(cnx, {client, sup});
    else if (Seme(cnx, client))
        return;
    // Also reached when no marker was found: whatever an interrupted seed left must go before the
    // base is created again.
    Supprimer(cnx, {client, sup});
    fprintf(stderr, "seeding the cabinet of %d dossiers...\n", NbDossiers);
    TAdministrationClient admin({Serveur.Utilisateur, Serveur.MotDePasse, {}}, Adresse(Serveur), client);
    admin.CreerBase();
    admin.AjouterCabinet(Cabinet, u"Cabinet d'essai"_s);
    admin.AjouterCollaborateur(Directeur, u"Directeur"_s, u"Paul"_s, 3, {{u"COL_SOC_CODE"_s, Cabinet}});
    admin.DefinirMotDePasse(Directeur, MotDePasseDirecteur);
    // The client base is filled through the administration's connection, the supervisor base
    // through cnx.
    TMariaDBConnexion &c = admin.Connexion();
    c.ChangerBase(client);

    // The manager's row opens the list of rights, as the loop only adds the collaborators: 201
    // rows in all.
    std::vector<QVariantList> collaborateurs, droitsCabinet{{Directeur, Cabinet}};
    for (int k = 1; k <= NbCollaborateurs; ++k) {
        collaborateurs.push_back({CodeCollaborateur(k), u"Collaborateur %1"_s.arg(k), u"Anne"_s, 1, Cabinet});
        droitsCabinet.push_back({CodeCollaborateur(k), Cabinet});
    }
    Inserer(c, u"COLLABORATEUR"_s,
            {u"COL_CODE"_s, u"COL_NOM"_s, u"COL_PRENOM"_s, u"COL_I_NIVEAU"_s, u"COL_SOC_CODE"_s},
            collaborateurs);
    Inserer(c, u"DROIT_CABINET"_s, {u"DC_COL_CODE"_s, u"DC_SOC_CODE"_s}, droitsCabinet);

    std::vector<QVariantList> dossiers, droits, portefeuilles, avancements;
    const QDate mois(2025, 1, 1);
    // The number i is the dossier's address id and also the ADR_ID of its progress rows, which
    // ties the two bases together.
    for (int i = 1; i <= NbDossiers; ++i) {
        const QString code = CodeDossier(i);
        dossiers.push_back({i, code, u"Société %1"_s.arg(i), Cabinet});
        droits.push_back({Directeur, code});
        // A team of twenty collaborators shares each tenth of the dossiers; one of them holds it.
        const int equipe = i % 10;
        // Dossier 23 falls to team 3: C003, C013 and so on to C193, twenty rights besides the
        // manager's.
        for (int k = 1; k <= NbCollaborateurs; ++k)
            if (k % 10 == equipe)
                droits.push_back({CodeCollaborateur(k), code});
        // Its holder is one of that team, each collaborator holding about N / 200 dossiers.
        const int titulaire = equipe + 10 * ((i / 10) % 20);
        // The holder's number runs from 0 to 199, with 0 standing for collaborator 200, who is
        // also in team 0. Dossier 23 gives 3 + 10 * 2, so C023; dossier 200 gives 0, so C200.
        portefeuilles.push_back(
            {CodeCollaborateur(titulaire == 0 ? NbCollaborateurs : titulaire), 4, Cabinet, code});
        if (i % 10 == 1)
            portefeuilles.push_back({Directeur, 4, Cabinet, code});
        // January to March 2025; only the last month is current and partly done. For dossier 5 it
        // has 8 employees, 6 payslips calculated, 5 validated, 1 declaration accepted out of 2,
        // and no transfer.
        for (int m = 0; m < 3; ++m) {
            // Between 3 and 42, never 0, so the modulo below is always defined.
            const int salaries = 3 + i % 40;
            avancements.push_back({i, mois.addMonths(m).toString(u"yyyyMM"_s), m == 2 ? 1 : 0, salaries,
                                   salaries, m == 2 ? salaries - i % 3 : salaries,
                                   m == 2 ? i % salaries : salaries, 1 + i % 2, m == 2 ? i % 2 : 1 + i % 2,
                                   m == 2 ? 0 : salaries, salaries, u"Suivi %1"_s.arg(i)});
        }
    }
    Inserer(c, u"DOSSIER"_s, {u"DOS_ADRID"_s, u"DOS_CODE"_s, u"DOS_NOM"_s, u"DOS_SOC_CODE"_s}, dossiers);
    Inserer(c, u"DROIT_DOSSIER"_s, {u"DD_COL_CODE"_s, u"DD_DOS_CODE"_s}, droits);
    Inserer(c, u"PORTEFEUILLE"_s, {u"PF_COL_CODE"_s, u"PF_I_PRODUIT"_s, u"PF_SOC_CODE"_s, u"PF_DOS_CODE"_s},
            portefeuilles);

    BasesBench::Creer(cnx, sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Inserer(cnx, u"AVANCEMENT_DOSSIER"_s,
            {u"ADR_ID"_s, u"AD_PERIODE"_s, u"AD_B_EN_COURS"_s, u"AD_I_NB_SAL"_s, u"AD_NB_BUL_TOTAL"_s,
             u"AD_NB_BUL_CALCULER"_s, u"AD_NB_BUL_VALIDER"_s, u"AD_NB_DSN_TOTAL"_s, u"AD_NB_DSN_ACCEPTER"_s,
             u"AD_NB_BUL_VIRER"_s, u"AD_NB_BUL_A_VIRER"_s, u"AD_COMMENTAIRE"_s},
            avancements);
    // One marker in the client base vouches for both bases, so it waits until the supervisor rows
    // are in too.
    Marquer(cnx, client);
}

void SemerDossierPaie(const TMariaDBParametres &Serveur, bool Recreer)
{
    const QString dossier = PrefixeDossiers + CodeDossierPaie;
    TMariaDBConnexion cnx;
    cnx.Connecter(Serveur);
    // The marker sits in the dossier's base but speaks for all three, so they are dropped
    // together.
    if (Recreer)
        Supprimer(cnx, {BaseCommune, BaseSuperviseurPaie, dossier});
    else if (Seme(cnx, dossier))
        return;
    fprintf(stderr, "seeding the dossier of %d employees...\n", NbSalaries);
    BasesBench::Creer(cnx, BaseSuperviseurPaie, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    BasesBench::Creer(cnx, BaseCommune, u"DB_C_PAIEQEL.STRUCT"_s);
    // The structure versions the program checks as it opens the common bases.
    TMariaDBCommande versions(cnx,
                              u"INSERT INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION) VALUES (4, ?), (2, ?)"_s);
    // Bound in the order of the statement: type 4 takes the supervisor structure's version, type 2
    // the payroll structure's.
    versions.Executer({BasesSuperviseur::Version(u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s),
                       BasesSuperviseur::Version(u"DB_PAIE.STRUCT"_s)});
    TMariaDBCommande parametre(cnx, u"INSERT INTO PARAMETRE (PAR_SECTION, PAR_ENTREE, PAR_VAL) VALUES "
                                    "('VERSION', 'VERSION_BASE', ?)"_s);
    parametre.Executer({QString::number(BasesSuperviseur::Version(u"DB_C_PAIEQEL.STRUCT"_s))});
    // Given only the connection, so it has to run while the common base is the one last created.
    DocumentsDemo::PeuplerCommune(cnx);

    BasesBench::Creer(cnx, dossier, u"DB_PAIE.STRUCT"_s);
    cnx.Executer(
        u"INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NIC) VALUES "
        "(1, 7, 'E1', 'Siège', '00011')"_s);
    std::vector<QVariantList> salaries, contrats;
    // The same number serves as employee id and contract id, one contract each, all on
    // establishment 1 inserted above. Employee 7 gets the code 000007.
    for (int s = 1; s <= NbSalaries; ++s) {
        salaries.push_back({s, u"%1"_s.arg(s, 6, 10, QLatin1Char('0')), u"NOM%1"_s.arg(s), u"Prénom"_s});
        contrats.push_back({s, s, 1, u"20200101"_s, u"Employé(e)"_s, u"01"_s});
    }
    Inserer(cnx, u"SALARIE"_s, {u"SAL_ID"_s, u"SAL_MATRICULE"_s, u"SAL_NOM_NAISSANCE"_s, u"SAL_PRENOM"_s},
            salaries);
    Inserer(cnx, u"CONTRAT"_s,
            {u"CTT_ID"_s, u"SAL_ID"_s, u"ETAB_ID"_s, u"CTT_DATE_ENTREE"_s, u"CTT_LIBELLE_EMPLOI"_s,
             u"CTT_NATURE_CONTRAT"_s},
            contrats);
    // The payslips do not pass through Inserer, so they get their transaction here: one commit for
    // all the employees.
    cnx.Executer(u"START TRANSACTION"_s);
    for (int s = 1; s <= NbSalaries; ++s)
        BulletinsDemo::BulletinDeLignes(cnx, s, PeriodePaie, 40);
    cnx.Executer(u"COMMIT"_s);
    Marquer(cnx, dossier);
}

} // namespace SemisCabinet
