/*
 * Builds the pay journal twice from the same figures: as a printed report and as a table written
 * out as CSV lines. The payslips of the period are loaded first, sorted so that the rows of an
 * establishment and of a contract stay together; that order drives the report's groups and the
 * export's loop. For each contract met, the lines and identities of its whole establishment are
 * read once and kept, then turned into a grid of 4 lines by 13 cells. The report prints that grid
 * as the contract's block and adds it to the establishment's grid, which its footer prints. The
 * form's bands are laid out before there are any data, so their callbacks read the form's fields
 * at print time.
 */
#include "reports/EditionJournalSalaire.h"

#include "base/DateSerial.h"
#include "base/NumeroSecu.h"
#include "dal/QELQuery.h"
#include "documents/FichierBulletin.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/SommesRubriques.h"
#include "reports/StyleEditions.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace DateSerial;
using namespace StyleEditions;
namespace C = ColonnesLigneBulletin;

namespace {

const char16_t *const Entetes[4][13] = {
    {u"Heures", u"Salaire Base", u"Av. en Nat.", u"Autres Bruts", u"Total Brut", u"", u"CET Sal.",
     u"CET Pat.", u"Net Impos.", u"Divers +", u"Divers -", u"Acompte", u"Net à Payer"},
    {u"Brut SS", u"Pld SS", u"Chômage", u"RC NC T1", u"RC NC T2", u"Prev. NC", u"RC C TA", u"RC C TB",
     u"Prev. C", u"Autres", u"C.S.G.", u"C.R.D.S.", u"Allègements"},
    {u"Brut SS", u"Pld SS", u"Chômage", u"RC NC T1", u"RC NC T2", u"Prev. NC", u"RC C TA", u"RC C TB",
     u"Prev. C", u"Autres", u"C.S.G.", u"C.R.D.S.", u"Total Retenues"},
    {u"Brut SS", u"Pld SS", u"Chômage", u"RC NC T1", u"RC NC T2", u"Prev. NC", u"RC C TA", u"RC C TB",
     u"Prev. C", u"Autres", u"C.S.G.", u"C.R.D.S.", u"Total Retenues"},
};
// The empty first caption is tested by the export, which then uses the column heading alone as the
// title.
const char16_t *const Legendes[4] = {u"", u"Bases", u"Retenues salariales", u"Retenues patronales"};

Currency Abs(Currency V)
{
    return V < Currency() ? -V : V;
}

// Turns "20240315" into "15/03/2024". A text that is not a valid yyyyMMdd date, such as the empty
// exit date of a contract still running, gives an empty text and so a blank on the page.
QString DateJJMMAAAA(const QString &Date)
{
    const QDate d = QDate::fromString(Date.trimmed(), u"yyyyMMdd"_s);
    return d.isValid() ? d.toString(u"dd/MM/yyyy"_s) : QString();
}

// The conversion to double serves the display alone; the grids are added up in Currency, so totals
// gather no binary rounding error.
QString Montant(Currency V)
{
    return EtatBandes::FormaterMasque(V.ToDouble(), u"#,##0.00"_s);
}

} // namespace

// Ligne must be from 1 to 4 and Colonne from 1 to 13: the indexes are not checked, and a value
// outside reads beyond the array.
QString EnteteCelluleJournal(int Ligne, int Colonne)
{
    return QString::fromUtf16(Entetes[Ligne - 1][Colonne - 1]);
}

QString LegendeLigneJournal(int Ligne)
{
    return QString::fromUtf16(Legendes[Ligne - 1]);
}

