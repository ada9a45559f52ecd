/*
 * Edits one work stoppage, with its subrogation and its therapeutic part-time lines. ChargerFrame
 * checks that the stoppage belongs to the declaration and fills the choices, then
 * ChargerArretTravail copies the entity into the controls. From there the change handlers keep
 * dependent controls consistent, and Valider checks everything, writes the controls back to the
 * entity and saves it with its lines in one transaction. FChargement is true during loading, so
 * that the handlers neither overwrite stored values with defaults nor report a change. The
 * entity's own fields are written in Valider only, which is why reloading is enough to cancel what
 * was typed in them.
 */
#include "dsn/cadres/FrameArretTravail.h"

#include "base/Exception.h"
#include "dsn/cadres/ControlesCadre.h"
#include "model/entities/Banque.h"
#include "model/entities/DeclarationArretTravail.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditDate.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ControlesCadre;

namespace {

// Gives an empty text for a date that does not convert to a valid QDate.
QString Jour(TDateTime D)
{
    return DateSerial::ToQDate(D).toString(u"dd/MM/yyyy"_s);
}

// The zero date stands for "no date" throughout the frame; SetDate(0) is how a handler empties a
// date control.
bool Vide(TDateTime D)
{
    return DateSerial::IsZeroDate(D);
}

TEditDate *Date(QWidget *Parent, const QString &Nom)
{
    auto *d = new TEditDate(Parent);
    d->setObjectName(Nom);
    return d;
}

} // namespace

