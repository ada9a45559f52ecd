#include "tools/demo/EditionsDemo.h"

#include "dal/engines/MariaDBConnexion.h"
#include "suite/production/CategoriesClarifiees.h"
#include "suite/production/ReductionGenerale.h"

#include <QHash>
#include <QList>

#include <QString>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace EditionsDemo {

namespace {

// A payslip's gross (alias b): the sum of its pay lines; a payslip without any yet, which the reports'
// tests write, takes its contract's usual salary.
const QString BrutDemo = u"COALESCE(NULLIF((SELECT SUM(g.LB_R_MT_3) FROM LIGNE_BULLETIN g WHERE g.BUL_ID = "
                         "b.BUL_ID AND g.RUB_ID < 2000), 0), 1800 + 150 * MOD(b.CTT_ID, 7))"_s;

// The monthly social-security ceiling the demo's payslips print in their footer.
constexpr double PlafondMensuelSS = 3925;

// A contribution line on every payslip (alias b) that meets Condition and has none of the item: its
// base (an expression of b), the employee's and the employer's rates and amounts at the cent.
void LignesCotisation(TMariaDBConnexion &C, int Rubrique, const QString &Libelle, double TauxSal,
                      double TauxPat, const QString &Affiliation, const QString &Condition, int Categorie,
                      const QString &Base)
{
    C.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_I_CODE_CLARIFIE, LB_R_MT_1, "
               "LB_R_MT_2, LB_R_MT_3, LB_R_MT_5, LB_R_MT_6, AFF_ID) SELECT b.BUL_ID, %1, '%2', %8, "
               "x.BASE, %3, ROUND(x.BASE * %3 / 100, 2), %4, ROUND(x.BASE * %4 / 100, 2), %5 FROM "
               "BULLETIN b INNER JOIN (SELECT b.BUL_ID, %6 AS BASE FROM BULLETIN b) x ON x.BUL_ID = "
               "b.BUL_ID WHERE %7 AND NOT EXISTS (SELECT 1 FROM LIGNE_BULLETIN l WHERE l.BUL_ID = "
               "b.BUL_ID AND l.RUB_ID = %1)"_s.arg(QString::number(Rubrique), Libelle,
                                                   QString::number(TauxSal), QString::number(TauxPat),
                                                   Affiliation, Base, Condition, QString::number(Categorie)));
}

} // namespace

void PeuplerCommune(TMariaDBConnexion &C)
{
    TMariaDBCommande rub(C, u"INSERT IGNORE INTO RUBRIQUE (RUB_ID, RUB_LIB, RUB_LIB_LONG, RUB_SAI_TYPE, "
                            "RUB_TYPE_CHARGE, RUB_B_IMPRIMER) VALUES (?, ?, ?, 'C', '', 1)"_s);
    rub.Executer({RubriqueRetraite, u"Retraite complémentaire T1"_s, u"Retraite complémentaire tranche 1"_s});
    rub.Executer({4600, u"Prévoyance"_s, u"Prévoyance décès invalidité"_s});
    rub.Executer({4850, u"Mutuelle"_s, u"Complémentaire santé"_s});
    rub.Executer({4915, u"Régime particulier"_s, u"Cotisation d'un régime particulier"_s});
    rub.Executer(
        {RubriqueSSDeplafonnee, u"Sécurité sociale déplafonnée"_s, u"Assurance vieillesse déplafonnée"_s});
    rub.Executer({RubriqueSSPlafonnee, u"Sécurité sociale plafonnée"_s, u"Assurance vieillesse plafonnée"_s});
    TMariaDBCommande org(
        C,
        u"INSERT IGNORE INTO ORGANISME (ORG_ID, ORG_CODE, ORG_LIBELLE, ORG_TYPE, ORG_SIRET) VALUES (?, ?, ?, ?, ?)"_s);
    org.Executer({OrgUrssaf, u"URSSAF75"_s, u"URSSAF Ile-de-France"_s, u"14"_s, u"78861779300013"_s});
    org.Executer({OrgRetraite, u"AGIRC"_s, u"Retraite complémentaire Agirc-Arrco"_s, u"1"_s, QString()});
    org.Executer({OrgPrevoyance, u"PREV"_s, u"Prévoyance des cadres"_s, u"9"_s, QString()});
    org.Executer({OrgMutuelle, u"MUT"_s, u"Mutuelle santé"_s, u"33"_s, QString()});
    TMariaDBCommande ctp(
        C, u"INSERT IGNORE INTO CODE_TYPE_PERS (CTP_CODE, CTP_LIBELLE, CTP_FORMAT) VALUES (?, ?, ?)"_s);
    ctp.Executer({u"100"_s, u"RG cas général"_s, u"P"_s});
    ctp.Executer({u"260"_s, u"CSG/CRDS"_s, u"P"_s});
    ctp.Executer({u"995"_s, u"Régime particulier"_s, u"P"_s});
    TMariaDBCommande categ(C, u"INSERT IGNORE INTO CATEG_EMPLOI (CE_CODE, CE_LIBELLE) VALUES (?, ?)"_s);
    categ.Executer({u"CAD"_s, u"Cadres"_s});
    categ.Executer({u"NCA"_s, u"Non cadres"_s});
}

