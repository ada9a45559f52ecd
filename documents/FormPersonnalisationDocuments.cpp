/*
 * Builds and runs the modal window where a user picks the model behind the payslip and the other
 * payroll documents, and edits or deletes the own models. The base class lays out the tabs, maps
 * radio button ids to stored integers and drives an edit: fetch or copy a model to a private
 * working file, open an editor on it, then store the result. Two subclasses supply the settings,
 * the store calls and the starting template through virtual methods. Preparer has to run before
 * the window is shown, as it loads the context and the choices while FChargement holds back the
 * button refreshes. Closing goes through done, which writes the choices.
 */
#include "documents/FormPersonnalisationDocuments.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELLog.h"
#include "core/ParamDossier.h"
#include "core/QELPaieDatabase.h"
#include "designer/FormEdition.h"
#include "documents/ClientGed.h"
#include "documents/FormChoixBulletin.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/richtext/EditeurRTFEtendu.h"

#include <QButtonGroup>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The documents in the order of their tabs, with their group captions.
struct TPlaceDocument
{
    TTypeModele Type;
    const char16_t *Libelle;
    int Onglet; // 1 final settlement, 2 certificates, 3 contracts, 4 re-employment letter
};

// Drives CreerControles: groups sharing an Onglet value are stacked on that page in table order,
// and FDocuments keeps the same order. Onglet stays within 1 to 4, because page 0 is the payslip
// tab, which is built apart.
constexpr TPlaceDocument kPlaces[] = {
    {tmSoldeToutCompte, u"Solde de tout compte", 1},
    {tmCertificatTvlSansPort, u"Sans portabilité", 2},
    {tmCertificatTvl, u"Portabilité mutuelle et prévoyance", 2},
    {tmCertificatTvlMut, u"Portabilité mutuelle uniquement", 2},
    {tmCertificatTvlPrev, u"Portabilité prevoyance uniquement", 2},
    {tmContratCdiTempsPlein, u"CDI Temps plein", 3},
    {tmContratCdiTempsPartiel, u"CDI Temps partiel", 3},
    {tmContratCddTempsPlein, u"CDD Temps plein", 3},
    {tmContratCddTempsPartiel, u"CDD Temps partiel", 3},
    {tmCourrierReprise, u"Courrier de reprise", 4},
};

// A caption's position is the button's id and the integer kept in the settings, so the order can't
// change without changing what stored values mean. For the cabinet 0 is the default model and 1
// its own; for a dossier 0 is the cabinet's, 1 the default and 2 its own. IndexPerso relies on the
// own model being last.
QStringList Elements(bool EstUnCabinet, TTypeModele Type)
{
    if (EstUnCabinet) {
        const bool blanc = Type == tmContratCdiTempsPlein || Type == tmCourrierReprise;
        return {blanc ? u"Modèle par défaut "_s : u"Modèle par défaut"_s, u"Modèle personnalisé"_s};
    }
    return {Type == tmContratCddTempsPartiel ? u"Modèle cabinet"_s : u"Modèle du cabinet"_s,
            u"Modèle par défaut"_s, u"Modèle personnalisé"_s};
}

// The standard file's name without its ".cmt".
QString NomDeBase(TTypeModele Type)
{
    // completeBaseName removes only the last extension, so a name such as "a.b.cmt" gives "a.b".
    return QFileInfo(ParamDocument::Description(Type).FichierStandard).completeBaseName();
}

// Checks the button with this id, or leaves the group with nothing checked when no button has it:
// -1, or 3 in a group of three. checkedId() then returns -1.
void Cocher(QButtonGroup *Groupe, int Index)
{
    if (QAbstractButton *b = Groupe->button(Index)) {
        b->setChecked(true);
        return;
    }
    // No item: none checked.
    Groupe->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, which is why exclusivity is lifted
    // around this loop.
    for (QAbstractButton *b : Groupe->buttons())
        b->setChecked(false);
    Groupe->setExclusive(true);
}

// Ends a modal loop when the window it waits for is hidden (closed).
class TFinFenetre : public QObject
{
public:
    explicit TFinFenetre(QEventLoop &Boucle)
        : FBoucle(Boucle)
    {}
    bool eventFilter(QObject *, QEvent *Event) override
    {
        // Hide reaches the window whichever way it is closed. The event is only watched: returning
        // false lets the window handle it as usual.
        if (Event->type() == QEvent::Hide)
            FBoucle.quit();
        return false;
    }

private:
    QEventLoop &FBoucle;
};

// Blocks until the editor closes and reports nothing back, so the caller stores the working file
// whether or not the user changed it.
void EditeurRTF(const QString &Fichier, QWidget *Parent)
{
    TFormEditeurRTFEtendu editeur(Parent);
    editeur.SetModeUtilisation(tmuUnFichier);
    editeur.SetDocument(Fichier);
    editeur.exec();
}

