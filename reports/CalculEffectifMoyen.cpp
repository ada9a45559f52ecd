/*
 * Computes an establishment's average headcount over a calendar year from its contracts, men and
 * women apart. A program-wide table of last payslip dates has to be loaded for the right year
 * first, because contracts missing from it are left out. One query returns the contracts ordered
 * by employee; their months are weighted by presence and working time, then folded per employee
 * into monthly totals. The yearly figure is the sum of those totals divided by the number of
 * months that hold a headcount. A caller counting several populations in turn can share the table,
 * the running sum and the list of employee months already counted.
 */
#include "reports/CalculEffectifMoyen.h"

#include "base/DateSerial.h"
#include "base/QELDateHeure.h"
#include "base/UtilsGeneraux.h"
#include "dal/QELQuery.h"
#include "documents/InfosVariable.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"
#include "reports/EditionCoutMoyenMainOeuvre.h"

#include <QDate>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace TCalculEffectifMoyen {

namespace {

// The one table is shared by all callers and lives until it is reset. A null pointer means not
// loaded, which differs from a loaded table that is empty because the year has no payslip.
std::unique_ptr<QHash<qint64, QString>> &KbmMaxPeriode()
{
    static std::unique_ptr<QHash<qint64, QString>> table;
    return table;
}

// A contract row copied out of the query, its dates still as database text. An empty DateSortie
// means no exit date, whether the column held NULL or an empty string.
struct TActivite
{
    QString DateEntree;
    QString DateSortie;
    qint64 CttId = 0;
    int EtabId = 0;
    QString PcCode;
    qint64 SalId = 0;
    QString Titre;
};

QDate DateBase(const QString &Date)
{
    return DateSerial::ToQDate(QELDateHeure::ConvertirChaineDateBaseEnDateTime(Date));
}

} // namespace

// Each fragment begins with AND and is pasted after conditions already in the query, so it cannot
// open a WHERE clause. Codes are compared as quoted text, except CTT_MOTIF_RECOURS, which is
// compared as a number.
QString ClausesTypeEffectif(TTypeRechercheEffectif TypeEffectif)
{
    switch (TypeEffectif) {
    case TRECDI:
        return u"AND ((CTT_NATURE_CONTRAT = '01') OR (CTT_NATURE_CONTRAT = '99') OR (CTT_NATURE_CONTRAT = "
               u"'90') "
               "OR (CTT_NATURE_CONTRAT = '80') OR (CTT_NATURE_CONTRAT = '81')) AND ((CTT_MODALITE_EXERCICE = "
               "'10') OR (CTT_MODALITE_EXERCICE = '99')) "_s;
    case TRECDD:
        return u"AND ((CTT_NATURE_CONTRAT = '02') OR (CTT_NATURE_CONTRAT = '27') OR (CTT_NATURE_CONTRAT = "
               u"'28') "
               "OR (CTT_NATURE_CONTRAT = '30') OR (CTT_NATURE_CONTRAT = '32') OR (CTT_NATURE_CONTRAT = '88') "
               "OR "
               "(CTT_NATURE_CONTRAT = '89') OR (CTT_NATURE_CONTRAT = '99')) AND (CTT_MODALITE_EXERCICE = "
               "'10') "
               "AND (CTT_MOTIF_RECOURS IN (2, 3, 5)) AND ((CTT_DISPOSITIF_PUBLIC = '71') OR "
               "(CTT_DISPOSITIF_PUBLIC = '90') OR (CTT_DISPOSITIF_PUBLIC = '99')) "_s;
    case TREPartiel:
        return u"AND ((CTT_NATURE_CONTRAT = '01') OR ((CTT_NATURE_CONTRAT = '02') OR ((CTT_MOTIF_RECOURS < "
               u"1) "
               "OR (CTT_MOTIF_RECOURS = 2))) OR (CTT_NATURE_CONTRAT = '27') OR (CTT_NATURE_CONTRAT = '28') "
               "OR "
               "(CTT_NATURE_CONTRAT = '30') OR (CTT_NATURE_CONTRAT = '32') OR (CTT_NATURE_CONTRAT = '88') OR "
               "(CTT_NATURE_CONTRAT = '89') OR (CTT_NATURE_CONTRAT = '99')) AND ((CTT_MODALITE_EXERCICE = "
               "'20') "
               "OR (CTT_MODALITE_EXERCICE = '21')) AND ((CTT_DISPOSITIF_PUBLIC = '71') OR "
               "(CTT_DISPOSITIF_PUBLIC = '90') OR (CTT_DISPOSITIF_PUBLIC = '99')) "_s;
    // These three kinds add nothing: the empty string leaves the query with its common exclusions
    // alone.
    case TRETout:
    case TREEtablissement:
    case TREEntreprise:
        break;
    }
    return QString();
}

