/*
 * Values paid-leave days for three periods (in progress, N and N-1) and prints them in one of
 * three modes: balance, detailed or N-1. The loading class turns each contract's coded lines into
 * one wide table row: it keeps the daily costs as it meets them, then multiplies the days by them.
 * The form reads that row back into one set of amounts per period. Its bands are built once and
 * hold pointers to those sets, so a callback has to load the current row before its band prints.
 * The mode chosen just before printing decides which bands appear and how they look.
 */
#include "reports/EditionCpValorise.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/StyleEditions.h"

using namespace Qt::StringLiterals;
using namespace StyleEditions;

// Each period has six fields under one prefix (CpEnCours, CpN or CpNM1), plus a prorata field.
// EcrireLigne and LirePeriode build the same names by joining prefix and suffix, so a field
// renamed here must be renamed in both.
std::vector<TDefChamp> TEditionCpValorise::ChampsEdition() const
{
    const auto montant = &TEditionCpBase::ChampMontant;
    return {
        montant(u"CpEnCoursAcquis"_s, u"Cp acquis en cours"_s),
        montant(u"CpEnCoursPris"_s, u"Cp pris en cours"_s),
        montant(u"CpEnCoursSolde"_s, u"Solde cp en cours"_s),
        montant(u"CpEnCoursProvAcquis"_s, u"Provision acquis cp en cours"_s),
        montant(u"CpEnCoursProvPris"_s, u"Provision pris cp en cours"_s),
        montant(u"CpEnCoursProvSolde"_s, u"Provision solde cp en cours"_s),
        montant(u"CpNAcquis"_s, u"Cp acquis N"_s),
        montant(u"CpNPris"_s, u"Cp pris N"_s),
        montant(u"CpNSolde"_s, u"Solde cp N"_s),
        montant(u"CpNProvAcquis"_s, u"Provision acquis cp N"_s),
        montant(u"CpNProvPris"_s, u"Provision pris cp N"_s),
        montant(u"CpNProvSolde"_s, u"Provision solde cp N"_s),
        montant(u"CpNM1Acquis"_s, u"Cp acquis N-1"_s),
        montant(u"CpNM1Pris"_s, u"Cp pris N-1"_s),
        montant(u"CpNM1Solde"_s, u"Solde cp N-1"_s),
        montant(u"CpNM1ProvAcquis"_s, u"Provision acquis cp NM1"_s),
        montant(u"CpNM1ProvPris"_s, u"Provision pris cp NM1"_s),
        montant(u"CpNM1ProvSolde"_s, u"Provision solde cp NM1"_s),
        montant(u"CpEnCoursProrataAcquis"_s, u"Prorata acquis cp en cours"_s),
        montant(u"CpNProrataAcquis"_s, u"Prorata acquis cp N"_s),
        montant(u"CpNM1ProrataAcquis"_s, u"Prorata acquis cp NM1"_s),
    };
}

// These are the columns EcrireLigne reads: 1 and 2 for days acquired and taken, 1 to 3 for the
// proratas, 10 for the cost of a day. A column newly read there has to be added here too.
QString TEditionCpValorise::ColonnesLignes() const
{
    return u"LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_10"_s;
}

// Each code listed has its case in EcrireLigne. The cost lines (9006 to 9008) must be handled
// before the day lines (9953 to 9973) that use them, which increasing code order gives.
QString TEditionCpValorise::RubriquesLignes() const
{
    return u"9979, 9973, 9963, 9953, 9008, 9007, 9006"_s;
}

// Clears the three costs so that a contract with no cost line is valued at zero instead of at the
// previous contract's cost.
void TEditionCpValorise::DebutContrat()
{
    FCoutEnCours = FCoutN = FCoutNM1 = Currency();
}