// Each cell combines amounts picked by rubrique number and by amount column (Mt1 to Mt7). A cell
// takes either a sum or a first value: several contributions can be calculated on one base, and
// adding their bases would count it several times. Without lines, the cells come out at zero.
TGrilleJournal CalculerGrilleJournal(const TLignesMontants &L)
{
    // These shortcuts fix the contract's lines as first argument; the bounds of a range are both
    // included, so a single rubrique is written as a range with equal ends.
    const auto S = [&L](int Col, int De, int A) { return SommerFourchette(L, Col, De, A); };
    const auto S1 = [&L](int Col, std::initializer_list<int> Rubs) {
        Currency s;
        for (int r : Rubs)
            s += SommerRubrique(L, Col, r);
        return s;
    };
    const auto P = [&L](int Col, int De, int A) { return SommerPositifsFourchette(L, Col, De, A); };
    const auto N = [&L](int Col, int De, int A) { return SommerNegatifsFourchette(L, Col, De, A); };
    const auto F = [&L](int Col, int De, int A) { return PremiereValeurFourchette(L, Col, De, A); };
    const auto FL = [&L](int Col, const QList<int> &Rubs) { return PremiereValeurRubriques(L, Col, Rubs); };
    const auto FR = [&L](int Col, const QList<TFourchette> &F) {
        return PremiereValeurFourchettes(L, Col, F);
    };
    const auto SL = [&L](int Col, const QList<int> &Rubs) { return SommerRubriques(L, Col, Rubs); };

    const Currency k = SL(C::Mt1, {5231, 5232, 5233});
    // r1 adds two separate first values, one from each range, so a contract with lines in both
    // ranges gets the total of the two.
    const Currency r1 = FR(C::Mt2, {Fourchette(5080, 5082)}) + FR(C::Mt2, {Fourchette(5200, 5202)});
    const Currency r2 = FR(C::Mt2, {Fourchette(5220, 5223)});

    // The braces set the grid to zero, which matters for the cell without heading (l1[5]), never
    // assigned below but still added to the establishment's grid.
    TGrilleJournal g{};
    auto &l1 = g[0];
    // Hours and total gross come from the same rubriques, 2000 to 2009, read in two different
    // amount columns.
    l1[0] = S(C::Mt1, 2000, 2009);
    l1[1] = S(C::Mt3, 100, 119);
    l1[2] = S(C::Mt3, 500, 543);
    // The other gross is what remains below rubrique 2000 once the two previous columns are taken
    // out. With 2000.00 over 0 to 1999, of which 1800.00 in 100 to 119 and 50.00 in 500 to 543, it
    // is 150.00. A new rubrique below 2000 lands here unless it falls in one of those two ranges.
    l1[3] = S(C::Mt3, 0, 1999) - S(C::Mt3, 100, 119) - S(C::Mt3, 500, 543);
    l1[4] = S(C::Mt3, 2000, 2009);
    l1[6] = S(C::Mt3, 3145, 3146) + S(C::Mt3, 4145, 4146);
    l1[7] = S(C::Mt6, 3145, 3146) + S(C::Mt6, 4145, 4146);
    l1[8] = S(C::Mt3, 5100, 5100);
    // Rubriques 6900 to 6909 are taken out of both miscellaneous columns because they have their
    // own column, Acompte. Positive amounts of 6551 to 6555 are left out here and subtracted in
    // the next column: 30.00 on rubrique 6552 adds nothing to Divers + and lowers Divers - by
    // 30.00.
    l1[9] = P(C::Mt3, 6000, 6550) + P(C::Mt3, 6556, 8999) - P(C::Mt3, 6900, 6909);
    l1[10] = N(C::Mt3, 6000, 8999) - N(C::Mt3, 6900, 6909) - P(C::Mt3, 6551, 6555);
    l1[11] = S(C::Mt3, 6900, 6909);
    l1[12] = S(C::Mt7, 9950, 9950);

    auto &l2 = g[1];
    l2[0] = CumulerPremieresValeursBrutSS(L, C::Mt1);
    l2[1] = CumulerPremieresValeursPlafondSS(L, C::Mt1);
    // The alternative source is read when the first gives zero, whether the lines are absent or
    // their base is really 0. The RC NC T1 column below works the same way, with rubriques 3400 to
    // 3499 standing in for 3100 to 3299.
    l2[2] = FR(C::Mt1, {Fourchette(2600, 2608), Fourchette(2610, 2999)});
    if (l2[2] == Currency())
        l2[2] = F(C::Mt4, 2900, 2999);
    l2[3] = F(C::Mt1, 3100, 3299);
    if (l2[3] == Currency())
        l2[3] = F(C::Mt1, 3400, 3499);
    l2[4] = F(C::Mt1, 3300, 3399);
    // The bases line holds bases only: the provident columns take the first provident line's base, as
    // the other columns of the line do; their amounts are on the deductions lines below.
    l2[5] = F(C::Mt1, 3500, 3899);
    l2[6] = FR(C::Mt1, {Fourchette(4200, 4299)});
    l2[7] = FR(C::Mt1, {Fourchette(4300, 4399)});
    l2[8] = F(C::Mt1, 4800, 4899);
    l2[9] = F(C::Mt1, 4910, 4999);
    // One value at most is taken from each list, then k is added. With 2000.00 found in the first
    // list, 100.00 in the second and k at 50.00, the base is 2150.00.
    l2[10] = FL(C::Mt1, {5080, 5200}) + FL(C::Mt1, {5081, 5082, 5201, 5202, 5203}) + k;
    l2[11] = FL(C::Mt1, {5220}) + FL(C::Mt1, {5221, 5222, 5223, 5225}) + k;
    // The reductions' base (the gross they are computed on), not their amount: a reduction is an
    // employer's amount, counted in the employer's total (item 5000) that ends the charges line.
    l2[12] = FR(C::Mt1, {Fourchette(2196, 2197), Fourchette(2480, 2492), Fourchette(2495, 2499),
                         Fourchette(2550, 2552), Fourchette(2560, 2563), Fourchette(2565, 2566),
                         Fourchette(2571, 2573), Fourchette(2576, 2576)});

    // Lines 3 and 4: the employee's and the employer's amounts of the same contributions.
    for (int ligne = 2; ligne <= 3; ++ligne) {
        const int m = ligne == 2 ? C::Mt3 : C::Mt6;
        auto &l = g[ligne];
        // The first two columns share interleaved numbers: 2233 belongs here while 2232 and 2234
        // belong to the next column. The gaps left in the ranges of one column are the numbers
        // added to the other, so moving a rubrique means editing both expressions, or it is
        // counted twice or lost.
        l[0] = S(m, 2100, 2195) + S1(m, {2199, 2233}) + S(m, 2235, 2237);
        if (ligne == 2)
            l[0] += S1(m, {2243, 2250, 2331, 2333, 2335, 2344, 2350, 2457});
        else
            l[0] += S1(m, {2243, 2250, 2331, 2333, 2335, 2344}) + S(m, 2350, 2350) + S(m, 2493, 2494);
        l[1] = S(m, 2200, 2232) + S(m, 2234, 2234) + S(m, 2238, 2242) + S(m, 2244, 2249) + S(m, 2251, 2299) +
               S1(m, {2332, 2334, 2336, 2345});
        l[2] = S(m, 2210, 2210) + S(m, 2600, 2999);
        l[3] = ligne == 2 ? S(m, 3100, 3144) + S(m, 3148, 3299) + S(m, 3400, 3499)
                          : S(m, 3100, 3299) + S(m, 3400, 3499);
        l[4] = S(m, 3300, 3399);
        l[5] = S(m, 3500, 3899);
        l[6] = S(m, 4110, 4144) + S(m, 4146, 4299);
        l[7] = S(m, 4300, 4399);
        l[8] = S(m, 4500, 4899);
        l[9] = S(m, 4910, 4999);
        if (ligne == 2) {
            // The sum of the lines is subtracted, so with k at zero a sum of -30.00 gives 30.00.
            l[10] = Pourcentage(k, r1) - SL(m, {5080, 5081, 5082, 5200, 5201, 5202, 5203});
            l[11] = Pourcentage(k, r2) - SL(m, {5095, 5220, 5221, 5222, 5223, 5225});
        } else {
            // The employer's side has no share of k, and drops the sign: sums of -30.00 and 30.00
            // both give 30.00.
            l[10] = Abs(SL(m, {5080, 5081, 5082, 5200, 5201, 5202}));
            l[11] = Abs(SL(m, {5095, 5220, 5221, 5222, 5223}));
        }
        // The total is read from rubrique 5000, not added up from the twelve columns before it, so
        // changing the ranges of a column does not change it.
        l[12] = S(m, 5000, 5000);
    }
    return g;
}

