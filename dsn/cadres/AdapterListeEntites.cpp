/*
 * Drives a live grid from a list of entities: list index i is grid row i + 1, under the title row.
 * Refreshing writes property values into the cells as text; the grid then calls back through Edit,
 * Update, Reset and PositionChanged, and Update turns changed cell texts into property values
 * before posting. A post stores the current entity through the Sauver or Ajouter callback,
 * depending on whether its Id is 0. Position changes post the pending edit before FIndex moves,
 * since a post works on the current entity. A journal shared by the adapters notes stored rows so
 * that a rolled back transaction can be undone in memory.
 */
#include "dsn/cadres/AdapterListeEntites.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "ui/grids/QELLiveGrid.h"
#include "ui/messages/QelMessageDlg.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// The text a date property holding 0.0 shows in raw form; the display hook blanks a date cell that
// equals it, while the cell itself keeps this text.
const QString DateZero = u"30/12/1899"_s;

// Text and integer columns both fall out of the switch to the plain string nature, so a new kind
// left without a case would show as plain text.
TNatureColonne Nature(TGenreColonneListe Genre)
{
    switch (Genre) {
    case gclDate:
        return ncDate;
    case gclMontant:
        return ncMontant;
    case gclChoix:
        return ncChoix;
    case gclCoche:
        return ncCoche;
    case gclImage:
        return ncImage;
    case gclTexte:
    case gclEntier:
        break;
    }
    return ncChaine;
}

// The value a cell's text stands for, in the property's own type; raises EConvertError for a text
// that does not read.
QVariant LireTexte(const TProprieteEntite &Propriete, const QString &Texte)
{
    const QString t = Texte.trimmed();
    switch (Propriete.Type()) {
    case tpeTexte:
        // Text properties keep their surrounding blanks; the trimmed copy serves the other types.
        return Texte;
    case tpeEntier:
        return t.isEmpty() ? 0 : Conversions::StrToInt(t);
    case tpeId:
        return t.isEmpty() ? qint64(0) : Conversions::StrToInt64(t);
    case tpeDouble:
        return t.isEmpty() ? 0.0 : Conversions::StrToFloat(t);
    case tpeNullable:
        // An empty text gives an invalid QVariant, which EcrireTexte turns back into an empty
        // text, so "no value" stays distinct from 0.
        return t.isEmpty() ? QVariant() : QVariant(Conversions::StrToFloat(t));
    case tpeBooleen:
        // No Boolean text raises an error: "-1", "true" in either case and a non-zero integer such
        // as "1" are true, and the rest, such as "abc", is false because toInt gives 0.
        return t == u"-1"_s || t.compare(u"True"_s, Qt::CaseInsensitive) == 0 || (t.toInt() != 0);
    case tpeDate: {
        // An empty box or the bare mask is no date.
        QString chiffres = t;
        // With the slashes gone, an unfilled mask "  /  /    " is blank and "00/00/0000" becomes
        // "00000000"; both give 0.0 instead of reaching StrToDate.
        chiffres.remove(u'/');
        if (chiffres.trimmed().isEmpty() || chiffres.trimmed() == u"00000000"_s)
            return 0.0;
        return Conversions::StrToDate(t);
    }
    }
    return Texte;
}

// The counterpart of LireTexte. Update finds edited cells by comparing their text with this
// output, so the same value must give the same text each time; a Boolean is written "-1" or "0",
// both of which LireTexte reads back.
QString EcrireTexte(const TProprieteEntite &Propriete, const QVariant &Valeur)
{
    switch (Propriete.Type()) {
    case tpeTexte:
        return Valeur.toString();
    case tpeEntier:
    case tpeId:
        return QString::number(Valeur.toLongLong());
    case tpeDouble:
        return Conversions::FloatToStr(Valeur.toDouble());
    case tpeNullable:
        return Valeur.isValid() ? Conversions::FloatToStr(Valeur.toDouble()) : QString();
    case tpeBooleen:
        return Valeur.toBool() ? u"-1"_s : u"0"_s;
    case tpeDate:
        return Conversions::DateToStr(Valeur.toDouble());
    }
    return Valeur.toString();
}

