/*
 * Evaluates payroll formulas, and named groupings of them, to an amount for a period and a
 * contract. Calculer tells a grouping from a plain formula by looking its code up, then
 * EvaluerFormule replaces field, variable and date marks by their values and hands the text to the
 * evaluator. ValeurIdentifiant resolves the names left: a nested grouping runs on a clone, other
 * names sum payslip lines. Clones share the stack of open groupings and the formulas already read.
 * TermesSommes and CalculerParSommes are a second route, from sums the caller has prepared;
 * TermesSommes must accept the formulas first.
 */
#include "reports/calcul/CalculRegroupementPaie.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/QELChaine.h"
#include "dal/QELQuery.h"
#include "documents/InfosVariable.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/formule/Evaluateur.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The two prefixes count only at the start of a formula. EvaluerFormule cuts them off by their
// lengths, 8 and 16 characters, so a change of text here needs the same change there.
const QString PrefixePeriode = u"@PERIODE"_s;
const QString PrefixeDernierePeriode = u"@DERNIEREPERIODE"_s;
// These two marks may stand anywhere in a formula; RemplacerVariables puts the limits of the
// computed months in their place.
const QString DateDebutCalcul = u"@DATE_DEBUT_PERIODE_CALCUL"_s;
const QString DateFinCalcul = u"@DATE_FIN_PERIODE_CALCUL"_s;

// This text is compared as a string with the date fields of the lines, written into the month
// filter and used in the cache key. It must therefore sort in date order and have the same form as
// the fields' own text.
QString TexteDate(TDateTime D)
{
    return UtilsDate::DateTimeToStringSerial(D, tsdDate);
}

// An amount written into a formula, with the settings' decimal separator.
QString TexteMontant(Currency Valeur)
{
    return Conversions::FloatToStr(Valeur.ToDouble());
}

// A whole number of a formula (variable code, rubrique, month, column); raises EConvertError.
int Entier(const QString &Texte)
{
    return Conversions::StrToInt(Texte.trimmed());
}

// The variable token kinds in the order they are searched: V1..V10 before G1..G6 before S1..S10.
struct TJetonVariable
{
    // The number found after the letter, from 1 to Max, is also the index of the amount read in
    // Montants by RemplacerVariables.
    QChar Lettre;
    int Max;
};

// The first occurrence of the first kind present (V1, V2, ..., V10 in that order); -1 when none.
qsizetype ChercherJeton(const QString &Formule, QChar Lettre, int Max, int &Numero)
{
    // The lowest number wins, not the leftmost token: in "V2[5]+V1[3]" the token V1 is found
    // first. The bracket is part of the searched text, so V1 is not found inside "V10[".
    for (int n = 1; n <= Max; ++n) {
        const qsizetype p = Formule.indexOf(Lettre + QString::number(n) + u'[');
        if (p >= 0) {
            Numero = n;
            return p;
        }
    }
    return -1;
}

bool ContientJetonVariable(const QString &Formule)
{
    // Only the presence of a token matters here, so the number found is dropped and the order of
    // the letters has no effect.
    int n = 0;
    return ChercherJeton(Formule, u'V', 10, n) >= 0 || ChercherJeton(Formule, u'S', 10, n) >= 0 ||
           ChercherJeton(Formule, u'G', 6, n) >= 0;
}

// A simple formula needs no text replacement and no walk by contract or month, so EvaluerFormule
// gives it straight to the evaluator. Terms such as "F3[1000]" and groupings "R[CODE]" remain
// simple, because ValeurIdentifiant resolves them during the evaluation.
bool EstFormuleSimple(const QString &Formule)
{
    return !Formule.startsWith(PrefixePeriode) && !Formule.startsWith(PrefixeDernierePeriode) &&
           !Formule.contains(u"@CHAMP["_s) && !Formule.contains(u"@CHAMPTEXTE["_s) &&
           !Formule.contains(DateDebutCalcul) && !Formule.contains(DateFinCalcul) &&
           !ContientJetonVariable(Formule);
}

// The months of year Annee inside the range.
void BornesMoisAnnee(int Annee, int AnneeDebut, int MoisDebut, int AnneeFin, int MoisFin, int &Premier,
                     int &Dernier)
{
    // From November 2023 to February 2024, the year 2023 gives months 11 to 12 and 2024 gives 1 to
    // 2. A year strictly between the two ends gives 1 to 12.
    Premier = Annee == AnneeDebut ? MoisDebut : 1;
    Dernier = Annee == AnneeFin ? MoisFin : 12;
}

// The dataset's current position comes back when the walk is over, as the caller left it.
struct TPosition
{
    // The table is borrowed and must outlive this object. Restoring in the destructor also covers
    // the early return of CalculerFonctionFamilles and a walk ended by an exception.
    TDataSet *Table;
    TBookmark Marque;
    explicit TPosition(TDataSet *T)
        : Table(T)
        , Marque(T->GetBookmark())
    {}
    ~TPosition()
    {
        // A bookmark that no longer points to a row is dropped, and the table then stays where the
        // walk ended.
        if (Table->BookmarkValid(Marque))
            Table->GotoBookmark(Marque);
    }
};

