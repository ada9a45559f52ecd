/*
 * Shows and edits one establishment within a payroll declaration: its identity, the address in
 * force, its contributions and its specific bank details. Loading copies entity values from the
 * cache into the controls and decides, from the level, phase and nature of the declaration, which
 * blocks appear. Edits stay in the controls or grid rows until validation copies them back and
 * saves through the cache's service, with the address frame saving inside the same transaction as
 * its parent. The grids work through callbacks wired once in the constructor, which read the
 * current declaration when they run, so a frame must be loaded before it is used.
 */
#include "dsn/cadres/FrameEtablissement.h"

#include "base/Hooks.h"
#include "base/QELFormater.h"
#include "dsn/cache/FonctionsDsn.h"
#include "dsn/cadres/ControlesCadre.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditMonnaie.h"
#include "ui/messages/QelMessageDlg.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace ControlesCadre;

// --- address ---

TFrameEtablissementAdresse::TFrameEtablissementAdresse(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameEtablissementAdresse"_s);
    auto *grille = new QGridLayout(this);
    grille->setContentsMargins(0, 0, 0, 0);
    EditVoie = Edit(this, u"EditVoie"_s, 50);
    LabelVoie = Libelle(this, u"LabelVoie"_s, u"Numéro et libellé de la voie"_s);
    EditCplt = Edit(this, u"EditCplt"_s, 50);
    LabelCplt = Libelle(this, u"LabelCplt"_s, u"Complément d'adresse"_s);
    EditCP = Edit(this, u"EditCP"_s, 5);
    LabelCP = Libelle(this, u"LabelCP"_s, u"Code Postal"_s);
    EditVille = Edit(this, u"EditVille"_s, 50);
    LabelVille = Libelle(this, u"LabelVille"_s, u"Ville"_s);
    EditDistrib = Edit(this, u"EditDistrib"_s, 50);
    LabelDistrib = Libelle(this, u"LabelDistrib"_s, u"Service de distribution"_s);
    QELEditChoixListePays = Choix(this, u"QELEditChoixListePays"_s);
    LabelPays = Libelle(this, u"LabelPays"_s, u"Pays"_s);
    EditDistributionEtranger = Edit(this, u"EditDistributionEtranger"_s, 50);
    LabelCodeDistributionEtranger =
        Libelle(this, u"LabelCodeDistributionEtranger"_s, u"Code de distribution à l'étranger"_s);
    // The display order differs from the creation order: the foreign distribution code comes right
    // after the postcode, since the country rule deals with those two fields together.
    Placer(grille, LabelVoie, EditVoie);
    Placer(grille, LabelCplt, EditCplt);
    Placer(grille, LabelCP, EditCP);
    Placer(grille, LabelCodeDistributionEtranger, EditDistributionEtranger);
    Placer(grille, LabelVille, EditVille);
    Placer(grille, LabelDistrib, EditDistrib);
    Placer(grille, LabelPays, QELEditChoixListePays);
    QELEditChoixListePays->OnCodeChanged = [this](TQELEditChoixListe *) {
        QELEditChoixListePaysCodeChanged();
    };
}

// The name is set in both cases, so a frame moved from one level to the other never keeps the
// previous name. ChargerFrame of the enclosing frame calls this before each address load.
void TFrameEtablissementAdresse::DefinirNiveauEntreprise(bool NivEntreprise)
{
    // The control results name it so for the establishment's block only.
    EditDistributionEtranger->setObjectName(NivEntreprise ? u"EditDistributionEtranger"_s
                                                          : u"TMSFMXEditDistributionEtranger"_s);
}

// Keeps the pointer itself, not a copy: Valider later writes into the same object, which must
// therefore outlive its display here. With a null address every field is emptied, so nothing
// remains from the address shown before.
void TFrameEtablissementAdresse::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn,
                                              TEtablissementAdresse *EtablissementAdresse)
{
    ChargerDeclaration(Cache, Dsn);
    FEtablissementAdresse = EtablissementAdresse;
    ChargerListeEditChoixListe(QELEditChoixListePays, *Cache, u"S21.G00.11.015"_s);
    const TEtablissementAdresse *a = EtablissementAdresse;
    EditVoie->setText(a ? a->LibVoie() : QString());
    EditCP->setText(a ? a->CodePostal() : QString());
    EditVille->setText(a ? a->Localite() : QString());
    EditCplt->setText(a ? a->CpltLoc() : QString());
    EditDistrib->setText(a ? a->ServiceDistrib() : QString());
    EditDistributionEtranger->setText(a ? a->CodeDistrib() : QString());
    QELEditChoixListePays->SetCode(a ? a->Pays() : QString());
    // Called explicitly so that the country rule holds after each load, without depending on
    // whether SetCode raises OnCodeChanged when the code stays the same.
    QELEditChoixListePaysCodeChanged();
    // At 125 % the distribution label keeps the width made for that scaling.
    LabelDistrib->setMinimumWidth(Echelle125(this) ? 147 : 0);
    // Nothing to edit without an address.
    for (QWidget *w : findChildren<QLineEdit *>())
        w->setEnabled(a != nullptr);
    // The country control is not a QLineEdit itself, so the loop over the line edits does not
    // cover it.
    QELEditChoixListePays->setEnabled(a != nullptr);
}

