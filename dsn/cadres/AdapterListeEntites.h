#pragma once

#include "model/base/EntiteBase.h"
#include "model/base/QelListe.h"
#include "ui/grids/LiveObservers.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QPen>

#include <functional>
#include <memory>
#include <set>

class QWidget;
class TQELLiveGrid;

// What a column of an entity grid shows. The grid's own column natures are not named here: this
// header meets the model's, whose enumerations share member names with the grid's.
enum TGenreColonneListe {
    gclTexte,
    gclEntier,
    gclDate,    // a date property; the zero date shows as an empty cell
    gclMontant, // a number shown as an amount
    gclChoix,   // a code of the column's value list
    gclCoche,   // a Boolean property as a check box
    gclImage,   // drawn by the frame; bound to no property or shown empty
};

// One grid column bound to a property of the entity class (by name, without regard to case). An empty
// member leaves the column unbound (drawing columns).
struct TColonneListe
{
    QString Membre;
    QString Titre;
    int Largeur = 64;
    TGenreColonneListe Genre = gclTexte;
    bool Centre = false;
    bool Cachee = false;
};

// The list an adapter shows, whatever the entity class: the adapter reads, appends and takes out
// items through it.
class IListeAdaptee
{
public:
    virtual ~IListeAdaptee() = default;
    virtual int Count() const = 0;
    virtual TEntiteId *Items(int Index) const = 0;
    virtual void Ajouter(TEntiteId *Item) = 0;
    // Takes the item out without freeing it.
    virtual void Extraire(TEntiteId *Item) = 0;
    // Takes the item out, freeing it when the list owns its items.
    virtual void Retirer(TEntiteId *Item) = 0;
    virtual bool PossedeItems() const = 0;
};

template<class T>
class TListeAdaptee : public IListeAdaptee
{
public:
    TListeAdaptee(TQelListe<T> *Liste, bool PossedeListe)
        : FListe(Liste)
        , FPossedeListe(PossedeListe)
    {}
    ~TListeAdaptee() override
    {
        if (FPossedeListe)
            delete FListe;
    }
    int Count() const override { return FListe->Count(); }
    TEntiteId *Items(int Index) const override { return FListe->Items(Index); }
    void Ajouter(TEntiteId *Item) override { FListe->Add(Convertir(Item)); }
    // By identity: lists compared by Id would take another unsaved row (Id 0) for this one.
    void Extraire(TEntiteId *Item) override
    {
        const int idx = FListe->ToList().indexOf(Convertir(Item));
        if (idx < 0)
            return;
        const bool possede = FListe->OwnsObjects();
        FListe->SetOwnsObjects(false);
        FListe->Delete(idx);
        FListe->SetOwnsObjects(possede);
    }
    void Retirer(TEntiteId *Item) override
    {
        const int idx = FListe->ToList().indexOf(Convertir(Item));
        if (idx >= 0)
            FListe->Delete(idx);
    }
    bool PossedeItems() const override { return FListe->OwnsObjects(); }

private:
    static T *Convertir(TEntiteId *Item) { return static_cast<T *>(Item); }
    TQelListe<T> *FListe;
    bool FPossedeListe;
};

// Binds a live grid to a list of entities of one class: one grid row per entity, one column per
// bound property. Cell edits are written into the current entity through its setters (so the
// modified rule applies) and posted at once; a post stores the entity through the kind's save or add
// operation (Sauver, Ajouter), and a sub-list's new entities join the cache's list as well. Rows are
// appended, deleted with a confirmation, or, for rows from the payroll production (properties
// EstOrigineProd, with a property Exclure), excluded and included back. The zero date shows as an empty cell,
// and every cell is read-only while the adapter is read-only or the list is empty.
//
// The list is either the cache's own list (not owned: rows go in and out of it directly) or a
// sub-list whose list object the adapter owns while the cache's list owns the entities. Entities
// appended to a list that owns none of its items belong to the adapter until they are stored.
class TAdapterListeEntites : public QObject, public IEditGridLinkObserver, public IPositionLinkObserver
{
    Q_OBJECT

public:
    TAdapterListeEntites(const TClasseEntite &Classe, QObject *Owner, const QString &Nom = {});
    ~TAdapterListeEntites() override;

    const TClasseEntite &Classe() const { return FClasse; }