void TEditionCpValorise::EcrireLigne(int Rubrique, TDataSet &Ligne, TDataSet &Table)
{
    // Writes the six fields of one period from a single line. The prefix picks the period: "CpN"
    // fills CpNAcquis, CpNPris, CpNSolde and the three matching values.
    const auto jours = [&](const QString &Prefixe, Currency Cout) {
        const Currency acquis = Montant(Ligne, u"LB_R_MT_1"_s);
        const Currency pris = Montant(Ligne, u"LB_R_MT_2"_s);
        // Products round to the ten-thousandth, halves to even; without a cost line the value is zero.
        VerifierCoutJours(Table, acquis, pris, Cout);
        // With 25 days acquired, 10 taken and a cost of 80.50, the values are 2012.50 and 805.00,
        // for a balance of 15 days worth 1207.50.
        const Currency provAcquis = acquis * Cout;
        const Currency provPris = pris * Cout;
        Table.FieldByName(Prefixe + u"Acquis"_s)->SetAsCurrency(acquis);
        Table.FieldByName(Prefixe + u"Pris"_s)->SetAsCurrency(pris);
        Table.FieldByName(Prefixe + u"Solde"_s)->SetAsCurrency(acquis - pris);
        Table.FieldByName(Prefixe + u"ProvAcquis"_s)->SetAsCurrency(provAcquis);
        Table.FieldByName(Prefixe + u"ProvPris"_s)->SetAsCurrency(provPris);
        // The balance is the difference of the two rounded values, not the remaining days times
        // the cost, so the three stored values agree to the last decimal.
        Table.FieldByName(Prefixe + u"ProvSolde"_s)->SetAsCurrency(provAcquis - provPris);
    };
    switch (Rubrique) {
    // A cost line writes nothing to the table; its amount waits in a member until the day line of
    // the same period arrives.
    case 9006:
        FCoutNM1 = Montant(Ligne, u"LB_R_MT_10"_s);
        break;
    case 9007:
        FCoutN = Montant(Ligne, u"LB_R_MT_10"_s);
        break;
    case 9008:
        FCoutEnCours = Montant(Ligne, u"LB_R_MT_10"_s);
        break;
    case 9953:
        jours(u"CpN"_s, FCoutN);
        break;
    case 9963:
        jours(u"CpNM1"_s, FCoutNM1);
        break;
    case 9973:
        jours(u"CpEnCours"_s, FCoutEnCours);
        break;
    // One line carries the prorata of all three periods, a column each: in progress, N, then N-1.
    // No cost applies to it.
    case 9979:
        Table.FieldByName(u"CpEnCoursProrataAcquis"_s)->SetAsCurrency(Montant(Ligne, u"LB_R_MT_1"_s));
        Table.FieldByName(u"CpNProrataAcquis"_s)->SetAsCurrency(Montant(Ligne, u"LB_R_MT_2"_s));
        Table.FieldByName(u"CpNM1ProrataAcquis"_s)->SetAsCurrency(Montant(Ligne, u"LB_R_MT_3"_s));
        break;
    default:
        break;
    }
}

// --- form

namespace {

// Columns, left to right, in millimetres of the landscape page.
constexpr double XCode = 1, XNom = 17, XPrenom = 53, XPeriode = 84;
constexpr double XAcquis = 140, XProrata = 157, XAcquisProv = 180, XPris = 201, XPrisProv = 218, XSolde = 239,
                 XSoldeProv = 256;
// Each column ends 1 mm before the next starts: acquired runs from 140 to 156 and the prorata from
// 157 to 179. The last one ends at 276. Widening a column means moving those to its right.
constexpr double LargeurJours = 16, LargeurProrata = 22, LargeurValeur = 20;

// Day counts and values share this format, so both kinds of column go through it.
QString Monnaie(Currency V)
{
    return EditionsCp::Nombre(V, atcMonnetaire);
}

// Reads one period from the table's current row. The prorata name is passed whole, while the six
// others are made from the prefix.
TFormEditionCPValorises::TMontants LirePeriode(TDataSet &T, const QString &Prefixe, const QString &Prorata)
{
    TFormEditionCPValorises::TMontants m;
    m.Acquis = TEditionCpBase::Montant(T, Prefixe + u"Acquis"_s);
    m.Pris = TEditionCpBase::Montant(T, Prefixe + u"Pris"_s);
    m.Solde = TEditionCpBase::Montant(T, Prefixe + u"Solde"_s);
    m.Prorata = TEditionCpBase::Montant(T, Prorata);
    m.AcquisProv = TEditionCpBase::Montant(T, Prefixe + u"ProvAcquis"_s);
    m.PrisProv = TEditionCpBase::Montant(T, Prefixe + u"ProvPris"_s);
    m.SoldeProv = TEditionCpBase::Montant(T, Prefixe + u"ProvSolde"_s);
    return m;
}

} // namespace

// The bands are built before the mode is known, so they cover all three modes; QuickRepBeforePrint
// and the bands' callbacks then switch parts on or off.
TFormEditionCPValorises::TFormEditionCPValorises()
{
    FEtat.SetPaysage(true);
    Construire();
}

void TFormEditionCPValorises::Charger()
{
    TEditionCpValorise edition(this);
    edition.Charger();
}

