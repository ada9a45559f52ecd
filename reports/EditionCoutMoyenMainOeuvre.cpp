/*
 * Computes and prints the yearly labour cost of employees: hours, gross, net, both contribution
 * shares, total, charge rate and hourly cost. Construire lays the bands out once, at construction,
 * with callbacks that read their values at print time. Charger must then run before printing: it
 * fills the form's table, whose rows drive the groups, and FCouts, which holds the figures by
 * establishment and employee. While printing, each employee header fetches its figures and adds
 * them to TabTotal, each establishment footer adds TabTotal to TabTotalEntreprise, and the company
 * footer prints the result. Rates and hourly costs are recomputed from the sums at each level.
 */
#include "reports/EditionCoutMoyenMainOeuvre.h"

#include "base/DateSerial.h"
#include "base/ListeEnregistrement.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/SommesRubriques.h"
#include "reports/StyleEditions.h"

#include <QDate>

#include <map>

using namespace Qt::StringLiterals;
using namespace DateSerial;
using namespace StyleEditions;
namespace C = ColonnesLigneBulletin;

// Rounds half away from zero on the raw integer, which carries four decimals, so no floating point
// is involved. With two decimals the factor is 100: 12.345 is raw 123450, quotient 1234 and
// remainder 50, so it becomes 1235, that is 12.35; -12.345 gives -12.35. With four decimals or
// more the factor stays 1 and the value comes back unchanged.
Currency ArrondirMontant(Currency Valeur, int Decimales)
{
    qint64 facteur = 1;
    for (int i = Decimales; i < 4; ++i)
        facteur *= 10;
    const qint64 brut = Valeur.Raw();
    qint64 q = brut / facteur;
    const qint64 r = brut % facteur;
    // The remainder takes the sign of the amount, hence its absolute value here and the sign test
    // on the amount, not on the quotient: -0.007 has a quotient of 0 and must still go to -0.01.
    if (2 * (r < 0 ? -r : r) >= facteur)
        q += brut < 0 ? -1 : 1;
    return Currency::FromRaw(q * facteur);
}

// A percentage, not a ratio: 450 of employer share on 1000 of gross gives 45. A zero gross gives
// zero instead of a division by zero. The result is not rounded here; CoutDesContrats rounds it
// for the employee.
Currency TauxDeCharges(Currency PartPatronale, Currency Brut)
{
    return Brut == Currency() ? Currency() : (PartPatronale * 100) / Brut;
}

// Rounded to two decimals: 2840 over 151.67 hours gives 18.72. Zero hours give zero.
Currency CoutHoraire(Currency Total, Currency Heures)
{
    return Heures == Currency() ? Currency() : ArrondirMontant(Total / Heures, 2);
}

namespace {

// The one place where the rubriques become figures, shared by both forms of CalculerCoutSalarie.
// Each item of Contrats is one contract's lines in increasing rubrique, since the range walk stops
// at the first greater one. Without contracts every sum is zero and SansHeures is set.
template<class TLignes>
TCoutSalarie CoutDesContrats(const std::vector<TLignes> &Contrats)
{
    // Sums one amount column over a range of rubriques, contract by contract, so that each walk
    // starts afresh.
    const auto S = [&Contrats](int Col, int De, int A) {
        Currency s;
        for (const TLignes &c : Contrats)
            s += SommerFourchette(c, Col, De, A);
        return s;
    };
    // Amounts are rounded after the sum over the contracts, not line by line, so rounding
    // differences do not pile up.
    const auto R2 = [](Currency V) { return ArrondirMontant(V, 2); };
    TCoutSalarie c;
    c.Heures = S(C::Mt1, 2000, 2009);
    c.Brut = R2(S(C::Mt3, 2000, 2009));
    c.Net = R2(S(C::Mt7, 9950, 9950) - S(C::Mt3, 6800, 6800) - S(C::Mt3, 6900, 6909) - S(C::Mt3, 9010, 9011));
    c.PartSalariale = R2(S(C::Mt3, 5000, 5000) - S(C::Mt3, 5080, 5089) - S(C::Mt3, 5200, 5299));
    c.PartPatronale = R2(S(C::Mt6, 5000, 5000));
    // Added from the rounded gross and employer share, so the printed total is the sum of the two
    // printed columns. The rate and hourly cost also start from these rounded amounts: 2000 and
    // 840 over 151.67 hours give 2840, 42 % and 18.72.
    c.Total = R2(c.Brut + c.PartPatronale);
    c.TauxCharges = R2(TauxDeCharges(c.PartPatronale, c.Brut));
    // Tests the summed hours: lines that cancel out count as no hours too, and the report then
    // leaves the employee's figures blank and out of the totals.
    c.SansHeures = c.Heures == Currency();
    c.CoutHoraire = CoutHoraire(c.Total, c.Heures);
    return c;
}

// The establishments chosen, as bound values "ETAB_1", ... appended to Valeurs: " AND (<Colonne> IN
// (...))", empty when none is chosen (all of them).
QString FiltreEtablissements(const TParamsEdition &P, const QString &Colonne,
                             RequeteDocuments::TValeurs &Valeurs)
{
    const QStringList ids = P.Etabs().IdsSel();
    if (ids.isEmpty())
        return QString();
    // Two chosen establishments give " AND (CONTRAT.ETAB_ID IN (:ETAB_1,:ETAB_2))". The leading
    // space and AND mean the text must follow an existing WHERE condition, and each name in it
    // needs the value appended under the same number.
    QStringList noms;
    for (int i = 0; i < ids.size(); ++i) {
        noms << u":ETAB_%1"_s.arg(i + 1);
        Valeurs.append({u"ETAB_%1"_s.arg(i + 1), ids.at(i).toLongLong()});
    }
    return u" AND (%1 IN (%2))"_s.arg(Colonne, noms.join(u","_s));
}

} // namespace

