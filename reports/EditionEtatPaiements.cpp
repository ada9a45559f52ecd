/*
 * Prints the net pay of each contract over a period and also offers the rows as a table of texts
 * and amounts for export. Charger fills the memory table and, in step with it, FNetsParMois, where
 * entry n belongs to row n; TableExport relies on that pairing. Construire runs before any data is
 * loaded, so the closures it installs look up the current row and FParams while the bands print.
 * The totals come from the bands' hooks: each detail row adds to FPageTotal and FEtabTotal, and
 * the payment mode's footer moves FPageTotal into FTotal.
 */
#include "reports/EditionEtatPaiements.h"

#include "base/DateSerial.h"
#include "base/QELFormater.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/StyleEditions.h"

#include <QDate>
#include <QLocale>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace DateSerial;
using namespace StyleEditions;

namespace {

// An amount with its thousands grouped and its cents ("13 269,38").
QString Nombre(Currency V)
{
    // The conversion to double is for display; the totals themselves are added up as Currency.
    return QELFormater::Nombre(V.ToDouble(), atcMonnetaire);
}

// Turns a stored "20240315" into "15/03/2024". Text that does not parse as a date, empty text
// included, comes back as received, so an odd value shows on the report instead of vanishing.
QString DateJJMMAAAA(const QString &Date)
{
    const QDate d = QDate::fromString(Date.trimmed(), u"yyyyMMdd"_s);
    return d.isValid() ? d.toString(u"dd/MM/yyyy"_s) : Date;
}

// Reads the row the table stands on. A null amount counts as zero, so callers can add the result
// without testing it.
Currency Net(TDataSet &T)
{
    TField *f = T.FieldByName(u"EED_NET_A_PAYER"_s);
    return f->IsNull() ? Currency() : Currency::FromDouble(f->AsFloat());
}

// Left edges shared by the page header's titles, the detail cells and both totals, so a title and
// its figures move together. The widths stand at each call and have to fit: net pay starts at 160,
// is 25 wide and ends at 185, before the IBAN at 190.
constexpr double XCode = 1, XNom = 20, XPrenom = 70, XDates = 110, XNet = 160, XIban = 190, XBic = 250;

} // namespace

TFormEtatPaiements::TFormEtatPaiements()
{
    // The layout is built before Charger gives the table its fields, so nothing in it may read a
    // value straight away.
    Construire();
}

// The listed modes give a title ending in "et", to which the common ending is added: "01" gives
// "Etat des paiements par virements et par salarié". An empty or unlisted mode gives "Etat des
// paiements par salarié".
QString TFormEtatPaiements::TitreMode(const QString &Mode)
{
    QString titre = u"Etat des paiements"_s;
    if (Mode == u"01"_s)
        titre = u"Etat des paiements par virements et"_s;
    else if (Mode == u"02"_s)
        titre = u"Etat des paiements par chèques et"_s;
    else if (Mode == u"03"_s)
        titre = u"Etat des paiements en espèces et"_s;
    return titre + u" par salarié"_s;
}

QString TFormEtatPaiements::LibellePeriode(const QDate &Debut, const QDate &Fin)
{
    // The locale is fixed so that the month names stay French whatever the machine's settings.
    const QLocale fr(QLocale::French, QLocale::France);
    // The year is compared as well as the month: March 2023 to March 2024 must not read as one
    // month.
    if (Debut.year() == Fin.year() && Debut.month() == Fin.month())
        return u" Mois de "_s + fr.toString(Debut, u"MMMM yyyy"_s);
    return u" De "_s + fr.toString(Debut, u"MMMM yyyy"_s) + u" à "_s + fr.toString(Fin, u"MMMM yyyy"_s);
}

