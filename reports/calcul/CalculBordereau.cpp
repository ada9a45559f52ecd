/*
 * Turns a month's payslip lines into declaration lines holding a base, rates and amounts per CTP,
 * qualifiant, contract and rubrique. Calculer loads one contract's lines at a time into a working
 * table and runs CalculerRegles on it. AjouterLigne evaluates formula texts against that table,
 * and EcrireLigne stores the figures in FKbmResult, which Calculer finally copies into a table
 * owned by the caller. The working table, the rubrique set, the rate cache and the position of the
 * contract table all describe the current contract, so the evaluating and writing methods depend
 * on Calculer having set them up.
 */
#include "reports/calcul/CalculBordereau.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/QELDateHeure.h"
#include "platform/dataset/DataSet.h"
#include "reports/calcul/CalculRegroupementPaie.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

// The result table gets its structure here and is merely emptied by each run. The working table
// has no fields until Calculer copies them from the payslip table.
TCalculBordereau::TCalculBordereau()
    : FKbmResult(CreerTableResultat())
    , FTableBullCalc(std::make_unique<TDataSet>())
{}

TCalculBordereau::~TCalculBordereau() = default;

const QStringList &TCalculBordereau::ChampsContrat()
{
    static const QStringList champs{u"CTT_ID"_s,
                                    u"ETAB_ID"_s,
                                    u"SAL_ID"_s,
                                    u"PP_CODE"_s,
                                    u"PC_CODE"_s,
                                    u"CTT_CPLT_REGIME_OBLIG"_s,
                                    u"CTT_TYPE_EXO"_s,
                                    u"CTT_DISPOSITIF_PUBLIC"_s,
                                    u"CTT_NATURE_CONTRAT"_s,
                                    u"CTT_RISQUE_REGIME_MAL"_s,
                                    u"CTT_RISQUE_REGIME_VIEILL"_s};
    return champs;
}

// Both FKbmResult and the table handed to the caller are made here, which is what lets Calculer
// copy the lines by field position.
std::unique_ptr<TDataSet> TCalculBordereau::CreerTableResultat()
{
    auto t = std::make_unique<TDataSet>();
    auto &d = t->FieldDefs();
    d.Add(u"CTP"_s, ftString, 3, true);
    d.Add(u"QUALIF"_s, ftString, 3, true);
    d.Add(u"CTT_ID"_s, ftInteger, 0, true);
    d.Add(u"ETAB_ID"_s, ftInteger, 0, true);
    d.Add(u"RUB_ID"_s, ftInteger, 0, true);
    d.Add(u"DATE"_s, ftString, 6, true);
    d.Add(u"INSEE"_s, ftString, 5, true);
    for (const QString &f :
         {u"BASE"_s, u"TAUX_SAL"_s, u"TAUX_PAT"_s, u"TAUX_DECL"_s, u"MONTANT_SAL"_s, u"MONTANT_PAT"_s})
        d.Add(f, ftCurrency);
    // The key allows one line per combination of these six fields, so a CTP can appear several
    // times for a contract under different rubriques.
    t->IndexDefs().Add(u"Primary"_s, u"CTP;QUALIF;CTT_ID;RUB_ID;DATE;INSEE"_s, {ixPrimary, ixUnique});
    t->CreateTable();
    t->SetIndexName(u"Primary"_s);
    return t;
}

