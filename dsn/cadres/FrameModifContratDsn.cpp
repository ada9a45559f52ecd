/*
 * Edits the changes recorded on a contract, rubric by rubric: a list of rubrics on the left and,
 * for the current one, a grid of dated values. The grid works on FLignes, working copies of the
 * current rubric's values, and the adapter's callbacks carry each accepted line over to the change
 * list behind it. FListeModifications holds those lists for the whole contract; no change reaches
 * the service before Valider or AnnulerModifications, which reload the frame after writing.
 * ChargerFrame must come first, since it sets the contract, declaration and cache. FMuet silences
 * the control signals while code fills the controls.
 */
#include "dsn/cadres/FrameModifContratDsn.h"

#include "base/DateSerial.h"
#include "base/Exception.h"
#include "model/base/QelDates.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/DsnControle.h"
#include "model/entities/Employeur.h"
#include "model/entities/ListeDeclarationModifContrat.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditDate.h"
#include "ui/messages/QelMessageDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TLigneChangementContrat)

namespace {

// The rubric whose value is a workplace: its choices come from the cache's workplaces, and it
// alone shows the button that opens their window.
const QString RubriqueLieu = u"S21.G00.41.013"_s;

bool SansDate(TDateTime D)
{
    return DateSerial::IsZeroDate(D);
}

} // namespace