// Builds the controls, then connects the signals last, once every control the handlers touch
// exists. The object names matter: TrouverControle looks up several labels and fields by name, and
// a name that no longer matches is skipped without an error.
TFrameArretTravail::TFrameArretTravail(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameArretTravail"_s);
    auto *disposition = new QVBoxLayout(this);
    QWidget *entete = nullptr;
    LabelEntete = CreerEntete(disposition, u"Arrêt de travail"_s, &entete);
    XPBitBtnAnnulerSaisie = new TXPBitBtn(u"Annuler"_s, entete);
    XPBitBtnAnnulerSaisie->setObjectName(u"XPBitBtnAnnulerSaisie"_s);
    XPBitBtnAnnulerSaisie->setToolTip(u"Annuler l'ensemble des saisies de l'arrêt de travail"_s);
    entete->layout()->addWidget(XPBitBtnAnnulerSaisie);
    connect(XPBitBtnAnnulerSaisie, &QAbstractButton::clicked, this,
            [this] { Executer([this] { ChargerArretTravail(); }); });

    auto *groupe = new QGroupBox(u"Arrêt de travail"_s, this);
    groupe->setObjectName(u"PanelArret"_s);
    PanelArret = groupe;
    auto *grille = new QGridLayout(groupe);
    QWidget *p = groupe;
    ComboBoxMotifDebut = Combo(p, u"ComboBoxMotifDebut"_s);
    EditDateDjtp = Date(p, u"EditDateDjtp"_s);
    EditDateFinPrev = Date(p, u"EditDateFinPrev"_s);
    EditDateReprise = Date(p, u"EditDateReprise"_s);
    ComboBoxMotifReprise = Combo(p, u"ComboBoxMotifReprise"_s);
    EditDateAccident = Date(p, u"EditDateAccident"_s);
    Placer(grille, Libelle(p, u"LabelMotifDebut"_s, u"Code motif début"_s), ComboBoxMotifDebut);
    Placer(grille, Libelle(p, u"LabelDateDJTP"_s, u"Date du dernier jour travaillé"_s), EditDateDjtp);
    Placer(grille, Libelle(p, u"LabelDateFinPrev"_s, u"Date de fin prévisionnelle"_s), EditDateFinPrev);
    Placer(grille, Libelle(p, u"LabelDateReprise"_s, u"Date de reprise"_s), EditDateReprise);
    Placer(grille, Libelle(p, u"LabelMotifReprise"_s, u"Code motif reprise"_s), ComboBoxMotifReprise);
    Placer(grille, Libelle(p, u"LabelAccident"_s, u"Date de l'accident"_s), EditDateAccident);
    disposition->addWidget(groupe);

    auto *subro = new QGroupBox(u"Subrogation"_s, this);
    subro->setObjectName(u"GroupBoxSubrogation"_s);
    auto *grilleSubro = new QGridLayout(subro);
    QWidget *s = subro;
    CheckBoxSubro = new QCheckBox(u"Subrogation"_s, s);
    CheckBoxSubro->setObjectName(u"CheckBoxSubro"_s);
    // Takes row 0 over both columns. Placer uses rowCount() as the next row, so the start date
    // goes to row 1, the end date to 2, the bank to 3 and the SIRET to 4.
    grilleSubro->addWidget(CheckBoxSubro, 0, 0, 1, 2);
    EditDateDebutSubro = Date(s, u"EditDateDebutSubro"_s);
    EditDateFinSubro = Date(s, u"EditDateFinSubro"_s);
    QELEditChoixListeBanque = Choix(s, u"QELEditChoixListeBanque"_s);
    EditSiretCent = Edit(s, u"EditSiretCent"_s, 14);
    Placer(grilleSubro, Libelle(s, u"LabelDateDebutSubro"_s, u"Date de début"_s), EditDateDebutSubro);
    Placer(grilleSubro, Libelle(s, u"LabelDateFinSubro"_s, u"Date de fin"_s), EditDateFinSubro);
    Placer(grilleSubro, Libelle(s, u"LabelBanque"_s, u"Banque"_s), QELEditChoixListeBanque);
    Placer(grilleSubro, Libelle(s, u"LabelSiretCent"_s, u"SIRET Centralisateur"_s), EditSiretCent);
    disposition->addWidget(subro);

    PanelTpsPartielTherapeutique = new QGroupBox(u"Temps partiel thérapeutique"_s, this);
    PanelTpsPartielTherapeutique->setObjectName(u"PanelTpsPartielTherapeutique"_s);
    // The order of the columns is relied on by the functions below: 0 is the start date, 1 the end
    // date, 2 the amount and 3 the image.
    TpsPartiel = CreerBlocListe(PanelTpsPartielTherapeutique, QString(),
                                {{},
                                 u"PanelBtnTpsPartielTherapeutique"_s,
                                 u"XPBitBtnAjoutTpsPartielTherapeutique"_s,
                                 u"XPBitBtnSupprTpsPartielTherapeutique"_s,
                                 u"QELLiveGridTpsPartielTherapeutique"_s,
                                 u"AdapterBindSourceTpsPartThera"_s},
                                TTempsPartielThera::ClasseStatique(),
                                {{u"DateDeb"_s, u"Date de début"_s, 120, gclDate, true},
                                 {u"DateFin"_s, u"Date de fin"_s, 120, gclDate, true},
                                 {u"Montant"_s, {}, 200, gclMontant},
                                 {{}, u" "_s, 20, gclImage}});
    disposition->addWidget(PanelTpsPartielTherapeutique, 1);
    TAdapterListeEntites *t = TpsPartiel.Adapter;
    BrancherService<TTempsPartielThera>(t, &TServiceQelPaieAbstrait::SauverTempsPartielThera,
                                        &TServiceQelPaieAbstrait::AjouterTempsPartielThera,
                                        &TServiceQelPaieAbstrait::SupprimerTempsPartielThera);
    t->EstOrigineProd = [](const TEntiteId &E) {
        return static_cast<const TTempsPartielThera &>(E).OrigineProd();
    };
    // The image column is never editable, and the two dates are locked when OrigineProd is true.
    // The amount, column 2, fails both tests and so stays editable on every line.
    t->SurLectureSeule = [](int Colonne, TEntiteId &E) {
        return Colonne > 2 || (Colonne < 2 && static_cast<TTempsPartielThera &>(E).OrigineProd());
    };
    // An excluded line shows a sentence with its two dates in the first column instead of its
    // start date.
    t->SurTexteAffichage = [](int Colonne, TEntiteId &E, QString &Texte) {
        const auto &l = static_cast<TTempsPartielThera &>(E);
        if (Colonne == 0 && l.OrigineProd() && l.Exclure())
            Texte = u"Temps partiel du %1 au %2 exclu !"_s.arg(Jour(l.DateDeb()), Jour(l.DateFin()));
    };
    // The image marks a line with OrigineProd whose amount differs from MontantCalc. Excluded
    // lines and read-only mode show none.
    t->SurImageEcart = [this](int, TEntiteId &E) {
        const auto &l = static_cast<TTempsPartielThera &>(E);
        return !FLectureSeule && l.OrigineProd() && !l.Exclure() && l.Montant() != l.MontantCalc();
    };
    // Prepares a new line from the stoppage entity, not from the controls, so dates typed but not
    // yet validated do not count. A date missing from the entity leaves the line's own date
    // untouched.
    t->SurNouveau = [this](TEntiteId &E) {
        auto &l = static_cast<TTempsPartielThera &>(E);
        l.SetDeclarationArretId(FArretTravail->Id());
        const QDate debut = DateSerial::ToQDate(FArretTravail->DateDjtp());
        const QDate fin = DateSerial::ToQDate(FArretTravail->DateFin());
        // The period starts on the first of the month of the last day worked: 15 March gives 1
        // March.
        if (debut.isValid())
            l.SetDateDeb(DateSerial::FromQDate(QDate(debut.year(), debut.month(), 1)));
        // The period ends on the last day of the month of the return date. For 10 April: 1 April,
        // plus one month is 1 May, minus one day is 30 April. Going through the first of the month
        // copes with any month length.
        if (fin.isValid())
            l.SetDateFin(DateSerial::FromQDate(QDate(fin.year(), fin.month(), 1).addMonths(1).addDays(-1)));
        l.SetMontantSaisi(TDoubleNullable(0.0));
    };
    SuivreBoutons(TpsPartiel);
    connect(TpsPartiel.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjoutTpsPartielTherapeutiqueClick(); }); });
    connect(TpsPartiel.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnSupprTpsPartielTherapeutiqueClick(); }); });

    // textChanged also fires when the program sets the date, so these handlers run during loading
    // too and must test FChargement.
    connect(EditDateDjtp, &QLineEdit::textChanged, this, [this] { Executer([this] { EditDateChange(); }); });
    connect(EditDateReprise, &QLineEdit::textChanged, this, [this] {
        Executer([this] {
            // The rule comes first, so that TraitementApresModif, if it is called, finds the
            // return motive already enabled or cleared.
            RegleReprise();
            EditDateChange();
        });
    });
    connect(ComboBoxMotifDebut, &QComboBox::currentIndexChanged, this,
            [this] { Executer([this] { ComboBoxMotifDebutChange(); }); });
    // clicked, unlike toggled, is not emitted by setChecked(); loading therefore calls
    // CheckBoxSubroClick itself.
    connect(CheckBoxSubro, &QAbstractButton::clicked, this,
            [this] { Executer([this] { CheckBoxSubroClick(); }); });
}

