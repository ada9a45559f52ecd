/*
 * Edits the fee beneficiaries of a declaration: a list, one set of entry fields for the current
 * beneficiary, and three grids with that beneficiary's fees, one per type. Leaving a beneficiary
 * runs Valider, which copies the fields into the entity and stores it; ChargerBeneficiaire then
 * fills the fields and grids for the next one. A beneficiary with id 0 isn't stored yet and can't
 * take fees, since a fee refers to its beneficiary by id. ChargerFrame must run before the buttons
 * are of use, as they work on FCache and FDsn.
 */
#include "dsn/cadres/FrameHonoraires.h"

#include "base/Conversions.h"
#include "base/Hooks.h"
#include "dsn/cadres/ControlesCadre.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditMonnaie.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ControlesCadre;

namespace {

const QString MessageIdentite =
    u"Vous devez renseigner le nom et le prénom, ou le SIREN, le NIC et la raison sociale."_s;

// What differs between the fee types: the group title, the ending of the widget names, the header
// of the code column, the rubric its codes come from, and the words put into the delete question.
struct TGenreHonoraire
{
    THonoraire::TTypeHonoraire Type;
    QString Groupe, Suffixe, Entete, Rubrique, Argument;
};

// Construction, loading, button updates and destruction all loop over this table. A new type needs
// a row here and a case in Bloc, which would otherwise give it the Indemnites block.
const TGenreHonoraire Genres[] = {
    {THonoraire::thRemuneration, u"Rémunérations"_s, u"Remunerations"_s, u"Type de rémunération"_s,
     u"S89.G00.43.001"_s, u"cette rémunération"_s},
    {THonoraire::thAvantageNature, u"Avantages en nature"_s, u"Avantages"_s, u"Type d'avantage en nature"_s,
     u"S89.G00.33.001"_s, u"cet avantage en nature"_s},
    {THonoraire::thPriseEnChargeIndemnites, u"Prise en charge des indemnités"_s, u"Indemnites"_s,
     u"Modalité de prise en charge"_s, u"S89.G00.35.001"_s, u"cette prise en charge des indemnités"_s},
};

} // namespace

// Builds the key that tells whether two entries are the same beneficiary, ignoring case and outer
// spaces. A company without a person's name, with SIREN 123456789 and NIC 00012, gives
// ";;123456789;00012". The company name isn't part of the key, so two spellings of it still match.
QString TFrameHonoraires::CleBeneficiaire(const TBeneficiaireHonoraire &B)
{
    return QStringList{B.Nom().trimmed().toLower(), B.Prenom().trimmed().toLower(),
                       B.Siren().trimmed().toLower(), B.Nic().trimmed().toLower()}
        .join(u';');
}