TFrameModifContratDSN::TFrameModifContratDSN(QWidget *Parent)
    : TFrameDsn(Parent)
    , FLignes(std::make_unique<TQelListe<TLigneChangementContrat>>(true))
{
    setObjectName(u"FrameModifContratDSN"_s);
    auto *disposition = new QHBoxLayout(this);
    auto *gauche = new QWidget(this);
    auto *dispGauche = new QVBoxLayout(gauche);
    dispGauche->setContentsMargins(0, 0, 0, 0);
    ListBoxRubriques = new QListWidget(gauche);
    ListBoxRubriques->setObjectName(u"ListBoxRubriques"_s);
    // The long labels read in the list's scroll, leaving the values grid in view.
    ListBoxRubriques->setMaximumWidth(320);
    dispGauche->addWidget(ListBoxRubriques, 1);
    CheckBoxAffichage =
        new QCheckBox(u"Afficher uniquement les modalités faisant l'objet de modifications"_s, gauche);
    CheckBoxAffichage->setObjectName(u"CheckBoxAffichage"_s);
    dispGauche->addWidget(CheckBoxAffichage);
    disposition->addWidget(gauche, 1);

    auto *client = new QWidget(this);
    client->setObjectName(u"PanelClient"_s);
    auto *dispClient = new QVBoxLayout(client);
    LabelPasDeDetail = new QLabel(u"Aucun changement pour ce contrat"_s, client);
    LabelPasDeDetail->setObjectName(u"LabelPasDeDetail"_s);
    dispClient->addWidget(LabelPasDeDetail);
    PanelProfondeur = new QWidget(client);
    PanelProfondeur->setObjectName(u"PanelProfondeur"_s);
    auto *dispProfondeur = new QHBoxLayout(PanelProfondeur);
    dispProfondeur->setContentsMargins(0, 0, 0, 0);
    auto *labelProfondeur = new QLabel(u"Date de profondeur de recalcul de la paie"_s, PanelProfondeur);
    labelProfondeur->setObjectName(u"LabelProfondeur"_s);
    EditDateProfondeur = new TEditDate(PanelProfondeur);
    EditDateProfondeur->setObjectName(u"EditDateProfondeur"_s);
    dispProfondeur->addWidget(labelProfondeur);
    dispProfondeur->addWidget(EditDateProfondeur);
    dispProfondeur->addStretch();
    dispClient->addWidget(PanelProfondeur);

    Valeurs = CreerBlocListe(
        client, QString(),
        {{},
         u"PanelBoutons"_s,
         u"XPBitBtnAjouterValeur"_s,
         u"XPBitBtnSupprimerValeur"_s,
         u"QELLiveGridValeurs"_s,
         u"AdapterBindSourceValeurs"_s},
        TLigneChangementContrat::ClasseStatique(),
        {{u"Date"_s, u"Date de modification"_s, 130, gclDate, true}, {u"Valeur"_s, {}, 550, gclTexte}});
    PanelBoutons = Valeurs.Panel;
    XPBitBtnAjouterValeur = Valeurs.Ajouter;
    XPBitBtnSupprimerValeur = Valeurs.Supprimer;
    XPBitBtnLieuxTravail = new TXPBitBtn(u"Gestion des lieux de travail ..."_s, PanelBoutons);
    XPBitBtnLieuxTravail->setObjectName(u"XPBitBtnLieuxTravail"_s);
    PanelBoutons->layout()->addWidget(XPBitBtnLieuxTravail);
    disposition->addWidget(client, 3);

    TAdapterListeEntites *a = Valeurs.Adapter;
    a->SetList<TLigneChangementContrat>(FLignes.get(), false);
    SuivreBoutons(Valeurs);
    for (auto *crochet : {&a->SurApresPost, &a->SurApresDelete}) {
        // The handler already in place is copied and still runs first; the count shown beside the
        // rubric is refreshed after it.
        const auto avant = *crochet;
        *crochet = [this, avant] {
            avant();
            MettreAJourCompte();
        };
    }
    a->EstComplet = [this](const TEntiteId &E) {
        return RefusLigne(static_cast<const TLigneChangementContrat &>(E)).isEmpty();
    };
    // A line is written into its change list only once complete and alone on its date.
    a->Ajouter = [this](TEntiteId &E) {
        auto &ligne = static_cast<TLigneChangementContrat &>(E);
        TListeDeclarationModifContrat *liste = ListeCourante();
        if (!liste)
            return;
        // The list gets its own value object and the line remembers it in Origine, which later
        // saves and deletions act on. The non-zero id tells Valider that the line has been
        // written.
        auto *valeur = new TDateValeur();
        valeur->SetDate(ligne.Date());
        valeur->SetValeur(ligne.Valeur());
        liste->DictionnaireDateValeurs()->Add(valeur);
        ligne.Origine = valeur;
        ligne.SetId(FProchainId++);
    };
    a->Sauver = [](TEntiteId &E) {
        auto &ligne = static_cast<TLigneChangementContrat &>(E);
        if (!ligne.Origine)
            return;
        ligne.Origine->SetDate(ligne.Date());
        ligne.Origine->SetValeur(ligne.Valeur());
    };
    a->Supprimer = [this](TEntiteId &E) {
        auto &ligne = static_cast<TLigneChangementContrat &>(E);
        if (TListeDeclarationModifContrat *liste = ListeCourante(); liste && ligne.Origine)
            liste->DictionnaireDateValeurs()->Remove(ligne.Origine);
        ligne.Origine = nullptr;
    };
    // Returning false keeps the cursor on a refused line. The editor then opens on column 0 when
    // the date is missing and on column 1 otherwise, for instance when a dated line has no value.
    a->SurAvantScroll = [this, a] {
        const auto *ligne = static_cast<TLigneChangementContrat *>(a->Current());
        const QString refus = ligne ? RefusLigne(*ligne) : QString();
        if (refus.isEmpty())
            return true;
        Informer(refus, mtWarning);
        a->OuvrirEditeur(SansDate(ligne->Date()) ? 0 : 1);
        return false;
    };
    a->SurLectureSeule = [this](int, TEntiteId &) { return FLectureSeule; };

    connect(ListBoxRubriques, &QListWidget::currentRowChanged, this, [this] {
        // Silent while ChargerListBox rebuilds the list, as clearing and filling it also move the
        // current row; that method then loads the rubric once itself.
        if (!FMuet)
            Executer([this] { ListBoxRubriquesClick(); });
    });
    connect(CheckBoxAffichage, &QAbstractButton::toggled, this, [this] {
        // The box can be ticked before any contract is loaded, when ChargerListBox would have no
        // cache or declaration to read.
        if (FDeclarationContrat)
            Executer([this] { ChargerListBox(); });
    });
    connect(EditDateProfondeur, &QLineEdit::textChanged, this, [this] {
        // The date goes into the current change list as it is typed, but not while FMuet is set:
        // merely showing a rubric must not write to its list.
        if (FMuet)
            return;
        if (TListeDeclarationModifContrat *liste = ListeCourante())
            liste->SetDateProfondeurRecalcul(EditDateProfondeur->Date());
    });
    connect(XPBitBtnAjouterValeur, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjouterValeurClick(); }); });
    connect(XPBitBtnSupprimerValeur, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnSupprimerValeurClick(); }); });
    connect(XPBitBtnLieuxTravail, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnLieuxTravailClick(); }); });
}