// Runs both when the user changes the country and at the end of ChargerFrame, so the rule has a
// single entry point. It passes each field with its label, so that the two are treated together.
void TFrameEtablissementAdresse::QELEditChoixListePaysCodeChanged()
{
    AppliquerRegleDuPays(QELEditChoixListePays->Code(), EditCP, LabelCP, EditDistributionEtranger,
                         LabelCodeDistributionEtranger);
}

// Loads the same address again from the entity, which overwrites whatever was typed and not yet
// validated.
void TFrameEtablissementAdresse::Recharger()
{
    ChargerFrame(FCache, FDsn, FEtablissementAdresse);
}

// Copies every field back, then lets the entity decide: the service is called only if EstModifie
// is true after the copies. The enclosing frame calls this inside its own transaction, so its save
// belongs with the establishment's.
void TFrameEtablissementAdresse::Valider()
{
    TEtablissementAdresse *a = FEtablissementAdresse;
    if (!a)
        return;
    a->SetLibVoie(EditVoie->text());
    a->SetCodePostal(EditCP->text());
    a->SetLocalite(EditVille->text());
    a->SetCpltLoc(EditCplt->text());
    a->SetServiceDistrib(EditDistrib->text());
    a->SetPays(QELEditChoixListePays->Code());
    a->SetCodeDistrib(EditDistributionEtranger->text());
    if (a->EstModifie()) {
        FCache->Service()->SauverEtablissementAdresse(*a);
        MarquerEnregistre(*a);
    }
}

// --- establishment ---

namespace {
// Shared by the check made before any write and by the validation of pending rows, so both
// refusals read the same.
const QString MessageCotisation = u"Une cotisation n'est pas correctement renseignée."_s;

// Decides which funds can carry an establishment contribution. ChargerCotisations builds its sets
// from this test, so adding a type here widens both the rows shown in the grid and the choices
// offered when a line is added.
bool TypeCaisseCotisation(TCaisse::TTypeCaisse Type)
{
    return Type == TCaisse::tcCongesPayes || Type == TCaisse::tcOrganismeComplementaire ||
           Type == TCaisse::tcMsa || Type == TCaisse::tcUrssaf;
}
} // namespace