QStringList TFormEtatPaiements::MoisPeriode() const
{
    QStringList mois;
    if (!FParams)
        return mois;
    const QDate fin = ToQDate(FParams->PeriodeFin());
    // Each step is brought back to the 1st before moving on, so the day of the start date cannot
    // cost the last month. From 15 January to 10 March the steps are 15 January, 1 February and 1
    // March; going on from the 15th would reach 15 March, past the end. An invalid start date
    // gives an empty list.
    for (QDate m = ToQDate(FParams->PeriodeDeb()); m.isValid() && m <= fin; m = m.addMonths(1)) {
        m.setDate(m.year(), m.month(), 1);
        mois << m.toString(u"yyyyMM"_s);
    }
    return mois;
}

QString TFormEtatPaiements::DatesContrat(const QString &Entree, const QString &Sortie)
{
    // An exit date made of spaces counts as no exit date.
    if (Sortie.trimmed().isEmpty())
        return u"Depuis le "_s + DateJJMMAAAA(Entree);
    return DateJJMMAAAA(Entree) + u" - "_s + DateJJMMAAAA(Sortie);
}

// Makes one table row out of each run of payslips of the same contract, then leaves the table on
// its first row. FParams must be set beforehand. A period without any matching payslip ends in
// ERienAImprimerException.
void TFormEtatPaiements::Charger()
{
    // TableExport walks the fields in this order, so it is also the order of the exported columns.
    const std::vector<TDefChamp> def{
        {u"EED_ETA_CODE"_s, ftInteger, 0, false, u"Id étab."_s, QString(), true},
        {u"EED_ETAB_MATRICULE"_s, ftString, 10, false, u"Matricule étab."_s, QString(), false},
        {u"EED_ETA_RS"_s, ftString, 50, false, u"Libellé étab."_s, QString(), false},
        {u"EED_SAL_CODE"_s, ftInteger, 0, false, u"Id salarié"_s, QString(), true},
        {u"EED_SAL_MATRICULE"_s, ftString, 30, false, u"Matricule salarié"_s, QString(), false},
        {u"EED_NOM"_s, ftString, 80, false, u"Nom salarié"_s, QString(), false},
        {u"EED_NOM_MAR"_s, ftString, 80, false, u"Nom usage salarié"_s, QString(), false},
        {u"EED_PRENOM"_s, ftString, 80, false, u"Prénom salarié"_s, QString(), false},
        {u"EED_IBAN"_s, ftString, 34, false, u"IBAN salarié"_s, QString(), false},
        {u"EED_SWIFT"_s, ftString, 11, false, u"BIC salarié"_s, QString(), false},
        {u"EED_MOD"_s, ftString, 2, false, u"Réglement salarié"_s, QString(), false},
        {u"EED_ACT_CODE"_s, ftInteger, 0, false, u"Code activite"_s, QString(), true},
        {u"EED_CTT_DATE_ENTREE"_s, ftString, 10, false, u"Date entrée"_s, QString(), false},
        {u"EED_ACT_ENT"_s, ftString, 10, false, u"Date entrée"_s, QString(), false},
        {u"EED_ACT_SOR"_s, ftString, 10, false, u"Date sortie"_s, QString(), false},
        {u"EED_PERIODE"_s, ftString, 8, false, u"Date début bulletin"_s, QString(), false},
        {u"BUL_DATE_FIN"_s, ftString, 8, false, u"Date fin bulletin"_s, QString(), false},
        {u"EED_NET_A_PAYER"_s, ftFloat, 0, false, u"Net à payer"_s, QString(), true},
        {u"EED_ETA_BQE_CODE"_s, ftInteger, 0, false, u"Code banque"_s, QString(), true},
    };
    ChargerStructure(def);
    TParamsEdition &p = *FParams;
    // Dates are stored and compared as "yyyymmdd" text, in which alphabetical order is date order.
    RequeteDocuments::TValeurs valeurs{
        {u"DEBUT"_s, ToQDate(p.PeriodeDeb()).toString(u"yyyyMMdd"_s)},
        {u"FIN"_s, ToQDate(p.PeriodeFin()).toString(u"yyyyMMdd"_s)},
    };
    QString filtre;
    const QStringList ids = p.Etabs().IdsSel();
    // No selected establishment means no condition, hence all of them. Two selected ids give "IN
    // (:ETAB_1,:ETAB_2)", each name bound to its id in the same pass so that text and values
    // agree.
    if (!ids.isEmpty()) {
        QStringList noms;
        for (int i = 0; i < ids.size(); ++i) {
            noms << u":ETAB_%1"_s.arg(i + 1);
            valeurs.append({u"ETAB_%1"_s.arg(i + 1), ids.at(i).toLongLong()});
        }
        filtre = u" AND (ETABLISSEMENT.ETAB_ID IN ("_s + noms.join(u","_s) + u"))"_s;
    }
    // One row per payslip of the period with its net-pay line.
    auto q = RequeteDocuments::Ouvrir(
        p.BaseDossier(),
        u"SELECT ETABLISSEMENT.ETAB_ID, ETABLISSEMENT.ETAB_LIBELLE, ETABLISSEMENT.ETAB_MATRICULE, "
        u"CONTRAT.CTT_ID, "
        "SALARIE.SAL_REGLEMENT, SALARIE.SAL_MATRICULE, SALARIE.SAL_NOM_NAISSANCE, SALARIE.SAL_NOM_USAGE, "
        "SALARIE.SAL_PRENOM, SALARIE.SAL_IBAN, SALARIE.SAL_BIC, SUM(LIGNE_BULLETIN.LB_R_MT_7) AS "
        "NET_A_PAYER, "
        "BULLETIN.BUL_DATE_DEB, BULLETIN.BUL_DATE_FIN, SALARIE.SAL_ID, CONTRAT.CTT_DATE_ENTREE, "
        "CONTRAT.CTT_DATE_SORTIE FROM (((ETABLISSEMENT INNER JOIN CONTRAT ON ETABLISSEMENT.ETAB_ID = "
        "CONTRAT.ETAB_ID) INNER JOIN SALARIE ON SALARIE.SAL_ID = CONTRAT.SAL_ID) INNER JOIN BULLETIN ON "
        "CONTRAT.CTT_ID = BULLETIN.CTT_ID) INNER JOIN LIGNE_BULLETIN ON BULLETIN.BUL_ID = "
        "LIGNE_BULLETIN.BUL_ID WHERE BULLETIN.BUL_DATE_DEB >= :DEBUT AND BULLETIN.BUL_DATE_FIN <= :FIN AND "
        "LIGNE_BULLETIN.RUB_ID = 9950"_s +
            filtre +
            u" GROUP BY ETABLISSEMENT.ETAB_ID, ETABLISSEMENT.ETAB_LIBELLE, ETABLISSEMENT.ETAB_MATRICULE, "
            "CONTRAT.CTT_ID, SALARIE.SAL_REGLEMENT, SALARIE.SAL_MATRICULE, SALARIE.SAL_NOM_NAISSANCE, "
            "SALARIE.SAL_NOM_USAGE, SALARIE.SAL_PRENOM, SALARIE.SAL_IBAN, SALARIE.SAL_BIC, BULLETIN.BUL_ID, "
            "BULLETIN.BUL_DATE_DEB, BULLETIN.BUL_DATE_FIN, SALARIE.SAL_ID, CONTRAT.CTT_DATE_ENTREE, "
            "CONTRAT.CTT_DATE_SORTIE ORDER BY SALARIE.SAL_ID, ETABLISSEMENT.ETAB_ID, CONTRAT.CTT_ID, "
            "BULLETIN.BUL_DATE_DEB, BULLETIN.BUL_ID"_s,
        valeurs);
    TDataSet &t = *GetKbmMemTable();
    // Emptied at each load, or the entries of an earlier one would shift the pairing with the
    // table's rows.
    FNetsParMois.clear();
    QString etabPrec, cttPrec;
    bool premier = true;
    // The query sorts by employee, establishment, contract and start date, which puts a contract's
    // payslips next to each other. Comparing with the previous row is therefore enough to group
    // them.
    for (q->First(); !q->Eof(); q->Next()) {
        const QString etab = q->FieldByName(u"ETAB_ID"_s)->AsString();
        const QString ctt = q->FieldByName(u"CTT_ID"_s)->AsString();
        const Currency net = Currency::FromDouble(q->FieldByName(u"NET_A_PAYER"_s)->AsFloat());
        const auto texte = [&q](const QString &Champ) { return q->FieldByName(Champ)->AsString(); };
        // The payslips of one contract that follow each other make one row, which spans them: from the
        // first one's start to the last one's end, with each month's net kept for the export.
        if (!premier && etab == etabPrec && ctt == cttPrec) {
            // The row to extend is the one appended last, so the cursor is put there before
            // editing.
            t.Last();
            t.Edit();
            t.FieldByName(u"EED_NET_A_PAYER"_s)->SetAsFloat((Net(t) + net).ToDouble());
        } else {
            t.Append();
            t.FieldByName(u"EED_NET_A_PAYER"_s)->SetAsFloat(net.ToDouble());
            // Set on the first payslip alone, so it keeps the earliest start, whereas BUL_DATE_FIN
            // below is overwritten by each payslip and ends on the last one's.
            t.FieldByName(u"EED_PERIODE"_s)->SetAsString(texte(u"BUL_DATE_DEB"_s));
            FNetsParMois.emplace_back();
        }
        // The key is the start date's first six characters, "20240301" giving "202403", the form
        // MoisPeriode produces. Two payslips starting in the same month add up under one key.
        FNetsParMois.back()[texte(u"BUL_DATE_DEB"_s).left(6)] += net;
        t.FieldByName(u"BUL_DATE_FIN"_s)->SetAsString(texte(u"BUL_DATE_FIN"_s));
        premier = false;
        etabPrec = etab;
        cttPrec = ctt;
        const QString usage = texte(u"SAL_NOM_USAGE"_s);
        t.FieldByName(u"EED_ETA_CODE"_s)->SetAsInteger(q->FieldByName(u"ETAB_ID"_s)->AsInteger());
        t.FieldByName(u"EED_ETAB_MATRICULE"_s)->SetAsString(texte(u"ETAB_MATRICULE"_s));
        t.FieldByName(u"EED_ETA_RS"_s)->SetAsString(texte(u"ETAB_LIBELLE"_s));
        t.FieldByName(u"EED_SAL_CODE"_s)->SetAsInteger(q->FieldByName(u"SAL_ID"_s)->AsInteger());
        t.FieldByName(u"EED_SAL_MATRICULE"_s)->SetAsString(texte(u"SAL_MATRICULE"_s));
        // The name in use is printed when there is one, the birth name otherwise; EED_NOM_MAR
        // keeps the name in use alone and may be empty.
        t.FieldByName(u"EED_NOM"_s)->SetAsString(usage.isEmpty() ? texte(u"SAL_NOM_NAISSANCE"_s) : usage);
        t.FieldByName(u"EED_NOM_MAR"_s)->SetAsString(usage);
        t.FieldByName(u"EED_PRENOM"_s)->SetAsString(texte(u"SAL_PRENOM"_s));
        t.FieldByName(u"EED_IBAN"_s)->SetAsString(texte(u"SAL_IBAN"_s));
        t.FieldByName(u"EED_SWIFT"_s)->SetAsString(texte(u"SAL_BIC"_s));
        t.FieldByName(u"EED_MOD"_s)->SetAsString(texte(u"SAL_REGLEMENT"_s));
        t.FieldByName(u"EED_ACT_CODE"_s)->SetAsInteger(q->FieldByName(u"CTT_ID"_s)->AsInteger());
        t.FieldByName(u"EED_CTT_DATE_ENTREE"_s)->SetAsString(texte(u"CTT_DATE_ENTREE"_s));
        t.FieldByName(u"EED_ACT_ENT"_s)->SetAsString(texte(u"CTT_DATE_ENTREE"_s));
        t.FieldByName(u"EED_ACT_SOR"_s)->SetAsString(texte(u"CTT_DATE_SORTIE"_s));
        t.FieldByName(u"EED_ETA_BQE_CODE"_s)->SetAsInteger(0);
        t.Post();
    }
    // Still true here only if the query returned no row.
    if (premier)
        throw ERienAImprimerException(QString());
    t.First();
}