// A row stored inside the journal's block: added, or saved over its stored values (Sauvegarde).
struct TAjoutJournal
{
    // Turns null if the adapter is destroyed before the block ends, in which case its note is
    // skipped at the undo.
    QPointer<TAdapterListeEntites> Adapter;
    // Not owned, and possibly deleted before the block ends: the undo looks the pointer up in the
    // adapter's list before dereferencing it.
    TEntiteId *Entite = nullptr;
    // True when storing the row moved its ownership from the adapter to the cache's list, a move
    // the undo has to reverse.
    bool EtaitOrphelin = false;
    bool Sauvegarde = false;
};
// One journal serves the adapters together, so a single transaction can cover rows from several
// grids. Nothing locks it, which ties its use to one thread.
bool JournalOuvert = false;
std::vector<TAjoutJournal> Journal;

} // namespace

// The entity class is kept by reference and must outlive the adapter.
TAdapterListeEntites::TAdapterListeEntites(const TClasseEntite &Classe, QObject *Owner, const QString &Nom)
    : QObject(Owner)
    , FClasse(Classe)
{
    setObjectName(Nom);
}

TAdapterListeEntites::~TAdapterListeEntites()
{
    if (FGrille) {
        // The edit link is cleared only while it still points here, so another adapter that took
        // over the grid keeps its own.
        if (FGrille->Observers().EditGridLink() == this)
            FGrille->Observers().SetEditGridLink(nullptr);
        FGrille->Observers().RetirerPositionLink(this);
        FGrille->SurGetTexteAffichage = {};
        FGrille->SurGetLectureSeule = {};
        FGrille->SurCellGetProprietesAffichage = {};
    }
    // Runs in the destructor body, while FListe still exists, because each orphan is taken out of
    // that list before it is freed.
    LibererOrphelins();
}

TQELLiveGrid *TAdapterListeEntites::CreerGrille(QWidget *Parent, const QString &Nom,
                                                const QList<TColonneListe> &Colonnes)
{
    FGrille = new TQELLiveGrid(Parent);
    FGrille->setObjectName(Nom);
    // The grid may go first (its parent frees it): the adapter then forgets it.
    connect(FGrille, &QObject::destroyed, this, [this] { FGrille = nullptr; });
    // Stored before the hooks are installed, as they check their column numbers against this list.
    FColonnes = Colonnes;
    FGrille->SetFixedCols(0);
    FGrille->SetFixedRows(1);
    FGrille->SetColCount(qMax<qsizetype>(1, Colonnes.size()));
    FGrille->SetRowCount(2);
    FGrille->Colonnes().Clear();
    for (int c = 0; c < Colonnes.size(); ++c) {
        const TColonneListe &colonne = Colonnes.at(c);
        TQELCustomStringGridColonne *item = FGrille->Colonnes().Add();
        item->SetNature(Nature(colonne.Genre));
        // A choice column is told not to show the code, leaving its value list to supply the
        // label.
        item->SetAfficherCode(colonne.Genre != gclChoix);
        FGrille->SetCells(c, 0, colonne.Titre);
        FGrille->SetColWidths(c, colonne.Cachee ? -1 : colonne.Largeur);
    }
    TGridOptions options = FGrille->Options();
    options.Include(goColSizing);
    // Editing stays off until Remplir finds at least one row; the empty data row of a new grid
    // stands for no entity.
    options.Exclude(goEditing);
    FGrille->SetOptions(options);
    FGrille->Observers().SetEditGridLink(this);
    FGrille->Observers().AjouterPositionLink(this);
    InstallerCrochets();
    return FGrille;
}

QWidget *TAdapterListeEntites::WidgetGrille() const
{
    return FGrille;
}