TFrameEtablissement::TFrameEtablissement(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameEtablissement"_s);
    auto *disposition = new QVBoxLayout(this);
    LabelEntete = CreerEntete(disposition, u"Etablissement"_s, &PanelEntete);
    XPBitBtnAnnulerSaisie =
        CreerBoutonAnnuler(PanelEntete, u"Annuler l'ensemble des saisies de l'établissement"_s);
    PanelEntete->layout()->addWidget(XPBitBtnAnnulerSaisie);

    GroupBoxInfos = new QGroupBox(u"Informations"_s, this);
    GroupBoxInfos->setObjectName(u"GroupBoxInfos"_s);
    auto *grille = new QGridLayout(GroupBoxInfos);
    QWidget *p = GroupBoxInfos;
    EditNIC = Edit(p, u"EditNIC"_s, 5);
    LabelNIC = Libelle(p, u"LabelNIC"_s, u"NIC"_s);
    QELEditChoixListeAPE = Choix(p, u"QELEditChoixListeAPE"_s, false);
    LabelAPE = Libelle(p, u"LabelAPE"_s, u"APE"_s);
    EditRS = Edit(p, u"EditRS"_s, 50);
    LabelRS = Libelle(p, u"LabelRS"_s, u"Raison sociale"_s);
    QELEditChoixListeConvColl = Choix(p, u"QELEditChoixListeConvColl"_s);
    LabelConvColl = Libelle(p, u"LabelConvColl"_s, u"Conv. collective"_s);
    QELEditChoixListeOPCO = Choix(p, u"QELEditChoixListeOPCO"_s);
    LabelOPCO = Libelle(p, u"LabelOPCO"_s, u"O.P.C.O"_s);
    ComboBoxNatJur = Combo(p, u"ComboBoxNatJur"_s);
    // The long labels on several lines, so that their column leaves the codes their "code - label" text
    // whole.
    LabelNatureJur = Libelle(p, u"LabelNatureJur"_s, u"Nature juridique\nde l'employeur"_s);
    ComboBoxAssChom = Combo(p, u"ComboBoxAssChom"_s);
    LabelAssChom =
        Libelle(p, u"LabelAssChom"_s,
                u"Rémunération soumise à\ncontributions d'Assurance\nchômage pour les expatriés"_s);
    EditMonnaieEffFinPeriode = new TEditMonnaie(p);
    EditMonnaieEffFinPeriode->setObjectName(u"EditMonnaieEffFinPeriode"_s);
    // The headcount is a whole number; Valider also rounds it down before storing it.
    EditMonnaieEffFinPeriode->SetAffCentimes(false);
    EditMonnaieEffFinPeriode->setMaxLength(15);
    EditMonnaieEffFinPeriode->setToolTip(u"Appuyez sur F12 pour activer le mode calculatrice"_s);
    LabelEffectif = Libelle(p, u"LabelEffectif"_s, u"Effectif de fin de période déclarée"_s);
    ComboBoxDemandeDeSortieDSN = Combo(p, u"ComboBoxDemandeDeSortieDSN"_s);
    LabelDeDemandeSortieDSN = Libelle(p, u"LabelDeDemandeSortieDSN"_s, u"Demande de sortie de la DSN"_s);
    Placer(grille, LabelNIC, EditNIC);
    Placer(grille, LabelAPE, QELEditChoixListeAPE);
    Placer(grille, LabelRS, EditRS);
    Placer(grille, LabelConvColl, QELEditChoixListeConvColl);
    Placer(grille, LabelOPCO, QELEditChoixListeOPCO);
    Placer(grille, LabelNatureJur, ComboBoxNatJur);
    Placer(grille, LabelAssChom, ComboBoxAssChom);
    Placer(grille, LabelEffectif, EditMonnaieEffFinPeriode);
    Placer(grille, LabelDeDemandeSortieDSN, ComboBoxDemandeDeSortieDSN);
    grille->setColumnStretch(1, 1);
    disposition->addWidget(GroupBoxInfos);

    GroupBoxAdresses = new QGroupBox(u"Adresse"_s, this);
    GroupBoxAdresses->setObjectName(u"GroupBoxAdresses"_s);
    auto *dispAdresse = new QVBoxLayout(GroupBoxAdresses);
    FFrameEtablissementAdresse = new TFrameEtablissementAdresse(GroupBoxAdresses);
    dispAdresse->addWidget(FFrameEtablissementAdresse);
    disposition->addWidget(GroupBoxAdresses);

    // Column positions matter here. The callbacks below treat column 0 as the fund and columns 1
    // to 3 as the code and the two dates, and ChargerFrame attaches the list of codes to column 1.
    // Moving or inserting a column means changing those numbers too.
    CotisEtab = CreerBlocListe(this, u"Cotisations établissement"_s,
                               {u"GroupBoxCotisationEtablissement"_s, u"PanelCotisationEtablissement"_s,
                                u"XPBitBtnAjouterCotisationEtablissement"_s,
                                u"XPBitBtnSupprCotisationEtablissement"_s, u"QelLiveGridCotisEtab"_s,
                                u"AdapterBindSourceCotisEtab"_s},
                               TCotisationEtablissement::ClasseStatique(),
                               {
                                   {u"DeclarationContratCaisseId"_s, u"Caisse"_s, 200, gclTexte},
                                   {u"Code"_s, {}, 200, gclChoix},
                                   {u"DateDebRatt"_s, u"Date de début"_s, 90, gclDate, true},
                                   {u"DateFinRatt"_s, u"Date de fin"_s, 90, gclDate, true},
                                   {u"IdCrmReg"_s, u"ID CRM"_s, 70, gclTexte},
                                   {u"Montant"_s, u"Montant"_s, 100, gclMontant},
                                   {{}, {}, 20, gclImage},
                               });
    // The usage type must stay in column 0: ChargerFrame gives that column its value list, and the
    // checks on a missing type send the user back to it.
    CoordsBancaires =
        CreerBlocListe(this, u"Coordonnées bancaires spécifiques"_s,
                       {u"GroupBoxCoordsBancairesSpec"_s, u"PanelCoordsBancairesSpec"_s,
                        u"XPBitBtnAjouterCoordsBancairesSpec"_s, u"XPBitBtnSupprimerCoordsBancairesSpec"_s,
                        u"QELLiveGridCoordsBancairesSpec"_s, u"AdapterBindSourceCoordsBancairesSpec"_s},
                       TCoordsBancairesSpec::ClasseStatique(),
                       {
                           {u"TypeUsage"_s, u"Type usage"_s, 250, gclChoix},
                           {u"Bic"_s, u"BIC"_s, 120, gclTexte},
                           {u"Iban"_s, u"IBAN"_s, 260, gclTexte},
                       });
    // Equal stretch factors share the spare height between the two grids; the groups above them
    // take none of it.
    disposition->addWidget(CotisEtab.Groupe, 1);
    disposition->addWidget(CoordsBancaires.Groupe, 1);

    TAdapterListeEntites *c = CotisEtab.Adapter;
    BrancherService<TCotisationEtablissement>(c, &TServiceQelPaieAbstrait::SauverCotisationEtablissement,
                                              &TServiceQelPaieAbstrait::AjouterCotisationEtablissement,
                                              &TServiceQelPaieAbstrait::SupprimerCotisationEtablissement);
    // A contribution is complete with a fund, a code and both dates. The amount is not required: a
    // line with a fund, a code and a start date but no end date is refused, while one lacking only
    // an amount passes.
    c->EstComplet = [](const TEntiteId &E) {
        const auto &ce = static_cast<const TCotisationEtablissement &>(E);
        return ce.DeclarationContratCaisseId() != 0 && !DateSerial::IsZeroDate(ce.DateDebRatt()) &&
               !DateSerial::IsZeroDate(ce.DateFinRatt()) && !ce.Code().isEmpty();
    };
    c->EstOrigineProd = [](const TEntiteId &E) {
        return static_cast<const TCotisationEtablissement &>(E).OrigineProd();
    };
    // The entity holds only the id of the contract declaration, so column 0 shows the fund's label
    // in its place.
    c->SurTexteAffichage = [this](int Colonne, TEntiteId &E, QString &Texte) {
        if (Colonne == 0)
            Texte =
                LibelleContratCaisse(static_cast<TCotisationEtablissement &>(E).DeclarationContratCaisseId());
    };
    // The fund can never be edited in the grid, because it is chosen when the line is added. On a
    // line with OrigineProd set, the code and dates are locked as well: column 3 is read-only
    // there, while column 5, the amount, stays open.
    c->SurLectureSeule = [](int Colonne, TEntiteId &E) {
        return Colonne == 0 || (Colonne <= 3 && static_cast<TCotisationEtablissement &>(E).OrigineProd());
    };
    // Marks a line whose amount departs from the calculated one. With 120 calculated and 100 in
    // the line the image appears; it goes away once the amounts agree, if the line is excluded, or
    // in read-only mode.
    c->SurImageEcart = [this](int, TEntiteId &E) {
        const auto &ce = static_cast<TCotisationEtablissement &>(E);
        return !FLectureSeule && ce.OrigineProd() && !ce.Exclure() && ce.Montant() != ce.MontantCalc();
    };
    // Puts the calculated amount back after confirmation. The test is on a typed amount being
    // present, not on the difference that shows the image, so a click on a line without one does
    // nothing.
    c->SurClicImage = [this, c](int, TEntiteId &E) {
        auto &ce = static_cast<TCotisationEtablissement &>(E);
        if (FLectureSeule || !ce.MontantSaisi().ContientValeur())
            return;
        if (QelMessageDlg::Afficher(u"Voulez-vous reprendre le montant calculé ?\n%1"_s.arg(
                                        QELFormater::Nombre(ce.MontantCalc(), atcMonnetaire)),
                                    mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
            return;
        // The order matters: the flag is cleared only once the save has returned, so a save that
        // throws leaves the line marked as modified. The fund's payments are recalculated after
        // that, when the restored amount is already stored.
        ce.SetMontant(ce.MontantCalc());
        FCache->Service()->SauverCotisationEtablissement(ce);
        ce.SetEstModifie(false);
        RecalculerVersementsCaisse(CaisseDeLigne(ce));
        c->Refresh();
    };
    SuivreBoutons(CotisEtab);
    // The handler already in place is copied before being replaced, because the new one must still
    // run it. Assigning a new handler without this copy would drop the previous behaviour.
    const auto majCotis = c->SurApresPost;
    c->SurApresPost = [this, majCotis] {
        majCotis();
        // A line whose id is still 0 has not been stored, so there is nothing yet to recalculate
        // for its fund.
        if (TEntiteId *ligne = CotisEtab.Adapter->Current(); ligne && ligne->Id() != 0)
            RecalculerVersementsCaisse(CaisseDeLigne(*ligne));
    };

    TAdapterListeEntites *b = CoordsBancaires.Adapter;
    BrancherService<TCoordsBancairesSpec>(b, &TServiceQelPaieAbstrait::SauverCoordsBancairesSpec,
                                          &TServiceQelPaieAbstrait::AjouterCoordsBancairesSpec,
                                          &TServiceQelPaieAbstrait::SupprimerCoordsBancairesSpec);
    // Bank details are attached straight to the declaration. The id is read when the row is
    // created, not when the callback is wired, so it follows the declaration loaded at that
    // moment.
    b->SurNouveau = [this](TEntiteId &E) { static_cast<TCoordsBancairesSpec &>(E).SetDsnId(FDsn->Id()); };
    b->EstComplet = [](const TEntiteId &E) {
        return !static_cast<const TCoordsBancairesSpec &>(E).TypeUsage().isEmpty();
    };
    SuivreBoutons(CoordsBancaires);
    // A row without usage type keeps the grid on it.
    b->SurAvantScroll = [this, b] {
        const auto *coords = static_cast<const TCoordsBancairesSpec *>(b->Current());
        if (!coords || !coords->TypeUsage().isEmpty())
            return true;
        Informer(u"Le type d'usage doit être renseigné"_s, mtWarning);
        b->SetColonneCourante(0);
        return false;
    };

    connect(CotisEtab.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { AjouterCotisationEtablissement(); }); });
    connect(CotisEtab.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { SupprimerCotisationEtablissement(); }); });
    connect(CoordsBancaires.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { AjouterCoordsBancairesSpec(); }); });
    connect(CoordsBancaires.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { SupprimerCoordsBancairesSpec(); }); });
}