// The designer on the template, modally, its caption naming the template rather than the working
// copy's path; a template with nothing to start from (no template in the folder either) starts as an
// empty page background that its save writes to the working file.
void Concepteur(const QString &Fichier, const QString &Titre)
{
    // The designer is reached through this static pointer, so the previous value is put back even
    // when an exception leaves the function. The guard is declared after the designer and
    // therefore runs first: the pointer is restored before the designer it names is destroyed.
    TFormEdition *precedent = TFormEdition::FormEdition;
    auto edition = std::make_unique<TFormEdition>();
    TFormEdition::FormEdition = edition.get();
    const auto retablir = qScopeGuard([precedent] { TFormEdition::FormEdition = precedent; });
    edition->SetNomAffiche(Titre);
    // The file may be absent on purpose: a dossier's PreparerModeleBulletin can return true after
    // removing the working copy, and this test then leads to the empty page.
    if (QFileInfo::exists(Fichier)) {
        edition->OuvrirFichier(Fichier);
    } else {
        edition->NouveauDocument(false, 0);
        edition->SetNomFichier(Fichier);
        edition->MAJTitre();
    }
    QEventLoop boucle;
    // Declared after the designer and the loop, so it is destroyed before both. Qt drops a
    // destroyed filter from the objects it watched, and the loop reference inside it never
    // dangles.
    TFinFenetre fin(boucle);
    edition->installEventFilter(&fin);
    // Modality has to be set before show(), since changing it on a visible window has no effect.
    // show() returns at once, and the local loop below is what makes the call wait for the user.
    edition->setWindowModality(Qt::ApplicationModal);
    edition->show();
    boucle.exec();
}

} // namespace

// Leaves the window built but without its choices, which need the virtual methods of the subclass.
// Those can't be reached while the base is being constructed, so the loading is left to Preparer.
TFormOutilPersonnalisationDocuments::TFormOutilPersonnalisationDocuments(bool EstUnCabinet,
                                                                         const TContexteModeles &Contexte,
                                                                         QWidget *Parent)
    : TFicheBDD(Parent)
    , FContexte(Contexte)
    , FEstUnCabinet(EstUnCabinet)
{
    setWindowTitle(EstUnCabinet ? u"Paramétrage des documents"_s : u"Paramètrage des documents"_s);
    EditerDocumentRTF = [this](const QString &Fichier) { EditeurRTF(Fichier, this); };
    DemarrageEditeurMQT = Concepteur;
    // Answers true only with a name in hand, so callers can copy the template without testing for
    // an empty one.
    ChoisirModeleBulletin = [this](QString &Modele) {
        TFormChoixModeleBull choix(FContexte.RepEtat, this);
        return choix.AfficherFeuille(Modele) == QDialog::Accepted && !Modele.isEmpty();
    };
    FListeMQT = GestionMQTBulletin::GetListeMQTRepEtat(FContexte.RepEtat);
    // Needed while the controls are built: the cabinet's payslip tab checks a button before
    // FModifierBull and FSupprimerBull exist. Without the flag that would call MajBoutonsBulletin
    // on null buttons, and from there a pure virtual method.
    FChargement = true;
    CreerControles();
    // Rows are added in the order of FListeMQT, and the row number is later used as an index into
    // it, so the list widget must not be sorted or filtered on its own. The last four characters
    // are left out: "Bulletin.mqt" shows as "Bulletin".
    for (const QString &f : FListeMQT)
        FListe->addItem(f.left(f.size() - 4));
    FChargement = false;
}

TFormOutilPersonnalisationDocuments::~TFormOutilPersonnalisationDocuments() = default;

QWidget *TFormOutilPersonnalisationDocuments::CreerOngletBulletin()
{
    auto *onglet = new QWidget;
    auto *disposition = new QVBoxLayout(onglet);
    auto *modele = new QGroupBox(u"Choix du modèle"_s);
    modele->setObjectName(u"GroupBoxChoixModele"_s);
    auto *grille = new QGridLayout(modele);
    FBoutonsBull = new QButtonGroup(this);
    // Ligne serves both as the grid row and as the button id.
    const auto radio = [&](const QString &Nom, const QString &Texte, int Ligne) {
        auto *r = new QRadioButton(Texte);
        r->setObjectName(Nom);
        FBoutonsBull->addButton(r, Ligne);
        grille->addWidget(r, Ligne, 0);
        // A change of choice fires toggled twice, once for the button released and once for the
        // one checked. Only the second refreshes the buttons, so the store is asked once per
        // change.
        connect(r, &QRadioButton::toggled, this, [this](bool Coche) {
            if (Coche && !FChargement)
                ErreurProgramme::Proteger(this, [this] { MajBoutonsBulletin(); });
        });
        return r;
    };
    FModeleDefautBull = radio(u"RadioButtonModeleDefautBull"_s, u"Modèle par défaut"_s, 0);
    FModelePersoBull = radio(u"RadioButtonModelePersoBull"_s, u"Modèle personnalisé"_s, 1);
    // This button exists for a dossier only and the pointer stays null for the cabinet. Shared
    // code must not use it without a test.
    if (!FEstUnCabinet)
        FModeleCabinetBull = radio(u"RadioButtonModeleCabinetBull"_s, u"Modèle du cabinet"_s, 2);
    else
        FModeleDefautBull->setChecked(true);
    FListe = new QListWidget;
    FListe->setObjectName(u"ListBoxMQT"_s);
    // The list spans rows 0 to 3 beside the radio buttons, which leaves row 4 for the edit and
    // delete buttons under it.
    grille->addWidget(FListe, 0, 1, 4, 1);
    auto *boutons = new QHBoxLayout;
    FModifierBull = new QPushButton(u"&Modifier"_s);
    FModifierBull->setObjectName(u"XPBitBtnModifierModeleBull"_s);
    FSupprimerBull = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString());
    FSupprimerBull->setObjectName(u"XPBitBtnSupprModeleBull"_s);
    FSupprimerBull->setToolTip(u"Supprimer le modèle personnalisé"_s);
    boutons->addWidget(FModifierBull);
    boutons->addWidget(FSupprimerBull);
    boutons->addStretch();
    grille->addLayout(boutons, 4, 1);
    connect(FModifierBull, &QPushButton::clicked, this,
            [this] { ErreurProgramme::Proteger(this, [this] { ModifierModeleBulletin(); }); });
    connect(FSupprimerBull, &QPushButton::clicked, this,
            [this] { ErreurProgramme::Proteger(this, [this] { SupprimerModeleBulletin(); }); });
    disposition->addWidget(modele);

    auto *affichage = new QGroupBox(u"Choix du bulletin à afficher"_s);
    affichage->setObjectName(u"RadioGroupChoixBulletin"_s);
    auto *colonnes = new QGridLayout(affichage);
    FChoixBulletin = new QButtonGroup(this);
    // Ids 0 to 2 are stored as they are. The dossier's extra item gets id 3, which is never
    // written as a number: it stands for an empty setting.
    QStringList items{u"Clarifié"_s, u"Détaillé"_s, u"Les deux"_s};
    if (!FEstUnCabinet)
        items << u"Récupérer la valeur du cabinet"_s;
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items.at(i));
        FChoixBulletin->addButton(r, i);
        // Fills two columns row by row: item 3 lands in row 1, column 1.
        colonnes->addWidget(r, i / 2, i % 2);
    }
    disposition->addWidget(affichage);
    return onglet;
}