// --- data

TJournalSalaire::TJournalSalaire(TParamsEdition &Params)
    : FParams(Params)
{
    // Year and month are kept and the day is dropped: a period starting on 15 March is treated as
    // starting on 1 March, for the payslips, the lines and the printed period alike.
    const QDate deb = ToQDate(Params.PeriodeDeb());
    const QDate fin = ToQDate(Params.PeriodeFin());
    FAnneeDeb = deb.year();
    FMoisDeb = deb.month();
    FAnneeFin = fin.year();
    FMoisFin = fin.month();
}

// Defined here rather than in the header, where TFichierBulletin is only declared: destroying the
// unique_ptr that holds it needs the complete type.
TJournalSalaire::~TJournalSalaire() = default;

QString TJournalSalaire::LibellePeriode() const
{
    const QLocale fr(QLocale::French, QLocale::France);
    const QDate deb(FAnneeDeb, FMoisDeb, 1);
    const QDate fin(FAnneeFin, FMoisFin, 1);
    // Both dates are set to the first of their month, so they are equal exactly when the period
    // lies within one month.
    if (deb == fin)
        return u" Mois : "_s + fr.toString(deb, u"MMMM yyyy"_s);
    return u" De "_s + fr.toString(deb, u"MMMM yyyy"_s) + u" à "_s + fr.toString(fin, u"MMMM yyyy"_s);
}

// The payslips of the report's months, the same bounds as the lines summed into each contract's cells:
// a contract gets a block, and its employee a count under the establishment, only when it was paid in
// the period, so that a contract ended before it prints no empty block.
namespace {

// A payslip must lie wholly within the bounds; one that starts before the first day or ends after
// the last is left out. The condition is shared by the loading of the payslips and the count of
// men and women, which must select the same contracts.
const QString PayeDansPeriode = u"BUL_DATE_DEB >= :DATE_DEBUT AND BUL_DATE_FIN <= :DATE_FIN"_s;

RequeteDocuments::TValeurs BornesPeriode(int AnneeDeb, int MoisDeb, int AnneeFin, int MoisFin)
{
    // The end bound is the last day of the month, found from its length: for February 2024, 1
    // February plus 28 days gives "20240229".
    const QDate fin(AnneeFin, MoisFin, 1);
    return {{u"DATE_DEBUT"_s, QDate(AnneeDeb, MoisDeb, 1).toString(u"yyyyMMdd"_s)},
            {u"DATE_FIN"_s, fin.addDays(fin.daysInMonth() - 1).toString(u"yyyyMMdd"_s)}};
}

} // namespace

