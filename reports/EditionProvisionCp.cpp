/*
 * Fills one row per contract with the leave days left, their day costs, values and charge
 * percentages, then prints those rows by establishment and employee. The form's loading creates a
 * short-lived loader, which writes into the form's own memory table. The loader works in one of
 * two ways, chosen by whether FTermes holds a value: summing amounts as the lines pass, or copying
 * whole lines for the calculator. At print time the employee header reads the current row into the
 * form's fields, and the other bands print from those fields, so that header has to run before
 * them.
 */
#include "reports/EditionProvisionCp.h"

#include "base/QELFormater.h"
#include "base/UtilsDate.h"
#include "dal/QELQuery.h"
#include "documents/InfosVariable.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/SommesRubriques.h"
#include "reports/StyleEditions.h"

using namespace Qt::StringLiterals;
using namespace StyleEditions;

// Defined here because the header only forward-declares TQelModuleInfosVariables, and the
// unique_ptr holding it needs the complete type to delete it.
TEditionProvisionCp::~TEditionProvisionCp() = default;

namespace {

// FinContrat picks these by position: 0 is the base that divides, 1 the social charges, 2 the tax
// charges. Changing the order changes what the percentages mean.
const QString Groupements[] = {u"BASE_BRUTE_SS_PERIODE"_s, u"CHARGES_SOCIALES"_s, u"CHARGES_FISCALES"_s};

// What the "@PERIODE" mode evaluates month by month: the grouping alone.
QString FormuleMois(const QString &Code)
{
    // CHARGES_SOCIALES becomes a line break followed by R[CHARGES_SOCIALES]. The break lets
    // Regroupement put "@PERIODE" on a line of its own in front. TermesSommes and
    // CalculerParSommes are both given this same text, so the terms found at the start suit the
    // formula evaluated later.
    return u"\r\nR["_s + Code + u"]"_s;
}

// The text starts with the year on four digits and the month on two, so dates in this form can be
// compared as strings, and their first six characters compared with the closing month.
QString TexteDate(TDateTime D)
{
    return UtilsDate::DateTimeToStringSerial(D, tsdDate);
}

} // namespace

void TEditionProvisionCp::Charger()
{
    // One variables module and one calculator for the whole loading, gone with it also on failure.
    struct TLiberer
    {
        TEditionProvisionCp &Edition;
        ~TLiberer()
        {
            // The calculator was built with a bare pointer to the module, so it goes first.
            Edition.FCalcul.reset();
            Edition.FModule.reset();
            Edition.FChampsPaye.clear();
            Edition.FTermes.reset();
            Edition.FChampsTable.clear();
        }
    } liberer{*this};
    TParamsEditionCp &p = *FParent->ParamsCp();
    FModule = std::make_unique<TQelModuleInfosVariables>(p.BaseCPaie());
    FCalcul = std::make_unique<TQelCalculRegroupementPaie>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           FModule.get(), p.BaseCPaie());
    QStringList formules;
    for (const QString &code : Groupements)
        formules << FormuleMois(code);
    // The result is empty when the groupings need more than rubrique sums. It has to be known
    // before the base loading starts, because the overrides below choose their columns, joins,
    // conditions and identity source by testing FTermes.
    FTermes = FCalcul->TermesSommes(formules);
    TEditionCpBase::Charger();
}

// These names link the loader to the form: EcrireLigne and FinContrat look the fields up by name
// to write them, and ChampsPeriodes and LireEmploye name them again to read them. A rename has to
// be made in all those places.
std::vector<TDefChamp> TEditionProvisionCp::ChampsEdition() const
{
    const auto montant = &TEditionCpBase::ChampMontant;
    return {
        montant(u"CpEnCoursSolde"_s, u"Solde cp en cours"_s),
        montant(u"CpNSolde"_s, u"Solde cp N"_s),
        montant(u"CpNM1Acquis"_s, u"Cp acquis N-1"_s),
        montant(u"CpNM1Pris"_s, u"Cp pris N-1"_s),
        montant(u"CpNM1Solde"_s, u"Solde cp N-1"_s),
        montant(u"CoutJoursEncours"_s, u"Coût aux jours en cours"_s),
        montant(u"CoutJoursN"_s, u"Coût aux jours N"_s),
        montant(u"CoutJoursNM1"_s, u"Coût aux jours NM1"_s),
        montant(u"MontantJoursEnCours"_s, u"Montant des jours en cours"_s),
        montant(u"MontantJoursN"_s, u"Montant des jours N"_s),
        montant(u"MontantJoursNM1"_s, u"Montant des jours NM1"_s),
        montant(u"PourcentCotisSoc"_s, u"Pourcentage des cotisations sociales"_s),
        montant(u"PourcentCotisFisc"_s, u"Porcentage des cotisations fiscales"_s),
    };
}

// EcrireLigne itself names columns 1, 2 and 10, but a sum's column number comes from the
// groupings' formulas at run time, so all ten amounts are asked for.
QString TEditionProvisionCp::ColonnesLignes() const
{
    return u"LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, "
           "LB_R_MT_9, LB_R_MT_10"_s;
}