TFrameHonoraires::TFrameHonoraires(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameHonoraires"_s);
    auto *disposition = new QVBoxLayout(this);
    CreerEntete(disposition, u"Honoraires"_s);
    // One column: the frame stays readable in a narrow window and scrolls down.
    auto *haut = new QWidget(this);
    auto *dispHaut = new QVBoxLayout(haut);
    dispHaut->setContentsMargins(0, 0, 0, 0);
    auto *gauche = new QWidget(haut);
    Beneficiaires =
        CreerBlocListe(gauche, QString(),
                       {{},
                        u"PanelBeneficiaires"_s,
                        u"XPBitBtnAjouterBeneficiaire"_s,
                        u"XpBitBtnSupprimerBeneficiaire"_s,
                        u"QELLiveGridListeBeneficiaires"_s,
                        u"AdapterBindSourceBeneficiaires"_s},
                       TBeneficiaireHonoraire::ClasseStatique(), {{{}, u"Nom et prénom"_s, 230, gclTexte}});
    XPBitBtnAjoutExistant = new TXPBitBtn(u"Inclure un bénéficiaire existant"_s, Beneficiaires.Panel);
    XPBitBtnAjoutExistant->setObjectName(u"XPBitBtnAjoutExistant"_s);
    XPBitBtnAjoutExistant->setToolTip(u"Inclure un bénéficiaire existant"_s);
    // The cast is unchecked: CreerBlocListe has to give the panel a QHBoxLayout. The button goes
    // in at index 2, the third place.
    auto *dispPanel = static_cast<QHBoxLayout *>(Beneficiaires.Panel->layout());
    dispPanel->insertWidget(2, XPBitBtnAjoutExistant);
    dispHaut->addWidget(gauche);

    GroupBoxBeneficiaire = new QGroupBox(u"Bénéficiaire"_s, haut);
    GroupBoxBeneficiaire->setObjectName(u"GroupBoxBeneficiaire"_s);
    auto *grille = new QGridLayout(GroupBoxBeneficiaire);
    QWidget *g = GroupBoxBeneficiaire;
    struct TChamp
    {
        // The address of the member pointer, so that the loop below can create each field and
        // store it in its member.
        QLineEdit **Edit;
        QString Nom, Label, Texte;
        int Longueur;
    };
    const TChamp champs[] = {
        {&EditNom, u"EditNom"_s, u"LabelNom"_s, u"Nom"_s, 80},
        {&EditPrenom, u"EditPrenom"_s, u"LabelPrenom"_s, u"Prénom"_s, 40},
        {&EditRaisonSociale, u"EditRaisonSociale"_s, u"LabelRaisonSociale"_s, u"Raison sociale"_s, 60},
        {&EditQualite, u"EditQualite"_s, u"LabelQualite"_s, u"Profession ou qualité"_s, 40},
        {&EditSIREN, u"EditSIREN"_s, u"LabelSIREN"_s, u"SIREN"_s, 9},
        {&EditNIC, u"EditNIC"_s, u"LabelNIC"_s, u"NIC"_s, 5},
        {&EditVoie, u"EditVoie"_s, u"LabelVoie"_s, u"Numéro et libellé de la voie"_s, 50},
        {&EditCplt, u"EditCplt"_s, u"LabelCplt"_s, u"Complément d'adresse"_s, 50},
        {&EditDistrib, u"EditDistrib"_s, u"LabelDistrib"_s, u"Service de distribution"_s, 50},
        {&EditCP, u"EditCP"_s, u"LabelCP"_s, u"Code Postal"_s, 5},
        {&EditCodeInsee, u"EditCodeInsee"_s, u"LabelCodeInsee"_s, u"Code Insee"_s, 5},
        {&EditVille, u"EditVille"_s, u"LabelVille"_s, u"Ville"_s, 50},
        {&EditDistributionEtranger, u"EditDistributionEtranger"_s, u"LabelCodeDistributionEtranger"_s,
         u"Code de distribution à l'étranger"_s, 50},
    };
    // The row number runs on through both loops: the 13 text fields take rows 0 to 12 and the
    // country starts at 13. Both loops also fill FControles, which MettreAJourBoutonsHonoraires
    // uses to enable the fields; one left out of it would stay editable in a read-only
    // declaration.
    int n = 0;
    for (const TChamp &c : champs) {
        *c.Edit = Edit(g, c.Nom, c.Longueur);
        grille->addWidget(Libelle(g, c.Label, c.Texte), n, 0);
        grille->addWidget(*c.Edit, n, 1);
        FControles.append(*c.Edit);
        ++n;
    }
    QELEditChoixListePays = Choix(g, u"QELEditChoixListePays"_s);
    ComboBoxTauxReduit = Combo(g, u"ComboBoxTauxReduit"_s);
    EditMonnaieTva = new TEditMonnaie(g);
    EditMonnaieTva->setObjectName(u"EditMonnaieTva"_s);
    EditMonnaieTva->setMaxLength(22);
    EditMonnaieTva->setToolTip(u"Appuyez sur F12 pour activer le mode calculatrice"_s);
    EditMillesime = Edit(g, u"EditMillesime"_s, 11);
    // Without bounds the validator accepts the whole int range; the 11 characters allowed are just
    // enough for -2147483648. An empty text or a lone minus sign can still be in the field, so
    // Valider reads it with care.
    EditMillesime->setValidator(new QIntValidator(EditMillesime));
    const std::pair<QWidget *, std::pair<QString, QString>> autres[] = {
        {QELEditChoixListePays, {u"LabelPays"_s, u"Pays"_s}},
        {ComboBoxTauxReduit, {u"LabelTauxReduit"_s, u"Taux réduit ou dispense de retenu à la source"_s}},
        {EditMonnaieTva, {u"LabelTva"_s, u"Montant TVA droits d'auteurs"_s}},
        {EditMillesime, {u"LabelMillesime"_s, u"Millésime de rattachement"_s}},
    };
    for (const auto &[controle, label] : autres) {
        grille->addWidget(Libelle(g, label.first, label.second), n, 0);
        grille->addWidget(controle, n, 1);
        FControles.append(controle);
        ++n;
    }
    dispHaut->addWidget(GroupBoxBeneficiaire);
    disposition->addWidget(haut);

    auto *bas = new QWidget(this);
    auto *dispBas = new QVBoxLayout(bas);
    dispBas->setContentsMargins(0, 0, 0, 0);
    for (const TGenreHonoraire &genre : Genres) {
        // Bloc returns a reference to the member, so the assignment below fills the frame's own
        // block.
        TBlocListe &bloc = Bloc(genre.Type);
        bloc = CreerBlocListe(
            bas, genre.Groupe,
            {u"GroupBox"_s + genre.Suffixe, u"Panel"_s + genre.Suffixe, u"XPBitBtnAjouter"_s + genre.Suffixe,
             u"XPBitBtnSupprimer"_s + genre.Suffixe, u"QELLiveGrid"_s + genre.Suffixe,
             u"AdapterBindSource"_s + genre.Suffixe},
            THonoraire::ClasseStatique(),
            {{u"Code"_s, genre.Entete, 300, gclChoix}, {u"Montant"_s, u"Montant"_s, 100, gclMontant}});
        dispBas->addWidget(bloc.Groupe);
        TAdapterListeEntites *a = bloc.Adapter;
        BrancherService<THonoraire>(a, &TServiceQelPaieAbstrait::SauverHonoraire,
                                    &TServiceQelPaieAbstrait::AjouterHonoraire,
                                    &TServiceQelPaieAbstrait::SupprimerHonoraire);
        const THonoraire::TTypeHonoraire type = genre.Type;
        // Sets the type and the beneficiary, the two values ChargerBeneficiaire filters on;
        // without them the new fee would be missing from its grid after the next load.
        a->SurNouveau = [this, type](TEntiteId &E) {
            auto &h = static_cast<THonoraire &>(E);
            h.SetTypeHonoraireEnum(type);
            if (TEntiteId *b = Beneficiaires.Adapter->Current())
                h.SetBeneficiaireHonoraireId(b->Id());
        };
        // These events can already fire while the constructor is still creating the other grids,
        // so MettreAJourBoutonsHonoraires has to cope with blocks that have no adapter yet.
        const auto maj = [this] { MettreAJourBoutonsHonoraires(); };
        a->SurApresScroll = maj;
        a->SurApresPost = maj;
        a->SurApresDelete = maj;
        a->SurApresRefresh = maj;
        connect(bloc.Ajouter, &QAbstractButton::clicked, this,
                [this, type] { Executer([&] { AjouterHonoraire(type); }); });
        connect(bloc.Supprimer, &QAbstractButton::clicked, this,
                [this, type] { Executer([&] { SupprimerHonoraire(type); }); });
        // Each fee grid starts with an empty list of its own.
        a->SetList<THonoraire>(new TListeEntiteQelPaie<THonoraire>(false), true);
        a->SetActive(true);
    }
    disposition->addWidget(bas);

    TAdapterListeEntites *b = Beneficiaires.Adapter;
    // The single column has no field name, so its text is supplied here.
    b->SurLireCellule = [](int, const TEntiteId &E) {
        return static_cast<const TBeneficiaireHonoraire &>(E).LibAffichage();
    };
    // The list only selects; a beneficiary is edited in the entry fields.
    b->SurLectureSeule = [](int, TEntiteId &) { return true; };
    b->Supprimer = [this](TEntiteId &E) {
        FCache->Service()->SupprimerBeneficiaireHonoraire(static_cast<TBeneficiaireHonoraire &>(E));
    };
    // A beneficiary that can't be stored keeps the selection: the list is refreshed, the message
    // shown, and false refuses the move. The exception is turned into a message here so that it
    // doesn't travel out through the grid.
    b->SurAvantScroll = [this] {
        try {
            Valider();
        } catch (const Exception &e) {
            Beneficiaires.Adapter->Refresh();
            Informer(e.Message(), mtError);
            return false;
        }
        return true;
    };
    // Valider only notes that the list text may have changed; the refresh waits until the move is
    // over. The flag is cleared first so that events raised by the refresh don't ask for another.
    b->SurApresScroll = [this] {
        if (FRefreshBeneficiaireNecessaire) {
            FRefreshBeneficiaireNecessaire = false;
            Beneficiaires.Adapter->Refresh();
        }
        ChargerBeneficiaire(static_cast<TBeneficiaireHonoraire *>(Beneficiaires.Adapter->Current()));
    };
    b->SurApresRefresh = [this] {
        FRefreshBeneficiaireNecessaire = false;
        MettreAJourBoutonsHonoraires();
    };
    // After a deletion another beneficiary, or none, is current, so the fields and fee grids are
    // loaded again; ChargerBeneficiaire accepts null.
    b->SurApresDelete = [this] {
        ChargerBeneficiaire(static_cast<TBeneficiaireHonoraire *>(Beneficiaires.Adapter->Current()));
    };
    connect(Beneficiaires.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjouterBeneficiaireClick(); }); });
    connect(Beneficiaires.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XpBitBtnSupprimerBeneficiaireClick(); }); });
    connect(XPBitBtnAjoutExistant, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjoutExistantClick(); }); });
    // These are the five fields IdentiteComplete reads. Entering one of them is the moment to see
    // whether a new beneficiary can be stored.
    for (QLineEdit *e : {EditNom, EditPrenom, EditRaisonSociale, EditNIC, EditSIREN})
        e->installEventFilter(this);
}