// The hooks receive grid rows, where 0 is the title, so each subtracts 1 and checks the result
// against Count() before calling Items, which checks nothing itself.
void TAdapterListeEntites::InstallerCrochets()
{
    FGrille->SurGetTexteAffichage = [this](TQELCustomStringGrid *, int ACol, int ARow, QString &Texte) {
        if (ARow < 1 || ACol < 0 || ACol >= FColonnes.size())
            return;
        if (FColonnes.at(ACol).Genre == gclDate && Texte == DateZero)
            Texte.clear();
        if (FColonnes.at(ACol).Genre == gclImage)
            Texte.clear();
        // Called last, so the frame receives the text already blanked for zero dates and images
        // and can put its own in place.
        if (SurTexteAffichage && FActive && ARow - 1 < Count())
            SurTexteAffichage(ACol, *Items(ARow - 1), Texte);
    };
    FGrille->SurGetLectureSeule = [this](TQELCustomStringGrid *, int ACol, int ARow, bool &Valeur) {
        const int index = ARow - 1;
        // Tested before Items is called: the empty list's blank data row has index 0 but no entity
        // behind it.
        if (FLectureSeule || !FActive || index < 0 || index >= Count()) {
            Valeur = true;
            return;
        }
        TEntiteId *entite = Items(index);
        // The flag is raised here but not lowered, so a refusal the grid has already set stands.
        if (EstExclu(*entite) || (SurLectureSeule && SurLectureSeule(ACol, *entite)))
            Valeur = true;
    };
    FGrille->SurCellDrawImage = [this](TQELCustomStringGrid *, int ACol, int ARow, QPainter &Canvas,
                                       const QRect &Rect, TGridDrawState) {
        const int index = ARow - 1;
        if (!SurImageEcart || !FActive || index < 0 || index >= Count() || ACol < 0 ||
            ACol >= FColonnes.size())
            return;
        if (SurImageEcart(ACol, *Items(index))) {
            // The icon's side is at most 16 pixels and leaves 2 pixels spare in the smaller
            // dimension: a cell 40 by 20 gives 16, a cell 40 by 12 gives 10.
            const int cote = qMin(16, qMin(Rect.width(), Rect.height()) - 2);
            const QRect cible(Rect.center().x() - cote / 2, Rect.center().y() - cote / 2, cote, cote);
            QIcon icone = SurIconeImage ? SurIconeImage(ACol) : QIcon();
            if (icone.isNull())
                icone = QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
            icone.paint(&Canvas, cible);
        }
    };
    FGrille->SurCellClicImage = [this](TQELCustomStringGrid *, int ACol, int ARow) {
        const int index = ARow - 1;
        if (!SurClicImage || !FActive || index < 0 || index >= Count())
            return;
        // Making the clicked row current first posts any edit pending on the row being left.
        if (index != FIndex)
            SetItemIndex(index);
        if (TEntiteId *entite = Current())
            SurClicImage(ACol, *entite);
    };
    FGrille->SurCellGetProprietesAffichage = [this](TQELCustomStringGrid *, int ACol, int ARow, QFont &Police,
                                                    QBrush &Fond, QPen &Crayon, TGridDrawState Etat) {
        if (ARow < 1)
            return;
        Police.setBold(false);
        Police.setItalic(false);
        const int index = ARow - 1;
        // An excluded row is white on red even when selected. For other rows the pen is set to
        // black only when unselected, which keeps the grid's own selection colours; the frame's
        // hook then has the last word.
        if (index < Count() && FActive && EstExclu(*Items(index))) {
            Fond = QBrush(Qt::red);
            Crayon = QPen(Qt::white);
        } else if (!Etat.Contains(gdSelected)) {
            Crayon = QPen(Qt::black);
        }
        if (SurProprietesAffichage && FActive && index < Count())
            SurProprietesAffichage(ACol, *Items(index), Police, Fond, Crayon);
    };
}

void TAdapterListeEntites::SetListeValeurs(int Colonne, const QStringList &Lignes)
{
    if (!FGrille || Colonne < 0 || Colonne >= FGrille->Colonnes().Count())
        return;
    TQELCustomStringGridColonne *colonne = FGrille->Colonnes().Items(Colonne);
    colonne->SetListeValeurs(Lignes);
    // Without a list (the norm data hold none for the rubric) no code can be told allowed or not: the
    // column shows and takes its codes as they stand, rather than marking every one of them.
    if (Colonne < FColonnes.size() && FColonnes.at(Colonne).Genre == gclChoix)
        colonne->SetNature(Lignes.isEmpty() ? ncChaine : ncChoix);
}

QString TAdapterListeEntites::TexteCellule(int Colonne, int Ligne) const
{
    if (!FGrille)
        return {};
    QString texte = FGrille->TexteAffichage(Colonne, Ligne + 1);
    if (FGrille->SurGetTexteAffichage)
        FGrille->SurGetTexteAffichage(FGrille, Colonne, Ligne + 1, texte);
    return texte;
}

void TAdapterListeEntites::SetColonneCourante(int Colonne)
{
    if (FGrille && Colonne >= 0 && Colonne < FGrille->ColCount())
        FGrille->SetCol(Colonne);
}

