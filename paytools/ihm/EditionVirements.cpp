/*
 * Prints a list of bank transfers, with a new page for each establishment and a closing summary of
 * the total and the number of transfers. Imprimer is the way in: it registers the edition, stores
 * the header data in a static shared by all forms, turns the transfers into a table and calls the
 * edition engine. The form lays out its bands on construction and fills the header texts just
 * before printing, so the shared header has to be set before the engine runs.
 */
#include "paytools/ihm/EditionVirements.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/AppelMoteurEdition.h"
#include "reports/StyleEditions.h"

using namespace Qt::StringLiterals;

namespace {

using namespace StyleEditions;

// Used for the table's field, the printed amounts and the total, so that all three are written
// alike.
const QString Masque = u"#,###,##0.00"_s;

// Position and width of a column, in the units of the bands. The heading and the detail line both
// read them, which keeps a title above its values.
struct TColonne
{
    // Points to a string literal, which lives as long as the program; fromUtf16 reads it up to its
    // terminating zero.
    const char16_t *Titre;
    double X;
    double Largeur;
};
const TColonne ColNumero{u"N°", 1, 10};
const TColonne ColNom{u"Nom", 12, 38};
const TColonne ColPrenom{u"Prénom", 51, 33};
const TColonne ColCompte{u"IBAN / BIC (Swift)", 85, 80};
// Starts 1 after the account column, which ends at 85 + 80 = 165, and ends at 189.
const TColonne ColMontant{u"Montant", 166, 23};

} // namespace

TFormVirements::TFormVirements()
{
    Construire();
}

// One header for the whole process: each call to Imprimer overwrites it, and a form reads whatever
// it holds at the moment of printing.
TEnteteVirements &TFormVirements::Entete()
{
    static TEnteteVirements entete;
    return entete;
}

// Makes one row per transfer and gives the caller ownership of the table. The rows keep the order
// of the list: nothing is sorted here, although the report groups on etab_id.
std::unique_ptr<TDataSet> TFormVirements::Table(const TTableVirements &Virements)
{
    auto t = std::make_unique<TDataSet>();
    // The sizes 34 and 11 are the greatest lengths of an IBAN and of a BIC.
    TFormQRBase::ChargerStructure(
        *t, {
                {u"sal_id"_s, ftLargeint, 0, false, u"N°"_s, QString(), false},
                {u"etab_id"_s, ftLargeint, 0, false, QString(), QString(), true},
                {u"etab_libelle"_s, ftString, 100, false, u"Établissement"_s, QString(), false},
                {u"sal_nom"_s, ftString, 100, false, u"Nom"_s, QString(), false},
                {u"sal_prenom"_s, ftString, 100, false, u"Prénom"_s, QString(), false},
                {u"sal_iban"_s, ftString, 34, false, u"IBAN"_s, QString(), false},
                {u"sal_bic"_s, ftString, 11, false, u"BIC"_s, QString(), false},
                {u"montant"_s, ftCurrency, 0, false, u"Montant"_s, Masque, false},
            });
    for (const TLigneVirement &l : Virements) {
        t->Append();
        t->FieldByName(u"sal_id"_s)->SetAsLargeInt(l.sal_id);
        t->FieldByName(u"etab_id"_s)->SetAsLargeInt(l.etab_id);
        t->FieldByName(u"etab_libelle"_s)->SetAsString(l.etab_libelle);
        t->FieldByName(u"sal_nom"_s)->SetAsString(l.sal_nom);
        t->FieldByName(u"sal_prenom"_s)->SetAsString(l.sal_prenom);
        t->FieldByName(u"sal_iban"_s)->SetAsString(l.sal_iban);
        t->FieldByName(u"sal_bic"_s)->SetAsString(l.sal_bic);
        // The amount the bank pays, as the transfer file carries it: the total is then theirs too.
        t->FieldByName(u"montant"_s)->SetAsCurrency(TETEBAC::MontantAuCentime(l.montant));
        t->Post();
    }
    t->First();
    return t;
}

// The dossier, company and firm come from the parameters and stay blank without them; the bank
// details come from the shared header.
void TFormVirements::QuickRepBeforePrint(bool &PrintReport)
{
    TFormQRBase::QuickRepBeforePrint(PrintReport);
    const TEnteteVirements &e = Entete();
    if (FParams) {
        FDossier->Texte = FParams->Infos().Dossier.Code;
        FEntreprise->Texte = FParams->Infos().Dossier.RaisonSociale;
        FCabinet->Texte = FParams->Infos().Cabinet.RaisonSociale;
    }
    FBanque->Texte = e.Banque;
    FIban->Texte = e.IbanSwift;
    FFormat->Texte = e.Format;
    FType->Texte = e.TypeVirement;
    // A date in the parameters wins over the header's. Imprimer copies the header's date into the
    // parameters, so the two agree there; the fallback serves when the parameters are absent or
    // carry no date.
    FDate->Texte = FParams && !FParams->DateExec().isEmpty() ? FParams->DateExec() : e.DateExec;
}