TFrameHonoraires::~TFrameHonoraires()
{
    // The fee adapters go first because their callbacks read the beneficiary adapter, which
    // therefore has to outlive them.
    for (const TGenreHonoraire &genre : Genres)
        delete Bloc(genre.Type).Adapter;
    delete Beneficiaires.Adapter;
}

TFrameDsn::TBlocListe &TFrameHonoraires::Bloc(int Type)
{
    return Type == THonoraire::thRemuneration     ? Remunerations
           : Type == THonoraire::thAvantageNature ? Avantages
                                                  : Indemnites;
}

// Runs ahead of the field's own handling of a click or a focus change. The event is then passed to
// the base class, so the check doesn't swallow it and the field still gets its cursor.
bool TFrameHonoraires::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::FocusIn)
        Executer([this] { ControleCleClic(); });
    return TFrameDsn::eventFilter(Objet, Event);
}

void TFrameHonoraires::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn)
{
    if (!Cache || !Dsn)
        throw Exception(u"La dsn en cours doit être renseignée."_s);
    ChargerDeclaration(Cache, Dsn);
    // The choices are filled before any beneficiary is shown, because RemplirControles selects
    // codes among them.
    ChargerComboBox(*Cache, u"S89.G00.32.015"_s, ComboBoxTauxReduit, Dsn->Phase());
    ChargerListeEditChoixListe(QELEditChoixListePays, *Cache, u"S89.G00.32.013"_s);
    for (const TGenreHonoraire &genre : Genres) {
        Bloc(genre.Type).Adapter->SetLectureSeule(FLectureSeule);
        Bloc(genre.Type).Adapter->SetListeValeurs(0, ListeCodes(*Cache, genre.Rubrique));
    }
    // A refresh still due for the previous list is dropped, as that list is being replaced.
    FRefreshBeneficiaireNecessaire = false;
    Beneficiaires.Adapter->SetList<TBeneficiaireHonoraire>(Cache->GetBeneficiairesHonoraires(Dsn->Id()),
                                                           false);
    Beneficiaires.Adapter->SetActive(true);
    // Called directly so that the fields and grids also match when the list is empty and Current
    // returns null.
    ChargerBeneficiaire(static_cast<TBeneficiaireHonoraire *>(Beneficiaires.Adapter->Current()));
}

