/*
 * Lets the user pick a record of a dataset in a dialog with a grid, a search edit and a word
 * filter. TChoixEnreg builds the window in Preparer, which copies the settings and then calls
 * Lier; the first DoShow runs Ouvrir, and done puts the caller's dataset on the right record and
 * restores it through Fermer. FTriColonne splits nearly everything in two: when true the grid
 * shows kbmMemTable, a sortable copy, otherwise it shows the caller's dataset itself with the
 * window's filter laid over its own. DataSetGrille and ChampRecherche hide that choice from the
 * other methods.
 */
#include "ui/forms/ChoixEnreg.h"

#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/QELLog.h"
#include "base/RegistreIni.h"
#include "base/theme/Couleurs.h"
#include "dal/QELTable.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/QELDbGrid.h"
#include "ui/grids/QELDessiner.h"
#include "ui/messages/FormHintFenetre.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString TexteAvance = u"Avancé >>>"_s;
const QString TexteSimplifie = u"Simplifié <<<"_s;
const QString RacineReglages = u"Software\\VIMEL-TURSK"_s;
const QString NomReglage = u"TagBoutonAvance"_s;

// A null field gives false here and in the two tests below, so the result of a field search can be
// passed straight in.
bool EstFlottant(const TField *F)
{
    return F && (F->DataType() == ftFloat || F->DataType() == ftCurrency || F->DataType() == ftBCD);
}

bool EstEntier(const TField *F)
{
    if (!F)
        return false;
    switch (F->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
        return true;
    default:
        return false;
    }
}

bool EstTexte(const TField *F)
{
    return F && (F->DataType() == ftString || F->DataType() == ftWideString);
}

// A field the copy indexes: neither Boolean nor memo (nor binary).
bool EstIndexable(const TField *F)
{
    // The field must not be null: callers test it first. A type not listed here counts as
    // indexable.
    switch (F->DataType()) {
    case ftBoolean:
    case ftMemo:
    case ftWideMemo:
    case ftBlob:
        return false;
    default:
        return true;
    }
}

int PositionChamp(const TDataSet *DataSet, const TField *F)
{
    // Compares pointers, so F must be a field of this very dataset; one of the same name in
    // another dataset gives -1.
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        if (DataSet->Fields(i) == F)
            return i;
    return -1;
}

// Position 2 gives "IDX_2". The number is the place among all the fields, hidden ones included, so
// it may differ from the column's number. CopierDonnees and SelectionnerColonne must agree on it.
QString NomIndex(int Position)
{
    return u"IDX_%1"_s.arg(Position);
}

// Moves to the first record (in the current order) whose field's text starts with Texte, letter case
// ignored; stays put when there is none.
void LocaliserDebut(TDataSet *DataSet, TField *F, const QString &Texte)
{
    // Other types have no beginning to look up, so they are walked through and compared as text:
    // "12" stops at 12, 120 or 125, whichever comes first.
    if (EstTexte(F)) {
        DataSet->Locate(F->FieldName(), Texte, {loCaseInsensitive, loPartialKey});
        return;
    }
    const TBookmark depart = DataSet->GetBookmark();
    bool trouve = false;
    // Keeps the grid from following the walk. Each way out has to enable the controls again, hence
    // the catch that rethrows.
    DataSet->DisableControls();
    try {
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
            if (F->AsString().startsWith(Texte, Qt::CaseInsensitive)) {
                trouve = true;
                break;
            }
        // A fruitless walk ends past the last record, so the starting point has to be restored.
        if (!trouve && DataSet->BookmarkValid(depart))
            DataSet->GotoBookmark(depart);
    } catch (...) {
        DataSet->EnableControls();
        throw;
    }
    DataSet->EnableControls();
}

// Hidden fields get no column, so a column's number is not its field's position.
QList<TQELColonneDonnees> ColonnesDe(const TDataSet *DataSet)
{
    QList<TQELColonneDonnees> colonnes;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField *f = DataSet->Fields(i);
        if (f->Visible())
            colonnes.append({f->FieldName(), f->DisplayLabel(), true, taLeftJustify});
    }
    return colonnes;
}

} // namespace

// --- the window ---