// The returned table is independent of FKbmResult, which the next run empties. The tables passed
// in are kept as plain pointers and must stay alive during the run; the payslip and contract
// tables are walked to their end, so the caller loses its position in them.
std::unique_ptr<TDataSet> TCalculBordereau::Calculer(TQelModuleInfosVariables *ModuleInfosVar,
                                                     TQELDataBase *DataBaseCPaieQEL, TDataSet *TableEtab,
                                                     TDataSet *TableSal, TDataSet *TableCtt,
                                                     TDataSet *TableBull, int Annee, int Mois,
                                                     double Effectif)
{
    // The calculator lives for this run only, whatever happens.
    struct TLiberer
    {
        // A reference to the member, so that the reset reaches the calculator created just after,
        // on a normal return as on an exception.
        std::unique_ptr<TQelCalculRegroupementPaie> &Calcul;
        ~TLiberer() { Calcul.reset(); }
    } liberer{FCalculRegroup};
    FCalculRegroup = std::make_unique<TQelCalculRegroupementPaie>(
        FTableBullCalc.get(), TableCtt, TableEtab, TableSal, nullptr, ModuleInfosVar, DataBaseCPaieQEL);
    auto resultat = CreerTableResultat();

    FTableEtab = TableEtab;
    FTableCtt = TableCtt;
    FModuleInfosVar = ModuleInfosVar;
    // The structure is rebuilt at each run in the payslip table's own field order, because the
    // values are put back below by position.
    FTableBullCalc->Close();
    FTableBullCalc->ClearFields();
    FTableBullCalc->FieldDefs().Clear();
    for (int i = 0; i < TableBull->FieldCount(); ++i) {
        const TField *f = TableBull->Fields(i);
        FTableBullCalc->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
    }
    FTableBullCalc->CreateTable();

    // The period runs from the first to the last day of the month, for February 2024 from the 1st
    // to the 29th.
    const TDateTime premierJour = DateSerial::EncodeDate(Annee, Mois, 1);
    FPeriodeCalc =
        TPeriode(premierJour, DateSerial::EncodeDate(Annee, Mois, QELDateHeure::NbJoursMois(Mois, Annee)));
    FEffectif = Effectif;
    FKbmResult->EmptyTable();

    // The month's lines by contract, in the table's order: one walk, whatever the number of contracts,
    // keeping the values themselves (going back to a line by its bookmark costs a search of the table).
    struct TLigne
    {
        int Rubrique;
        QVariantList Valeurs;
    };
    QHash<qint64, QList<TLigne>> lignesContrat;
    TField *cttLigne = TableBull->FieldByName(u"CTT_ID"_s);
    TField *rubLigne = TableBull->FieldByName(u"RUB_ID"_s);
    const int nbChamps = TableBull->FieldCount();
    for (TableBull->First(); !TableBull->Eof(); TableBull->Next()) {
        TLigne ligne{rubLigne->AsInteger(), {}};
        ligne.Valeurs.reserve(nbChamps);
        for (int i = 0; i < nbChamps; ++i)
            ligne.Valeurs.append(TableBull->Fields(i)->Value());
        lignesContrat[cttLigne->AsLargeInt()].append(std::move(ligne));
    }

    TField *ctt = TableCtt->FieldByName(u"CTT_ID"_s);
    for (TableCtt->First(); !TableCtt->Eof(); TableCtt->Next()) {
        // Everything tied to the previous contract is cleared before the test for lines. Rates
        // left in the cache would otherwise be served for the next contract, since its keys do not
        // include the contract.
        FTableBullCalc->EmptyTable();
        FRubriquesContrat.clear();
        FTauxContrat.clear();
        // A contract without payslip lines this month is passed over and produces nothing.
        const auto it = lignesContrat.constFind(ctt->AsLargeInt());
        if (it == lignesContrat.cend())
            continue;
        for (const TLigne &ligne : it.value()) {
            // Collected while loading, so that the presence of a rubrique can be known without
            // reading the table.
            FRubriquesContrat.insert(ligne.Rubrique);
            FTableBullCalc->Append();
            for (int i = 0; i < nbChamps; ++i)
                FTableBullCalc->Fields(i)->SetValue(ligne.Valeurs.at(i));
            FTableBullCalc->Post();
        }
        // Runs while the contract table stands on this contract: CalculerFormule and EcrireLigne
        // read its identifiers from the current record.
        CalculerRegles();
    }

    for (FKbmResult->First(); !FKbmResult->Eof(); FKbmResult->Next()) {
        resultat->Append();
        for (int i = 0; i < FKbmResult->FieldCount(); ++i)
            resultat->Fields(i)->SetValue(FKbmResult->Fields(i)->Value());
        resultat->Post();
    }
    resultat->First();
    return resultat;
}