void TAdapterListeEntites::OuvrirEditeur(int Colonne)
{
    if (!FGrille || Colonne < 0 || Colonne >= FGrille->ColCount() || !Current())
        return;
    const int ligne = FIndex + 1;
    {
        // While FOccupe is set, PositionChanged ignores the grid's moves, so placing the cursor
        // here is not taken for the user changing rows. The previous value comes back at the end
        // of the scope.
        const QScopedValueRollback occupe(FOccupe, true);
        FGrille->SetRow(ligne);
        FGrille->SetCol(Colonne);
    }
    FGrille->setEnabled(true);
    FGrille->setFocus();
    // A grid not on screen has no editor to open.
    if (!FGrille->isVisible() || CelluleLectureSeule(Colonne, FIndex))
        return;
    TGridOptions options = FGrille->Options();
    options.Include(goEditing);
    FGrille->SetOptions(options);
    FGrille->edit(FGrille->model()->index(ligne, Colonne));
}

// Sets the choice nature even if the column has no value list. Call SetListeValeurs afterwards,
// not before, for an empty list to turn the column back into plain text.
void TAdapterListeEntites::SetGenreColonne(int Colonne, TGenreColonneListe Genre)
{
    if (Colonne < 0 || Colonne >= FColonnes.size())
        return;
    FColonnes[Colonne].Genre = Genre;
    if (FGrille && Colonne < FGrille->Colonnes().Count()) {
        TQELCustomStringGridColonne *item = FGrille->Colonnes().Items(Colonne);
        item->SetNature(Nature(Genre));
        item->SetAfficherCode(Genre != gclChoix);
    }
    Refresh();
}

int TAdapterListeEntites::LargeurColonne(int Colonne) const
{
    return FGrille && Colonne >= 0 && Colonne < FGrille->ColCount() ? FGrille->ColWidths(Colonne) : 0;
}

void TAdapterListeEntites::SetLargeurColonne(int Colonne, int Largeur)
{
    if (FGrille && Colonne >= 0 && Colonne < FGrille->ColCount())
        FGrille->SetColWidths(Colonne, Largeur);
}

void TAdapterListeEntites::SetTexteCellule(int Colonne, int Ligne, const QString &Texte)
{
    // Writes the cell alone. The entity changes when Update reads the cells, and Update does
    // nothing unless an edit is in progress.
    if (FGrille && Colonne >= 0 && Colonne < FGrille->ColCount() && Ligne >= 0 && Ligne < Count())
        FGrille->SetCells(Colonne, Ligne + 1, Texte);
}

bool TAdapterListeEntites::CelluleLectureSeule(int Colonne, int Ligne) const
{
    return !FGrille || FGrille->EstLectureSeule(Colonne, Ligne + 1);
}

void TAdapterListeEntites::SetListe(std::unique_ptr<IListeAdaptee> Liste,
                                    std::unique_ptr<IListeAdaptee> ListeCache)
{
    // A pending edit is dropped here, not posted: call PosChanging first to keep it.
    FEnEdition = false;
    // Must come before FListe is replaced, since the orphans are extracted from the old list.
    LibererOrphelins();
    FListe = std::move(Liste);
    FListeCache = std::move(ListeCache);
    FIndex = Count() > 0 ? 0 : -1;
    if (FActive)
        Refresh();
}

void TAdapterListeEntites::LibererOrphelins()
{
    for (TEntiteId *orphelin : FOrphelins) {
        // Taken out before the delete so that the list is not left holding a freed pointer.
        if (FListe)
            FListe->Extraire(orphelin);
        delete orphelin;
    }
    FOrphelins.clear();
}

void TAdapterListeEntites::SetActive(bool Valeur)
{
    FActive = Valeur;
    FEnEdition = false;
    // Brings the position back within the list: with 3 rows, -1 becomes 0 and 7 becomes 2; with
    // none it is -1.
    FIndex = Count() > 0 ? qBound(0, FIndex, Count() - 1) : -1;
    Refresh();
    Scrolled();
}

void TAdapterListeEntites::SetLectureSeule(bool Valeur)
{
    FLectureSeule = Valeur;
    if (FGrille)
        FGrille->viewport()->update();
}

int TAdapterListeEntites::Count() const
{
    return FListe ? FListe->Count() : 0;
}