TFrameModifContratDSN::~TFrameModifContratDSN()
{
    // Deleted in the destructor's body because the adapter points to FLignes and its callbacks use
    // this frame: members are destroyed only once the body has ended.
    delete Valeurs.Adapter;
}

// Returns the reason a line cannot be kept, or an empty string when it can. The date is tested
// first, then the value, then the duplicate, so the user is told of one problem at a time.
QString TFrameModifContratDSN::RefusLigne(const TLigneChangementContrat &Ligne) const
{
    if (SansDate(Ligne.Date()))
        return u"La date de modification doit être renseignée."_s;
    if (Ligne.Valeur().trimmed().isEmpty())
        return u"La valeur doit être renseignée"_s;
    // Dates are compared by their whole part, so two lines on the same day clash even at different
    // times: 45000.25 and 45000.75 both give 45000. The line itself is passed over by its address,
    // and lines with no date yet are ignored.
    for (const TLigneChangementContrat *autre : *FLignes)
        if (autre != &Ligne && !SansDate(autre->Date()) && int(autre->Date()) == int(Ligne.Date()))
            return u"Un changement existe déjà au %1 pour cette rubrique : une seule valeur par date."_s.arg(
                DateSerial::ToQDate(Ligne.Date()).toString(u"dd/MM/yyyy"_s));
    return {};
}

void TFrameModifContratDSN::ChargerFrame(TCacheQelPaie *Cache, TDeclarationContrat *Dc, TDsnDossier *Dsn)
{
    if (!Cache || !Dc || !Dsn || Dsn->Id() != Dc->DsnId())
        throw Exception(u"L'identifiant de déclaration n'est pas cohérent."_s);
    ChargerDeclaration(Cache, Dsn);
    FDeclarationContrat = Dc;
    const qint64 id = Dc->Id();
    FListeModifications.clear();
    for (TListeDeclarationModifContrat *l : *Cache->GetListeDeclarationModifContrats(Dc->DsnId()))
        if (l->DeclarationContratId() == id)
            FListeModifications.append(l);
    // The number of rubrics that held values at the load; Valider compares it with the current
    // number to notice an emptied rubric.
    FNbModificationSurChargement = 0;
    for (const TListeDeclarationModifContrat *l : std::as_const(FListeModifications))
        if (!l->DateValeurs().isEmpty())
            ++FNbModificationSurChargement;
    ChargerListBox();
    EditDateProfondeur->setEnabled(!FLectureSeule);
    // Copies of the lists as loaded, before any edit: RubriqueVideeDepuisChargement compares
    // against them and AnnulerModifications writes them back.
    FSauvegardeInitiale.clear();
    for (const TListeDeclarationModifContrat *l : std::as_const(FListeModifications))
        FSauvegardeInitiale.push_back(l->Cloner());
}

void TFrameModifContratDSN::Recharger()
{
    ChargerFrame(FCache, FDeclarationContrat, FDsn);
}