// The six codes are the cases of the switch in EcrireLigne. A new case there needs its code here
// too, or its lines may not come back when FTermes is set.
QString TEditionProvisionCp::RubriquesLignes() const
{
    // The counters and day costs; every line when the grouping calculator reads the lines.
    return FTermes ? u"9006, 9007, 9008, 9953, 9963, 9973"_s : QString();
}

QString TEditionProvisionCp::ColonnesContrats() const
{
    // The calculator reads the contract's fields only when it reads its lines; otherwise the identity
    // columns of the line query and, for a contract paid in the closing month, how many of its lines
    // the calculator would see.
    return FTermes
               ? u"E.CTT_ID AS CTT_PAYE, E.NB_LIGNES, SALARIE.SAL_ID, SALARIE.SAL_MATRICULE, "
                 "SALARIE.SAL_NOM_NAISSANCE, SALARIE.SAL_PRENOM, ETABLISSEMENT.ETAB_ID, "
                 "ETABLISSEMENT.ETAB_MATRICULE, ETABLISSEMENT.ETAB_LIBELLE, CONTRAT.CTT_CATEGORIE_QUALIF, "
                 "CONTRAT.SER_ID"_s
               : u"*"_s;
}

QString TEditionProvisionCp::JointuresContrats(int EtabId, RequeteDocuments::TValeurs &Valeurs) const
{
    if (!FTermes)
        return QString();
    // By contract paid in the closing month: how many of its lines the calculator would see (those of
    // payslips ending in the month), whatever their rubrique; the contracts read with them rather than
    // by a statement of their own.
    const auto [debut, fin] = BornesMois();
    Valeurs.append({u"ETAB_PAYE"_s, EtabId});
    Valeurs.append({u"MOIS"_s, MoisCloture() + u"%"_s});
    Valeurs.append({u"DEB"_s, debut});
    Valeurs.append({u"FIN"_s, fin});
    // The left join keeps contracts without a payslip in the month, with CTT_PAYE null. A contract
    // can also be paid and still count no line: with closing month 202403, a payslip from 15 March
    // to 10 April matches 202403% and so gives a row, but it ends after FIN, so each of its lines
    // adds 0 and NB_LIGNES is 0. Regroupement tells the two cases apart.
    return u"((CONTRAT LEFT JOIN SALARIE ON SALARIE.SAL_ID = CONTRAT.SAL_ID) LEFT JOIN ETABLISSEMENT ON "
           "ETABLISSEMENT.ETAB_ID = CONTRAT.ETAB_ID) LEFT JOIN (SELECT BULLETIN.CTT_ID, SUM(CASE WHEN "
           "BUL_DATE_DEB >= :DEB AND BUL_DATE_FIN <= :FIN THEN 1 ELSE 0 END) AS NB_LIGNES FROM (BULLETIN "
           "INNER JOIN LIGNE_BULLETIN ON BULLETIN.BUL_ID = LIGNE_BULLETIN.BUL_ID) INNER JOIN CONTRAT C ON "
           "C.CTT_ID = BULLETIN.CTT_ID WHERE C.ETAB_ID = :ETAB_PAYE AND BUL_DATE_DEB LIKE :MOIS GROUP BY "
           "BULLETIN.CTT_ID) E ON E.CTT_ID = CONTRAT.CTT_ID"_s;
}

std::pair<QString, QString> TEditionProvisionCp::BornesMois() const
{
    const QString &mois = MoisCloture();
    // The closing month is year then month: 202403 gives month 3 and year 2024, passed in that
    // order, and the bounds are the first and last days of March 2024.
    const TPeriode periode = UtilsDate::DatePeriode(mois.mid(4, 2).toInt(), mois.left(4).toInt());
    return {TexteDate(periode.Deb), TexteDate(periode.Fin)};
}

QString TEditionProvisionCp::ConditionLignes() const
{
    QString condition = TEditionCpBase::ConditionLignes();
    // Adds the rubriques the sums need to those of the leave counters. A term running from 1000 to
    // 1999 adds " OR RUB_ID BETWEEN 1000 AND 1999". The text begins with OR, so it relies on the
    // base class having put a condition before it.
    if (FTermes)
        for (const TQelCalculRegroupementPaie::TTermeSomme &t : *FTermes)
            condition += u" OR RUB_ID BETWEEN %1 AND %2"_s.arg(t.Debut).arg(t.Fin);
    return condition;
}

