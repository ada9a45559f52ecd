/*
 * Registers a component whose methods each produce one PDF report, from the dossier's database
 * session or from an outside file. A report function unpacks its arguments by position, puts
 * header lines and tables into a TDocumentPdf, and saves it as its last step, so an error raised
 * earlier leaves no file. The dossier session must be connected before the reports that read it;
 * the common one only supplies labels and may be absent. EnregistrerEditionPaie ties each method
 * name and signature to its function, and the signature's order must match the positions that
 * function reads.
 */
#include "suite/dsn/metier/EditionPaie.h"

#include "base/QELFormater.h"
#include "suite/dsn/metier/BaseDsn.h"
#include "suite/dsn/metier/DocumentPdf.h"
#include "suite/dsn/metier/LectureEditions.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <array>
#include <stdexcept>

using namespace Qt::StringLiterals;

// The report component: every report is a title, the firm, the dossier's establishment and the period,
// then its data as tables read from the dossier's DSN base (one table per record kind, named as the
// kind in capitals, one column per stored property, as the data-access component keeps them).

namespace {

using TArguments = std::span<TValeurNet>;

[[noreturn]] void Erreur(const QString &Message)
{
    throw std::runtime_error(Message.toStdString());
}

// Owns both sessions by value. TBaseDsn cannot be copied, so neither can this object, and the
// report functions take it by reference.
class TEditionPaie : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;

    // The common base. LibellesNorme is its only reader and tests the connection itself, because
    // labels are optional.
    TBaseDsn Standard;
    TBaseDsn Dossier;
    QString CabinetRs;
    QString RepertoireMqt;

    // The reports reach the dossier through this method rather than through the member, so that a
    // report asked for before the connection, or after InitialiserDossierJet closed it, fails with
    // a clear message.
    TBaseDsn &Base()
    {
        if (!Dossier.Connectee())
            Erreur(u"La base DSN du dossier n'est pas connectée au composant d'éditions"_s);
        return Dossier;
    }
};

TEditionPaie &Edition(TObjetNet &Objet)
{
    // The cast is not checked: it holds because the constructor registered for this type creates
    // TEditionPaie objects.
    return static_cast<TEditionPaie &>(Objet);
}

// The amount in force of a triple X / XCalc / XSaisi: the entered amount when there is one.
QString Effectif(const QString &Alias, const QString &Propriete)
{
    return u"IF(NULLIF(TRIM(%1.`%2Saisi`), '') IS NULL, %1.`%2Calc`, "
           "REPLACE(REPLACE(TRIM(%1.`%2Saisi`), ' ', ''), ',', '.') + 0)"_s.arg(Alias, Propriete);
}

// Works only in a query that gives the employee table the alias s. CONCAT_WS skips NULL parts, so
// a LEFT JOIN that found no employee gives an empty text rather than NULL, which is why NomVerse
// tests for an empty text.
const QString NomSalarie = u"TRIM(CONCAT_WS(' ', s.`NomFam`, s.`Prenom`))"_s;

// The employee of a payment (alias V): the employee record's name, else the name the declaration
// declares for the payment's contract (a declaration built from the payroll refers to its contracts
// and employees by their payroll ids, without employee records).
QString NomVerse(const QString &V)
{
    // The surrounding query must join the employee under alias s, and the row at alias V must have
    // `DsnId` and `ContratId`. LIMIT 1 keeps the subquery to one value when several employee rows
    // match, taking the lowest `Id`. The final empty text stands in when neither source has a
    // name, so that the cell and the sort on it never meet a NULL.
    return u"COALESCE(NULLIF(%1, ''), (SELECT TRIM(CONCAT_WS(' ', ds.`NomFam`, ds.`Prenom`)) FROM "
           "`DECLARATIONCONTRAT` dcv JOIN `DECLARATIONSALARIE` ds ON ds.`DsnId` = dcv.`DsnId` AND "
           "ds.`SalarieId` = dcv.`SalarieId` WHERE dcv.`DsnId` = %2.`DsnId` AND dcv.`ContratId` = "
           "%2.`ContratId` ORDER BY ds.`Id` LIMIT 1), '')"_s.arg(NomSalarie, V);
}

// How a column's stored text is shown.
// fmPeriode: two dates joined by " - ".
enum TFormat { fmTexte, fmMontant, fmNombre, fmDate, fmMois, fmPeriode };

// Filled by position in the column lists below, so the order of the fields matters: {u"Type"_s,
// fmTexte, rubric} sets the third one. The defaults let a plain text column be written with its
// heading alone.
struct TColonne
{
    QString Entete;
    TFormat Format = fmTexte;
    // A code of one of the norm's value lists (its rubric, as "S21.G00.51.011"): shown with its label.
    QString ListeNorme = {};
    // Label by code, filled by Synthese just before the table is read. While it is empty, the
    // column is shown in its Format.
    QHash<QString, QString> Libelles = {};
};

// An amount as the payroll's other reports print it ("1 234,56"); the blank between digit groups is a
// non-breaking one, so that a narrow column wraps its header rather than an amount.
QString Montant(double Valeur)
{
    QString texte = QELFormater::Nombre(Valeur, atcMonnetaire);
    // A tiny negative value, such as the residue of amounts that cancel out in floating point,
    // rounds to zero but would keep its minus sign.
    if (texte == u"-0,00"_s)
        texte = u"0,00"_s;
    return texte.replace(u' ', QChar(0x00A0));
}

QString Formater(const QString &Texte, TFormat Format)
{
    const QString t = Texte.trimmed();
    switch (Format) {
    case fmMontant:
        // A missing amount stays blank, which keeps it distinct from an amount of zero, shown as
        // "0,00".
        return t.isEmpty() ? QString() : Montant(t.toDouble());
    case fmNombre:
        // The 'g' format with ten significant digits drops useless zeros: a stored "7.5000" is
        // shown as "7,5".
        return t.isEmpty() ? QString() : QString::number(t.toDouble(), 'g', 10).replace(u'.', u',');
    case fmDate:
        // Only the first eight characters count, so a time after the date is ignored: "20240131"
        // becomes "31/01/2024". A text whose first eight characters are not a number, such as
        // "2024-01-31", or are all zeros, is returned unchanged.
        if (t.size() >= 8 && t.left(8).toLongLong() > 0)
            return u"%1/%2/%3"_s.arg(t.mid(6, 2), t.mid(4, 2), t.left(4));
        return t;
    case fmMois:
        // Six characters are enough, so both a month "202401" and a full date "20240115" give
        // "01/2024".
        if (t.size() >= 6 && t.left(6).toLongLong() > 0)
            return u"%1/%2"_s.arg(t.mid(4, 2), t.left(4));
        return t;
    case fmPeriode: {
        // The queries join the two dates with CONCAT_WS, which leaves out a NULL one together with
        // its separator. The list then holds a single date, which is shown alone: "20240101 -
        // 20240131" gives "01/01/2024 - 31/01/2024", and "20240101" gives "01/01/2024".
        QStringList dates = t.split(u" - "_s);
        for (QString &d : dates)
            d = Formater(d, fmDate);
        return dates.join(u" - "_s);
    }
    case fmTexte:
        break;
    }
    return Texte;
}