// Takes one employee's lines with the contract id as first element. The contracts may be
// interleaved, but the lines of each must already be in increasing rubrique, because the split
// keeps their order.
TCoutSalarie CalculerCoutSalarie(const TListeEnregistrement &L)
{
    // Each contract's lines walked on their own: a range walk stops at the first greater rubrique, so
    // a second contract's lines of the range would otherwise be left out.
    std::vector<TListeEnregistrement> contrats;
    QStringList ids;
    for (int i = 0; i < L.Count(); ++i) {
        const QString id = L.LElements(i).value(0);
        // ids and contrats grow together, so a position in one is the same contract's position in
        // the other.
        qsizetype k = ids.indexOf(id);
        if (k < 0) {
            ids << id;
            contrats.emplace_back();
            k = ids.size() - 1;
        }
        TListeEnregistrement &c = contrats[std::size_t(k)];
        c.LElements(c.Ajouter()) = L.LElements(i);
    }
    return CoutDesContrats(contrats);
}

// For lines already split by contract, as Charger builds them.
TCoutSalarie CalculerCoutSalarie(const std::vector<TLignesMontants> &Contrats)
{
    return CoutDesContrats(Contrats);
}

// --- form

namespace {

QString Montant(Currency V)
{
    return EtatBandes::FormaterMasque(V.ToDouble(), u"#,##0.00"_s);
}

// The eight figure columns: left edge in millimetres.
constexpr double XChiffres = 122;
// Eight columns from 122 mm end at 122 + 8 x 19.3 = 276.4 mm, so widening one means checking the
// printable width of the landscape page.
constexpr double LargeurChiffre = 19.3;

double XChiffre(int I)
{
    return XChiffres + I * LargeurChiffre;
}

} // namespace

TFormCoutMoyenMainOeuvre::TFormCoutMoyenMainOeuvre()
{
    Construire();
}

