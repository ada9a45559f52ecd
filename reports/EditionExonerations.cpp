/*
 * Builds the payroll reduction and exemption reports from sets of eight line definitions, each
 * saying which rubriques to read, which amount columns to add and where the result goes. An
 * edition class supplies the lines; the parent form's class name then selects a detailed table
 * (one row per contract and line, one column per month) or a global one (one row per contract).
 * The namespace's Charger builds, fills, checks and sorts that table, and leaves TFormExo its paid
 * count and its missing-amount message, so loading comes before printing. Identity fields and
 * global amounts are written by position, which ties the table definitions to the code that fills
 * them.
 */
#include "reports/EditionExonerations.h"

#include "base/DateSerial.h"
#include "base/QELException.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/GestionOrgs.h"
#include "reports/StyleEditions.h"

#include <QDate>
#include <QHash>

using namespace Qt::StringLiterals;
using namespace DateSerial;
using namespace StyleEditions;

// "2561;2577:2578" gives "((RUB_ID = 2561) or (RUB_ID >= 2577 and RUB_ID <= 2578))". The items go
// into the text as written, so they have to be plain numbers.
QString ConstruireFiltreRubriques(const QString &PlagesRubs)
{
    QString filtre;
    for (const QString &item : PlagesRubs.split(u';')) {
        // The first item opens the outer parenthesis that the return closes; without it, an "and"
        // placed next to the filter would bind to one item alone.
        filtre += filtre.isEmpty() ? u"("_s : u" or "_s;
        const qsizetype deuxPoints = item.indexOf(u':');
        if (deuxPoints >= 0)
            filtre += u"(RUB_ID >= "_s + item.left(deuxPoints) + u" and RUB_ID <= "_s +
                      item.mid(deuxPoints + 1) + u")"_s;
        else
            filtre += u"(RUB_ID = "_s + item + u")"_s;
    }
    return filtre + u")"_s;
}