void TJournalSalaire::ChargerBulletins(TDataSet &Table)
{
    RequeteDocuments::TValeurs valeurs = BornesPeriode(FAnneeDeb, FMoisDeb, FAnneeFin, FMoisFin);
    QString condition = u" WHERE "_s + PayeDansPeriode;
    // Each selected establishment gets its own named parameter, ETAB_1, ETAB_2 and so on, bound as
    // a number. Without a selection the condition is not added, since an empty IN list is not
    // valid SQL, and the establishments are not restricted.
    const QStringList ids = FParams.Etabs().IdsSel();
    if (!ids.isEmpty()) {
        QStringList noms;
        for (int i = 0; i < ids.size(); ++i) {
            noms << u":ETAB_%1"_s.arg(i + 1);
            valeurs.append({u"ETAB_%1"_s.arg(i + 1), ids.at(i).toLongLong()});
        }
        condition += u" AND CONTRAT.ETAB_ID IN ("_s + noms.join(u","_s) + u")"_s;
    }
    // The sort order is a requirement, not a convenience: the report opens a group when ETAB_ID or
    // CTT_ID changes and the export skips consecutive rows of one contract. Without it, a contract
    // could come out several times and be added several times to the totals.
    auto q = RequeteDocuments::Ouvrir(
        FParams.BaseDossier(),
        u"SELECT CONTRAT.ETAB_ID, ETAB_MATRICULE, BUL_ID, BULLETIN.CTT_ID, BUL_DATE_DEB FROM CONTRAT INNER "
        "JOIN BULLETIN ON BULLETIN.CTT_ID = CONTRAT.CTT_ID INNER JOIN ETABLISSEMENT ON CONTRAT.ETAB_ID = "
        "ETABLISSEMENT.ETAB_ID"_s +
            condition + u" ORDER BY CONTRAT.ETAB_ID, CONTRAT.SAL_ID, BULLETIN.CTT_ID, BUL_ID"_s,
        valeurs);
    // The table is closed and its field definitions emptied first, so that its structure comes
    // from this query and not from an earlier load.
    Table.Close();
    Table.FieldDefs().Clear();
    Table.LoadFromDataSet(q.get(), TCopyOptions{cpStructure});
    Table.First();
    if (Table.IsEmpty())
        throw ERienAImprimerException(
            u"aucun bulletin de salaire de la période dans les établissements choisis."_s);
}

void TJournalSalaire::ChargerEtablissementDuContrat(int CttId)
{
    const int etab =
        RequeteDocuments::Lire(FParams.BaseDossier(), u"SELECT ETAB_ID FROM CONTRAT WHERE CTT_ID = :CTT_ID"_s,
                               {{u"CTT_ID"_s, CttId}})
            .toInt();
    // An establishment is marked as read even if the contract asked for is then found to have no
    // identity. Reading it again would append the same lines to FLignes and double the amounts of
    // its contracts.
    if (FEtabsCharges.contains(etab))
        return;
    FEtabsCharges.insert(etab);
    // One reader for the run: it reads which rubriques print once.
    if (!FFichierBulletin)
        FFichierBulletin = std::make_unique<TFichierBulletin>(FParams.BaseDossier(), FParams.BaseCPaie());
    // The establishment's lines grouped by contract and rubrique, as each contract's reading groups
    // them, read once as numbers straight from the server's rows.
    {
        TField *ctt = nullptr;
        TField *rub = nullptr;
        std::array<TField *, 7> montants{};
        FFichierBulletin->LireEtablissement(
            etab, FAnneeDeb, FMoisDeb, FAnneeFin, FMoisFin, true, rlContrat, [&](TQELQuery &q) {
                // The fields are looked up on the first row and reused for the following ones,
                // which spares nine lookups by name per row. The pointers are local to this call
                // because they belong to this query.
                if (!ctt) {
                    ctt = q.FieldByName(u"CTT_ID"_s);
                    rub = q.FieldByName(u"RUB_ID"_s);
                    for (std::size_t i = 0; i < montants.size(); ++i)
                        montants[i] = q.FieldByName(u"LB_R_MT_%1"_s.arg(i + 1));
                }
                TLigneMontants l;
                l.Rubrique = rub->AsInteger();
                // Montants counts from 0 and the columns from 1: Montants[0] receives LB_R_MT_1
                // and Montants[6] receives LB_R_MT_7.
                for (std::size_t i = 0; i < montants.size(); ++i)
                    l.Montants[i] = Currency::FromDouble(montants[i]->AsFloat());
                FLignes[ctt->AsInteger()].push_back(l);
            });
        // The sums walk each contract's rubriques in ascending order, whatever order the server gives.
        for (TLignesMontants &l : FLignes)
            std::sort(l.begin(), l.end(), [](const TLigneMontants &a, const TLigneMontants &b) {
                return a.Rubrique < b.Rubrique;
            });
    }
    // The query takes the contracts of the establishment with or without a payslip in the period;
    // those without are simply never asked for. An empty or NULL usage name fails the test in IF,
    // and the birth name is used.
    auto q = RequeteDocuments::Ouvrir(
        FParams.BaseDossier(),
        u"SELECT CTT_ID, SAL_MATRICULE, CONCAT(IF(SAL_NOM_USAGE <> '', SAL_NOM_USAGE, "
        "SAL_NOM_NAISSANCE), ' ', SAL_PRENOM) AS SAL_NOM_PRENOM, SAL_NIR, CTT_DATE_ENTREE, CTT_DATE_SORTIE "
        "FROM SALARIE INNER JOIN CONTRAT ON SALARIE.SAL_ID = CONTRAT.SAL_ID WHERE ETAB_ID = :ETAB"_s,
        {{u"ETAB"_s, etab}});
    for (q->First(); !q->Eof(); q->Next()) {
        TContratJournal c;
        c.CttId = q->FieldByName(u"CTT_ID"_s)->AsInteger();
        c.Matricule = q->FieldByName(u"SAL_MATRICULE"_s)->AsString();
        c.NomPrenom = q->FieldByName(u"SAL_NOM_PRENOM"_s)->AsString();
        const QString nir = q->FieldByName(u"SAL_NIR"_s)->AsString().trimmed();
        c.NumSecu = nir.isEmpty() ? QString() : TNumeroSecu::FormaterNumeroSecu(nir, -1).trimmed();
        c.DateEntree = DateJJMMAAAA(q->FieldByName(u"CTT_DATE_ENTREE"_s)->AsString());
        c.DateSortie = DateJJMMAAAA(q->FieldByName(u"CTT_DATE_SORTIE"_s)->AsString());
        FIdentites.insert(c.CttId, c);
    }
}

