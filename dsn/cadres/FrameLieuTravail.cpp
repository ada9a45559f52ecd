/*
 * Edits one workplace through two groups of controls, identification and address. ChargerFrame
 * copies the entity into the controls, the country rule enables either the postcode or the foreign
 * distribution code, and Valider copies everything back and hands the entity to the service when
 * it is flagged as changed. The entity is kept as a plain pointer and Valider writes into it, so
 * it must stay alive while the frame shows it. Until ChargerFrame has run, Valider and Recharger
 * do nothing.
 */
#include "dsn/cadres/FrameLieuTravail.h"

#include "dsn/cadres/ControlesCadre.h"
#include "model/entities/Employeur.h"

#include <QGroupBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ControlesCadre;

TFrameLieuTravail::TFrameLieuTravail(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameLieuTravail"_s);
    auto *disposition = new QVBoxLayout(this);
    auto *signaletique = new QGroupBox(u"Signalétique"_s, this);
    signaletique->setObjectName(u"GroupBoxSignaletique"_s);
    auto *grilleSig = new QGridLayout(signaletique);
    QWidget *s = signaletique;
    EditCode = Edit(s, u"EditCode"_s, 14);
    LabelCode = Libelle(s, u"LabelCode"_s, u"Code"_s);
    // The rubric-to-control table names the APE and country choosers so.
    QELEditChoixListeAPE = Choix(s, u"EditAPE"_s, false);
    ComboBoxNature = Combo(s, u"ComboBoxNature"_s);
    Placer(grilleSig, LabelCode, EditCode);
    Placer(grilleSig, Libelle(s, u"LabelAPE"_s, u"APE"_s), QELEditChoixListeAPE);
    Placer(grilleSig, Libelle(s, u"LabelNature"_s, u"Nature"_s), ComboBoxNature);
    disposition->addWidget(signaletique);

    auto *adresse = new QGroupBox(u"Adresse"_s, this);
    adresse->setObjectName(u"GroupBoxAdresse"_s);
    auto *grille = new QGridLayout(adresse);
    QWidget *a = adresse;
    EditVoie = Edit(a, u"EditVoie"_s, 50);
    EditCplt = Edit(a, u"EditCplt"_s, 50);
    EditCP = Edit(a, u"EditCP"_s, 5);
    // This label and the one of the foreign code are kept in members because the country rule
    // greys them with their fields; LabelCode is kept because its text follows the nature.
    LabelCP = Libelle(a, u"LabelCP"_s, u"Code Postal"_s);
    EditVille = Edit(a, u"EditVille"_s, 50);
    EditDistrib = Edit(a, u"EditDistrib"_s, 50);
    QELEditChoixListePays = Choix(a, u"EditPays"_s);
    EditDistributionEtranger = Edit(a, u"EditDistributionEtranger"_s, 50);
    LabelCodeDistributionEtranger =
        Libelle(a, u"LabelCodeDistributionEtranger"_s, u"Code de distribution à l'étranger"_s);
    EditINSEE = Edit(a, u"EditINSEE"_s, 5);
    Placer(grille, Libelle(a, u"LabelNumVoie"_s, u"Numéro et libellé de la voie"_s), EditVoie);
    Placer(grille, Libelle(a, u"LabelCplt"_s, u"Complément d'adresse"_s), EditCplt);
    Placer(grille, LabelCP, EditCP);
    Placer(grille, Libelle(a, u"LabelVille"_s, u"Ville"_s), EditVille);
    Placer(grille, Libelle(a, u"LabelDistrib"_s, u"Service de distribution"_s), EditDistrib);
    Placer(grille, Libelle(a, u"LabelPays"_s, u"Pays"_s), QELEditChoixListePays);
    Placer(grille, LabelCodeDistributionEtranger, EditDistributionEtranger);
    Placer(grille, Libelle(a, u"LabelINSEE"_s, u"Code INSEE Commune"_s), EditINSEE);
    disposition->addWidget(adresse);
    disposition->addStretch();

    QELEditChoixListePays->OnCodeChanged = [this](TQELEditChoixListe *) {
        QELEditChoixListePaysCodeChanged();
    };
    // The activated signal is emitted for the user's choice only, not when code selects an item.
    connect(ComboBoxNature, &QComboBox::activated, this, [this] { ComboBoxNatureChange(); });
}