// A table already loaded is kept whatever Annee is, so changing year takes a call to LibererKbm
// first. The dates are yyyyMMdd text, on which Max gives the latest day and the first four
// characters give the year.
void ChargerKbm(TQELDataBase *BaseDossier, int Annee)
{
    if (KbmMaxPeriode())
        return;
    auto q = RequeteDocuments::Ouvrir(BaseDossier,
                                      u"select CTT_ID, Max(BUL_DATE_FIN) as MAX_PERIODE from bulletin where "
                                      "Left(BUL_DATE_FIN, 4) = :ANNEE group by CTT_ID "_s,
                                      {{u"ANNEE"_s, QString::number(Annee)}});
    // The table is filled apart and installed only once complete, so a read that throws leaves the
    // pointer null and a later call can load again.
    auto table = std::make_unique<QHash<qint64, QString>>();
    for (q->First(); !q->Eof(); q->Next())
        table->insert(q->FieldByName(u"CTT_ID"_s)->AsLargeInt(),
                      q->FieldByName(u"MAX_PERIODE"_s)->AsString());
    KbmMaxPeriode() = std::move(table);
}

void LibererKbm()
{
    KbmMaxPeriode().reset();
}

int NombreMoisPourDivisionEffectif(const TTableauEffectifsMensuels &Tableau, int MoisDeb,
                                   int MoisFinTraitement)
{
    if (MoisFinTraitement < MoisDeb)
        return 1;
    int n = 0;
    // Months run from 1 and the array from 0; clamping the bounds to 1 and 12 keeps the index
    // inside it. A month counts when either sex has a headcount, so men in January and women in
    // March give 2.
    for (int m = std::max(MoisDeb, 1); m <= std::min(MoisFinTraitement, 12); ++m)
        if (Tableau[m - 1].NbH != 0 || Tableau[m - 1].NbF != 0)
            ++n;
    return n == 0 ? 1 : n;
}

// Starts from the full month and takes off the days before entry, then those after exit. In a
// 30-day month, entry on the 11th leaves 30 - 11 + 1 = 20 days, and exit on the 20th of that same
// month gives 20 + 20 - 30 = 10, hence 10 / 30. Both tests must apply in turn for a contract that
// starts and ends in one month.
double RatioPresenceMois(int Mois, int MoisDebutTraitement, int Annee, int JF, int JD, int MoisFinActivite)
{
    const int n = NbJoursDuMois(Mois, Annee);
    int d = n;
    if (Mois == MoisDebutTraitement)
        d = n - JD + 1;
    if (Mois == MoisFinActivite)
        d = d + JF - n;
    return d == n ? 1.0 : double(d) / n;
}

double RatioTempsTravail(int EtabId, const QString &PcCode, TQelModuleInfosVariables &ModuleInfosVariables,
                         int Annee, int Mois, int CttId)
{
    const TInfosVariable v33 =
        ModuleInfosVariables.InfosVariableActiviteHorsRegul(33, Annee, Mois, CttId, false, EtabId, PcCode);
    Currency c;
    // Monthly hours win over weekly ones; 35 weekly hours become 35 × 52 / 12 = 151.67. With
    // neither, the contract counts as full time and the reference is not read at all.
    if (v33.Montants[1] != Currency())
        c = v33.Montants[1];
    else if (v33.Montants[2] != Currency())
        c = ArrondirMontant(Currency::FromDouble(v33.Montants[2].ToDouble() * 52 / 12), 2);
    else
        return 1;
    const TInfosVariable v2 =
        ModuleInfosVariables.InfosVariableActiviteHorsRegul(2, Annee, Mois, CttId, false, EtabId, PcCode);
    const Currency r = v2.Montants[1];
    // Without reference or working time the contract counts for nothing rather than dividing by 0.
    if (r == Currency() || c == Currency())
        return 0;
    // 75.83 hours against a reference of 151.67 give about 0.5, while 169 hours are cut to 1:
    // longer hours do not raise the headcount.
    return std::min(1.0, c.ToDouble() / r.ToDouble());
}