TContratJournal TJournalSalaire::Contrat(int CttId)
{
    // The contracts are asked establishment after establishment: each establishment is read once.
    if (!FIdentites.contains(CttId))
        ChargerEtablissementDuContrat(CttId);
    // A contract still unknown after the reading gets a blank identity, and one without lines a
    // grid of zeros, rather than an error. The grid is calculated again at each call; what is kept
    // is the lines and the identities.
    TContratJournal c = FIdentites.value(CttId);
    c.CttId = CttId;
    c.Grille = CalculerGrilleJournal(FLignes.value(CttId));
    return c;
}

void TJournalSalaire::CompterHommesFemmes(int EtabId, int &Hommes, int &Femmes)
{
    // The numbers of the whole employee table are read on the first call and kept, so that the
    // following establishments cost one query each.
    if (!FNirs) {
        FNirs = std::make_unique<QHash<qint64, QString>>();
        auto q =
            RequeteDocuments::Ouvrir(FParams.BaseDossier(), u"SELECT SAL_ID, SAL_NIR FROM SALARIE"_s, {});
        for (q->First(); !q->Eof(); q->Next())
            FNirs->insert(q->Fields(0)->AsLargeInt(), q->Fields(1)->AsString());
    }
    Hommes = 0;
    Femmes = 0;
    // The employees the journal prints under the establishment, those of its contracts with a payslip
    // of the period (ChargerBulletins): one who left it before without payslip is not among them, and
    // the footer's total matches the blocks above it.
    RequeteDocuments::TValeurs valeurs = BornesPeriode(FAnneeDeb, FMoisDeb, FAnneeFin, FMoisFin);
    valeurs.append({u"ETAB"_s, EtabId});
    // DISTINCT counts a person once per establishment, whatever the number of contracts or
    // payslips there; the same person paid in two establishments counts in both.
    auto q =
        RequeteDocuments::Ouvrir(FParams.BaseDossier(),
                                 u"SELECT DISTINCT CONTRAT.SAL_ID FROM CONTRAT INNER JOIN BULLETIN ON "
                                 "BULLETIN.CTT_ID = CONTRAT.CTT_ID WHERE CONTRAT.ETAB_ID = :ETAB AND "_s +
                                     PayeDansPeriode + u" ORDER BY CONTRAT.SAL_ID"_s,
                                 valeurs);
    for (q->First(); !q->Eof(); q->Next()) {
        // An employee without a number gives an empty text, which matches neither test. The total
        // printed in the footer is the sum of the two counts, so it does not include such an
        // employee.
        const QString nir = FNirs->value(q->Fields(0)->AsLargeInt());
        if (nir.startsWith(u'1'))
            ++Hommes;
        else if (nir.startsWith(u'2'))
            ++Femmes;
    }
}

QString TJournalSalaire::LibelleEtablissement(int EtabId)
{
    return RequeteDocuments::Lire(FParams.BaseDossier(),
                                  u"SELECT ETAB_LIBELLE FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB"_s,
                                  {{u"ETAB"_s, EtabId}});
}

// --- form

namespace {

// The caption column, then thirteen columns.
constexpr double XCellules = 30;
// The width is bounded by the page: 30 for the captions plus 13 times 18.9 makes 275.7, against
// 277 on an A4 landscape page (297) less two margins of 10. Widening a column or adding one would
// overflow.
constexpr double LargeurCellule = 18.9;
constexpr double HauteurLigne = 4;

// Columns count from 1: the first starts at 30, the thirteenth at 30 + 12 × 18.9 = 256.8.
double XColonne(int Colonne)
{
    return XCellules + (Colonne - 1) * LargeurCellule;
}

} // namespace