void PeuplerDossier(TMariaDBConnexion &C)
{
    // The memberships, each covering every establishment.
    TMariaDBCommande adh(C, u"INSERT INTO ADHESION (ORG_ID, ADH_REFERENCE_CONTRAT) VALUES (?, ?)"_s);
    adh.Executer({OrgUrssaf, QString()});
    const qint64 urssaf = C.DernierIdInsere();
    adh.Executer({OrgRetraite, u"RC-0042"_s});
    const qint64 retraite = C.DernierIdInsere();
    adh.Executer({OrgPrevoyance, u"PREV-117"_s});
    const qint64 prevoyance = C.DernierIdInsere();
    adh.Executer({OrgMutuelle, u"MUT-3"_s});
    const qint64 mutuelle = C.DernierIdInsere();
    for (qint64 a : {urssaf, retraite, prevoyance, mutuelle})
        C.Executer(
            u"INSERT INTO ADHESION_ETAB (ADH_ID, ETAB_ID) SELECT %1, ETAB_ID FROM ETABLISSEMENT"_s.arg(a));
    C.Executer(u"INSERT INTO AFFILIATION (ADH_ID, CTT_ID) SELECT %1, CTT_ID FROM CONTRAT"_s.arg(retraite));
    C.Executer(
        u"INSERT INTO ADHESION_LIGNE (ADH_ID, AL_LIBELLE) VALUES (%1, 'Prévoyance décès')"_s.arg(prevoyance));
    const qint64 ligne = C.DernierIdInsere();
    C.Executer(
        u"INSERT INTO CONTRAT_ADHESION_LIGNE (AL_ID, CTT_ID) SELECT %1, CTT_ID FROM CONTRAT"_s.arg(ligne));
    // Every other contract is a manager's.
    C.Executer(u"UPDATE CONTRAT SET CTT_CATEGORIE_QUALIF = IF(MOD(CTT_ID, 2) = 0, 'CAD', 'NCA')"_s);

    // The contribution lines of every payslip, on its gross; each line carries its category of the
    // simplified payslip.
    const auto lignes = [&](int Rubrique, const QString &Libelle, double TauxSal, double TauxPat,
                            const QString &Affiliation, const QString &Condition, int Categorie) {
        LignesCotisation(C, Rubrique, Libelle, TauxSal, TauxPat, Affiliation, Condition, Categorie, BrutDemo);
    };
    lignes(RubriqueRetraite, u"Retraite complémentaire T1"_s, 3.15, 4.72, u"0"_s, u"1 = 1"_s, 151);
    lignes(4600, u"Prévoyance décès"_s, 0.5, 1.2,
           u"(SELECT MIN(CAL_ID) FROM CONTRAT_ADHESION_LIGNE cal WHERE cal.CTT_ID = b.CTT_ID)"_s, u"1 = 1"_s,
           70);
    lignes(4850, u"Mutuelle santé"_s, 1.1, 1.1, u"0"_s, u"1 = 1"_s, 90);
    // The special scheme: the contract paid in the latest month that has the most payslips, so that
    // every month's charges table of the dossier has that scheme's line when the month has a payslip
    // of it.
    // A special scheme's health insurance: printed, on the simplified payslip, under the social
    // security's health line.
    lignes(
        4915, u"Régime particulier"_s, 0.75, 2.1, u"0"_s,
        u"b.CTT_ID = (SELECT r.CTT_ID FROM BULLETIN r GROUP BY r.CTT_ID ORDER BY MAX(r.BUL_DATE_DEB) DESC, "
        "COUNT(*) DESC, r.CTT_ID LIMIT 1)"_s,
        CategoriesClarifiees::SecuriteSociale);
}