void TFormVirements::Construire()
{
    TEtatBandes &e = FEtat;
    e.SetPaysage(false);
    e.SetMarge(10);
    const double l = e.LargeurImprimable();
    TDataSet *table = GetKbmMemTable();

    TBandeEtat &entete = e.EnteteDePage();
    entete.Hauteur = 23;
    entete.TraitBas = Orange;
    const QFont libelle = Police(8.5, true);
    const QFont valeur = Police(8.5);
    // Adds a title and, 33 further right, an empty value, and returns only the value for later
    // filling. With the default width a left-hand value ends at 0 + 33 + 62 = 95, just before the
    // second column at 97.
    const auto ligne = [&](const QString &Titre, double X, double Y, double Largeur = 62) {
        entete.AjouterLibelle(Titre, X, Y, 32, libelle).Couleur = Bleu;
        return &entete.AjouterLibelle(QString(), X + 33, Y, Largeur, valeur);
    };
    FDossier = ligne(u"Dossier"_s, 0, 1);
    FEntreprise = ligne(u"Entreprise"_s, 0, 6);
    FBanque = ligne(u"Banque émettrice"_s, 0, 11);
    // Nothing stands to the right on this row, so the value may take the rest of the page width.
    FIban = ligne(u"IBAN / BIC (Swift)"_s, 0, 16, l - 33);
    FDate = ligne(u"Date d'exécution"_s, 97, 1);
    FFormat = ligne(u"Format du Fichier"_s, 97, 6);
    FType = ligne(u"Type de virement"_s, 97, 11);

    TBandeEtat &titre = e.BandeTitre();
    titre.Hauteur = 11;
    titre.Ajouter(TElementEtat::TitreEtat, 0, 2, l, Police(14), Qt::AlignHCenter).Couleur = Orange;

    // A page per establishment, its column titles at its top.
    TGroupeEtat &etab = e.AjouterGroupe(u"QRGroup"_s, u"etab_id"_s);
    etab.NouvellePage = true;
    etab.RepeterEntete = true;
    etab.Entete.Hauteur = 6;
    etab.Entete.Couleur = FondEntete;
    etab.Entete.TraitHaut = Filet;
    etab.Entete.TraitBas = Filet;
    const QFont titreColonne = Police(8, true);
    // The amount is left out of this loop because its title is right-aligned, like the figures
    // under it.
    for (const TColonne *c : {&ColNumero, &ColNom, &ColPrenom, &ColCompte})
        etab.Entete.AjouterLibelle(QString::fromUtf16(c->Titre), c->X, 1.2, c->Largeur, titreColonne)
            .Couleur = Bleu;
    etab.Entete
        .AjouterLibelle(QString::fromUtf16(ColMontant.Titre), ColMontant.X, 1.2, ColMontant.Largeur,
                        titreColonne, Qt::AlignRight)
        .Couleur = Bleu;
    // No subtotal per establishment: the totals appear only in the summary.
    etab.Pied.Actif = false;

    const QFont corps = Police(8);
    TBandeEtat &detail = e.Detail();
    detail.Hauteur = 5;
    detail.TraitBas = Filet;
    detail.AjouterDonnee(u"sal_id"_s, ColNumero.X, 0.8, ColNumero.Largeur, corps);
    detail.AjouterDonnee(u"sal_nom"_s, ColNom.X, 0.8, ColNom.Largeur, corps);
    detail.AjouterDonnee(u"sal_prenom"_s, ColPrenom.X, 0.8, ColPrenom.Largeur, corps);
    // Joins the two fields when each row prints; the separator appears even if one of them is
    // empty.
    detail.AjouterExpression(
        [table] {
            return table->FieldByName(u"sal_iban"_s)->AsString() + u" / "_s +
                   table->FieldByName(u"sal_bic"_s)->AsString();
        },
        ColCompte.X, 0.8, ColCompte.Largeur, Police(7.5));
    detail.AjouterDonnee(u"montant"_s, ColMontant.X, 0.8, ColMontant.Largeur, corps, Qt::AlignRight, Masque);

    TBandeEtat &resume = e.Resume();
    resume.Hauteur = 20;
    const QFont gras = Police(9, true);
    resume.AjouterLibelle(u"TABLEAU RECAPITULATIF"_s, 0, 4, l, Police(11, true), Qt::AlignHCenter).Couleur =
        Orange;
    resume.AjouterLibelle(u"Total Virements"_s, 60, 10, 50, gras).Couleur = Bleu;
    TElementEtat &total = resume.AjouterSomme(u"montant"_s, 115, 10, 40, gras, Masque);
    // The sum keeps its value after it has been printed instead of starting again from zero; the
    // same goes for the count below.
    total.RemiseAZeroApresImpression = false;
    resume.AjouterLibelle(u"Nb de virements"_s, 60, 15, 50, gras).Couleur = Bleu;
    // Counts rows rather than reading a field, which gives the number of transfers because Table
    // makes one row for each.
    TElementEtat &nb = resume.Ajouter(TElementEtat::Compte, 115, 15, 40, gras, Qt::AlignRight);
    nb.RemiseAZeroApresImpression = false;

    FCabinet = &AjouterPiedDePage(e, 0, 9, 100);
}

namespace EditionVirements {

// Registers a function and not an object, so each call to it yields a new generator.
void Enregistrer()
{
    TMoteurEditions::EnregistrerClasseEdition(TMoteurEditions::eVirements,
                                              [] { return std::make_unique<TGenererEditionVirements>(); });
}

// The header and the date are set before the engine is called, because the form reads them while
// printing. Params belongs to the caller and keeps the new execution date afterwards.
void Imprimer(const TTableVirements &Virements, const TEnteteVirements &Entete, TParamsEdition &Params)
{
    Enregistrer();
    TFormVirements::Entete() = Entete;
    Params.SetDateExec(Entete.DateExec);
    const auto table = TFormVirements::Table(Virements);
    // The engine receives a plain pointer: the table stays owned here and is freed when this
    // method returns.
    TAppelMoteurEdition::AppelerEditions(TMoteurEditions::TEditions{TMoteurEditions::eVirements}, Params,
                                         table.get());
}

} // namespace EditionVirements