TFormJournalSalaire::TFormJournalSalaire()
{
    Construire();
}

// The reader keeps a reference to the parameters, which must outlive it. The payslips go into the
// form's own table, whose rows drive the groups; when there are none, the exception leaves this
// method before anything prints.
void TFormJournalSalaire::Charger()
{
    FJournal = std::make_unique<TJournalSalaire>(*FParams);
    FLibellePeriode = FJournal->LibellePeriode();
    FJournal->ChargerBulletins(*GetKbmMemTable());
}

void TFormJournalSalaire::QuickRepBeforePrint(bool &PrintReport)
{
    TFormQRBase::QuickRepBeforePrint(PrintReport);
    FEtat.Titre = GetNom() + u" - Détail"_s;
    // Clearing the previous establishment and the grids lets the same form print again from a
    // clean start; otherwise the first page could be marked as a continuation.
    FEtablissementEnCours.clear();
    FTabDetail = {};
    FTabCumul = {};
    if (FParams) {
        FCabinet->Texte = FParams->Infos().Cabinet.RaisonSociale;
        FDossier->Texte =
            u"%1 - %2 "_s.arg(FParams->Infos().Dossier.Code, FParams->Infos().Dossier.RaisonSociale);
    }
    FPeriode->Texte = FLibellePeriode;
}

// Must run once per cell and per printed contract: the detail cell is replaced, but the
// establishment's cell is added to, so a second pass for the same contract would count it twice.
void TFormJournalSalaire::AfficherCellule(int Ligne, int Colonne, Currency Valeur)
{
    // The contract block has no cell under the one column without heading.
    if (!(Ligne == 1 && Colonne == 6))
        FTabDetail[Ligne - 1][Colonne - 1] = Valeur;
    FTabCumul[Ligne - 1][Colonne - 1] += Valeur;
}