TTableauEffectifsMensuels CalculerEffectifMoyenAnnuelSpecifique(
    TQELDataBase *BaseDossier, TNombreEffectif &Cumul, TTypeRechercheEffectif TypeEffectif, int Annee,
    int EtabId, TQelModuleInfosVariables &ModuleInfosVariables, QStringList *ListeEffectif)
{
    // The excluded codes are tested with NOT IN and <>, which give NULL on a NULL column, so a
    // contract with no CTT_TYPE_EXO, for instance, is dropped as well.
    QString sql =
        u"SELECT CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_ID, ETAB_ID, PC_CODE, CONTRAT.SAL_ID, "
        u"SALARIE.SAL_TITRE "
        "FROM CONTRAT INNER JOIN SALARIE ON CONTRAT.SAL_ID = SALARIE.SAL_ID WHERE (CTT_DATE_ENTREE <= :FIN) "
        "AND "
        "((CTT_DATE_SORTIE >= :DEBUT) OR (CTT_DATE_SORTIE = '') OR (CTT_DATE_SORTIE IS NULL)) AND "
        "(CTT_TYPE_EXO NOT IN ('01', '02', '03', '16', '34')) AND (CTT_DISPOSITIF_PUBLIC NOT IN ('21', '41', "
        "'42')) AND ((CTT_TYPE_EXO <> '38') AND (CTT_DISPOSITIF_PUBLIC <> '61')) AND (NOT "
        "(((CTT_NATURE_CONTRAT = '02') AND (CTT_MOTIF_RECOURS = 1)))) AND (CTT_NATURE_CONTRAT <> '29') AND "
        "(CONTRAT.PP_CODE <> 'V1') AND (CTT_NATURE_CONTRAT <> '08') AND (CTT_DISPOSITIF_PUBLIC NOT IN ('30', "
        "'32')) AND (CTT_DISPOSITIF_PUBLIC NOT IN ('50', '51')) "_s;
    // Before 2019 a further set of PP_CODE values is excluded; the four contract natures are
    // excluded in both cases.
    if (Annee < 2019)
        sql +=
            u"AND (NOT (CTT_NATURE_CONTRAT IN ('80', '81', '90', '99')) AND (NOT CONTRAT.PP_CODE IN ('D1', "
            "'GRMS', 'AUD1', 'D2', 'DB', 'DQ', 'MSAD', 'MSDQ', 'PI', 'V3D'))) "_s;
    else
        sql += u"AND (NOT (CTT_NATURE_CONTRAT IN ('80', '81', '90', '99'))) "_s;
    sql += ClausesTypeEffectif(TypeEffectif);
    // The order by employee is required: the loop below closes an employee's months as soon as the
    // id changes, so scattered rows would be capped separately.
    sql += u" AND ETAB_ID = :ETAB ORDER BY CONTRAT.SAL_ID"_s;
    auto q = RequeteDocuments::Ouvrir(
        BaseDossier, sql,
        {{u"FIN"_s, u"%1231"_s.arg(Annee)}, {u"DEBUT"_s, u"%10101"_s.arg(Annee)}, {u"ETAB"_s, EtabId}});
    QList<TActivite> activites;
    const auto texte = [&q](const QString &Champ) {
        TField *f = q->FieldByName(Champ);
        return f->IsNull() ? QString() : f->AsString();
    };
    for (q->First(); !q->Eof(); q->Next())
        activites.append({texte(u"CTT_DATE_ENTREE"_s), texte(u"CTT_DATE_SORTIE"_s),
                          q->FieldByName(u"CTT_ID"_s)->AsLargeInt(),
                          q->FieldByName(u"ETAB_ID"_s)->AsInteger(), texte(u"PC_CODE"_s),
                          q->FieldByName(u"SAL_ID"_s)->AsLargeInt(), texte(u"SAL_TITRE"_s)});

    const QDate borneDebut(Annee, 1, 1), borneFin(Annee, 12, 31);
    TTableauEffectifsMensuels total{}, salarie{};
    // One employee's months, capped at one per month and sex, into the totals and the list.
    const auto completer = [&](qint64 SalId) {
        for (int m = 1; m <= 12; ++m) {
            // The cap applies to the sum of the employee's contracts: 0.7 and 0.6 in the same
            // month make 1.3 and count as 1.
            const double h = std::min(salarie[m - 1].NbH, 1.0);
            const double f = std::min(salarie[m - 1].NbF, 1.0);
            const double t = h + f;
            const QString cle = u"%1#%2"_s.arg(SalId).arg(m);
            qsizetype ligne = -1;
            double deja = 0;
            if (ListeEffectif) {
                for (qsizetype i = 0; i < ListeEffectif->size() && ligne < 0; ++i)
                    if (ListeEffectif->at(i).section(u'=', 0, 0) == cle) {
                        ligne = i;
                        deja = ListeEffectif->at(i).section(u'=', 1).toDouble();
                    }
                // A month that would pass 1 is skipped whole, not topped up: with 0.6 already
                // counted, another 0.5 adds nothing and the line stays at 0.6, whereas 0.4 is
                // added and brings it to 1.
                if (ligne >= 0 && deja + t > 1)
                    continue;
            }
            total[m - 1].NbH += h;
            total[m - 1].NbF += f;
            if (ListeEffectif) {
                // The employee's line keeps the month's running count.
                const QString valeur = cle + u"="_s + QString::asprintf("%f", deja + t);
                if (ligne >= 0)
                    (*ListeEffectif)[ligne] = valeur;
                else
                    ListeEffectif->append(valeur);
            }
        }
        // The next employee must start from zero, or these months would be counted again under
        // another id.
        salarie = {};
    };
    const QHash<qint64, QString> *maxPeriode = KbmMaxPeriode().get();
    // Empty until the first row, so that no employee is closed before one has been read, whatever
    // value the first id has.
    std::optional<qint64> salCode;
    for (const TActivite &a : activites) {
        // Each employee's months are folded together, whatever contracts were left out between theirs.
        if (salCode && *salCode != a.SalId)
            completer(*salCode);
        // Set before the payslip test, so the employee is still closed properly when the contract
        // is then left out.
        salCode = a.SalId;
        // A contract without payslip in the year does not count.
        if (!maxPeriode || !maxPeriode->contains(a.CttId))
            continue;
        // Entry and exit are brought inside the year, so a contract running since an earlier year
        // starts on 1 January and counts that month in full.
        const QDate entree = DateBase(a.DateEntree);
        const QDate debut = std::max(borneDebut, entree);
        const QDate fin =
            a.DateSortie.trimmed().isEmpty() ? borneFin : std::min(borneFin, DateBase(a.DateSortie));
        const QDate derniere = DateBase(maxPeriode->value(a.CttId));
        // Months after the last payslip do not count: with an exit in November and a last payslip
        // ending in September, the loop stops at September. The exit day is still tied to
        // November, so September is not shortened.
        const int moisFinTraitement = std::min(fin.month(), derniere.month());
        for (int m = debut.month(); m <= moisFinTraitement; ++m) {
            const double v =
                RatioTempsTravail(a.EtabId, a.PcCode, ModuleInfosVariables, Annee, m, int(a.CttId)) *
                RatioPresenceMois(m, debut.month(), Annee, fin.day(), debut.day(), fin.month());
            // Title 01 goes to the men's count; any other title, an empty one included, goes to
            // the women's.
            if (a.Titre == u"01"_s)
                salarie[m - 1].NbH += v;
            else
                salarie[m - 1].NbF += v;
        }
    }
    // No further row triggers the change of id for the last employee, so it is closed here.
    if (salCode)
        completer(*salCode);

    double h = 0, f = 0;
    for (const TNombreEffectif &e : total) {
        h += e.NbH;
        f += e.NbF;
    }
    // One divisor serves both sexes: one man present for 6 months beside one woman present for 12
    // gives 6 / 12 = 0.5 men and 1 woman.
    const int d = NombreMoisPourDivisionEffectif(total, 1, 12);
    Cumul.NbH = (Cumul.NbH + h) / d;
    Cumul.NbF = (Cumul.NbF + f) / d;
    return total;
}

TNombreEffectif CalculerEffectifMoyenAnnuel(TQELDataBase *BaseDossier, int Annee, int EtabId,
                                            TQelModuleInfosVariables &ModuleInfosVariables)
{
    // The release comes first because ChargerKbm keeps a table already there, even one for another
    // year. The new table stays loaded after the return.
    LibererKbm();
    ChargerKbm(BaseDossier, Annee);
    TNombreEffectif cumul;
    CalculerEffectifMoyenAnnuelSpecifique(BaseDossier, cumul, TRETout, Annee, EtabId, ModuleInfosVariables,
                                          nullptr);
    return cumul;
}

} // namespace TCalculEffectifMoyen