// The field pointers kept from the previous establishment's query must be dropped, since
// EcrireLigne looks them up again only when the list is empty. The fields of FKbmCtt are looked up
// here, so the contracts must already be loaded.
void TEditionProvisionCp::DebutEtablissement(int EtabId)
{
    Q_UNUSED(EtabId);
    // Each establishment's lines and contracts are queries of their own.
    FChampsLignes.clear();
    if (!FTermes)
        return;
    const QString mois = MoisCloture();
    TParamsEditionCp &p = *FParent->ParamsCp();
    // Compares year and month as six-character text, whose order is that of the dates. A period
    // from 15 January to 30 June 2024 gives 202401 to 202406: closing month 202403 is inside,
    // 202407 is not. The days are ignored, so a month only partly covered counts as inside.
    FMoisDansPeriode =
        mois >= TexteDate(p.Periode().Deb).left(6) && mois <= TexteDate(p.Periode().Fin).left(6);
    std::tie(FDebutMois, FFinMois) = BornesMois();
    // Sommes relies on this order: position 0 is compared with the contract asked for, and
    // positions 1 to 3 must not be null.
    FChampsPaye = {FKbmCtt->FieldByName(u"CTT_ID"_s), FKbmCtt->FieldByName(u"CTT_PAYE"_s),
                   FKbmCtt->FieldByName(u"SAL_ID"_s), FKbmCtt->FieldByName(u"ETAB_ID"_s)};
    FNbLignes = FKbmCtt->FieldByName(u"NB_LIGNES"_s);
}

// Does not search: it answers for the row FKbmCtt is on, and gives null if that row is another
// contract's. The dataset returned is still owned by FKbmCtt, and its values hold only while the
// cursor stays on that row.
TDataSet *TEditionProvisionCp::Sommes(int CttId)
{
    // The contracts' row being walked, when the contract was paid in the month; without its employee
    // or establishment it is left out, as the lines' joins would leave it.
    if (!FTermes || FChampsPaye.empty() || FChampsPaye[0]->AsInteger() != CttId)
        return nullptr;
    // Starts after CTT_ID. A null CTT_PAYE means no payslip line in the closing month; a null
    // SAL_ID or ETAB_ID means the joined employee or establishment was not found.
    for (std::size_t i = 1; i < FChampsPaye.size(); ++i)
        if (FChampsPaye[i]->IsNull())
            return nullptr;
    return FKbmCtt.get();
}

TDataSet *TEditionProvisionCp::IdentiteContrat(int CttId)
{
    // Every contract paid in the month has its identity, whatever the rubriques of its lines.
    return Sommes(CttId);
}

bool TEditionProvisionCp::IdentiteDesLignes() const
{
    // The grouped rows give each contract's identity; the calculator, when it reads the lines, reads
    // them whole.
    return !FTermes;
}

// Has to run before the contract's first line. Without it the previous contract's lines and sums
// would be counted again, and assign also gives FSommesContrat the size EcrireLigne indexes into.
// The line table is emptied rather than destroyed, so its structure serves the next contract.
void TEditionProvisionCp::DebutContrat()
{
    if (FLignesContrat)
        FLignesContrat->EmptyTable();
    if (FTermes)
        FSommesContrat.assign(FTermes->size(), Currency());
}

