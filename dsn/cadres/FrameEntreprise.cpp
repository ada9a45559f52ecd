/*
 * Edits the company part of a declaration: identification, yearly headcount, head establishment
 * and OETH complements. The constructor builds the controls once and wires them to callbacks that
 * read FCache and FDsn when they run, so ChargerFrame has to come first. ChargerFrame copies the
 * cached entities into the controls and keeps pointers to the company and its yearly record.
 * Valider copies the controls back into those same entities and saves what changed in one
 * transaction, leaving the establishment to its nested frame. The complements go through the
 * grid's adapter instead, and Valider posts their pending row.
 */
#include "dsn/cadres/FrameEntreprise.h"

#include "base/Conversions.h"
#include "dsn/cadres/ControlesCadre.h"
#include "dsn/cadres/FrameEtablissement.h"
#include "ui/buttons/XPBitBtn.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ControlesCadre;

TFrameEntreprise::TFrameEntreprise(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameEntreprise"_s);
    auto *disposition = new QVBoxLayout(this);
    LabelEntete = CreerEntete(disposition, u"Entreprise"_s, &PanelEntete);
    XPBitBtnAnnulerSaisie =
        CreerBoutonAnnuler(PanelEntete, u"Annuler l'ensemble des saisies de l'entreprise"_s);
    PanelEntete->layout()->addWidget(XPBitBtnAnnulerSaisie);

    GroupBoxEtabPrincipal = new QGroupBox(u"Établissement siège"_s, this);
    GroupBoxEtabPrincipal->setObjectName(u"GroupBoxEtabPrincipal"_s);
    auto *dispEtab = new QVBoxLayout(GroupBoxEtabPrincipal);
    FFrameEtablissement = new TFrameEtablissement(GroupBoxEtabPrincipal);
    dispEtab->addWidget(FFrameEtablissement);
    disposition->addWidget(GroupBoxEtabPrincipal);

    auto *panel = new QWidget(this);
    panel->setObjectName(u"PanelEntreprise"_s);
    auto *dispPanel = new QHBoxLayout(panel);
    dispPanel->setContentsMargins(0, 0, 0, 0);
    GroupBoxEntreprise = new QGroupBox(u"Signalétique"_s, panel);
    GroupBoxEntreprise->setObjectName(u"GroupBoxEntreprise"_s);
    auto *grille = new QGridLayout(GroupBoxEntreprise);
    EditSIREN = Edit(GroupBoxEntreprise, u"EditSIREN"_s, 9);
    LabelSIREN = Libelle(GroupBoxEntreprise, u"LabelSIREN"_s, u"SIREN"_s);
    ComboBoxImplantation = Combo(GroupBoxEntreprise, u"ComboBoxImplantation"_s);
    LabelImplantation = Libelle(GroupBoxEntreprise, u"LabelImplantation"_s, u"Implantation"_s);
    QELEditChoixCodeConv = Choix(GroupBoxEntreprise, u"QELEditChoixCodeConv"_s);
    LabelConvColl = Libelle(GroupBoxEntreprise, u"LabelConvColl"_s, u"Conv. Collective"_s);
    Placer(grille, LabelSIREN, EditSIREN);
    Placer(grille, LabelImplantation, ComboBoxImplantation);
    Placer(grille, LabelConvColl, QELEditChoixCodeConv);
    GroupBoxEff = new QGroupBox(u"Effectif moyen au 31/12"_s, panel);
    GroupBoxEff->setObjectName(u"GroupBoxEff"_s);
    auto *dispEff = new QVBoxLayout(GroupBoxEff);
    EditEff = Edit(GroupBoxEff, u"EditEff"_s);
    // The validator has no range, and Valider still parses the text itself, since an empty field
    // is a state the validator lets the user leave in place.
    EditEff->setValidator(new QIntValidator(EditEff));
    dispEff->addWidget(EditEff);
    dispEff->addStretch();
    dispPanel->addWidget(GroupBoxEntreprise, 2);
    dispPanel->addWidget(GroupBoxEff, 1);
    disposition->addWidget(panel);

    // The column order matters: ChargerFrame gives the value lists by index, 0 for AccordOeth and
    // 1 for TypeBoeth.
    CpltOeth =
        CreerBlocListe(this, u"Complément OETH"_s,
                       {u"GroupBoxCpltOeth"_s, u"PanelCpltOeth"_s, u"XPBitBtnAjoutCpltOeth"_s,
                        u"XPBitBtnSupprCpltOeth"_s, u"QELLiveGridCpltOeth"_s, u"AdapterBindSourceCpltOeth"_s},
                       TCpltOeth::ClasseStatique(),
                       {
                           {u"AccordOeth"_s, u"Accord"_s, 220, gclChoix},
                           {u"TypeBoeth"_s, u"Type BOETH"_s, 220, gclChoix},
                           {u"NbBoeth"_s, u"Nb boeth ext."_s, 100, gclMontant},
                           {u"MilRattache"_s, u"Mill. Ratt."_s, 80, gclEntier},
                       });
    disposition->addWidget(CpltOeth.Groupe, 1);
    TAdapterListeEntites *a = CpltOeth.Adapter;
    BrancherService<TCpltOeth>(a, &TServiceQelPaieAbstrait::SauverCpltOeth,
                               &TServiceQelPaieAbstrait::AjouterCpltOeth,
                               &TServiceQelPaieAbstrait::SupprimerCpltOeth);
    // FDsn is read when the row is created, so after another declaration is loaded new complements
    // carry that one's id.
    a->SurNouveau = [this](TEntiteId &E) { static_cast<TCpltOeth &>(E).SetDsnId(FDsn->Id()); };
    SuivreBoutons(CpltOeth);
    connect(CpltOeth.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { ActionAjouterCpltOeth(); }); });
    connect(CpltOeth.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { ActionSupprimerCpltOeth(); }); });
}