// Sums one amount column over a range of rubriques, with an optional range of months after a
// comma. "F3[1000:1999,2]" adds LB_R_MT_3 for rubriques 1000 to 1999 included, on lines dated in
// February when the period lies in a single year.
Currency CalculerMontantRubriques(TDataSet *Table, const QString &Expression, int ContratId,
                                  const TPeriode &Periode)
{
    const qsizetype ouvrant = Expression.indexOf(u'[');
    QString colonne = Expression.left(ouvrant < 0 ? Expression.size() : ouvrant);
    // Either case of the letter: the terms are recognised without regard to case.
    colonne.remove(u'F');
    colonne.remove(u'f');
    const int n = Entier(colonne);
    // Without a closing bracket, the rest of the text is taken as the content. Without an opening
    // one the content is empty, and the conversion of the rubrique raises an error.
    const qsizetype fermant = Expression.indexOf(u']', ouvrant + 1);
    const QString contenu =
        ouvrant < 0 ? QString() : Expression.mid(ouvrant + 1, fermant < 0 ? -1 : fermant - ouvrant - 1);
    const qsizetype virgule = contenu.indexOf(u',');
    const QString rubriques = virgule < 0 ? contenu : contenu.left(virgule);
    const qsizetype deuxPoints = rubriques.indexOf(u':');
    const int premiere = Entier(deuxPoints < 0 ? rubriques : rubriques.left(deuxPoints));
    // A single rubrique becomes a range of one, so the loop has one test for both forms.
    const int derniere = deuxPoints < 0 ? premiere : Entier(rubriques.mid(deuxPoints + 1));

    // Without a month part the period is not used at all: the lines are taken whatever their
    // dates. Limiting them is then up to the table received, as EvaluerMois does with its filter.
    bool avecDates = false;
    QString debut, fin;
    if (virgule >= 0) {
        const QString p = contenu.mid(virgule + 1).trimmed();
        int anneeDebut = 0, anneeFin = 0, jour = 0, moisDebut = 0, moisFin = 0;
        // The years of the period serve when the formula gives a month alone; a year written in
        // the formula replaces them.
        DateSerial::DecodeDate(Periode.Deb, anneeDebut, moisDebut, jour);
        DateSerial::DecodeDate(Periode.Fin, anneeFin, moisFin, jour);
        const qsizetype arobase = p.indexOf(u'@');
        if (arobase >= 0) {
            const QString a = p.left(arobase).trimmed();
            const QString b = p.mid(arobase + 1).trimmed();
            // Each side of the "@" is either a month or a year followed by a month.
            // "202311@202402" runs from November 2023 to February 2024, while "3@5" runs from
            // March of the period's first year to May of its last year.
            if (Entier(a) > 12) {
                anneeDebut = Entier(a.left(4));
                moisDebut = Entier(a.mid(4, 2));
            } else {
                moisDebut = Entier(a);
            }
            if (b.size() > 2) {
                anneeFin = Entier(b.left(4));
                moisFin = Entier(b.mid(4, 2));
            } else {
                moisFin = Entier(b);
            }
        } else if (p.size() > 2) {
            anneeDebut = anneeFin = Entier(p.left(4));
            moisDebut = moisFin = Entier(p.mid(4, 2));
        } else {
            moisDebut = moisFin = Entier(p);
        }
        // The month is checked before it reaches DatePeriode, and the message carries the whole
        // term so that the formula can be found.
        if (moisDebut < 1 || moisDebut > 12 || moisFin < 1 || moisFin > 12)
            throw EConvertError(u"Mois incorrect dans \"%1\""_s.arg(Expression));
        // The range covers whole months, from the first day of the first month to the last day of
        // the last one, even when the period itself starts or ends inside a month.
        debut = TexteDate(UtilsDate::DatePeriode(moisDebut, anneeDebut).Deb);
        fin = TexteDate(UtilsDate::DatePeriode(moisFin, anneeFin).Fin);
        avecDates = true;
    }

    TField *montant = Table->FieldByName(u"LB_R_MT_%1"_s.arg(n));
    TField *contrat = Table->FieldByName(u"CTT_ID"_s);
    TField *rubrique = Table->FieldByName(u"RUB_ID"_s);
    // The date fields are asked for only when the term has a month part, so a table without them
    // still serves the plain terms.
    TField *dateDeb = avecDates ? Table->FieldByName(u"BUL_DATE_DEB"_s) : nullptr;
    TField *dateFin = avecDates ? Table->FieldByName(u"BUL_DATE_FIN"_s) : nullptr;
    // Every line of the contract is seen, whatever the table's order.
    TPosition position(Table);
    Currency somme;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        // A contract of -1 means no test on the contract.
        if (ContratId != -1 && contrat->AsInteger() != ContratId)
            continue;
        const int r = rubrique->AsInteger();
        if (r < premiere || r > derniere)
            continue;
        // A line must lie wholly inside the range: one that starts before it or ends after it is
        // left out, not shared out.
        if (avecDates && (dateDeb->AsString() < debut || dateFin->AsString() > fin))
            continue;
        somme += montant->AsCurrency();
    }
    return somme;
}

// Applies a named function to the lines whose rubrique belongs to given families. "@SOMME[3][X]"
// is cut into the name "@SOMME", column 3 and the family text "X". The lines are read in the
// table's current order, which decides the result of the functions that look for a first amount.
Currency CalculerFonctionFamilles(TDataSet *Table, const QString &Expression, int ContratId,
                                  TQelModuleInfosVariables *Module)
{
    const qsizetype ouvrant = Expression.indexOf(u'[');
    const qsizetype fermant = Expression.indexOf(u']', ouvrant + 1);
    if (ouvrant < 0 || fermant < 0)
        throw Exception(u"Erreur de syntaxe \"%1\" !"_s.arg(Expression));
    const QString nom = Expression.left(ouvrant);
    const int n = Entier(Expression.mid(ouvrant + 1, fermant - ouvrant - 1));
    QString familles = Expression.mid(fermant + 1);
    // One outer bracket is taken off at each end, so brackets inside the family text reach the
    // module unchanged.
    if (familles.startsWith(u'['))
        familles.remove(0, 1);
    if (familles.endsWith(u']'))
        familles.chop(1);

    TField *montant = Table->FieldByName(u"LB_R_MT_%1"_s.arg(n));
    TField *contrat = Table->FieldByName(u"CTT_ID"_s);
    TField *rubrique = Table->FieldByName(u"RUB_ID"_s);
    TPosition position(Table);
    Currency valeur;
    // Marks that no rubrique has been tested yet; without it, a first line of rubrique 0 would
    // equal the initial rubPrecedente and skip its test.
    bool premiereLigne = true;
    int rubPrecedente = 0;
    bool membre = false;
    int rubPrise = 0;
    bool prise = false;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        if (ContratId != -1 && contrat->AsInteger() != ContratId)
            continue;
        const int r = rubrique->AsInteger();
        // The module is asked only when the rubrique differs from that of the previous line of the
        // contract. The answer is right in any order, and consecutive lines of one rubrique cost a
        // single call.
        if (premiereLigne || r != rubPrecedente) {
            // The module is required only once there is a line to test: a table without lines for
            // the contract gives 0 even when there is no module.
            if (!Module)
                throw Exception(u"Le module de variables n'est pas initialisé"_s);
            membre = Module->RubriqueEstDansFamilles(r, familles, true);
            rubPrecedente = r;
            premiereLigne = false;
        }
        if (!membre)
            continue;
        const Currency m = montant->AsCurrency();
        if (nom == u"@SOMME"_s) {
            valeur += m;
        } else if (nom == u"@PREMIERMTTANNUEL"_s) {
            // The first line of the families ends the search, even with an amount of 0.
            return m;
        } else if (nom == u"@PREMIERMTTMENSUEL"_s) {
            if (prise && r != rubPrise)
                break;
            prise = true;
            rubPrise = r;
            valeur += m;
        } else if (nom == u"@PREMIERMTTNONNUL"_s) {
            // Zero amounts are passed over until one differs from 0; when there is none, the
            // result stays 0.
            valeur = m;
            if (m != Currency())
                break;
        } else {
            throw Exception(u"Erreur de syntaxe \"%1\" !"_s.arg(nom));
        }
    }
    return valeur;
}

} // namespace

