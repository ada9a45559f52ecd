/*
 * Keeps one fixed table of payslip categories and the two searches that go from a payslip line to
 * its category, by index read as text or by code. Alongside them, amounts held as text become
 * numbers and are rounded to four decimals. Nothing here changes any state, so the functions can
 * be called in any order.
 */
#pragma once

// What the payslip documents' source files share and nothing outside them uses: the simplified
// payslip's categories and how amounts read and round.

#include "base/Conversions.h"
#include "base/Rounding.h"

#include <QString>
#include <QStringView>

namespace EditionBulletinsInterne {

// A category of the simplified payslip: its code, label, index (the lines' LB_I_CODE_CLARIFIE) and
// whether its label prints bold.
struct TCategorie
{
    const char16_t *Code;
    const char16_t *Libelle;
    int Index;
    bool Gras;
};

// Codes and indexes are unique and the indexes ascend; both searches stop at the first match, so a
// duplicate would hide the later entry. The leading spaces belong to the label text.
inline const TCategorie Categories[] = {
    {u"SALAIRE_DE_BASE", u"", 1, false},
    {u"BRUT", u"", 30, false},
    {u"SANTE", u"SANTÉ", 50, true},
    {u"SECURITE_SOCIALE", u"     Sécurité sociale - Maladie Maternité Invalidité Décès", 60, false},
    {u"COMP_INCAPACITE", u"     Complémentaire Incapacité Invalidité Décès", 70, false},
    {u"COMP_SANTE", u"     Complémentaire Santé", 90, false},
    {u"ACCIDENT_TRAVAIL", u"ACCIDENTS DU TRAVAIL - MALADIES PROFESSIONNELLES", 110, true},
    {u"RETRAITE", u"RETRAITE", 120, true},
    {u"SS_PLAF", u"     Sécurité Sociale plafonnée", 121, false},
    {u"SS_DEPLAF", u"     Sécurité Sociale déplafonnée", 131, false},
    {u"COMP_CET", u"     Complémentaire CET", 141, false},
    {u"COMP_T1", u"     Complémentaire Tranche 1", 151, false},
    {u"COMP_GMP", u"     Complémentaire GMP", 161, false},
    {u"COMP_T2", u"     Complémentaire Tranche 2", 171, false},
    {u"COMP_TC", u"     Complémentaire Tranche C", 181, false},
    {u"SUPPLEMENTAIRE", u"     Supplémentaire", 191, false},
    {u"REDUC_COT_HSUP", u"Réduction cotis. heures supplémentaires", 211, true},
    {u"EXO_APP", u"     Exonération apprenti", 212, false},
    {u"FAMILLE_SS", u"FAMILLE", 213, true},
    {u"ASSU_CHOM", u"ASSURANCE CHÔMAGE", 223, true},
    {u"CHOMAGE", u"     Chômage", 233, false},
    {u"APEC", u"     APEC", 243, false},
    {u"AUTRES_CONTRIB", u"AUTRES CONTRIBUTIONS DUES PAR L'EMPLOYEUR", 253, true},
    {u"COT_STATU", u"COTISATIONS STATUTAIRES OU PRÉVUES", 261, true},
    {u"COT_STATU2", u"          PAR LA CONVENTION COLLECTIVE", 262, true},
    {u"CSG_NON_IMP", u"CSG déductible de l'impôt sur le revenu", 263, true},
    {u"CSG_IMP", u"CSG/CRDS non déductible de l'impôt sur le revenu", 273, true},
    {u"CSG_SUR_REVENU_NON_IMP", u"CSG/CRDS sur les revenus non imposables", 283, true},
    {u"ALLEG_COT", u"EXONERATIONS, ECRETEMENTS ET ALLEGEMENTS DE COTIS", 293, true},
    {u"AUTRES_ALLEG_COT", u"AUTRES ALLÉGEMENT DE COTISATIONS", 294, true},
    {u"TOTAL_COT_CONTRIB", u"TOTAL DES COTISATIONS ET CONTRIBUTIONS", 299, true},
    {u"TICKETS_RESTO", u"Tickets restaurants", 300, false},
    {u"REINTEG_SANTE", u"RÉINTÉGRATION DES FRAIS DE SANTÉ", 301, false},
    {u"BAS_BULLETIN", u"", 310, false},
    {u"AUTRES", u"AUTRES RUBRIQUES NON AFFECTÉES", 327, true},
    {u"AUTRES_LIGNES", u"", 328, false},
};

// Only an exact index matches: "60" finds SECURITE_SOCIALE, while "61", an empty text or a
// non-numeric one gives null, which the caller must test.
inline const TCategorie *CategorieParIndex(const QString &Index)
{
    bool ok = false;
    const int i = Index.toInt(&ok);
    if (!ok)
        return nullptr;
    for (const TCategorie &c : Categories)
        if (c.Index == i)
            return &c;
    return nullptr;
}

// The comparison is exact and case-sensitive. The pointer returned leads into the static table, so
// it stays valid and must not be freed.
inline const TCategorie *CategorieParCode(const QString &Code)
{
    for (const TCategorie &c : Categories)
        if (Code == QStringView(c.Code))
            return &c;
    return nullptr;
}

// The places of the amounts among a payslip line's columns (LB_R_MT_1 to 7, 9, 8 and 10).
inline constexpr int ColonnesMontants[] = {2, 3, 4, 5, 6, 7, 8, 11, 12, 13};

// Reads the text as it stands, then with each point turned into a comma. Text that fails both ways
// gives 0, so the caller can't tell it from a real zero.
inline double Nombre(const QString &Texte)
{
    double v = 0;
    if (Conversions::TryStrToFloat(Texte, v))
        return v;
    // Works on a copy, because replace() changes the string it is called on.
    QString t = Texte;
    if (Conversions::TryStrToFloat(t.replace(u'.', u','), v))
        return v;
    return 0;
}

// An amount rounded to four decimals, halves away from zero.
inline double Arrondi4(double Valeur)
{
    // 1.23456 becomes 12345.6, then 12346, then 1.2346; the cast to double keeps the division from
    // being an integer one.
    return double(Rounding::HalfAwayFromZero(Valeur * 10000)) / 10000;
}

} // namespace EditionBulletinsInterne