// Refreshes the three periods from the table's current row. The printed expressions point at these
// members, so this must run before a band shows them. FGlobal is left alone: the employee's footer
// computes it.
void TFormEditionCPValorises::LireMontants()
{
    TDataSet &t = *GetKbmMemTable();
    FEnCours = LirePeriode(t, u"CpEnCours"_s, u"CpEnCoursProrataAcquis"_s);
    FN = LirePeriode(t, u"CpN"_s, u"CpNProrataAcquis"_s);
    FNM1 = LirePeriode(t, u"CpNM1"_s, u"CpNM1ProrataAcquis"_s);
}

void TFormEditionCPValorises::QuickRepBeforePrint(bool &PrintReport)
{
    TFormQRBaseCP::QuickRepBeforePrint(PrintReport);
    // Without this, a second print of the same form could mark its first page "(Suite)" if it
    // opens on the establishment that ended the previous print.
    FIdEtab.clear();
    static const QString titres[3] = {u"Valorisation du solde des jours de congés payés"_s,
                                      u"Valorisation détaillée des jours de congés payés"_s,
                                      u"Valorisation des jours de congés payés sur N-1"_s};
    // The mode is kept in a member because the callbacks consult it for every band they prepare.
    FPeriodeCp = EditionsCp::AppliquerMode(*this, FEtat, titres, FEntete, FNomCabinet);
    const bool detail = FPeriodeCp == teCmDetail;
    // The employee's header, its period lines and its footer share the header's fill.
    FEnteteActivite->Actif = detail;
    FPiedActivite->Couleur = detail ? FondEntete : QColor();
    FPiedActivite->TraitHaut = detail ? Filet : QColor();
    FEtat.EnteteDePage().TraitBas = detail ? QColor() : Filet;
}

// Adds the seven amount columns at height Y of a band. M is kept as a pointer and read at print
// time, so it must outlive the report: the callers pass members of the form. Copying the amounts
// here would freeze the values they had at construction.
void TFormEditionCPValorises::LigneMontants(TBandeEtat &Bande, const TMontants *M, double Y,
                                            const QFont &Police)
{
    const auto colonne = [&](const Currency TMontants::*Champ, double X, double Largeur) {
        Bande
            .AjouterExpression([M, Champ] { return Monnaie(M->*Champ); }, X, Y, Largeur, Police,
                               Qt::AlignRight)
            .Couleur = Corps;
    };
    colonne(&TMontants::Acquis, XAcquis, LargeurJours);
    colonne(&TMontants::Prorata, XProrata, LargeurProrata);
    colonne(&TMontants::AcquisProv, XAcquisProv, LargeurValeur);
    colonne(&TMontants::Pris, XPris, LargeurJours);
    colonne(&TMontants::PrisProv, XPrisProv, LargeurValeur);
    colonne(&TMontants::Solde, XSolde, LargeurJours);
    colonne(&TMontants::SoldeProv, XSoldeProv, LargeurValeur);
}