void TFrameHonoraires::Recharger()
{
    ChargerFrame(FCache, FDsn);
}

// Fills the entry fields only; no entity and no fee grid is touched. Null empties them. This lets
// XPBitBtnAjoutExistantClick show the values of a known beneficiary over a newly added one.
void TFrameHonoraires::RemplirControles(const TBeneficiaireHonoraire *B)
{
    EditNom->setText(B ? B->Nom() : QString());
    EditPrenom->setText(B ? B->Prenom() : QString());
    EditRaisonSociale->setText(B ? B->RaisonSociale() : QString());
    EditQualite->setText(B ? B->Qualite() : QString());
    EditSIREN->setText(B ? B->Siren() : QString());
    EditNIC->setText(B ? B->Nic() : QString());
    EditVoie->setText(B ? B->LibVoie() : QString());
    EditCplt->setText(B ? B->CpltLoc() : QString());
    EditDistrib->setText(B ? B->ServiceDistrib() : QString());
    EditCP->setText(B ? B->CodePostal() : QString());
    EditCodeInsee->setText(B ? B->Insee() : QString());
    EditVille->setText(B ? B->Localite() : QString());
    EditDistributionEtranger->setText(B ? B->CodeDistribution() : QString());
    QELEditChoixListePays->SetCode(B ? B->Pays() : QString());
    if (B)
        Selectionner(ComboBoxTauxReduit, B->CodeTaux());
    else
        ComboBoxTauxReduit->setCurrentIndex(-1);
    EditMonnaieTva->SetMontant(Currency::FromDouble(B ? B->TvaDroitAuteur() : 0.0));
    // A year of 0 appears as "0", while no beneficiary gives an empty field; Valider reads an
    // empty field as 0.
    EditMillesime->setText(B ? QString::number(B->Millesime()) : QString());
}