TFrameArretTravail::~TFrameArretTravail()
{
    // Done before the base destructor destroys the child widgets, the grid among them.
    delete TpsPartiel.Adapter;
}

// Refuses a null argument, or a stoppage of another declaration, before anything in the frame
// changes.
void TFrameArretTravail::ChargerFrame(TCacheQelPaie *Cache, TDeclarationArretTravail *ArretTravail,
                                      TDsnDossier *Dsn)
{
    if (!Cache || !Dsn || !ArretTravail || ArretTravail->DsnId() != Dsn->Id())
        throw Exception(u"L'identifiant de déclaration n'est pas cohérent."_s);
    // Has to precede the rest: FLectureSeule and FCache, used from here on, are not set by this
    // class itself.
    ChargerDeclaration(Cache, Dsn);
    FArretTravail = ArretTravail;
    PanelArret->setEnabled(!FLectureSeule);
    for (QWidget *w :
         {static_cast<QWidget *>(CheckBoxSubro), static_cast<QWidget *>(PanelTpsPartielTherapeutique)})
        w->setEnabled(!FLectureSeule);
    // Refilling the lists would emit currentIndexChanged while FChargement is still false, and
    // could report a change nobody made. The blockers last until the end of the method, so
    // ChargerArretTravail calls ComboBoxMotifDebutChange directly.
    const QSignalBlocker b1(ComboBoxMotifDebut), b2(ComboBoxMotifReprise);
    for (QComboBox *combo : {ComboBoxMotifDebut, ComboBoxMotifReprise}) {
        ChargerComboBox(*Cache, combo == ComboBoxMotifDebut ? u"S21.G00.60.001"_s : u"S21.G00.60.011"_s,
                        combo, Dsn->Phase());
        // A leading blank entry is dropped; no motive is then expressed by index -1, as
        // RegleReprise does.
        if (combo->count() > 0 && combo->itemText(0).isEmpty())
            combo->removeItem(0);
    }
    // Valider reads this same visibility to decide whether the part-time lines are saved.
    PanelTpsPartielTherapeutique->setVisible(Dsn->Phase() > 2);
    QStringList banques;
    // Only active banks are offered, each as "Id=label". The Id is the code that loading sets and
    // Valider reads back.
    for (TBanque *b : *Cache->Banques())
        if (b->Active())
            banques.append(QString::number(b->Id()) + u"="_s + b->LibAffichage());
    QELEditChoixListeBanque->SetListe(banques);
    // Only informs the user; the stoppage is loaded all the same.
    if (banques.isEmpty())
        Informer(u"Aucune banque existante à ajouter"_s, mtInformation);
    ChargerArretTravail();
}