// Run once, from the constructor. The payslip tab must be added first so that tab numbers agree
// with Onglet in the table.
void TFormOutilPersonnalisationDocuments::CreerControles()
{
    auto *disposition = new QVBoxLayout(this);
    FOnglets = new QTabWidget;
    FOnglets->setObjectName(u"PageControl"_s);
    // Every tab shown: the window is as wide as its five captions.
    FOnglets->tabBar()->setUsesScrollButtons(false);
    FOnglets->addTab(CreerOngletBulletin(), u"Bulletin"_s);
    // Entry 0 stays null because the payslip tab has its own layout; the loops over pages start at
    // 1.
    QVBoxLayout *pages[5] = {};
    const QString titres[] = {{},
                              u"Solde de tout compte"_s,
                              u"Certificat de travail"_s,
                              FEstUnCabinet ? u"Contrats de travail"_s : u"Contrat de travail"_s,
                              u"Courrier de reprise"_s};
    for (int i = 1; i < 5; ++i) {
        auto *page = new QWidget;
        pages[i] = new QVBoxLayout(page);
        FOnglets->addTab(page, titres[i]);
    }
    for (const TPlaceDocument &p : kPlaces) {
        TDocumentPerso d{p.Type};
        d.Groupe = new QGroupBox(QString::fromUtf16(p.Libelle));
        d.Groupe->setObjectName(u"RadioGroup"_s + ParamDocument::Description(p.Type).Identifiant);
        auto *ligne = new QHBoxLayout(d.Groupe);
        auto *items = new QVBoxLayout;
        d.Choix = new QButtonGroup(d.Groupe);
        const QStringList libelles = Elements(FEstUnCabinet, p.Type);
        for (int i = 0; i < libelles.size(); ++i) {
            auto *r = new QRadioButton(libelles.at(i));
            d.Choix->addButton(r, i);
            items->addWidget(r);
        }
        ligne->addLayout(items, 1);
        d.Modifier = new QPushButton(u"&Modifier"_s);
        d.Supprimer = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString());
        d.Supprimer->setToolTip(u"Supprimer le modèle personnalisé"_s);
        ligne->addWidget(d.Modifier, 0, Qt::AlignBottom);
        ligne->addWidget(d.Supprimer, 0, Qt::AlignBottom);
        pages[p.Onglet]->addWidget(d.Groupe);
        // The handlers keep the type by value and look the entry up again with Document(). The
        // local d is gone once the loop moves on, so a reference to it would dangle.
        const TTypeModele type = p.Type;
        // Emitted for the button released as well as for the one checked; only the checked one
        // counts, and not while choices are being loaded.
        connect(d.Choix, &QButtonGroup::idToggled, this, [this, type](int, bool Coche) {
            if (Coche && !FChargement)
                ErreurProgramme::Proteger(this, [this, type] { MajBoutons(Document(type)); });
        });
        connect(d.Modifier, &QPushButton::clicked, this, [this, type] {
            ErreurProgramme::Proteger(this, [this, type] { ModifierModeleDocument(type); });
        });
        connect(d.Supprimer, &QPushButton::clicked, this, [this, type] {
            ErreurProgramme::Proteger(this, [this, type] { SupprimerModeleDocument(type); });
        });
        FDocuments << d;
    }
    for (int i = 1; i < 5; ++i)
        pages[i]->addStretch();
    disposition->addWidget(FOnglets);
    auto *bas = new QHBoxLayout;
    bas->addStretch();
    auto *fermer = new QPushButton(u"&Fermer"_s);
    fermer->setObjectName(u"XPBitBtnFermer"_s);
    // Closing by this button is no cancellation: reject leads to done, which writes the choices.
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    bas->addWidget(fermer);
    disposition->addLayout(bas);
}