// Makes the fields and the three grids show this beneficiary. With null, each grid gets an empty
// list of its own, so no fee of the previous beneficiary stays on screen.
void TFrameHonoraires::ChargerBeneficiaire(TBeneficiaireHonoraire *Beneficiaire)
{
    RemplirControles(Beneficiaire);
    for (const TGenreHonoraire &genre : Genres) {
        TAdapterListeEntites *a = Bloc(genre.Type).Adapter;
        if (!Beneficiaire || !FCache) {
            a->SetList<THonoraire>(new TListeEntiteQelPaie<THonoraire>(false), true);
        } else {
            auto *honoraires = FCache->GetHonoraires(FDsn->Id());
            const qint64 id = Beneficiaire->Id();
            const QString type = THonoraire::TypeHonoraireToString(genre.Type);
            // Keeps the fees that match both the beneficiary and the type. Given a remuneration
            // and a benefit in kind for beneficiary 7 and a remuneration for 8, the remuneration
            // grid of 7 receives the first fee alone.
            auto sousListe = honoraires->SousEnsemble([id, type](THonoraire *H) {
                return H->BeneficiaireHonoraireId() == id && H->TypeHonoraire() == type;
            });
            // The adapter owns the sublist from here on, while the fees themselves come from the
            // cache's list, passed as the last argument.
            a->SetList<THonoraire>(sousListe.release(), true, honoraires);
        }
        a->SetActive(true);
    }
    MettreAJourBoutonsHonoraires();
}

// Brings the buttons, fields and fee grids in line with the current beneficiary and the read-only
// state. It only reads that state, so it can be called after any event, in any order.
void TFrameHonoraires::MettreAJourBoutonsHonoraires()
{
    if (!Beneficiaires.Adapter)
        return;
    MettreAJourBoutons(Beneficiaires);
    XPBitBtnAjoutExistant->setEnabled(!FLectureSeule);
    const auto *courant = static_cast<TBeneficiaireHonoraire *>(Beneficiaires.Adapter->Current());
    const bool edition = !FLectureSeule && courant;
    for (QWidget *w : FControles)
        w->setEnabled(edition);
    AppliquerFondControles();
    for (const TGenreHonoraire &genre : Genres) {
        TBlocListe &bloc = Bloc(genre.Type);
        if (!bloc.Adapter)
            continue; // still being built
        // An id of 0 allows typing in the fields but no fees, as there is nothing yet for them to
        // refer to. Valider calls this method again after the insert, which opens the grids.
        const bool ajouter = !FLectureSeule && courant && courant->Id() != 0;
        bloc.Adapter->SetLectureSeule(!ajouter);
        // The read-only value is passed explicitly because it depends on the beneficiary too, not
        // just on FLectureSeule.
        MettreAJourBoutons(bloc.Adapter, !ajouter, bloc.Ajouter, bloc.Supprimer, bloc.Menu.Ajouter,
                           bloc.Menu.Supprimer);
    }
}

// Chooses the background of disabled fields. In a read-only declaration they keep the normal one,
// so the values read like ordinary text; when they are disabled for want of a beneficiary they
// take the button colour. The colours come from the frame's active palette.
void TFrameHonoraires::AppliquerFondControles()
{
    const QPalette &cadre = palette();
    for (QWidget *w : std::as_const(FControles)) {
        if (w == QELEditChoixListePays)
            continue;
        const bool grise = !w->isEnabled() && !FLectureSeule;
        QPalette p = w->palette();
        p.setColor(QPalette::Disabled, QPalette::Base,
                   cadre.color(QPalette::Active, grise ? QPalette::Button : QPalette::Base));
        w->setPalette(p);
    }
}