TFormChoixEnreg::TFormChoixEnreg(QWidget *Parent)
    : TFicheBDD(Parent, Qt::Dialog)
{
    setObjectName(u"FormChoixEnreg"_s);
    setWindowTitle(u"Sélection"_s);
    resize(501, 505);
    auto *disposition = new QVBoxLayout(this);

    auto *haut = new QHBoxLayout;
    GroupBoxNomChamp = new QGroupBox(this);
    GroupBoxNomChamp->setObjectName(u"GroupBoxNomChamp"_s);
    auto *recherche = new QHBoxLayout(GroupBoxNomChamp);
    EditIdent = new QLineEdit(GroupBoxNomChamp);
    EditIdent->setObjectName(u"EditIdent"_s);
    recherche->addWidget(EditIdent);
    haut->addWidget(GroupBoxNomChamp, 1);
    XPBitBtnAvance = new TXPBitBtn(TexteAvance, this);
    XPBitBtnAvance->setObjectName(u"XPBitBtnAvance"_s);
    haut->addWidget(XPBitBtnAvance, 0, Qt::AlignBottom);
    disposition->addLayout(haut);

    PanelFiltre = new QWidget(this);
    PanelFiltre->setObjectName(u"PanelFiltre"_s);
    auto *filtre = new QVBoxLayout(PanelFiltre);
    filtre->setContentsMargins(0, 0, 0, 0);
    LabelFiltre = new QLabel(u"Contenant les mots :"_s, PanelFiltre);
    MemoFiltre = new QPlainTextEdit(PanelFiltre);
    MemoFiltre->setObjectName(u"MemoFiltre"_s);
    MemoFiltre->setMaximumHeight(60);
    filtre->addWidget(LabelFiltre);
    filtre->addWidget(MemoFiltre);
    PanelFiltre->hide();
    disposition->addWidget(PanelFiltre);

    DBGrid = new TQELDbGrid(this);
    DBGrid->setObjectName(u"DBGrid"_s);
    DBGrid->SetOptions({dgTitles, dgIndicator, dgRowSelect});
    DBGrid->SetReadOnly(true);
    disposition->addWidget(DBGrid, 1);

    auto *bas = new QHBoxLayout;
    bas->addStretch();
    BoutonAnnuler = new TXPBitBtn(u"A&nnuler"_s, this);
    BoutonAnnuler->setObjectName(u"BitBtnAnnuler"_s);
    BoutonOK = new TXPBitBtn(u"&OK"_s, this);
    BoutonOK->setObjectName(u"BitBtnOK"_s);
    BoutonOK->setDefault(true);
    bas->addWidget(BoutonAnnuler);
    bas->addWidget(BoutonOK);
    disposition->addLayout(bas);

    kbmMemTable = new TDataSet(Composants());
    kbmMemTable->SetName(u"kbmMemTable"_s);
    // Attached from the start but idle until ChangerMode turns the copy's filtering on.
    kbmMemTable->OnFilterRecord = [this](TDataSet *DataSet, bool &Accepte) { Filtrer(DataSet, Accepte); };
    DataSourceKbmTable = new TDataSource(Composants());
    DataSourceKbmTable->SetDataSet(kbmMemTable);

    // textChanged also fires when code sets the text, which is why MettreTexteRecherche needs its
    // flag; textEdited fires only for the user's own edits.
    connect(EditIdent, &QLineEdit::textChanged, this, &TFormChoixEnreg::RechercheIncrementale);
    connect(EditIdent, &QLineEdit::textEdited, this, &TFormChoixEnreg::AppliquerCasse);
    connect(XPBitBtnAvance, &QPushButton::clicked, this, [this] { ChangerMode(!FModeAvance); });
    connect(MemoFiltre, &QPlainTextEdit::textChanged, this, &TFormChoixEnreg::FiltreChange);
    connect(BoutonOK, &QPushButton::clicked, this, &TFormChoixEnreg::Valider);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &TFormChoixEnreg::Abandonner);
    connect(DBGrid, &QAbstractItemView::clicked, this, &TFormChoixEnreg::LigneCliquee);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TFormChoixEnreg::Valider);
    DBGrid->OnTitleClick = [this](TQELDbGrid *, int Colonne) { TitreClique(Colonne); };
    DBGrid->OnDrawColumnCell = [this](TQELDbGrid *Grille, QPainter &Canvas, const QRect &Rect, int Colonne,
                                      TField *, bool Selectionnee) {
        if (Selectionnee)
            return;
        const int ligne = Grille->rowAt(Rect.center().y());
        // The parity of the number the model gives for the row picks the background: 1 and 3 take
        // Base, 2 takes AlternateBase.
        CptLigneGrid = Grille->Modele().NumeroEnregistrement(ligne);
        // The rows alternate the theme's own two backgrounds, which its text colour reads on; the text
        // fills the cell with the brush and picks its colour against it, so the brush is the background.
        Canvas.setBrush(
            Grille->palette().color(CptLigneGrid % 2 == 1 ? QPalette::Base : QPalette::AlternateBase));
        const TField *f = Grille->Modele().Champ(Colonne);
        QELDessiner::Texte(Canvas, Rect, Grille->Modele().TexteCellule(ligne, Colonne), Grille->font().bold(),
                           f ? f->Alignment() : taLeftJustify,
                           Couleurs::DepuisQColor(Grille->palette().text().color()), false, true);
    };
    EditIdent->installEventFilter(this);
    MemoFiltre->installEventFilter(this);
    DBGrid->installEventFilter(this);
    // Mouse presses in an item view reach its viewport while keys reach the view itself, so both
    // are watched.
    DBGrid->viewport()->installEventFilter(this);
}