// The rows of a query as a table, each column shown in its format; with Total, a last row sums the
// amount columns.
void TableauRequete(TDocumentPdf &Document, TBaseDsn &Base, const QList<TColonne> &Colonnes,
                    const QString &Requete, bool Total = false)
{
    // Columns are matched to the SELECT list by position only, so a column added to a query needs
    // its TColonne at the same place. All the rows are held in memory until the document is
    // painted.
    const QList<QStringList> lignes = Base.Lire(Requete);
    QStringList entetes;
    QList<int> droite;
    for (qsizetype c = 0; c < Colonnes.size(); ++c) {
        entetes << Colonnes[c].Entete;
        if (Colonnes[c].Format == fmMontant || Colonnes[c].Format == fmNombre)
            droite << int(c);
    }
    QList<QStringList> cellules;
    QList<double> sommes(Colonnes.size(), 0.0);
    for (const QStringList &ligne : lignes) {
        QStringList affichees;
        for (qsizetype c = 0; c < Colonnes.size(); ++c) {
            // A code found among the labels is shown as code, dash and label, and the column's
            // format is not applied. A code without a label falls through to the format, as does
            // every value of a column that has no labels.
            const QString code = ligne.value(c).trimmed();
            const auto libelle = Colonnes[c].Libelles.constFind(code);
            affichees << (libelle == Colonnes[c].Libelles.cend()
                              ? Formater(ligne.value(c), Colonnes[c].Format)
                              : code + u" - "_s + *libelle);
            if (Colonnes[c].Format == fmMontant)
                sommes[c] += ligne.value(c).toDouble();
        }
        cellules << affichees;
    }
    // No total is added to an empty result: a lone total row would keep Tableau from printing its
    // message for an empty selection.
    if (Total && !cellules.isEmpty()) {
        QStringList total;
        // Only amounts are summed; number columns such as rates stay blank on this row, because
        // their sum means nothing.
        for (qsizetype c = 0; c < Colonnes.size(); ++c)
            total << (Colonnes[c].Format == fmMontant ? Montant(sommes[c]) : QString());
        // Replaces whatever the first column held, so a table with a total must not start with an
        // amount column.
        total[0] = u"Total"_s;
        cellules << total;
    }
    Document.Tableau(entetes, cellules, droite);
}

// Texts that enter a statement: dates are digits, a fund type a number, the rest goes through the
// session's escaping.
QString DateArgument(const QString &Texte, const QString &Nom)
{
    // An empty text is accepted and means that this end of the span is open. Anything else must be
    // eight characters that read as a number, so "2024-01" is refused by its length and "2024-1-1"
    // by the conversion.
    const QString t = Texte.trimmed();
    bool ok = t.isEmpty();
    if (!ok && t.size() == 8)
        t.toLongLong(&ok);
    if (!ok)
        Erreur(u"%1 : date \"%2\" invalide, AAAAMMJJ attendu"_s.arg(Nom, Texte));
    return t;
}

int TypeCaisseArgument(const QString &Texte)
{
    bool ok = false;
    // Leading zeros are accepted, so "01" and "1" are the same type. Returning an int, not the
    // text, means that what goes into the queries is a number.
    const int type = Texte.trimmed().toInt(&ok);
    if (!ok || type < 1 || type > 22)
        Erreur(u"Type de caisse \"%1\" inconnu"_s.arg(Texte));
    return type;
}

// The dossier's funds of a type, named in the report's header.
void LigneCaisses(TEditionPaie &E, TDocumentPdf &Document, int Type)
{
    // The stored type is cast to a number because it may carry a leading zero that the int
    // argument has lost. DISTINCT prints a label once when several funds share it, and blank
    // labels are dropped.
    QStringList libelles;
    for (const QStringList &l :
         E.Base().Lire(u"SELECT DISTINCT `Libelle` FROM `CAISSE` WHERE CAST(`TypeCaisse` AS "
                       "UNSIGNED) = %1 ORDER BY `Libelle`"_s.arg(Type)))
        if (!l.value(0).trimmed().isEmpty())
            libelles << l.value(0).trimmed();
    // The type is padded to two digits, so 1 is printed as "01". The labels go in with the last
    // arg call, so a percent marker inside one of them is not taken for a placeholder.
    Document.Ligne(u"Caisses de type %1%2"_s.arg(Type, 2, 10, QChar(u'0'))
                       .arg(libelles.isEmpty() ? QString() : u" : "_s + libelles.join(u", "_s)));
}

void LigneCabinet(TEditionPaie &E, TDocumentPdf &Document)
{
    if (!E.CabinetRs.isEmpty())
        Document.Ligne(u"Cabinet : "_s + E.CabinetRs);
}

QString LibelleEtablissement(const QStringList &Etab)
{
    // Code, name, SIREN, NIC.
    QString texte = (Etab.value(0) + u" "_s + Etab.value(1)).trimmed();
    // A SIRET is the SIREN followed by the NIC. The row passed in must begin with code, name,
    // SIREN and NIC; EnteteDsn relies on this when it passes its longer row whole.
    const QString siret = Etab.value(2) + Etab.value(3);
    if (!siret.isEmpty())
        texte += u" (SIRET "_s + siret + u")"_s;
    return texte;
}

// The establishment's header line; an unknown establishment is refused.
void EnteteEtablissement(TEditionPaie &E, TDocumentPdf &Document, qint64 EtablissementId)
{
    LigneCabinet(E, Document);
    // The SIREN comes from the first company record by `Id`, through a subquery: without a company
    // it is NULL, and the establishment's row is still returned.
    const QList<QStringList> etab = E.Base().Lire(
        u"SELECT e.`Code`, e.`Rs`, (SELECT en.`Siren` FROM `ENTREPRISE` en ORDER BY en.`Id` LIMIT 1), "
        "e.`Nic` FROM `ETABLISSEMENT` e WHERE e.`Id` = %1"_s.arg(EtablissementId));
    if (etab.isEmpty())
        Erreur(u"Aucun établissement existant avec l'id %1"_s.arg(EtablissementId));
    Document.Ligne(u"Établissement : "_s + LibelleEtablissement(etab.first()));
}

// The declaration's header lines; an unknown declaration is refused.
void EnteteDsn(TEditionPaie &E, TDocumentPdf &Document, qint64 DsnId)
{
    LigneCabinet(E, Document);
    // The LEFT JOIN keeps a declaration whose establishment has no record, so that only a missing
    // declaration is refused. The first four columns follow the order LibelleEtablissement
    // expects; month, nature and order number follow at positions 4 to 6.
    const QList<QStringList> dsn = E.Base().Lire(
        u"SELECT e.`Code`, e.`Rs`, (SELECT en.`Siren` FROM `ENTREPRISE` en ORDER BY en.`Id` LIMIT 1), "
        u"e.`Nic`, "
        "d.`DateMois`, d.`Nature`, d.`NumOrdre` FROM `DSN` d LEFT JOIN `ETABLISSEMENT` e ON e.`Id` = "
        "d.`EtablissementId` WHERE d.`Id` = %1"_s.arg(DsnId));
    if (dsn.isEmpty())
        Erreur(u"Aucune dsn existant avec l'id %1"_s.arg(DsnId));
    const QStringList &d = dsn.first();
    // Without an establishment record, code and name are both empty and the line is left out.
    if (!(d.value(0) + d.value(1)).trimmed().isEmpty())
        Document.Ligne(u"Établissement : "_s + LibelleEtablissement(d));
    Document.Ligne(u"Période : "_s + Formater(d.value(4), fmMois));
    QString declaration = u"Déclaration n° %1"_s.arg(DsnId);
    if (!d.value(5).isEmpty())
        declaration += u", nature "_s + d.value(5);
    if (!d.value(6).isEmpty())
        declaration += u", ordre "_s + d.value(6);
    Document.Ligne(declaration);
}

