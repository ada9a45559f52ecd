/*
 * Prints the charges table, from band layout to heading texts. The constructor builds the bands
 * once, with closures that read the form's in-memory table while printing. Charger then has
 * TEditionTabCharges fill that table, and QuickRepBeforePrint completes the headings just before
 * output. The layout type has to be set before Charger, because it decides the rows, the title and
 * which totals appear. Groups nest as establishment, subtotal group, organisation, then
 * contribution code with qualifier, so rows must arrive in that order or a total would be split.
 */
#include "reports/FormTabCharges.h"

#include "base/DateSerial.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/StyleEditions.h"

#include <QDate>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

using namespace StyleEditions;

// Left edge of the amount columns, in millimetres, and their width.
constexpr double Largeur = 21;
// One amount column, described once for both the title band and the detail band, so that a title
// and its figures share the same left edge and width.
struct TColonne
{
    const char16_t *Champ;
    const char16_t *Titre;
    double X;
    // True selects the rate mask, with three decimals and a blank for zero; false selects the
    // two-decimal amount mask.
    bool Taux;
};
// Champ must be the name of a column of the form's table. With a width of 21, the edges leave at
// least 1 mm between neighbours: Base ends at 98 + 21 = 119 and the next column starts at 120.
const TColonne Colonnes[] = {
    {u"Base", u"Base", 98, false},
    {u"TauxGlob", u"Taux global", 120, true},
    {u"MontantGlob", u"Montant global", 143, false},
    {u"TauxSal", u"Taux salarial", 165, true},
    {u"MontantSal", u"Montant salarial", 188, false},
    {u"TauxPat", u"Taux patronal", 210, true},
    {u"MontantPat", u"Montant patronal", 232, false},
};
// Must stay equal to the MontantGlob edge in Colonnes, so that the totals in the group feet fall
// under the column they add up.
constexpr double XMontantGlob = 143;
constexpr double XNbSal = 255;

} // namespace

TFormTabCharges::TFormTabCharges()
{
    // The layout type is still undetermined here, so whatever depends on it is decided at print
    // time, in closures or in QuickRepBeforePrint.
    Construire();
}

// An undetermined layout gives the bare name, without a suffix.
QString TFormTabCharges::GetNomAvecType() const
{
    switch (FTypeEdition) {
    case TEditionTabCharges::teDetaillee:
        return GetNom() + u" détaillé"_s;
    case TEditionTabCharges::teGlobale:
        return GetNom() + u" global"_s;
    case TEditionTabCharges::teBordereau:
        return GetNom() + u" bordereau"_s;
    default:
        return GetNom();
    }
}

void TFormTabCharges::Charger()
{
    // The loader lives only for this call, so its filter and sort text is copied out for the
    // heading. When nothing results, its Charger raises and FLibFiltreEtTri keeps its former
    // value.
    TEditionTabCharges edition(this, FTypeEdition);
    edition.Charger();
    FLibFiltreEtTri = edition.ObtenirLibFiltreEtTri();
}

void TFormTabCharges::QuickRepBeforePrint(bool &PrintReport)
{
    // The inherited method sets the title to the plain name, so it has to run before the title
    // with the layout is assigned.
    TFormQRBase::QuickRepBeforePrint(PrintReport);
    FEtat.Titre = GetNomAvecType();
    // Without parameters the three heading texts keep what they had, which is empty after
    // construction.
    if (FParams) {
        FCodeDossier->Texte =
            FParams->Infos().Dossier.Code + u" - "_s + FParams->Infos().Dossier.RaisonSociale;
        FTitrePeriode->Texte = u"Période du "_s + ToQDate(FParams->PeriodeDeb()).toString(u"dd/MM/yyyy"_s) +
                               u" au "_s + ToQDate(FParams->PeriodeFin()).toString(u"dd/MM/yyyy"_s);
        FCabinet->Texte = FParams->Infos().Cabinet.RaisonSociale;
    }
    FTitreFiltreTri->Texte = FLibFiltreEtTri;
    // The global layout prints the totals only.
    FEtat.Detail().Actif = FTypeEdition != TEditionTabCharges::teGlobale;
}