// The adapters are deleted by hand here, in the destructor's body, while the grids and this
// frame's members still exist. Qt destroys the child widgets only later, in the base class
// destructor.
TFrameEtablissement::~TFrameEtablissement()
{
    delete CotisEtab.Adapter;
    delete CoordsBancaires.Adapter;
}

// Follows two links, from the contract declaration to its fund declaration, then joins the fund's
// label and the contract's reference. A fund "MSA" with reference "A12" gives "MSA - A12", and
// with no reference just "MSA". The result is empty before a load or when either link is broken.
QString TFrameEtablissement::LibelleContratCaisse(qint64 DeclarationContratCaisseId) const
{
    if (!FCache || !FDsn)
        return {};
    const TDeclarationContratCaisse *dcc =
        FCache->GetDeclarationsContratsCaisses(FDsn->Id())->Trouver(DeclarationContratCaisseId);
    const TDeclarationCaisse *dc =
        dcc ? FCache->GetDeclarationsCaisses(FDsn->Id())->Trouver(dcc->DeclarationCaisseId()) : nullptr;
    // This test covers both lookups: a fund can only have been found through a contract, so dcc is
    // not null past this point.
    if (!dc)
        return {};
    return dcc->Reference().isEmpty() ? dc->Libelle() : dc->Libelle() + u" - "_s + dcc->Reference();
}