TFormChoixEnreg::~TFormChoixEnreg()
{
    // A window dropped without closing still gives the caller's dataset its filter back.
    if (!FFerme && FFiltrePose && DataSetOrg) {
        // The handler installed by Lier captures this window and must not outlive it. This also
        // covers a dataset that was inactive at closing, which done leaves alone.
        DataSetOrg->OnFilterRecord = FormFilterOrigine;
        DataSetOrg->SetFiltered(FFiltreOrigine);
    }
}

// Must run after FTriColonne is set and before the window is shown. In sorting mode it only
// connects the grid to the still empty copy, and the caller's dataset gets no filter.
void TFormChoixEnreg::Lier(TDataSource *Source)
{
    SourceOrg = Source;
    DataSetOrg = Source ? Source->DataSet() : nullptr;
    if (!DataSetOrg)
        return;
    // Kept before the window's filter moves the dataset, so that Cancel finds the caller's record.
    Signet = DataSetOrg->Active() ? DataSetOrg->GetBookmark() : -1;
    if (FTriColonne) {
        DBGrid->SetDataSource(DataSourceKbmTable);
        DBGrid->SetOptions(DBGrid->Options() + TDBGridOptions{dgTitleClick});
        return;
    }
    DBGrid->SetDataSource(Source);
    // Handler and state are saved before being replaced: Filtrer still calls the old handler, and
    // Fermer puts both back.
    FormFilterOrigine = DataSetOrg->OnFilterRecord;
    FFiltreOrigine = DataSetOrg->Filtered();
    DataSetOrg->OnFilterRecord = [this](TDataSet *DataSet, bool &Accepte) { Filtrer(DataSet, Accepte); };
    FFiltrePose = true;
    DataSetOrg->SetFiltered(true);
    // Turning the filter on may move the dataset, so the caller's record is sought again.
    if (Signet >= 0 && DataSetOrg->BookmarkValid(Signet))
        DataSetOrg->GotoBookmark(Signet);
}

TDataSet *TFormChoixEnreg::DataSetGrille() const
{
    return FTriColonne ? kbmMemTable : DataSetOrg;
}

// The field under the chosen column, or null while no valid column is chosen.
TField *TFormChoixEnreg::ChampTri() const
{
    if (FColonneTri < 0 || FColonneTri >= DBGrid->Colonnes().size())
        return nullptr;
    return DBGrid->Modele().Champ(FColonneTri);
}

TField *TFormChoixEnreg::ChampRecherche() const
{
    if (FTriColonne)
        return ChampTri();
    if (!DataSetOrg || DataSetOrg->FieldCount() == 0)
        return nullptr;
    // Only the first name counts: "CODE;LIEU" searches CODE. An unknown name falls back to the
    // dataset's first field.
    if (!FChampRech.isEmpty())
        if (TField *f = DataSetOrg->FindField(FChampRech.section(u';', 0, 0)))
            return f;
    return DataSetOrg->Fields(0);
}

void TFormChoixEnreg::DoShow()
{
    TFicheBDD::DoShow();
    // Hiding and showing the window again must not copy the data or reset the search a second
    // time.
    if (!FOuvert) {
        FOuvert = true;
        Ouvrir();
        // The columns exist only now: the window's first resize came before them.
        if (FDimensionnable)
            Redimensionner();
    }
}

void TFormChoixEnreg::Ouvrir()
{
    // Without usable data the window still opens, but there is nothing to accept.
    if (!DataSetOrg || !DataSetOrg->Active() || DataSetOrg->FieldCount() == 0) {
        BoutonOK->setEnabled(false);
        return;
    }
    // The key is the given search field or fields, else the first field of the "PrimaryKey" index,
    // else the first field of all. It serves to find the same record in both the copy and the
    // caller's dataset.
    CleOrg = FChampRech;
    if (CleOrg.isEmpty()) {
        auto *table = dynamic_cast<TQELTable *>(DataSetOrg);
        const int cle = table ? table->IndexDefs().IndexOf(u"PrimaryKey"_s) : -1;
        if (cle >= 0)
            CleOrg = table->IndexDefs().Items(cle).Fields.section(u';', 0, 0);
        if (CleOrg.isEmpty())
            CleOrg = DataSetOrg->Fields(0)->FieldName();
    }
    if (Signet < 0)
        Signet = DataSetOrg->GetBookmark();

    if (FTriColonne) {
        // The copy comes first because it creates the columns and indexes that choosing a column
        // relies on.
        CopierDonnees();
        SelectionnerColonne(ColonneCle());
        if (!FPremierEnreg) {
            QVariantList valeurs;
            for (const QString &nom : CleOrg.split(u';'))
                if (const TField *f = DataSetOrg->FindField(nom))
                    valeurs << f->Value();
            // Searches only when every key name gave a value. One value is passed bare, several as
            // a list in the order of the names.
            if (valeurs.size() == CleOrg.split(u';').size())
                kbmMemTable->Locate(CleOrg, valeurs.size() == 1 ? valeurs[0] : QVariant(valeurs));
        }
    } else {
        DBGrid->SetColonnes(ColonnesDe(DataSetOrg));
    }
    if (FPremierEnreg)
        DataSetGrille()->First();

    // Text placed by Preparer arrived before the dataset was bound, so its change signal searched
    // nothing; the search is made now. The cursor goes to the end so that typing continues the
    // text.
    if (!EditIdent->text().isEmpty()) {
        RechercheIncrementale();
        EditIdent->end(false);
    } else {
        LigneCliquee();
    }

    const QString reglage = LireReglage();
    bool modeLu = false;
    const int mode = reglage.section(u',', 0, 0).toInt(&modeLu);
    // "0,rouge vif" opens the advanced mode with those words, while "1," or an unreadable setting
    // opens the simple one. Commas after the first belong to the words.
    if (modeLu && mode == 0) {
        ChangerMode(true);
        MemoFiltre->setPlainText(reglage.section(u',', 1));
    } else {
        ChangerMode(false);
    }
    // Comes after the mode is chosen, because setting the text starts a search in the column that
    // mode selected.
    if (!FCptSelect.isEmpty())
        EditIdent->setText(FCptSelect);
    ActualiserOK();
}