void PeuplerIdentite(TMariaDBConnexion &C)
{
    // Codes of the declarations' lists: nationality 01 France, 02 another EU country; status 04 a
    // manager, 06 an office employee.
    C.Executer(u"UPDATE SALARIE SET SAL_PAYS_NATIO = IF(MOD(SAL_ID, 5) = 0, '02', '01') WHERE "
               "COALESCE(SAL_PAYS_NATIO, '') = ''"_s);
    C.Executer(u"UPDATE CONTRAT SET CTT_STATUT_CONV = IF(CTT_CATEGORIE_QUALIF = 'CAD', '04', '06') WHERE "
               "COALESCE(CTT_STATUT_CONV, '') = ''"_s);
}

void PeuplerSecuriteSociale(TMariaDBConnexion &C)
{
    // The URSSAF's old-age insurance: on the whole gross, and on the gross up to the monthly ceiling,
    // each under its own line of the simplified payslip's pension heading.
    LignesCotisation(C, RubriqueSSDeplafonnee, u"Sécurité sociale déplafonnée"_s, 0.4, 2.02, u"0"_s,
                     u"1 = 1"_s, CategoriesClarifiees::SSDeplafonnee, BrutDemo);
    LignesCotisation(C, RubriqueSSPlafonnee, u"Sécurité sociale plafonnée"_s, 6.9, 8.55, u"0"_s, u"1 = 1"_s,
                     CategoriesClarifiees::SSPlafonnee,
                     u"LEAST(%1, %2)"_s.arg(BrutDemo, QString::number(PlafondMensuelSS)));
}

void PeuplerCommunePaie(TMariaDBConnexion &C)
{
    TMariaDBCommande rub(C, u"INSERT IGNORE INTO RUBRIQUE (RUB_ID, RUB_LIB, RUB_LIB_LONG, RUB_SAI_TYPE, "
                            "RUB_TYPE_CHARGE, RUB_B_IMPRIMER) VALUES (?, ?, ?, 'C', '', 1)"_s);
    rub.Executer({100, u"Salaire de base"_s, u"Salaire de base mensuel"_s});
    rub.Executer({5000, u"Total retenues"_s, u"Total des retenues salariales"_s});
    rub.Executer({5100, u"Net imposable"_s, u"Net imposable"_s});
    rub.Executer({9950, u"Net à payer"_s, u"Net à payer"_s});
    rub.Executer({9953, u"Congés N"_s, u"Congés payés de la période N"_s});
    rub.Executer({9963, u"Congés N-1"_s, u"Congés payés de la période N-1"_s});
    rub.Executer({9973, u"Congés en cours"_s, u"Congés payés de la période en cours"_s});
    // The payroll groupings the paid-leave provisions divide by: the gross of the pay lines and the
    // employer's contributions on it. The demo's payslips carry no tax on pay, so its grouping is nil.
    TMariaDBCommande regroupement(
        C, u"INSERT IGNORE INTO REGROUPEMENT (REG_CODE, REG_LIBELLE, REG_MEMO_FORMULE) VALUES (?, ?, ?)"_s);
    regroupement.Executer({u"BASE_BRUTE_SS_PERIODE"_s, u"Salaire brut de la période"_s, u"F3[1:1999]"_s});
    regroupement.Executer({u"CHARGES_SOCIALES"_s, u"Cotisations patronales"_s, u"F6[2001:4999]"_s});
    regroupement.Executer({u"CHARGES_FISCALES"_s, u"Taxes sur les salaires"_s, u"0"_s});
}