// Takes the same two links as LibelleContratCaisse but returns the fund itself, or null if one is
// missing. The cast is unchecked: the row must come from the contributions grid, and a declaration
// must be loaded.
TDeclarationCaisse *TFrameEtablissement::CaisseDeLigne(const TEntiteId &Ligne) const
{
    const TDeclarationContratCaisse *dcc =
        FCache->GetDeclarationsContratsCaisses(FDsn->Id())
            ->Trouver(static_cast<const TCotisationEtablissement &>(Ligne).DeclarationContratCaisseId());
    return dcc ? FCache->GetDeclarationsCaisses(FDsn->Id())->Trouver(dcc->DeclarationCaisseId()) : nullptr;
}

void TFrameEtablissement::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, TEtablissement *Etab,
                                       bool NivEntreprise, bool AutoriserCalculCaisse)
{
    // Checked before any member changes, so a refused load leaves the frame on the establishment
    // it was showing.
    if (!Cache || !Dsn || !Etab)
        throw Exception(u"L'établissement et la dsn en cours doivent être renseignés."_s);
    ChargerDeclaration(Cache, Dsn);
    FEtablissement = Etab;
    // Reset on each load because the period is looked up only in some cases below. Otherwise
    // Valider could write the headcount into the period of the establishment shown before.
    FEtablissementPeriode = nullptr;
    FNiveauEntreprise = NivEntreprise;
    FAutoriserCalculCaisse = AutoriserCalculCaisse;
    const int phase = Dsn->Phase();
    // The lists have to be filled before Selectionner looks for the entity's values in them
    // further down.
    ChargerComboBox(*Cache, u"S21.G00.11.009"_s, ComboBoxAssChom, phase);
    ChargerComboBox(*Cache, u"S21.G00.11.017"_s, ComboBoxNatJur, phase);
    ChargerComboBox(*Cache, u"S21.G00.11.024"_s, ComboBoxDemandeDeSortieDSN, phase);

    // At company level the company frame locks the whole group instead.
    const bool verrou = FLectureSeule && !NivEntreprise;
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    // Only the panels of the two grids are disabled, not their whole groups.
    for (QWidget *w : {static_cast<QWidget *>(GroupBoxInfos), static_cast<QWidget *>(GroupBoxAdresses),
                       CotisEtab.Panel, CoordsBancaires.Panel})
        w->setEnabled(!verrou);
    XPBitBtnAnnulerSaisie->setVisible(!verrou && !NivEntreprise);
    PanelEntete->setVisible(!NivEntreprise);
    LabelConvColl->setVisible(!NivEntreprise);
    QELEditChoixListeConvColl->setVisible(!NivEntreprise);
    // A declaration type that cannot be converted simply hides the exit request; it does not stop
    // the load.
    const bool sortie = [&] {
        try {
            const TTypeDsn type = FonctionsDsn::StringToTypeDsn(Dsn->TypeDsn());
            return type == td01 || type == td04;
        } catch (const Exception &) {
            return false;
        }
    }();
    LabelDeDemandeSortieDSN->setVisible(sortie);
    ComboBoxDemandeDeSortieDSN->setVisible(sortie);
    const bool nature01 = Dsn->Nature() == u"01"_s;
    // Besides showing these four controls, this flag decides below whether a period row is looked
    // up or created.
    const bool natJur = !NivEntreprise && nature01;
    for (QWidget *w : {static_cast<QWidget *>(LabelNatureJur), static_cast<QWidget *>(ComboBoxNatJur),
                       static_cast<QWidget *>(LabelAssChom), static_cast<QWidget *>(ComboBoxAssChom)})
        w->setVisible(natJur);
    // The headcount shows for months before January 2026: December 2025 displays it, January 2026
    // does not. The period row is still loaded in the later case, since that depends on natJur
    // alone.
    const bool effectif = natJur && Dsn->DateMois() < DateSerial::EncodeDate(2026, 1, 1);
    LabelEffectif->setVisible(effectif);
    EditMonnaieEffFinPeriode->setVisible(effectif);

    ChargerListeEditChoixListe(QELEditChoixListeAPE, *Cache, u"S21.G00.11.002"_s);
    ChargerListeEditChoixListe(QELEditChoixListeConvColl, *Cache, u"S21.G00.11.022"_s);
    ChargerListeEditChoixListe(QELEditChoixListeOPCO, *Cache, u"S21.G00.11.023"_s);
    LabelEntete->setText(Etab->LibAffichage());
    EditNIC->setText(Etab->Nic());
    QELEditChoixListeAPE->SetCode(Etab->Ape());
    Selectionner(ComboBoxNatJur, Etab->NatureJur());
    Selectionner(ComboBoxAssChom, Etab->RemAgsExp());
    Selectionner(ComboBoxDemandeDeSortieDSN, Etab->DemandeSortieDSN());
    EditRS->setText(Etab->Rs());
    QELEditChoixListeConvColl->SetCode(Etab->CodeConv());
    QELEditChoixListeOPCO->SetCode(Etab->OpcoCode());

    // The address in force at the end of the declaration's period, else the first one.
    QList<TEtablissementAdresse *> adresses;
    for (TEtablissementAdresse *a : *Cache->EtablissementsAdresses())
        if (a->EtablissementId() == Etab->Id())
            adresses.append(a);
    // Sorting by start date makes the first element the earliest address and lets the loop below
    // keep the last one that qualifies. A stable sort leaves addresses with the same date in cache
    // order, so the later of them wins.
    std::stable_sort(adresses.begin(), adresses.end(),
                     [](const TEtablissementAdresse *A, const TEtablissementAdresse *B) {
                         return A->DateDeb() < B->DateDeb();
                     });
    TEtablissementAdresse *adresse = adresses.isEmpty() ? nullptr : adresses.first();
    if (!adresses.isEmpty()) {
        TDateTime fin = Dsn->DateMois();
        try {
            fin = FonctionsDsn::PeriodeDsn(*Cache, *Dsn).Fin;
        } catch (const Exception &) {
            // A period that cannot be read leaves the month's start as the limit.
        }
        // With addresses starting on 1 January 2023 and 1 July 2024, a period ending on 31 May
        // 2024 keeps the first and one ending on 31 July 2024 takes the second. If all of them
        // start after the end, the earliest stays selected.
        for (TEtablissementAdresse *a : adresses)
            if (a->DateDeb() <= fin)
                adresse = a;
    }
    FFrameEtablissementAdresse->DefinirNiveauEntreprise(NivEntreprise);
    FFrameEtablissementAdresse->ChargerFrame(Cache, Dsn, adresse);

    if (natJur) {
        auto *periodes = Cache->EtablissementsPeriodes();
        const TDateTime mois = Dsn->DateMois();
        FEtablissementPeriode = periodes->Trouver([Etab, mois](TEtablissementPeriode *P) {
            return P->EtablissementId() == Etab->Id() && P->DateMois() == mois;
        });
        // Loading the frame is enough to create the month's row: it is stored at once with a
        // headcount of 0, so Valider only ever has an existing row to update.
        if (!FEtablissementPeriode) {
            auto periode = std::make_unique<TEtablissementPeriode>();
            periode->SetEtablissementId(Etab->Id());
            periode->SetDateMois(mois);
            periode->SetEffectif(0);
            Cache->Service()->AjouterEtablissementPeriode(*periode);
            periode->SetEstModifie(false);
            // The raw pointer must be taken before the move, which leaves periode empty. The
            // object then belongs to the cache's list, and this frame only refers to it.
            FEtablissementPeriode = periode.get();
            periodes->Add(std::move(periode));
        }
        EditMonnaieEffFinPeriode->SetMontant(Currency::FromDouble(FEtablissementPeriode->Effectif()));
    }

    // Contributions need nature "01", whereas bank details also accept "08". In phase 3 with
    // nature "08", only the bank details appear; before phase 3, or at company level, neither
    // does.
    const bool cotisations = !NivEntreprise && phase > 2 && nature01;
    CotisEtab.Groupe->setVisible(cotisations);
    CotisEtab.Adapter->SetLectureSeule(FLectureSeule);
    if (cotisations)
        ChargerCotisations();
    else
        CotisEtab.Adapter->SetActive(false);
    const bool coords = !NivEntreprise && phase >= 3 && (nature01 || Dsn->Nature() == u"08"_s);
    CoordsBancaires.Groupe->setVisible(coords);
    CoordsBancaires.Adapter->SetLectureSeule(FLectureSeule);
    if (coords) {
        // This is the cache's own list, hence the false, unlike the filtered subset that
        // ChargerCotisations builds and gives away.
        CoordsBancaires.Adapter->SetList<TCoordsBancairesSpec>(Cache->GetCoordsBancairesSpecs(Dsn->Id()),
                                                               false);
        CoordsBancaires.Adapter->SetActive(true);
    } else {
        CoordsBancaires.Adapter->SetActive(false);
    }
    CotisEtab.Adapter->SetListeValeurs(1, ListeCodes(*Cache, u"S21.G00.82.002"_s));
    CoordsBancaires.Adapter->SetListeValeurs(0, ListeCodes(*Cache, u"S21.G00.12.001"_s));
    MettreAJourBoutons(CotisEtab);
    MettreAJourBoutons(CoordsBancaires);
}

