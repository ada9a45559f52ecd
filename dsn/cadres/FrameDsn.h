#pragma once

#include "base/Hooks.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cadres/AdapterListeEntites.h"

#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QAction;
class QBoxLayout;
class QComboBox;
class TQELEditChoixListe;
class QGroupBox;
class QLabel;
class QWidget;
class TDsnDossier;
class TEntiteBase;
class TFormGestionLieuxTravail;
class TQELLiveGrid;
class TXPBitBtn;

// What every editing frame of the declaration window offers it and shares with the others: the
// frame loads one declaration (and its entity) with its own ChargerFrame, writes back and saves with
// Valider, shows everything read-only unless the declaration is being prepared (state 10), cancels
// the edits in progress by loading again, and lets the window's control results find a control by
// name and place a list on an entity.
class TFrameDsn : public QFrame
{
    Q_OBJECT

public:
    // The list's popup menu on its grid: "Ajouter" and "Supprimer", each doing what its button does
    // (MettreAJourBoutons keeps their enabled state with the buttons').
    struct TMenuListe
    {
        QAction *Ajouter = nullptr;
        QAction *Supprimer = nullptr;
    };
    // A list with its buttons (see CreerBlocListe).
    struct TNomsBloc
    {
        QString Groupe, Panel, Ajouter, Supprimer, Grille, Adapter;
    };
    struct TBlocListe
    {
        QGroupBox *Groupe = nullptr;
        QWidget *Panel = nullptr;
        TXPBitBtn *Ajouter = nullptr;
        TXPBitBtn *Supprimer = nullptr;
        TAdapterListeEntites *Adapter = nullptr;
        TQELLiveGrid *Grille = nullptr;
        TMenuListe Menu;
    };

public:
    // The only declaration state in which a declaration may be edited.
    static constexpr int EtatModifiable = 10;

    explicit TFrameDsn(QWidget *Parent = nullptr);
    ~TFrameDsn() override;

    // Copies the controls into the entities, saves what is modified and posts pending grid rows;
    // raises Exception to refuse incomplete data (the window then keeps the frame and its values).
    virtual void Valider() = 0;

    // Whether Dsn is shown read-only: no declaration, or a state other than 10.
    static bool EstLectureSeule(const TDsnDossier *Dsn);
    bool LectureSeule() const { return FLectureSeule; }
    TCacheQelPaie *Cache() const { return FCache; }
    TDsnDossier *Dsn() const { return FDsn; }

    // Puts back the window-text colour on every label and check box of the frame, nested frames
    // included (the control results colour them through their palette).
    void ReinitialiserCouleurs();
    // Colours a label or check box red for a control result, lightened on a dark background until it
    // reads, and again whenever the theme changes, until ReinitialiserCouleurs.
    static void MarquerErreur(QWidget *Controle);

    // The control of that name in the frame or its nested frames, compared without regard to case;
    // null when none.
    QWidget *TrouverControle(const QString &Nom) const;
    // Gives the focus to the named control, showing the tab page that holds it; for a list's grid,
    // Colonne (when not negative) becomes the current column. False when the frame has no such
    // control.
    bool FocaliserControle(const QString &Nom, int Colonne = -1);
    // The list adapter of that name (without regard to case); null when none.
    TAdapterListeEntites *TrouverListe(const QString &Nom) const;
    // Places the named list on the entity of Id, else on its first row; false when the frame has no
    // list of that name.
    bool PositionnerListe(const QString &NomListe, qint64 Id);

    // The chooser of existing records: Lignes are "id=label" lines; true with the chosen id in Code.
    // An empty list is refused with "La liste est vide !" and answers false.
    static bool ChoisirDansListe(const QStringList &Lignes, QString &Code, bool MasquerValeur = true);
    // Stands in for the chooser's dialog when set (programs driven without a user, tests).
    static inline std::function<bool(const QStringList &Lignes, QString &Code)> Choisisseur;
    // The frames' information and warning boxes (OK only): SurInformation when set, else the
    // program's message box.
    static void Informer(const QString &Texte, TMsgDlgType Type);
    static inline std::function<void(const QString &Texte, TMsgDlgType Type)> SurInformation;