// Builds the in-memory table where Calculer keeps the values of groupings. The index must be
// defined before CreateTable and selected after it, because ChercherEnCache gives its key values
// in the index order: code, period, contract.
TQelCalculRegroupementPaie::TQelCalculRegroupementPaie()
    : FKTRegroupementCalcule(std::make_unique<TDataSet>())
{
    auto &d = FKTRegroupementCalcule->FieldDefs();
    d.Add(u"REG_CODE"_s, ftString, 32);
    d.Add(u"PERIODE"_s, ftString, 16);
    d.Add(u"VALEUR"_s, ftCurrency);
    d.Add(u"CONTRAT_ID"_s, ftInteger);
    FKTRegroupementCalcule->IndexDefs().Add(u"PRIMARY"_s, u"REG_CODE;PERIODE;CONTRAT_ID"_s,
                                            {ixPrimary, ixUnique});
    FKTRegroupementCalcule->CreateTable();
    FKTRegroupementCalcule->SetIndexName(u"PRIMARY"_s);
}

// The tables, the module and the database are borrowed: they must outlive this object and its
// clones, which hold the same pointers.
TQelCalculRegroupementPaie::TQelCalculRegroupementPaie(TDataSet *KTLigneBulletin, TDataSet *KTableContrat,
                                                       TDataSet *KTableEtablissement, TDataSet *KTableSalarie,
                                                       TDataSet *KTableHoraire,
                                                       TQelModuleInfosVariables *ModuleInfosVariables,
                                                       TQELDataBase *DataBaseCPaieCD)
    : TQelCalculRegroupementPaie()
{
    FKTLigneBulletin = KTLigneBulletin;
    FKTableContrat = KTableContrat;
    FKTableEtablissement = KTableEtablissement;
    FKTableSalarie = KTableSalarie;
    FKTableHoraire = KTableHoraire;
    FModuleInfosVariables = ModuleInfosVariables;
    FDataBaseCPaieCD = DataBaseCPaieCD;
}

TQelCalculRegroupementPaie::~TQelCalculRegroupementPaie() = default;

// The clone starts with an empty cache and its own current period and contract, but shares the
// stack of open groupings and the formulas read. Sharing the stack is what lets a grouping that
// calls itself through several clones be detected; sharing the formulas avoids reading the table
// again for each clone.
std::unique_ptr<TQelCalculRegroupementPaie> TQelCalculRegroupementPaie::Cloner() const
{
    auto c = std::make_unique<TQelCalculRegroupementPaie>(
        FKTLigneBulletin, FKTableContrat, FKTableEtablissement, FKTableSalarie, FKTableHoraire,
        FModuleInfosVariables, FDataBaseCPaieCD);
    c->FPeriodeEnCoursCalcul = FPeriodeEnCoursCalcul;
    c->FContratEnCoursCalcul = FContratEnCoursCalcul;
    c->FRegroupementsEnCours = FRegroupementsEnCours;
    c->FRegroupements = FRegroupements;
    return c;
}

// Each setter also passes the table on to the two sub-calculators when they exist, since they hold
// copies of the pointers. A sub-calculator created later receives the current pointers from
// Cloner.
#define QEL_TRANSMETTRE(Setter, Champ)                                                                       \
    void TQelCalculRegroupementPaie::Setter(TDataSet *Valeur)                                                \
    {                                                                                                        \
        Champ = Valeur;                                                                                      \
        if (FCalculRegroupementErreur)                                                                       \
            FCalculRegroupementErreur->Setter(Valeur);                                                       \
        if (FCalculRegroupementExpression)                                                                   \
            FCalculRegroupementExpression->Setter(Valeur);                                                   \
    }
QEL_TRANSMETTRE(SetKTLigneBulletin, FKTLigneBulletin)
QEL_TRANSMETTRE(SetKTableContrat, FKTableContrat)
QEL_TRANSMETTRE(SetKTableEtablissement, FKTableEtablissement)
QEL_TRANSMETTRE(SetKTableSalarie, FKTableSalarie)
QEL_TRANSMETTRE(SetKTableHoraire, FKTableHoraire)
#undef QEL_TRANSMETTRE

bool TQelCalculRegroupementPaie::FournirValeur(QStringList &, const QString &, double &Valeur)
{
    // Returning false leaves the name to ValeurIdentifiant or CalculerParSommes. Both ask here
    // first, so a name answered with true takes Valeur and goes no further.
    Valeur = 0;
    return false;
}