void TFrameHonoraires::changeEvent(QEvent *Event)
{
    TFrameDsn::changeEvent(Event);
    // The colours were copied into each field's own palette, so a theme change has to compute them
    // again. The new palettes are set on the fields and not on this frame, so this doesn't call
    // itself in a loop.
    if (Event->type() == QEvent::PaletteChange)
        AppliquerFondControles();
}

// Either the name and first name, or the company name, SIREN and NIC, must be filled; spaces alone
// count as empty. A name with a SIREN and a NIC but no first name or company name is incomplete,
// as neither set is whole.
bool TFrameHonoraires::IdentiteComplete() const
{
    const auto plein = [](const QLineEdit *E) { return !E->text().trimmed().isEmpty(); };
    return (plein(EditNom) && plein(EditPrenom)) ||
           (plein(EditRaisonSociale) && plein(EditSIREN) && plein(EditNIC));
}

void TFrameHonoraires::Valider()
{
    if (!FDsn)
        return;
    // The pending lines of the grids are settled before the beneficiary is checked, and this
    // happens even if the declaration is read-only or no beneficiary is current.
    for (TBlocListe *bloc : {&Remunerations, &Avantages, &Indemnites, &Beneficiaires})
        bloc->Adapter->PosChanging();
    auto *b = static_cast<TBeneficiaireHonoraire *>(Beneficiaires.Adapter->Current());
    if (!b || FLectureSeule)
        return;
    // Thrown before the first setter, so the entity keeps its former values while the fields keep
    // what was typed.
    if (!IdentiteComplete())
        throw Exception(MessageIdentite);
    // Read before anything changes: a year or an amount that does not read stores nothing.
    const QString millesime = EditMillesime->text().trimmed();
    const int annee = millesime.isEmpty() ? 0 : Conversions::StrToInt(millesime);
    const double tva = EditMonnaieTva->Montant().ToDouble();
    b->SetNom(EditNom->text());
    b->SetPrenom(EditPrenom->text());
    b->SetRaisonSociale(EditRaisonSociale->text());
    b->SetQualite(EditQualite->text());
    b->SetSiren(EditSIREN->text());
    b->SetNic(EditNIC->text());
    b->SetLibVoie(EditVoie->text());
    b->SetCpltLoc(EditCplt->text());
    b->SetServiceDistrib(EditDistrib->text());
    b->SetCodePostal(EditCP->text());
    b->SetInsee(EditCodeInsee->text());
    b->SetLocalite(EditVille->text());
    b->SetCodeDistribution(EditDistributionEtranger->text());
    b->SetPays(QELEditChoixListePays->Code());
    b->SetCodeTaux(ListeValeurDsn::ValeurComboBox(ComboBoxTauxReduit));
    b->SetTvaDroitAuteur(tva);
    b->SetMillesime(annee);
    b->SetDsnId(FDsn->Id());
    // A stored beneficiary without changes ends here, so browsing the list writes nothing. One
    // with id 0 goes on even if unmodified, since it still has to be inserted.
    if (!b->EstModifie() && b->Id() != 0)
        return;
    EnTransaction([&] {
        if (b->Id() != 0)
            FCache->Service()->SauverBeneficiaireHonoraire(*b);
        else
            FCache->Service()->AjouterBeneficiaireHonoraire(*b);
    });
    // Reached only when the transaction has not thrown; after a failure the entity stays marked as
    // modified and the next Valider tries again.
    b->SetEstModifie(false);
    FRefreshBeneficiaireNecessaire = true;
    MettreAJourBoutonsHonoraires();
}

// Stores a new beneficiary as soon as its identity is complete, so that fees can be added without
// leaving it. With the name and first name typed, a click in the SIREN field is enough. An
// incomplete identity is passed over silently, where Valider would raise an error, because the
// user is still typing.
void TFrameHonoraires::ControleCleClic()
{
    const auto *b = static_cast<TBeneficiaireHonoraire *>(Beneficiaires.Adapter->Current());
    if (FLectureSeule || !b || b->Id() != 0 || !IdentiteComplete())
        return;
    Valider();
    // The current line doesn't change here, so the refresh can't wait for SurApresScroll;
    // SurApresRefresh then clears the pending flag.
    Beneficiaires.Adapter->Refresh();
}