    // The picture of a grid cell whose entered amount differs from the computed one (the delete
    // button's pictures for its three states: delete, exclude, include back).
    static QIcon IconeEcartCalcul();
    static QIcon IconeSuppression(int Image);
    // The picture of a payment that has components.
    static QIcon IconeComposants();
    // Whether the screen is scaled at exactly 125 %, where some frames take the sizes made for it.
    static bool Echelle125(const QWidget *Controle);

    // The cancel button: loads the frame again with the arguments of the last load.
    void AnnulerSaisie();

    // What the fields show once loaded or validated, against which SaisieEnAttente tells a typed value
    // that nothing stored yet. The window notes it after each load and each validation.
    void NoterSaisieEnregistree();
    // Whether the user changed a field (text, list, box) since the last note, or a list holds a row in
    // edit: what the next validation would store. Never on a read-only declaration.
    bool SaisieEnAttente() const;

protected:
    // Loads the frame again with the arguments of its last load (the cancel button).
    virtual void Recharger() = 0;

    // Runs the action of a button or a tab: any failure it raises is shown in the message box, as
    // nothing above an event handler would catch it.
    static void Executer(const std::function<void()> &Action);

    // The "code=label" lines of a rubric's value list; none when the norm has no list for it, so that
    // a frame still loads.
    static QStringList ListeCodes(TCacheQelPaie &Cache, const QString &Rubrique);
    // The same for a list box (its empty first item at least) and a code edit with chooser.
    static void ChargerComboBox(TCacheQelPaie &Cache, const QString &Rubrique, QComboBox *Combo, int Phase);
    static void ChargerListeEditChoixListe(TQELEditChoixListe *Choix, TCacheQelPaie &Cache,
                                           const QString &Rubrique);

    // Runs Action's writes in one transaction of the dossier's base: all of them are stored or none.
    // A block inside another one joins it.
    void EnTransaction(const std::function<void()> &Action);
    // Marks an entity the frame saved as stored (no longer modified). Inside a block whose transaction
    // does not commit, it is modified again when the block fails, so that the next validation saves what
    // the user typed instead of taking it for stored.
    static void MarquerEnregistre(TEntiteBase &Entite);

    // Recomputes the payments to organisms of the fund declaration (when the window allows it) and
    // drops the cached payments of the declaration, so that their frame reads them again.
    void RecalculerVersementsCaisse(const TDeclarationCaisse *Caisse);
    bool FAutoriserCalculCaisse = false;

    // Keeps the cache and the declaration and decides the read-only mode.
    void ChargerDeclaration(TCacheQelPaie *Cache, TDsnDossier *Dsn);
    // The header cancel button (hidden when read-only), wired to AnnulerSaisie.
    TXPBitBtn *CreerBoutonAnnuler(QWidget *Parent, const QString &Hint);
    // The list's add and delete buttons: add enabled when editable, delete when editable and a row is
    // current, its hint and image following the current row's exclusion state; the popup's actions,
    // when given, follow their buttons.
    static void MettreAJourBoutons(TAdapterListeEntites *Adapter, bool LectureSeule, QAbstractButton *Ajouter,
                                   QAbstractButton *Supprimer, QAction *ActionAjouter = nullptr,
                                   QAction *ActionSupprimer = nullptr);

    static TMenuListe CreerMenuListe(QWidget *Grille, QAbstractButton *Ajouter, QAbstractButton *Supprimer);