    // --- the grid ---
    // Creates the live grid (named Nom, child of Parent) with one title row, no fixed column and the
    // columns given, and binds it.
    TQELLiveGrid *CreerGrille(QWidget *Parent, const QString &Nom, const QList<TColonneListe> &Colonnes);
    TQELLiveGrid *Grille() const { return FGrille; }
    QWidget *WidgetGrille() const;
    const QList<TColonneListe> &Colonnes() const { return FColonnes; }
    // The value list ("code=label" lines) of a gclChoix column.
    void SetListeValeurs(int Colonne, const QStringList &Lignes);
    // The text a cell shows (display hook included); Ligne counts data rows from 0.
    QString TexteCellule(int Colonne, int Ligne) const;
    // Makes Colonne the grid's current column, on the current row.
    void SetColonneCourante(int Colonne);
    // Puts the cursor on Colonne of the current row and opens its editor when the cell may be edited
    // (a row refused on leaving keeps the user in the cell to fill).
    void OuvrirEditeur(int Colonne);
    // Changes what a column shows (columns whose kind follows the data, such as dated values).
    void SetGenreColonne(int Colonne, TGenreColonneListe Genre);
    // A column's width in pixels; -1 hides it.
    int LargeurColonne(int Colonne) const;
    void SetLargeurColonne(int Colonne, int Largeur);
    // Puts Texte in a data cell (Ligne counts data rows from 0) as typing leaves it, not yet posted.
    void SetTexteCellule(int Colonne, int Ligne, const QString &Texte);
    // Whether the grid refuses editing that cell.
    bool CelluleLectureSeule(int Colonne, int Ligne) const;

    // --- the list ---
    template<class T>
    void SetList(TQelListe<T> *Liste, bool PossedeListe, TQelListe<T> *ListeCache = nullptr)
    {
        SetListe(Liste ? std::make_unique<TListeAdaptee<T>>(Liste, PossedeListe) : nullptr,
                 ListeCache ? std::make_unique<TListeAdaptee<T>>(ListeCache, false) : nullptr);
    }
    bool Active() const { return FActive; }
    void SetActive(bool Valeur);
    int Count() const;
    TEntiteId *Items(int Index) const;
    // The current entity; null for an empty list.
    TEntiteId *Current() const;
    int ItemIndex() const { return FIndex; }
    void SetItemIndex(int Index);
    // The row whose Id is Id becomes current, else the first row; false when no row has that Id.
    bool Locate(qint64 Id);
    void First() { SetItemIndex(0); }
    // Shows the list again (after a change made behind the adapter).
    void Refresh();
    // Draws the grid again (texts the display hooks compute).
    void Redessiner();

    // --- editing ---
    // Appends a new entity and makes it current, in edit; SurNouveau gives it its links.
    TEntiteId *Append();
    bool EnEdition() const { return FEnEdition; }
    // Posts the current entity: AfterPost's storing, then SurApresPost.
    void Post();
    // Posts the edit in progress, if any (a move of the position does the same).
    void PosChanging();
    // Deletes the current entity: the kind's delete operation when it is stored, then out of the
    // list (and the cache's list). No question asked.
    void Delete();

    // The state of the delete button for the current row: "Supprimer" (image 31), "Exclure" (32) for a
    // production row not excluded, "Inclure" (33) for an excluded one.
    QString HintSuppression() const;
    int ImageSuppression() const;
    // Whether the current row comes from the payroll production.
    bool CourantOrigineProd() const;
    // The delete button's action: Question (its %s replaced by the lower-cased hint) asked with Yes and
    // No; on Yes a production row is excluded or included back and saved, any other row deleted.
    // False when nothing was done.
    bool SupprimerOuExclure(const QString &Question);

    // Walks the rows and posts each that is modified or not stored; raises Message for the first row
    // still not stored after its post. The scroll hook is off meanwhile.
    void ValiderLignesEnAttente(const QString &Message);

    // The rows stored between DebuterJournal and TerminerJournal are noted; TerminerJournal(true) (the
    // transaction that stored them was rolled back) gives the added ones back Id 0 and their modified
    // flag, and puts them back out of the cache's list, so that a new validation adds them again; the
    // saved ones get their modified flag back, the current one its pending edit, so that a new
    // validation saves them again. Blocks do not nest: the outermost one decides.
    static void DebuterJournal();
    static void TerminerJournal(bool Annuler);