void PeuplerPaie(TMariaDBConnexion &C)
{
    // Every figure follows from the payslip's lines as a payroll computes it: the gross is the sum of
    // the pay lines, the deductions the employee's (and the employer's) contributions, the net the
    // gross less the deductions, the taxable net the net plus the employer's share of the health
    // insurance, which is taxable.
    const QString brut = u"(SELECT COALESCE(SUM(g.LB_R_MT_3), 0) FROM LIGNE_BULLETIN g WHERE g.BUL_ID = "
                         "b.BUL_ID AND g.RUB_ID < 2000)"_s;
    const auto cotisations = [](const QString &Montant) {
        return u"(SELECT COALESCE(SUM(c.%1), 0) FROM LIGNE_BULLETIN c WHERE c.BUL_ID = b.BUL_ID AND "
               "c.RUB_ID BETWEEN 2001 AND 4999)"_s.arg(Montant);
    };
    const QString santeEmployeur = u"(SELECT COALESCE(SUM(m.LB_R_MT_6), 0) FROM LIGNE_BULLETIN m WHERE "
                                   "m.BUL_ID = b.BUL_ID AND m.RUB_ID = 4850)"_s;
    const auto lignes = [&](int Rubrique, const QString &Libelle, const QString &Colonnes,
                            const QString &Valeurs, const QString &Condition, int Categorie = 0) {
        C.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_I_CODE_CLARIFIE, %3) SELECT "
                   "b.BUL_ID, %1, '%2', %6, %4 FROM BULLETIN b WHERE %5 AND NOT EXISTS (SELECT 1 FROM "
                   "LIGNE_BULLETIN l WHERE l.BUL_ID = b.BUL_ID AND l.RUB_ID = %1)"_s.arg(
                       QString::number(Rubrique), Libelle, Colonnes, Valeurs, Condition,
                       QString::number(Categorie)));
    };
    const QString salaire = u"(1800 + 150 * MOD(b.CTT_ID, 7))"_s;
    lignes(100, u"Salaire de base"_s, u"LB_R_MT_1, LB_R_MT_2, LB_R_MT_3"_s,
           u"151.67, ROUND(%1 / 151.67, 4), %1"_s.arg(salaire), u"1 = 1"_s);
    // The totals print on the simplified payslip too, as its total of contributions.
    lignes(5000, u"Total des retenues"_s, u"LB_R_MT_3, LB_R_MT_6"_s,
           cotisations(u"LB_R_MT_3"_s) + u", "_s + cotisations(u"LB_R_MT_6"_s), u"1 = 1"_s,
           CategoriesClarifiees::TotalCotisations);
    const QString net = u"ROUND(%1 - %2, 2)"_s.arg(brut, cotisations(u"LB_R_MT_3"_s));
    const QString imposable = u"ROUND(%1 + %2, 2)"_s.arg(net, santeEmployeur);
    lignes(5100, u"Net imposable"_s, u"LB_R_MT_3"_s, imposable, u"1 = 1"_s);
    // The net line carries the taxable net too (amount 5), which the payslip prints.
    lignes(9950, u"Net à payer"_s, u"LB_R_MT_5, LB_R_MT_7, LB_R_MT_8"_s, u"%1, %2, %2"_s.arg(imposable, net),
           u"1 = 1"_s);
    // The footer's month figures on the net line, from the lines: hours, social-security ceiling,
    // gross, deductions, taxable net and employer's contributions (what the payslip's "Cumuls" show).
    C.Executer(
        u"CREATE TEMPORARY TABLE DEMO_PIED_MOIS AS SELECT b.BUL_ID, "
        "(SELECT COALESCE(SUM(h.LB_R_MT_1), 0) FROM LIGNE_BULLETIN h WHERE h.BUL_ID = b.BUL_ID AND "
        "h.RUB_ID < 2000) AS HEURES, %1 AS BRUT, %2 AS RETENUES, %3 AS PATRONALES FROM BULLETIN b"_s.arg(
            brut, cotisations(u"LB_R_MT_3"_s), cotisations(u"LB_R_MT_6"_s)));
    C.Executer(u"UPDATE LIGNE_BULLETIN l JOIN DEMO_PIED_MOIS p ON p.BUL_ID = l.BUL_ID SET l.LB_R_MT_1 = "
               "p.HEURES, l.LB_R_MT_2 = %1, l.LB_R_MT_3 = p.BRUT, l.LB_R_MT_4 = p.RETENUES, l.LB_R_MT_6 = "
               "p.PATRONALES WHERE l.RUB_ID = 9950 AND COALESCE(l.LB_R_MT_3, 0) = 0"_s.arg(PlafondMensuelSS));
    C.Executer(u"DROP TEMPORARY TABLE DEMO_PIED_MOIS"_s);
    // The year's figures (item 9951): the month's of every payslip of the employee in the year up to
    // this one's end.
    C.Executer(
        u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
        "LB_R_MT_4, LB_R_MT_5, LB_R_MT_6) SELECT b.BUL_ID, 9951, 'Cumuls', SUM(n.LB_R_MT_1), "
        "SUM(n.LB_R_MT_2), SUM(n.LB_R_MT_3), SUM(n.LB_R_MT_4), SUM(n.LB_R_MT_5), SUM(n.LB_R_MT_6) "
        "FROM BULLETIN b JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID JOIN CONTRAT c2 ON c2.SAL_ID = c.SAL_ID "
        "JOIN BULLETIN b2 ON b2.CTT_ID = c2.CTT_ID AND LEFT(b2.BUL_DATE_FIN, 4) = "
        "LEFT(b.BUL_DATE_FIN, 4) AND b2.BUL_DATE_FIN <= b.BUL_DATE_FIN JOIN LIGNE_BULLETIN n ON "
        "n.BUL_ID = b2.BUL_ID AND n.RUB_ID = 9950 WHERE NOT EXISTS (SELECT 1 FROM LIGNE_BULLETIN x "
        "WHERE x.BUL_ID = b.BUL_ID AND x.RUB_ID = 9951) GROUP BY b.BUL_ID"_s);
    // Days: 2.08 acquired a month of the period in progress, some taken; the previous period's 25 days
    // partly taken; a few days left of the one before for every other contract.
    lignes(9973, u"Congés payés en cours"_s, u"LB_R_MT_1, LB_R_MT_2"_s,
           u"ROUND(2.08 * CAST(SUBSTRING(b.BUL_DATE_DEB, 5, 2) AS UNSIGNED), 2), MOD(b.CTT_ID, 3)"_s,
           u"1 = 1"_s);
    lignes(9953, u"Congés payés N"_s, u"LB_R_MT_1, LB_R_MT_2"_s, u"25, 10 + 3 * MOD(b.CTT_ID, 5)"_s,
           u"1 = 1"_s);
    lignes(9963, u"Congés payés N-1"_s, u"LB_R_MT_1, LB_R_MT_2"_s, u"5, 2"_s, u"MOD(b.CTT_ID, 2) = 0"_s);
}