void TFormChoixEnreg::CopierDonnees()
{
    // The caller's scroll handlers are taken away while the copy runs through its records. Moving
    // them out does not promise to leave them empty, hence the explicit nulls.
    TDataSet::TDataSetNotifyEvent avant = std::move(DataSetOrg->BeforeScroll);
    TDataSet::TDataSetNotifyEvent apres = std::move(DataSetOrg->AfterScroll);
    DataSetOrg->BeforeScroll = nullptr;
    DataSetOrg->AfterScroll = nullptr;
    DataSetOrg->DisableControls();
    try {
        kbmMemTable->IndexDefs().Clear();
        kbmMemTable->LoadFromDataSet(DataSetOrg, TCopyOptions{cpStructure});
    } catch (...) {
        // A failed copy must give back the controls and both handlers before the error goes on, or
        // the caller's dataset would stay silent.
        DataSetOrg->EnableControls();
        DataSetOrg->BeforeScroll = std::move(avant);
        DataSetOrg->AfterScroll = std::move(apres);
        throw;
    }
    DataSetOrg->EnableControls();
    DataSetOrg->BeforeScroll = std::move(avant);
    DataSetOrg->AfterScroll = std::move(apres);

    // One index per visible field, texts compared without case as the search does.
    for (int i = 0; i < kbmMemTable->FieldCount(); ++i) {
        const TField *f = kbmMemTable->Fields(i);
        if (f->Visible() && EstIndexable(f))
            kbmMemTable->AddIndex(NomIndex(i), f->FieldName(), {}, {},
                                  EstTexte(f) ? f->FieldName() : QString());
    }
    // The rows were loaded before these indexes were defined, so the indexes are built once all
    // are added.
    kbmMemTable->RebuildIndexes();
    DBGrid->SetColonnes(ColonnesDe(kbmMemTable));
}

int TFormChoixEnreg::ColonneCle() const
{
    const QString champ = CleOrg.section(u';', 0, 0);
    const QList<TQELColonneDonnees> &colonnes = DBGrid->Colonnes();
    for (int i = 0; i < colonnes.size(); ++i)
        if (colonnes[i].FieldName.compare(champ, Qt::CaseInsensitive) == 0)
            return i;
    // A key field without a column, such as a hidden one, falls back to the first column.
    return 0;
}

void TFormChoixEnreg::SelectionnerColonne(int Colonne)
{
    QList<TQELColonneDonnees> colonnes = DBGrid->Colonnes();
    if (Colonne < 0 || Colonne >= colonnes.size())
        return;
    // Recorded in both modes, but only the sorted copy changes its order. A column number outside
    // the grid changes nothing.
    FColonneTri = Colonne;
    if (FTriColonne) {
        const TField *f = kbmMemTable->FindField(colonnes[Colonne].FieldName);
        // If field 0 is hidden, column 0 shows field 1 and needs IDX_1, hence the search by field
        // position.
        if (f && EstIndexable(f) && kbmMemTable->Active())
            kbmMemTable->SetIndexName(NomIndex(PositionChamp(kbmMemTable, f)));
    }
    // The old marks go from every title first; otherwise a column chosen twice would collect them.
    for (int i = 0; i < colonnes.size(); ++i) {
        colonnes[i].Titre.remove(u'>');
        colonnes[i].TitreGras = false;
    }
    // Read between removing the old mark and adding the new one, so the box shows "Nom" and not
    // "Nom>".
    GroupBoxNomChamp->setTitle(DBGrid->Options().Contains(dgTitles) ? colonnes[Colonne].Titre : QString());
    if (FTriColonne) {
        colonnes[Colonne].Titre += u'>';
        colonnes[Colonne].TitreGras = true;
    }
    DBGrid->SetColonnes(colonnes);
}