// The totals are built up while bands print, so each run has to start from zero or a second one
// would carry on from the first.
void TFormEtatPaiements::QuickRepBeforePrint(bool &)
{
    // The title is the payment mode's, set by its group.
    FEtabTotal = FTotal = FPageTotal = Currency();
    // With no code remembered, the first establishment header counts as a new establishment and
    // not as a continuation.
    FCodeEtablissement.clear();
}

// Lays out the bands once. Texts that depend on the parameters or the payment mode are created
// empty and filled by the hooks at print time.
void TFormEtatPaiements::Construire()
{
    TEtatBandes &e = FEtat;
    e.SetPaysage(true);
    e.SetMarge(10);
    const double l = e.LargeurImprimable();
    TDataSet *table = GetKbmMemTable();
    // FindField lets a column that does not exist read as empty text instead of failing.
    const auto texte = [table](const QString &Champ) {
        TField *f = table->FindField(Champ);
        return f ? f->AsString() : QString();
    };
    const QFont corps = Police(8);
    const QFont gras = Police(8, true);

    TBandeEtat &entete = e.EnteteDePage();
    entete.Hauteur = 27;
    FDossier = &entete.AjouterLibelle(QString(), 0, 0, 150, Police(10));
    FDossier->Couleur = Bleu;
    FTitre = &entete.AjouterLibelle(QString(), 0, 6, l, Police(14), Qt::AlignHCenter);
    FTitre->Couleur = Orange;
    FPeriode = &entete.AjouterLibelle(QString(), 0, 13, l, Police(10), Qt::AlignHCenter);
    FPeriode->Couleur = Bleu;
    entete.AjouterTrait(0, 20, l, FondEntete, 6);
    const auto titre = [&](const QString &Texte, double X, double Largeur, Qt::Alignment A) {
        entete.AjouterLibelle(Texte, X, 21, Largeur, gras, A).Couleur = Bleu;
    };
    titre(u"Code"_s, XCode, 18, Qt::AlignLeft);
    titre(u"Nom"_s, XNom, 48, Qt::AlignLeft);
    titre(u"Prénom"_s, XPrenom, 38, Qt::AlignLeft);
    titre(u"Dates contrat"_s, XDates, 48, Qt::AlignLeft);
    titre(u"Net à payer"_s, XNet, 25, Qt::AlignRight);
    titre(u"IBAN"_s, XIban, 58, Qt::AlignLeft);
    titre(u"Swift/Bic"_s, XBic, 25, Qt::AlignLeft);

    // Payment mode: a new page each, the running general total in its footer.
    TGroupeEtat &mode = e.AjouterGroupe(u"QRGroupMode"_s, u"EED_MOD"_s);
    mode.NouvellePage = true;
    // This header takes no room on the page; it exists for its hook, which sets the titles.
    mode.Entete.Hauteur = 0;
    // The title, period and names of the payment mode being printed: its group sets them, and the page
    // header, which prints before the group's header on the page that group starts.
    const auto titreMode = [this, texte] {
        FTitre->Texte = TitreMode(texte(u"EED_MOD"_s));
        if (FParams) {
            // The period asked, not the month of the row that starts the group: a quarter's report
            // names the quarter.
            FPeriode->Texte = LibellePeriode(ToQDate(FParams->PeriodeDeb()), ToQDate(FParams->PeriodeFin()));
            FCabinet->Texte = FParams->Infos().Cabinet.RaisonSociale;
            FDossier->Texte =
                u"%1 - %2"_s.arg(FParams->Infos().Dossier.RaisonSociale, FParams->Infos().Dossier.Code);
        }
    };
    mode.Entete.AvantImpression = [titreMode](TBandeEtat &, bool &) { titreMode(); };
    entete.AvantImpression = [titreMode](TBandeEtat &, bool &) { titreMode(); };
    mode.Pied.Hauteur = 6;
    mode.Pied.Couleur = FondEntete;
    mode.Pied.TraitHaut = Filet;
    mode.Pied.AjouterLibelle(u"Total Général "_s, XCode, 1, 100, gras).Couleur = Bleu;
    // Despite its name, FPageTotal holds the net pay added since the last mode footer. With 150 in
    // a first mode and 30 in the next, the footers print 150 then 180. The transfer has to come
    // before the expression below is evaluated, and the reset keeps the same rows from being added
    // twice.
    mode.Pied.AvantImpression = [this](TBandeEtat &, bool &) {
        FTotal += FPageTotal;
        FPageTotal = Currency();
    };
    mode.Pied.AjouterExpression([this] { return Nombre(FTotal); }, XNet, 1, 25, gras, Qt::AlignRight)
        .Couleur = Bleu;

    // Establishment.
    TGroupeEtat &etab = e.AjouterGroupe(u"QRGroupEtab"_s, u"EED_ETA_CODE"_s);
    etab.RepeterEntete = true;
    etab.Entete.Hauteur = 6;
    etab.Entete.Couleur = FondLigne;
    etab.Entete.AjouterLibelle(u"Etablissement :"_s, XCode, 1, 25, Police(9, true)).Couleur = Bleu;
    etab.Entete.AjouterDonnee(u"EED_ETA_RS"_s, 27, 1, 120, Police(9, true)).Couleur = Bleu;
    // "(Suite)" on the header repeated at the top of a page, which prints without its hook.
    FSuite = &etab.Entete.AjouterExpression(
        [this] {
            // The hook below raises FEnteteImprime before a normal header prints, and this
            // expression lowers it again. A repeated header finds it lowered and reads "(Suite)";
            // so does a normal header for the establishment already being printed. It has to be
            // evaluated once per header, as a second evaluation would find the flag lowered.
            const bool suite = !FEnteteImprime || FMemeEtablissement;
            FEnteteImprime = false;
            return suite ? u"(Suite)"_s : QString();
        },
        150, 1, 30, Police(9));
    FSuite->Couleur = Bleu;
    etab.Entete.AvantImpression = [this, texte](TBandeEtat &, bool &) {
        const QString code = texte(u"EED_ETA_CODE"_s);
        // When the header comes back for the same establishment, its total runs on; a different
        // code starts again from zero.
        FMemeEtablissement = code == FCodeEtablissement;
        if (!FMemeEtablissement)
            FEtabTotal = Currency();
        FCodeEtablissement = code;
        FEnteteImprime = true;
    };
    etab.Pied.Hauteur = 6;
    etab.Pied.Couleur = FondLigne;
    etab.Pied.AjouterLibelle(u"Total établissement"_s, XCode, 1, 100, gras).Couleur = Bleu;
    etab.Pied.AjouterExpression([this] { return Nombre(FEtabTotal); }, XNet, 1, 25, gras, Qt::AlignRight)
        .Couleur = Bleu;
    TBandeEtat &espace = etab.Pied.Enfant();
    espace.Hauteur = 3;
    espace.AjouterTrait(0, 1.5, l, Filet);

    // A row: double height with an account, which the rule below separates.
    TBandeEtat &detail = e.Detail();
    detail.Hauteur = 5;
    detail.AjouterDonnee(u"EED_SAL_MATRICULE"_s, XCode, 0.8, 18, corps).Couleur = Corps;
    detail.AjouterDonnee(u"EED_NOM"_s, XNom, 0.8, 48, corps).Couleur = Corps;
    detail.AjouterDonnee(u"EED_PRENOM"_s, XPrenom, 0.8, 38, corps).Couleur = Corps;
    detail
        .AjouterExpression([texte] { return DatesContrat(texte(u"EED_ACT_ENT"_s), texte(u"EED_ACT_SOR"_s)); },
                           XDates, 0.8, 48, corps)
        .Couleur = Corps;
    detail.AjouterExpression([table] { return Nombre(Net(*table)); }, XNet, 0.8, 25, corps, Qt::AlignRight)
        .Couleur = Corps;
    detail.AjouterDonnee(u"EED_IBAN"_s, XIban, 0.8, 58, corps).Couleur = Corps;
    detail.AjouterDonnee(u"EED_SWIFT"_s, XBic, 0.8, 25, corps).Couleur = Corps;
    // Drawn at 9.5, which lies inside the band only at its double height of 10.
    TElementEtat &regle = detail.AjouterTrait(0, 9.5, l, Filet);
    // Sets the row's height and its rule together, then adds its net pay to the running totals, so
    // it must run once per printed row. The rule is captured by reference and has to outlive the
    // band's hook.
    detail.AvantImpression = [this, texte, table, &regle](TBandeEtat &B, bool &) {
        const bool compte = !texte(u"EED_IBAN"_s).trimmed().isEmpty();
        B.Hauteur = compte ? 10 : 5;
        regle.Actif = compte;
        const Currency net = Net(*table);
        FPageTotal += net;
        FEtabTotal += net;
    };

    // The footer's element is kept because the titreMode closure writes the Cabinet's
    // RaisonSociale into it while printing.
    FCabinet = &AjouterPiedDePage(e, 0, 9);
}