// Called by the constructor, when neither parameters nor journal exist. Texts known later are
// therefore kept as element pointers filled before printing, or as callbacks, and the callbacks
// test FJournal before using it.
void TFormJournalSalaire::Construire()
{
    TEtatBandes &e = FEtat;
    e.SetPaysage(true);
    e.SetMarge(10);
    const double l = e.LargeurImprimable();
    TDataSet *table = GetKbmMemTable();
    // Gives 0 for a missing or NULL field, so the bands can ask for a value even when the table
    // has no such column yet.
    const auto entier = [table](const QString &Champ) {
        TField *f = table->FindField(Champ);
        return f && !f->IsNull() ? f->AsInteger() : 0;
    };
    const auto texte = [table](const QString &Champ) {
        TField *f = table->FindField(Champ);
        return f ? f->AsString() : QString();
    };
    const QFont corps = Police(7);
    const QFont gras = Police(7, true);

    // Page header: dossier, title, period, the four heading lines, then the establishment.
    TBandeEtat &entete = e.EnteteDePage();
    entete.Hauteur = 45;
    FDossier = &entete.AjouterLibelle(QString(), 0, 0, 200, Police(10));
    FDossier->Couleur = Bleu;
    entete.AjouterLibelle(GetNom(), 0, 5, l, Police(14), Qt::AlignHCenter).Couleur = Orange;
    FPeriode = &entete.AjouterLibelle(QString(), 0, 12, l, Police(10), Qt::AlignHCenter);
    FPeriode->Couleur = Bleu;
    // The background is 4 × 4 + 1 = 17 high, from 18 to 35, and covers the four heading lines; the
    // thin line follows at 35.5. Changing the line height means moving what lies below.
    entete.AjouterTrait(0, 18, l, FondEntete, 4 * HauteurLigne + 1);
    for (int ligne = 1; ligne <= 4; ++ligne) {
        const double y = 18.5 + (ligne - 1) * HauteurLigne;
        entete.AjouterLibelle(LegendeLigneJournal(ligne), 1, y, XCellules - 1, gras).Couleur = Bleu;
        for (int c = 1; c <= 13; ++c)
            entete
                .AjouterLibelle(EnteteCelluleJournal(ligne, c), XColonne(c), y, LargeurCellule - 0.5, gras,
                                Qt::AlignRight)
                .Couleur = Bleu;
    }
    entete.AjouterTrait(0, 35.5, l, Filet);
    entete.AjouterLibelle(u"Etablissement :"_s, 1, 38, 25, Police(9, true)).Couleur = Bleu;
    FEtab = &entete.AjouterLibelle(QString(), 27, 38, 150, Police(9, true));
    FEtab->Couleur = Bleu;
    FSuite = &entete.AjouterLibelle(QString(), 180, 38, 30, Police(9));
    FSuite->Couleur = Bleu;
    entete.TraitBas = Orange;
    entete.AvantImpression = [this, entier, texte](TBandeEtat &, bool &) {
        const int etab = entier(u"ETAB_ID"_s);
        const QString nom = FJournal && etab ? FJournal->LibelleEtablissement(etab) : QString();
        FEtab->Texte = texte(u"ETAB_MATRICULE"_s) + u" "_s + nom;
        // The mention appears when the page carries the same establishment label as the page
        // before. The comparison has to come before the label is remembered on the next line, or
        // each page with a label would be marked as a continuation.
        FSuite->Texte = !nom.isEmpty() && nom == FEtablissementEnCours ? u"(Suite) "_s : QString();
        FEtablissementEnCours = nom;
    };

    // The cells of a grid: blank for 0 in a contract block, always shown in the establishment's total.
    const auto cellules = [this, corps](TBandeEtat &Bande, double Y0, bool Cumul) {
        for (int ligne = 1; ligne <= 4; ++ligne)
            for (int c = 1; c <= 13; ++c) {
                if (!Cumul && ligne == 1 && c == 6)
                    continue;
                Bande
                    .AjouterExpression(
                        [this, ligne, c, Cumul] {
                            // The grid is chosen and read when the cell prints, not when the
                            // layout is built, so one layout serves both bands and shows the
                            // values of the moment.
                            const Currency v = (Cumul ? FTabCumul : FTabDetail)[ligne - 1][c - 1];
                            return !Cumul && v == Currency() ? QString() : Montant(v);
                        },
                        XColonne(c), Y0 + (ligne - 1) * HauteurLigne, LargeurCellule - 0.5, corps,
                        Qt::AlignRight)
                    .Couleur = Corps;
            }
        for (int ligne = 2; ligne <= 4; ++ligne)
            Bande
                .AjouterLibelle(LegendeLigneJournal(ligne), 1, Y0 + (ligne - 1) * HauteurLigne, XCellules - 1,
                                Police(6.5))
                .Couleur = Bleu;
    };

    // Establishment: a new page each; its footer the cumulated grid with the men and women.
    TGroupeEtat &etab = e.AjouterGroupe(u"QRGroupEtab"_s, u"ETAB_ID"_s);
    etab.NouvellePage = true;
    // The header takes no height, but its callback is what starts an establishment: it empties the
    // grids and counts the men and women before the first contract block. Without it the totals
    // would run on from one establishment to the next.
    etab.Entete.Hauteur = 0;
    etab.Entete.AvantImpression = [this, entier](TBandeEtat &, bool &) {
        FTabDetail = {};
        FTabCumul = {};
        FHommes = FFemmes = 0;
        if (FJournal)
            FJournal->CompterHommesFemmes(entier(u"ETAB_ID"_s), FHommes, FFemmes);
    };
    // The 23 of height are 6 for the title and counts, 16 for the four lines and 1 of margin
    // below; the cells start at 6 accordingly.
    etab.Pied.Hauteur = 6 + 4 * HauteurLigne + 1;
    etab.Pied.Couleur = FondLigne;
    etab.Pied.TraitHaut = Filet;
    etab.Pied.TraitBas = Filet;
    etab.Pied.AjouterLibelle(u"Total établissement"_s, 1, 1, 50, Police(8, true)).Couleur = Bleu;
    etab.Pied.AjouterExpression([this] { return u"Hommes "_s + QString::number(FHommes); }, 60, 1, 30, gras)
        .Couleur = Bleu;
    etab.Pied.AjouterExpression([this] { return u"Femmes "_s + QString::number(FFemmes); }, 95, 1, 30, gras)
        .Couleur = Bleu;
    etab.Pied
        .AjouterExpression([this] { return u"Total "_s + QString::number(FHommes + FFemmes); }, 130, 1, 30,
                           gras)
        .Couleur = Bleu;
    cellules(etab.Pied, 6, true);

    // Contract: its block computed before it prints.
    TGroupeEtat &ctt = e.AjouterGroupe(u"QRGroupContrat"_s, u"CTT_ID"_s);
    // The contract prints from its footer alone. With the detail band off as well, a contract with
    // three payslips still gives a single block.
    ctt.Entete.Actif = false;
    TBandeEtat &bloc = ctt.Pied;
    bloc.Hauteur = 5 + 4 * HauteurLigne;
    // The calculation has to happen before the band's cells are evaluated, since they read
    // FContrat and the detail grid. It also feeds the establishment's grid, which is complete once
    // the last contract block has been prepared.
    bloc.AvantImpression = [this, entier](TBandeEtat &, bool &) {
        FContrat = FJournal ? FJournal->Contrat(entier(u"CTT_ID"_s)) : TContratJournal();
        for (int ligne = 1; ligne <= 4; ++ligne)
            for (int c = 1; c <= 13; ++c)
                AfficherCellule(ligne, c, FContrat.Grille[ligne - 1][c - 1]);
    };
    bloc.AjouterTrait(0, 0, l, FondLigne, 4.5);
    bloc.AjouterExpression([this] { return FContrat.Matricule; }, 1, 0.5, 20, gras).Couleur = Bleu;
    bloc.AjouterExpression([this] { return FContrat.NomPrenom; }, 22, 0.5, 80, gras).Couleur = Bleu;
    bloc.AjouterLibelle(u"Num. Sécu "_s, 105, 0.5, 18, corps).Couleur = Bleu;
    bloc.AjouterExpression([this] { return FContrat.NumSecu; }, 123, 0.5, 45, gras).Couleur = Corps;
    bloc.AjouterLibelle(u"Date d'entrée"_s, 170, 0.5, 20, corps).Couleur = Bleu;
    bloc.AjouterExpression([this] { return FContrat.DateEntree; }, 190, 0.5, 20, gras).Couleur = Corps;
    bloc.AjouterLibelle(u"Date de sortie"_s, 215, 0.5, 20, corps).Couleur = Bleu;
    bloc.AjouterExpression([this] { return FContrat.DateSortie; }, 236, 0.5, 20, gras).Couleur = Corps;
    cellules(bloc, 5, false);
    TBandeEtat &espace = bloc.Enfant();
    espace.Hauteur = 2;
    espace.TraitHaut = Filet;

    e.Detail().Actif = false;

    FCabinet = &AjouterPiedDePage(e, 0, 9);
}