namespace {

// The column and the rubrique of a term "Fn[R]" (either case), without a month suffix.
bool LireTermeSimple(const QString &Texte, int &Colonne, int &Rubrique)
{
    const qsizetype ouvrant = Texte.indexOf(u'[');
    // The bracket's position limits the column to one or two digits, and the last test refuses an
    // empty rubrique: "F12[2100]" gives 12 and 2100, "F12[]" is refused. Colonne may already be
    // changed when a later check answers false.
    if (Texte.size() < 5 || (Texte.front() != u'F' && Texte.front() != u'f') || ouvrant < 2 || ouvrant > 3 ||
        Texte.back() != u']' || ouvrant + 2 >= Texte.size())
        return false;
    bool ok = false;
    Colonne = QStringView(Texte).mid(1, ouvrant - 1).toInt(&ok);
    // toInt would accept a sign, as in "F+2[10]", hence the separate test that the characters are
    // digits.
    if (!ok || !Texte.at(1).isDigit() || !Texte.at(ouvrant - 1).isDigit())
        return false;
    const QStringView rub = QStringView(Texte).mid(ouvrant + 1, Texte.size() - ouvrant - 2);
    for (const QChar c : rub)
        if (c < u'0' || c > u'9')
            return false;
    // A number too large for an int makes the conversion fail, and the text is then not taken as a
    // simple term.
    Rubrique = rub.toInt(&ok);
    return ok;
}

} // namespace

Currency TCalculBordereau::TauxPorte(Currency Montant, Currency Base)
{
    if (Base == Currency())
        return Currency();
    // Ten-thousandths of a percent, then rounded to the thousandth.
    const long double taux = static_cast<long double>(Montant.Raw()) * 100 / Base.Raw();
    // The scales of the two raw values cancel out, leaving a percentage. An amount of 21.34 on a
    // base of 309 gives 6.90615, rounded to 6906 thousandths and stored as 6.9060.
    return Currency::FromRaw(std::llround(taux * 1000) * (Currency::Scale / 1000));
}

namespace {

// The rate columns of a payslip line (employee 2, employer 5), each followed by its amount's column.
bool EstColonneTaux(int Colonne)
{
    return Colonne == 2 || Colonne == 5;
}

} // namespace

// Reads the whole working table once per column and rubrique, moving its cursor, then answers from
// the cache until the contract changes. The result is zero when no line of the rubrique has a
// rate.
Currency TCalculBordereau::TauxRubrique(int Colonne, int Rubrique)
{
    // Column 2 and rubrique 2100 give 202100, column 5 gives 502100. Keys stay distinct as long as
    // rubriques are below 100000.
    const int cle = Colonne * 100000 + Rubrique;
    if (const auto it = FTauxContrat.constFind(cle); it != FTauxContrat.cend())
        return it.value();
    // A payslip and its regularisation in one month each carry the rubrique's rate: the rate is theirs,
    // once, while their bases and amounts add up. Lines without a rate take no part in it.
    TField *rub = FTableBullCalc->FieldByName(u"RUB_ID"_s);
    TField *base = FTableBullCalc->FieldByName(u"LB_R_MT_1"_s);
    TField *taux = FTableBullCalc->FieldByName(u"LB_R_MT_"_s + QString::number(Colonne));
    TField *montant = FTableBullCalc->FieldByName(u"LB_R_MT_"_s + QString::number(Colonne + 1));
    Currency premier, sommeBases, sommeMontants;
    bool vu = false, differents = false;
    for (FTableBullCalc->First(); !FTableBullCalc->Eof(); FTableBullCalc->Next()) {
        if (rub->AsInteger() != Rubrique)
            continue;
        // Converted to Currency before comparing, so that rates are compared in ten-thousandths
        // and not as floating-point values.
        const Currency t = Currency::FromDouble(taux->AsFloat());
        if (t == Currency())
            continue;
        if (!vu)
            premier = t;
        else if (t != premier)
            differents = true;
        vu = true;
        // These sums serve only when the rates differ. Lines of 1000 at 6.90 (69.00) and 500 at
        // 7.00 (35.00) give 104 on 1500, hence 6.933. If the bases cancel out to zero, the first
        // rate is kept.
        sommeBases += Currency::FromDouble(base->AsFloat());
        sommeMontants += Currency::FromDouble(montant->AsFloat());
    }
    // Rates that changed between the payslips: the one their amounts carry together.
    const Currency resultat =
        differents && sommeBases != Currency() ? TauxPorte(sommeMontants, sommeBases) : premier;
    FTauxContrat.insert(cle, resultat);
    return resultat;
}