void TFormEditionCPValorises::Construire()
{
    TEtatBandes &e = FEtat;
    TDataSet *table = GetKbmMemTable();
    const auto texte = [table](const QString &Champ) { return EditionsCp::Texte(table, Champ); };
    const QFont corps = Police(8);
    const QFont gras = Police(8, true);

    // Page header.
    FEntete = EditionsCp::AjouterEntete(e, table, 34);
    TBandeEtat &entete = e.EnteteDePage();
    const auto titre = [&](const QString &Texte, double X, double Largeur,
                           Qt::Alignment A) -> TElementEtat & {
        TElementEtat &t = entete.AjouterLibelle(Texte, X, 26.5, Largeur, gras, A);
        t.Couleur = Bleu;
        return t;
    };
    titre(u"Code"_s, XCode, 15, Qt::AlignLeft);
    titre(u"Nom"_s, XNom, 35, Qt::AlignLeft);
    titre(u"Prénom"_s, XPrenom, 30, Qt::AlignLeft);
    // Kept in a member because the title is blanked outside the detailed mode, where no period is
    // printed.
    FTitrePeriode = &titre(u"Période"_s, XPeriode, 55, Qt::AlignLeft);
    titre(u"Acquis"_s, XAcquis, LargeurJours, Qt::AlignRight);
    TElementEtat &article =
        titre(u"Dont CP Acquis Article 37 DDADUE"_s, XProrata, LargeurProrata, Qt::AlignRight);
    article.Police = Police(6, true);
    titre(u"Montant acquis"_s, XAcquisProv, LargeurValeur, Qt::AlignRight);
    titre(u"Pris"_s, XPris, LargeurJours, Qt::AlignRight);
    titre(u"Montant pris"_s, XPrisProv, LargeurValeur, Qt::AlignRight);
    titre(u"Solde"_s, XSolde, LargeurJours, Qt::AlignRight);
    titre(u"Montant solde"_s, XSoldeProv, LargeurValeur, Qt::AlignRight);
    // Marks a page "(Suite)" when it opens on the same establishment as the page before. For pages
    // on establishments 1, 1 and 2, only the second is marked. FIdEtab is updated after the
    // comparison, ready for the next page.
    entete.AvantImpression = [this, texte](TBandeEtat &, bool &) {
        FTitrePeriode->Texte = FPeriodeCp == teCmDetail ? u"Période"_s : QString();
        const QString etab = texte(u"EtabId"_s);
        FEntete.Suite->Texte = !FIdEtab.isEmpty() && etab == FIdEtab ? u"(Suite)"_s : QString();
        FIdEtab = etab;
    };

    // Establishment: a new page each; an empty footer drawing a rule (balance mode only).
    FGroupeEtab = &e.AjouterGroupe(u"QRGroupEtablissement"_s, u"EtabId"_s);
    FGroupeEtab->NouvellePage = true;
    FGroupeEtab->RepeterEntete = true;
    FGroupeEtab->Entete.Hauteur = 0;
    FGroupeEtab->Pied.Hauteur = 2;
    FGroupeEtab->Pied.TraitHaut = Filet;

    // Employee: one group per employee and contract (the pair, not a sum two rows can share); its header
    // carries the line of the period in progress.
    TGroupeEtat &activite = e.AjouterGroupe(u"QRGroupActivite"_s, QStringList{u"SalId"_s, u"CttId"_s});
    activite.RepeterEntete = true;
    FEnteteActivite = &activite.Entete;
    // Holds two rows: the identity at 0.8 mm and the period in progress at 5 mm.
    FEnteteActivite->Hauteur = 9.5;
    FEnteteActivite->AjouterDonnee(u"SalMatricule"_s, XCode, 0.8, 15, gras).Couleur = Bleu;
    FEnteteActivite->AjouterDonnee(u"SalNom"_s, XNom, 0.8, 35, gras).Couleur = Bleu;
    FEnteteActivite->AjouterDonnee(u"SalPrenom"_s, XPrenom, 0.8, 30, gras).Couleur = Bleu;
    FEnteteActivite->AjouterExpression([texte] { return texte(u"PeriodeEnCours"_s); }, XPeriode, 5, 55, corps)
        .Couleur = Corps;
    LigneMontants(*FEnteteActivite, &FEnCours, 5, corps);
    // Loads the amounts before the header's own expressions read them, and clears the total left
    // by the previous employee.
    FEnteteActivite->AvantImpression = [this](TBandeEtat &, bool &Imprimer) {
        FEnCours = FN = FNM1 = FGlobal = TMontants();
        LireMontants();
        Imprimer = FPeriodeCp == teCmDetail &&
                   FN.Pris + FN.Acquis + FN.Solde + FEnCours.Solde + FNM1.Pris + FNM1.Acquis + FNM1.Solde !=
                       Currency();
    };

    // Detail: the N line, its child the N-1 line, in the detailed mode only.
    const auto ligne = [&](TBandeEtat &Bande, const QString &Periode, const TMontants *M) {
        Bande.AjouterExpression([texte, Periode] { return texte(Periode); }, XPeriode, 0.5, 55, corps)
            .Couleur = Corps;
        LigneMontants(Bande, M, 0.5, corps);
        // The row is loaded before the test because M points to FN or FNM1, which LireMontants
        // fills. A period without days is not shown.
        Bande.AvantImpression = [this, M](TBandeEtat &B, bool &) {
            LireMontants();
            EditionsCp::Afficher(B, FPeriodeCp == teCmDetail && M->Jours() != Currency(), 4.5);
        };
    };
    TBandeEtat &n = e.Detail();
    ligne(n, u"PeriodeN"_s, &FN);
    ligne(n.Enfant(), u"PeriodeNM1"_s, &FNM1);

    // Employee footer: the employee's line (balance and N-1 modes) or the total (detailed mode).
    FPiedActivite = &activite.Pied;
    FPiedActivite->Hauteur = 5;
    FTotal = &FPiedActivite->AjouterLibelle(QString(), XPeriode, 0.8, 30, gras);
    // The identity and the "Total " label take turns in the same footer: the detailed mode blanks
    // the identity, already given by the header, and the other modes blank the label.
    const auto identite = [&](const QString &Champ, double X, double Largeur) {
        FIdentitePied.push_back(&FPiedActivite->AjouterExpression(
            [this, texte, Champ] { return FPeriodeCp == teCmDetail ? QString() : texte(Champ); }, X, 0.8,
            Largeur, corps));
    };
    identite(u"SalMatricule"_s, XCode, 15);
    identite(u"SalNom"_s, XNom, 35);
    identite(u"SalPrenom"_s, XPrenom, 30);
    // Adds a footer column reading FGlobal at print time, and records it in a style list: one for
    // the day columns, one for the values. The callback below restyles each list as a whole.
    const auto total = [&](const Currency TMontants::*Champ, double X, double Largeur,
                           std::vector<TElementEtat *> &Style) -> TElementEtat & {
        TElementEtat &el = FPiedActivite->AjouterExpression([this, Champ] { return Monnaie(FGlobal.*Champ); },
                                                            X, 0.8, Largeur, corps, Qt::AlignRight);
        Style.push_back(&el);
        return el;
    };
    FTotalAcquis = &total(&TMontants::Acquis, XAcquis, LargeurJours, FJoursPied);
    total(&TMontants::Prorata, XProrata, LargeurProrata, FJoursPied);
    FTotalAcquisProv = &total(&TMontants::AcquisProv, XAcquisProv, LargeurValeur, FValeursPied);
    total(&TMontants::Pris, XPris, LargeurJours, FJoursPied);
    total(&TMontants::PrisProv, XPrisProv, LargeurValeur, FValeursPied);
    total(&TMontants::Solde, XSolde, LargeurJours, FJoursPied);
    total(&TMontants::SoldeProv, XSoldeProv, LargeurValeur, FValeursPied);
    FPiedActivite->AvantImpression = [this](TBandeEtat &B, bool &Imprimer) {
        // Without the employee's header (balance and N-1 modes), the footer reads the amounts.
        if (FPeriodeCp != teCmDetail)
            LireMontants();
        const bool detail = FPeriodeCp == teCmDetail;
        FTotal->Texte = detail ? u"Total "_s : QString();
        // The acquired columns serve as models: their colour and weight are set first, then copied
        // to the other footer elements further down. The detailed mode gives bold blue totals, the
        // others plain black lines.
        FTotalAcquis->Couleur = detail ? Bleu : Qt::black;
        FTotalAcquis->Police.setBold(detail);
        FTotalAcquisProv->Police.setBold(detail);
        FSeparateur->Hauteur = 0;
        FGroupeEtab->Pied.Actif = FPeriodeCp == teCmSolde;
        // In balance mode the employees' lines have no rule between them and the establishment's
        // footer draws the closing one; in the other modes each employee's footer has its own.
        B.TraitBas = FPeriodeCp == teCmSolde ? QColor() : Filet;
        const auto somme = [this](Currency TMontants::*Champ) {
            return FEnCours.*Champ + FN.*Champ + FNM1.*Champ;
        };
        // The N-1 mode prints that period alone. The others add the three periods amount by
        // amount: 5, 25 and 25 days acquired give 55.
        if (FPeriodeCp == teCmNM1) {
            FGlobal = FNM1;
        } else {
            // The list must name every amount the footer prints; one left out would not be
            // recomputed and would show a stale or zero figure.
            for (Currency TMontants::*c :
                 {&TMontants::Acquis, &TMontants::Prorata, &TMontants::Pris, &TMontants::Solde,
                  &TMontants::AcquisProv, &TMontants::PrisProv, &TMontants::SoldeProv})
                FGlobal.*c = somme(c);
        }
        for (TElementEtat *el : FJoursPied) {
            el->Couleur = FTotalAcquis->Couleur;
            el->Police = FTotalAcquis->Police;
        }
        for (TElementEtat *el : FValeursPied) {
            el->Couleur = FTotalAcquis->Couleur;
            el->Police = FTotalAcquisProv->Police;
        }
        for (TElementEtat *el : FIdentitePied) {
            el->Couleur = FTotalAcquis->Couleur;
            el->Police = FTotalAcquis->Police;
        }
        FTotal->Couleur = FTotalAcquis->Couleur;
        Imprimer = FPeriodeCp == teCmNM1 ? FGlobal.Solde >= Currency()
                                         : FGlobal.Pris + FGlobal.Acquis + FGlobal.Solde != Currency();
    };
    // The footer's callback already refers to this child band, which is possible because it reads
    // the member when printing, after construction has set it.
    FSeparateur = &FPiedActivite->Enfant();
    FSeparateur->Hauteur = 0;

    // Kept because QuickRepBeforePrint hands it to AppliquerMode together with the page header's
    // elements, so both must exist before printing starts.
    FNomCabinet = &AjouterPiedDePage(e, 0, 8);
}