bool TQelCalculRegroupementPaie::EstTermeSimple(const QString &Texte)
{
    // One rubrique at most, in either case of the letter: "F3[1000]" and "F3[]" match, while
    // "F3[1000:1999]" and a term with a month part do not.
    static const QRegularExpression terme(u"^F[0-9]{1,2}\\[[0-9]*\\]$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    return terme.match(Texte).hasMatch();
}

Currency TQelCalculRegroupementPaie::CalculExpression(TDataSet *kbmMemTableBUL_N, const QString &Expression,
                                                      int ContratId, const TPeriode &Periode,
                                                      TQelModuleInfosVariables *QelModuleInfosVariables)
{
    // The "@" separates the family functions from the terms on rubriques. The period goes only to
    // the terms; the family functions take the lines they are given without looking at dates.
    if (Expression.startsWith(u'@'))
        return CalculerFonctionFamilles(kbmMemTableBUL_N, Expression, ContratId, QelModuleInfosVariables);
    return CalculerMontantRubriques(kbmMemTableBUL_N, Expression, ContratId, Periode);
}

bool TQelCalculRegroupementPaie::ChercherEnCache(const QString &Code, const QString &Periode, int ContratId,
                                                 Currency &Valeur) const
{
    // A successful search leaves the cache table on the row found, and the value is then read from
    // that row.
    if (!FKTRegroupementCalcule->FindKey({Code, Periode, ContratId}))
        return false;
    Valeur = FKTRegroupementCalcule->FieldByName(u"VALEUR"_s)->AsCurrency();
    return true;
}

QString TQelCalculRegroupementPaie::LireFormuleRegroupement(const QString &Code)
{
    // The formulas belong to a structure shared with the clones, so the first of them to ask fills
    // it for all.
    TRegroupements &r = *FRegroupements;
    // Without a database nothing is read and Lus stays false; any code is then reported as
    // missing.
    if (!r.Lus && FDataBaseCPaieCD) {
        // Every formula that is not a grouping asks here: the table is read once, not once per formula.
        r.Lus = true;
        // Lus is already set at this point, so a failed read is not tried again. Its message is
        // kept and added to the error raised for a code that is missing, and rows read before the
        // failure remain usable.
        try {
            auto q = RequeteDocuments::Ouvrir(FDataBaseCPaieCD,
                                              u"SELECT REG_CODE, REG_MEMO_FORMULE FROM REGROUPEMENT"_s, {});
            for (q->First(); !q->Eof(); q->Next()) {
                QString formule = q->Fields(1)->AsString();
                // Null characters at the end of the memo would otherwise reach the evaluator and
                // the pattern tests as part of the formula.
                while (formule.endsWith(QChar(0)))
                    formule.chop(1);
                r.Formules.insert(q->Fields(0)->AsString(), formule);
            }
        } catch (const Exception &e) {
            r.Erreur = e.Message();
        }
    }
    // Calculer relies on this exception to recognise a plain formula, so an unknown code must
    // raise and not return an empty text.
    const auto it = r.Formules.constFind(Code);
    if (it == r.Formules.cend())
        throw Exception(u"Le regroupement de paie \"%1\" n'existe pas !"_s.arg(Code) +
                        (r.Erreur.isEmpty() ? QString() : u"\r\n"_s + r.Erreur));
    return it.value();
}

Currency TQelCalculRegroupementPaie::Calculer(const QString &FormuleOuRegroupement,
                                              const TPeriode &PeriodeCalcul, int ContratId)
{
    // The two dates joined form the period part of the cache key, so the same grouping over
    // another period is a separate entry.
    const QString periode = TexteDate(PeriodeCalcul.Deb) + TexteDate(PeriodeCalcul.Fin);
    Currency valeur;
    // Only groupings are ever stored, under their code, so a plain formula finds nothing here and
    // goes on.
    if (ChercherEnCache(FormuleOuRegroupement, periode, ContratId, valeur))
        return valeur;

    QString formule;
    bool regroupement = false;
    try {
        formule = LireFormuleRegroupement(FormuleOuRegroupement);
        regroupement = true;
    } catch (const std::exception &) {
        // Not a grouping: the text is the formula itself.
        formule = FormuleOuRegroupement;
    }

    // A plain formula is evaluated afresh at each call and is not put on the stack of open
    // groupings, since it has no code that could call it back.
    if (!regroupement)
        return EvaluerFormule(formule, PeriodeCalcul, ContratId);
    // The value is computed before Append, so a failing formula leaves no half-filled row in the
    // cache. Groupings nested inside this one go through EvaluerFormule on a clone and are not
    // stored; only the one asked of Calculer is.
    valeur = EvaluerRegroupementImbrique(this, FormuleOuRegroupement, formule, PeriodeCalcul, ContratId);
    FKTRegroupementCalcule->Append();
    FKTRegroupementCalcule->FieldByName(u"REG_CODE"_s)->SetAsString(FormuleOuRegroupement);
    FKTRegroupementCalcule->FieldByName(u"PERIODE"_s)->SetAsString(periode);
    FKTRegroupementCalcule->FieldByName(u"VALEUR"_s)->SetAsCurrency(valeur);
    FKTRegroupementCalcule->FieldByName(u"CONTRAT_ID"_s)->SetAsInteger(ContratId);
    FKTRegroupementCalcule->Post();
    return valeur;
}

// Evaluates a grouping's formula on the given calculator while its code is on the stack. The stack
// is this object's, which is also the clones' stack, so the check holds whichever calculator runs
// the formula.
Currency TQelCalculRegroupementPaie::EvaluerRegroupementImbrique(TQelCalculRegroupementPaie *Calcul,
                                                                 const QString &Code, const QString &Formule,
                                                                 const TPeriode &Periode, int ContratId)
{
    QStringList &enCours = *FRegroupementsEnCours;
    // With X, A and B open, a new call to A gives the message "A → B → A": the path starts at the
    // repeated code and leaves out X. Without this test the evaluation would recurse without end.
    if (enCours.contains(Code))
        throw Exception(u"Le regroupement de paie \"%1\" fait appel à lui-même : %2"_s.arg(
            Code, (enCours.mid(enCours.indexOf(Code)) << Code).join(u" → "_s)));
    enCours.append(Code);
    // The code leaves the stack even when the evaluation throws; otherwise the next use of the
    // grouping would be reported as a call to itself. Removing the last entry is enough because
    // calls nest strictly.
    struct TRetirer
    {
        QStringList &Liste;
        ~TRetirer() { Liste.removeLast(); }
    } retirer{enCours};
    return Calcul->EvaluerFormule(Formule, Periode, ContratId);
}

namespace {

// An operand "R[CODE]" or "Fn[R]" / "Fn[R1:R2]", whole between operators, parentheses, blanks or the
// ends; what remains of a formula that TermesSommes accepts: numbers and arithmetic.
const QRegularExpression &JetonSomme()
{
    // Group 1 is the grouping code, groups 2 to 4 are the column, the first rubrique and the last
    // one. The look-around tests refuse an operand glued to another character, so "AF3[10]" is not
    // read as F3. Nine digits at most keep each rubrique within an int.
    static const QRegularExpression j(
        u"(?<![^\\s+\\-*/()])(?:R\\[([A-Za-z0-9_]+)\\]|[Ff]([0-9]{1,2})\\[([0-9]{1,9})(?::([0-9]{1,9}))?\\])"
        "(?![^\\s+\\-*/()])"_s);
    return j;
}

const QRegularExpression &TermeSomme()
{
    // The same term alone, without the grouping alternative, so its groups start at 1 and not at
    // 2. The two patterns must accept the same terms, or CalculerParSommes would not find what
    // AjouterTermesSommes collected.
    static const QRegularExpression t(u"^[Ff]([0-9]{1,2})\\[([0-9]{1,9})(?::([0-9]{1,9}))?\\]$"_s);
    return t;
}

TQelCalculRegroupementPaie::TTermeSomme LireTermeSomme(const QRegularExpressionMatch &M, int Premier)
{
    // Premier is the group of the column. "F3[1000]" gives column 3 and the range 1000 to 1000;
    // "f3[1000:1999]" gives column 3 and 1000 to 1999, so the case of the letter makes no
    // difference between terms.
    const int debut = M.captured(Premier + 1).toInt();
    return {M.captured(Premier).toInt(), debut,
            M.capturedLength(Premier + 2) > 0 ? M.captured(Premier + 2).toInt() : debut};
}

} // namespace

// Collects the terms of a formula, going down into the groupings it names, and returns false when
// the formula holds something other than terms, groupings, numbers and arithmetic. On false,
// Termes may already hold some terms and must not be used.
bool TQelCalculRegroupementPaie::AjouterTermesSommes(const QString &Formule, QStringList &Chemin,
                                                     std::vector<TTermeSomme> &Termes)
{
    static const QRegularExpression arithmetique(u"^[0-9.,\\s+\\-*/()]*$"_s);
    QString reste;
    qsizetype fin = 0;
    for (auto it = JetonSomme().globalMatch(Formule); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A blank takes the operand's place so that the texts on its two sides do not merge:
        // "2*F3[1000]+1" leaves "2* +1", which passes the final test.
        reste += Formule.mid(fin, m.capturedStart() - fin) + u' ';
        fin = m.capturedEnd();
        if (m.capturedLength(1) > 0) {
            const QString code = m.captured(1);
            // A code already on the path is a grouping that calls itself, which has no value by
            // sums. The code leaves the path after its formula has been read, so "R[A]+R[A]" is
            // accepted.
            if (Chemin.contains(code))
                return false;
            QString formule;
            try {
                formule = LireFormuleRegroupement(code);
            } catch (const std::exception &) {
                return false;
            }
            Chemin.append(code);
            const bool simple = AjouterTermesSommes(formule, Chemin, Termes);
            // The path is restored before the result is looked at, so it is the same on both
            // outcomes.
            Chemin.removeLast();
            if (!simple)
                return false;
            continue;
        }
        const TTermeSomme t = LireTermeSomme(m, 2);
        // A column outside 1 to 10 refuses the whole formula, not just the term.
        if (t.Colonne < 1 || t.Colonne > 10)
            return false;
        // A term used several times is listed once, so the caller has one sum to prepare for it.
        if (std::find(Termes.begin(), Termes.end(), t) == Termes.end())
            Termes.push_back(t);
    }
    reste += Formule.mid(fin);
    // Any letter, bracket or "@" left over means a mark that sums cannot supply, such as a
    // variable or a family function. An empty formula passes with no terms, and CalculerParSommes
    // gives it 0.
    return arithmetique.match(reste).hasMatch();
}

std::optional<std::vector<TQelCalculRegroupementPaie::TTermeSomme>>
TQelCalculRegroupementPaie::TermesSommes(const QStringList &Formules)
{
    // One list serves all the formulas together, and its order is the one the caller must follow
    // for the sums. A single refused formula gives no list at all, since the others could not be
    // told apart from it.
    std::vector<TTermeSomme> termes;
    QStringList chemin;
    for (const QString &f : Formules)
        if (!AjouterTermesSommes(f, chemin, termes))
            return std::nullopt;
    return termes;
}

// Sommes holds, at each index, the sum of the term at the same index in Termes. The formula must
// be one that TermesSommes accepted with that list: this method has no test of its own for a
// grouping that calls itself.
Currency TQelCalculRegroupementPaie::CalculerParSommes(const QString &Formule,
                                                       const std::vector<TTermeSomme> &Termes,
                                                       const std::vector<Currency> &Sommes)
{
    // As EvaluerExpression, with the identifiers that ValeurIdentifiant resolves taken from the sums.
    if (Formule.isEmpty())
        return Currency();
    const auto valeur = [&](const QString &Nom) {
        // "R[ABC]" becomes "ABC", and the formula of that grouping is computed with the same terms
        // and sums; TermesSommes listed its terms along with those of the calling formula.
        if (Nom.startsWith(u"R["_s)) {
            QString code = Nom;
            code.remove(u"R["_s);
            code.remove(u']');
            return CalculerParSommes(LireFormuleRegroupement(code), Termes, Sommes);
        }
        const QRegularExpressionMatch m = TermeSomme().match(Nom);
        // The term is compared by its column and range and not by its text, so "f3[10]" and
        // "F3[10:10]" find the same sum.
        const auto t =
            m.hasMatch() ? std::find(Termes.begin(), Termes.end(), LireTermeSomme(m, 1)) : Termes.end();
        if (t == Termes.end())
            throw EConvertError(u"Evaluation de \"%1\" impossible"_s.arg(Nom));
        return Sommes.at(std::size_t(t - Termes.begin()));
    };
    // A formula of one operand is that operand's value: the evaluator writes it with six decimals and
    // reads it back, which gives the same four-decimal amount while it has fewer than fifteen digits.
    static const QRegularExpression seul(
        u"^\\s*(R\\[[A-Za-z0-9_]+\\]|[Ff][0-9]{1,2}\\[[0-9]{1,9}(?::[0-9]{1,9})?\\])\\s*$"_s);
    if (const QRegularExpressionMatch m = seul.match(Formule); m.hasMatch()) {
        QStringList variables;
        double fourni = 0;
        // A value from FournirValeur has priority, so when it answers, the shortcut is left and
        // the evaluator asks it again below.
        if (!FournirValeur(variables, m.captured(1), fourni)) {
            const Currency v = valeur(m.captured(1));
            // Below one billion in absolute value there are at most nine digits before the point,
            // which with the six decimals written make fifteen. Larger amounts take the
            // evaluator's path to keep the same result as that path.
            if (v.Raw() > -Currency::Scale * qint64(1'000'000'000) &&
                v.Raw() < Currency::Scale * qint64(1'000'000'000))
                return v;
        }
    }
    // A formula without identifiers has one value.
    const bool constante = !Formule.contains(u'[');
    if (constante)
        if (const auto it = FConstantes.constFind(Formule); it != FConstantes.cend())
            return it.value();
    TEvaluateur evaluateur;
    evaluateur.SetSurErreurConversionEval([&](TEvaluateur *Evaluateur, const QString &Nom) {
        double fourni = 0;
        if (FournirValeur(Evaluateur->Variables(), Nom, fourni))
            return fourni;
        // Only the sums are kept in the evaluator's variables; a grouping that appears twice is
        // computed twice.
        const double v = valeur(Nom).ToDouble();
        // A later occurrence of the same sum is read from the evaluator's variables, as Calculer does.
        if (!Nom.startsWith(u"R["_s))
            Evaluateur->Variables().append(Nom + u'=' + Conversions::FloatToStr(v));
        return v;
    });
    evaluateur.SetFormule(Formule);
    const Currency resultat = Currency::FromDouble(evaluateur.Calculer(QString()));
    if (constante)
        FConstantes.insert(Formule, resultat);
    return resultat;
}

// Lists the distinct contracts of the payslip lines as text. The walk moves the line table and
// leaves it at its end. Duplicates are removed after the sort, and the order is that of text, so
// "10" comes before "9".
QStringList TQelCalculRegroupementPaie::ListerContrats() const
{
    QStringList contrats;
    if (!FKTLigneBulletin)
        return contrats;
    TField *ctt = FKTLigneBulletin->FieldByName(u"CTT_ID"_s);
    for (FKTLigneBulletin->First(); !FKTLigneBulletin->Eof(); FKTLigneBulletin->Next())
        contrats.append(ctt->AsString());
    contrats.sort();
    contrats.removeDuplicates();
    return contrats;
}

Currency TQelCalculRegroupementPaie::EvaluerFormule(const QString &Formule, const TPeriode &Periode,
                                                    int ContratId)
{
    // The period and the contract are kept in the object because the evaluator's callback has no
    // parameter for them; ValeurIdentifiant reads them there.
    FPeriodeEnCoursCalcul = Periode;
    FContratEnCoursCalcul = ContratId;
    Currency valeur;
    // Cleared once for the whole formula, then set by any replacement of a field, variable or date
    // mark. EvaluerMois reads it to decide whether a month without lines still has a value.
    FChampsOuVariables = false;

    if (EstFormuleSimple(Formule))
        return EvaluerExpression(Formule);

    // With -1 the formula is prepared separately for each contract found in the lines, since
    // fields and variables have their own values for each.
    const QStringList contrats = ContratId == -1 ? ListerContrats() : QStringList{QString::number(ContratId)};

    enum { mNormal, mPeriode, mDernierePeriode } mode = mNormal;
    QString formule = Formule;
    if (formule.left(16) == PrefixeDernierePeriode) {
        mode = mDernierePeriode;
        formule = formule.mid(16);
    } else if (formule.left(8) == PrefixePeriode) {
        mode = mPeriode;
        formule = formule.mid(8);
    }

    int anneeDebut = 0, moisDebut = 0, anneeFin = 0, moisFin = 0, jour = 0;
    DateSerial::DecodeDate(Periode.Deb, anneeDebut, moisDebut, jour);
    DateSerial::DecodeDate(Periode.Fin, anneeFin, moisFin, jour);

    for (const QString &texteContrat : contrats) {
        const int contrat = Entier(texteContrat);
        FContratEnCoursCalcul = contrat;
        if (mode == mNormal) {
            // Outside the monthly modes, the variables are added up over all the months of the
            // period and the formula is then evaluated once.
            QString f = RemplacerChamps(formule, contrat);
            f = RemplacerVariables(f, contrat, anneeDebut, moisDebut, anneeFin, moisFin);
            try {
                valeur = EvaluerExpression(f);
            } catch (const EConvertError &e) {
                // The message is put on a single line. The pair "\r\n" goes first, so that it
                // gives one separator and not two. The formula shown is the one after replacement,
                // which is the text the evaluator failed on.
                QString message = e.Message();
                message.replace(u"\r\n"_s, u" | "_s);
                message.replace(u'\r', u" | "_s);
                message.replace(u'\n', u" | "_s);
                throw EConvertError(u"%1 (formule non traduite : %2)"_s.arg(message, f));
            }
            continue;
        }
        // With "@DERNIEREPERIODE" the months are taken from the last to the first, and the walk
        // stops as soon as the total is no longer 0. With "@PERIODE" all the months are added.
        const bool arriere = mode == mDernierePeriode;
        // The break inside leaves only the loop on months; this flag ends the loop on years as
        // well.
        bool fini = false;
        // From November 2023 to February 2024, the backward walk visits February and January 2024,
        // then December and November 2023. The forward walk visits the same months in the opposite
        // order.
        for (int annee = arriere ? anneeFin : anneeDebut; arriere ? annee >= anneeDebut : annee <= anneeFin;
             annee += arriere ? -1 : 1) {
            // The fields do not depend on the month, so they are replaced once for the year, while
            // the variables are replaced again for each month.
            const QString avecChamps = RemplacerChamps(formule, contrat);
            int premier = 0, dernier = 0;
            BornesMoisAnnee(annee, anneeDebut, moisDebut, anneeFin, moisFin, premier, dernier);
            for (int mois = arriere ? dernier : premier; arriere ? mois >= premier : mois <= dernier;
                 mois += arriere ? -1 : 1) {
                FPeriodeEnCoursCalcul = UtilsDate::DatePeriode(mois, annee);
                const QString f = RemplacerVariables(avecChamps, contrat, annee, mois, annee, mois);
                valeur += EvaluerMois(f, mois, annee, contrat);
                if (arriere && valeur != Currency()) {
                    fini = true;
                    break;
                }
            }
            if (fini)
                break;
        }
    }
    return valeur;
}

// Evaluates the formula as if the payslip lines held only this month and this contract: the line
// table is filtered, the lines left are copied, and the sub-calculator works on the copy. The
// monthly prefix has already been cut, so the sub-calculator does not start a walk of its own.
Currency TQelCalculRegroupementPaie::EvaluerMois(const QString &Formule, int Mois, int Annee, int ContratId)
{
    // Created at the first month and kept for the following ones; only its line table changes from
    // month to month.
    if (!FCalculRegroupementExpression)
        FCalculRegroupementExpression = Cloner();
    TDataSet *lignes = FKTLigneBulletin;
    // The caller's filter is read before it is changed, so that it can be given back exactly,
    // including whether it was active.
    const QString ancienFiltre = lignes->Filter();
    const bool ancienFiltrage = lignes->Filtered();
    const TPeriode mois = UtilsDate::DatePeriode(Mois, Annee);
    const QString condition = u"(BUL_DATE_DEB >= '%1') AND (BUL_DATE_FIN <= '%2') AND (CTT_ID = %3)"_s.arg(
        TexteDate(mois.Deb), TexteDate(mois.Fin), QString::number(ContratId));

    // The copy is declared before the object that restores, so it is destroyed after it. The
    // sub-calculator is thus back on the whole lines before the copy goes, and does not keep a
    // dangling pointer.
    auto temporaire = std::make_unique<TDataSet>();
    struct TRestaurer
    {
        TDataSet *Lignes;
        QString Filtre;
        bool Filtrage;
        TQelCalculRegroupementPaie *Sous;
        ~TRestaurer()
        {
            // Filtering is switched off while the text is changed, then put back to its former
            // state.
            Lignes->SetFiltered(false);
            Lignes->SetFilter(Filtre);
            Lignes->SetFiltered(Filtrage);
            // The month's copy goes; the sub-calculator sees the whole lines again.
            Sous->SetKTLigneBulletin(Lignes);
        }
    } restaurer{lignes, ancienFiltre, ancienFiltrage, FCalculRegroupementExpression.get()};

    // An active filter of the caller still applies, in parentheses so that an OR inside it does
    // not escape the AND. An inactive one is ignored, because it was hiding nothing.
    lignes->SetFilter(ancienFiltrage && !ancienFiltre.isEmpty()
                          ? u"(%1) AND %2"_s.arg(ancienFiltre, condition)
                          : condition);
    lignes->SetFiltered(true);
    temporaire->LoadFromDataSet(lignes, {cpStructure});
    FCalculRegroupementExpression->SetKTLigneBulletin(temporaire.get());
    // A month without lines counts 0, so a formula made of a constant adds nothing for it. Once a
    // field, a variable or a date has been put in the text, the month is evaluated all the same,
    // since those values do not come from the lines.
    if (!temporaire->IsEmpty() || FChampsOuVariables)
        return FCalculRegroupementExpression->EvaluerFormule(Formule, mois, ContratId);
    return Currency();
}

Currency TQelCalculRegroupementPaie::EvaluerExpression(const QString &Formule)
{
    // An empty formula is worth 0 and does not reach the evaluator.
    if (Formule.isEmpty())
        return Currency();
    TEvaluateur evaluateur;
    // The evaluator calls back here for each name it cannot convert to a number, and its answer
    // takes the name's place in the calculation.
    evaluateur.SetSurErreurConversionEval(
        [this](TEvaluateur *Sender, const QString &Nom) { return ValeurIdentifiant(Sender, Nom); });
    evaluateur.SetFormule(Formule);
    return Currency::FromDouble(evaluateur.Calculer(QString()));
}

// Three sources are tried in order: FournirValeur, then a grouping when the name starts with "R[",
// and lastly a sum on the payslip lines.
double TQelCalculRegroupementPaie::ValeurIdentifiant(TEvaluateur *Evaluateur, const QString &Nom)
{
    double v = 0;
    if (FournirValeur(Evaluateur->Variables(), Nom, v))
        return v;
    if (Nom.startsWith(u"R["_s)) {
        QString code = Nom;
        code.remove(u"R["_s);
        code.remove(u']');
        // The nested formula needs another calculator, because EvaluerFormule overwrites the
        // current period, contract and flag of the object it runs on while this one is still in
        // use. The clone is kept for later groupings, and makes its own clone if the nesting goes
        // deeper.
        if (!FCalculRegroupementErreur)
            FCalculRegroupementErreur = Cloner();
        const QString formule = LireFormuleRegroupement(code);
        return EvaluerRegroupementImbrique(FCalculRegroupementErreur.get(), code, formule,
                                           FPeriodeEnCoursCalcul, FContratEnCoursCalcul)
            .ToDouble();
    }
    // The contract passed is -1, so the sum covers all the lines the table shows. Keeping only one
    // contract's lines is the work of the table's filter or copy, as in EvaluerMois.
    v = CalculExpression(FKTLigneBulletin, Nom, -1, FPeriodeEnCoursCalcul, FModuleInfosVariables).ToDouble();
    // A later occurrence of the same term is read from the evaluator's variables.
    Evaluateur->Variables().append(Nom + u'=' + Conversions::FloatToStr(v));
    return v;
}

QString TQelCalculRegroupementPaie::RemplacerChamps(const QString &Formule, int ContratId)
{
    // The text comparisons are replaced first, leaving only numeric fields for the loop below. The
    // opening bracket in the searched text keeps the two marks apart.
    QString f = RemplacerChampsTexte(Formule, ContratId);
    while (f.contains(u"@CHAMP["_s)) {
        const qsizetype debut = f.indexOf(u"@CHAMP["_s);
        const qsizetype fin = f.indexOf(u']', debut);
        if (fin < 0)
            throw EConvertError(u"Champ non terminé dans \"%1\""_s.arg(Formule));
        const QString jeton = f.mid(debut, fin - debut + 1);
        // "@CHAMP[" has 7 characters and the closing bracket 1. "@CHAMP[CONTRAT:SAL_ID]" has 22,
        // so the 14 from position 7 give "CONTRAT:SAL_ID".
        const QString reference = jeton.mid(7, jeton.size() - 8);
        // All the occurrences of the same mark are replaced together, so its field is read once.
        // Each pass removes at least one mark, which ends the loop.
        f.replace(jeton, Conversions::FloatToStr(ValeurChampNumerique(reference, ContratId)));
        FChampsOuVariables = true;
    }
    return f;
}

QString TQelCalculRegroupementPaie::RemplacerChampsTexte(const QString &Formule, int ContratId)
{
    QString f = Formule;
    const QString marque = u"@CHAMPTEXTE["_s;
    while (f.contains(marque)) {
        const qsizetype debut = f.indexOf(marque);
        // Each search starts only if the one before succeeded, so a missing bracket or quote ends
        // as -1 in the last position, and one test covers all the cases.
        const qsizetype finRef = f.indexOf(u']', debut);
        const qsizetype guillemet1 = finRef < 0 ? -1 : f.indexOf(u'"', finRef);
        const qsizetype guillemet2 = guillemet1 < 0 ? -1 : f.indexOf(u'"', guillemet1 + 1);
        if (guillemet2 < 0)
            throw Exception(u"Comparaison invalide dans \"%1\""_s.arg(Formule));
        const QString reference = f.mid(debut + marque.size(), finRef - debut - marque.size());
        const QString operateur = f.mid(finRef + 1, guillemet1 - finRef - 1).trimmed();
        const QString litteral = f.mid(guillemet1 + 1, guillemet2 - guillemet1 - 1);
        // Case is ignored: with PC_CODE equal to "ab", the comparison
        // @CHAMPTEXTE[CONTRAT:PC_CODE]<>"AB" gives "(0)". The result is a number in parentheses,
        // so it can be multiplied or added in the rest of the formula.
        const bool egaux = ValeurChampTexte(reference, ContratId).compare(litteral, Qt::CaseInsensitive) == 0;
        QString resultat;
        if (operateur == u"="_s)
            resultat = egaux ? u"(1)"_s : u"(0)"_s;
        else if (operateur == u"<>"_s)
            resultat = egaux ? u"(0)"_s : u"(1)"_s;
        else
            throw Exception(u"Comparaison invalide %1 %2 \"%3\""_s.arg(reference, operateur, litteral));
        // Only this occurrence is replaced, up to its closing quote, because the same field may be
        // compared with another text further on.
        f = f.left(debut) + resultat + f.mid(guillemet2 + 1);
        FChampsOuVariables = true;
    }
    return f;
}

namespace {

// The field of the contract's row in CONTRAT, SALARIE or ETABLISSEMENT.
TField *LireChampTable(const QString &Reference, int ContratId, TDataSet *Contrats, TDataSet *Salaries,
                       TDataSet *Etablissements)
{
    // Blanks are removed, so "CONTRAT : SAL_ID" is accepted. Without a colon the field name is
    // empty, and the search for the field reports it.
    QString ref = Reference;
    ref.remove(u' ');
    const qsizetype sep = ref.indexOf(u':');
    const QString table = sep < 0 ? ref : ref.left(sep);
    const QString champ = sep < 0 ? QString() : ref.mid(sep + 1);

    if (!Contrats)
        throw Exception(u"Le code contrat n'existe pas"_s);
    // The contract table is moved only when it is not already on the contract, and it stays on the
    // row found. This comes first for the other two tables as well, since their keys are read from
    // the contract's row.
    if (Contrats->IsEmpty() || Contrats->FieldByName(u"CTT_ID"_s)->AsInteger() != ContratId)
        if (!Contrats->Locate(u"CTT_ID"_s, ContratId))
            throw Exception(u"Le code contrat n'existe pas"_s);
    TDataSet *source = nullptr;
    if (table == u"CONTRAT"_s) {
        source = Contrats;
    } else if (table == u"SALARIE"_s) {
        const QVariant sal = Contrats->FieldByName(u"SAL_ID"_s)->Value();
        // The identifiers are compared as text, and the table is searched only when its current
        // row is another employee's.
        if (!Salaries || Salaries->IsEmpty() ||
            (Salaries->FieldByName(u"SAL_ID"_s)->AsString() != sal.toString() &&
             !Salaries->Locate(u"SAL_ID"_s, sal)))
            throw Exception(u"Le code salarié n'existe pas "_s);
        source = Salaries;
    } else if (table == u"ETABLISSEMENT"_s) {
        const QVariant etab = Contrats->FieldByName(u"ETAB_ID"_s)->Value();
        if (!Etablissements || Etablissements->IsEmpty() ||
            (Etablissements->FieldByName(u"ETAB_ID"_s)->AsString() != etab.toString() &&
             !Etablissements->Locate(u"ETAB_ID"_s, etab)))
            throw Exception(u"Le code établissement n'existe pas"_s);
        source = Etablissements;
    } else {
        throw Exception(u"Impossible d'utiliser la table %1"_s.arg(table));
    }
    // FindField is used so that an unknown field gives a message naming both the field and the
    // table.
    TField *f = source->FindField(champ);
    if (!f)
        throw Exception(u"Le champ %1 est introuvable dans la table %2"_s.arg(champ, table));
    return f;
}

} // namespace

QString TQelCalculRegroupementPaie::ValeurChampTexte(const QString &Reference, int ContratId)
{
    return LireChampTable(Reference, ContratId, FKTableContrat, FKTableSalarie, FKTableEtablissement)
        ->AsString();
}

double TQelCalculRegroupementPaie::ValeurChampNumerique(const QString &Reference, int ContratId)
{
    TField *f = LireChampTable(Reference, ContratId, FKTableContrat, FKTableSalarie, FKTableEtablissement);
    // A boolean becomes 1 or 0 so that it can serve as a factor in a formula.
    if (f->DataType() == ftBoolean)
        return f->AsBoolean() ? 1 : 0;
    const QString texte = f->AsString();
    // The text is tested before it is converted, so a field that does not hold a number counts as
    // 0 and raises no error.
    if (QELChaine::EstUnEntier(texte) || QELChaine::EstUnEntierFlottant(texte))
        return Conversions::StrToFloat(texte);
    return 0;
}

// Replaces each variable token by the sum of its monthly amounts over the range, then the date
// marks by the limits of that range. EvaluerFormule passes the whole period, or the same month at
// both ends when it goes month by month.
QString TQelCalculRegroupementPaie::RemplacerVariables(const QString &Formule, int ContratId, int AnneeDebut,
                                                       int MoisDebut, int AnneeFin, int MoisFin)
{
    QString f = Formule;
    // V: the contract's own level; G: general variables; S: the establishment's level.
    for (const TJetonVariable &sorte :
         {TJetonVariable{u'V', 10}, TJetonVariable{u'G', 6}, TJetonVariable{u'S', 10}}) {
        int n = 0;
        qsizetype debut;
        // The search starts again from the beginning after each replacement, which removes all the
        // copies of the same token, until none of this letter is left.
        while ((debut = ChercherJeton(f, sorte.Lettre, sorte.Max, n)) >= 0) {
            const qsizetype fin = f.indexOf(u']', debut);
            if (fin < 0)
                throw EConvertError(u"Variable non terminée dans \"%1\""_s.arg(Formule));
            const QString jeton = f.mid(debut, fin - debut + 1);
            // In "V2[15]" the bracket is at position 2 and the end at 5, so the 2 characters after
            // the bracket give code 15, while n is 2.
            const int code =
                Entier(jeton.mid(jeton.indexOf(u'[') + 1, fin - debut - jeton.indexOf(u'[') - 1));
            if (!FModuleInfosVariables)
                throw Exception(u"Le module de variables n'est pas initialisé"_s);
            Currency somme;
            for (int annee = AnneeDebut; annee <= AnneeFin; ++annee) {
                int premier = 0, dernier = 0;
                BornesMoisAnnee(annee, AnneeDebut, MoisDebut, AnneeFin, MoisFin, premier, dernier);
                for (int mois = premier; mois <= dernier; ++mois) {
                    TInfosVariable infos;
                    if (sorte.Lettre == u'G') {
                        infos = FModuleInfosVariables->InfosVariableGenerale(code, annee, mois, false);
                    } else {
                        // The PC_CODE and the establishment come from the current rows of their
                        // tables. An unset table gives an empty code or an establishment of 0, and
                        // the establishment is read only for the S tokens.
                        const QString pc = FKTableContrat
                                               ? FKTableContrat->FieldByName(u"PC_CODE"_s)->AsString()
                                               : QString();
                        const bool etab = sorte.Lettre == u'S';
                        const int etabId = etab && FKTableEtablissement
                                               ? FKTableEtablissement->FieldByName(u"ETAB_ID"_s)->AsInteger()
                                               : 0;
                        infos = FModuleInfosVariables->InfosVariableActiviteHorsRegul(
                            code, annee, mois, ContratId, etab, etabId, pc);
                    }
                    // The number after the letter chooses the amount: V2 and S2 both take index 2
                    // of what the module returned.
                    somme += infos.Montants.at(n);
                }
            }
            f.replace(jeton, TexteMontant(somme));
            FChampsOuVariables = true;
        }
    }
    // Whole months again: for February 2024 at both ends, the marks become 1 and 29 February 2024,
    // whatever the days of the period asked for.
    const QString debutPeriode = TexteDate(UtilsDate::DatePeriode(MoisDebut, AnneeDebut).Deb);
    const QString finPeriode = TexteDate(UtilsDate::DatePeriode(MoisFin, AnneeFin).Fin);
    if (f.contains(DateDebutCalcul) || f.contains(DateFinCalcul)) {
        f.replace(DateDebutCalcul, debutPeriode);
        f.replace(DateFinCalcul, finPeriode);
        FChampsOuVariables = true;
    }
    return f;
}