QString TCalculBordereau::AvecTaux(const QString &Formule)
{
    // A rate term stands alone: no letter, digit or bracket right before its "F".
    static const QRegularExpression terme(u"(?<![A-Za-z0-9_\\]])F([25])\\[([0-9]+)\\]"_s);
    // Only a capital F is recognised, here as in the pattern.
    if (!Formule.contains(u'F'))
        return Formule;
    QString resultat;
    qsizetype suite = 0;
    // The text between terms is copied unchanged, with suite marking the end of the last term
    // replaced. With a rate of 6.9 and a decimal point, "F1[2100]*F2[2100]/100" becomes
    // "F1[2100]*(6.9000)/100". The brackets keep a negative rate a single operand after another
    // sign.
    for (auto it = terme.globalMatch(Formule); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const Currency t = TauxRubrique(m.captured(1).toInt(), m.captured(2).toInt());
        resultat += QStringView(Formule).mid(suite, m.capturedStart() - suite);
        // Written as the calculator reads numbers, with the current decimal separator.
        resultat += u'(' + Conversions::Format(u"%.4f"_s, {t.ToDouble()}) + u')';
        suite = m.capturedEnd();
    }
    resultat += QStringView(Formule).mid(suite);
    return resultat;
}

// Tries the cheap cases first: an absent rubrique, a lone rate term, a plain number, then a simple
// term read from the lines. What remains goes to the calculator, which exists only while Calculer
// runs. The order matters, since a lone rate term must be caught before the step that would treat
// it like an amount.
Currency TCalculBordereau::CalculerFormule(const QString &Formule)
{
    // A term of a rubrique the contract has no line of sums nothing: the lines need not be read.
    int colonne = 0, rubrique = 0;
    const bool simple = LireTermeSimple(Formule, colonne, rubrique);
    // The field must exist for the shortcut to answer zero; a term with an unknown column goes on
    // to the evaluation below.
    if (simple && RubriqueSansLigne(rubrique) &&
        FTableBullCalc->FindField(u"LB_R_MT_"_s + QString::number(colonne)))
        return Currency();
    // A rate is never the sum of its lines' rates.
    if (simple && EstColonneTaux(colonne) && Formule.front() == u'F')
        return TauxRubrique(colonne, rubrique);
    double nombre = 0;
    if (Conversions::TryStrToFloat(Formule, nombre))
        return Currency::FromDouble(nombre);
    const int contrat = FTableCtt->FieldByName(u"CTT_ID"_s)->AsInteger();
    if (TQelCalculRegroupementPaie::EstTermeSimple(Formule))
        return TQelCalculRegroupementPaie::CalculExpression(FTableBullCalc.get(), Formule, contrat,
                                                            FPeriodeCalc, FModuleInfosVar);
    // Rate terms are replaced by their values first, so that inside a longer formula too they
    // count once and are not added up line by line.
    return FCalculRegroup->Calculer(AvecTaux(Formule), FPeriodeCalc, contrat);
}

// All six formulas are evaluated before anything is written, so one that raises leaves no partial
// line in the result.
void TCalculBordereau::AjouterLigne(const QString &Ctp, const QString &Qualifiant, int Rubrique,
                                    const QString &Base, const QString &TauxSal, const QString &TauxPat,
                                    const QString &TauxDecl, const QString &MontantSal,
                                    const QString &MontantPat)
{
    const Currency base = EvaluerMontant(Ctp, Qualifiant, Rubrique, Base);
    const Currency tauxSal = EvaluerMontant(Ctp, Qualifiant, Rubrique, TauxSal);
    const Currency tauxPat = EvaluerMontant(Ctp, Qualifiant, Rubrique, TauxPat);
    const Currency tauxDecl = EvaluerMontant(Ctp, Qualifiant, Rubrique, TauxDecl);
    const Currency montantSal = EvaluerMontant(Ctp, Qualifiant, Rubrique, MontantSal);
    const Currency montantPat = EvaluerMontant(Ctp, Qualifiant, Rubrique, MontantPat);
    EcrireLigne(Ctp, Qualifiant, Rubrique, base, tauxSal, tauxPat, tauxDecl, montantSal, montantPat);
}