// Narrows in two steps: the funds of an accepted type, then the contracts attached to them. If
// fund 7 is an MSA and contract 31 belongs to it, a contribution on contract 31 is shown, while
// one on a contract of a fund of another type is left out. Both sets are emptied first and are
// used again when a line is added.
void TFrameEtablissement::ChargerCotisations()
{
    const qint64 dsnId = FDsn->Id();
    FCaisses.clear();
    FContratsCaisse.clear();
    for (TDeclarationCaisse *dc : *FCache->GetDeclarationsCaisses(dsnId))
        if (TypeCaisseCotisation(dc->TypeCaisse()))
            FCaisses.insert(dc->Id());
    for (TDeclarationContratCaisse *dcc : *FCache->GetDeclarationsContratsCaisses(dsnId))
        if (FCaisses.contains(dcc->DeclarationCaisseId()))
            FContratsCaisse.insert(dcc->Id());
    auto *cotisations = FCache->GetCotisationsEtablissements(dsnId);
    // The predicate captures its own copy of the ids, so it depends neither on this frame nor on a
    // later change to FContratsCaisse.
    const QSet<qint64> contrats = FContratsCaisse;
    auto sousListe = cotisations->SousEnsemble([contrats](TCotisationEtablissement *C) {
        return contrats.contains(C->DeclarationContratCaisseId());
    });
    // The subset is handed over by release, so this method no longer owns it. The full cache list
    // goes along as the third argument.
    CotisEtab.Adapter->SetList<TCotisationEtablissement>(sousListe.release(), true, cotisations);
    CotisEtab.Adapter->SetActive(true);
}