void TFrameHonoraires::XPBitBtnAjouterBeneficiaireClick()
{
    if (FLectureSeule || !FDsn)
        return;
    // If the beneficiary on show is incomplete, the exception stops the addition here and the
    // selection stays where it is.
    Valider();
    Beneficiaires.Adapter->Append();
    ChargerBeneficiaire(static_cast<TBeneficiaireHonoraire *>(Beneficiaires.Adapter->Current()));
    // The focus change goes through eventFilter to ControleCleClic, which stores nothing as long
    // as the identity is blank.
    EditNom->setFocus();
}

void TFrameHonoraires::XpBitBtnSupprimerBeneficiaireClick()
{
    if (FLectureSeule || !Beneficiaires.Adapter->Current())
        return;
    Beneficiaires.Adapter->SupprimerOuExclure(
        u"Voulez-vous supprimer ce bénéficiaire et les honoraires liés ?"_s);
}

void TFrameHonoraires::XPBitBtnAjoutExistantClick()
{
    if (FLectureSeule || !FDsn)
        return;
    // Storing the current entry first also puts its final name and numbers into the keys collected
    // below, so it isn't offered again.
    Valider();
    // Fetched at the first click and kept by the frame, so later clicks search the same list.
    if (!FListeRecherche)
        FListeRecherche = FCache->Service()->RecupListeRechercheBeneficiaireHonoraire();
    QSet<QString> declares;
    for (TBeneficiaireHonoraire *b : *FCache->GetBeneficiairesHonoraires(FDsn->Id()))
        declares.insert(CleBeneficiaire(*b));
    QStringList lignes;
    // Holds the keys already offered: a beneficiary found three times in the search list gives one
    // line, with the label of its first occurrence.
    QSet<QString> vues;
    for (TBeneficiaireHonoraire *b : *FListeRecherche) {
        const QString cle = CleBeneficiaire(*b);
        if (declares.contains(cle) || vues.contains(cle))
            continue;
        vues.insert(cle);
        // Each line is the key, an equals sign and the label. The key part is what the lookup
        // below compares with the choice.
        lignes.append(cle + u"="_s + b->LibAffichage());
    }
    if (lignes.isEmpty()) {
        Informer(u"Aucun bénéficiaire existant à ajouter"_s, mtInformation);
        return;
    }
    QString cle;
    if (!ChoisirDansListe(lignes, cle))
        return;
    const TBeneficiaireHonoraire *connu =
        FListeRecherche->Trouver([&cle](TBeneficiaireHonoraire *B) { return CleBeneficiaire(*B) == cle; });
    if (!connu)
        return;
    Beneficiaires.Adapter->Append();
    ChargerBeneficiaire(static_cast<TBeneficiaireHonoraire *>(Beneficiaires.Adapter->Current()));
    // Has to follow ChargerBeneficiaire, which would otherwise overwrite these values with those
    // of the new entity. Only the fields are filled: Valider copies them into the new beneficiary,
    // and the entity of the search list stays untouched.
    RemplirControles(connu);
    // A complete identity is stored right away; otherwise the entry stays open for the user to
    // finish.
    ControleCleClic();
}

void TFrameHonoraires::AjouterHonoraire(int Type)
{
    const TEntiteId *b = Beneficiaires.Adapter->Current();
    if (FLectureSeule || !b || b->Id() == 0)
        return;
    TBlocListe &bloc = Bloc(Type);
    bloc.Adapter->Append();
    // Posted straight away with just the type and beneficiary set by SurNouveau; the code and the
    // amount are entered in the grid afterwards.
    bloc.Adapter->Post();
}

void TFrameHonoraires::SupprimerHonoraire(int Type)
{
    TBlocListe &bloc = Bloc(Type);
    if (FLectureSeule || !bloc.Adapter->Current())
        return;
    // Type arrives as an int, so the table is searched for the wording of the question. Each type
    // has a single row, so the question is asked once.
    for (const TGenreHonoraire &genre : Genres)
        if (genre.Type == Type)
            bloc.Adapter->SupprimerOuExclure(u"Voulez-vous supprimer %1 ?"_s.arg(genre.Argument));
}