// Can be called again: the table's structure and FCouts are rebuilt from nothing each time. Raises
// ERienAImprimerException when no row results.
void TFormCoutMoyenMainOeuvre::Charger()
{
    // One reading of the year's lines gives both the report's table and every employee's figures: the
    // lines summed by establishment, employee, contract and rubrique, as the server walks them once.
    // The table holds a row per establishment, employee and rubrique paid in the year (the export
    // writes them), with the identity of the first of the employee's contracts paying that rubrique;
    // the figures add up only the payslips within January to December.
    TParamsEdition &p = *FParams;
    FAnnee = ToQDate(p.PeriodeDeb()).year();
    const QString annee = u"%1"_s.arg(FAnnee, 4, 10, QLatin1Char('0'));
    // Payslips are picked by the text of their start date, "2024%" for 2024. The same list of
    // values serves both queries, so the establishment filter is bound once and its text reused.
    RequeteDocuments::TValeurs valeurs{{u"ANNEE"_s, QString::number(FAnnee) + u"%"_s}};
    const QString filtre = FiltreEtablissements(p, u"CONTRAT.ETAB_ID"_s, valeurs);
    // The identity columns by contract paid in the year, which the table's rows carry.
    auto identites = RequeteDocuments::Ouvrir(
        p.BaseDossier(),
        u"SELECT ETABLISSEMENT.ETAB_ID, ETABLISSEMENT.ETAB_LIBELLE, ETABLISSEMENT.ETAB_MATRICULE, "
        "CONTRAT.CTT_ID, SALARIE.SAL_ID, SALARIE.SAL_NOM_USAGE, SALARIE.SAL_NOM_NAISSANCE, "
        "SALARIE.SAL_PRENOM, SALARIE.SAL_MATRICULE, CONTRAT.CTT_LIBELLE_EMPLOI FROM (CONTRAT INNER JOIN "
        "ETABLISSEMENT ON CONTRAT.ETAB_ID = ETABLISSEMENT.ETAB_ID) INNER JOIN SALARIE ON SALARIE.SAL_ID = "
        "CONTRAT.SAL_ID WHERE CONTRAT.CTT_ID IN (SELECT BULLETIN.CTT_ID FROM BULLETIN WHERE "
        "BULLETIN.BUL_DATE_DEB LIKE :ANNEE)"_s +
            filtre,
        valeurs);
    const int nbChamps = identites->FieldCount();
    // Keyed by contract id, with the values in the query's column order; finir writes them back by
    // position, which works because the table takes its structure from the same query.
    QHash<int, QVariantList> identite;
    TField *cttIdentite = identites->FieldByName(u"CTT_ID"_s);
    for (identites->First(); !identites->Eof(); identites->Next()) {
        QVariantList v;
        v.reserve(nbChamps);
        for (int i = 0; i < nbChamps; ++i)
            v << identites->Fields(i)->Value();
        identite.insert(cttIdentite->AsInteger(), std::move(v));
    }
    TDataSet &t = *GetKbmMemTable();
    t.Close();
    t.FieldDefs().Clear();
    // The columns as the identity query gives them; the rows come with the lines below.
    t.LoadFromDataSet(identites.get(), TCopyOptions{cpStructure});
    t.EmptyTable();

    // Added only now because the first query has no :FIN. A payslip from 15 December 2024 to 14
    // January 2025 matches "2024%" but ends after 20241231: its amounts count as zero, yet its
    // rubriques still get their rows in the table.
    valeurs.append({u"FIN"_s, annee + u"1231"_s});
    auto q = RequeteDocuments::Ouvrir(
        p.BaseDossier(),
        u"SELECT CONTRAT.ETAB_ID, CONTRAT.SAL_ID, CONTRAT.CTT_ID, LB.RUB_ID, SUM(CASE WHEN B.BUL_DATE_FIN <= "
        ":FIN THEN LB.LB_R_MT_1 ELSE 0 END), SUM(CASE WHEN B.BUL_DATE_FIN <= :FIN THEN LB.LB_R_MT_3 ELSE 0 "
        "END), SUM(CASE WHEN B.BUL_DATE_FIN <= :FIN THEN LB.LB_R_MT_6 ELSE 0 END), SUM(CASE WHEN "
        "B.BUL_DATE_FIN <= :FIN THEN LB.LB_R_MT_7 ELSE 0 END) FROM (BULLETIN B INNER JOIN LIGNE_BULLETIN LB "
        "ON B.BUL_ID = LB.BUL_ID) INNER JOIN CONTRAT ON CONTRAT.CTT_ID = B.CTT_ID WHERE B.BUL_DATE_DEB LIKE "
        ":ANNEE"_s +
            filtre +
            u" GROUP BY CONTRAT.ETAB_ID, CONTRAT.SAL_ID, CONTRAT.CTT_ID, LB.RUB_ID ORDER BY CONTRAT.ETAB_ID, "
            "CONTRAT.SAL_ID, CONTRAT.CTT_ID, LB.RUB_ID"_s,
        valeurs);
    FCouts.clear();
    // Read by position, as the sums have no column names; these indexes must follow any change in
    // the select list.
    TField *etab = q->Fields(0), *sal = q->Fields(1), *ctt = q->Fields(2), *rub = q->Fields(3);
    const std::pair<int, TField *> montants[] = {
        {C::Mt1, q->Fields(4)}, {C::Mt3, q->Fields(5)}, {C::Mt6, q->Fields(6)}, {C::Mt7, q->Fields(7)}};
    std::vector<TLignesMontants> contrats;
    // The employee's rubriques, each with the first of its contracts paying it.
    std::map<int, int> rubriques;
    QPair<int, int> salarie;
    int contrat = 0;
    // Closes the employee held in salarie: stores the figures, then appends one row per rubrique,
    // in increasing rubrique since the map is ordered. On the first call nothing has been gathered
    // yet, so it does nothing.
    const auto finir = [&] {
        if (!contrats.empty())
            FCouts.insert(salarie, CalculerCoutSalarie(contrats));
        contrats.clear();
        for (const auto &[r, c] : rubriques) {
            // The contract is always present here, since lines of contracts without an identity
            // are skipped before they reach rubriques.
            const QVariantList &v = identite[c];
            t.Append();
            for (int i = 0; i < nbChamps; ++i)
                t.SetInsertedValue(t.Fields(i), v.at(i));
            t.Post();
        }
        rubriques.clear();
    };
    // Relies on the ORDER BY: a change of establishment, employee or contract is seen only by
    // comparing with the previous line, and the increasing rubriques are what the range walks
    // need.
    for (q->First(); !q->Eof(); q->Next()) {
        // A contract whose employee or establishment is gone has no row, as the joins leave it out.
        if (!identite.contains(ctt->AsInteger()))
            continue;
        const QPair<int, int> cle(etab->AsInteger(), sal->AsInteger());
        // The empty test catches the first line, whatever its ids. The establishment is part of
        // the key, so an employee with contracts in two of them gets separate figures in each.
        if (contrats.empty() || cle != salarie) {
            // Must come before salarie changes, because it stores the figures under the key still
            // held there.
            finir();
            salarie = cle;
            contrat = ctt->AsInteger();
            contrats.emplace_back();
        } else if (ctt->AsInteger() != contrat) {
            contrat = ctt->AsInteger();
            contrats.emplace_back();
        }
        TLigneMontants l;
        l.Rubrique = rub->AsInteger();
        // try_emplace keeps the first contract met, the one with the lowest id: if contracts 12
        // and 15 both pay rubrique 2000, the row carries 12's identity; a rubrique paid by 15
        // alone carries 15's.
        rubriques.try_emplace(l.Rubrique, contrat);
        // Each column goes to its offset from C::Mt1, the layout SommerFourchette is given through
        // the same constants.
        for (const auto &[colonne, champ] : montants)
            l.Montants.at(std::size_t(colonne - C::Mt1)) = Currency::FromDouble(champ->AsFloat());
        contrats.back().push_back(l);
    }
    // The last employee has no following line to close it.
    finir();
    t.First();
    if (t.IsEmpty())
        throw ERienAImprimerException(
            u"aucune ligne de bulletin de salaire en %1 dans les établissements choisis."_s.arg(FAnnee));
}