void TFrameLieuTravail::ChargerFrame(TCacheQelPaie *Cache, TLieuTravail *LieuTravail, TDsnDossier *Dsn)
{
    // Checked before any field is assigned, so a refused call leaves the frame on the workplace it
    // had. Dsn may be null: the natures are then loaded for phase 0.
    if (!Cache || !LieuTravail)
        throw Exception(u"Le lieu de travail doit être renseigné."_s);
    FCache = Cache;
    FDsn = Dsn;
    FLieuTravail = LieuTravail;
    ChargerComboBox(*Cache, u"S21.G00.85.010"_s, ComboBoxNature, Dsn ? Dsn->Phase() : 0);
    // No empty item: a workplace always has a nature.
    if (ComboBoxNature->count() > 0 && ComboBoxNature->itemText(0).isEmpty())
        ComboBoxNature->removeItem(0);
    const TLieuTravail *l = LieuTravail;
    EditCode->setText(l->Code());
    QELEditChoixListeAPE->SetCode(l->Ape());
    EditVoie->setText(l->LibVoie());
    EditCplt->setText(l->CpltLoc());
    EditCP->setText(l->CodePostal());
    EditVille->setText(l->Localite());
    EditDistrib->setText(l->ServiceDistrib());
    QELEditChoixListePays->SetCode(l->Pays());
    EditDistributionEtranger->setText(l->CodeDistrib());
    EditINSEE->setText(l->Insee());
    Selectionner(ComboBoxNature, l->Nature());
    ChargerListeEditChoixListe(QELEditChoixListeAPE, *Cache, u"S21.G00.85.002"_s);
    ChargerListeEditChoixListe(QELEditChoixListePays, *Cache, u"S21.G00.85.006"_s);
    // Set a second time now that both choosers have their lists, so the codes shown are the
    // workplace's whatever filling the lists did.
    QELEditChoixListeAPE->SetCode(l->Ape());
    QELEditChoixListePays->SetCode(l->Pays());
    // Called directly so that the rule holds even if setting the code raised no change.
    QELEditChoixListePaysCodeChanged();
}

void TFrameLieuTravail::Recharger()
{
    if (FLieuTravail)
        ChargerFrame(FCache, FLieuTravail, FDsn);
}

void TFrameLieuTravail::QELEditChoixListePaysCodeChanged()
{
    const bool france = FonctionsDsn::EstCodePaysFrance(QELEditChoixListePays->Code());
    EditCP->setEnabled(france);
    LabelCP->setEnabled(france);
    EditDistributionEtranger->setEnabled(!france);
    LabelCodeDistributionEtranger->setEnabled(!france);
    // Whichever field is emptied here is written back empty by Valider: a workplace moved from
    // France to another country loses its postcode at the next validation.
    if (france)
        EditDistributionEtranger->clear();
    else
        EditCP->clear();
}

void TFrameLieuTravail::ComboBoxNatureChange()
{
    LabelCode->setText(ListeValeurDsn::ValeurComboBox(ComboBoxNature) == u"01"_s ? u"SIRET"_s : u"Code"_s);
}

void TFrameLieuTravail::Valider()
{
    TLieuTravail *l = FLieuTravail;
    if (!l || !FCache)
        return;
    l->SetCode(EditCode->text());
    l->SetApe(QELEditChoixListeAPE->Code());
    l->SetNature(ListeValeurDsn::ValeurComboBox(ComboBoxNature));
    l->SetLibVoie(EditVoie->text());
    l->SetCpltLoc(EditCplt->text());
    l->SetCodePostal(EditCP->text());
    l->SetLocalite(EditVille->text());
    l->SetServiceDistrib(EditDistrib->text());
    l->SetPays(QELEditChoixListePays->Code());
    l->SetCodeDistrib(EditDistributionEtranger->text());
    l->SetInsee(EditINSEE->text());
    if (!l->EstModifie())
        return;
    // Id 0 marks a workplace that is not stored yet, so it is added; with any other id the
    // existing one is saved.
    if (l->Id() != 0)
        FCache->Service()->SauverLieuTravail(*l);
    else
        FCache->Service()->AjouterLieuTravail(*l);
    // Reached only when the service call did not throw: after a failure the flag stays set and the
    // next Valider tries again.
    l->SetEstModifie(false);
}