TFrameEntreprise::~TFrameEntreprise()
{
    // Runs before the base destructors destroy the child widgets, so the adapter goes while its
    // grid and buttons still exist.
    delete CpltOeth.Adapter;
}

// Refuses a null argument before touching any state, so a failed call of that kind leaves the
// previous load in place.
void TFrameEntreprise::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, TEntreprise *Ent)
{
    if (!Cache || !Dsn || !Ent)
        throw Exception(u"L'entreprise et la dsn en cours doivent être renseignés."_s);
    // Sets FLectureSeule, which the enabling below depends on.
    ChargerDeclaration(Cache, Dsn);
    FEntreprise = Ent;
    // Cleared first because Valider takes null to mean that no headcount applies; the previous
    // company's record must not linger.
    FEntrepriseMillesime = nullptr;
    for (QWidget *w :
         {static_cast<QWidget *>(GroupBoxEntreprise), static_cast<QWidget *>(GroupBoxEff),
          static_cast<QWidget *>(GroupBoxEtabPrincipal), static_cast<QWidget *>(ComboBoxImplantation)})
        w->setEnabled(!FLectureSeule);
    // The headcount is declared for months before 2026 only.
    const bool effectif = Dsn->DateMois() < DateSerial::EncodeDate(2026, 1, 1);
    GroupBoxEff->setVisible(effectif);
    // Phases below 3 use the list of phase 3: phase 1 gives 3, phase 4 stays 4.
    ChargerComboBox(*Cache, u"S21.G00.06.012"_s, ComboBoxImplantation, qMax(Dsn->Phase(), 3));
    LabelEntete->setText(Ent->LibAffichage().isEmpty() ? u"Entreprise"_s : Ent->LibAffichage());
    EditSIREN->setText(Ent->Siren());
    ChargerListeEditChoixListe(QELEditChoixCodeConv, *Cache, u"S21.G00.06.015"_s);
    QELEditChoixCodeConv->SetCode(Ent->CodeConv());
    // Comes after ChargerComboBox, as the value can be selected once its item exists.
    Selectionner(ComboBoxImplantation, Ent->Implantation());

    TEtablissement *siege = Cache->Etablissements()->Trouver(Ent->EtablissementId());
    FFrameEtablissement->ChargerFrame(Cache, Dsn, siege, true, false);

    if (effectif) {
        int annee = 0, mois = 0, jour = 0;
        DateSerial::DecodeDate(Dsn->DateMois(), annee, mois, jour);
        auto *millesimes = Cache->EntreprisesMillesimes();
        // One record per company and year: a declaration for March 2025 looks for Millesime 2025.
        FEntrepriseMillesime = millesimes->Trouver([Ent, annee](TEntrepriseMillesime *M) {
            return M->EntrepriseId() == Ent->Id() && M->Millesime() == annee;
        });
        // Loading a year with no record stores one at once with headcount 0. If that insert
        // raises, the unique_ptr frees the record and the cache's list is left unchanged.
        if (!FEntrepriseMillesime) {
            auto millesime = std::make_unique<TEntrepriseMillesime>();
            millesime->SetEntrepriseId(Ent->Id());
            millesime->SetEffectif(0);
            millesime->SetMillesime(annee);
            Cache->Service()->AjouterEntrepriseMillesime(*millesime);
            // Just stored, so Valider has nothing to save until the headcount changes.
            millesime->SetEstModifie(false);
            // Taken before the move empties the pointer; the cache's list owns the record from
            // then on.
            FEntrepriseMillesime = millesime.get();
            millesimes->Add(std::move(millesime));
        }
        EditEff->setText(QString::number(FEntrepriseMillesime->Effectif()));
    } else {
        EditEff->clear();
    }

    // Both conditions are needed: phase 3 with nature "01" shows the complements, phase 2 or
    // another nature hides them.
    const bool oeth = Dsn->Phase() >= 3 && Dsn->Nature() == u"01"_s;
    CpltOeth.Groupe->setVisible(oeth);
    CpltOeth.Groupe->setEnabled(!FLectureSeule);
    CpltOeth.Adapter->SetLectureSeule(FLectureSeule);
    if (oeth) {
        CpltOeth.Adapter->SetList<TCpltOeth>(Cache->GetCpltOeths(Dsn->Id()), false);
        CpltOeth.Adapter->SetActive(true);
    } else {
        // An inactive adapter makes Valider skip the posting and ActionAjouterCpltOeth do nothing.
        CpltOeth.Adapter->SetActive(false);
    }
    CpltOeth.Adapter->SetListeValeurs(1, ListeCodes(*Cache, u"S21.G00.13.002"_s));
    CpltOeth.Adapter->SetListeValeurs(0, ListeCodes(*Cache, u"S21.G00.13.001"_s));
    MettreAJourBoutons(CpltOeth);
}