void TFormChoixEnreg::ChangerMode(bool Avance)
{
    FModeAvance = Avance;
    XPBitBtnAvance->setText(Avance ? TexteSimplifie : TexteAvance);
    PanelFiltre->setVisible(Avance);
    if (!Avance) {
        // Emptying the box also runs FiltreChange, so words left from the advanced mode stop
        // hiding records.
        MemoFiltre->clear();
        // The simple search works on the searched field's column, whose caption the box bears.
        SelectionnerColonne(ColonneCle());
    } else {
        // A column number past the last column falls back to the first.
        SelectionnerColonne(FColonneAvancee < DBGrid->Colonnes().size() ? FColonneAvancee : 0);
        MemoFiltre->setFocus();
    }
    // Only the copy has its filter switched with the mode. The caller's dataset stays filtered
    // throughout, and with no words typed Filtrer leaves its own handler's verdict as it is.
    if (FTriColonne && kbmMemTable->Active()) {
        CptLigneGrid = 0;
        kbmMemTable->SetFiltered(Avance);
    }
    ActualiserOK();
}

// Folds only the characters listed: "Forêt" becomes "foret", while "É" is not among them and
// stays. Searched text and words go through the same folding, so they remain comparable.
QString TFormChoixEnreg::Plier(const QString &Texte)
{
    QString plie = Texte;
    for (QChar &c : plie) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(u - u'A' + u'a');
        else if (u == u'à' || u == u'â')
            c = u'a';
        else if (u == u'ç')
            c = u'c';
        else if (u == u'é' || u == u'è' || u == u'ê' || u == u'ë')
            c = u'e';
        else if (u == u'ï' || u == u'î')
            c = u'i';
        else if (u == u'ù' || u == u'û')
            c = u'u';
        else if (u == u'ô')
            c = u'o';
    }
    return plie;
}

// Each word must occur somewhere in the text, in any order and even inside another word: "vif rou"
// accepts "Rouge vif". No filter accepts everything.
bool TFormChoixEnreg::ContientMots(const QString &Texte, const QString &Filtre)
{
    if (Filtre.isEmpty())
        return true;
    QString mots = Plier(Filtre);
    // The two-character line end goes first and becomes a single space. Replaced one character at
    // a time it would leave an empty word, which the loop refuses.
    mots.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    const QString cible = Plier(Texte);
    for (const QString &mot : mots.split(u' '))
        if (mot.isEmpty() || !cible.contains(mot))
            return false;
    return true;
}

void TFormChoixEnreg::Filtrer(TDataSet *, bool &Accepte)
{
    // The caller's own filter decides first and its refusal is final, so the window never shows a
    // record the caller had hidden. The copy needs no such step.
    if (!FTriColonne && FormFilterOrigine && DataSetOrg) {
        FormFilterOrigine(DataSetOrg, Accepte);
        if (!Accepte)
            return;
    }
    const QString filtre = MemoFiltre->toPlainText();
    if (filtre.isEmpty())
        return;
    const TField *f = FTriColonne ? ChampTri() : ChampRecherche();
    // A missing field is tested as empty text, which no typed word can match.
    Accepte = ContientMots(f ? f->AsString() : QString(), filtre);
}

void TFormChoixEnreg::FiltreChange()
{
    CptLigneGrid = 0;
    TDataSet *ds = DataSetGrille();
    if (!ds || !ds->Active() || !ds->Filtered())
        return;
    ds->DisableControls();
    // Off and on again makes the dataset judge its records with the new words; the disabled
    // controls spare the grid the unfiltered moment between.
    ds->SetFiltered(false);
    ds->SetFiltered(true);
    ds->EnableControls();
    ActualiserOK();
}

void TFormChoixEnreg::RechercheIncrementale()
{
    if (FSansRecherche)
        return;
    TDataSet *ds = DataSetGrille();
    TField *f = ChampRecherche();
    if (!ds || !ds->Active() || !f)
        return;
    // The first pass with an empty edit leaves the current record alone, and emptying the edit
    // later goes back to the first record. The flag is set only once a usable dataset and field
    // are present.
    const bool premier = !FDejaPasse;
    FDejaPasse = true;
    QString texte = EditIdent->text();
    // Text longer than the field could match nothing: with a size of 5, "ABCDEFG" is searched as
    // "ABCDE".
    if (f->Size() > 0)
        texte.truncate(f->Size());
    if (texte.isEmpty()) {
        if (!premier)
            ds->First();
        return;
    }
    if (EstFlottant(f)) {
        const QChar separateur = FormatSettings().DecimalSeparator;
        // With a comma as separator, "3.5" is searched as "3,5" and a lone "," as "0,".
        texte.replace(u'.', separateur);
        if (texte.trimmed() == QString(separateur))
            texte = u'0' + QString(separateur);
    }
    LocaliserDebut(ds, f, texte);
}