void PeuplerCommuneReduction(TMariaDBConnexion &C)
{
    TMariaDBCommande rub(C, u"INSERT IGNORE INTO RUBRIQUE (RUB_ID, RUB_LIB, RUB_LIB_LONG, RUB_SAI_TYPE, "
                            "RUB_TYPE_CHARGE, RUB_B_IMPRIMER) VALUES (?, ?, ?, 'C', '', ?)"_s);
    rub.Executer({2561, u"Réduction générale"_s, u"Réduction générale des cotisations patronales"_s, 1});
    rub.Executer({7561, u"Base réduction"_s, u"SMIC et salaire habituel de la réduction générale"_s, 0});
    rub.Executer({7562, u"Salaire versé"_s, u"Salaire versé de la réduction générale"_s, 0});
    for (int r : {9006, 9007, 9008})
        rub.Executer({r, u"Coût journalier CP"_s, u"Coût d'un jour de congés payés"_s, 0});
    // The contribution code the URSSAF slip gives the reduction's line.
    C.Executer(u"INSERT IGNORE INTO CODE_TYPE_PERS (CTP_CODE, CTP_LIBELLE, CTP_FORMAT) VALUES ('668', "
               "'Réduction générale', 'P')"_s);
}

namespace {

// A payslip line as the reduction's cap reads it.
struct TLigneReduction
{
    int Rubrique = 0;
    double Mt[11] = {};
};

// The reductions just written (those of DEMO_REDUCTION's payslips) within the employer's contributions
// they are taken from, as the production caps them: a low gross has the highest coefficient and few
// contributions, and the demo's payslips would otherwise show employer's contributions below nil.
void PlafonnerReductions(TMariaDBConnexion &C)
{
    QHash<qint64, QList<TLigneReduction>> bulletins;
    {
        TMariaDBResultat r(C,
                           u"SELECT l.BUL_ID, l.RUB_ID, COALESCE(l.LB_R_MT_6, 0) FROM LIGNE_BULLETIN l JOIN "
                           "DEMO_REDUCTION d ON d.BUL_ID = l.BUL_ID WHERE l.RUB_ID BETWEEN 2001 AND 4999"_s,
                           true);
        while (r.Suivant()) {
            TLigneReduction l{r.Texte(1).toInt()};
            l.Mt[6] = r.Texte(2).toDouble();
            bulletins[r.Texte(0).toLongLong()] << l;
        }
    }
    TMariaDBCommande plafonner(C,
                               u"UPDATE LIGNE_BULLETIN SET LB_R_MT_6 = ? WHERE BUL_ID = ? AND RUB_ID = ?"_s);
    for (auto b = bulletins.begin(); b != bulletins.end(); ++b)
        if (ReductionGenerale::PlafonnerAuxCotisations(b.value()))
            for (const TLigneReduction &l : std::as_const(b.value()))
                if (l.Rubrique == ReductionGenerale::Rubrique)
                    plafonner.Executer({l.Mt[6], b.key(), l.Rubrique});
}

} // namespace