// Creates the bands and keeps pointers to the four texts that are known only at print time. The
// printable width is 297 - 2 x 10 = 277 mm on landscape A4, and the last column ends at 255 + 21 =
// 276, so widening a column means moving the others.
void TFormTabCharges::Construire()
{
    TEtatBandes &e = FEtat;
    e.SetPaysage(true);
    e.SetMarge(10);
    const double l = e.LargeurImprimable();
    TDataSet *table = GetKbmMemTable();
    // The field is looked up on each call because the table has no columns yet when this closure
    // is made. A missing column reads as an empty text.
    const auto valeur = [table](const QString &Champ) {
        TField *f = table->FindField(Champ);
        return f ? f->AsString() : QString();
    };
    // Answers -1 when the column is missing, so that this case is not taken for type 0, the error
    // organisation.
    const auto typeOrg = [table] {
        TField *f = table->FindField(u"OrgType"_s);
        return f ? f->AsInteger() : -1;
    };
    // Texts of an error organisation print red.
    const auto texte = [typeOrg](TElementEtat &El, QString &) {
        El.Couleur = typeOrg() == 0 ? Qt::red : Qt::black;
    };
    // Amounts: negative red; an error organisation's red but for the subtotal; the establishment total
    // in the heading blue.
    const auto montant = [typeOrg](bool SousTotal, bool TotalEtab) {
        return [typeOrg, SousTotal, TotalEtab](TElementEtat &El, QString &Texte) {
            // The hook receives the formatted text, so the sign is found by parsing a copy, and
            // the printed text stays as it is. Spaces, including the two non-breaking kinds used
            // between thousands, are removed and the comma becomes a point: "-1 234,50" is read as
            // -1234.5 and prints red.
            QString nombre = Texte;
            nombre.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F));
            nombre.replace(u',', u'.');
            bool ok = false;
            const double v = nombre.toDouble(&ok);
            // The sign is tested first, so a negative subtotal or establishment total is red too.
            // A text that is not a number, such as an empty one, goes on to the other rules.
            if (ok && v < 0)
                El.Couleur = Qt::red;
            else if (typeOrg() == 0 && !SousTotal)
                El.Couleur = Qt::red;
            else if (TotalEtab)
                El.Couleur = Bleu;
            else
                El.Couleur = Qt::black;
        };
    };

    TBandeEtat &entete = e.EnteteDePage();
    entete.Hauteur = 7;
    entete.TraitBas = Orange;
    FCodeDossier = &entete.AjouterLibelle(QString(), 0, 1, 200, Police(10));
    FCodeDossier->Couleur = Bleu;

    TBandeEtat &titre = e.BandeTitre();
    titre.Hauteur = 19;
    TElementEtat &t = titre.Ajouter(TElementEtat::TitreEtat, 0, 2, l, Police(14), Qt::AlignHCenter);
    t.Couleur = Orange;
    FTitrePeriode = &titre.AjouterLibelle(QString(), 0, 9, l, Police(10), Qt::AlignHCenter);
    FTitrePeriode->Couleur = Bleu;
    FTitreFiltreTri = &titre.AjouterLibelle(QString(), 0, 14, l, Police(8), Qt::AlignHCenter);
    FTitreFiltreTri->Couleur = Bleu;

    // Establishment.
    TGroupeEtat &etab = e.AjouterGroupe(u"QRGroupEtab"_s, u"EtabMatricule"_s);
    etab.RepeterEntete = true;
    etab.Entete.Hauteur = 6;
    etab.Entete.Couleur = FondEntete;
    etab.Entete.TraitHaut = Filet;
    etab.Entete.TraitBas = Filet;
    const QFont grasBleu = Police(9, true);
    etab.Entete.AjouterLibelle(u"Etablissement :"_s, 1, 1, 26, grasBleu).Couleur = Bleu;
    etab.Entete
        .AjouterExpression(
            [valeur] { return valeur(u"EtabMatricule"_s) + u" - "_s + valeur(u"EtabLibelle"_s); }, 28, 1, 150,
            grasBleu)
        .Couleur = Bleu;
    etab.Entete.AjouterLibelle(u"SIRET :"_s, 190, 1, 15, grasBleu).Couleur = Bleu;
    etab.Entete.AjouterDonnee(u"EtabSIRET"_s, 206, 1, 60, grasBleu).Couleur = Bleu;
    // The column titles sit in a child band of the establishment heading.
    TBandeEtat &colonnes = etab.Entete.Enfant();
    colonnes.Hauteur = 5;
    colonnes.Couleur = FondEntete;
    const QFont titreColonne = Police(7.5, true);
    colonnes.AjouterLibelle(u"CTP / Référence contrat"_s, 57, 1, 39, titreColonne).Couleur = Bleu;
    // The longer titles ("Montant patronal") read whole in a smaller size rather than cut.
    for (const TColonne &c : Colonnes) {
        TElementEtat &t = colonnes.AjouterLibelle(QString::fromUtf16(c.Titre), c.X, 1, Largeur, titreColonne,
                                                  Qt::AlignRight);
        t.Couleur = Bleu;
        ReduireALaLargeur(t);
    }
    colonnes.AjouterLibelle(u"Salariés"_s, XNbSal, 1, Largeur, titreColonne, Qt::AlignRight).Couleur = Bleu;
    etab.Pied.Hauteur = 6;
    etab.Pied.Couleur = FondEntete;
    etab.Pied.TraitHaut = Filet;
    etab.Pied.AjouterLibelle(u"TOTAL ÉTABLISSEMENT"_s, 1, 1, 100, grasBleu).Couleur = Bleu;
    etab.Pied.AjouterSomme(u"MontantGlob"_s, XMontantGlob, 1, Largeur, grasBleu, u"#,##0.00"_s)
        .AvantImpression = montant(false, true);
    // An empty band that leaves a gap below the establishment's total.
    TBandeEtat &blanc = etab.Pied.Enfant();
    blanc.Hauteur = 2.65;
    blanc.TraitHaut = Filet;

    // Subtotal groups: URSSAF and type-1 organisations, then the others.
    TGroupeEtat &grp = e.AjouterGroupe(u"QRGroupGrpOrgs"_s, u"GrpSTotal"_s);
    // This group exists for its foot only; its heading would print nothing of use.
    grp.Entete.Actif = false;
    grp.Pied.Hauteur = 5;
    grp.Pied.Couleur = FondLigne;
    grp.Pied.TraitBas = Filet;
    const QFont grasNoir = Police(8, true);
    grp.Pied.AjouterLibelle(u"Sous-Total"_s, 1, 1, 100, grasNoir);
    // A subtotal can cover several organisations while typeOrg reads a single row, hence the flag
    // that keeps an error row from colouring the whole sum.
    grp.Pied.AjouterSomme(u"MontantGlob"_s, XMontantGlob, 1, Largeur, grasNoir, u"#,##0.00"_s)
        .AvantImpression = montant(true, false);

    // Organisation.
    TGroupeEtat &org = e.AjouterGroupe(u"QRGroupOrg"_s, u"OrgCode"_s);
    org.RepeterEntete = true;
    org.Entete.Hauteur = 5;
    org.Entete.Couleur = FondLigne;
    org.Entete.AjouterExpression(
        [valeur] { return valeur(u"OrgCode"_s) + u" - "_s + valeur(u"OrgLibelle"_s); }, 1, 1, 200, grasNoir);
    org.Pied.Hauteur = 5;
    org.Pied.Couleur = FondLigne;
    org.Pied.AjouterExpression(
        [valeur] { return u"Total "_s + valeur(u"OrgCode"_s) + u" - "_s + valeur(u"OrgLibelle"_s); }, 1, 1,
        140, grasNoir);
    org.Pied.AjouterSomme(u"MontantGlob"_s, XMontantGlob, 1, Largeur, grasNoir, u"#,##0.00"_s)
        .AvantImpression = montant(false, false);
    // The bordereau layout has its totals per contribution code instead, and an error organisation
    // has no amounts to add up. The test runs at print time because the type is set after
    // construction.
    org.Pied.AvantImpression = [this, typeOrg](TBandeEtat &, bool &Imprimer) {
        Imprimer = FTypeEdition != TEditionTabCharges::teBordereau && typeOrg() != 0;
    };

    // Contribution code and qualifier.
    TGroupeEtat &ctp = e.AjouterGroupe(u"QRGroupCTP"_s, QStringList{u"CTP"_s, u"Qualif"_s});
    ctp.Entete.Actif = false;
    ctp.Pied.Hauteur = 5;
    ctp.Pied.Couleur = FondLigne;
    ctp.Pied.AjouterExpression([valeur] { return u"Total "_s + valeur(u"CTPRefCtt"_s); }, 1, 1, 140,
                               grasNoir);
    ctp.Pied.AjouterSomme(u"MontantGlob"_s, XMontantGlob, 1, Largeur, grasNoir, u"#,##0.00"_s)
        .AvantImpression = montant(false, false);
    // The counterpart of the organisation foot: the group is present in all layouts, but its total
    // prints in the bordereau alone.
    ctp.Pied.AvantImpression = [this](TBandeEtat &, bool &Imprimer) {
        Imprimer = FTypeEdition == TEditionTabCharges::teBordereau;
    };

    // Detail.
    TBandeEtat &detail = e.Detail();
    detail.Hauteur = 4.5;
    const QFont corps = Police(8);
    detail.AjouterDonnee(u"Libelle"_s, 1, 0.6, 55, corps).AvantImpression = texte;
    detail.AjouterDonnee(u"CTPRefCtt"_s, 57, 0.6, 39, corps).AvantImpression = texte;
    for (const TColonne &c : Colonnes) {
        // The third section of the rate mask is a blank, so a zero rate leaves its cell empty,
        // whereas a zero amount prints as 0 with two decimals.
        const QString masque = c.Taux ? u"#,##0.000;#,##0.000; "_s : u"#,##0.00"_s;
        detail.AjouterDonnee(QString::fromUtf16(c.Champ), c.X, 0.6, Largeur, corps, Qt::AlignRight, masque)
            .AvantImpression = montant(false, false);
    }
    // A head count and not an amount, so it takes the text colouring, which looks only at the
    // organisation's type.
    detail.AjouterDonnee(u"NbSal"_s, XNbSal, 0.6, Largeur, corps, Qt::AlignRight).AvantImpression = texte;

    // Keeps the footer's text element, which receives the firm's name before printing.
    FCabinet = &AjouterPiedDePage(e);
}