TEntiteId *TAdapterListeEntites::Items(int Index) const
{
    // The caller guarantees a list and an index from 0 to Count() - 1; neither is checked here.
    return FListe->Items(Index);
}

TEntiteId *TAdapterListeEntites::Current() const
{
    return FActive && FIndex >= 0 && FIndex < Count() ? Items(FIndex) : nullptr;
}

void TAdapterListeEntites::SetItemIndex(int Index)
{
    // The frame is asked before anything is posted. On a refusal the grid's cursor is put back on
    // the current row.
    if (Index != FIndex && !FScrollCoupe && SurAvantScroll && !SurAvantScroll()) {
        SuivreCurseur();
        return;
    }
    // Posted while FIndex still designates the row being left. If the post throws, the position
    // has not moved.
    PosChanging();
    FIndex = Count() > 0 ? qBound(0, Index, Count() - 1) : -1;
    SuivreCurseur();
    Scrolled();
}

bool TAdapterListeEntites::Locate(qint64 Id)
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Id() == Id) {
            SetItemIndex(i);
            return true;
        }
    // An unknown Id still moves to the first row. Rows not yet stored share Id 0, so searching for
    // 0 finds the first of them.
    SetItemIndex(0);
    return false;
}

void TAdapterListeEntites::Scrolled()
{
    if (!FScrollCoupe && SurApresScroll)
        SurApresScroll();
}

void TAdapterListeEntites::Redessiner()
{
    if (FGrille)
        FGrille->viewport()->update();
}

void TAdapterListeEntites::Refresh()
{
    Remplir();
    if (SurApresRefresh)
        SurApresRefresh();
}

// Gives the stored value as text, before any display hook. A column with no matching property gets
// its text from SurLireCellule, except an image column, which stays empty. Update relies on this
// same text to detect edits.
QString TAdapterListeEntites::TexteBrut(const TEntiteId &Entite, int Colonne) const
{
    const TProprieteEntite *propriete = FClasse.TrouverPropriete(FColonnes.at(Colonne).Membre);
    if (FColonnes.at(Colonne).Membre.isEmpty() || !propriete)
        return SurLireCellule && FColonnes.at(Colonne).Genre != gclImage ? SurLireCellule(Colonne, Entite)
                                                                         : QString();
    return EcrireTexte(*propriete, propriete->Lire(Entite));
}

void TAdapterListeEntites::AfficherLigne(int Index)
{
    if (!FGrille || Index < 0 || Index >= Count())
        return;
    const QScopedValueRollback occupe(FOccupe, true);
    for (int c = 0; c < FColonnes.size(); ++c)
        FGrille->SetCells(c, Index + 1, TexteBrut(*Items(Index), c));
}

void TAdapterListeEntites::Remplir()
{
    if (!FGrille)
        return;
    const QScopedValueRollback occupe(FOccupe, true);
    // An inactive adapter shows as an empty list, even though Count() still counts its rows.
    const int nombre = FActive ? Count() : 0;
    // The grid keeps one empty data row for an empty list.
    FGrille->SetRowCount(1 + qMax(1, nombre));
    for (int i = 0; i < nombre; ++i)
        for (int c = 0; c < FColonnes.size(); ++c)
            FGrille->SetCells(c, i + 1, TexteBrut(*Items(i), c));
    if (nombre == 0)
        for (int c = 0; c < FGrille->ColCount(); ++c)
            FGrille->SetCells(c, 1, {});
    // Without this, the blank row kept for an empty list could be edited with no entity to receive
    // the value.
    TGridOptions options = FGrille->Options();
    if (nombre > 0)
        options.Include(goEditing);
    else
        options.Exclude(goEditing);
    FGrille->SetOptions(options);
    SuivreCurseur();
    FGrille->viewport()->update();
}

void TAdapterListeEntites::SuivreCurseur()
{
    if (!FGrille || FIndex < 0)
        return;
    const QScopedValueRollback occupe(FOccupe, true);
    if (FGrille->Row() != FIndex + 1)
        FGrille->SetRow(FIndex + 1);
}