// The monthly declarations of an establishment over a span of months and a scope (Champ), as a
// condition on alias d, with the header line of the span.
QString SelectionPeriode(TEditionPaie &E, TDocumentPdf &Document, qint64 EtablissementId,
                         const QString &DateDeb, const QString &DateFin, const QString &Champ)
{
    // Does two jobs: it writes the header lines into Document and returns the condition. Callers
    // therefore call it before adding tables, and must give the declaration table the alias d in
    // their query.
    EnteteEtablissement(E, Document, EtablissementId);
    const QString debut = DateArgument(DateDeb, u"Date de début"_s);
    const QString fin = DateArgument(DateFin, u"Date de fin"_s);
    QString condition = u"d.`EtablissementId` = %1 AND d.`Nature` = '01'"_s.arg(EtablissementId);
    // Bounds are compared as year and month texts, whose alphabetical order is also their order in
    // time. The day is ignored: from 20240115 to 20240310 selects all of 202401, 202402 and
    // 202403. An open bound adds no condition.
    if (!debut.isEmpty())
        condition += u" AND LEFT(d.`DateMois`, 6) >= '%1'"_s.arg(debut.left(6));
    if (!fin.isEmpty())
        condition += u" AND LEFT(d.`DateMois`, 6) <= '%1'"_s.arg(fin.left(6));
    // The scope is free text from the caller, so it goes through the session's escaping. An empty
    // one selects every scope.
    if (!Champ.isEmpty())
        condition += u" AND d.`Champ` = "_s + E.Base().Litteral(Champ);
    Document.Ligne(u"Période : "_s + (debut.isEmpty() ? u"…"_s : Formater(debut, fmMois)) + u" à "_s +
                   (fin.isEmpty() ? u"…"_s : Formater(fin, fmMois)) +
                   (Champ.isEmpty() ? QString() : u", champ "_s + Champ));
    return condition;
}

// Climbs from an aggregated contribution to its declaration, one parent at a time. It defines the
// aliases ca, b, dcc, dc and d that the two queries of TotalCotisations and their condition use.
// The joins are inner ones, so a contribution with a missing parent is not counted.
const QString JointuresCotisationsAgregees =
    u"FROM `COTISATIONAGREGEE` ca JOIN `BORDEREAUCOTISATION` b ON b.`Id` = ca.`BordereauCotisationId` "
    "JOIN `DECLARATIONCONTRATCAISSE` dcc ON dcc.`Id` = b.`DeclarationContratCaisseId` "
    "JOIN `DECLARATIONCAISSE` dc ON dc.`Id` = dcc.`DeclarationCaisseId` JOIN `DSN` d ON d.`Id` = dc.`DsnId` "_s;

void TotalCotisations(TEditionPaie &E, TArguments A, bool Detail)
{
    const qint64 etab = AttendreNet<gnInt64>(A[0], u"aEtablissementId"_s);
    // Checked before any query runs, so a wrong fund type is refused at once.
    const int type = TypeCaisseArgument(AttendreNet<gnString>(A[4], u"aTypeOps"_s));
    TDocumentPdf document(Detail ? u"Détail des cotisations"_s : u"Totalisation des cotisations"_s);
    // The condition is joined to the query by "+" after arg has filled the query's own
    // placeholders. It may contain the caller's scope text, and a percent marker in that text must
    // not be replaced.
    const QString condition = SelectionPeriode(E, document, etab, AttendreNet<gnString>(A[1], u"aDateDeb"_s),
                                               AttendreNet<gnString>(A[2], u"aDateFin"_s),
                                               AttendreNet<gnString>(A[3], u"aChamp"_s)) +
                              u" AND CAST(dc.`TypeCaisse` AS UNSIGNED) = %1"_s.arg(type);
    LigneCaisses(E, document, type);
    // Both forms read the same contributions under the same condition, so their totals agree. The
    // detail lists each one; the other groups them by code and qualifier and lets the server add
    // them up.
    if (Detail)
        TableauRequete(
            document, E.Base(),
            {{u"Mois"_s, fmMois},
             {u"Organisme"_s},
             {u"Période de rattachement"_s, fmPeriode},
             {u"Code"_s},
             {u"Qualifiant"_s},
             {u"Taux"_s, fmNombre},
             {u"Assiette"_s, fmMontant},
             {u"Montant"_s, fmMontant}},
            u"SELECT d.`DateMois`, CONCAT_WS(' ', dc.`Libelle`, b.`IdCrmReg`), "
            "CONCAT_WS(' - ', b.`DateDebRatt`, b.`DateFinRatt`), ca.`Code`, ca.`AssQual`, ca.`CotTaux`, "
            "%1, %2 "_s.arg(Effectif(u"ca"_s, u"AssMontant"_s), Effectif(u"ca"_s, u"CotMontant"_s)) +
                JointuresCotisationsAgregees + u"WHERE "_s + condition +
                u" ORDER BY d.`DateMois`, dc.`Libelle`, b.`DateDebRatt`, ca.`Ordre`, ca.`Code`, ca.`Id`"_s,
            true);
    else
        TableauRequete(
            document, E.Base(),
            {{u"Code"_s}, {u"Qualifiant"_s}, {u"Assiette"_s, fmMontant}, {u"Montant"_s, fmMontant}},
            u"SELECT ca.`Code`, ca.`AssQual`, SUM(%1), SUM(%2) "_s.arg(Effectif(u"ca"_s, u"AssMontant"_s),
                                                                       Effectif(u"ca"_s, u"CotMontant"_s)) +
                JointuresCotisationsAgregees + u"WHERE "_s + condition +
                u" GROUP BY ca.`Code`, ca.`AssQual` ORDER BY ca.`Code`, ca.`AssQual`"_s,
            true);
    document.Enregistrer(AttendreNet<gnString>(A[5], u"aFichierDest"_s));
}

QString OrdreSalaries(bool TriParNom)
{
    // Either order ends with the remaining columns, so that two employees with the same name, or
    // the same code, keep a stable order. The three columns also appear in the GROUP BY of
    // CotisationsParSalarie, which sorts grouped rows by them.
    return TriParNom ? u"s.`NomFam`, s.`Prenom`, s.`Code`"_s : u"s.`Code`, s.`NomFam`, s.`Prenom`"_s;
}

void CotisationsParSalarie(TEditionPaie &E, TArguments A)
{
    const qint64 etab = AttendreNet<gnInt64>(A[0], u"aEtablissementId"_s);
    const int type = TypeCaisseArgument(AttendreNet<gnString>(A[4], u"aTypeOps"_s));
    const bool triParNom = AttendreNet<gnBoolean>(A[5], u"aTriParNom"_s);
    TDocumentPdf document(u"Cotisations par salarié"_s);
    // Excluded contributions are filtered out here, on alias cp, together with the fund type.
    const QString condition = SelectionPeriode(E, document, etab, AttendreNet<gnString>(A[1], u"aDateDeb"_s),
                                               AttendreNet<gnString>(A[2], u"aDateFin"_s),
                                               AttendreNet<gnString>(A[3], u"aChamp"_s)) +
                              u" AND CAST(dc.`TypeCaisse` AS UNSIGNED) = %1 AND cp.`Exclure` = 0"_s.arg(type);
    LigneCaisses(E, document, type);
    // The declaration is reached through the fund, the employee through the assessed base, payment
    // and contract. The employee side uses LEFT JOIN, so a contribution without an employee record
    // still counts in the total. Such rows share a NULL employee and are gathered on one line per
    // contribution code, with a blank name.
    TableauRequete(document, E.Base(),
                   {{u"Salarié"_s},
                    {u"Matricule"_s},
                    {u"Code"_s},
                    {u"Assiette"_s, fmMontant},
                    {u"Montant"_s, fmMontant}},
                   u"SELECT %1, s.`Code`, cp.`Code`, SUM(%2), SUM(%3) FROM `COTISATIONPROPORTIONNELLE` cp "
                   "JOIN `DECLARATIONCONTRATCAISSE` dcc ON dcc.`Id` = cp.`DeclarationContratCaisseId` "
                   "JOIN `DECLARATIONCAISSE` dc ON dc.`Id` = dcc.`DeclarationCaisseId` JOIN `DSN` d ON "
                   "d.`Id` = dc.`DsnId` "
                   "LEFT JOIN `BASEASSUJETTIE` ba ON ba.`Id` = cp.`BaseAssujettieId` "
                   "LEFT JOIN `VERSEMENT` v ON v.`Id` = ba.`VersementId` LEFT JOIN `CONTRAT` c ON c.`Id` = "
                   "v.`ContratId` "
                   "LEFT JOIN `SALARIE` s ON s.`Id` = c.`SalarieId` WHERE "_s.arg(
                       NomSalarie, Effectif(u"cp"_s, u"AssMontant"_s), Effectif(u"cp"_s, u"CotMontant"_s)) +
                       condition +
                       u" GROUP BY s.`Id`, s.`NomFam`, s.`Prenom`, s.`Code`, cp.`Code` ORDER BY "_s +
                       OrdreSalaries(triParNom) + u", cp.`Code`"_s,
                   true);
    document.Enregistrer(AttendreNet<gnString>(A[6], u"aFichierDest"_s));
}