// Repeats the last load with the same level and options, which replaces unsaved text in the
// controls. Since it goes through ChargerFrame, it throws if no establishment was ever loaded.
void TFrameEtablissement::Recharger()
{
    ChargerFrame(FCache, FDsn, FEtablissement, FNiveauEntreprise, FAutoriserCalculCaisse);
}

void TFrameEtablissement::Valider()
{
    TEtablissement *etab = FEtablissement;
    if (!etab || !FDsn)
        return;
    // Every check before the first write: a refusal stores nothing.
    CotisEtab.Adapter->PosChanging();
    CoordsBancaires.Adapter->PosChanging();
    // The test is isHidden rather than isVisible: a widget inside a parent not currently on screen
    // is not visible, yet it has not been hidden, and its rows must still be checked.
    if (!CotisEtab.Groupe->isHidden() && CotisEtab.Adapter->Active())
        for (int i = 0; i < CotisEtab.Adapter->Count(); ++i) {
            TEntiteId *ligne = CotisEtab.Adapter->Items(i);
            // Only changed or never stored rows are checked. An incomplete row that is already
            // stored and untouched does not block the validation.
            if ((ligne->EstModifie() || ligne->Id() == 0) && !CotisEtab.Adapter->EstComplet(*ligne)) {
                // Selects the offending row before throwing, so that the user sees which line the
                // message is about.
                CotisEtab.Adapter->SetItemIndex(i);
                throw Exception(MessageCotisation);
            }
        }
    if (CoordsBancaires.Adapter->Active())
        for (int i = 0; i < CoordsBancaires.Adapter->Count(); ++i) {
            TEntiteId *ligne = CoordsBancaires.Adapter->Items(i);
            if ((ligne->EstModifie() || ligne->Id() == 0) && !CoordsBancaires.Adapter->EstComplet(*ligne)) {
                CoordsBancaires.Adapter->SetItemIndex(i);
                CoordsBancaires.Adapter->SetColonneCourante(0);
                throw Exception(u"Le type d'usage doit être renseigné"_s);
            }
        }
    // Everything the frame saves goes through this one block: establishment, period, address, then
    // the pending grid rows. The setters change the cached entities directly, and the service is
    // called for the establishment and the period only when they report a change.
    EnTransaction([&] {
        etab->SetNic(EditNIC->text());
        etab->SetApe(QELEditChoixListeAPE->Code());
        etab->SetNatureJur(ListeValeurDsn::ValeurComboBox(ComboBoxNatJur));
        etab->SetRemAgsExp(ListeValeurDsn::ValeurComboBox(ComboBoxAssChom));
        etab->SetDemandeSortieDSN(ListeValeurDsn::ValeurComboBox(ComboBoxDemandeDeSortieDSN));
        etab->SetRs(EditRS->text());
        etab->SetCodeConv(QELEditChoixListeConvColl->Code());
        etab->SetOpcoCode(QELEditChoixListeOPCO->Code());
        if (etab->EstModifie()) {
            FCache->Service()->SauverEtablissement(*etab);
            MarquerEnregistre(*etab);
        }
        // The period is null at company level or when the nature is not "01". Rounding down turns
        // 12.9 into 12. When the headcount is hidden, the control still holds the loaded value, so
        // the same number is written back.
        if (FEtablissementPeriode) {
            FEtablissementPeriode->SetEffectif(
                int(std::floor(EditMonnaieEffFinPeriode->Montant().ToDouble())));
            if (FEtablissementPeriode->EstModifie()) {
                FCache->Service()->SauverEtablissementPeriode(*FEtablissementPeriode);
                MarquerEnregistre(*FEtablissementPeriode);
            }
        }
        FFrameEtablissementAdresse->Valider();
        if (!CotisEtab.Groupe->isHidden() && CotisEtab.Adapter->Active())
            CotisEtab.Adapter->ValiderLignesEnAttente(MessageCotisation);
        if (CoordsBancaires.Adapter->Active())
            CoordsBancaires.Adapter->ValiderLignesEnAttente(u"Le type d'usage doit être renseigné"_s);
    });
}