TEntiteId *TAdapterListeEntites::Append()
{
    if (!FListe)
        throw Exception(u"Aucune liste n'est associée à la grille."_s);
    // The previous row is posted before the new one takes its place as current. SurAvantScroll is
    // not consulted on this path.
    PosChanging();
    // The smart pointer holds the new entity until the cast proves it has an identifier, so the
    // exception below frees it.
    std::unique_ptr<TEntiteBase> nouveau = FClasse.Creer();
    auto *entite = dynamic_cast<TEntiteId *>(nouveau.get());
    if (!entite)
        throw Exception(u"La classe %1 n'a pas d'identifiant."_s.arg(FClasse.Nom()));
    nouveau.release();
    FListe->Ajouter(entite);
    // A list that does not own its items would leave the new entity without an owner; the adapter
    // keeps it until it is stored.
    if (!FListe->PossedeItems())
        FOrphelins.insert(entite);
    // The links are set before the cells are filled, so columns that depend on them show the right
    // text at once.
    if (SurNouveau)
        SurNouveau(*entite);
    FIndex = Count() - 1;
    FEnEdition = true;
    Remplir();
    if (FGrille)
        FGrille->setFocus();
    Scrolled();
    return entite;
}

void TAdapterListeEntites::Post()
{
    if (!FEnEdition)
        return;
    // Cleared before storing, so a hook that calls Post again does not store the row twice. If the
    // storing throws, the entity keeps its modified flag, and ValiderLignesEnAttente will pick it
    // up again.
    FEnEdition = false;
    if (TEntiteId *entite = Current())
        ApresPost(*entite);
}

void TAdapterListeEntites::PosChanging()
{
    Post();
}

void TAdapterListeEntites::ApresPost(TEntiteId &Entite)
{
    // An unmodified or incomplete row is passed over without an error; it stays in the list and is
    // refused only during the pending-row pass, if its Id is still 0.
    if (Entite.EstModifie() && (!EstComplet || EstComplet(Entite))) {
        if (Entite.Id() != 0) {
            if (Sauver) {
                // Noted before the save too: a save refused or undone with its block leaves the edit to
                // store again.
                if (JournalOuvert)
                    Journal.push_back({this, &Entite, false, true});
                Sauver(Entite);
            }
        } else if (Ajouter) {
            // Noted before the add: an add that fails after storing is undone with its block too.
            const std::size_t note = Journal.size();
            if (JournalOuvert)
                Journal.push_back({this, &Entite, false});
            Ajouter(Entite);
            // Stored: the cache's list of the declaration holds it from now on.
            if (FListeCache && FOrphelins.contains(&Entite)) {
                FListeCache->Ajouter(&Entite);
                FOrphelins.erase(&Entite);
                // Set only once the cache's list holds the row. If Ajouter throws, the note stays
                // false and the undo leaves the orphan with the adapter.
                if (JournalOuvert)
                    Journal[note].EtaitOrphelin = true;
            }
        }
        // An add that left the Id at 0 stored nothing, so the row stays modified for a later
        // attempt.
        if (Entite.Id() != 0)
            Entite.SetEstModifie(false);
    }
    // Shows the values as the entity now holds them, which may differ from the typed text once the
    // setters and the storing have run.
    AfficherLigne(FIndex);
    if (SurApresPost)
        SurApresPost();
    // During the pending-row pass a row still not stored is refused.
    if (FErreurSiIdAZero && Entite.Id() == 0)
        throw Exception(FMessageIdAZero);
}

void TAdapterListeEntites::DebuterJournal()
{
    Journal.clear();
    JournalOuvert = true;
}

void TAdapterListeEntites::TerminerJournal(bool Annuler)
{
    JournalOuvert = false;
    std::vector<TAjoutJournal> ajouts;
    // The notes are moved out and the journal closed before any undo, so nothing done while
    // undoing is noted.
    ajouts.swap(Journal);
    if (!Annuler)
        return;
    // Last noted, first undone: for a row added and then saved in one block, the save's undo marks
    // it modified, then the add's undo sets its Id back to 0.
    for (auto it = ajouts.rbegin(); it != ajouts.rend(); ++it) {
        if (!it->Adapter)
            continue;
        if (it->Sauvegarde)
            it->Adapter->AnnulerSauvegarde(it->Entite);
        else
            it->Adapter->AnnulerAjout(it->Entite, it->EtaitOrphelin);
    }
}