void TEditionProvisionCp::EcrireLigne(int Rubrique, TDataSet &Ligne, TDataSet &Table)
{
    // The fields of the establishment's lines, looked up at its first line: the days acquired and
    // taken, the day cost, the payslip's dates, then the column of each sum.
    if (FChampsLignes.empty()) {
        // Positions 0 to 4 are fixed, and the column of term i follows at i + 5. The sums below
        // and the date test on positions 3 and 4 depend on this layout.
        FChampsLignes = {Ligne.FieldByName(u"LB_R_MT_1"_s), Ligne.FieldByName(u"LB_R_MT_2"_s),
                         Ligne.FieldByName(u"LB_R_MT_10"_s), Ligne.FieldByName(u"BUL_DATE_DEB"_s),
                         Ligne.FieldByName(u"BUL_DATE_FIN"_s)};
        if (FTermes)
            for (const TQelCalculRegroupementPaie::TTermeSomme &t : *FTermes)
                FChampsLignes.push_back(Ligne.FieldByName(u"LB_R_MT_%1"_s.arg(t.Colonne)));
    }
    // The report's fields, looked up once for the loading.
    if (FChampsTable.empty())
        for (const QString &c : {u"CoutJoursNM1"_s, u"CoutJoursN"_s, u"CoutJoursEncours"_s, u"CpNSolde"_s,
                                 u"MontantJoursN"_s, u"CpNM1Acquis"_s, u"CpNM1Pris"_s, u"CpNM1Solde"_s,
                                 u"MontantJoursNM1"_s, u"CpEnCoursSolde"_s, u"MontantJoursEnCours"_s})
            FChampsTable.push_back(Table.FieldByName(c));
    // Positions in FChampsTable, in the same order as the list of names just above. A field added
    // to one must be added at the same place in the other.
    enum {
        CoutNM1,
        CoutN,
        CoutEnCours,
        SoldeN,
        MontantN,
        AcquisNM1,
        PrisNM1,
        SoldeNM1,
        MontantNM1,
        SoldeEnCours,
        MontantEnCours
    };
    if (FTermes) {
        // The sums the calculator would make over the month's lines, each line's amount read as it
        // reads it.
        bool vue = false;
        // One line can feed several terms when their ranges overlap, so the loop goes on after a
        // match. The dates are tested at the first matching term: if the payslip is not wholly
        // inside the month, no other term could take the line either and the loop stops; if it is,
        // vue spares testing again. This filter touches the sums alone, and the leave counters
        // below are written whatever the dates.
        for (std::size_t i = 0; i < FTermes->size(); ++i) {
            const TQelCalculRegroupementPaie::TTermeSomme &t = FTermes->at(i);
            if (Rubrique < t.Debut || Rubrique > t.Fin)
                continue;
            vue = vue ||
                  (FChampsLignes[3]->AsString() >= FDebutMois && FChampsLignes[4]->AsString() <= FFinMois);
            if (!vue)
                break;
            FSommesContrat[i] += FChampsLignes[i + 5]->AsCurrency();
        }
    } else if (!FLignesContrat) {
        // Built from the first line met and then kept for later contracts and establishments. The
        // copy below goes by column position, so every line query of the loading must return the
        // same columns in the same order.
        FLignesContrat = std::make_unique<TDataSet>();
        for (int i = 0; i < Ligne.FieldCount(); ++i) {
            const TField *f = Ligne.Fields(i);
            FLignesContrat->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
        }
        FLignesContrat->CreateTable();
    }
    // The table exists only when whole lines are needed, so nothing is copied while the sums are
    // being added up.
    if (FLignesContrat) {
        FLignesContrat->Append();
        for (int i = 0; i < Ligne.FieldCount(); ++i)
            FLignesContrat->SetInsertedValue(FLignesContrat->Fields(i), Ligne.Fields(i)->Value());
        FLignesContrat->Post();
    }
    const auto champ = [&](int C) { return FChampsTable[std::size_t(C)]; };
    const Currency acquis = Montant(FChampsLignes[0]);
    const Currency pris = Montant(FChampsLignes[1]);
    // The days left at the row's day cost, at the cent; without a cost line the amount is zero.
    const auto valeur = [&](int Cout) {
        VerifierCoutJours(Table, acquis, pris, Montant(champ(Cout)));
        // With 25 days acquired, 10 taken and a day cost of 80.1234, 15 days give 1201.851, stored
        // as 1201.85. The cost is read back from the report's row, not from the current line.
        return QELFormater::ArrondiMonnetaire((acquis - pris).ToDouble() * Montant(champ(Cout)).ToDouble());
    };
    // Costs and balances go in pairs: 9006 with 9963 for N-1, 9007 with 9953 for N, 9008 with 9973
    // for the current period. A balance uses the cost already in the row, so its cost line must
    // pass first. A code met twice for a contract overwrites the cell, whereas the sums above
    // accumulate.
    switch (Rubrique) {
    case 9006:
        champ(CoutNM1)->SetAsCurrency(Montant(FChampsLignes[2]));
        break;
    case 9007:
        champ(CoutN)->SetAsCurrency(Montant(FChampsLignes[2]));
        break;
    case 9008:
        champ(CoutEnCours)->SetAsCurrency(Montant(FChampsLignes[2]));
        break;
    case 9953:
        champ(SoldeN)->SetAsCurrency(acquis - pris);
        champ(MontantN)->SetAsCurrency(valeur(CoutN));
        break;
    case 9963:
        champ(AcquisNM1)->SetAsCurrency(acquis);
        champ(PrisNM1)->SetAsCurrency(pris);
        champ(SoldeNM1)->SetAsCurrency(acquis - pris);
        champ(MontantNM1)->SetAsCurrency(valeur(CoutNM1));
        break;
    case 9973:
        champ(SoldeEnCours)->SetAsCurrency(acquis - pris);
        champ(MontantEnCours)->SetAsCurrency(valeur(CoutEnCours));
        break;
    // Other rubriques come back for the groupings alone and leave the report's row as it is.
    default:
        break;
    }
}

Currency TEditionProvisionCp::Regroupement(const QString &Code, int CttId)
{
    TParamsEditionCp &p = *FParent->ParamsCp();
    if (!FTermes) {
        // The establishments' table is placed on the contract's own establishment before it is
        // lent to the calculator.
        FKbmEtab->Locate(u"ETAB_ID"_s, FKbmCtt->FieldByName(u"ETAB_ID"_s)->Value());
        // The contracts and establishments are read again for each establishment.
        FCalcul->SetKTLigneBulletin(FLignesContrat.get());
        FCalcul->SetKTableContrat(FKbmCtt.get());
        FCalcul->SetKTableEtablissement(FKbmEtab.get());
        return FCalcul->Calculer(u"@PERIODE"_s + FormuleMois(Code), p.Periode(), CttId);
    }
    // Month by month over the period, as "@PERIODE" does: the lines being those of the closing month,
    // only that month has a value, when the contract has lines there.
    if (!FMoisDansPeriode || !Sommes(CttId) || FNbLignes->AsFloat() == 0)
        return Currency();
    // The formula goes without "@PERIODE", the loop over the months being replaced by the test
    // above. Terms and sums go together by position, as EcrireLigne filled them.
    return FCalcul->CalculerParSommes(FormuleMois(Code), *FTermes, FSommesContrat);
}

