/*
 * Fills two MariaDB payroll bases with fixed rows through prepared inserts, one statement per
 * table run once per row. The common base gets the reference rows, the dossier base the payslips
 * and contract variables. The two sides meet only through literal numbers: payslip lines written
 * here use rubriques 100, 1200, 2000 and 9000, which the common side defines, so renumbering one
 * means changing both. No insert looks for an existing row first, so the functions expect bases
 * without these rows.
 */
#include "tools/demo/DocumentsDemo.h"

#include "dal/engines/MariaDBConnexion.h"
#include "suite/production/SoldeToutCompte.h"

#include <QString>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace DocumentsDemo {

// Parent rows go in before the rows that name them: rubriques and families before
// FAMILLE_RUBRIQUE, pay plans before their lines. Keep that order when adding data, since a
// foreign key between those tables would refuse the reverse.
void PeuplerCommune(TMariaDBConnexion &C)
{
    // Rubriques: id, label, entry kind, charge kind (tenth and maintenance rules), printable, formula.
    TMariaDBCommande rub(
        C, u"INSERT INTO RUBRIQUE (RUB_ID, RUB_LIB, RUB_LIB_LONG, RUB_SAI_TYPE, RUB_TYPE_CHARGE, "
           "RUB_B_IMPRIMER, RUB_MEMO_FORMULE, RUB_SAI_BASE_SAL, RUB_SAI_TAUX_SAL, RUB_SAI_MT_SAL) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // Values are bound by position, so each row must keep the ten columns' order. The last three
    // flags open base, rate and amount for entry: 150 has base and rate (true, true, false), while
    // 1200 has the amount alone (false, false, true).
    const QList<QVariantList> rubriques{
        {100, u"Salaire de base"_s, u"Salaire de base mensuel"_s, u"F"_s, u""_s, true, u"BASE*TAUX"_s, true,
         true, false},
        {150, u"Heures supplémentaires"_s, u"Heures supplémentaires à 25 %"_s, u"T"_s, u"1"_s, true,
         QString(), true, true, false},
        {1200, u"Prime exceptionnelle"_s, u"Prime exceptionnelle"_s, u"T"_s, u"3"_s, true, QString(), false,
         false, true},
        {1300, u"Prime d'ancienneté"_s, u"Prime d'ancienneté"_s, u"F"_s, u"2"_s, true, QString(), false,
         false, true},
        {1400, u"Prime de vacances"_s, u"Prime de vacances"_s, u"T"_s, u""_s, true, QString(), false, false,
         true},
        {1999, u"Avantage en nature"_s, u"Avantage en nature repas"_s, u"F"_s, u"5"_s, true, QString(), true,
         false, false},
        {2000, u"Sécurité sociale"_s, u"Sécurité sociale plafonnée"_s, u"C"_s, u""_s, true, QString(), false,
         false, false},
        {2500, u"Retraite complémentaire"_s, u"Retraite complémentaire T1"_s, u"C"_s, u""_s, true, QString(),
         false, false, false},
        {5080, u"Exonération heures sup."_s, u"Réduction de cotisations heures supplémentaires"_s, u"C"_s,
         u""_s, true, QString(), false, false, false},
        {6100, u"Titres-restaurant"_s, u"Titres-restaurant part salariale"_s, u"F"_s, u""_s, true, QString(),
         false, false, true},
        {9000, u"Net à payer"_s, u"Net à payer avant impôt"_s, u"F"_s, u""_s, false, QString(), false, false,
         false},
    };
    for (const QVariantList &r : rubriques)
        rub.Executer(r);
    // A leaver's compensation of the leave left, one item per reference period: days at a day cost.
    for (const SoldeToutCompte::TPeriodeConges &p : SoldeToutCompte::Periodes)
        rub.Executer({p.Indemnite, u"Indemnité compensatrice CP"_s, QString::fromUtf16(p.Libelle), u"F"_s,
                      u""_s, true, QString(), true, true, false});

    // FAM_MEMO_VALEUR holds the family's possible values, separated by semicolons. Each non-empty
    // FR_VALEUR below is one of its family's values, so rename a value in both places.
    TMariaDBCommande fam(C,
                         u"INSERT INTO FAMILLE (FAM_CODE, FAM_LIBELLE, FAM_MEMO_VALEUR) VALUES (?, ?, ?)"_s);
    fam.Executer({u"REMUNERATION"_s, u"Rémunérations"_s, u"SALAIRE_DE_BASE;PRIME;HEURES_SUP"_s});
    fam.Executer({u"COTISATION"_s, u"Cotisations"_s, u"URSSAF;RETRAITE"_s});
    fam.Executer({u"SOLDE_DE_TOUT_COMPTE"_s, u"Solde de tout compte"_s, u"BRUT;NET"_s});
    fam.Executer({u"QELPAIE"_s, u"Paramètres internes"_s, u"EXCLUE"_s});
    TMariaDBCommande fr(C, u"INSERT INTO FAMILLE_RUBRIQUE (RUB_ID, FAM_CODE, FR_VALEUR) VALUES (?, ?, ?)"_s);
    // A rubrique may sit in several families, as 100, 1200 and 1300 do, and an empty value means
    // membership without a particular value. Rubriques 1610 to 1612 are not in the list above:
    // within this function their own rows can come only from the loop over
    // SoldeToutCompte::Periodes, so these literals must follow the numbers used there.
    const QList<QVariantList> membres{
        {100, u"REMUNERATION"_s, u"SALAIRE_DE_BASE"_s},
        {100, u"SOLDE_DE_TOUT_COMPTE"_s, u"BRUT"_s},
        {150, u"REMUNERATION"_s, u"HEURES_SUP"_s},
        {1200, u"REMUNERATION"_s, u"PRIME"_s},
        {1200, u"SOLDE_DE_TOUT_COMPTE"_s, u""_s},
        {1300, u"REMUNERATION"_s, u"PRIME"_s},
        {1300, u"QELPAIE"_s, u"EXCLUE"_s},
        {1400, u"REMUNERATION"_s, u"PRIME"_s},
        {1999, u"REMUNERATION"_s, u""_s},
        {2000, u"COTISATION"_s, u"URSSAF"_s},
        {2500, u"COTISATION"_s, u"RETRAITE"_s},
        {9000, u"SOLDE_DE_TOUT_COMPTE"_s, u"NET"_s},
        // A leaver's paid-leave compensation, which the settlement's receipt details with the pay.
        {1610, u"SOLDE_DE_TOUT_COMPTE"_s, u"BRUT"_s},
        {1611, u"SOLDE_DE_TOUT_COMPTE"_s, u"BRUT"_s},
        {1612, u"SOLDE_DE_TOUT_COMPTE"_s, u"BRUT"_s},
    };
    for (const QVariantList &m : membres)
        fr.Executer(m);

    // General variables: the social-security rate changed in March 2023 and January 2024.
    TMariaDBCommande var(C,
                         u"INSERT INTO VARIABLE (VAR_I_CODE, VAR_I_ANNEE, VAR_I_MOIS, VAR_LIB, VAR_NAT, "
                         "VAR_B_CRDS, VAR_R_BASE_SAL, VAR_R_TX_SAL, VAR_R_TX_PAT, VAR_I_EXCEDENT_RET_PREV) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // Year and month date each version. The two versions of 2000 keep the same rates, 6.9 and
    // 8.55, and differ in base (3666, then 3864), CRDS flag and last column, so a test can tell
    // from the base which one was picked.
    var.Executer({2000, 2023, 3, u"Sécurité sociale plafonnée 2023"_s, u"C"_s, false, 3666, 6.9, 8.55, 3});
    var.Executer({2000, 2024, 1, u"Sécurité sociale plafonnée 2024"_s, u"C"_s, true, 3864, 6.9, 8.55, 2});
    // The base is an empty QVariant, not 0, which keeps "no base given" distinct from a base of
    // nil.
    var.Executer({2500, 2024, 1, u"Retraite complémentaire T1"_s, u"C"_s, false, QVariant(), 3.15, 4.72, 3});
    var.Executer(
        {5080, 2024, 1, u"Exonération heures sup."_s, u"C"_s, false, QVariant(), 11.31, QVariant(), 3});
    // The conventional layer of the demo's collective agreement: only the employee rate.
    TMariaDBCommande vc(C, u"INSERT INTO VARIABLE_CONVENTIONNELLE (PC_CODE, TB_CODE, VC_I_CODE, VC_I_ANNEE, "
                           "VC_I_MOIS, VC_R_TX_SAL, VC_B_CRDS) VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    // Same code and same start as the general row for 2500, but 4.01 instead of 3.15, so the
    // employee rate shows which layer it came from. The employer rate of 4.72 exists only in the
    // general row.
    vc.Executer({QString::fromUtf16(Convention), u""_s, 2500, 2024, 1, 4.01, true});

    TMariaDBCommande pp(C, u"INSERT INTO PLAN_PAIE (PP_CODE, PP_LIBELLE, PP_MIL_VAL) VALUES (?, ?, ?)"_s);
    pp.Executer({u"CADRES"_s, u"Plan de paie des cadres"_s, QVariant()});
    pp.Executer({u"PP2025"_s, u"Plan de paie 2025"_s, 2025});
    TMariaDBCommande lpp(C, u"INSERT INTO LIGNE_PLAN_PAIE (PP_CODE, RUB_ID, LPP_DATE_PER_DEB_VAL, "
                            "LPP_DATE_PER_FIN_VAL) VALUES (?, ?, ?, ?)"_s);
    // Dates are yyyymmdd text, and an empty string leaves that side open. Both dated lines have
    // their bound in March 2024: 1200 starts on the 15th, inside the month, and 1300 ends on the
    // 1st.
    lpp.Executer({u"CADRES"_s, 100, u""_s, u""_s});
    lpp.Executer({u"CADRES"_s, 1200, u"20240315"_s, u""_s});
    lpp.Executer({u"CADRES"_s, 1300, u""_s, u"20240301"_s});
    lpp.Executer({u"PP2025"_s, 100, u""_s, u""_s});
    TMariaDBCommande mem(C, u"INSERT INTO MEMOIRE (MEM_CODE, MEM_I_NUM) VALUES (?, ?)"_s);
    mem.Executer({u"CUMUL_BRUT"_s, 7});
    mem.Executer({u"CUMUL_NET"_s, 8});

    // The filing plan's functions, with the payslips' default name mask.
    TMariaDBCommande plan(
        C, u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE) VALUES (?, ?, ?)"_s);
    // Only PEBU and PEJS carry a mask; the other functions have an empty one.
    const QList<QVariantList> fonctions{
        {u"PEBU"_s, u"Bulletins de salaire"_s, u"Bulletin [SAL_NOM] [SAL_PRENOM] [DATE_DEB]"_s},
        {u"PCTR"_s, u"Certificats de travail"_s, u""_s},
        {u"PSTC"_s, u"Soldes de tout compte"_s, u""_s},
        {u"PECR"_s, u"Courriers de reprise"_s, u""_s},
        {u"PCDT"_s, u"Contrats de travail"_s, u""_s},
        {u"PEDA"_s, u"Documents personnalisés"_s, u""_s},
        {u"PSDA"_s, u"Annexes imprimées"_s, u""_s},
        {u"PDSN"_s, u"Documents DSN"_s, u""_s},
        {u"PRAP"_s, u"Rapports DSN"_s, u""_s},
        {u"PDAD"_s, u"Dépôt automatique DSN"_s, u""_s},
        {u"PEJS"_s, u"Journal de paie"_s, u"[TITRE] [DATE_DEB]"_s},
        {u"PECG"_s, u"Etat des charges global"_s, u""_s},
        {u"PECD"_s, u"Etat des charges détaillé"_s, u""_s},
        {u"PECB"_s, u"Etat des charges par bordereau"_s, u""_s},
        {u"PECP"_s, u"Etats des congés payés"_s, u""_s},
        {u"PERG"_s, u"Réductions et exonérations globales"_s, u""_s},
        {u"PERD"_s, u"Réductions et exonérations détaillées"_s, u""_s},
        {u"PEAG"_s, u"Exonération ACRE globale"_s, u""_s},
        {u"PEAD"_s, u"Exonération ACRE détaillée"_s, u""_s},
        {u"PEEP"_s, u"Etat des paiements"_s, u""_s},
        {u"PEMO"_s, u"Coût moyen de la main d'oeuvre"_s, u""_s},
        {u"PFID"_s, u"Fiche individuelle"_s, u""_s},
        {u"PFFI"_s, u"Fiche fiscale"_s, u""_s},
        {u"PRUP"_s, u"Registre unique du personnel"_s, u""_s},
        {u"PVIR"_s, u"Virements de salaires"_s, u""_s},
        {u"PETC"_s, u"Transfert comptable"_s, u""_s},
        {u"PSVG"_s, u"Sauvegardes de dossier"_s, u""_s},
    };
    for (const QVariantList &f : fonctions)
        plan.Executer(f);
}

// Creates no contract: it writes rows under the two ids the caller passes.
void PeuplerDossier(TMariaDBConnexion &C, qint64 ContratA, qint64 ContratB)
{
    TMariaDBCommande bul(C, u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL, "
                            "BUL_DATE_REGL) VALUES (?, ?, ?, ?, ?)"_s);
    TMariaDBCommande ligne(C,
                           u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                           "LB_R_MT_3, LB_R_MT_5, LB_R_MT_6) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // Writes one payslip and its lines, with the period's end also serving as payment date. For a
    // salary of 2000, the contribution is -138 for the employee and 171 for the employer, and the
    // net is 1560. Amounts are not rounded.
    const auto bulletin = [&](qint64 Ctt, const QString &Debut, const QString &Fin, const QVariant &Regul,
                              double Salaire, bool Prime) {
        bul.Executer({Ctt, Debut, Fin, Regul, Fin});
        // Read the id before inserting any line: the connection reports its latest generated id,
        // which a line's insert could replace.
        const qint64 id = C.DernierIdInsere();
        ligne.Executer({id, 100, u"Salaire de base"_s, 151.67, Salaire / 151.67, Salaire, 0, 0});
        // The bonus changes neither the contribution nor the net, which both follow Salaire alone:
        // February still shows a net of 1560.
        if (Prime)
            ligne.Executer({id, 1200, u"Prime exceptionnelle"_s, 0, 0, 300, 0, 0});
        // The rate appears twice, as 6.9 and as 0.069 (8.55 and 0.0855 for the employer), so
        // change both together.
        ligne.Executer({id, 2000, u""_s, Salaire, 6.9, -Salaire * 0.069, 8.55, Salaire * 0.0855});
        ligne.Executer({id, 9000, u"Net à payer"_s, 0, 0, Salaire * 0.78, 0, 0});
    };
    // Contract A: January to March 2024, a bonus in February, and in March a regularisation of February.
    bulletin(ContratA, u"20240101"_s, u"20240131"_s, QVariant(), 2000, false);
    bulletin(ContratA, u"20240201"_s, u"20240229"_s, QVariant(), 2000, true);
    bulletin(ContratA, u"20240301"_s, u"20240331"_s, QVariant(), 2100, false);
    // Has the same contract and dates as the ordinary February payslip; BUL_PERIODE_REGUL, the
    // yyyymm month it is attached to, marks it as the regularisation. It is inserted after March,
    // so ids do not follow period order.
    bulletin(ContratA, u"20240201"_s, u"20240229"_s, u"202403"_s, 100, false);
    // Contract B: February 2024 only.
    bulletin(ContratB, u"20240201"_s, u"20240229"_s, QVariant(), 1800, false);

    // The contracts' variables as the payroll entered them: A has its base salary per month, B none.
    TMariaDBCommande var(
        C, u"INSERT INTO VARIABLE (CTT_ID, VAR_PERIODE, VAR_I_CODE, VAR_R_VALEUR) VALUES (?, ?, ?, ?)"_s);
    // These repeat the salaries given to the ordinary payslips above, so change them together. The
    // regularisation's 100 is not added to February.
    var.Executer({ContratA, u"202401"_s, 100, 2000});
    var.Executer({ContratA, u"202402"_s, 100, 2000});
    var.Executer({ContratA, u"202403"_s, 100, 2100});
}

} // namespace DocumentsDemo