void TAdapterListeEntites::AnnulerSauvegarde(TEntiteId *Entite)
{
    // Pointers are compared without being dereferenced, because the row may have been deleted
    // since it was noted.
    bool present = false;
    for (int i = 0; FListe && !present && i < FListe->Count(); ++i)
        present = FListe->Items(i) == Entite;
    if (!present)
        return;
    // The row keeps what the user typed, which the base no longer holds: modified, and, when it is the
    // current row, pending again, so that the next post or validation saves it.
    Entite->SetEstModifie(true);
    if (Current() == Entite)
        FEnEdition = true;
    Redessiner();
}

void TAdapterListeEntites::AnnulerAjout(TEntiteId *Entite, bool EtaitOrphelin)
{
    // Found by identity before it is touched: a row deleted since is not ours any more.
    bool present = false;
    for (int i = 0; FListe && !present && i < FListe->Count(); ++i)
        present = FListe->Items(i) == Entite;
    if (!present)
        return;
    // Id 0 sends the next post to Ajouter instead of Sauver, and the modified flag keeps ApresPost
    // from passing the row over.
    Entite->SetId(0);
    Entite->SetEstModifie(true);
    if (EtaitOrphelin && FListeCache) {
        // Extraire does not free the row; its ownership returns to the adapter, as before the add.
        FListeCache->Extraire(Entite);
        FOrphelins.insert(Entite);
    }
    Redessiner();
}

void TAdapterListeEntites::Delete()
{
    TEntiteId *entite = Current();
    if (!entite)
        return;
    // The pending edit is abandoned, so the row is not stored just before it is deleted.
    FEnEdition = false;
    // Called before the lists change: if it throws, the row remains in place.
    if (entite->Id() != 0 && Supprimer)
        Supprimer(*entite);
    // Three cases of ownership: the adapter frees an orphan itself; a row shown through a sub-list
    // is extracted there and then retired from the cache's list; otherwise the shown list retires
    // it. Retirer frees the row only when its list owns its items.
    if (FOrphelins.contains(entite)) {
        FListe->Extraire(entite);
        FOrphelins.erase(entite);
        delete entite;
    } else if (FListeCache) {
        FListe->Extraire(entite);
        FListeCache->Retirer(entite);
    } else {
        FListe->Retirer(entite);
    }
    // The same index now designates the row that followed. After deleting index 3 of 4 rows, the
    // new last row, index 2, becomes current.
    FIndex = Count() > 0 ? qMin(FIndex, Count() - 1) : -1;
    Remplir();
    if (SurApresDelete)
        SurApresDelete();
    Scrolled();
}

bool TAdapterListeEntites::OrigineProd(const TEntiteId &Entite) const
{
    return EstOrigineProd && FClasse.TrouverPropriete(u"Exclure") && EstOrigineProd(Entite);
}

bool TAdapterListeEntites::EstExclu(const TEntiteId &Entite) const
{
    // OrigineProd has already established that the property Exclure exists, which the lookup by
    // name counts on.
    return OrigineProd(Entite) && FClasse.Propriete(u"Exclure").Lire(Entite).toBool();
}

bool TAdapterListeEntites::CourantOrigineProd() const
{
    const TEntiteId *entite = Current();
    return entite && OrigineProd(*entite);
}

QString TAdapterListeEntites::HintSuppression() const
{
    if (!CourantOrigineProd())
        return u"Supprimer"_s;
    return EstExclu(*Current()) ? u"Inclure"_s : u"Exclure"_s;
}

int TAdapterListeEntites::ImageSuppression() const
{
    if (!CourantOrigineProd())
        return 31;
    return EstExclu(*Current()) ? 33 : 32;
}