void TEditionProvisionCp::FinContrat(int CttId)
{
    // The contract's row, not yet posted: writing it here spares editing it again.
    TDataSet &t = *FParent->GetKbmMemTable();
    // Read first, once the contract's lines have all passed through EcrireLigne. When it is zero
    // the two charge groupings are not evaluated and nothing is divided.
    const Currency base = Regroupement(Groupements[0], CttId);
    // Without a gross base the percentages have no value: their cells stay empty.
    if (base != Currency()) {
        const auto pourcentage = [&](const QString &Code) {
            // Charges of 840 over a base of 2000 give 42, a percentage and not a fraction. The
            // division is done in floating point and converted to Currency once, at the end.
            return Currency::FromDouble(Regroupement(Code, CttId).ToDouble() / base.ToDouble() * 100);
        };
        t.FieldByName(u"PourcentCotisSoc"_s)->SetAsCurrency(pourcentage(Groupements[1]));
        t.FieldByName(u"PourcentCotisFisc"_s)->SetAsCurrency(pourcentage(Groupements[2]));
    }
}

QStringList TEditionProvisionCp::AVerifier()
{
    TDataSet &t = *FParent->GetKbmMemTable();
    const QString mois = NomMoisCloture();
    QStringList lignes;
    TField *soc = t.FieldByName(u"PourcentCotisSoc"_s);
    // Walks the whole table and leaves its cursor past the last row. An empty percentage is
    // skipped because it means there was no gross base, not a rate of zero; a rate of exactly zero
    // is not reported either. The tax rate is not examined.
    for (t.First(); !t.Eof(); t.Next())
        if (!soc->IsNull() && soc->AsCurrency() < Currency())
            lignes << u"%1 %2 %3 : taux de charges sociales de %4 % sur le bulletin de %5, les réductions "
                      "dépassant les cotisations patronales ; ses provisions sur charges sont négatives."_s
                          .arg(EditionsCp::Texte(&t, u"SalMatricule"_s), EditionsCp::Texte(&t, u"SalNom"_s),
                               EditionsCp::Texte(&t, u"SalPrenom"_s),
                               EditionsCp::Nombre(soc->AsCurrency(), atcMonnetaire), mois);
    return lignes;
}

// --- form

namespace {

// Columns, left to right, in millimetres of the landscape page.
constexpr double XCode = 1, XNom = 17, XPeriode = 68, XJours = 119, XCout = 136, XMontant = 157, XSoc = 178,
                 XFisc = 201, XProvCharge = 224, XProv = 250;
// Each column ends one millimetre before the next begins: the days run from 119 to 135 and the
// cost starts at 136. The last column ends at 276. Widening one means moving those to its right.
constexpr double LargeurJours = 16, LargeurCout = 20, LargeurMontant = 20, LargeurCharges = 22,
                 LargeurProvCharge = 25, LargeurProv = 26;

QString Monnaie(Currency V)
{
    return EditionsCp::Nombre(V, atcMonnetaire);
}

// The fields of a period: days left, day cost, amount.
struct TChampsPeriode
{
    // Titre is the label printed on the detail line; the other four are names of fields in the
    // report's table, Texte being the one printed in the period column.
    const char16_t *Titre;
    const char16_t *Texte;
    const char16_t *Jours;
    const char16_t *Cout;
    const char16_t *Montant;
};
// FPeriodes uses the same positions, and position 2 must remain N-1: LireEmploye starts there in
// the N-1 mode, and the bands read FPeriodes[2] directly.
const TChampsPeriode ChampsPeriodes[3] = {
    {u"En cours", u"PeriodeEnCours", u"CpEnCoursSolde", u"CoutJoursEncours", u"MontantJoursEnCours"},
    {u"N", u"PeriodeN", u"CpNSolde", u"CoutJoursN", u"MontantJoursN"},
    {u"N-1", u"PeriodeNM1", u"CpNM1Solde", u"CoutJoursNM1", u"MontantJoursNM1"},
};

} // namespace

// Only Montant is read, and Jours and CoutJour are left alone. An amount of 1000 at 42 % and 9 %
// gives 420 and 90, hence 510 of provision on charges and 1510 in total.
void TFormEditionProvisionCP::CalculerCharges(TPeriodeProv &P, Currency PctSociale, Currency PctFiscale)
{
    P.PctSoc = Pourcentage(P.Montant, PctSociale);
    P.PctFisc = Pourcentage(P.Montant, PctFiscale);
    P.ProvCharge = P.PctSoc + P.PctFisc;
    P.TotProv = P.Montant + P.ProvCharge;
}

TFormEditionProvisionCP::TTotaux TFormEditionProvisionCP::CalculerTotaux(const TPeriodeProv (&Periodes)[3],
                                                                         Currency PctSociale,
                                                                         Currency PctFiscale)
{
    TTotaux t;
    for (const TPeriodeProv &p : Periodes) {
        t.Jours += p.Jours;
        t.Montant += p.Montant;
    }
    t.PctSoc = Pourcentage(t.Montant, PctSociale);
    t.PctFisc = Pourcentage(t.Montant, PctFiscale);
    t.ProvCharge = t.PctSoc + t.PctFisc;
    t.Prov = t.Montant + t.ProvCharge;
    return t;
}