void TFrameModifContratDSN::ChargerListBox()
{
    {
        const QScopedValueRollback muet(FMuet, true);
        ListBoxRubriques->clear();
        QSet<QString> vus;
        auto *listes = FCache->GetListeDeclarationModifContrats(FDsn->Id());
        // The control table supplies the rubrics of block S21.G00.41 for this declaration's phase.
        // A rubric cited by several controls is listed once, under the label of the first.
        for (const TDsnControle *c : *FCache->DsnControles()) {
            const QString segment = c->Segment();
            if (c->Phase() != FDsn->Phase() || !segment.startsWith(u"S21.G00.41"_s) ||
                segment == u"S21.G00.41.001"_s || segment == u"S21.G00.41.028"_s || vus.contains(segment))
                continue;
            vus.insert(segment);
            TListeDeclarationModifContrat *liste = nullptr;
            for (TListeDeclarationModifContrat *l : std::as_const(FListeModifications))
                if (l->Rubrique() == segment)
                    liste = l;
            if (CheckBoxAffichage->isChecked() && (!liste || liste->DateValeurs().isEmpty()))
                continue;
            // A rubric with no change yet gets an empty list, so that the grid has somewhere to
            // put a first value. It joins the cache's list and FListeModifications, where the next
            // rebuild finds it instead of making another, and it is not flagged as changed because
            // there is nothing to store.
            if (!liste) {
                liste = new TListeDeclarationModifContrat();
                liste->SetDeclarationContratId(FDeclarationContrat->Id());
                liste->SetRubrique(segment);
                liste->SetEstModifie(false);
                listes->Add(liste);
                FListeModifications.append(liste);
            }
            auto *item = new QListWidgetItem(
                u"%1 [%2]"_s.arg(c->Lib()).arg(liste->DictionnaireDateValeurs()->Count()), ListBoxRubriques);
            // The item carries a bare pointer, which ListeCourante and SelectionnerRubrique cast
            // back to the same type; it is good only while the list exists, so the items are
            // rebuilt after the cache is invalidated.
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(liste)));
        }
        if (ListBoxRubriques->count() > 0)
            ListBoxRubriques->setCurrentRow(0);
    }
    // Outside the muted block: one explicit load, which also copes with an empty list by showing
    // the notice.
    ListBoxRubriquesClick();
}

TListeDeclarationModifContrat *TFrameModifContratDSN::ListeCourante() const
{
    const QListWidgetItem *item = ListBoxRubriques->currentItem();
    return item ? static_cast<TListeDeclarationModifContrat *>(item->data(Qt::UserRole).value<void *>())
                : nullptr;
}