bool TAdapterListeEntites::SupprimerOuExclure(const QString &Question)
{
    TEntiteId *entite = Current();
    if (!entite || FLectureSeule)
        return false;
    // Typed changes are posted before the question is asked, so they are kept even if the answer
    // is No.
    PosChanging();
    const QString texte = QString(Question).replace(u"%s"_s, HintSuppression().toLower());
    if (QelMessageDlg::Afficher(texte, mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
        return false;
    if (CourantOrigineProd()) {
        const TProprieteEntite &exclure = FClasse.Propriete(u"Exclure");
        // Toggles the flag and saves directly instead of going through ApresPost, so the
        // completeness rule is not applied and no journal note is taken.
        exclure.Ecrire(*entite, !exclure.Lire(*entite).toBool());
        if (Sauver)
            Sauver(*entite);
        entite->SetEstModifie(false);
        Refresh();
        Scrolled();
    } else {
        Delete();
    }
    return true;
}

void TAdapterListeEntites::ValiderLignesEnAttente(const QString &Message)
{
    PosChanging();
    const int courant = FIndex;
    // Every row is checked before any is stored: a refusal stores nothing of the pass, and the
    // incomplete row becomes current.
    if (EstComplet)
        for (int i = 0; i < Count(); ++i) {
            TEntiteId *entite = Items(i);
            // Stored, unmodified rows are skipped: they are not going to be posted, so their
            // completeness does not matter here.
            if ((entite->EstModifie() || entite->Id() == 0) && !EstComplet(*entite)) {
                FIndex = i;
                SuivreCurseur();
                throw Exception(Message);
            }
        }
    FMessageIdAZero = Message;
    // Makes ApresPost throw for a row whose Id is still 0, including one never modified, which it
    // does not try to add.
    FErreurSiIdAZero = true;
    FScrollCoupe = true;
    try {
        for (int i = 0; i < Count(); ++i) {
            FIndex = i;
            SuivreCurseur();
            TEntiteId *entite = Items(i);
            if (!entite->EstModifie() && entite->Id() != 0)
                continue;
            // Post does nothing without a pending edit, so each row needing storage is marked as
            // edited first.
            FEnEdition = true;
            Post();
        }
    } catch (...) {
        // Both flags are reset before the exception goes on, but the position is not restored: the
        // row that failed stays current.
        FErreurSiIdAZero = false;
        FScrollCoupe = false;
        throw;
    }
    FErreurSiIdAZero = false;
    FScrollCoupe = false;
    FIndex = Count() > 0 ? qBound(0, courant, Count() - 1) : -1;
    SuivreCurseur();
}

bool TAdapterListeEntites::Edit()
{
    if (!FActive || Count() == 0 || FLectureSeule || !FGrille)
        return false;
    const int index = FGrille->Row() - 1;
    if (index < 0 || index >= Count())
        return false;
    // With no edit pending there is nothing to post, so the position simply follows the grid's
    // cursor before editing starts.
    if (!FEnEdition && index != FIndex) {
        FIndex = index;
        Scrolled();
    }
    FEnEdition = true;
    return true;
}

void TAdapterListeEntites::Update()
{
    TEntiteId *entite = Current();
    if (!entite || !FGrille || !FEnEdition)
        return;
    const int ligne = FIndex + 1;
    for (int c = 0; c < FColonnes.size(); ++c) {
        const TProprieteEntite *propriete = FClasse.TrouverPropriete(FColonnes.at(c).Membre);
        const QString texte = FGrille->Cells(c, ligne);
        if ((FColonnes.at(c).Membre.isEmpty() || !propriete) && SurEcrireCellule &&
            FColonnes.at(c).Genre != gclImage) {
            // Cells whose text is unchanged are not written, so a setter is not called with a
            // value that merely went through text and back.
            if (texte != TexteBrut(*entite, c))
                SurEcrireCellule(c, *entite, texte);
            continue;
        }
        if (FColonnes.at(c).Membre.isEmpty() || !propriete || propriete->LectureSeule())
            continue;
        if (texte == TexteBrut(*entite, c))
            continue;
        // A text that cannot be read throws here: columns to the left are already written, those
        // to the right are not, and the edit remains pending without a post.
        propriete->Ecrire(*entite, LireTexte(*propriete, texte));
        if (SurCelluleModifiee)
            SurCelluleModifiee(c, *entite);
    }
    Post();
}

void TAdapterListeEntites::Reset()
{
    // Restores the cells from the entity, undoing typing not yet written by Update; values already
    // written into the entity stay.
    FEnEdition = false;
    AfficherLigne(FIndex);
}

void TAdapterListeEntites::PositionChanged()
{
    if (FOccupe || !FGrille)
        return;
    const int index = FGrille->Row() - 1;
    if (index < 0 || index >= Count() || index == FIndex)
        return;
    // The grid has already moved by now, so a refusal has to send its cursor back to the row of
    // FIndex.
    if (!FScrollCoupe && SurAvantScroll && !SurAvantScroll()) {
        SuivreCurseur();
        return;
    }
    PosChanging();
    FIndex = index;
    Scrolled();
}