void PeuplerReduction(TMariaDBConnexion &C)
{
    // In exact decimals, as a payroll rounds: the reduction of a gross of 1950 at 0.2547 is 496.67.
    const QString brut = u"(SELECT COALESCE(SUM(g.LB_R_MT_3), 0) FROM LIGNE_BULLETIN g WHERE g.BUL_ID = "
                         "b.BUL_ID AND g.RUB_ID < 2000)"_s;
    const QString heures = u"(SELECT COALESCE(SUM(h.LB_R_MT_1), 0) FROM LIGNE_BULLETIN h WHERE h.BUL_ID = "
                           "b.BUL_ID AND h.RUB_ID BETWEEN 100 AND 119)"_s;
    C.Executer(
        u"CREATE TEMPORARY TABLE DEMO_REDUCTION AS SELECT x.BUL_ID, x.BRUT, x.SMIC, CAST(LEAST(%1, "
        "GREATEST(0, ROUND(%1 / 0.6 * (1.6 * x.SMIC / x.BRUT - 1), 4))) AS DECIMAL(10, 4)) AS COEFF FROM "
        "(SELECT b.BUL_ID, CAST(%2 AS DECIMAL(15, 2)) AS BRUT, CAST(ROUND(%3 * %4, 2) AS DECIMAL(15, 2)) "
        "AS SMIC FROM BULLETIN b WHERE NOT EXISTS (SELECT 1 "
        "FROM LIGNE_BULLETIN l WHERE l.BUL_ID = b.BUL_ID AND l.RUB_ID = 2561)) x WHERE x.BRUT > 0"_s.arg(
            QString::number(CoefficientMaximal), brut, QString::number(SmicHoraire), heures));
    // The simplified payslip prints it among the allowances of contributions.
    C.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_I_CODE_CLARIFIE, LB_R_MT_1, "
               "LB_R_MT_5, LB_R_MT_6, LB_R_MT_8) SELECT BUL_ID, 2561, 'Réduction générale', %1, BRUT, "
               "-ROUND(COEFF * 100, 2), -ROUND(BRUT * COEFF, 2), COEFF FROM DEMO_REDUCTION"_s.arg(
                   CategoriesClarifiees::Allegements));
    PlafonnerReductions(C);
    C.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_6, LB_R_MT_9) SELECT "
               "BUL_ID, 7561, 'Base réduction', SMIC, BRUT FROM DEMO_REDUCTION"_s);
    C.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_6) SELECT BUL_ID, 7562, "
               "'Salaire versé', BRUT FROM DEMO_REDUCTION"_s);
    C.Executer(u"DROP TEMPORARY TABLE DEMO_REDUCTION"_s);
}

void PeuplerCoutsConges(TMariaDBConnexion &C)
{
    for (int r : {9006, 9007, 9008})
        C.Executer(
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_10) SELECT b.BUL_ID, %1, "
            "'Coût journalier CP', ROUND((SELECT COALESCE(SUM(g.LB_R_MT_3), 0) FROM LIGNE_BULLETIN g "
            "WHERE g.BUL_ID = b.BUL_ID AND g.RUB_ID < 2000) / 21.67, 2) FROM BULLETIN b WHERE NOT "
            "EXISTS (SELECT 1 FROM LIGNE_BULLETIN l WHERE l.BUL_ID = b.BUL_ID AND l.RUB_ID = %1)"_s.arg(r));
}

} // namespace EditionsDemo