// Adds the CTP, qualifiant, rubrique and formula to a conversion error so that the faulty rule can
// be found. Other exceptions pass through unchanged.
Currency TCalculBordereau::EvaluerMontant(const QString &Ctp, const QString &Qualifiant, int Rubrique,
                                          const QString &Formule)
{
    try {
        return CalculerFormule(Formule);
    } catch (const EConvertError &e) {
        throw EConvertError(u"CTP : %1 | Qualifiant : %2 | Rubrique : %3 | Formule : %4 | Erreur : %5"_s.arg(
            Ctp, Qualifiant, QString::number(Rubrique), Formule, e.Message()));
    }
}

void TCalculBordereau::EcrireLigne(const QString &Ctp, const QString &Qualifiant, int Rubrique, Currency Base,
                                   Currency TauxSal, Currency TauxPat, Currency TauxDecl, Currency MontantSal,
                                   Currency MontantPat)
{
    // Rates alone do not make a line: it is dropped when the base and both amounts are zero,
    // whatever the rates.
    if (Base == Currency() && MontantSal == Currency() && MontantPat == Currency())
        return;
    int annee = 0, mois = 0, jour = 0;
    DateSerial::DecodeDate(FPeriodeCalc.Deb, annee, mois, jour);
    // Rubriques above 5000 are reductions: their amounts are declared with the opposite sign.
    if (Rubrique > 5000) {
        // Only the amounts change sign; the base and the rates are written as evaluated. The limit
        // is strict, so 5000 itself is not reversed.
        MontantSal = -MontantSal;
        MontantPat = -MontantPat;
    }
    // Stays empty for CTPs other than 900 and 901, and for 901 when the contract's establishment
    // is not found.
    QString insee;
    if (Ctp == u"900"_s) {
        insee = FTableEtab->FieldByName(u"ETAB_CODE_INSEE"_s)->AsString();
    } else if (Ctp == u"901"_s) {
        // A successful search also moves the establishment table to the contract's establishment.
        if (FTableEtab->FindKey({FTableCtt->FieldByName(u"ETAB_ID"_s)->Value()}))
            insee = FTableEtab->FieldByName(u"ETAB_CODE_INSEE"_s)->AsString();
    }

    TDataSet *t = FKbmResult.get();
    t->Append();
    t->FieldByName(u"CTP"_s)->SetAsString(Ctp);
    t->FieldByName(u"QUALIF"_s)->SetAsString(Qualifiant);
    t->FieldByName(u"CTT_ID"_s)->SetValue(FTableCtt->FieldByName(u"CTT_ID"_s)->Value());
    t->FieldByName(u"ETAB_ID"_s)->SetValue(FTableCtt->FieldByName(u"ETAB_ID"_s)->Value());
    t->FieldByName(u"RUB_ID"_s)->SetAsInteger(Rubrique);
    // Zero-padded year and month, such as 202403 for March 2024, filling the field's six
    // characters.
    t->FieldByName(u"DATE"_s)->SetAsString(
        u"%1%2"_s.arg(annee, 4, 10, QChar(u'0')).arg(mois, 2, 10, QChar(u'0')));
    t->FieldByName(u"INSEE"_s)->SetAsString(insee);
    t->FieldByName(u"BASE"_s)->SetAsCurrency(Base);
    t->FieldByName(u"TAUX_SAL"_s)->SetAsCurrency(TauxSal);
    t->FieldByName(u"TAUX_PAT"_s)->SetAsCurrency(TauxPat);
    t->FieldByName(u"TAUX_DECL"_s)->SetAsCurrency(TauxDecl);
    t->FieldByName(u"MONTANT_SAL"_s)->SetAsCurrency(MontantSal);
    t->FieldByName(u"MONTANT_PAT"_s)->SetAsCurrency(MontantPat);
    t->Post();
}