void TFormChoixEnreg::MettreTexteRecherche(const QString &Texte)
{
    // setText signals at once, while the flag is up. Without it, showing the value of a clicked
    // row would start a search and could jump to an earlier record with the same beginning.
    FSansRecherche = true;
    EditIdent->setText(Texte);
    FSansRecherche = false;
}

void TFormChoixEnreg::AppliquerCasse()
{
    if (FMajuscule == ecNormal)
        return;
    const QString texte =
        FMajuscule == ecUpperCase ? EditIdent->text().toUpper() : EditIdent->text().toLower();
    if (texte != EditIdent->text()) {
        // setText sends the cursor to the end, which would disturb typing in the middle of a word.
        // It does not emit textEdited, so this method is not called again.
        const int curseur = EditIdent->cursorPosition();
        EditIdent->setText(texte);
        EditIdent->setCursorPosition(curseur);
    }
}

void TFormChoixEnreg::LigneCliquee()
{
    TDataSet *ds = DataSetGrille();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // The edit shows the sorted column's field, or without sorting the field named for display,
    // else the key's first field.
    const TField *f = nullptr;
    if (FTriColonne)
        f = ChampTri();
    else if (!FChampAffZoneDeSaisie.isEmpty())
        f = ds->FindField(FChampAffZoneDeSaisie);
    else
        f = ds->FindField(CleOrg.section(u';', 0, 0));
    if (f)
        MettreTexteRecherche(f->AsString());
}

void TFormChoixEnreg::TitreClique(int Colonne)
{
    if (!FTriColonne || Colonne < 0 || Colonne >= DBGrid->Colonnes().size())
        return;
    const TField *f = kbmMemTable->FindField(DBGrid->Colonnes()[Colonne].FieldName);
    if (!f || !f->Visible() || !EstIndexable(f))
        return;
    SelectionnerColonne(Colonne);
    // Read after the order has changed, so the edit shows the current record's value in the newly
    // sorted column.
    if (!kbmMemTable->IsEmpty())
        MettreTexteRecherche(f->AsString());
}

void TFormChoixEnreg::AfficherInfo(const QPoint &Global)
{
    TDataSet *ds = DataSetGrille();
    if (FChampInfo.isEmpty() || !ds || !ds->Active() || ds->IsEmpty())
        return;
    const TField *f = ds->FindField(FChampInfo);
    if (!f || f->AsString().trimmed().isEmpty())
        return;
    AfficherHintFenetre(this, -1, Global.y(), f->AsString(), u"Information"_s, QString(), QString());
}

void TFormChoixEnreg::ActualiserOK()
{
    TDataSet *ds = DataSetGrille();
    BoutonOK->setEnabled(ds && ds->Active() && !ds->IsEmpty());
}

void TFormChoixEnreg::Valider()
{
    // Double click and Space arrive here too, so the button's state is what stops them from
    // accepting an empty grid.
    if (BoutonOK->isEnabled())
        done(QDialog::Accepted);
}

void TFormChoixEnreg::Abandonner()
{
    done(QDialog::Rejected);
}

void TFormChoixEnreg::done(int Resultat)
{
    // FFerme lets the closing work run once even if done is called again.
    if (!FFerme && DataSetOrg && DataSetOrg->Active()) {
        FFerme = true;
        if (Resultat == QDialog::Accepted) {
            // In sorting mode the user moved only in the copy, so the caller's dataset is brought
            // to the chosen key here. Without sorting it already stands on the chosen record.
            if (FTriColonne && kbmMemTable->Active() && !kbmMemTable->IsEmpty()) {
                const QStringList noms = CleOrg.split(u';');
                QVariantList valeurs;
                for (const QString &nom : noms)
                    if (const TField *f = kbmMemTable->FindField(nom))
                        valeurs << f->Value();
                if (valeurs.size() == noms.size()) {
                    const bool trouve =
                        DataSetOrg->Locate(CleOrg, valeurs.size() == 1 ? valeurs[0] : QVariant(valeurs));
                    // When the full key is not found, the first field alone is tried: for
                    // "ID;LIGNE" with 7 and 2, a record whose ID is 7 will do.
                    if (!trouve && noms.size() > 1)
                        DataSetOrg->Locate(noms[0], valeurs[0]);
                }
            }
        } else {
            // The words go first, since a record they hide could not be reached through its
            // bookmark.
            MemoFiltre->clear();
            if (Signet >= 0 && DataSetOrg->BookmarkValid(Signet))
                DataSetOrg->GotoBookmark(Signet);
        }
        Fermer();
    }
    TFicheBDD::done(Resultat);
}