// Multiplies in integers and rounds to four decimals, a tie going to the even neighbour. 1.0002 by
// 0.75 is 10002 x 7500 = 75015000, that is 7501 with a remainder of 5000: a tie on an odd number,
// so 7502 or 0.7502. 1.0006 gives 7504 with the same remainder and stays at 0.7504.
Currency MultiplierArrondi(Currency Valeur, double Multiplicateur)
{
    // The multiplier is itself taken to four decimals, so any finer part of it is lost.
    const qint64 m = qRound64(Multiplicateur * 10000.0);
    // The product of two 64-bit numbers may not fit in 64 bits, hence the wider type until the
    // division.
    const __int128 n = static_cast<__int128>(Valeur.Raw()) * m;
    qint64 q = qint64(n / 10000);
    const qint64 r = qint64(n % 10000);
    const qint64 absR = r < 0 ? -r : r;
    // Division truncates toward zero and the remainder takes the sign of n, which is why its
    // absolute value is compared and the correction moves away from zero. An odd negative q gives
    // -1 for q % 2, so the test is for "not 0" and not for 1.
    if (2 * absR > 10000 || (2 * absR == 10000 && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return Currency::FromRaw(q);
}

// --- data

namespace {

// A line definition of either builder: the reductions' lines have no second column nor multiplier.
struct TLigneExo
{
    QString Libelle;
    // The field's position in the global table; the detailed table does not use it.
    int Champ = 0;
    // Single rubriques and "from:to" ranges separated by semicolons, as in "2561;2577:2578".
    QString PlagesRubs;
    // The number that completes the column name LB_R_MT_ in the payslip lines.
    int Element = 0;
    int TypeEd = 0; // 0 both kinds, 1 detailed, 2 global
    // A sum of zero leaves the cell empty instead of printing 0.
    bool ZeroEstNull = false;
    // The sign is turned round when the cell is written, after the test for zero.
    bool ValNegative = false;
    // The detailed table then has no yearly total for the line, as for a coefficient whose months
    // cannot be added.
    bool TotalSansObjet = false;
    // Zero means that no multiplier applies, not that the sum is multiplied by zero.
    double Multiplicateur = 0;
    // A further amount column added to the first; zero means there is none.
    int SecondElement = 0;
};
using TLignesExo = std::array<TLigneExo, 8>;

// The parent form's class: its kind and its contracts.
struct TGenreExo
{
    bool Detaillee = false;
    // Set for the zone forms; it makes the global report drop the SMIC and coefficient once the
    // period covers more than one month.
    bool Zone = false;
    QStringList TypesExo;
};

// These names are compared whole with the form's ClassName(), so a renamed or new form has to be
// entered here or in ClassesGlobales, otherwise Charger throws.
const QStringList &ClassesDetaillees()
{
    static const QStringList l{u"TFormReducGeneDetaillee"_s, u"TFormExoADFDetaillee"_s,
                               u"TFormExoLODEOMDetaillee"_s, u"TFormExoZrrZrdZfuDetaillee"_s};
    return l;
}

const QStringList &ClassesGlobales()
{
    static const QStringList l{u"TFormReducGeneGlobale"_s, u"TFormExoADFGlobale"_s,
                               u"TFormExoLODEOMGlobale"_s, u"TFormExoZrrZrdZfuGlobale"_s};
    return l;
}

// TFormExo::TypeExo turns these same values into the name shown in the title, so a type added here
// needs a case there as well.
const QStringList TypesZone{u"19"_s, u"27"_s, u"52"_s, u"54"_s};

// The contracts' exemption types a form reads (none: every contract).
QStringList TypesExoForm(const QString &Classe)
{
    // The test is on the beginning of the name so that the detailed and the global form share
    // their types.
    if (Classe.startsWith(u"TFormExoLODEOM"_s))
        return {u"40"_s};
    if (Classe.startsWith(u"TFormExoZrrZrdZfu"_s))
        return TypesZone;
    if (Classe.startsWith(u"TFormEtatExoAcre"_s))
        return {u"17"_s};
    return {};
}

// The contract condition on the exemption type, followed by " and ", its values bound.
QString ConditionContrat(const QStringList &Types, RequeteDocuments::TValeurs &Valeurs)
{
    // Without types the condition is empty, its " and " included, so that the text following it
    // still makes a valid clause.
    if (Types.isEmpty())
        return QString();
    QStringList tests;
    for (int i = 0; i < Types.size(); ++i) {
        const QString nom = u"TYPE_EXO_%1"_s.arg(i + 1);
        tests << u"(CTT_TYPE_EXO = :"_s + nom + u")"_s;
        // The placeholder and its value are added in the same pass, so their names cannot drift
        // apart.
        Valeurs.append({nom, Types.at(i)});
    }
    // Several types need the outer parentheses because "and" binds tighter than "or": without
    // them, the date conditions would apply to the last type alone.
    return Types.size() == 1 ? u"CTT_TYPE_EXO = :TYPE_EXO_1 and "_s
                             : u"("_s + tests.join(u" or "_s) + u") and "_s;
}

// The contracts present between two dates ("yyyymmdd"), of the form's exemption types and the filter:
// the condition after "where" over CONTRAT, SALARIE and ETABLISSEMENT, its values bound (:DEB, :FIN).
struct TSelectionContrats
{
    // Goes together with Valeurs: any query that includes this text has to bind those values too.
    QString Condition;
    RequeteDocuments::TValeurs Valeurs;
};

// Keeps the contracts whose dates overlap the interval: entered by its end, and either without
// exit date or gone no earlier than its start. For 2024, a contract that ended on "20240115" is
// kept and one that ended on "20231231" is not.
TSelectionContrats SelectionContrats(const TParamsEdition &P, const QStringList &Types, const QString &Deb,
                                     const QString &Fin)
{
    TSelectionContrats s;
    const QString condition = ConditionContrat(Types, s.Valeurs);
    const TClauseEdition filtre = P.ObtenirClauseWhereFiltre(true);
    // SommesGlobales uses :DEB and :FIN again for the payslips' dates without binding them itself,
    // so neither name can change here alone.
    s.Valeurs << filtre.Valeurs << RequeteDocuments::TValeurs{{u"DEB"_s, Deb}, {u"FIN"_s, Fin}};
    // The filter's text is joined directly to the date condition, so unless it is empty it has to
    // bring its own "and".
    s.Condition = condition +
                  u"CTT_DATE_ENTREE <= :FIN and (CTT_DATE_SORTIE = '' or CTT_DATE_SORTIE is null or "
                  "CTT_DATE_SORTIE >= :DEB)"_s +
                  filtre.Texte;
    return s;
}

// A natural join matches on every column name the tables share, so a new column with a name common
// to two of them would change which contracts are found.
const QString TablesContrats = u"CONTRAT natural join SALARIE natural join ETABLISSEMENT"_s;

// The selected contracts with what their rows print, in the report's first order.
std::unique_ptr<TQELQuery> Contrats(const TParamsEdition &P, const TSelectionContrats &S)
{
    // SAL_NOM is the name in use or, where that is empty or null, the birth name. Charger sorts
    // the filled table again, so this order is not the final one.
    return RequeteDocuments::Ouvrir(
        P.BaseDossier(),
        u"select ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NUM_LIB_VOIE, ETAB_CPLT_ADRESSE, "
        "ETAB_CODE_POSTAL, ETAB_VILLE, ETAB_SIREN, ETAB_NIC, SAL_ID, SAL_MATRICULE, SAL_PRENOM, "
        "IF(SAL_NOM_USAGE <> '', SAL_NOM_USAGE, SAL_NOM_NAISSANCE) as SAL_NOM, CTT_ID, CTT_CATEGORIE_QUALIF, "
        "SER_ID from "_s +
            TablesContrats + u" where "_s + S.Condition +
            u" order by ETAB_MATRICULE, SAL_MATRICULE, CTT_ID"_s,
        S.Valeurs);
}

// The payslip lines of the selected contracts (joined to their payslips), to follow a "where".
QString LignesDesContrats(const TSelectionContrats &S)
{
    // The subquery repeats the selection used by Contrats, so amounts and printed contracts come
    // from the same set. The calling query has to bind S.Valeurs.
    return u"CTT_ID in (select CTT_ID from "_s + TablesContrats + u" where "_s + S.Condition + u")"_s;
}

// EcrireIdentite fills these fifteen fields by position, 0 to 14, and the amount columns come
// after them. Adding or moving one shifts every later position, those held in the lines' Champ
// included.
std::vector<TDefChamp> ChampsIdentite()
{
    return {
        {u"EtabId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"EtabMatricule"_s, ftString, 10, false, u"Matricule étab."_s, QString(), true},
        {u"EtabLibelle"_s, ftString, 100, false, u"Etablissement"_s, QString(), true},
        {u"EtabAdresse"_s, ftString, 50, false, u"Adresse"_s, QString(), true},
        {u"EtabCpltAdresse"_s, ftString, 50, false, u"Cplt adresse"_s, QString(), true},
        {u"EtabCodePostal"_s, ftString, 5, false, u"Code postal"_s, QString(), true},
        {u"EtabVille"_s, ftString, 50, false, u"Ville"_s, QString(), true},
        {u"EtabSIRET"_s, ftString, 14, false, u"SIRET"_s, QString(), false},
        {u"SalId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"SalMatricule"_s, ftString, 10, false, u"Matricule sal."_s, QString(), false},
        {u"SalNom"_s, ftString, 80, false, u"Nom sal."_s, QString(), false},
        {u"SalPrenom"_s, ftString, 80, false, u"Prénom sal."_s, QString(), false},
        {u"CttId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"CttCateg"_s, ftString, 100, false, u"Catégorie"_s, QString(), true},
        {u"CttService"_s, ftString, 33, false, u"Service / équipe"_s, QString(), true},
    };
}

// Amounts are kept as four-decimal fixed-point values.
TDefChamp Montant(const QString &Nom, const QString &Libelle, const QString &Format = u"#,##0.00"_s)
{
    // The mask shows two decimals unless the caller gives another, as the coefficients and the
    // monthly columns do.
    return {Nom, ftCurrency, 0, false, Libelle, Format, false};
}

// Each row is one line of one contract, numbered by Code, with its months across. A month column
// holds amounts on some rows and coefficients on others, hence a mask showing two to four
// decimals: 1500 reads 1500.00 and 0.3214 stays whole.
std::vector<TDefChamp> TableDetaillee()
{
    std::vector<TDefChamp> d = ChampsIdentite();
    d.push_back({u"Code"_s, ftInteger, 0, false, u"Code"_s, QString(), false});
    d.push_back({u"Libelle"_s, ftString, 30, false, u"Libellé"_s, QString(), false});
    for (int m = 1; m <= 12; ++m)
        d.push_back(Montant(u"ValP%1"_s.arg(m), TUtilsEditionsCP::NomMois(m), u"0.00##"_s));
    d.push_back(Montant(u"ValTotal"_s, u"Total"_s, u"0.00##"_s));
    return d;
}

// The amounts' order has to agree with the positions used as Champ in the line definitions. There
// are two coefficient columns, with three and four decimals, and the line definitions choose the
// one that is filled.
std::vector<TDefChamp> TableGlobaleReduc()
{
    std::vector<TDefChamp> d = ChampsIdentite();
    d.push_back(Montant(u"Brut"_s, u"Brut"_s));
    d.push_back(Montant(u"SalaireVerse"_s, u"Salaire versé"_s));
    d.push_back(Montant(u"SalaireHabituel"_s, u"Salaire habituel"_s));
    d.push_back(Montant(u"SMICPourCoeff"_s, u"SMIC pour coeff."_s));
    d.push_back(Montant(u"Coefficient"_s, u"Coefficient"_s, u"0.000"_s));
    d.push_back(Montant(u"Reduction"_s, u"Réduction"_s));
    d.push_back(Montant(u"Coefficient4Dec"_s, u"Coefficient"_s, u"0.0000"_s));
    return d;
}

// Here too the order has to agree with the positions given by TEditionEtatExoAcre::PropsLignes.
std::vector<TDefChamp> TableGlobaleAcre()
{
    std::vector<TDefChamp> d = ChampsIdentite();
    d.push_back(Montant(u"Brut"_s, u"Brut"_s));
    d.push_back(Montant(u"BrutAbattu"_s, u"Brut Abattu"_s));
    d.push_back(Montant(u"SalaireVerse"_s, u"Salaire versé"_s));
    d.push_back(Montant(u"Plafond"_s, u"Plafond"_s));
    d.push_back(Montant(u"75PPlafond"_s, u"75% du Plafond"_s));
    d.push_back(Montant(u"ExoPat"_s, u"Exo. Patronale"_s));
    d.push_back(Montant(u"ExoSal"_s, u"Exo. Salariale"_s));
    d.push_back(Montant(u"ExoTotale"_s, u"Exo. Totale"_s));
    return d;
}

// A missing column and a null value both read as empty text, so the layout's closures can run on a
// table that lacks a field.
QString Texte(TDataSet &T, const QString &Champ)
{
    TField *f = T.FindField(Champ);
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Copies the current contract's identity into the row being appended, following the order of
// ChampsIdentite. The caller does the Append before and the Post after.
void EcrireIdentite(TDataSet &T, TDataSet &Ctt, const TParamsEdition &P)
{
    // A null id becomes 0, so a contract without a service looks up the label of code 0.
    const auto entier = [&Ctt](const QString &Champ) {
        TField *f = Ctt.FieldByName(Champ);
        return f->IsNull() ? 0 : f->AsInteger();
    };
    T.Fields(0)->SetAsInteger(entier(u"ETAB_ID"_s));
    T.Fields(1)->SetAsString(Texte(Ctt, u"ETAB_MATRICULE"_s));
    T.Fields(2)->SetAsString(Texte(Ctt, u"ETAB_LIBELLE"_s));
    T.Fields(3)->SetAsString(Texte(Ctt, u"ETAB_NUM_LIB_VOIE"_s));
    T.Fields(4)->SetAsString(Texte(Ctt, u"ETAB_CPLT_ADRESSE"_s));
    T.Fields(5)->SetAsString(Texte(Ctt, u"ETAB_CODE_POSTAL"_s));
    T.Fields(6)->SetAsString(Texte(Ctt, u"ETAB_VILLE"_s));
    // The SIRET is made by putting the NIC after the SIREN.
    T.Fields(7)->SetAsString(Texte(Ctt, u"ETAB_SIREN"_s) + Texte(Ctt, u"ETAB_NIC"_s));
    T.Fields(8)->SetAsInteger(entier(u"SAL_ID"_s));
    T.Fields(9)->SetAsString(Texte(Ctt, u"SAL_MATRICULE"_s));
    T.Fields(10)->SetAsString(Texte(Ctt, u"SAL_NOM"_s));
    T.Fields(11)->SetAsString(Texte(Ctt, u"SAL_PRENOM"_s));
    T.Fields(12)->SetAsInteger(entier(u"CTT_ID"_s));
    T.Fields(13)->SetAsString(P.ObtenirLibCategDepuisCode(Texte(Ctt, u"CTT_CATEGORIE_QUALIF"_s)));
    T.Fields(14)->SetAsString(P.ObtenirLibServiceDepuisCode(entier(u"SER_ID"_s)));
}

// The ranges of a rubrique text "a:b;c" as ConstruireFiltreRubriques reads it (c alone: c to c).
QList<std::pair<int, int>> PlagesRubriques(const QString &PlagesRubs)
{
    // "2561;2577:2578" gives the pairs (2561, 2561) and (2577, 2578), so a single rubrique needs
    // no separate case later on.
    QList<std::pair<int, int>> plages;
    for (const QString &item : PlagesRubs.split(u';')) {
        const qsizetype deuxPoints = item.indexOf(u':');
        if (deuxPoints >= 0)
            plages.append({item.left(deuxPoints).toInt(), item.mid(deuxPoints + 1).toInt()});
        else
            plages.append({item.toInt(), item.toInt()});
    }
    return plages;
}

// Both bounds are included, as in the SQL "between" of ConditionRubriques. The two have to agree,
// or a rubrique read by the query would be added to no line.
bool DansPlages(const QList<std::pair<int, int>> &Plages, int Rubrique)
{
    for (const auto &[de, a] : Plages)
        if (Rubrique >= de && Rubrique <= a)
            return true;
    return false;
}

// The SQL condition of a line's rubriques, its bounds bound as values named after the line.
QString ConditionRubriques(const QList<std::pair<int, int>> &Plages, int Ligne,
                           RequeteDocuments::TValeurs &Valeurs)
{
    QStringList tests;
    for (int j = 0; j < Plages.size(); ++j) {
        // The name carries the line and the range so that eight conditions can share one query.
        // For line index 7 of the general reduction, the third range, 2577 to 2578, becomes
        // :R7_2_DE and :R7_2_A.
        const QString nom = u"R%1_%2"_s.arg(Ligne).arg(j);
        const auto [de, a] = Plages.at(j);
        if (de == a) {
            tests << u"RUB_ID = :"_s + nom;
            Valeurs.append({nom, de});
        } else {
            tests << u"RUB_ID between :%1_DE and :%1_A"_s.arg(nom);
            Valeurs.append({nom + u"_DE"_s, de});
            Valeurs.append({nom + u"_A"_s, a});
        }
    }
    return u"("_s + tests.join(u" or "_s) + u")"_s;
}

// A contract's detailed cells: each line's month sums, and the months some of its lines were found in.
struct TCellulesContrat
{
    // First index the line, second the month less one: March of the first line is Sommes[0][2].
    Currency Sommes[8][12] = {};
    // Tells a month whose lines sum to zero from a month without any line, which the sum alone
    // cannot do.
    bool Trouvees[8][12] = {};
    // Zero when the first payslip's month could not be read as a number.
    int PremierMois = 0;
};

// Each line's month sums of every selected contract, added up by the server in one grouped read of
// the year: each payslip line's amount rounded to the four decimals the report keeps (as a line at a
// time would be), summed by contract, month and line. A line of several rubriques or two columns adds
// them all; no matching line leaves the sum null (the cell stays empty).
QHash<qint64, TCellulesContrat> CellulesDetaillees(const TParamsEdition &P, const TLignesExo &Lignes,
                                                   const std::array<QList<std::pair<int, int>>, 8> &Plages,
                                                   const TSelectionContrats &S, int Annee)
{
    // Starts from the selection's values because the query embeds the selection's condition; the
    // rubriques' bounds and the years are added to them.
    RequeteDocuments::TValeurs valeurs = S.Valeurs;
    QStringList sommes;
    for (int i = 0; i < 8; ++i) {
        // Coalesce makes a null column count as zero, so that with two columns a null in one does
        // not wipe out the other.
        const auto arrondi = [](int Colonne) { return u"Coalesce(Round(LB_R_MT_%1, 4), 0)"_s.arg(Colonne); };
        QString montant = arrondi(Lignes[i].Element);
        if (Lignes[i].SecondElement != 0)
            montant += u" + "_s + arrondi(Lignes[i].SecondElement);
        // The "case" has no "else": a payslip line outside the rubriques gives null, and a sum
        // made of nulls alone stays null. That null is what later leaves Trouvees false.
        sommes << u"Sum(case when %1 then %2 end) as S%3"_s
                      .arg(ConditionRubriques(Plages[i], i, valeurs), montant)
                      .arg(i);
    }
    // The payslips ending in the year: their end dates ("yyyymmdd") begin with its four digits.
    valeurs << RequeteDocuments::TValeurs{{u"ANNEE"_s, u"%1"_s.arg(Annee, 4, 10, QLatin1Char('0'))},
                                          {u"SUIVANTE"_s, u"%1"_s.arg(Annee + 1, 4, 10, QLatin1Char('0'))}};
    // Compared as text, "2024" comes before "20240101" and "20241231" comes before "2025", so the
    // two bounds enclose exactly the year's payslips.
    auto q = RequeteDocuments::Ouvrir(
        P.BaseDossier(),
        u"select CTT_ID, Mid(BUL_DATE_FIN, 5, 2) as BUL_PERIODE, "_s + sommes.join(u", "_s) +
            u" from LIGNE_BULLETIN natural join BULLETIN where BUL_DATE_FIN >= :ANNEE and BUL_DATE_FIN < "
            ":SUIVANTE and "_s +
            LignesDesContrats(S) + u" group by CTT_ID, BUL_PERIODE order by CTT_ID, BUL_PERIODE"_s,
        valeurs);
    QHash<qint64, TCellulesContrat> cellules;
    TField *ctt = q->FieldByName(u"CTT_ID"_s);
    TField *periode = q->FieldByName(u"BUL_PERIODE"_s);
    std::array<TField *, 8> champs{};
    for (int i = 0; i < 8; ++i)
        champs[i] = q->FieldByName(u"S%1"_s.arg(i));
    TCellulesContrat *c = nullptr;
    qint64 cttCourant = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString texteMois = periode->IsNull() ? QString() : periode->AsString();
        // The rows arrive sorted by contract, so a change of CTT_ID opens a new entry. Inserting
        // into a QHash may move its entries; c stays usable because the one insertion in this loop
        // is followed at once by a new c.
        if (!c || ctt->AsLargeInt() != cttCourant) {
            cttCourant = ctt->AsLargeInt();
            c = &cellules[cttCourant];
            // The contract's first month, in the order of the payslips' end dates.
            c->PremierMois = texteMois.toInt();
        }
        // The month as the two digits of the payslip's end date: anything else matches no month.
        bool estNombre = false;
        const int mois = texteMois.size() == 2 ? texteMois.toInt(&estNombre) : 0;
        if (!estNombre || mois < 1 || mois > 12)
            continue;
        for (int i = 0; i < 8; ++i)
            if (!champs[i]->IsNull()) {
                // Reached for a non-null sum alone, so a month that really sums to zero is marked
                // as found.
                c->Trouvees[i][mois - 1] = true;
                c->Sommes[i][mois - 1] += Currency::FromDouble(champs[i]->AsFloat());
            }
    }
    return cellules;
}

void ChargerDetaillee(TFormQRBase &Parent, const TLignesExo &Lignes, const TGenreExo &Genre)
{
    TParamsEdition &p = *Parent.Params();
    TDataSet &t = *Parent.GetKbmMemTable();
    // The detailed report covers the whole calendar year of the period's end, whatever the
    // period's length: asking for March 2024 reads 20240101 to 20241231.
    const int annee = ToQDate(p.PeriodeFin()).year();
    const TSelectionContrats selection =
        SelectionContrats(p, Genre.TypesExo, u"%1"_s.arg(annee, 4, 10, QLatin1Char('0')) + u"0101"_s,
                          u"%1"_s.arg(annee, 4, 10, QLatin1Char('0')) + u"1231"_s);
    std::array<QList<std::pair<int, int>>, 8> plages;
    for (int i = 0; i < 8; ++i)
        plages[i] = PlagesRubriques(Lignes[i].PlagesRubs);
    // All the amounts are read at once and then looked up by contract, instead of one query for
    // each contract.
    const QHash<qint64, TCellulesContrat> toutes = CellulesDetaillees(p, Lignes, plages, selection, annee);
    auto ctts = Contrats(p, selection);
    TField *cttId = ctts->FieldByName(u"CTT_ID"_s);
    for (ctts->First(); !ctts->Eof(); ctts->Next()) {
        // A contract without a payslip line in the year has no row.
        const auto trouve = toutes.constFind(cttId->AsLargeInt());
        if (trouve == toutes.cend())
            continue;
        const TCellulesContrat &sommes = *trouve;
        Currency cellules[8][12] = {};
        bool presentes[8][12] = {};
        // Starts at the contract's first month with a payslip; qMax brings an unreadable month,
        // held as 0, back to January so that the index m - 1 stays valid.
        for (int m = qMax(sommes.PremierMois, 1); m <= 12; ++m)
            for (int i = 0; i < 8; ++i) {
                const TLigneExo &l = Lignes[i];
                // Lines of the global kind are passed over here, as are months in which no payslip
                // line matched.
                if (l.TypeEd == 2 || !sommes.Trouvees[i][m - 1])
                    continue;
                Currency s = sommes.Sommes[i][m - 1];
                // The order matters: multiplier first, then the zero test, because a small sum can
                // round to zero, and the sign last.
                if (l.Multiplicateur != 0)
                    s = MultiplierArrondi(s, l.Multiplicateur);
                if (l.ZeroEstNull && s == Currency())
                    continue;
                cellules[i][m - 1] = l.ValNegative ? -s : s;
                presentes[i][m - 1] = true;
            }
        for (int i = 0; i < 8; ++i) {
            Currency somme;
            bool unePresente = false;
            for (int m = 0; m < 12; ++m) {
                // Cells that were left out are zero, so they do not change the total; presentes
                // decides whether a total is written at all.
                somme += cellules[i][m];
                unePresente = unePresente || presentes[i][m];
            }
            // No "Brut abattu" in the year: the contract has seven lines.
            if (i == 1 && somme == Currency())
                continue;
            t.Append();
            EcrireIdentite(t, *ctts, p);
            // Code keeps the line's number even when the second one is left out, giving 1, 3, 4 up
            // to 8. Charger relies on this to find the last line under code 8.
            t.FieldByName(u"Code"_s)->SetAsInteger(i + 1);
            t.FieldByName(u"Libelle"_s)->SetAsString(Lignes[i].Libelle);
            for (int m = 0; m < 12; ++m)
                if (presentes[i][m])
                    t.FieldByName(u"ValP%1"_s.arg(m + 1))->SetAsCurrency(cellules[i][m]);
            // Without a single filled month the total stays empty instead of showing zero.
            if (unePresente && !Lignes[i].TotalSansObjet)
                t.FieldByName(u"ValTotal"_s)->SetAsCurrency(somme);
            t.Post();
        }
    }
}

// Each line's sum over the period of every selected contract: the server adds up each contract's
// rubriques (one grouped read of the period, the lines' rubriques only), each rubrique's sum then
// taken to four decimals and added to the lines that have the rubrique, the multiplier last.
QHash<qint64, std::array<Currency, 8>> SommesGlobales(const TParamsEdition &P, const TLignesExo &Lignes,
                                                      const TSelectionContrats &S)
{
    std::array<QList<std::pair<int, int>>, 8> plages;
    RequeteDocuments::TValeurs valeurs = S.Valeurs;
    QStringList conditions;
    QList<int> colonnes;
    for (int i = 0; i < 8; ++i) {
        // The ranges serve twice: in the query to limit what is read, then in the loop below to
        // share each rubrique among the lines.
        plages[i] = PlagesRubriques(Lignes[i].PlagesRubs);
        conditions << ConditionRubriques(plages[i], i, valeurs);
        // Several lines read the same column, so each is listed once. The exemption lines of
        // TEditionEtatExoAcre give 3, 6 and 8, while their second column, 3, is already there.
        for (int col : {Lignes[i].Element, Lignes[i].SecondElement})
            if (col != 0 && !colonnes.contains(col))
                colonnes << col;
    }
    QStringList sommes;
    for (int col : colonnes)
        sommes << u"Sum(LB_R_MT_%1) as LB_R_MT_%1"_s.arg(col);
    // Grouped by rubrique and not by line because one rubrique may feed several lines, as 2270
    // does for three lines of TEditionEtatExoAcre. A payslip has to start and end within the
    // period to count.
    auto q = RequeteDocuments::Ouvrir(
        P.BaseDossier(),
        u"select CTT_ID, RUB_ID, "_s + sommes.join(u", "_s) +
            u" from LIGNE_BULLETIN natural join BULLETIN where BUL_DATE_DEB between :DEB and :FIN and "
            "BUL_DATE_FIN between :DEB and :FIN and ("_s +
            conditions.join(u" or "_s) + u") and "_s + LignesDesContrats(S) + u" group by CTT_ID, RUB_ID"_s,
        valeurs);
    QHash<qint64, std::array<Currency, 8>> resultat;
    TField *ctt = q->FieldByName(u"CTT_ID"_s);
    TField *rubrique = q->FieldByName(u"RUB_ID"_s);
    // An entry of seconds stays null when the line has no second column; the loop tests for that.
    std::array<TField *, 8> elements{}, seconds{};
    for (int i = 0; i < 8; ++i) {
        elements[i] = q->FieldByName(u"LB_R_MT_%1"_s.arg(Lignes[i].Element));
        if (Lignes[i].SecondElement != 0)
            seconds[i] = q->FieldByName(u"LB_R_MT_%1"_s.arg(Lignes[i].SecondElement));
    }
    for (q->First(); !q->Eof(); q->Next()) {
        // The first access creates the contract's entry with eight zeros. A contract that has no
        // entry had none of the lines' rubriques in the period, which is what ChargerGlobale uses
        // to count the paid ones.
        std::array<Currency, 8> &s = resultat[ctt->AsLargeInt()];
        const int rub = rubrique->AsInteger();
        for (int i = 0; i < 8; ++i) {
            if (!DansPlages(plages[i], rub))
                continue;
            s[i] += Currency::FromDouble(elements[i]->AsFloat());
            if (seconds[i])
                s[i] += Currency::FromDouble(seconds[i]->AsFloat());
        }
    }
    return resultat;
}

void ChargerGlobale(TFormQRBase &Parent, const TLignesExo &Lignes, const TGenreExo &Genre, int ChampSmic,
                    int ChampCoeff)
{
    TParamsEdition &p = *Parent.Params();
    TDataSet &t = *Parent.GetKbmMemTable();
    const QDate deb = ToQDate(p.PeriodeDeb());
    const QDate fin = ToQDate(p.PeriodeFin());
    const TSelectionContrats selection =
        SelectionContrats(p, Genre.TypesExo, deb.toString(u"yyyyMMdd"_s), fin.toString(u"yyyyMMdd"_s));
    const QHash<qint64, std::array<Currency, 8>> toutes = SommesGlobales(p, Lignes, selection);
    // Coefficients of several months do not add up: the zone report leaves them out.
    const bool etalement = Genre.Zone && (deb.month() != fin.month() || deb.year() != fin.year());
    auto ctts = Contrats(p, selection);
    TField *cttId = ctts->FieldByName(u"CTT_ID"_s);
    // Counts the contracts with at least one payslip line read, which can be fewer than the rows
    // written.
    int payes = 0;
    for (ctts->First(); !ctts->Eof(); ctts->Next()) {
        // Every contract of the period has its row, its sums zero without lines.
        const auto trouve = toutes.constFind(cttId->AsLargeInt());
        if (trouve != toutes.cend())
            ++payes;
        const std::array<Currency, 8> sommes = trouve != toutes.cend() ? *trouve : std::array<Currency, 8>{};
        t.Append();
        EcrireIdentite(t, *ctts, p);
        for (int i = 0; i < 8; ++i) {
            const TLigneExo &l = Lignes[i];
            // Lines of the detailed kind have the establishment id as their Champ, so writing them
            // here would overwrite that field.
            if (l.TypeEd == 1)
                continue;
            // The multiplier applies to the finished sum, so it is rounded once and not for each
            // rubrique.
            const Currency s =
                l.Multiplicateur != 0 ? MultiplierArrondi(sommes[i], l.Multiplicateur) : sommes[i];
            // A skipped cell stays null and prints empty. For the Acre tables both field numbers
            // are -1, which matches no line.
            if ((l.ZeroEstNull && s == Currency()) ||
                (etalement && (l.Champ == ChampSmic || l.Champ == ChampCoeff)))
                continue;
            t.Fields(l.Champ)->SetAsCurrency(l.ValNegative ? -s : s);
        }
        t.Post();
    }
    if (auto *exo = dynamic_cast<TFormExo *>(&Parent))
        exo->NoterChargement(payes, exo->Manque());
}

// The rubriques of a line as a reader names them: "2561, 2577 à 2578".
QString NomsRubriques(const QString &Plages)
{
    QStringList noms;
    // Works on a copy of each item because replace changes the string it is called on.
    for (const QString &p : Plages.split(u';', Qt::SkipEmptyParts))
        noms << QString(p).replace(u':', u" à "_s);
    return noms.join(u", "_s);
}

QString LibFiltreEtTri(const TParamsEdition &P)
{
    // Joins the filter's wording and the sort's: a category filter with a descending sort by
    // service reads "Filtre sur catégories - Tri décroissant par service".
    const bool categ = P.Categories().PossedeFiltre();
    const bool service = P.ServicesEquipes().PossedeFiltre();
    const QString filtre = categ && service ? u"Filtre sur catégories et services/équipes"_s
                           : categ          ? u"Filtre sur catégories"_s
                           : service        ? u"Filtre sur services/équipes"_s
                                            : u"Aucun filtre"_s;
    const bool decroissant = P.OrdreTri() == TParamsEditionGen::otDecroissant;
    QString tri = u"Aucun tri"_s;
    if (P.CritereTri() == TParamsEditionGen::ctCategorie)
        tri = decroissant ? u"Tri décroissant par catégorie"_s : u"Trié par catégorie"_s;
    else if (P.CritereTri() == TParamsEditionGen::ctService)
        tri = decroissant ? u"Tri décroissant par service"_s : u"Trié par service"_s;
    return filtre + u" - "_s + tri;
}

// Gives the leading sort fields, where ":D" makes the field before it descending and leaves the
// others ascending. Charger adds the employee and contract, so a descending sort by category in
// the detailed table is "CttCateg:D;EtabMatricule;SalMatricule;CttId;Code".
QString Tri(const TParamsEdition &P)
{
    const bool decroissant = P.OrdreTri() == TParamsEditionGen::otDecroissant;
    switch (P.CritereTri()) {
    case TParamsEditionGen::ctCategorie:
        return decroissant ? u"CttCateg:D;EtabMatricule"_s : u"CttCateg;EtabMatricule"_s;
    case TParamsEditionGen::ctService:
        return decroissant ? u"CttService:D;EtabMatricule"_s : u"CttService;EtabMatricule"_s;
    case TParamsEditionGen::ctEtab:
        return decroissant ? u"EtabMatricule:D"_s : u"EtabMatricule"_s;
    default:
        return u"EtabMatricule"_s;
    }
}

// The whole load: the parent's kind from its class, the table built and filled, then sorted.
void Charger(TFormQRBase &Parent, const TLignesExo &Lignes, const QStringList &Detaillees,
             const QStringList &Globales, bool Acre)
{
    const QString classe = Parent.ClassName();
    TGenreExo genre;
    genre.Detaillee = Detaillees.contains(classe);
    // An unknown class is refused before the table is touched, since neither layout could be
    // chosen for it.
    if (!genre.Detaillee && !Globales.contains(classe))
        throw EQELException(classe + u".Charger()"_s,
                            u"L'édition demandeuse des données pour la réduction générale est inconnue"_s);
    genre.Zone = !Acre && classe.startsWith(u"TFormExoZrrZrdZfu"_s);
    genre.TypesExo = TypesExoForm(classe);
    if (genre.Detaillee) {
        Parent.ChargerStructure(TableDetaillee());
        ChargerDetaillee(Parent, Lignes, genre);
    } else {
        Parent.ChargerStructure(Acre ? TableGlobaleAcre() : TableGlobaleReduc());
        // The ACRE table has no coefficient to withhold, so -1 is passed for both fields.
        ChargerGlobale(Parent, Lignes, genre, Acre ? -1 : TEditionExo::cegSMICPourCoeff,
                       Acre ? -1 : TEditionExo::cegCoefficient);
    }
    TDataSet &t = *Parent.GetKbmMemTable();
    if (t.IsEmpty())
        throw ERienAImprimerException(QString());
    // Contracts printed but no amount of the last line (the reduction or exemption itself) on any of
    // their payslips: the report says so rather than leave its cells empty unsaid.
    if (auto *exo = dynamic_cast<TFormExo *>(&Parent)) {
        // The reductions leave a zero on their last line empty, so contracts whose reduction sums
        // to zero count as having no amount.
        const TLigneExo &derniere = Lignes[7];
        bool montant = false;
        for (t.First(); !t.Eof() && !montant; t.Next())
            if (genre.Detaillee) {
                // Code 8 is the row of Lignes[7], as ChargerDetaillee writes i + 1.
                if (t.FieldByName(u"Code"_s)->AsInteger() == 8)
                    for (int m = 1; m <= 12 && !montant; ++m)
                        montant = !t.FieldByName(u"ValP%1"_s.arg(m))->IsNull();
            } else
                montant = !t.Fields(derniere.Champ)->IsNull();
        // An empty text clears the message of an earlier load.
        exo->NoterChargement(
            exo->ContratsPayes(),
            montant ? QString()
                    : u"Aucun montant \"%1\" (rubriques %2) sur les bulletins %3 : ses cellules "
                      "restent vides."_s.arg(derniere.Libelle, NomsRubriques(derniere.PlagesRubs),
                                             genre.Detaillee ? u"de l'année"_s : u"de la période"_s));
    }
    // Sorting comes after filling, and Code is the last key so that a contract's lines stay
    // together in their defined order.
    t.SortOn(Tri(*Parent.Params()) + u";SalMatricule;CttId"_s + (genre.Detaillee ? u";Code"_s : QString()));
    // The search for an amount moved the cursor, so it goes back to the first row for printing.
    t.First();
}

// Called by both edition constructors. Their methods use the parent without testing it, so a null
// one has to stop the construction here.
void VerifierParent(TFormQRBase *Parent, const QString &NomClasse)
{
    if (!Parent)
        throw EQELException(NomClasse + u".Create()"_s, u"La classe parente doit être assignée"_s);
}

// Lines 1 to 5, shared by the four reductions.
TEditionExo::TPropsLignes LignesCommunes()
{
    using E = TEditionExo;
    // The values are, in order, the label, the global field, the rubriques, the amount column and
    // the kind. The last three entries are left for LignesFinales.
    E::TPropsLignes p;
    p[0] = {u"Brut"_s, E::cegBrut, u"2000"_s, 3, E::teIndeterminee};
    p[1] = {u"Brut abattu"_s, E::cegEtabId, u"2010"_s, 3, E::teDetaillee};
    p[2] = {u"Total charges patronales"_s, E::cegEtabId, u"5000"_s, 6, E::teDetaillee};
    p[3] = {u"Salaire versé"_s, E::cegSalaireVerse, u"7562"_s, 6, E::teIndeterminee};
    p[4] = {u"Salaire habituel"_s, E::cegSalaireHabituel, u"7561"_s, 9, E::teIndeterminee};
    return p;
}

// Replaces the whole of P: the five shared lines first, then the three that differ from one
// reduction to another. TotalSansObjet applies to the SMIC and coefficient lines but not to the
// reduction, whose total is kept.
void LignesFinales(TEditionExo::TPropsLignes &P, const QString &RubsSmic, int ColSmic,
                   TEditionExo::TChampEdGlob ChampCoeff, const QString &RubsCoeff, int ColCoeff,
                   const QString &RubsReduc, bool TotalSansObjet = false)
{
    using E = TEditionExo;
    P = LignesCommunes();
    P[5] = {u"SMIC pour coeff."_s, E::cegSMICPourCoeff, RubsSmic, ColSmic, E::teIndeterminee, false, false,
            TotalSansObjet};
    P[6] = {u"Coefficient"_s,  ChampCoeff, RubsCoeff, ColCoeff,
            E::teIndeterminee, false,      false,     TotalSansObjet};
    // The two flags leave a zero reduction empty and turn its sign round: a sum of -120.50 is
    // stored as 120.50.
    P[7] = {u"Réduction"_s, E::cegReduction, RubsReduc, 6, E::teIndeterminee, true, true};
}

} // namespace

// --- TEditionExo

TEditionExo::TEditionExo(TFormQRBase *Parent, const QString &NomClasse)
    : FParent(Parent)
{
    VerifierParent(Parent, NomClasse);
}

TEditionExo::~TEditionExo() = default;

// Asks the derived class for its lines and copies them into the form shared with the ACRE edition.
// The leading :: is needed because this method hides the function of the same name.
void TEditionExo::Charger()
{
    TPropsLignes props;
    ObtenirPropsLignes(props);
    TLignesExo lignes;
    for (int i = 0; i < 8; ++i) {
        const TPropsLigne &p = props[i];
        // Filled by position, so the values have to follow the order of TLigneExo; the multiplier
        // and the second column keep their zero, meaning none.
        lignes[i] = {p.Libelle, p.Champ,       p.PlagesRubs,  p.Element,
                     p.TypeEd,  p.ZeroEstNull, p.ValNegative, p.TotalSansObjet};
    }
    ::Charger(*FParent, lignes, ClassesDetaillees(), ClassesGlobales(), false);
}

QString TEditionExo::ObtenirLibFiltreEtTri() const
{
    return LibFiltreEtTri(*FParent->Params());
}

// Rubrique 2561 serves twice: its column 8 is the coefficient and its column 6 belongs to the
// reduction. Likewise 7561 gives the SMIC in column 6 and the usual salary in column 9.
void TEditionReducGene::ObtenirPropsLignes(TPropsLignes &Props) const
{
    LignesFinales(Props, u"7561"_s, 6, cegCoefficient, u"2561"_s, 8, u"2561;2571;2577:2578;2563;2573"_s);
}

// The SMIC and the coefficient both come from rubrique 7560, in columns 9 and 10.
void TEditionReducADF::ObtenirPropsLignes(TPropsLignes &Props) const
{
    LignesFinales(Props, u"7560"_s, 9, cegCoefficient, u"7560"_s, 10, u"2556;2557;2558;2559"_s);
}

// The coefficient goes to the four-decimal field, so the global form has to be defined with
// Coefficient4Dec for the column to show it.
void TEditionReducLODEOM::ObtenirPropsLignes(TPropsLignes &Props) const
{
    LignesFinales(Props, u"7561"_s, 6, cegCoefficient4Dec, u"7463;7464"_s, 9,
                  u"2460;2461;2462;2463;2465;2466;2467;2468;2469;2470;2471"_s);
}

// The final argument removes the yearly total from the SMIC and coefficient lines. The
// coefficient's four rubriques also appear in the reduction's list, which reads another column.
void TEditionReducZrrZrdZfu::ObtenirPropsLignes(TPropsLignes &Props) const
{
    LignesFinales(Props, u"7561"_s, 6, cegCoefficient, u"2473;2480;2513;2517"_s, 8,
                  u"2473;2474;2475;2476;2480;2481;2482;2483;2513;2517"_s, true);
}

// --- TEditionEtatExoAcre

TEditionEtatExoAcre::TEditionEtatExoAcre(TFormQRBase *Parent)
    : FParent(Parent)
{
    VerifierParent(Parent, u"TEditionEtatExoAcre"_s);
}

// Three lines read rubrique 2270: the employer's part in column 6, the employee's in column 3, and
// the total as the sum of both. With -300 and -50 the sign change gives 300, 50 and 350. The two
// ceiling lines share rubrique 2200, the second taking 0.75 of it: 3000 becomes 2250.
const TEditionEtatExoAcre::TPropsLignes &TEditionEtatExoAcre::PropsLignes()
{
    static const TPropsLignes p{{
        {u"Brut"_s, cegBrut, u"2000"_s, 3},
        {u"Brut abattu"_s, cegBrutAbattu, u"2010"_s, 3},
        {u"Total charges patronales"_s, cegEtabId, u"5000"_s, 6, teDetaillee},
        {u"Plafond"_s, cegPlafond, u"2200"_s, 8},
        {u"Plafond 75%"_s, ceg75PPlafond, u"2200"_s, 8, teIndeterminee, false, false, false, 0.75},
        {u"Exonération totale"_s, cegExoTotale, u"2270"_s, 6, teIndeterminee, false, true, false, 0, 3},
        {u"Exonération patronale"_s, cegExoPat, u"2270"_s, 6, teIndeterminee, false, true},
        {u"Exonération salariale"_s, cegExoSal, u"2270"_s, 3, teIndeterminee, false, true},
    }};
    return p;
}

// Unlike TEditionExo::Charger, this also passes on the multiplier and the second column, which the
// ACRE lines use, and it gives its own pair of form names.
void TEditionEtatExoAcre::Charger()
{
    TLignesExo lignes;
    for (int i = 0; i < 8; ++i) {
        const TPropsLigne &p = PropsLignes()[i];
        lignes[i] = {p.Libelle,     p.Champ,       p.PlagesRubs,     p.Element,        p.TypeEd,
                     p.ZeroEstNull, p.ValNegative, p.TotalSansObjet, p.Multiplicateur, p.SecondElement};
    }
    ::Charger(*FParent, lignes, {u"TFormEtatExoAcreDetaillee"_s}, {u"TFormEtatExoAcreGlobale"_s}, true);
}

QString TEditionEtatExoAcre::ObtenirLibFiltreEtTri() const
{
    return LibFiltreEtTri(*FParent->Params());
}

// --- forms

namespace {

// A column's title and the table field it prints. Both point to string literals, which last as
// long as the program, so copying the struct is enough.
struct TColonne
{
    const char16_t *Titre;
    const char16_t *Champ;
};

// The amounts start here, just after the first names, which begin at 68 and end at 103.
constexpr double XNombres = 105;

// The display mask of a global table's amount, known before the table is built.
QString MasqueGlobal(const QString &Champ)
{
    // These masks have to stay the same as those of the table definitions, or the report and its
    // table would show different decimals.
    return Champ == u"Coefficient"_s       ? u"0.000"_s
           : Champ == u"Coefficient4Dec"_s ? u"0.0000"_s
                                           : u"#,##0.00"_s;
}
constexpr double XMois = 37;
// Twelve months and the total make thirteen columns, ending at 37 + 13 x 18.4 = 276.2. Widening a
// month widens the line by thirteen times as much.
constexpr double LargeurMois = 18.4;

} // namespace

TFormExo::TFormExo(const TDefFormExo &Def)
    : FDef(Def)
{
    FEtat.SetPaysage(true);
    FEtat.SetMarge(10);
    // Has to come first: ConstruireGlobale puts a prefix on the last element of the page footer,
    // which this call creates.
    ConstruireEntete();
    if (FDef.Globale)
        ConstruireGlobale();
    else
        ConstruireDetaillee();
}

void TFormExo::ConstruireEntete()
{
    TEtatBandes &e = FEtat;
    const double l = e.LargeurImprimable();
    TBandeEtat &titre = e.BandeTitre();
    titre.Hauteur = 20;
    // Shows the report's title as QuickRepBeforePrint sets it, so no text is given here.
    titre.Ajouter(TElementEtat::TitreEtat, 0, 0, l, Police(14), Qt::AlignHCenter).Couleur = Orange;
    TElementEtat *a = &titre.AjouterLibelle(QString(), 0, 7, l, Police(10), Qt::AlignHCenter);
    TElementEtat *b = &titre.AjouterLibelle(QString(), 0, 12, l, Police(10), Qt::AlignHCenter);
    a->Couleur = Bleu;
    b->Couleur = Bleu;
    // Global: filter then period; detailed: year then filter.
    FLabelFiltreTri = FDef.Globale ? a : b;
    FLabelPeriode = FDef.Globale ? b : a;

    // The closures keep this pointer and read the row current at the time of printing, so the
    // form's table has to remain the same object.
    TDataSet *table = GetKbmMemTable();
    const auto texte = [table](const QString &Champ) { return Texte(*table, Champ); };
    TBandeEtat &entete = e.EnteteDePage();
    entete.Hauteur = 24;
    entete.TraitBas = Filet;
    FLabelDossier = &entete.AjouterLibelle(QString(), 0, 0, 100, Police(10, true));
    FLabelDossier->Couleur = Bleu;
    // The address is read when the page header prints, so it is that of the establishment whose
    // rows start the page.
    const std::function<QString()> adresse[] = {
        [texte] { return texte(u"EtabLibelle"_s); },
        [texte] { return texte(u"EtabAdresse"_s); },
        [texte] { return texte(u"EtabCpltAdresse"_s); },
        [texte] { return texte(u"EtabCodePostal"_s) + u" "_s + texte(u"EtabVille"_s); },
        [texte] { return u"SIRET : "_s + texte(u"EtabSIRET"_s); },
    };
    for (int i = 0; i < 5; ++i)
        entete.AjouterExpression(adresse[i], l - 120, i * 4.5, 120, Police(8.5, i == 0), Qt::AlignRight)
            .Couleur = Corps;
    AjouterPiedDePage(e, 0, 8);
}

void TFormExo::ConstruireGlobale()
{
    TEtatBandes &e = FEtat;
    const double l = e.LargeurImprimable();
    const QFont corps = Police(8);
    const QFont gras = Police(8, true);
    static const TColonne reduc[] = {{u"Brut", u"Brut"},
                                     {u"Salaire versé", u"SalaireVerse"},
                                     {u"Salaire Habituel", u"SalaireHabituel"},
                                     {u"SMIC pour Coefficient", u"SMICPourCoeff"},
                                     {u"Coefficient", u"Coefficient"},
                                     {u"Réduction", u"Reduction"}};
    static const TColonne acre[] = {{u"Brut", u"Brut"},
                                    {u"Brut Abattu", u"BrutAbattu"},
                                    {u"Plafond", u"Plafond"},
                                    {u"75% du Plafond", u"75PPlafond"},
                                    {u"Exo. Patronale", u"ExoPat"},
                                    {u"Exo. Salarial", u"ExoSal"},
                                    {u"Exo. Totale", u"ExoTotale"}};
    // A copy, so that the coefficient's field can be replaced below without changing the static
    // list for later forms.
    std::vector<TColonne> colonnes;
    if (FDef.Acre)
        colonnes.assign(std::begin(acre), std::end(acre));
    else
        colonnes.assign(std::begin(reduc), std::end(reduc));
    // Index 4 is the coefficient in the reductions' list. In the ACRE list it is the employer's
    // exemption, so the two options cannot be combined.
    if (FDef.Coefficient4Dec)
        colonnes[4].Champ = u"Coefficient4Dec";
    // The columns share what is left to the right of XNombres, six for the reductions and seven
    // for ACRE, so adding one narrows them all.
    const double largeur = (l - XNombres) / double(colonnes.size());
    const auto x = [largeur](size_t I) { return XNombres + double(I) * largeur; };

    // Establishment: a page each; its column titles.
    TGroupeEtat &etab = e.AjouterGroupe(u"QRGroupEtab"_s, u"EtabId"_s);
    // A page for each establishment also keeps the address in the page header true for all the
    // rows below it.
    etab.NouvellePage = true;
    etab.Entete.Hauteur = 9;
    etab.Entete.Couleur = FondEntete;
    etab.Entete.TraitBas = Filet;
    // A long title ("SMIC pour Coefficient") reads whole in a smaller size rather than cut.
    const auto titre = [&](const QString &Texte, double X, double Largeur, Qt::Alignment A) {
        TElementEtat &t = etab.Entete.AjouterLibelle(Texte, X, 2.5, Largeur, gras, A);
        t.Couleur = Bleu;
        ReduireALaLargeur(t);
    };
    titre(u"Matricule"_s, 1, 20, Qt::AlignLeft);
    titre(u"Nom"_s, 22, 45, Qt::AlignLeft);
    titre(u"Prénom"_s, 68, 35, Qt::AlignLeft);
    for (size_t i = 0; i < colonnes.size(); ++i)
        titre(QString::fromUtf16(colonnes[i].Titre), x(i), largeur - 1, Qt::AlignRight);
    etab.Pied.Hauteur = 2;

    TBandeEtat &detail = e.Detail();
    detail.Hauteur = 5;
    detail.AjouterDonnee(u"SalMatricule"_s, 1, 0.8, 20, corps).Couleur = Corps;
    detail.AjouterDonnee(u"SalNom"_s, 22, 0.8, 45, corps).Couleur = Corps;
    detail.AjouterDonnee(u"SalPrenom"_s, 68, 0.8, 35, corps).Couleur = Corps;
    for (size_t i = 0; i < colonnes.size(); ++i) {
        const QString champ = QString::fromUtf16(colonnes[i].Champ);
        detail.AjouterDonnee(champ, x(i), 0.8, largeur - 1, corps, Qt::AlignRight, MasqueGlobal(champ))
            .Couleur = Corps;
    }
    // The colour is set on every row, white included, because the band keeps the one it was last
    // given. The first row is number 1 and prints white.
    if (FDef.Alterner)
        detail.AvantImpression = [this](TBandeEtat &B, bool &) {
            ++FNumLigne;
            B.Couleur = FNumLigne % 2 == 0 ? QColor(235, 242, 250) : QColor(Qt::white);
        };

    TBandeEtat &resume = e.Resume();
    resume.Hauteur = 7;
    resume.TraitHaut = Filet;
    // The employees paid in the period: a contract of the period whose payslip is missing or in error
    // has its row, but it is no employee paid.
    TElementEtat &compte = resume.AjouterExpression(
        [this] { return u"  Total des %1 employés"_s.arg(FContratsPayes); }, 1, 1.5, 60, gras);
    compte.Couleur = Bleu;
    resume.AjouterLibelle(u"Total Exonérations"_s, 62, 1.5, 40, gras).Couleur = Bleu;
    // Amounts alone are totalled here; the coefficients and ceilings have no sum.
    const QStringList sommes =
        FDef.Acre ? QStringList{u"ExoTotale"_s, u"ExoSal"_s, u"ExoPat"_s} : QStringList{u"Reduction"_s};
    for (const QString &champ : sommes)
        for (size_t i = 0; i < colonnes.size(); ++i)
            if (champ == QString::fromUtf16(colonnes[i].Champ)) {
                // Placed by searching for the field's column, so the sum stays under its figures
                // if the columns change order.
                TElementEtat &s = resume.AjouterSomme(champ, x(i), 1.5, largeur - 1, gras,
                                                      MasqueGlobal(champ), Qt::AlignRight);
                s.Couleur = Bleu;
                s.Prefixe.clear();
            }
    // Called once the summary has its height, which AjouterManque records as the height without a
    // message.
    AjouterManque(resume, 7);
    // The page number after "Page ".
    e.PiedDePage().Elements().back()->Prefixe = u"Page "_s;
}

// Adds the missing-amount message to the summary at height Y. It takes over the band's
// AvantImpression, so a hook set earlier on that band would be lost.
void TFormExo::AjouterManque(TBandeEtat &Resume, double Y)
{
    const double l = FEtat.LargeurImprimable();
    Resume.AjouterExpression([this] { return FManque; }, 1, Y, l - 2, Police(8)).Couleur = Corps;
    // Kept apart because the hook changes the band's height: after a run with a message, the band
    // has to be able to shrink back.
    const double hauteur = Resume.Hauteur;
    Resume.AvantImpression = [this, hauteur, Y](TBandeEtat &B, bool &Imprimer) {
        // With a message the global summary grows from 7 to 12 and the detailed one from 0 to 7.
        B.Hauteur = FManque.isEmpty() ? hauteur : Y + 5;
        // A summary without height or message is not printed, and one already refused by the
        // caller stays refused.
        Imprimer = Imprimer && (hauteur > 0 || !FManque.isEmpty());
    };
}

// Sets both values together. The loader gives the count and Charger the message, so each passes
// the other's current value back to keep it.
void TFormExo::NoterChargement(int ContratsPayes, const QString &Manque)
{
    FContratsPayes = ContratsPayes;
    FManque = Manque;
}

void TFormExo::ConstruireDetaillee()
{
    TEtatBandes &e = FEtat;
    const QFont corps = Police(7.5);
    const QFont gras = Police(7.5, true);
    TDataSet *table = GetKbmMemTable();
    const auto texte = [table](const QString &Champ) { return Texte(*table, Champ); };

    // Contract: a page each, the employee named, the months' titles below.
    TGroupeEtat &ctt = e.AjouterGroupe(u"QRGroup"_s, u"CttId"_s);
    // One contract a page, which the group can follow because Charger sorts the contract's rows
    // together.
    ctt.NouvellePage = true;
    ctt.Entete.Hauteur = 6;
    ctt.Entete
        .AjouterExpression(
            [texte] {
                return u"  "_s + texte(u"SalMatricule"_s) + u" - "_s + texte(u"SalPrenom"_s) + u" "_s +
                       texte(u"SalNom"_s);
            },
            0, 1, 200, Police(9, true))
        .Couleur = Bleu;
    // A child band of the header, so the months' titles follow the employee's name wherever it
    // prints.
    TBandeEtat &mois = ctt.Entete.Enfant();
    mois.Hauteur = 6;
    mois.Couleur = FondEntete;
    mois.TraitBas = Filet;
    for (int m = 1; m <= 12; ++m)
        mois.AjouterLibelle(TUtilsEditionsCP::NomMois(m), XMois + (m - 1) * LargeurMois, 1, LargeurMois - 0.5,
                            gras, Qt::AlignRight)
            .Couleur = Bleu;
    mois.AjouterLibelle(u"Total"_s, XMois + 12 * LargeurMois, 1, LargeurMois - 0.5, gras, Qt::AlignRight)
        .Couleur = Bleu;
    ctt.Pied.Hauteur = 2;

    TBandeEtat &detail = e.Detail();
    detail.Hauteur = 4.5;
    detail.AjouterDonnee(u"Libelle"_s, 1, 0.5, XMois - 2, corps).Couleur = Corps;
    // The thirteenth column is the yearly total, in bold and fed by ValTotal.
    for (int m = 1; m <= 13; ++m) {
        const QString champ = m <= 12 ? u"ValP%1"_s.arg(m) : u"ValTotal"_s;
        detail
            .AjouterDonnee(champ, XMois + (m - 1) * LargeurMois, 0.5, LargeurMois - 0.5,
                           m <= 12 ? corps : gras, Qt::AlignRight, u"0.00##"_s)
            .Couleur = Corps;
    }
    TBandeEtat &resume = e.Resume();
    // With no height of its own, this summary appears only when there is a message to show.
    resume.Hauteur = 0;
    AjouterManque(resume, 2);
}

// Fills in the texts that depend on the parameters. It runs for each print, so a form used again
// with other parameters does not keep the former labels.
void TFormExo::QuickRepBeforePrint(bool &PrintReport)
{
    TFormQRBase::QuickRepBeforePrint(PrintReport);
    FEtat.Titre = QString::fromUtf16(FDef.Titre);
    // Starting again from zero keeps the alternating colours the same from one run to the next.
    FNumLigne = 0;
    // What follows reads the parameters; without them the labels keep their texts.
    if (!FParams)
        return;
    FLabelDossier->Texte = FParams->Infos().Dossier.Code;
    FLabelFiltreTri->Texte = ObtenirLibFiltreEtTri();
    if (FDef.Globale)
        FLabelPeriode->Texte = u"Pour la période du "_s +
                               ToQDate(FParams->PeriodeDeb()).toString(u"dd/MM/yyyy"_s) + u" au "_s +
                               ToQDate(FParams->PeriodeFin()).toString(u"dd/MM/yyyy"_s);
    else
        FLabelPeriode->Texte = u"Pour l'année "_s + QString::number(ToQDate(FParams->PeriodeFin()).year());
    // Replaces the fixed title, for instance with "Exonération ZRR globale". This comes after the
    // FParams test because TypeExo queries the database through it.
    if (FDef.Zone)
        FEtat.Titre = u"Exonération "_s + TypeExo() + (FDef.Globale ? u" globale"_s : u" détaillée"_s);
    // The first footer element takes the Cabinet's RaisonSociale; the last one holds the page
    // number.
    if (!FEtat.PiedDePage().Elements().empty())
        FEtat.PiedDePage().Elements().front()->Texte = FParams->Infos().Cabinet.RaisonSociale;
}

// Finds the zone's name from the contracts themselves: one exemption type is read and names the
// whole report. The whole calendar year of the period's end is searched, even for a global report
// over a shorter period.
QString TFormExo::TypeExo() const
{
    const QString annee = u"%1"_s.arg(ToQDate(FParams->PeriodeFin()).year(), 4, 10, QLatin1Char('0'));
    const TSelectionContrats s = SelectionContrats(*FParams, TypesZone, annee + u"0101"_s, annee + u"1231"_s);
    const QString type = RequeteDocuments::Lire(
        FParams->BaseDossier(),
        u"select CTT_TYPE_EXO from CONTRAT natural join ETABLISSEMENT where "_s + s.Condition, s.Valeurs);
    // An empty or non-numeric type converts to 0 and gives an empty name, like any type not
    // listed.
    switch (type.trimmed().toInt()) {
    // Two contract types share this name, so the title does not tell them apart.
    case 19:
    case 52:
        return u"ZRR"_s;
    case 27:
        return u"ZFU"_s;
    case 54:
        return u"ZRD"_s;
    default:
        return QString();
    }
}