// Clears both sets of totals at the start of a printing, so that a second one, after a preview for
// instance, does not add to the first.
void TFormCoutMoyenMainOeuvre::QuickRepBeforePrint(bool &PrintReport)
{
    TFormQRBase::QuickRepBeforePrint(PrintReport);
    TabTotal = {};
    TabTotalEntreprise = {};
    FAnneeLib->Texte = u"Année "_s + QString::number(FAnnee);
    if (FParams) {
        FDossier->Texte =
            u"%1 - %2"_s.arg(FParams->Infos().Dossier.RaisonSociale, FParams->Infos().Dossier.Code);
        FCabinet->Texte = FParams->Infos().Cabinet.RaisonSociale;
        FCabinetPied->Texte = FCabinet->Texte;
    }
}

// Has to run once per employee printed, since it adds to the establishment's totals as well as
// setting FSalarie for the line.
void TFormCoutMoyenMainOeuvre::CalculerSalarie()
{
    TDataSet &t = *GetKbmMemTable();
    // An employee without a line of the figures' rubriques has no hours.
    FSalarie =
        FCouts.value({t.FieldByName(u"ETAB_ID"_s)->AsInteger(), t.FieldByName(u"SAL_ID"_s)->AsInteger()});
    // An employee without hours stays out of the totals altogether, even with a gross amount, so
    // the establishment's hourly cost compares amounts and hours of the same people.
    if (FSalarie.SansHeures)
        return;
    const Currency valeurs[] = {FSalarie.Heures,        FSalarie.Brut,          FSalarie.Net,
                                FSalarie.PartSalariale, FSalarie.PartPatronale, FSalarie.Total};
    // Only the six amounts add up. Slots 6 and 7 hold the rate and the hourly cost, which the
    // footers derive from these sums.
    for (int i = 0; i < 6; ++i)
        TabTotal[i] += valeurs[i];
}