// Copies the loaded table into a new one that the caller owns. It moves the report table's cursor
// and puts it back on the first row at the end, so it should not be called while the report is
// printing from that table.
std::unique_ptr<TDataSet> TFormEtatPaiements::TableExport()
{
    TDataSet &t = *GetKbmMemTable();
    // The stored "yyyymmdd" dates read as dates in a spreadsheet, as the report prints them.
    const QSet<QString> dates{u"EED_CTT_DATE_ENTREE"_s, u"EED_ACT_ENT"_s, u"EED_ACT_SOR"_s, u"EED_PERIODE"_s,
                              u"BUL_DATE_FIN"_s};
    std::vector<TDefChamp> def;
    QList<TField *> visibles;
    for (int i = 0; i < t.FieldCount(); ++i)
        if (TField *f = t.Fields(i); f->Visible()) {
            visibles << f;
            // As texts, as wide as the report's own column (a date's "dd/mm/yyyy" as wide as its stored
            // form).
            def.push_back({f->FieldName(), ftString, std::max(f->Size(), 10), false, f->DisplayLabel(),
                           QString(), false});
        }
    const QStringList mois = MoisPeriode();
    // With a single month the month column would repeat the net pay, so it is left out. January to
    // March 2024 adds NET_202401, NET_202402 and NET_202403 before the total.
    const bool parMois = mois.size() > 1;
    if (parMois)
        for (const QString &m : mois)
            def.push_back({u"NET_"_s + m, ftCurrency, 0, false,
                           u"Net à payer "_s + m.mid(4, 2) + u'/' + m.left(4), QString(), false});
    def.push_back({u"NET"_s, ftCurrency, 0, false, u"Net à payer"_s, QString(), false});
    auto e = std::make_unique<TDataSet>();
    ChargerStructure(*e, def);
    std::size_t ligne = 0;
    for (t.First(); !t.Eof(); t.Next(), ++ligne) {
        e->Append();
        for (TField *f : std::as_const(visibles)) {
            const QString v = f->AsString();
            e->FieldByName(f->FieldName())->SetAsString(dates.contains(f->FieldName()) ? DateJJMMAAAA(v) : v);
        }
        // A month in which the row has no payslip is written as zero, the map's default value. The
        // size test keeps the index within FNetsParMois.
        if (parMois && ligne < FNetsParMois.size())
            for (const QString &m : mois)
                e->FieldByName(u"NET_"_s + m)->SetAsCurrency(FNetsParMois[ligne].value(m));
        e->FieldByName(u"NET"_s)->SetAsCurrency(Net(t));
        e->Post();
    }
    t.First();
    e->First();
    return e;
}

// The CSV is written from TableExport and not from the report's table, so it gets the month
// columns and readable dates. The temporary table lives until the conversion returns.
void TGenererEditionEtatPaiements::RemplirLignesCSV(QStringList &Lignes)
{
    ConvertirDataSetEnLignesCSV(*FIQR->Fiche().TableExport(), Lignes);
}