void PrelevementALaSource(TEditionPaie &E, TArguments A)
{
    const qint64 etab = AttendreNet<gnInt64>(A[0], u"aEtablissementId"_s);
    const bool triParNom = AttendreNet<gnBoolean>(A[4], u"aTriParNom"_s);
    TDocumentPdf document(u"Prélèvement à la source"_s);
    const QString condition = SelectionPeriode(E, document, etab, AttendreNet<gnString>(A[1], u"aDateDeb"_s),
                                               AttendreNet<gnString>(A[2], u"aDateFin"_s),
                                               AttendreNet<gnString>(A[3], u"aChamp"_s));
    // The net taxable amount goes through Effectif because it has a calculated and an entered
    // column; the rate and the amount withheld are read from one column each. A payment without an
    // employee record is kept by the LEFT JOINs and shown without a name. The last sort key, `Id`,
    // separates payments of the same date.
    TableauRequete(
        document, E.Base(),
        {{u"Salarié"_s},
         {u"Matricule"_s},
         {u"Mois"_s, fmMois},
         {u"Date de versement"_s, fmDate},
         {u"Net fiscal"_s, fmMontant},
         {u"Taux"_s, fmNombre},
         {u"Montant prélevé"_s, fmMontant}},
        u"SELECT %1, s.`Code`, d.`DateMois`, v.`Date`, %2, v.`TauxPas`, v.`MttPas` FROM `VERSEMENT` v "
        "JOIN `DSN` d ON d.`Id` = v.`DsnId` LEFT JOIN `CONTRAT` c ON c.`Id` = v.`ContratId` "
        "LEFT JOIN `SALARIE` s ON s.`Id` = c.`SalarieId` WHERE "_s.arg(NomSalarie,
                                                                       Effectif(u"v"_s, u"NetFiscal"_s)) +
            condition + u" ORDER BY "_s + OrdreSalaries(triParNom) + u", v.`Date`, v.`Id`"_s,
        true);
    document.Enregistrer(AttendreNet<gnString>(A[5], u"aFichierDest"_s));
}

void RemunerationAnnuelle(TEditionPaie &E, TArguments A)
{
    const qint64 etab = AttendreNet<gnInt64>(A[0], u"aEtablissementId"_s);
    const qint64 salarie = AttendreNet<gnInt64>(A[1], u"aSalarieId"_s);
    const qint32 annee = AttendreNet<gnInt32>(A[2], u"aAnnee"_s);
    TDocumentPdf document(u"Rémunérations annuelles %1"_s.arg(annee));
    EnteteEtablissement(E, document, etab);
    // Padded to four digits because it is compared as text with the first four characters of the
    // month: 2024 gives "2024" and 987 gives "0987".
    const QString anneeTexte = u"%1"_s.arg(annee, 4, 10, QChar(u'0'));
    // The establishment's monthly declarations of the year, once per month, scope and fraction: an
    // establishment under two regimes declares each month in two scopes, and a scope may be split into
    // fractions, each declaring other employees. A month declared again (replaced, linked to the
    // declaration it replaces or not, or cancelled) counts from one declaration alone: the latest
    // accepted (state 40), which holds until its replacement is accepted too; without one, the latest
    // generated or on its way, then the latest still being built (10), a refused one (30) last. A
    // cancellation declares no payment, so its month is left out.
    const QString declarations =
        u"d.`EtablissementId` = %1 AND LEFT(d.`DateMois`, 4) = '%2' AND d.`Nature` = '01' AND d.`Id` = "
        "(SELECT dr.`Id` FROM `DSN` dr WHERE dr.`EtablissementId` = d.`EtablissementId` AND "
        "dr.`DateMois` = d.`DateMois` AND dr.`Nature` = '01' AND COALESCE(dr.`Champ`, '') = "
        "COALESCE(d.`Champ`, '') AND dr.`Fraction` = d.`Fraction` ORDER BY CASE dr.`Etat` WHEN 40 THEN 3 "
        "WHEN 30 THEN 0 WHEN 10 THEN 1 ELSE 2 END DESC, dr.`Id` DESC LIMIT 1)"_s.arg(etab)
            .arg(anneeTexte);
    // The employee's record, else as the year's last declaration of the establishment declares him: a
    // declaration built from the payroll refers to its employees and contracts by their payroll ids,
    // without employee or contract records.
    QList<QStringList> s = E.Base().Lire(
        u"SELECT %1, s.`Code`, s.`Nir` FROM `SALARIE` s WHERE s.`Id` = %2"_s.arg(NomSalarie).arg(salarie));
    // The second search is limited to the declarations selected above, so an employee known only
    // from declarations must appear in one that counts for this year and establishment.
    if (s.isEmpty())
        s = E.Base().Lire(
            u"SELECT TRIM(CONCAT_WS(' ', ds.`NomFam`, ds.`Prenom`)), ds.`Code`, ds.`Nir` FROM "
            "`DECLARATIONSALARIE` ds JOIN `DSN` d ON d.`Id` = ds.`DsnId` WHERE ds.`SalarieId` = "
            "%1 AND %2 ORDER BY d.`DateMois` DESC, ds.`Id` DESC LIMIT 1"_s.arg(salarie)
                .arg(declarations));
    if (s.isEmpty())
        Erreur(u"Aucun salarié existant avec l'id %1"_s.arg(salarie));
    document.Ligne(u"Salarié : %1 (matricule %2%3)"_s.arg(
        s.first().value(0), s.first().value(1),
        s.first().value(2).isEmpty() ? QString() : u", NIR "_s + s.first().value(2)));
    document.Ligne(u"Année : %1"_s.arg(annee));
    // The employee is matched by EXISTS rather than by a join: a payment that satisfies both
    // tests, or matches several declared contracts, still gives one row and enters the total once.
    // Gross pay is a subquery for the same reason, as joining the remunerations would repeat the
    // payment's other amounts. COALESCE shows 0 when a payment has none of type '001'. The first
    // arg call fills %1 to %4 in one pass and the second puts the employee's id in both places
    // marked %5.
    TableauRequete(
        document, E.Base(),
        {{u"Mois"_s, fmMois},
         {u"Date de versement"_s, fmDate},
         {u"Rémunération brute"_s, fmMontant},
         {u"Net fiscal"_s, fmMontant},
         {u"Net versé"_s, fmMontant},
         {u"Prélèvement à la source"_s, fmMontant}},
        u"SELECT d.`DateMois`, v.`Date`, (SELECT COALESCE(SUM(%1), 0) FROM `REMUNERATION` r WHERE "
        "r.`VersementId` = v.`Id` AND r.`TypeRem` = '001' AND r.`Exclure` = 0), %2, %3, v.`MttPas` "
        "FROM `VERSEMENT` v JOIN `DSN` d ON d.`Id` = v.`DsnId` WHERE %4 AND (EXISTS (SELECT 1 FROM "
        "`CONTRAT` c WHERE c.`Id` = v.`ContratId` AND c.`SalarieId` = %5) OR EXISTS (SELECT 1 FROM "
        "`DECLARATIONCONTRAT` dc WHERE dc.`DsnId` = v.`DsnId` AND dc.`ContratId` = v.`ContratId` AND "
        "dc.`SalarieId` = %5)) ORDER BY d.`DateMois`, v.`Date`, v.`Id`"_s
            .arg(Effectif(u"r"_s, u"Montant"_s), Effectif(u"v"_s, u"NetFiscal"_s),
                 Effectif(u"v"_s, u"NetVerse"_s), declarations)
            .arg(salarie),
        true);
    document.Enregistrer(AttendreNet<gnString>(A[3], u"aFichierDest"_s));
}