void TFrameArretTravail::Recharger()
{
    ChargerArretTravail();
}

// Copies the entity into the controls; also used by Annuler and Recharger. The order of the steps
// counts, because some handlers clear the controls that depend on them.
void TFrameArretTravail::ChargerArretTravail()
{
    if (!FArretTravail)
        return;
    // Restores the previous value on every exit, an exception included, so the handlers cannot
    // stay muted.
    const QScopedValueRollback chargement(FChargement, true);
    const TDeclarationArretTravail *a = FArretTravail;
    Selectionner(ComboBoxMotifDebut, a->MotifDeb());
    EditDateDjtp->SetDate(a->DateDjtp());
    EditDateFinPrev->SetDate(a->DateFinPrev());
    EditDateReprise->SetDate(a->DateFin());
    // Must run before the motive is selected: with no return date, or in read-only mode, it clears
    // the list and would wipe the stored motive.
    RegleReprise();
    Selectionner(ComboBoxMotifReprise, a->MotifFin());
    EditDateAccident->SetDate(a->DateAccident());
    ComboBoxMotifDebutChange();
    CheckBoxSubro->setChecked(a->Subrogation());
    // With FChargement set this only enables or disables the fields; the stored dates, SIRET and
    // bank are filled in afterwards.
    CheckBoxSubroClick();
    EditDateDebutSubro->SetDate(a->DateDebSub());
    EditDateFinSubro->SetDate(a->DateFinSub());
    EditSiretCent->setText(a->SiretCent());
    // Searches all the banks of the cache, inactive ones included. An Id of 0 or one not found
    // gives an empty code.
    bool connue = false;
    for (TBanque *b : *FCache->Banques())
        connue = connue || (b->Id() == a->BanqueId() && a->BanqueId() != 0);
    QELEditChoixListeBanque->SetCode(connue ? QString::number(a->BanqueId()) : QString());
    auto *lignes = FCache->GetTempsPartielsTheras(a->DsnId());
    const qint64 id = a->Id();
    // Keeps only the lines attached to this stoppage out of those of the whole declaration. The
    // adapter receives this subset and, as last argument, the full list it comes from.
    auto sousListe =
        lignes->SousEnsemble([id](TTempsPartielThera *L) { return L->DeclarationArretId() == id; });
    TpsPartiel.Adapter->SetList<TTempsPartielThera>(sousListe.release(), true, lignes);
    TpsPartiel.Adapter->SetLectureSeule(FLectureSeule);
    TpsPartiel.Adapter->SetActive(true);
    MettreAJourBoutons(TpsPartiel);
    // Called explicitly because textChanged stays silent when a date equals the one already
    // displayed, and the title must be rebuilt anyway.
    EditDateChange();
}

// Rebuilds the title as the dates change: "du" needs the last day worked, and "au" is added only
// if there is also a return date. TraitementApresModif is called when the last day worked differs
// from the stored one, so typing the stored date again does not trigger it.
void TFrameArretTravail::EditDateChange()
{
    QString titre = u"Arrêt de travail"_s;
    const TDateTime djtp = EditDateDjtp->Date();
    if (!Vide(djtp)) {
        titre += u" du "_s + Jour(djtp);
        if (const TDateTime reprise = EditDateReprise->Date(); !Vide(reprise))
            titre += u" au "_s + Jour(reprise);
    }
    LabelEntete->setText(titre);
    if (!FChargement && TraitementApresModif && FArretTravail && djtp != FArretTravail->DateDjtp())
        TraitementApresModif(*this);
}