    // Read-only: every cell refuses editing.
    bool LectureSeule() const { return FLectureSeule; }
    void SetLectureSeule(bool Valeur);

    // --- the kind's operations and the frame's hooks ---
    std::function<void(TEntiteId &)> Sauver;
    std::function<void(TEntiteId &)> Ajouter;
    std::function<void(TEntiteId &)> Supprimer;
    // The frame's completeness rule: an incomplete row is not stored at its post.
    std::function<bool(const TEntiteId &)> EstComplet;
    // Gives an appended entity its links.
    std::function<void(TEntiteId &)> SurNouveau;
    std::function<void()> SurApresPost;
    // After the grid wrote an edited cell into the current entity, before its post.
    std::function<void(int Colonne, TEntiteId &Entite)> SurCelluleModifiee;
    // Before the current row changes: false keeps the current row.
    std::function<bool()> SurAvantScroll;
    std::function<void()> SurApresScroll;
    std::function<void()> SurApresRefresh;
    std::function<void()> SurApresDelete;
    // Whether a row comes from the payroll production; with a property Exclure, such rows are
    // excluded and included back instead of deleted.
    std::function<bool(const TEntiteId &)> EstOrigineProd;
    // The frame's own display of a data cell, after the adapter's (labels in place of ids, colours).
    std::function<void(int Colonne, TEntiteId &Entite, QString &Texte)> SurTexteAffichage;
    std::function<void(int Colonne, TEntiteId &Entite, QFont &Police, QBrush &Fond, QPen &Crayon)>
        SurProprietesAffichage;
    // A cell's own read-only rule, on top of the adapter's.
    std::function<bool(int Colonne, TEntiteId &Entite)> SurLectureSeule;
    // The value of a column bound to no property (a field of a linked entity), and its writing when
    // the cell was edited.
    std::function<QString(int Colonne, const TEntiteId &Entite)> SurLireCellule;
    std::function<void(int Colonne, TEntiteId &Entite, const QString &Texte)> SurEcrireCellule;
    // Whether an image column shows the entered-differs-from-computed picture on that row, and the
    // click on such a cell of the current row.
    std::function<bool(int Colonne, TEntiteId &Entite)> SurImageEcart;
    std::function<void(int Colonne, TEntiteId &Entite)> SurClicImage;
    // The picture an image column shows where SurImageEcart says so; the entered-differs-from-computed
    // picture when unset or null.
    std::function<QIcon(int Colonne)> SurIconeImage;

    // --- the grid's observers ---
    bool Edit() override;
    void Modified() override {}
    bool IsEditing() const override { return FEnEdition; }
    void Update() override;
    void Reset() override;
    void PositionChanged() override;

private:
    void SetListe(std::unique_ptr<IListeAdaptee> Liste, std::unique_ptr<IListeAdaptee> ListeCache);
    void LibererOrphelins();
    void ApresPost(TEntiteId &Entite);
    void Remplir();
    void AfficherLigne(int Index);
    void SuivreCurseur();
    void Scrolled();
    QString TexteBrut(const TEntiteId &Entite, int Colonne) const;
    bool OrigineProd(const TEntiteId &Entite) const;
    bool EstExclu(const TEntiteId &Entite) const;
    void InstallerCrochets();
    // Undoes a row's add that its transaction rolled back, when the row is still in the list.
    void AnnulerAjout(TEntiteId *Entite, bool EtaitOrphelin);
    // Undoes a row's save that its transaction rolled back, when the row is still in the list.
    void AnnulerSauvegarde(TEntiteId *Entite);

    const TClasseEntite &FClasse;
    TQELLiveGrid *FGrille = nullptr;
    QList<TColonneListe> FColonnes;
    std::unique_ptr<IListeAdaptee> FListe;
    std::unique_ptr<IListeAdaptee> FListeCache;
    // Appended entities that no list owns yet.
    std::set<TEntiteId *> FOrphelins;
    int FIndex = -1;
    bool FActive = false;
    bool FEnEdition = false;
    bool FLectureSeule = false;
    bool FErreurSiIdAZero = false;
    QString FMessageIdAZero;
    bool FScrollCoupe = false;
    bool FOccupe = false;
};