// Passes the pointers kept by the last load, so the controls are refilled from the entities and
// unsaved typing is dropped.
void TFrameEntreprise::Recharger()
{
    ChargerFrame(FCache, FDsn, FEntreprise);
}

// Does nothing before a first load. The headcount text is trimmed and a blank counts as 0, so " 12
// " gives 12.
void TFrameEntreprise::Valider()
{
    TEntreprise *ent = FEntreprise;
    if (!ent || !FDsn)
        return;
    // Read before anything is written: a headcount that is no whole number stores nothing.
    const int effectif =
        FEntrepriseMillesime
            ? Conversions::StrToInt(EditEff->text().trimmed().isEmpty() ? u"0"_s : EditEff->text().trimmed())
            : 0;
    EnTransaction([&] {
        ent->SetSiren(EditSIREN->text());
        ent->SetCodeConv(QELEditChoixCodeConv->Code());
        ent->SetImplantation(ListeValeurDsn::ValeurComboBox(ComboBoxImplantation));
        if (FEntrepriseMillesime)
            FEntrepriseMillesime->SetEffectif(effectif);
        // Runs inside the block and ahead of the company's save, so a refusal by the establishment
        // frame stops everything.
        FFrameEtablissement->Valider();
        if (ent->EstModifie()) {
            FCache->Service()->SauverEntreprise(*ent);
            // If the headcount save or the grid posting below fails, the company becomes modified
            // again and the next validation retries it.
            MarquerEnregistre(*ent);
        }
        if (FEntrepriseMillesime && FEntrepriseMillesime->EstModifie()) {
            FCache->Service()->SauverEntrepriseMillesime(*FEntrepriseMillesime);
            MarquerEnregistre(*FEntrepriseMillesime);
        }
        // Posts the row still being edited, within the same transaction as the other saves.
        if (CpltOeth.Adapter->Active())
            CpltOeth.Adapter->PosChanging();
    });
}

void TFrameEntreprise::ActionAjouterCpltOeth()
{
    // Repeats the buttons' conditions because the method is public and can be called without a
    // click.
    if (FLectureSeule || !FDsn || !CpltOeth.Adapter->Active())
        return;
    CpltOeth.Adapter->Append();
}

void TFrameEntreprise::ActionSupprimerCpltOeth()
{
    // Current is null when the list has no current row, such as when it is empty.
    if (FLectureSeule || !CpltOeth.Adapter->Current())
        return;
    CpltOeth.Adapter->SupprimerOuExclure(u"Voulez-vous supprimer ce complément OETH ?"_s);
}