void PaiementsDeclaration(TEditionPaie &E, TArguments A)
{
    const qint64 dsn = AttendreNet<gnInt64>(A[0], u"aDsnId"_s);
    TDocumentPdf document(u"Avis de paiements aux organismes"_s);
    EnteteDsn(E, document, dsn);
    // Starts from the payments, so a fund of the declaration without any payment does not appear.
    // Excluded payments are left out of both the rows and the total.
    TableauRequete(document, E.Base(),
                   {{u"Organisme"_s},
                    {u"Entité"_s},
                    {u"Début"_s, fmDate},
                    {u"Fin"_s, fmDate},
                    {u"Mode de paiement"_s},
                    {u"Date de paiement"_s, fmDate},
                    {u"Montant"_s, fmMontant}},
                   u"SELECT dc.`Libelle`, vo.`Entite`, vo.`DateDeb`, vo.`DateFin`, vo.`ModePaiment`, "
                   "vo.`DatePaiment`, %1 FROM `VERSEMENTOPS` vo JOIN `DECLARATIONCAISSE` dc ON dc.`Id` = "
                   "vo.`DeclarationCaisseId` WHERE dc.`DsnId` = %2 AND vo.`Exclure` = 0 "
                   "ORDER BY dc.`Libelle`, vo.`DateDeb`, vo.`Id`"_s.arg(Effectif(u"vo"_s, u"Montant"_s))
                       .arg(dsn),
                   true);
    document.Enregistrer(AttendreNet<gnString>(A[1], u"aFichierDest"_s));
}

void Honoraires(TEditionPaie &E, TArguments A)
{
    const qint64 dsn = AttendreNet<gnInt64>(A[0], u"aDsnId"_s);
    TDocumentPdf document(u"Honoraires"_s);
    EnteteDsn(E, document, dsn);
    // One row per fee, with the beneficiary repeated: a beneficiary without fees is not listed.
    // The name is the company name or, when that is empty or NULL, the person's surname and first
    // name.
    TableauRequete(
        document, E.Base(),
        {{u"Bénéficiaire"_s}, {u"SIREN"_s}, {u"Code"_s}, {u"Type"_s}, {u"Montant"_s, fmMontant}},
        u"SELECT COALESCE(NULLIF(bh.`RaisonSociale`, ''), TRIM(CONCAT_WS(' ', bh.`Nom`, bh.`Prenom`))), "
        "bh.`Siren`, h.`Code`, h.`TypeHonoraire`, h.`Montant` FROM `BENEFICIAIREHONORAIRE` bh "
        "JOIN `HONORAIRE` h ON h.`BeneficiaireHonoraireId` = bh.`Id` WHERE bh.`DsnId` = %1 "
        "ORDER BY bh.`RaisonSociale`, bh.`Nom`, bh.`Id`, h.`Id`"_s.arg(dsn),
        true);
    document.Enregistrer(AttendreNet<gnString>(A[1], u"aFichierDest"_s));
}

// The control results, all or those the filter names: "segment=target id;" pairs, as the results
// window lists them.
void DsnErreurs(TEditionPaie &E, TArguments A)
{
    const qint64 dsn = AttendreNet<gnInt64>(A[0], u"aDsnId"_s);
    const QString filtres = AttendreNet<gnString>(A[2], u"aFiltres"_s);
    TDocumentPdf document(u"Erreurs de la DSN"_s);
    EnteteDsn(E, document, dsn);
    QSet<QString> retenus;
    // Each pair is rebuilt in one form so that it can be compared with the rows below: " A = 007"
    // becomes "A=7". The split is made at the last equals sign, so one inside the segment stays
    // part of it, and a pair with no segment is ignored. If no pair is left, the set is empty and
    // every result is printed.
    for (const QString &filtre : filtres.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype egal = filtre.lastIndexOf(u'=');
        if (egal > 0)
            retenus.insert(filtre.left(egal).trimmed() + u'=' +
                           QString::number(filtre.mid(egal + 1).trimmed().toLongLong()));
    }
    if (!retenus.isEmpty())
        document.Ligne(u"Filtre : %1 élément(s) sélectionné(s)"_s.arg(retenus.size()));
    const QList<QStringList> lignes = E.Base().Lire(
        u"SELECT `TypeMsg`, `Segment`, `SegmentCdc`, `Msg`, `CibleId` FROM `RESULTATCTRL` WHERE "
        "`DsnId` = %1 ORDER BY `TypeMsg`, `Segment`, `Id`"_s.arg(dsn));
    // Indexed by the stored message type: 0, 1 and 2 in this order, the same order as the
    // counters.
    static const QStringList genres = {u"Erreur"_s, u"Avertissement"_s, u"Information"_s};
    QList<QStringList> cellules;
    std::array<int, 3> nombres{};
    for (const QStringList &l : lignes) {
        // The key must be built exactly as in the filter set. Rows are skipped before they are
        // counted, so the counts printed above the table describe the rows it shows.
        if (!retenus.isEmpty() &&
            !retenus.contains(l.value(1).trimmed() + u'=' + QString::number(l.value(4).toLongLong())))
            continue;
        const int genre = l.value(0).toInt();
        if (genre >= 0 && genre < 3)
            ++nombres[size_t(genre)];
        // A type number outside 0 to 2 is listed with its stored value instead of a word, and
        // enters none of the three counts.
        cellules << QStringList{genres.value(genre, l.value(0)), l.value(1), l.value(2), l.value(3)};
    }
    // Added after the loop because it needs the counts, and before the table because blocks are
    // printed in the order they are added.
    document.Ligne(u"Erreurs : %1, avertissements : %2, informations : %3"_s.arg(nombres[0])
                       .arg(nombres[1])
                       .arg(nombres[2]));
    document.Tableau({u"Gravité"_s, u"Bloc"_s, u"Rubrique"_s, u"Message"_s}, cellules);
    document.Enregistrer(AttendreNet<gnString>(A[1], u"aNomFichier"_s));
}

// One section of the synthesis: its title, columns and query (%1: the declaration's Id).
struct TSectionSynthese
{
    QString Titre;
    QList<TColonne> Colonnes;
    // Must still contain %1 once it is built, and no other marker: Synthese fills in the
    // declaration's id at that moment.
    QString Requete;
};