    // The usual names of a list's controls from its stem: panel "PanelBtn<stem>", buttons
    // "XPBitBtnAjout<stem>" and "XPBitBtnSuppr<stem>", grid "QELLiveGrid<stem>", adapter
    // "AdapterBindSource<stem>"; a name given replaces its usual one.
    static TNomsBloc NomsListe(const QString &Racine, const QString &Panel = {}, const QString &Ajouter = {},
                               const QString &Supprimer = {}, const QString &Groupe = {});
    // A list with its buttons: a group box (or a bare panel when Titre is empty) holding the add and
    // delete buttons and the grid bound to the adapter, with its popup menu. Every name is the
    // control's object name.
    TBlocListe CreerBlocListe(QWidget *Parent, const QString &Titre, const TNomsBloc &Noms,
                              const TClasseEntite &Classe, const QList<TColonneListe> &Colonnes,
                              const QString &HintAjouter = QStringLiteral("Ajouter"));
    // The list's buttons follow its rows (after load, scroll, refresh, post and delete).
    void SuivreBoutons(const TBlocListe &Bloc);
    void MettreAJourBoutons(const TBlocListe &Bloc) const;
    // The kind's save, add and delete operations of the dossier's service, for the list.
    template<class T>
    void BrancherService(TAdapterListeEntites *Adapter, void (TServiceQelPaieAbstrait::*Sauver)(const T &),
                         void (TServiceQelPaieAbstrait::*Ajouter)(T &),
                         void (TServiceQelPaieAbstrait::*Supprimer)(const T &))
    {
        Adapter->Sauver = [this, Sauver](TEntiteId &E) { (FCache->Service()->*Sauver)(static_cast<T &>(E)); };
        Adapter->Ajouter = [this, Ajouter](TEntiteId &E) {
            (FCache->Service()->*Ajouter)(static_cast<T &>(E));
        };
        Adapter->Supprimer = [this, Supprimer](TEntiteId &E) {
            (FCache->Service()->*Supprimer)(static_cast<T &>(E));
        };
    }
    // The same for the kinds whose delete operation takes the record's Id.
    template<class T>
    void BrancherService(TAdapterListeEntites *Adapter, void (TServiceQelPaieAbstrait::*Sauver)(const T &),
                         void (TServiceQelPaieAbstrait::*Ajouter)(T &),
                         void (TServiceQelPaieAbstrait::*Supprimer)(qint64))
    {
        BrancherService<T>(Adapter, Sauver, Ajouter,
                           static_cast<void (TServiceQelPaieAbstrait::*)(const T &)>(nullptr));
        Adapter->Supprimer = [this, Supprimer](TEntiteId &E) { (FCache->Service()->*Supprimer)(E.Id()); };
    }
    // Binds the list to the sub-list of the cache's list Liste that Predicat keeps (the cache's list
    // owns the entities and takes the new ones), read-only as the frame, and shows it.
    template<class T, class P>
    void Lier(TBlocListe &Bloc, TListeEntiteQelPaie<T> *Liste, P &&Predicat)
    {
        auto sousListe = Liste->SousEnsemble(std::forward<P>(Predicat));
        Bloc.Adapter->SetList<T>(sousListe.release(), true, Liste);
        Bloc.Adapter->SetLectureSeule(FLectureSeule);
        Bloc.Adapter->SetActive(true);
        MettreAJourBoutons(Bloc);
    }
    // Opens the workplaces window on the frame's cache and declaration (created at the first call, into
    // Fenetre); Substitut, when set, stands in for its modal run (tests).
    void OuvrirFenetreLieux(TFormGestionLieuxTravail *&Fenetre,
                            const std::function<void(TFormGestionLieuxTravail &Fenetre)> &Substitut);
    // A header: the panel PanelEntete with its bold caption (returned), added to Disposition.
    QLabel *CreerEntete(QBoxLayout *Disposition, const QString &Titre, QWidget **Panel = nullptr);

    TCacheQelPaie *FCache = nullptr;
    TDsnDossier *FDsn = nullptr;
    bool FLectureSeule = true;
    TXPBitBtn *FBoutonAnnuler = nullptr;

private:
    // Each field of the frame (lists' cell editors left out) with what it shows.
    QHash<const QWidget *, QString> EtatSaisie() const;
    QHash<const QWidget *, QString> FSaisieEnregistree;
};