// Expects an active dataset already on its final record, as done leaves it. That record is
// remembered because changing the filter may move the dataset.
void TFormChoixEnreg::Fermer()
{
    Signet = -1;
    const TBookmark courant = DataSetOrg->GetBookmark();
    // Saved before the words are cleared, so accepting keeps them for the next opening. Cancelling
    // has already emptied the box, which leaves only the mode to save.
    EcrireReglage();
    MemoFiltre->clear();
    if (FFiltrePose) {
        // Tells the destructor that the filter has already been given back.
        FFiltrePose = false;
        DataSetOrg->OnFilterRecord = FormFilterOrigine;
        // Switched off first so that returning to a filtered state is a real change, judged by the
        // caller's handler.
        DataSetOrg->SetFiltered(false);
        DataSetOrg->SetFiltered(FFiltreOrigine);
        if (courant >= 0 && DataSetOrg->BookmarkValid(courant))
            DataSetOrg->GotoBookmark(courant);
    }
}

QString TFormChoixEnreg::LireReglage() const
{
    // Without a window key nothing is read, and EcrireReglage writes nothing either.
    if (FCleFenetre.isEmpty())
        return QString();
    return TRegistreIni(RacineReglages).ReadString(FCleFenetre, NomReglage, QString());
}

void TFormChoixEnreg::EcrireReglage()
{
    if (FCleFenetre.isEmpty())
        return;
    try {
        TRegistreIni(RacineReglages)
            .WriteString(FCleFenetre, NomReglage,
                         QString::number(FModeAvance ? 0 : 1) + u',' + MemoFiltre->toPlainText());
    } catch (const Exception &E) {
        // Losing the chooser's mode is no reason to lose the user's choice.
        QELLog::Signaler(
            u"TFormChoixEnreg : réglage \"%1\" non enregistré : %2"_s.arg(FCleFenetre, E.Message()));
    }
}

// Returns true when the key is dealt with and must not reach the edit. Only numeric fields
// restrict typing: "5" goes through, "a" is swallowed.
bool TFormChoixEnreg::ToucheRecherche(QKeyEvent *Touche)
{
    if (Touche->key() == Qt::Key_Down) {
        DBGrid->setFocus();
        return true;
    }
    const TField *f = ChampRecherche();
    const QString texte = Touche->text();
    if (texte.isEmpty() || (!EstFlottant(f) && !EstEntier(f)))
        return false;
    const QChar separateur = FormatSettings().DecimalSeparator;
    const QChar c = texte.at(0);
    // Both the point and the local separator insert the local one, and only if the edit holds none
    // yet.
    if (EstFlottant(f) && (c == u'.' || c == separateur)) {
        if (!EditIdent->text().contains(separateur))
            EditIdent->insert(QString(separateur));
        return true;
    }
    // Backspace and Enter carry a control character as their text, so they are let through by key;
    // otherwise the edit could not be corrected or the choice confirmed.
    const bool permis = c.isDigit() || c == u'.' || c == u'%' || c == u'\'' ||
                        Touche->key() == Qt::Key_Backspace || Touche->key() == Qt::Key_Return ||
                        Touche->key() == Qt::Key_Enter;
    return !permis;
}

// Returning true keeps the event from the watched widget; whatever is not handled here goes on to
// the base class.
bool TFormChoixEnreg::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto *touche = static_cast<QKeyEvent *>(Event);
        if (Objet == EditIdent && ToucheRecherche(touche))
            return true;
        if (Objet == MemoFiltre && touche->key() == Qt::Key_Escape) {
            Abandonner();
            return true;
        }
        if (Objet == DBGrid && touche->key() == Qt::Key_Space) {
            Valider();
            return true;
        }
    }
    if (Objet == DBGrid->viewport() && Event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::RightButton) {
        AfficherInfo(static_cast<QMouseEvent *>(Event)->globalPosition().toPoint());
        return true;
    }
    return TFicheBDD::eventFilter(Objet, Event);
}

void TFormChoixEnreg::resizeEvent(QResizeEvent *Event)
{
    TFicheBDD::resizeEvent(Event);
    if (FDimensionnable)
        Redimensionner();
}