// Runs before any data is loaded: labels whose text depends on the parameters are created empty
// and kept as members for QuickRepBeforePrint to fill.
void TFormCoutMoyenMainOeuvre::Construire()
{
    TEtatBandes &e = FEtat;
    e.SetPaysage(true);
    e.SetMarge(10);
    const double l = e.LargeurImprimable();
    TDataSet *table = GetKbmMemTable();
    // Looks the field up at each call, because Charger clears and rebuilds the table's fields
    // after this layout exists; a field pointer kept from here would not survive that.
    const auto texte = [table](const QString &Champ) {
        TField *f = table->FindField(Champ);
        return f ? f->AsString() : QString();
    };
    const QFont corps = Police(7.5);
    const QFont gras = Police(7.5, true);

    TBandeEtat &entete = e.EnteteDePage();
    entete.Hauteur = 36;
    FDossier = &entete.AjouterLibelle(QString(), 0, 0, 150, Police(10));
    FDossier->Couleur = Bleu;
    FCabinet = &entete.AjouterLibelle(QString(), l - 100, 0, 100, Police(9), Qt::AlignRight);
    FCabinet->Couleur = Bleu;
    entete.AjouterLibelle(GetNom(), 0, 6, l, Police(14), Qt::AlignHCenter).Couleur = Orange;
    FAnneeLib = &entete.AjouterLibelle(QString(), 0, 13, l, Police(10), Qt::AlignHCenter);
    FAnneeLib->Couleur = Bleu;
    entete.AjouterTrait(0, 19, l, FondEntete, 16);
    entete.TraitBas = Filet;
    const auto titre = [&](const QString &Texte, double X, double Y, double Largeur, Qt::Alignment A) {
        entete.AjouterLibelle(Texte, X, Y, Largeur, gras, A).Couleur = Bleu;
    };
    titre(u"Code"_s, 1, 20, 16, Qt::AlignLeft);
    titre(u"Nom"_s, 18, 20, 50, Qt::AlignLeft);
    titre(u"Emploi"_s, 70, 20, 50, Qt::AlignLeft);
    const QStringList entetes[] = {{u"Heures / Jours"_s},       {u"Salaire brut"_s},
                                   {u"  Net à payer *"_s},      {u"Part"_s, u"salariale"_s},
                                   {u"Part"_s, u"patronale"_s}, {u"Total"_s, u"(Brut + "_s, u"part pat.)"_s},
                                   {u"%"_s, u"Charges"_s},      {u"Coût"_s, u"horaire /"_s, u"Journalier"_s}};
    // Titles of several lines step down 4 mm at a time from 20 mm, so the three-line ones reach 28
    // mm; a fourth line or a larger font has to fit in the 36 mm header.
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < entetes[i].size(); ++k)
            titre(entetes[i][k], XChiffre(i), 20 + 4 * k, LargeurChiffre - 0.5, Qt::AlignRight);

    // Lays the eight figure columns on a band. The callback and the column number are captured by
    // value, since they are used at print time, long after Construire has returned.
    const auto chiffres = [corps](TBandeEtat &Bande, std::function<QString(int)> Texte, const QFont &Police) {
        for (int i = 0; i < 8; ++i)
            Bande
                .AjouterExpression([Texte, i] { return Texte(i); }, XChiffre(i), 1, LargeurChiffre - 0.5,
                                   Police, Qt::AlignRight)
                .Couleur = Corps;
        Q_UNUSED(corps);
    };

    // The whole report: the company's totals.
    TGroupeEtat &entreprise =
        e.AjouterGroupe(u"QRGroupEntreprise"_s, [](ISourceEtat &) { return QVariant(0); });
    entreprise.Entete.Hauteur = 0;
    entreprise.Pied.Hauteur = 6;
    entreprise.Pied.Couleur = FondEntete;
    entreprise.Pied.TraitHaut = Filet;
    entreprise.Pied.AjouterLibelle(u"TOTAL ENTREPRISE "_s, 1, 1, 100, Police(8, true)).Couleur = Bleu;
    entreprise.Pied.AvantImpression = [this](TBandeEtat &, bool &) {
        // Taken from the summed amounts, not averaged: establishments at 400 on 1000 (40 %) and
        // 900 on 3000 (30 %) give 1300 on 4000, 32.5 % and not 35 %.
        TabTotalEntreprise[6] = TauxDeCharges(TabTotalEntreprise[4], TabTotalEntreprise[1]);
        TabTotalEntreprise[7] = CoutHoraire(TabTotalEntreprise[5], TabTotalEntreprise[0]);
        // The footer's figures read this copy, so it has to be taken after slots 6 and 7 are set.
        FDerniersTotauxEntreprise = TabTotalEntreprise;
    };
    chiffres(
        entreprise.Pied, [this](int I) { return Montant(FDerniersTotauxEntreprise[I]); }, gras);

    // Establishment: its totals restart when it starts, not when its header is repeated.
    TGroupeEtat &etab = e.AjouterGroupe(u"QRGroupEtab"_s, u"ETAB_ID"_s);
    etab.RepeterEntete = true;
    etab.Entete.Hauteur = 6;
    etab.Entete.Couleur = FondLigne;
    etab.Entete
        .AjouterExpression(
            [texte] {
                return u"Etablissement "_s + texte(u"ETAB_MATRICULE"_s) + u" "_s + texte(u"ETAB_LIBELLE"_s);
            },
            1, 1, 200, Police(8.5, true))
        .Couleur = Bleu;
    etab.Entete.AvantImpression = [this](TBandeEtat &, bool &) { TabTotal = {}; };
    etab.Pied.Hauteur = 6;
    etab.Pied.Couleur = FondLigne;
    etab.Pied.TraitHaut = Filet;
    etab.Pied.AjouterLibelle(u"Total établissement "_s, 1, 1, 100, gras).Couleur = Bleu;
    // Completes the establishment's own ratios, then passes on the six amounts alone; it must run
    // once per establishment or the company total would count it twice.
    etab.Pied.AvantImpression = [this](TBandeEtat &, bool &) {
        TabTotal[6] = TauxDeCharges(TabTotal[4], TabTotal[1]);
        TabTotal[7] = CoutHoraire(TabTotal[5], TabTotal[0]);
        for (int i = 0; i < 6; ++i)
            TabTotalEntreprise[i] += TabTotal[i];
    };
    chiffres(
        etab.Pied, [this](int I) { return Montant(TabTotal[I]); }, gras);
    TBandeEtat &espace = etab.Pied.Enfant();
    espace.Hauteur = 3;
    espace.AjouterTrait(0, 1.5, l, Filet);

    // Employee: the line, computed before it prints.
    TGroupeEtat &sal = e.AjouterGroupe(u"QRGroupSalarie"_s, u"SAL_ID"_s);
    sal.Entete.Hauteur = 5;
    // Runs ahead of the band's expressions, which read FSalarie.
    sal.Entete.AvantImpression = [this](TBandeEtat &, bool &) { CalculerSalarie(); };
    sal.Entete.AjouterDonnee(u"SAL_MATRICULE"_s, 1, 1, 16, corps).Couleur = Corps;
    sal.Entete
        .AjouterExpression(
            [texte] {
                // The birth name stands in when there is no name in use.
                const QString usage = texte(u"SAL_NOM_USAGE"_s);
                return (usage.isEmpty() ? texte(u"SAL_NOM_NAISSANCE"_s) : usage) + u" "_s +
                       texte(u"SAL_PRENOM"_s);
            },
            18, 1, 50, corps)
        .Couleur = Corps;
    // Comes from the row current when the header prints, the employee's lowest rubrique, so with
    // several contracts it is the job title of the first contract paying that rubrique.
    sal.Entete.AjouterDonnee(u"CTT_LIBELLE_EMPLOI"_s, 70, 1, 50, corps).Couleur = Corps;
    chiffres(
        sal.Entete,
        [this](int I) {
            // Blank cells rather than a row of zeros, matching the employees CalculerSalarie
            // leaves out of the totals.
            if (FSalarie.SansHeures)
                return QString();
            // Same order as the column titles, and its first six match the slots of TabTotal.
            const Currency v[] = {FSalarie.Heures,        FSalarie.Brut,          FSalarie.Net,
                                  FSalarie.PartSalariale, FSalarie.PartPatronale, FSalarie.Total,
                                  FSalarie.TauxCharges,   FSalarie.CoutHoraire};
            return Montant(v[I]);
        },
        corps);
    // The rows still drive the groups, but printing them would repeat the employee once per
    // rubrique.
    e.Detail().Actif = false;

    FCabinetPied = &AjouterPiedDePage(e, 4, 9);
    e.PiedDePage()
        .AjouterLibelle(u"* le Net à payer avant acompte, saisie et trop perçu."_s, 0, 0.5, 150, Police(7))
        .Couleur = Qt::gray;
}