TFormEditionProvisionCP::TFormEditionProvisionCP()
{
    FEtat.SetPaysage(true);
    Construire();
}

void TFormEditionProvisionCP::Charger()
{
    // The loader lives for this call only; the rows it writes stay in the form's table for
    // printing.
    TEditionProvisionCp edition(this);
    edition.Charger();
}

void TFormEditionProvisionCP::LireEmploye()
{
    TDataSet &t = *GetKbmMemTable();
    // Clears all three periods, because the N-1 mode fills only the last one: the other two would
    // otherwise keep the previous employee's figures and enter the totals.
    for (TPeriodeProv &p : FPeriodes)
        p = TPeriodeProv();
    // The N-1 mode reads the N-1 period alone.
    for (int i = FPeriodeCp == teCmNM1 ? 2 : 0; i < 3; ++i) {
        const TChampsPeriode &c = ChampsPeriodes[i];
        FPeriodes[i].Jours = TEditionCpBase::Montant(t, QString::fromUtf16(c.Jours));
        FPeriodes[i].CoutJour = TEditionCpBase::Montant(t, QString::fromUtf16(c.Cout));
        FPeriodes[i].Montant = TEditionCpBase::Montant(t, QString::fromUtf16(c.Montant));
    }
    TField *soc = t.FindField(u"PourcentCotisSoc"_s);
    // Kept apart from the amounts because a Currency cannot tell an empty percentage from zero,
    // and the header prints nothing for the first but "0 %" style text for the second.
    FPctVides = !soc || soc->IsNull();
    Pct_Sociale = TEditionCpBase::Montant(t, u"PourcentCotisSoc"_s);
    Pct_Fiscale = TEditionCpBase::Montant(t, u"PourcentCotisFisc"_s);
    for (TPeriodeProv &p : FPeriodes)
        CalculerCharges(p, Pct_Sociale, Pct_Fiscale);
    FTotal = CalculerTotaux(FPeriodes, Pct_Sociale, Pct_Fiscale);
}

void TFormEditionProvisionCP::QuickRepBeforePrint(bool &PrintReport)
{
    TFormQRBaseCP::QuickRepBeforePrint(PrintReport);
    // Without this, printing again a report that has a single establishment would find the same id
    // and mark its first page "(Suite)".
    FEtabId.clear();
    static const QString titres[3] = {u"Edition du solde des provisions de congés payés"_s,
                                      u"Edition détaillée des provisions de congés payés"_s,
                                      u"Edition des provisions de congés payés sur N-1"_s};
    // The mode must be set before any band prints: the titles, the detail lines and the tests that
    // skip an employee all read FPeriodeCp as they print.
    FPeriodeCp = EditionsCp::AppliquerMode(*this, FEtat, titres, FEntete, FNomCabinet);
    for (TBandeEtat *b : FBandesPeriodes)
        b->Couleur = FEnteteActivite->Couleur;
    FPiedActivite->Couleur = FEnteteActivite->Couleur;
}