// The order of this list is part of the component's interface. Section i is switched on by
// argument 2 + i of EditionSynthese, so inserting, removing or moving a section changes the
// meaning of the caller's booleans, and their number in EnregistrerEditionPaie must equal the
// number of sections.
QList<TSectionSynthese> SectionsSynthese()
{
    // Here %1 is the column holding the payment's key, which differs by table: a direct child of
    // the payment uses its own column, a grandchild that of its parent. The payment join is an
    // inner one, while contract and employee may be missing.
    const QString salarieVersement = u"JOIN `VERSEMENT` v ON v.`Id` = %1 LEFT JOIN `CONTRAT` c ON c.`Id` = "
                                     "v.`ContratId` LEFT JOIN `SALARIE` s ON s.`Id` = c.`SalarieId` "_s;
    // The first marker is filled at once. The %1 in the text added afterwards is a new one, kept
    // for the declaration's id.
    const QString parVersement = salarieVersement.arg(u"x.`VersementId`"_s) + u"WHERE v.`DsnId` = %1"_s;
    // For tables whose rows hold the employee's key themselves; the next text is for those that
    // know only the contract.
    const QString salarieDirect = u" LEFT JOIN `SALARIE` s ON s.`Id` = x.`SalarieId` WHERE x.`DsnId` = %1"_s;
    const QString salarieContrat =
        u" LEFT JOIN `CONTRAT` c ON c.`Id` = x.`ContratId` LEFT JOIN `SALARIE` s ON "
        "s.`Id` = c.`SalarieId` WHERE x.`DsnId` = %1"_s;
    // The declaration's own month as year and month, "202401" for a date in January 2024. The
    // arrivals and departures compare it with the contract's start or end, so a contract running
    // through the whole month is in neither section.
    const QString moisDsn = u"(SELECT LEFT(dm.`DateMois`, 6) FROM `DSN` dm WHERE dm.`Id` = x.`DsnId`)"_s;
    // In most queries arg applies to the literal in front of it, before the "+" adds a text whose
    // %1 must survive. Where a query is one single literal, the text "%1" is itself passed as an
    // argument: arg with several values replaces in one pass and does not look inside what it has
    // inserted, so that marker remains. ORDER BY 1 sorts on the first selected column, the
    // employee's name.
    return {
        {u"Versements"_s,
         {{u"Salarié"_s},
          {u"Date"_s, fmDate},
          {u"Net fiscal"_s, fmMontant},
          {u"Net versé"_s, fmMontant},
          {u"Taux PAS"_s, fmNombre},
          {u"Montant PAS"_s, fmMontant}},
         u"SELECT %1, x.`Date`, %2, %3, x.`TauxPas`, x.`MttPas` FROM `VERSEMENT` x LEFT JOIN `CONTRAT` c ON "
         u"c.`Id` "
         "= x.`ContratId` LEFT JOIN `SALARIE` s ON s.`Id` = c.`SalarieId` WHERE x.`DsnId` = %4 ORDER BY 1, x.`Id`"_s
             .arg(NomVerse(u"x"_s), Effectif(u"x"_s, u"NetFiscal"_s), Effectif(u"x"_s, u"NetVerse"_s),
                  u"%1"_s)},
        {u"Rémunérations"_s,
         {{u"Salarié"_s},
          {u"Type"_s, fmTexte, u"S21.G00.51.011"_s},
          {u"Période"_s, fmPeriode},
          {u"Montant"_s, fmMontant}},
         u"SELECT %1, x.`TypeRem`, CONCAT_WS(' - ', x.`DateDeb`, x.`DateFin`), %2 FROM `REMUNERATION` x "_s
                 .arg(NomVerse(u"v"_s), Effectif(u"x"_s, u"Montant"_s)) +
             parVersement + u" AND x.`Exclure` = 0 ORDER BY 1, x.`Id`"_s},
        {u"Éléments de revenu net"_s,
         {{u"Salarié"_s}, {u"Type"_s}, {u"Montant"_s, fmMontant}},
         u"SELECT %1, x.`TypeEltRevenuNet`, %2 FROM `ELTREVENUNET` x "_s.arg(NomVerse(u"v"_s),
                                                                             Effectif(u"x"_s, u"Mtt"_s)) +
             parVersement + u" AND x.`Exclure` = 0 ORDER BY 1, x.`Id`"_s},
        {u"Primes"_s,
         {{u"Salarié"_s}, {u"Type"_s}, {u"Montant"_s, fmMontant}},
         u"SELECT %1, x.`TypePrime`, %2 FROM `PRIME` x "_s.arg(NomVerse(u"v"_s),
                                                               Effectif(u"x"_s, u"Montant"_s)) +
             parVersement + u" AND x.`Exclure` = 0 ORDER BY 1, x.`Id`"_s},
        {u"Activités"_s,
         {{u"Salarié"_s}, {u"Type"_s}, {u"Mesure"_s, fmNombre}, {u"Unité"_s}},
         u"SELECT %1, x.`TypeAct`, %2, x.`Unite` FROM `ACTIVITE` x JOIN `REMUNERATION` r ON r.`Id` = "
         "x.`RemunerationId` "_s.arg(NomVerse(u"v"_s), Effectif(u"x"_s, u"Mesure"_s)) +
             salarieVersement.arg(u"r.`VersementId`"_s) +
             u"WHERE v.`DsnId` = %1 AND x.`Exclure` = 0 ORDER BY 1, x.`Id`"_s},
        {u"Autres revenus bruts"_s,
         {{u"Salarié"_s}, {u"Type"_s}, {u"Montant"_s, fmMontant}},
         u"SELECT %1, x.`TypeRevenu`, %2 FROM `REVENUBRUT` x "_s.arg(NomVerse(u"v"_s),
                                                                     Effectif(u"x"_s, u"Montant"_s)) +
             parVersement + u" AND x.`Exclure` = 0 ORDER BY 1, x.`Id`"_s},
        {u"Bases assujetties"_s,
         {{u"Salarié"_s}, {u"Code"_s}, {u"Période"_s, fmPeriode}, {u"Montant"_s, fmMontant}},
         u"SELECT %1, x.`Code`, CONCAT_WS(' - ', x.`DateDebRatt`, x.`DateFinRatt`), %2 FROM `BASEASSUJETTIE` x "_s
                 .arg(NomVerse(u"v"_s), Effectif(u"x"_s, u"Montant"_s)) +
             parVersement + u" AND x.`Exclure` = 0 ORDER BY 1, x.`Id`"_s},
        {u"Composants de base assujettie"_s,
         {{u"Salarié"_s}, {u"Type"_s}, {u"Montant"_s, fmMontant}},
         u"SELECT %1, x.`TypeCba`, %2 FROM `CPLTBASEASSUJETTIE` x JOIN `BASEASSUJETTIE` ba ON ba.`Id` = "
         "x.`BaseAssujettieId` "_s.arg(NomVerse(u"v"_s), Effectif(u"x"_s, u"Montant"_s)) +
             salarieVersement.arg(u"ba.`VersementId`"_s) +
             u"WHERE v.`DsnId` = %1 AND x.`Exclure` = 0 ORDER BY 1, x.`Id`"_s},
        {u"Cotisations individuelles"_s,
         {{u"Salarié"_s},
          {u"Code"_s},
          {u"Assiette"_s, fmMontant},
          {u"Taux"_s, fmNombre},
          {u"Montant"_s, fmMontant}},
         u"SELECT %1, x.`Code`, %2, %3, %4 FROM `COTISATIONPROPORTIONNELLE` x JOIN `BASEASSUJETTIE` ba ON "
         u"ba.`Id` = "
         "x.`BaseAssujettieId` "_s.arg(NomVerse(u"v"_s), Effectif(u"x"_s, u"AssMontant"_s),
                                       Effectif(u"x"_s, u"TxCot"_s), Effectif(u"x"_s, u"CotMontant"_s)) +
             salarieVersement.arg(u"ba.`VersementId`"_s) +
             u"WHERE v.`DsnId` = %1 AND x.`Exclure` = 0 ORDER BY 1, x.`Id`"_s},
        {u"Arrêts de travail"_s,
         {{u"Salarié"_s},
          {u"Motif"_s},
          {u"Dernier jour travaillé"_s, fmDate},
          {u"Fin prévisionnelle"_s, fmDate},
          {u"Reprise"_s, fmDate}},
         u"SELECT %1, x.`MotifDeb`, x.`DateDjtp`, x.`DateFinPrev`, x.`DateFin` FROM `DECLARATIONARRETTRAVAIL` x"_s
                 .arg(NomSalarie) +
             salarieDirect + u" ORDER BY 1, x.`Id`"_s},
        {u"Autres suspensions du contrat"_s,
         {{u"Salarié"_s}, {u"Motif"_s}, {u"Début"_s, fmDate}, {u"Fin"_s, fmDate}},
         u"SELECT %1, x.`Motif`, x.`DateDeb`, x.`DateFin` FROM `DECLARATIONSUSPENSIONTRAVAIL` x"_s.arg(
             NomSalarie) +
             salarieContrat + u" ORDER BY 1, x.`Id`"_s},
        {u"Entrées"_s,
         {{u"Salarié"_s}, {u"Contrat"_s}, {u"Début"_s, fmDate}, {u"Nature"_s}},
         u"SELECT %1, x.`Numero`, x.`DateDeb`, x.`Nature` FROM `DECLARATIONCONTRAT` x"_s.arg(NomSalarie) +
             salarieDirect + u" AND LEFT(x.`DateDeb`, 6) = "_s + moisDsn + u" ORDER BY 1, x.`Id`"_s},
        {u"Sorties"_s,
         {{u"Salarié"_s}, {u"Contrat"_s}, {u"Fin"_s, fmDate}, {u"Motif de rupture"_s}},
         u"SELECT %1, x.`Numero`, x.`DateFin`, x.`MotifRupture` FROM `DECLARATIONCONTRAT` x"_s.arg(
             NomSalarie) +
             salarieDirect + u" AND LEFT(x.`DateFin`, 6) = "_s + moisDsn + u" ORDER BY 1, x.`Id`"_s},
        {u"Changements individuels"_s,
         {{u"Salarié"_s}, {u"Date"_s, fmDate}, {u"Ancien nom"_s}, {u"Ancien prénom"_s}, {u"Ancien NIR"_s}},
         u"SELECT %1, x.`DateModif`, x.`NomFam`, x.`Prenom`, x.`Nir` FROM `DECLARATIONMODIFSALARIE` x"_s.arg(
             NomSalarie) +
             salarieDirect + u" ORDER BY 1, x.`Id`"_s},
        {u"Changements de contrat"_s,
         {{u"Salarié"_s}, {u"Contrat"_s}, {u"Rubrique"_s}, {u"Date"_s, fmDate}},
         u"SELECT %1, dc.`Numero`, x.`Rubrique`, x.`DateValeurs` FROM `LISTEDECLARATIONMODIFCONTRAT` x JOIN "
         "`DECLARATIONCONTRAT` dc ON dc.`Id` = x.`DeclarationContratId` LEFT JOIN `SALARIE` s ON s.`Id` = "
         "dc.`SalarieId` WHERE dc.`DsnId` = %2 ORDER BY 1, x.`Rubrique`"_s.arg(NomSalarie, u"%1"_s)},
    };
}