// Offers the contracts kept by ChargerCotisations, then adds a line for the chosen one. The choice
// has to be made before the row exists, because the fund column is read-only in the grid.
void TFrameEtablissement::AjouterCotisationEtablissement()
{
    if (FLectureSeule || !FDsn || CotisEtab.Groupe->isHidden())
        return;
    QStringList lignes;
    for (TDeclarationContratCaisse *dcc : *FCache->GetDeclarationsContratsCaisses(FDsn->Id()))
        if (FContratsCaisse.contains(dcc->Id()) && FCaisses.contains(dcc->DeclarationCaisseId()))
            lignes.append(QString::number(dcc->Id()) + u"="_s + LibelleContratCaisse(dcc->Id()));
    if (lignes.isEmpty()) {
        Informer(u"La déclaration ne contient ni organisme complémentaire ni MSA."_s, mtInformation);
        return;
    }
    QString code;
    // Giving up the choice leaves the grid as it was, since no row has been appended yet.
    if (!ChoisirDansListe(lignes, code))
        return;
    auto *ligne = static_cast<TCotisationEtablissement *>(CotisEtab.Adapter->Append());
    ligne->SetDeclarationContratCaisseId(code.toLongLong());
    CotisEtab.Adapter->Post();
}

void TFrameEtablissement::SupprimerCotisationEtablissement()
{
    TEntiteId *ligne = CotisEtab.Adapter->Current();
    if (FLectureSeule || !ligne)
        return;
    // Both values are read before the removal, because the row may no longer exist afterwards.
    // Payments are recalculated only for a stored line without OrigineProd, and only if the
    // removal was carried out; a line never stored had no part in them.
    const bool retiree = ligne->Id() != 0 && !CotisEtab.Adapter->CourantOrigineProd();
    TDeclarationCaisse *caisse = CaisseDeLigne(*ligne);
    if (CotisEtab.Adapter->SupprimerOuExclure(u"Êtes-vous sûr de vouloir %s la ligne de cotisation ?"_s) &&
        retiree)
        RecalculerVersementsCaisse(caisse);
    CotisEtab.Adapter->Refresh();
}

// The new row has no usage type yet, so the cursor goes straight to that column. Until it is
// filled in, SurAvantScroll keeps the user on the row and Valider refuses it.
void TFrameEtablissement::AjouterCoordsBancairesSpec()
{
    if (FLectureSeule || !FDsn)
        return;
    CoordsBancaires.Adapter->Append();
    CoordsBancaires.Adapter->SetColonneCourante(0);
}

// No fund payments are recalculated here, unlike for contributions: bank details carry no amount.
// The grid is refreshed whether or not the user confirms.
void TFrameEtablissement::SupprimerCoordsBancairesSpec()
{
    if (FLectureSeule || !CoordsBancaires.Adapter->Current())
        return;
    CoordsBancaires.Adapter->SupprimerOuExclure(u"Voulez-vous supprimer ces coordonnées bancaires ?"_s);
    CoordsBancaires.Adapter->Refresh();
}