// A return motive makes sense only with a return date: without one the list is disabled and
// emptied, so that Valider does not store a leftover motive.
void TFrameArretTravail::RegleReprise()
{
    const bool reprise = !Vide(EditDateReprise->Date()) && !FLectureSeule;
    ComboBoxMotifReprise->setEnabled(reprise);
    if (QWidget *label = TrouverControle(u"LabelMotifReprise"_s))
        label->setEnabled(reprise);
    if (!reprise)
        ComboBoxMotifReprise->setCurrentIndex(-1);
}

// Opens the accident date for motives 04, 05 and 06 only. For another motive the date is cleared,
// so that Valider stores none. As with the dates, TraitementApresModif is called only for a motive
// that differs from the stored one.
void TFrameArretTravail::ComboBoxMotifDebutChange()
{
    const QString motif = ListeValeurDsn::ValeurComboBox(ComboBoxMotifDebut);
    const bool accident = !FLectureSeule && (motif == u"04"_s || motif == u"05"_s || motif == u"06"_s);
    EditDateAccident->setEnabled(accident);
    if (QWidget *label = TrouverControle(u"LabelAccident"_s))
        label->setEnabled(accident);
    if (!accident)
        EditDateAccident->SetDate(0);
    if (!FChargement && TraitementApresModif && FArretTravail && motif != FArretTravail->MotifDeb())
        TraitementApresModif(*this);
}

void TFrameArretTravail::CheckBoxSubroClick()
{
    const bool coche = CheckBoxSubro->isChecked();
    const bool edition = coche && !FLectureSeule;
    for (const char16_t *nom : {u"EditDateDebutSubro", u"EditDateFinSubro", u"LabelDateDebutSubro",
                                u"LabelDateFinSubro", u"LabelBanque", u"QELEditChoixListeBanque"})
        if (QWidget *w = TrouverControle(QString::fromUtf16(nom)))
            w->setEnabled(edition);
    EditSiretCent->setEnabled(coche);
    if (QWidget *label = TrouverControle(u"LabelSiretCent"_s))
        label->setEnabled(coche);
    // Loading stops here, otherwise the defaults below would replace the stored subrogation.
    if (FChargement)
        return;
    if (coche) {
        const QDate djtp = DateSerial::ToQDate(EditDateDjtp->Date());
        // Subrogation starts the day after the last day worked: 5 March gives 6 March.
        if (djtp.isValid())
            EditDateDebutSubro->SetDate(DateSerial::FromQDate(djtp.addDays(1)));
        if (FArretTravail)
            EditSiretCent->setText(FArretTravail->SiretCent());
        const QDate reprise = DateSerial::ToQDate(EditDateReprise->Date());
        // It ends the day before the return, so a return on 20 March gives 19 March. Without a
        // return date, the planned end is taken as it stands.
        EditDateFinSubro->SetDate(!Vide(EditDateReprise->Date()) && reprise.isValid()
                                      ? DateSerial::FromQDate(reprise.addDays(-1))
                                      : EditDateFinPrev->Date());
    } else {
        // Emptied rather than just disabled, because Valider writes these controls to the entity
        // whether the box is ticked or not.
        EditDateDebutSubro->SetDate(0);
        EditDateFinSubro->SetDate(0);
        QELEditChoixListeBanque->SetCode(QString());
        EditSiretCent->clear();
    }
}