// The reference points into FDocuments, which is filled once by CreerControles and not changed
// afterwards, so it stays valid for the window's life. A type outside the table raises an
// exception.
const TFormOutilPersonnalisationDocuments::TDocumentPerso &
TFormOutilPersonnalisationDocuments::Document(TTypeModele Type) const
{
    for (const TDocumentPerso &d : FDocuments)
        if (d.Type == Type)
            return d;
    throw Exception(u"Document inconnu : %1"_s.arg(int(Type)));
}

// Works character by character and keeps the length: "AB/12.3" becomes "AB_12_3". Accented letters
// count as letters and are kept.
QString TFormOutilPersonnalisationDocuments::CodeFichier(const QString &Code)
{
    QString r;
    for (const QChar c : Code)
        r += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : u'_';
    return r;
}

int TFormOutilPersonnalisationDocuments::PositionMQT(const QString &Fichier) const
{
    for (int i = 0; i < FListeMQT.size(); ++i)
        if (FListeMQT.at(i).compare(Fichier, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TFormOutilPersonnalisationDocuments::MQTSelectionne() const
{
    const int ligne = FListe->currentRow();
    // A row can stay current after clearSelection, so being current isn't enough: the item must
    // also be selected. Otherwise a row the user never chose could be written to the settings.
    return FListe->currentItem() && FListe->currentItem()->isSelected() ? FListeMQT.value(ligne) : QString();
}

int TFormOutilPersonnalisationDocuments::LigneModeleParDefaut() const
{
    const int standard = PositionMQT(u"Bulletin.mqt"_s);
    // With {"A.mqt", "bulletin.mqt"} this gives 1, as case is ignored; with {"A.mqt", "B.mqt"} it
    // gives 0.
    return standard >= 0 ? standard : (FListeMQT.isEmpty() ? -1 : 0);
}

// Checking the button refreshes the others only when FChargement is off, as after a deletion;
// during Preparer the refresh comes at the end.
void TFormOutilPersonnalisationDocuments::CocherBulletinSansChoix()
{
    FModeleDefautBull->setChecked(true);
    FListe->clearSelection();
    FListe->setCurrentRow(LigneModeleParDefaut());
}

// Callers hold FChargement on during this, otherwise checking a button would already refresh its
// group. A stored value with no matching item leaves the group unchecked, which also disables its
// two buttons.
void TFormOutilPersonnalisationDocuments::ChargerChoix()
{
    const auto parametres = Parametres();
    for (const TDocumentPerso &d : FDocuments)
        Cocher(d.Choix, parametres->LireEntier(ParamDocument::Description(d.Type).Cle));
    for (const TDocumentPerso &d : FDocuments)
        MajBoutons(d);
}

void TFormOutilPersonnalisationDocuments::MajBoutons(const TDocumentPerso &D)
{
    D.Modifier->setEnabled(D.Choix->checkedId() == IndexPerso());
    // The order of the test matters: the store is asked only when the own model is chosen. For the
    // cabinet, IdModele shows a warning when no dossier is linked, so asking it first would raise
    // that message for groups where it has no bearing.
    D.Supprimer->setEnabled(D.Modifier->isEnabled() &&
                            !IdModele(ParamDocument::Description(D.Type).Identifiant).isEmpty());
}

void TFormOutilPersonnalisationDocuments::MajBoutonsBulletin()
{
    FModifierBull->setEnabled(FModelePersoBull->isChecked());
    // Tests the button before the store for the same reason as MajBoutons.
    FSupprimerBull->setEnabled(FModifierBull->isEnabled() &&
                               !IdModele(GestionMQTBulletin::ModeleGed).isEmpty());
    // The list has a meaning only under the default choice, the one case in which EcrireParametres
    // reads it.
    FListe->setEnabled(FModeleDefautBull->isChecked());
}

// Leaves a fresh private copy in Travail or raises an exception naming the source. Because the old
// copy is removed first, a failure can't leave a stale template to be edited in its place.
void TFormOutilPersonnalisationDocuments::CopierModele(const QString &Nom, const QString &Travail) const
{
    QString source = GestionMQTBulletin::FichierDuRepertoire(FContexte.RepEtat, Nom);
    // A name read from the settings never reaches outside the templates folder.
    if (source.isEmpty())
        source = QDir(FContexte.RepEtat).filePath(QFileInfo(Nom).fileName());
    // QFile::copy refuses to overwrite, so an existing working file has to go first.
    QFile::remove(Travail);
    QFile fichier(source);
    if (!fichier.copy(Travail))
        throw Exception(u"%1 : %2"_s.arg(fichier.errorString(), source));
    PrivateTemp::RestrictFile(Travail);
}

// Edits the stored model, or a copy of the standard file when there is none. What the editor
// leaves is stored in both cases, so opening and closing it on a fresh copy is enough to create an
// own model; the last refresh then enables the delete button.
void TFormOutilPersonnalisationDocuments::ModifierModeleDocument(TTypeModele Type)
{
    if (!ModelesAccessibles())
        return;
    const TDescriptionModele &description = ParamDocument::Description(Type);
    // A store failure is let through here. Taking it for "no model" would start from the standard
    // file and then store that over the user's own model.
    QString travail = FichierModele(description.Identifiant);
    if (travail.isEmpty()) {
        // With a base name "Contrat" and a suffix "_C1_D2" the working file is
        // "Contrat_C1_D2.cmt", so two dossiers don't share a copy.
        travail = QDir(PrivateTemp::Folder()).filePath(NomDeBase(Type) + SuffixeCopie() + u".cmt"_s);
        CopierModele(description.FichierStandard, travail);
    }
    EditerDocumentRTF(travail);
    SauverModele(description.Identifiant, travail);
    MajBoutons(Document(Type));
}

void TFormOutilPersonnalisationDocuments::ModifierModeleBulletin()
{
    if (!ModelesAccessibles())
        return;
    QString travail;
    try {
        // Unlike for the rich-text documents, a failure to fetch is logged and the edit goes on as
        // though no own template were stored.
        travail = FichierModele(GestionMQTBulletin::ModeleGed);
    } catch (const std::exception &e) {
        QELLog::Signaler(u"Modèle de bulletin personnalisé : "_s + QString::fromUtf8(e.what()));
    }
    if (travail.isEmpty()) {
        // The codes before "-1.mqt": the cabinet's, then the dossier's for a dossier.
        travail = QDir(PrivateTemp::Folder())
                      .filePath(SuffixeCopie().mid(1) + u"_"_s + GestionMQTBulletin::ModeleGed);
        // False means the user gave up choosing a starting template: no designer opens and nothing
        // is stored.
        if (!PreparerModeleBulletin(travail))
            return;
    }
    DemarrageEditeurMQT(travail, FEstUnCabinet ? u"Modèle de bulletin personnalisé du cabinet"_s
                                               : u"Modèle de bulletin personnalisé du dossier %1"_s.arg(
                                                     FContexte.CodeDossier));
    // Nothing saved in the designer (a new template left unsaved): nothing to store.
    if (QFileInfo::exists(travail))
        SauverModele(GestionMQTBulletin::ModeleGed, travail);
    MajBoutonsBulletin();
}

bool TFormOutilPersonnalisationDocuments::SupprimerModeleStocke(const QString &Identifiant)
{
    if (!ModelesAccessibles())
        return false;
    // No is the default answer, and only an explicit yes goes further.
    if (Hooks::Question(MessageSuppression(), mtWarning, TMsgDlgButtons{mbYes, mbNo}, mrNo) != mrYes)
        return false;
    // IdModele gives an empty text for a missing model and for a store failure alike. Empty text
    // isn't a number, so both end in the exception below and no delete request leaves without an
    // id.
    const QString id = IdModele(Identifiant).trimmed();
    bool ok = false;
    // Only the success of the conversion matters; the id travels on as text.
    id.toLongLong(&ok);
    if (!ok)
        throw Exception(u"'%1' n'est pas un identifiant de document valide"_s.arg(id));
    SupprimerModele(id);
    return true;
}

// Once the cabinet's own model is deleted, its documents are made from the default one: the window
// shows that choice, written on closing. A dossier keeps its setting (its documents then take the
// model the lookup finds above it).
void TFormOutilPersonnalisationDocuments::SupprimerModeleDocument(TTypeModele Type)
{
    if (!SupprimerModeleStocke(ParamDocument::Description(Type).Identifiant))
        return;
    // Item 0 is the default model for the cabinet only; for a dossier it would mean the cabinet's
    // model.
    if (FEstUnCabinet)
        Cocher(Document(Type).Choix, 0);
    // Needed even after Cocher: for a dossier the choice hasn't moved, so no signal has refreshed
    // the delete button.
    MajBoutons(Document(Type));
}

void TFormOutilPersonnalisationDocuments::SupprimerModeleBulletin()
{
    if (!SupprimerModeleStocke(GestionMQTBulletin::ModeleGed))
        return;
    if (FEstUnCabinet) {
        CocherBulletinSansChoix();
        // The default shown is now a real change to save. Were its row still marked as implicit,
        // EcrireParametres would skip it and the setting would go on naming the deleted template.
        FLigneImplicite = -1;
    }
    MajBoutonsBulletin();
}

// QDialog brings accept, reject and the title bar's close button here, which makes it the one
// place to save from. The visibility test keeps a call on a window not on screen from writing
// choices.
void TFormOutilPersonnalisationDocuments::done(int Resultat)
{
    // The choices are kept however the window closes; a failure to write them is shown, and the window
    // closes all the same.
    if (isVisible())
        ErreurProgramme::Proteger(this, [this] { EcrireParametres(); });
    // Comes last because it hides the window, after which isVisible() would be false.
    TFicheBDD::done(Resultat);
}

// --- the dossier

TFormOutilPersonnalisationDocumentsDossier::TFormOutilPersonnalisationDocumentsDossier(
    const TContexteModeles &Contexte, QWidget *Parent)
    : TFormOutilPersonnalisationDocuments(false, Contexte, Parent)
{
    setObjectName(u"FormOutilPersonnalisationDocumentsDossier"_s);
}

// The context is set first because the reads below go through it. Choices are then loaded under
// FChargement, and the payslip buttons are refreshed once at the end.
void TFormOutilPersonnalisationDocumentsDossier::Preparer(const QString &CodeDossier, TQELPaieDatabase *Base)
{
    FContexte.CodeDossier = CodeDossier;
    FContexte.BaseDossier = Base;
    FChargement = true;
    // Clears the flag on an exception too; left on, it would stop the buttons from following the
    // user's choices.
    const auto fin = qScopeGuard([this] { FChargement = false; });
    // Empty means the cabinet's template, ModeleGed the dossier's own one, and anything else a
    // file of the templates folder.
    const QString modele = GestionMQTBulletin::GetMQTDossier(FContexte);
    FListe->clearSelection();
    FListe->setCurrentRow(-1);
    // A named file no longer in the folder has position -1, which leaves no row current.
    if (!modele.isEmpty() && modele != GestionMQTBulletin::ModeleGed)
        FListe->setCurrentRow(PositionMQT(modele));
    else if (!FListeMQT.isEmpty())
        FListe->setCurrentRow(0);
    const QString edition = TParamDossier(Base).TypeEditionBulletin().trimmed();
    bool ok = false;
    const int choix = edition.toInt(&ok);
    // "2" checks item 2. An empty or non-numeric text and "-1" all check item 3, the cabinet's
    // value.
    Cocher(FChoixBulletin, ok && choix != -1 ? choix : 3);

    ChargerChoix();
    // Stays null when the setting names a file missing from the folder. No button is then checked,
    // and closing the window without choosing leaves that setting as it was.
    QRadioButton *coche = nullptr;
    if (modele.isEmpty())
        coche = FModeleCabinetBull;
    else if (modele == GestionMQTBulletin::ModeleGed)
        coche = FModelePersoBull;
    else if (PositionMQT(modele) >= 0)
        coche = FModeleDefautBull;
    if (coche)
        coche->setChecked(true);
    else
        Cocher(FBoutonsBull, -1);
    MajBoutonsBulletin();
}

void TFormOutilPersonnalisationDocumentsDossier::AfficherFeuilleDossier(const QString &CodeDossier,
                                                                        TQELPaieDatabase *Base)
{
    Preparer(CodeDossier, Base);
    exec();
}

std::unique_ptr<TParamCleValeur> TFormOutilPersonnalisationDocumentsDossier::Parametres() const
{
    return std::make_unique<TParamDossier>(FContexte.BaseDossier);
}

// Called while buttons are refreshed, so a failure is logged and reads as "no model": the delete
// button goes grey and the window stays usable.
QString TFormOutilPersonnalisationDocumentsDossier::IdModele(const QString &Identifiant)
{
    if (!FContexte.Ged)
        return {};
    try {
        return FContexte.Ged->IdModeleDossier(FContexte.CodeDossier, Identifiant);
    } catch (const std::exception &e) {
        QELLog::Signaler(u"Modèle %1 du dossier %2 : %3"_s.arg(Identifiant, FContexte.CodeDossier,
                                                               QString::fromUtf8(e.what())));
        return {};
    }
}

QString TFormOutilPersonnalisationDocumentsDossier::FichierModele(const QString &Identifiant)
{
    return FContexte.Ged ? FContexte.Ged->FichierModeleDossier(FContexte.CodeDossier, Identifiant)
                         : QString();
}

void TFormOutilPersonnalisationDocumentsDossier::SauverModele(const QString &Identifiant,
                                                              const QString &Fichier)
{
    // Raised rather than ignored: the user has just finished editing and must learn that the work
    // wasn't stored.
    if (!FContexte.Ged)
        throw Exception(u"La GED n'est pas accessible : le modèle n'a pas été enregistré."_s);
    FContexte.Ged->SauverModeleDossier(FContexte.CodeDossier, Identifiant, Fichier);
}

void TFormOutilPersonnalisationDocumentsDossier::SupprimerModele(const QString &DaaId)
{
    if (FContexte.Ged)
        FContexte.Ged->SupprimerDocument(FContexte.CodeDossier, DaaId);
}

// Codes "C1" and "D2" give "_C1_D2". Without a store the cabinet part is empty but its underscore
// stays: "__D2".
QString TFormOutilPersonnalisationDocumentsDossier::SuffixeCopie() const
{
    return u"_"_s + CodeFichier(FContexte.Ged ? FContexte.Ged->CodeCabinet() : QString()) + u"_"_s +
           CodeFichier(FContexte.CodeDossier);
}

// Picks the starting template from the folder's default one, the cabinet's, or one the user
// chooses. True lets the edit go on, even with no working file; false means the user cancelled.
bool TFormOutilPersonnalisationDocumentsDossier::PreparerModeleBulletin(const QString &Travail)
{
    // The working name sets the cabinet before the dossier.
    const QString cabinet = GestionMQTBulletin::GetMQTCabinet(FContexte);
    if (cabinet.isEmpty()) {
        // Nothing set for the cabinet: the dossier's template starts as a copy of the folder's default
        // one, which its payslips print from until then; an empty page kept as it is would leave them
        // an empty template. Only with no template in the folder at all does the designer start from
        // an empty page, never from an older working copy.
        QString defaut;
        // A lookup that fails is logged and leaves defaut empty, the same as finding no template.
        try {
            defaut = GestionMQTBulletin::FichierMQT(FContexte, {});
        } catch (const Exception &e) {
            QELLog::Signaler(u"Modèle de bulletin personnalisé : "_s + e.Message());
        }
        if (defaut.isEmpty())
            QFile::remove(Travail);
        else
            CopierModele(QFileInfo(defaut).fileName(), Travail);
        return true;
    }
    if (Hooks::Question(u"Il existe un modèle cabinet. Souhaitez-vous le reprendre ?"_s, mtConfirmation,
                        TMsgDlgButtons{mbYes, mbNo}, mrNo) == mrYes) {
        // Any other name is a file of the templates folder, which CopierModele can fetch.
        if (cabinet != GestionMQTBulletin::ModeleGed) {
            CopierModele(cabinet, Travail);
            return true;
        }
        // The cabinet's own template lives in the store, not in the templates folder.
        const QString stocke = FContexte.Ged ? FContexte.Ged->FichierModeleCabinet(cabinet) : QString();
        // The exception leaves ModifierModeleBulletin before the designer opens, so an empty page
        // can't pass for the cabinet's template.
        if (stocke.isEmpty())
            throw Exception(u"Le modèle de bulletin personnalisé du cabinet n'est pas dans la GED."_s);
        // Repeats CopierModele's steps because that method takes its source from the templates
        // folder only. Copying gives the dossier its own file, so its edits don't touch the
        // cabinet's local one.
        QFile::remove(Travail);
        QFile fichier(stocke);
        if (!fichier.copy(Travail))
            throw Exception(u"%1 : %2"_s.arg(fichier.errorString(), stocke));
        PrivateTemp::RestrictFile(Travail);
        return true;
    }
    QString choisi;
    if (!ChoisirModeleBulletin(choisi))
        return false;
    CopierModele(choisi, Travail);
    return true;
}

QString TFormOutilPersonnalisationDocumentsDossier::MessageSuppression() const
{
    return u"Confirmez-vous la suppression du modèle de document lié au dossier ?"_s;
}

void TFormOutilPersonnalisationDocumentsDossier::EcrireParametres()
{
    // One row per choice: all of them or none, so that a failure half-way leaves no mix of the old
    // choices and the new ones.
    FContexte.BaseDossier->EnTransaction([this] {
        TParamDossier parametres(FContexte.BaseDossier);
        // A group with nothing checked writes -1, which Cocher reads back as nothing checked.
        for (const TDocumentPerso &d : FDocuments)
            parametres.EcrireEntier(ParamDocument::Description(d.Type).Cle, d.Choix->checkedId());
        const int edition = FChoixBulletin->checkedId();
        // Item 3 is written as an empty text, which Preparer turns back into 3.
        parametres.SetTypeEditionBulletin(edition == 3 ? QString() : QString::number(edition));
        // With none of the three buttons checked, no branch runs and the payslip setting is kept.
        if (FModeleCabinetBull->isChecked())
            GestionMQTBulletin::SetMQTDossier(FContexte, QString());
        else if (FModeleDefautBull->isChecked()) {
            // No template selected: the setting stays as it was.
            if (const QString f = MQTSelectionne(); !f.isEmpty())
                GestionMQTBulletin::SetMQTDossier(FContexte, f);
        } else if (FModelePersoBull->isChecked())
            GestionMQTBulletin::SetMQTDossier(FContexte, GestionMQTBulletin::ModeleGed);
    });
}

// --- the cabinet

TFormOutilPersonnalisationDocumentsCabinet::TFormOutilPersonnalisationDocumentsCabinet(
    const TContexteModeles &Contexte, QWidget *Parent)
    : TFormOutilPersonnalisationDocuments(true, Contexte, Parent)
{
    setObjectName(u"FormOutilPersonnalisationDocumentsCabinet"_s);
    if (!FListeMQT.isEmpty())
        FListe->setCurrentRow(0);
}

// The linked dossier is read before ChargerChoix, because refreshing a group set to the own model
// calls IdModele, which needs it. The three fields are reset first so that a failed lookup doesn't
// leave those of an earlier showing.
void TFormOutilPersonnalisationDocumentsCabinet::Preparer()
{
    FChargement = true;
    const auto fin = qScopeGuard([this] { FChargement = false; });
    FDossierLie = false;
    FCodeDossierLie.clear();
    FAdrIdDossierLie = 0;
    if (FContexte.Ged) {
        try {
            // After a failure the window still opens and its choices can be changed; only work on
            // own models is turned away, by ModelesAccessibles.
            FDossierLie = FContexte.Ged->DossierLieCabinet(FCodeDossierLie, FAdrIdDossierLie);
        } catch (const std::exception &e) {
            QELLog::Signaler(u"Dossier lié au cabinet : "_s + QString::fromUtf8(e.what()));
        }
    }
    ChargerChoix();
    const QString modele = GestionMQTBulletin::GetMQTCabinet(FContexte);
    const int position = PositionMQT(modele);
    FLigneImplicite = -1;
    if (modele == GestionMQTBulletin::ModeleGed) {
        FModelePersoBull->setChecked(true);
        FListe->clearSelection();
        FListe->setCurrentRow(FListeMQT.isEmpty() ? -1 : 0);
    } else if (position >= 0) {
        FModeleDefautBull->setChecked(true);
        FListe->clearSelection();
        FListe->setCurrentRow(position);
    } else {
        // No template named (or one no longer in the folder): the payslips take the default one, and
        // the window says so.
        CocherBulletinSansChoix();
        // Remembers the row shown by default, so that closing the window can tell it from a row
        // the user picked.
        FLigneImplicite = FListe->currentRow();
    }
    const QString edition = TParamCabinet(FContexte.BaseSuperviseur).TypeEditionBulletin().trimmed();
    // An empty setting means item 0. There is no item 3 here, as the cabinet has nothing above it
    // to take the value from.
    Cocher(FChoixBulletin, edition.isEmpty() ? 0 : edition.toInt());
    MajBoutonsBulletin();
}

void TFormOutilPersonnalisationDocumentsCabinet::AfficherFeuilleCabinet()
{
    Preparer();
    exec();
}

std::unique_ptr<TParamCleValeur> TFormOutilPersonnalisationDocumentsCabinet::Parametres() const
{
    return std::make_unique<TParamCabinet>(FContexte.BaseSuperviseur);
}

// Shows its warning on each call without a linked dossier. IdModele calls it too, so simply
// choosing an own model can bring the message up.
bool TFormOutilPersonnalisationDocumentsCabinet::ModelesAccessibles()
{
    if (FDossierLie)
        return true;
    Hooks::MessageOK(u"Personnalisation de document impossible: Veuillez lier un dossier au cabinet"_s,
                     mtWarning);
    return false;
}

QString TFormOutilPersonnalisationDocumentsCabinet::IdModele(const QString &Identifiant)
{
    if (!ModelesAccessibles() || !FContexte.Ged)
        return {};
    try {
        return FContexte.Ged->IdModeleCabinet(FAdrIdDossierLie, Identifiant);
    } catch (const std::exception &e) {
        QELLog::Signaler(u"Modèle %1 du cabinet : %2"_s.arg(Identifiant, QString::fromUtf8(e.what())));
        return {};
    }
}

QString TFormOutilPersonnalisationDocumentsCabinet::FichierModele(const QString &Identifiant)
{
    return FContexte.Ged ? FContexte.Ged->FichierModeleCabinet(Identifiant) : QString();
}

void TFormOutilPersonnalisationDocumentsCabinet::SauverModele(const QString &Identifiant,
                                                              const QString &Fichier)
{
    if (!FContexte.Ged)
        throw Exception(u"La GED n'est pas accessible : le modèle n'a pas été enregistré."_s);
    // The address id is meaningful only once a linked dossier has been found; the edit methods
    // check ModelesAccessibles before they get here.
    FContexte.Ged->SauverModeleCabinet(FAdrIdDossierLie, Identifiant, Fichier);
}

void TFormOutilPersonnalisationDocumentsCabinet::SupprimerModele(const QString &DaaId)
{
    // Deletion names the linked dossier by its code, whereas saving and looking up use its address
    // id; Preparer fills both together.
    if (FContexte.Ged)
        FContexte.Ged->SupprimerDocument(FCodeDossierLie, DaaId);
}

// With code "C1" this is "_C1": a document copy ends in "_C1.cmt" and the payslip's working name
// starts with "C1_".
QString TFormOutilPersonnalisationDocumentsCabinet::SuffixeCopie() const
{
    return u"_"_s + CodeFichier(FContexte.Ged ? FContexte.Ged->CodeCabinet() : QString());
}

// The cabinet has no level above it to copy from, so the user always chooses the starting
// template.
bool TFormOutilPersonnalisationDocumentsCabinet::PreparerModeleBulletin(const QString &Travail)
{
    QString choisi;
    if (!ChoisirModeleBulletin(choisi))
        return false;
    CopierModele(choisi, Travail);
    return true;
}

QString TFormOutilPersonnalisationDocumentsCabinet::MessageSuppression() const
{
    return u"Confirmez-vous la suppression du modèle de document lié au cabinet ?"_s;
}

void TFormOutilPersonnalisationDocumentsCabinet::EcrireParametres()
{
    // All the choices or none, as for the dossier's.
    FContexte.BaseSuperviseur->EnTransaction([this] {
        TParamCabinet parametres(FContexte.BaseSuperviseur);
        // The two calls below name five types each and together cover the ten documents of
        // kPlaces. A type added to that table has to be added here as well, whereas the dossier's
        // version loops over FDocuments.
        const auto ecrire = [&](std::initializer_list<TTypeModele> Types) {
            for (const TTypeModele t : Types)
                parametres.EcrireEntier(ParamDocument::Description(t).Cle, Document(t).Choix->checkedId());
        };
        ecrire({tmSoldeToutCompte, tmCertificatTvlSansPort, tmCertificatTvl, tmCertificatTvlMut,
                tmCertificatTvlPrev});
        parametres.SetTypeEditionBulletin(QString::number(FChoixBulletin->checkedId()));
        if (FModeleDefautBull->isChecked()) {
            const QString f = MQTSelectionne();
            // If the default was shown at row 2 without being named in the settings, closing on
            // row 2 writes nothing and the setting stays open; selecting row 0 writes that file.
            // When FLigneImplicite is -1, the selected row is written whatever it is.
            if (!f.isEmpty() && (FLigneImplicite < 0 || FListe->currentRow() != FLigneImplicite))
                GestionMQTBulletin::SetMQTCabinet(FContexte, f);
        } else if (FModelePersoBull->isChecked())
            GestionMQTBulletin::SetMQTCabinet(FContexte, GestionMQTBulletin::ModeleGed);
        ecrire({tmContratCdiTempsPlein, tmContratCdiTempsPartiel, tmContratCddTempsPlein,
                tmContratCddTempsPartiel, tmCourrierReprise});
    });
}