// The labels of a value list of the norm (its rubric), as the common base holds them: those of the
// declaration's phase, else of the latest phase that lists the code. None when the common base is not
// reachable: the codes are then shown alone.
QHash<QString, QString> LibellesNorme(TEditionPaie &E, const QString &Rubrique, qint64 DsnId)
{
    QHash<QString, QString> libelles;
    // The session is used directly, not through a checking accessor, because a missing common base
    // is a normal case here.
    if (!E.Standard.Connectee())
        return libelles;
    // Passing the stored phase through toInt guarantees that a number enters the next query.
    // Without a usable value it is 0.
    QString phase = u"0"_s;
    const QList<QStringList> p = E.Base().Lire(u"SELECT `Phase` FROM `DSN` WHERE `Id` = %1"_s.arg(DsnId));
    if (!p.isEmpty() && !p.first().isEmpty())
        phase = QString::number(p.first().first().toInt());
    // The comparison in ORDER BY gives 0 or 1, so rows of the declaration's phase come last, and
    // insert replaces an earlier label of the same code. With phases 1, 2 and 3 and a declaration
    // in phase 2, the order is 1, 3, 2: the label of phase 2 wins, or that of phase 3 for a code
    // that phase 2 does not list. Blank labels are skipped and so cannot replace a filled one.
    try {
        // The declaration's phase last, so that its labels win.
        for (const QStringList &l : E.Standard.Lire(
                 u"SELECT `LD_VALEUR`, `LD_LIB` FROM `LISTE_DSN` WHERE `LD_DATATYPE` = %1 ORDER BY "
                 "`LD_I_PHASE` = %2, `LD_I_PHASE`"_s.arg(E.Standard.Litteral(Rubrique), phase)))
            if (l.size() >= 2 && !l[1].trimmed().isEmpty())
                libelles.insert(l[0].trimmed(), l[1].trimmed());
    } catch (const std::exception &) {
        // A common base without the norm's tables: the codes stay as they are.
    }
    return libelles;
}

void Synthese(TEditionPaie &E, TArguments A)
{
    const qint64 dsn = AttendreNet<gnInt64>(A[0], u"aDsnId"_s);
    TDocumentPdf document(u"Synthèse de la DSN"_s);
    EnteteDsn(E, document, dsn);
    document.Section(u"Salariés déclarés"_s);
    // This first table has no switch: it is printed whatever sections were asked for.
    TableauRequete(
        document, E.Base(), {{u"Salarié"_s}, {u"Matricule"_s}, {u"NIR"_s}},
        u"SELECT TRIM(CONCAT_WS(' ', `NomFam`, `Prenom`)), `Code`, `Nir` FROM `DECLARATIONSALARIE` "
        "WHERE `DsnId` = %1 ORDER BY `NomFam`, `Prenom`, `Id`"_s.arg(dsn));
    const QList<TSectionSynthese> sections = SectionsSynthese();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        // The switches follow the id and the file name, so section 0 reads A[2] and section 14
        // reads A[16].
        if (!AttendreNet<gnBoolean>(A[2 + i], u"EditionSynthese"_s))
            continue;
        document.Section(sections[i].Titre);
        // A copy, because the labels depend on the declaration. They are read only for a section
        // that is printed and a column that names a value list, which spares a query for the
        // others.
        QList<TColonne> colonnes = sections[i].Colonnes;
        for (TColonne &c : colonnes)
            if (!c.ListeNorme.isEmpty())
                c.Libelles = LibellesNorme(E, c.ListeNorme, dsn);
        TableauRequete(document, E.Base(), colonnes, sections[i].Requete.arg(dsn));
    }
    document.Enregistrer(AttendreNet<gnString>(A[1], u"aNomFichier"_s));
}

// An outside file read whole: a missing or unreadable one is a clear error.
QByteArray LireFichier(const QString &Chemin, const QString &Genre)
{
    QFile fichier(Chemin);
    // The isFile test also refuses a directory, so that it gets the same message as a missing
    // file.
    if (!QFileInfo(Chemin).isFile() || !fichier.open(QIODevice::ReadOnly))
        Erreur(u"Fichier %1 introuvable ou illisible : %2"_s.arg(Genre, Chemin));
    return fichier.readAll();
}

// The DSN file line by line, as it stands.
void DsnFichier(TEditionPaie &E, TArguments A)
{
    const QString chemin = AttendreNet<gnString>(A[0], u"aFichierDsn"_s);
    // Each row gives the three cells of the table below, in the order of its headings. This report
    // asks nothing of the dossier's session and works without a connection.
    const QList<QStringList> lignes = LectureEditions::LignesDsn(LireFichier(chemin, u"DSN"_s));
    TDocumentPdf document(u"Contenu du fichier DSN"_s);
    LigneCabinet(E, document);
    document.Ligne(u"Fichier : "_s + QFileInfo(chemin).fileName());
    document.Ligne(u"Phase : %1"_s.arg(AttendreNet<gnInt64>(A[2], u"aPhaseDsn"_s)));
    document.Ligne(u"Lignes : %1"_s.arg(lignes.size()));
    document.Tableau({u"Ligne"_s, u"Rubrique"_s, u"Valeur"_s}, lignes, {0});
    document.Enregistrer(AttendreNet<gnString>(A[1], u"aNomFichier"_s));
}