// Throws on the first rule broken, before Valider has written anything to the entity, so a refusal
// leaves the entity as it was.
void TFrameArretTravail::Verifier()
{
    // Every typed date must be a real calendar date.
    for (TEditDate *d : {EditDateDjtp, EditDateFinPrev, EditDateReprise, EditDateAccident, EditDateDebutSubro,
                         EditDateFinSubro})
        if (!d->Valider())
            throw Exception(u"Date incorrecte !"_s);
    if (ListeValeurDsn::ValeurComboBox(ComboBoxMotifDebut).isEmpty())
        throw Exception(u"Le motif de début d'arrêt doit être renseigné."_s);
    const TDateTime djtp = EditDateDjtp->Date();
    const TDateTime finPrev = EditDateFinPrev->Date();
    const TDateTime reprise = EditDateReprise->Date();
    if (Vide(djtp))
        throw Exception(u"La date du dernier jour travaillé doit être renseignée."_s);
    if (Vide(finPrev))
        throw Exception(u"La date de fin prévisionnelle doit être renseignée."_s);
    // Only an earlier date is refused: a planned end on the last day worked itself passes. The
    // return date below follows the same rule but may be left empty.
    if (finPrev < djtp)
        throw Exception(
            u"La date du dernier jour travaillé doit être antérieure à la date de fin prévisionnelle."_s);
    if (!Vide(reprise) && reprise < djtp)
        throw Exception(u"La date du dernier jour travaillé doit être antérieure à la date de reprise."_s);
    // The caller's own check runs last, on values that already satisfy the rules above, and still
    // before any writing.
    if (AvantValider)
        AvantValider(*this);
}

// Does nothing without a stoppage or a cache, or in read-only mode. Otherwise the order is check,
// copy to the entity, then save.
void TFrameArretTravail::Valider()
{
    TDeclarationArretTravail *a = FArretTravail;
    if (!a || !FCache || FLectureSeule)
        return;
    Verifier();
    TpsPartiel.Adapter->PosChanging();
    a->SetDateDjtp(EditDateDjtp->Date());
    a->SetDateFinPrev(EditDateFinPrev->Date());
    a->SetDateDebSub(EditDateDebutSubro->Date());
    a->SetDateFinSub(EditDateFinSubro->Date());
    a->SetDateFin(EditDateReprise->Date());
    a->SetMotifFin(ListeValeurDsn::ValeurComboBox(ComboBoxMotifReprise));
    a->SetSubrogation(CheckBoxSubro->isChecked());
    a->SetDateAccident(EditDateAccident->Date());
    a->SetMotifDeb(ListeValeurDsn::ValeurComboBox(ComboBoxMotifDebut));
    a->SetSiretCent(EditSiretCent->text());
    // An empty code converts to 0, the value that loading treats as no bank.
    a->SetBanqueId(QELEditChoixListeBanque->Code().toLongLong());
    // The stoppage and its part-time lines are saved in the same transaction, the stoppage first.
    EnTransaction([&] {
        if (a->EstModifie()) {
            // Id 0 means never stored: the stoppage is added instead of saved, then joins the
            // cache's list unless it is already there, which avoids a duplicate.
            if (a->Id() != 0) {
                FCache->Service()->SauverDeclarationArret(*a);
            } else {
                FCache->Service()->AjouterDeclarationArret(*a);
                if (auto *arrets = FCache->GetDeclarationsArrets(a->DsnId()); !arrets->Contains(a))
                    arrets->Add(a);
            }
        }
        // Tests the panel's own hidden state, set by phase in ChargerFrame; isVisible() would also
        // depend on the frame being on screen.
        if (!PanelTpsPartielTherapeutique->isHidden())
            TpsPartiel.Adapter->ValiderLignesEnAttente(
                u"Un temps partiel thérapeutique n'est pas correctement renseigné."_s);
    });
    // Reached only if the transaction did not throw. After a failure the entity stays marked as
    // modified, so the next Valider saves it again.
    a->SetEstModifie(false);
}

void TFrameArretTravail::XPBitBtnAjoutTpsPartielTherapeutiqueClick()
{
    // A new line copies the stoppage's Id, so the stoppage must have been stored first; with Id 0
    // nothing is added.
    if (FLectureSeule || !FArretTravail || FArretTravail->Id() == 0)
        return;
    TpsPartiel.Adapter->Append();
}

void TFrameArretTravail::XPBitBtnSupprTpsPartielTherapeutiqueClick()
{
    if (FLectureSeule)
        return;
    if (!TpsPartiel.Adapter->Current()) {
        Informer(u"Aucune temps partiel thérapeutique à supprimer."_s, mtInformation);
        return;
    }
    TpsPartiel.Adapter->SupprimerOuExclure(u"Voulez vous %s ce temps partiel thérapeutique ?"_s);
    // Redraws the grid, so that a line now excluded shows its sentence in place of the start date.
    TpsPartiel.Adapter->Refresh();
}