// Moving the row emits currentRowChanged, which loads the rubric unless FMuet is set; a row that
// is already current needs no new load. Returns false when the rubric is not listed, for instance
// when the filter hides it, and the current row then stays as it is.
bool TFrameModifContratDSN::SelectionnerRubrique(const QString &Rubrique)
{
    for (int i = 0; i < ListBoxRubriques->count(); ++i) {
        const auto *l = static_cast<TListeDeclarationModifContrat *>(
            ListBoxRubriques->item(i)->data(Qt::UserRole).value<void *>());
        if (l && l->Rubrique() == Rubrique) {
            ListBoxRubriques->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

void TFrameModifContratDSN::ListBoxRubriquesClick()
{
    TListeDeclarationModifContrat *liste = ListeCourante();
    QWidget *grille = Valeurs.Adapter->WidgetGrille();
    if (!liste) {
        for (QWidget *w : {grille, PanelBoutons, PanelProfondeur})
            w->hide();
        LabelPasDeDetail->show();
        FLignes->Clear();
        Valeurs.Adapter->SetActive(false);
        return;
    }
    const QString rubrique = liste->Rubrique();
    DefinirColonneValeur(rubrique);
    for (QWidget *w : {grille, PanelBoutons})
        w->show();
    LabelPasDeDetail->hide();
    // These four rubrics show no recalculation date: the panel is hidden and the field set to 0,
    // muted so that the 0 is not written into the list.
    const bool profondeur =
        !QStringList{u"S21.G00.41.012"_s, u"S21.G00.41.014"_s, u"S21.G00.41.021"_s, u"S21.G00.41.054"_s}
             .contains(rubrique);
    PanelProfondeur->setVisible(profondeur);
    XPBitBtnLieuxTravail->setVisible(rubrique == RubriqueLieu);
    {
        const QScopedValueRollback muet(FMuet, true);
        EditDateProfondeur->SetDate(profondeur ? liste->DateProfondeurRecalcul() : 0);
    }
    ChargerLignes();
}

void TFrameModifContratDSN::ChargerLignes()
{
    TListeDeclarationModifContrat *liste = ListeCourante();
    FLignes->Clear();
    // Numbering starts at 1 because id 0 means not yet written. Each line is also marked
    // unmodified, since Valider refuses a current line that is still modified.
    FProchainId = 1;
    if (liste)
        for (TDateValeur *v : *liste->DictionnaireDateValeurs()) {
            auto *ligne = new TLigneChangementContrat();
            ligne->SetDate(v->Date());
            ligne->SetValeur(v->Valeur());
            ligne->Origine = v;
            ligne->SetId(FProchainId++);
            ligne->SetEstModifie(false);
            FLignes->Add(ligne);
        }
    Valeurs.Adapter->SetList<TLigneChangementContrat>(FLignes.get(), false);
    Valeurs.Adapter->SetLectureSeule(FLectureSeule);
    Valeurs.Adapter->SetActive(true);
    MettreAJourBoutons(Valeurs);
}

void TFrameModifContratDSN::DefinirColonneValeur(const QString &Rubrique)
{
    TAdapterListeEntites *a = Valeurs.Adapter;
    if (Rubrique == RubriqueLieu) {
        QStringList lieux;
        // Each choice reads id=code - street: id 12, code 0045 and street 1 rue Haute give
        // "12=0045 - 1 rue Haute".
        for (const TLieuTravail *l : *FCache->LieuxTravail())
            lieux.append(u"%1=%2 - %3"_s.arg(l->Id()).arg(l->Code(), l->LibVoie()));
        a->SetGenreColonne(1, gclChoix);
        a->SetListeValeurs(1, lieux);
        return;
    }
    // Text is the fallback when no control names the rubric; otherwise the first one that does
    // decides the kind of editor.
    TNatureControle nature = ncAlphanumerique;
    for (const TDsnControle *c : *FCache->DsnControles())
        if (c->Segment() == Rubrique) {
            nature = c->Nature();
            break;
        }
    switch (nature) {
    case ncDate:
        a->SetGenreColonne(1, gclDate);
        break;
    case ncEnumeration:
        a->SetGenreColonne(1, gclChoix);
        a->SetListeValeurs(1, ListeCodes(*FCache, Rubrique));
        break;
    case ncNumerique:
        a->SetGenreColonne(1, gclMontant);
        break;
    default:
        a->SetGenreColonne(1, gclTexte);
        break;
    }
}

void TFrameModifContratDSN::MettreAJourCompte()
{
    QListWidgetItem *item = ListBoxRubriques->currentItem();
    TListeDeclarationModifContrat *liste = ListeCourante();
    if (!item || !liste)
        return;
    QString texte = item->text();
    // The last bracket is looked for because a label may contain its own: "Quotité [heures] [1]"
    // is cut to "Quotité [heures]" before the new count is added.
    const qsizetype crochet = texte.lastIndexOf(u" ["_s);
    if (crochet >= 0)
        texte.truncate(crochet);
    item->setText(u"%1 [%2]"_s.arg(texte).arg(liste->DictionnaireDateValeurs()->Count()));
}

void TFrameModifContratDSN::XPBitBtnAjouterValeurClick()
{
    if (FLectureSeule || !ListeCourante())
        return;
    Valeurs.Adapter->Append();
    Valeurs.Adapter->OuvrirEditeur(0);
}

void TFrameModifContratDSN::XPBitBtnSupprimerValeurClick()
{
    if (FLectureSeule || !Valeurs.Adapter->Current())
        return;
    if (QelMessageDlg::Afficher(u"Voulez-vous supprimer ce changement ?"_s, mtConfirmation, {mbYes, mbNo}, 0,
                                mrNo) != mrYes)
        return;
    Valeurs.Adapter->Delete();
}

void TFrameModifContratDSN::XPBitBtnLieuxTravailClick()
{
    OuvrirFenetreLieux(FFenetreLieux, SurFenetreLieux);
    if (TListeDeclarationModifContrat *liste = ListeCourante())
        DefinirColonneValeur(liste->Rubrique());
}

void TFrameModifContratDSN::Valider()
{
    if (!FDeclarationContrat || FLectureSeule)
        return;
    // The line being typed: written when complete, refused otherwise.
    TAdapterListeEntites *a = Valeurs.Adapter;
    // Has the adapter settle the current line before it is examined. A line that is still refused,
    // has id 0 or is still modified stops the validation before anything is stored.
    a->PosChanging();
    if (const auto *ligne = static_cast<TLigneChangementContrat *>(a->Current())) {
        const QString refus = RefusLigne(*ligne);
        if (!refus.isEmpty() || ligne->Id() == 0 || ligne->EstModifie())
            throw Exception(refus.isEmpty() ? u"La valeur doit être renseignée"_s : refus);
    }
    TQelListe<TListeDeclarationModifContrat> remplies(false);
    bool modifiee = false;
    for (TListeDeclarationModifContrat *l : std::as_const(FListeModifications))
        if (!l->DateValeurs().isEmpty()) {
            remplies.Add(l);
            modifiee = modifiee || l->EstModifie();
        }
    if (remplies.Count() > 0) {
        // An emptied rubric is absent from remplies, so its changed flag is not seen; the drop in
        // count reveals it. With 3 filled rubrics at the load and 2 now, saving goes on; with 3
        // still filled and none flagged, there is nothing to write.
        if (remplies.Count() >= FNbModificationSurChargement && !modifiee)
            return;
        // The service writes rubric by rubric and skips none it is not given: a rubric emptied since
        // the load goes with the contract's stored changes, and the filled ones are written again, in
        // one block so that a refusal leaves the stored changes as they were.
        const bool videe = RubriqueVideeDepuisChargement();
        EnTransaction([&] {
            if (videe)
                FCache->Service()->SupprimerListeDeclarationModifContrat(*FDeclarationContrat);
            FCache->Service()->SauverListeDeclarationModifContrats(remplies);
        });
    } else if (FNbModificationSurChargement > 0) {
        EnTransaction(
            [&] { FCache->Service()->SupprimerListeDeclarationModifContrat(*FDeclarationContrat); });
    } else {
        return;
    }
    // Only the rubric's text is kept, since the lists are fetched anew after the invalidation. The
    // reload also renews the copies and the count, so the next Valider compares with what has just
    // been stored.
    const QString rubrique = ListeCourante() ? ListeCourante()->Rubrique() : QString();
    FCache->InvaliderListeDeclarationModifContrats(FDsn->Id());
    ChargerFrame(FCache, FDeclarationContrat, FDsn);
    SelectionnerRubrique(rubrique);
}

// A rubric counts as emptied when it had values at the load and now has none, or is no longer in
// FListeModifications; one that was empty from the start does not count. With two values in
// S21.G00.41.012 and one in S21.G00.41.014 at the load, deleting the latter gives true.
bool TFrameModifContratDSN::RubriqueVideeDepuisChargement() const
{
    for (const auto &chargee : FSauvegardeInitiale) {
        if (chargee->DateValeurs().isEmpty())
            continue;
        const auto actuelle = std::find_if(
            FListeModifications.begin(), FListeModifications.end(),
            [&](const TListeDeclarationModifContrat *l) { return l->Rubrique() == chargee->Rubrique(); });
        if (actuelle == FListeModifications.end() || (*actuelle)->DateValeurs().isEmpty())
            return true;
    }
    return false;
}

// Hands the copies taken at the last load back to the service, then reloads the frame so that the
// edited lists are replaced. Rubrics that were empty are left out; when none had values, the
// contract's stored changes are deleted instead.
void TFrameModifContratDSN::AnnulerModifications()
{
    if (FSauvegardeInitiale.empty() || !FDeclarationContrat)
        return;
    const QString rubrique = ListeCourante() ? ListeCourante()->Rubrique() : QString();
    TQelListe<TListeDeclarationModifContrat> copies(false);
    for (const auto &c : FSauvegardeInitiale)
        if (!c->DateValeurs().isEmpty())
            copies.Add(c.get());
    EnTransaction([&] {
        if (copies.Count() > 0)
            FCache->Service()->SauverListeDeclarationModifContrats(copies);
        else if (FNbModificationSurChargement == 0)
            FCache->Service()->SupprimerListeDeclarationModifContrat(*FDeclarationContrat);
    });
    FCache->InvaliderListeDeclarationModifContrats(FDsn->Id());
    ChargerFrame(FCache, FDeclarationContrat, FDsn);
    SelectionnerRubrique(rubrique);
}