// The partial-activity statement, one line per employee.
void XmlActivitePartielle(TEditionPaie &E, TArguments A)
{
    const QString chemin = AttendreNet<gnString>(A[0], u"aFichierXml"_s);
    QList<QStringList> lignes;
    // Reading errors are raised again with the file's path in front, so that the user knows which
    // file is concerned. The message is decoded as UTF-8 because Erreur encodes it that way
    // through toStdString.
    try {
        lignes = LectureEditions::SalariesActivitePartielle(LireFichier(chemin, u"XML"_s));
    } catch (const std::runtime_error &e) {
        Erreur(chemin + u" : "_s + QString::fromUtf8(e.what()));
    }
    // The hours already not worked before the measure come from no payslip: the user types them in the
    // entry window. An empty cell says so, and the employees who lack them are named under the table.
    QStringList sansHeures;
    // Cells are reached by index, in the order of the table's headings: 1 is the surname, 2 the
    // first name and 5 the hours already not worked. Every row must therefore hold at least six
    // cells. A blank cell is replaced before the table is added, since Tableau stores the rows as
    // they are at that moment.
    for (QStringList &l : lignes)
        if (l[5].trimmed().isEmpty()) {
            l[5] = u"non saisies"_s;
            sansHeures << (l[1] + u' ' + l[2]).trimmed();
        }
    TDocumentPdf document(u"État d'activité partielle"_s);
    LigneCabinet(E, document);
    document.Ligne(u"Fichier : "_s + QFileInfo(chemin).fileName());
    document.Ligne(u"Salariés : %1"_s.arg(lignes.size()));
    document.Tableau({u"NIR"_s, u"Nom"_s, u"Prénom"_s, u"CSP"_s, u"Taux horaire"_s, u"Heures déjà chômées"_s,
                      u"Durée du contrat"_s, u"Quotité"_s, u"Aménagement"_s},
                     lignes, {4, 5, 6, 7});
    // With no employee lacking hours, the paragraph is left out altogether.
    if (!sansHeures.isEmpty())
        document.Paragraphe(
            u"Heures déjà chômées non saisies pour %1 salarié(s) : %2."_s.arg(sansHeures.size())
                .arg(sansHeures.join(u", "_s)));
    document.Enregistrer(AttendreNet<gnString>(A[1], u"aFichierDest"_s));
}

// The .NET type names in which the method signatures below are declared to the bridge.
const QString Int64 = u"System.Int64"_s;
const QString Int32 = u"System.Int32"_s;
const QString Texte = u"System.String"_s;
const QString Booleen = u"System.Boolean"_s;

} // namespace

namespace QelDsnMetier {

void EnregistrerEditionPaie(IRegistreNet &Registre)
{
    TTypeNet &type = Registre.DeclarerType(u"QelDsn.Metier.Editions.MetierEditionPaieCT"_s);
    // The lambda keeps a reference to type, so the registry must keep the declared type in place
    // for as long as it creates instances.
    type.Constructeur({}, [&type](TArguments) { return std::make_shared<TEditionPaie>(type); });
    type.Propriete(
        u"CabinetRs"_s, [](TObjetNet &O) { return TValeurNet(Edition(O).CabinetRs); },
        [](TObjetNet &O, TValeurNet &&V) {
            Edition(O).CabinetRs = AttendreNet<gnString>(V, u"CabinetRs"_s);
        });
    type.Propriete(
        u"RepertoireMqt"_s, [](TObjetNet &O) { return TValeurNet(Edition(O).RepertoireMqt); },
        [](TObjetNet &O, TValeurNet &&V) {
            Edition(O).RepertoireMqt = AttendreNet<gnString>(V, u"RepertoireMqt"_s);
        });
    // Declares the same pair of methods for each session. The flag is captured by value because
    // the lambdas run long after the loop variable is gone.
    for (const bool standard : {true, false}) {
        type.Methode(standard ? u"InitialiserStandardMySql"_s : u"InitialiserDossierMySql"_s,
                     {Texte, Texte, Texte, Texte}, [standard](TObjetNet &O, TArguments A) {
                         TBaseDsn &base = standard ? Edition(O).Standard : Edition(O).Dossier;
                         base.Connecter(AttendreNet<gnString>(A[0], u"aServeur"_s),
                                        AttendreNet<gnString>(A[1], u"aNomBase"_s),
                                        AttendreNet<gnString>(A[2], u"aUtilisateur"_s),
                                        AttendreNet<gnString>(A[3], u"aMotDePasse"_s));
                         return TValeurNet();
                     });
        // Access bases are not served here: the session is closed, and reports then say so.
        type.Methode(standard ? u"InitialiserStandardJet"_s : u"InitialiserDossierJet"_s, {Texte},
                     [standard](TObjetNet &O, TArguments) {
                         (standard ? Edition(O).Standard : Edition(O).Dossier).Deconnecter();
                         return TValeurNet();
                     });
    }
    // The layouts are built in: no template folder to read.
    type.Methode(u"DefinirRepMqtCabinetRs"_s, {}, [](TObjetNet &, TArguments) { return TValeurNet(); });

    // Wraps a report function as a method that returns an empty value; a failure leaves as an
    // exception. The function pointer is copied into the stored lambda, which outlives this
    // helper. It also accepts the lambdas below, since a lambda without captures converts to a
    // plain function pointer.
    const auto editer = [&type](const QString &Nom, const QStringList &Parametres,
                                void (*Action)(TEditionPaie &, TArguments)) {
        type.Methode(Nom, Parametres, [Action](TObjetNet &O, TArguments A) {
            Action(Edition(O), A);
            return TValeurNet();
        });
    };
    editer(u"EditerDsnErreurs"_s, {Int64, Texte, Texte}, DsnErreurs);
    editer(u"EditerDsnFichier"_s, {Texte, Texte, Int64}, DsnFichier);
    // The id, the file name, then one boolean for each section of SectionsSynthese: 2 + 15 = 17
    // parameters. Synthese reads one argument per section, so this count must change together with
    // that list.
    QStringList synthese = {Int64, Texte};
    for (int i = 0; i < 15; ++i)
        synthese << Booleen;
    editer(u"EditionSynthese"_s, synthese, Synthese);
    // The summary and the detail share one function and one signature; the wrapper only sets the
    // flag that chooses between them.
    editer(u"EditerTotalCotisations"_s, {Int64, Texte, Texte, Texte, Texte, Texte},
           [](TEditionPaie &E, TArguments A) { TotalCotisations(E, A, false); });
    editer(u"EditerDetailCotisations"_s, {Int64, Texte, Texte, Texte, Texte, Texte},
           [](TEditionPaie &E, TArguments A) { TotalCotisations(E, A, true); });
    // The sort flag comes before the file name, so the path is at position 6 here and at 5 in the
    // two reports above.
    editer(u"EditerCotisationsParSalarie"_s, {Int64, Texte, Texte, Texte, Texte, Booleen, Texte},
           CotisationsParSalarie);
    editer(u"EditerRemunerationAnnuelle"_s, {Int64, Int64, Int32, Texte}, RemunerationAnnuelle);
    editer(u"EditerPaiementsDeclaration"_s, {Int64, Texte}, PaiementsDeclaration);
    editer(u"EditerPrelevementALaSource"_s, {Int64, Texte, Texte, Texte, Booleen, Texte},
           PrelevementALaSource);
    editer(u"EditerHonoraires"_s, {Int64, Texte}, Honoraires);
    editer(u"EditerXmlActivitePartielle"_s, {Texte, Texte}, XmlActivitePartielle);
}

} // namespace QelDsnMetier