// Runs once, from the constructor. The expressions keep pointers to FPeriodes, FTotal, FTotalEtab
// and the percentages, so later steps change the values in place and the layout is never rebuilt.
// The form must stay at the same address while its bands exist.
void TFormEditionProvisionCP::Construire()
{
    TEtatBandes &e = FEtat;
    TDataSet *table = GetKbmMemTable();
    const auto texte = [table](const QString &Champ) { return EditionsCp::Texte(table, Champ); };
    const QFont corps = Police(8);
    const QFont gras = Police(8, true);

    // Page header.
    FEntete = EditionsCp::AjouterEntete(e, table, 34);
    TBandeEtat &entete = e.EnteteDePage();
    entete.TraitBas = Filet;
    const auto titre = [&](const QString &Texte, double X, double Largeur,
                           Qt::Alignment A) -> TElementEtat & {
        TElementEtat &t = entete.AjouterLibelle(Texte, X, 26.5, Largeur, gras, A);
        t.Couleur = Bleu;
        // A long title ("Charges sociales") reads whole in a smaller size rather than cut.
        ReduireALaLargeur(t);
        return t;
    };
    titre(u"Code"_s, XCode, 15, Qt::AlignLeft);
    titre(u"Nom - Prénom"_s, XNom, 50, Qt::AlignLeft);
    FTitrePeriode = &titre(u"Période"_s, XPeriode, 50, Qt::AlignLeft);
    titre(u"Jours"_s, XJours, LargeurJours, Qt::AlignRight);
    titre(u"Coût  journalier"_s, XCout, LargeurCout, Qt::AlignRight);
    titre(u"Montant"_s, XMontant, LargeurMontant, Qt::AlignRight);
    titre(u"Charges sociales"_s, XSoc, LargeurCharges, Qt::AlignRight);
    titre(u"Charges fiscales"_s, XFisc, LargeurCharges, Qt::AlignRight);
    titre(u"Montant prov./charges"_s, XProvCharge, LargeurProvCharge, Qt::AlignRight);
    titre(u"Total provisions"_s, XProv, LargeurProv, Qt::AlignRight);
    // Compares the establishment of the row being printed with that of the previous page. Pages
    // for establishments 1, 1 and 2 show nothing, then "(Suite)", then nothing.
    entete.AvantImpression = [this, texte](TBandeEtat &, bool &) {
        const QString etab = texte(u"EtabId"_s);
        if (etab != FEtabId) {
            FEtabId = etab;
            FEntete.Suite->Texte.clear();
        } else {
            FEntete.Suite->Texte = u"(Suite)"_s;
        }
        const bool detail = FPeriodeCp == teCmDetail;
        FTitrePeriode->Texte = detail ? u"Période"_s : QString();
        // This label is created further down, with the employee footer. That works because the
        // function runs at print time, when the whole layout has been built.
        FTitrePerTotal->Texte = detail ? u"Total "_s : QString();
    };

    const auto totaux = [&](TBandeEtat &Bande, const TTotaux *T, const QFont &Police,
                            std::vector<TElementEtat *> *Styles) {
        const auto colonne = [&](const Currency TTotaux::*Champ, double X, double Largeur) -> TElementEtat & {
            // T and Champ are captured by value because the expression runs long after this
            // function has returned; T points to a member of the form, read afresh at each print.
            TElementEtat &el = Bande.AjouterExpression([T, Champ] { return Monnaie(T->*Champ); }, X, 0.8,
                                                       Largeur, Police, Qt::AlignRight);
            el.Couleur = Bleu;
            if (Styles)
                Styles->push_back(&el);
            return el;
        };
        TElementEtat &jours = colonne(&TTotaux::Jours, XJours, LargeurJours);
        colonne(&TTotaux::Montant, XMontant, LargeurMontant);
        colonne(&TTotaux::PctSoc, XSoc, LargeurCharges);
        colonne(&TTotaux::PctFisc, XFisc, LargeurCharges);
        colonne(&TTotaux::ProvCharge, XProvCharge, LargeurProvCharge);
        colonne(&TTotaux::Prov, XProv, LargeurProv);
        return &jours;
    };

    // Establishment: a new page each; the establishment's totals in its footer.
    TGroupeEtat &etab = e.AjouterGroupe(u"QRGroupEtablissement"_s, u"EtabId"_s);
    etab.NouvellePage = true;
    etab.RepeterEntete = true;
    etab.Entete.Hauteur = 0;
    // The establishment's totals start from zero here, each employee header adds to them, and the
    // footer prints them. The header has no height because it serves only for this reset.
    etab.Entete.AvantImpression = [this](TBandeEtat &, bool &) { FTotalEtab = TTotaux(); };
    TBandeEtat &totalEtab = etab.Pied;
    totalEtab.Hauteur = 6;
    totalEtab.TraitHaut = Filet;
    totalEtab.Couleur = FondEntete;
    totalEtab.AjouterLibelle(u"Total établissement "_s, XNom, 0.8, 50, gras).Couleur = Bleu;
    totaux(totalEtab, &FTotalEtab, gras, nullptr);

    // Employee: one group per employee and contract (the pair, not a sum two rows can share); the percentages
    // of its contract.
    TGroupeEtat &activite = e.AjouterGroupe(u"QRGroupActivite"_s, QStringList{u"SalId"_s, u"CttId"_s});
    activite.RepeterEntete = true;
    FEnteteActivite = &activite.Entete;
    FEnteteActivite->Hauteur = 5;
    FEnteteActivite->Couleur = FondLigne;
    FMatricule = &FEnteteActivite->AjouterDonnee(u"SalMatricule"_s, XCode, 0.8, 15, gras);
    FEnteteActivite
        ->AjouterExpression([texte] { return texte(u"SalNom"_s) + u" "_s + texte(u"SalPrenom"_s); }, XNom,
                            0.8, 50, gras)
        .Couleur = Bleu;
    const auto pourcentage = [this](const Currency *Pct) {
        // Takes the percentage's address, not its value: LireEmploye changes it for each employee
        // after the layout is built.
        return [this, Pct] { return FPctVides ? QString() : Monnaie(*Pct) + u" %"_s; };
    };
    // A social charges rate below nil is marked, in red: the report's end says why it needs a look.
    FPctSociale = &FEnteteActivite->AjouterExpression(
        [this] {
            // The element starts 6 mm left of its column but keeps the same right edge, 172 to 200
            // mm, which leaves room for the mark.
            return FPctVides ? QString() : Monnaie(Pct_Sociale) + (SocialeNegative() ? u" % (!)"_s : u" %"_s);
        },
        XSoc - 6, 0.8, LargeurCharges + 6, corps, Qt::AlignRight);
    // The usual colour is remembered so that the next employee gets it back after one printed in
    // red.
    FCouleurPct = FPctSociale->Couleur;
    FEnteteActivite->AjouterExpression(pourcentage(&Pct_Fiscale), XFisc, 0.8, LargeurCharges, corps,
                                       Qt::AlignRight);
    FEnteteActivite->AvantImpression = [this](TBandeEtat &, bool &Imprimer) {
        FMatricule->Couleur = Qt::black;
        FMatricule->Police.setBold(false);
        // Must come before the lines below it: the colour test, the establishment's sums and the
        // decision to print all use what it reads, as do the detail bands and the footer
        // afterwards.
        LireEmploye();
        FPctSociale->Couleur = SocialeNegative() ? QColor(Qt::red) : FCouleurPct;
        FTotalEtab.Jours += FTotal.Jours;
        FTotalEtab.Montant += FTotal.Montant;
        FTotalEtab.PctSoc += FTotal.PctSoc;
        FTotalEtab.PctFisc += FTotal.PctFisc;
        FTotalEtab.ProvCharge += FTotal.ProvCharge;
        FTotalEtab.Prov += FTotal.Prov;
        // An employee with neither days nor value is left out, while 5 days without a day cost
        // give 5 + 0 and are printed. The footer repeats the same test, so the two must be changed
        // together.
        Imprimer = FPeriodeCp == teCmNM1 ? FPeriodes[2].Jours + FPeriodes[2].Montant != Currency()
                                         : FTotal.Jours + FTotal.Montant != Currency();
    };

    // Detail: one line per reference period with days left, in the detailed mode only.
    TBandeEtat *bande = &e.Detail();
    // The first pass uses the report's detail band, and each later one a child of the band before,
    // so a single row can print up to three lines, in the order current, N, N-1.
    for (int i = 0; i < 3; ++i) {
        const TChampsPeriode &c = ChampsPeriodes[i];
        const TPeriodeProv *p = &FPeriodes[i];
        bande->AjouterLibelle(QString::fromUtf16(c.Titre), XNom, 0.5, 20, corps).Couleur = Corps;
        const QString champ = QString::fromUtf16(c.Texte);
        bande->AjouterExpression([texte, champ] { return texte(champ); }, XPeriode, 0.5, 50, corps).Couleur =
            Corps;
        const auto colonne = [&](const Currency TPeriodeProv::*Champ, double X, double Largeur) {
            bande
                ->AjouterExpression([p, Champ] { return Monnaie(p->*Champ); }, X, 0.5, Largeur, corps,
                                    Qt::AlignRight)
                .Couleur = Corps;
        };
        colonne(&TPeriodeProv::Jours, XJours, LargeurJours);
        colonne(&TPeriodeProv::CoutJour, XCout, LargeurCout);
        colonne(&TPeriodeProv::Montant, XMontant, LargeurMontant);
        colonne(&TPeriodeProv::PctSoc, XSoc, LargeurCharges);
        colonne(&TPeriodeProv::PctFisc, XFisc, LargeurCharges);
        colonne(&TPeriodeProv::ProvCharge, XProvCharge, LargeurProvCharge);
        colonne(&TPeriodeProv::TotProv, XProv, LargeurProv);
        bande->AvantImpression = [this, p](TBandeEtat &B, bool &) {
            // A period with a day cost but no days left gets no line; a negative balance does.
            EditionsCp::Afficher(B, FPeriodeCp == teCmDetail && p->Jours != Currency(), 4.5);
        };
        FBandesPeriodes.push_back(bande);
        // No child is asked for after the third period, which would leave an unused band at the
        // end of the chain.
        if (i < 2)
            bande = &bande->Enfant();
    }

    // Employee footer: the employee's totals.
    FPiedActivite = &activite.Pied;
    FPiedActivite->Hauteur = 5;
    FTitrePerTotal = &FPiedActivite->AjouterLibelle(QString(), XNom, 0.8, 20, gras);
    // A day cost makes sense in the footer only when a single period is printed; in the other
    // modes the cell stays blank.
    FCoutNM1 = &FPiedActivite->AjouterExpression(
        [this] { return FPeriodeCp == teCmNM1 ? Monnaie(FPeriodes[2].CoutJour) : QString(); }, XCout, 0.8,
        LargeurCout, corps, Qt::AlignRight);
    FJoursTotal = totaux(*FPiedActivite, &FTotal, corps, &FStylesPied);
    FStylesPied.push_back(FCoutNM1);
    FStylesPied.push_back(FTitrePerTotal);
    // The days cell is styled first and the others copy it: blue and bold in the detailed mode,
    // where the footer closes the period lines, black and plain otherwise. The days cell is itself
    // in FStylesPied, where it just receives its own style.
    FPiedActivite->AvantImpression = [this](TBandeEtat &, bool &Imprimer) {
        const bool detail = FPeriodeCp == teCmDetail;
        FJoursTotal->Couleur = detail ? Bleu : Qt::black;
        FJoursTotal->Police.setBold(detail);
        for (TElementEtat *el : FStylesPied) {
            el->Couleur = FJoursTotal->Couleur;
            el->Police = FJoursTotal->Police;
        }
        Imprimer = FPeriodeCp == teCmNM1 ? FPeriodes[2].Jours + FPeriodes[2].Montant != Currency()
                                         : FTotal.Jours + FTotal.Montant != Currency();
    };
    // An empty band of 1 mm, which spaces one employee from the next.
    FPiedActivite->Enfant().Hauteur = 1;

    FNomCabinet = &AjouterPiedDePage(e, 0, 8);
}