void TFormChoixEnreg::Redimensionner()
{
    const int n = DBGrid->Colonnes().size();
    if (n == 0)
        return;
    // A negative number means the last column.
    const int colonne = FColonneDim < 0 ? n - 1 : FColonneDim;
    if (colonne >= n)
        return;
    const int client = DBGrid->viewport()->width();
    int autres = 0;
    for (int i = 0; i < n; ++i)
        if (i != colonne && !DBGrid->isColumnHidden(i))
            autres += DBGrid->columnWidth(i);
    if (autres < client) {
        // In a view 500 wide with 300 taken by the others, the column gets 180. In one 330 wide
        // only 10 remain, so it gets 20. Below zero its width is left alone.
        const int reste = client - autres - 20;
        if (reste >= 0)
            DBGrid->setColumnWidth(colonne, reste < 40 ? 20 : reste);
        return;
    }
    // The columns do not all fit, so room is sought beside the nearest left neighbours only. For
    // column 2 in a view of 400, neighbours of 150 and 100 leave 150 and give a width of 130. With
    // 150 and 200 only 50 is left, too little, so the column shares the view with its direct
    // neighbour and gets 230.
    int reste = client;
    for (int i = colonne - 1; i >= 0 && DBGrid->columnWidth(i) <= reste; --i)
        reste -= DBGrid->columnWidth(i);
    if (reste - 20 >= 40)
        DBGrid->setColumnWidth(colonne, reste - 20);
    else if (colonne >= 2)
        DBGrid->setColumnWidth(colonne, qMax(0, client - DBGrid->columnWidth(colonne - 1) - 20));
}

// --- the component ---

TChoixEnreg::TChoixEnreg(TComponent *Owner)
    : TComponent(Owner)
{}

TChoixEnreg::~TChoixEnreg()
{
    FFenetre.reset();
}

void TChoixEnreg::SetDataSource(TDataSource *Valeur)
{
    // The old source's notification is cancelled and the new one's requested, so that Notification
    // can clear the pointer when the source is destroyed.
    if (FDataSource)
        RemoveFreeNotification(FDataSource);
    FDataSource = Valeur;
    if (FDataSource)
        FreeNotification(FDataSource);
}

void TChoixEnreg::Notification(TComponent *Component, TOperation Operation)
{
    if (Operation == opRemove && Component == FDataSource)
        FDataSource = nullptr;
    TComponent::Notification(Component, Operation);
}

void TChoixEnreg::AffecterFormClass(TFabriqueForm FormClass, const QStringList *ValeursProps)
{
    FFormClass = std::move(FormClass);
    // Only the pointer is kept, so the list must still exist at each later call of Preparer.
    FListeProprietesForm = ValeursProps;
}

// Returns a window bound but not yet shown. The reference holds until the next Preparer or
// Executer, or until the component is destroyed.
TFormChoixEnreg &TChoixEnreg::Preparer()
{
    // The previous window goes first: its destructor may still have to give the dataset its filter
    // back, and that must happen before Lier saves the filter again.
    FFenetre.reset();
    FFenetre.reset(FFormClass ? FFormClass() : new TFormChoixEnreg);
    TFormChoixEnreg &f = *FFenetre;
    f.FCptSelect = CptSelect;
    f.FCleFenetre = CleFenetre;
    f.GroupBoxNomChamp->setTitle(NomChamp);
    f.setWindowTitle(Titre);
    f.FChampRech = ChampRech;
    f.FChampAffZoneDeSaisie = ChampAffZoneDeSaisie;
    f.FChampInfo = ChampInfo;
    f.FPremierEnreg = PremierEnreg;
    f.FColonneAvancee = ColonneAvancee;
    f.FDimensionnable = Dimensionnable;
    f.FColonneDim = ColonneDimensionnable;
    if (Dimensionnable)
        f.setSizeGripEnabled(true);
    if (FListeProprietesForm) {
        for (const QString &ligne : *FListeProprietesForm) {
            const QString nom = ligne.section(u'=', 0, 0).trimmed();
            // Names the form does not declare are passed over, as setProperty would otherwise
            // create a dynamic property. "Nom=a=b" sets Nom to "a=b".
            if (!nom.isEmpty() && f.metaObject()->indexOfProperty(nom.toLatin1().constData()) >= 0)
                f.setProperty(nom.toLatin1().constData(), ligne.section(u'=', 1));
        }
    }
    // Sorting is chosen by clicking a title, so without titles the window works on the caller's
    // dataset directly.
    f.FTriColonne = TriColonne && TitreGrille;
    f.FMajuscule = Majuscule;
    f.EditIdent->setMaxLength(NbCar > 0 ? NbCar : 32767);
    // A space means that no first character was given.
    if (PremierCar != u' ')
        f.EditIdent->setText(QString(PremierCar));
    if (!TitreGrille)
        f.DBGrid->SetOptions(f.DBGrid->Options() - TDBGridOptions{dgTitles});
    // Left until the settings are in place, because it reads FTriColonne and adds to the grid's
    // options.
    f.Lier(FDataSource);
    if (!ChampInfo.isEmpty()) {
        f.DBGrid->setToolTip(u"Cliquez avec le bouton droit de la souris pour avoir plus d'informations."_s);
    }
    return f;
}

bool TChoixEnreg::Executer()
{
    Preparer();
    const bool ok = FFenetre->exec() == QDialog::Accepted;
    // The answer is taken before the window is destroyed; by then done has already placed the
    // caller's dataset.
    FFenetre.reset();
    return ok;
}