// --- export

std::unique_ptr<TDataSet> TGenererEditionJournalSalaire::TableContrats(TParamsEdition &Params)
{
    // The export uses its own reader and payslip table, independent of any form, and raises the
    // same exception when the period has no payslip.
    TJournalSalaire journal(Params);
    TDataSet bulletins;
    journal.ChargerBulletins(bulletins);
    std::vector<TDefChamp> def{
        {u"EtabMatricule"_s, ftString, 10, false, u"Matricule étab."_s, QString(), false},
        {u"EtabLibelle"_s, ftString, 100, false, u"Etablissement"_s, QString(), false},
        {u"CttId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"SalMatricule"_s, ftString, 100, false, u"Matricule"_s, QString(), false},
        {u"SalNomPrenom"_s, ftString, 200, false, u"Nom"_s, QString(), false},
        {u"NumSecu"_s, ftString, 30, false, u"Num. Sécu"_s, QString(), false},
        {u"DateEntree"_s, ftString, 10, false, u"Date d'entrée"_s, QString(), false},
        {u"DateSortie"_s, ftString, 10, false, u"Date de sortie"_s, QString(), false},
    };
    for (int ligne = 1; ligne <= 4; ++ligne)
        for (int c = 1; c <= 13; ++c)
            if (!EnteteCelluleJournal(ligne, c).isEmpty()) {
                const QString legende = LegendeLigneJournal(ligne);
                def.push_back({u"L%1C%2"_s.arg(ligne).arg(c), ftCurrency, 0, false,
                               legende.isEmpty() ? EnteteCelluleJournal(ligne, c)
                                                 : legende + u" "_s + EnteteCelluleJournal(ligne, c),
                               QString(), false});
            }
    auto t = std::make_unique<TDataSet>();
    TFormQRBase::ChargerStructure(*t, def);
    QHash<int, QString> libelles;
    int precedent = 0;
    for (bulletins.First(); !bulletins.Eof(); bulletins.Next()) {
        const int ctt = bulletins.FieldByName(u"CTT_ID"_s)->AsInteger();
        // Rows come one per payslip, sorted by contract, so comparing with the previous row is
        // enough to keep one line per contract.
        if (ctt == precedent)
            continue;
        precedent = ctt;
        const int etab = bulletins.FieldByName(u"ETAB_ID"_s)->AsInteger();
        // The label is kept per establishment because LibelleEtablissement queries the database at
        // each call.
        if (!libelles.contains(etab))
            libelles.insert(etab, journal.LibelleEtablissement(etab));
        const TContratJournal c = journal.Contrat(ctt);
        t->Append();
        t->FieldByName(u"EtabMatricule"_s)
            ->SetAsString(bulletins.FieldByName(u"ETAB_MATRICULE"_s)->AsString());
        t->FieldByName(u"EtabLibelle"_s)->SetAsString(libelles.value(etab));
        t->FieldByName(u"CttId"_s)->SetAsInteger(ctt);
        t->FieldByName(u"SalMatricule"_s)->SetAsString(c.Matricule);
        t->FieldByName(u"SalNomPrenom"_s)->SetAsString(c.NomPrenom);
        t->FieldByName(u"NumSecu"_s)->SetAsString(c.NumSecu);
        t->FieldByName(u"DateEntree"_s)->SetAsString(c.DateEntree);
        t->FieldByName(u"DateSortie"_s)->SetAsString(c.DateSortie);
        for (int ligne = 1; ligne <= 4; ++ligne)
            for (int col = 1; col <= 13; ++col)
                if (TField *f = t->FindField(u"L%1C%2"_s.arg(ligne).arg(col)))
                    f->SetAsCurrency(c.Grille[ligne - 1][col - 1]);
        t->Post();
    }
    // Puts the table back on its first row for the code that receives it.
    t->First();
    return t;
}

void TGenererEditionJournalSalaire::RemplirLignesCSV(QStringList &Lignes)
{
    auto t = TableContrats(*FParams);
    ConvertirDataSetEnLignesCSV(*t, Lignes);
}
