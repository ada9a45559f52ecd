/*
 * Wraps a rich text editing surface in a window with menus, toolbars, a context menu and file,
 * print and tool commands. The constructor builds the widgets, CreerMenus wires their actions to
 * FEditeur, and DoShow takes the reference text and applies the usage mode. OuvrirFichier and done
 * both ask through DemanderEnregistrement, which compares the current RTF with FTexteOrigine and
 * leaves its outcome in FEchecEnregistrement and FEnregistrementAnnule. Printing and preview share
 * one path that turns the RTF into a paged report and then puts the editor's text back. Menu
 * entries are looked up by their exact label.
 */
#include "ui/richtext/EditeurRTFEtendu.h"

#include "base/QELFichier.h"
#include "base/QELRichText.h"
#include "platform/report/Rapport.h"
#include "platform/richtext/DocumentRTF.h"
#include "ui/previews/FormPrevisuGen.h"
#include "ui/richtext/EditeurTexteRTF.h"
#include "ui/richtext/FormRTFAProposEditeur.h"
#include "ui/richtext/FormRTFGestionSignet.h"
#include "ui/richtext/FormRTFRecherche.h"
#include "ui/richtext/FormRTFSelectionValeur.h"
#include "ui/richtext/SignetsRTF.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QTime>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Ends with a space because the file name is appended straight after it in the window title.
const QString kTitre = u"Editeur de texte formaté "_s;

// An "Outils" entry: it owns its tool.
class TMenuItemEditeurRTF : public QAction
{
public:
    // The label is copied once, here, so a later change of Outil->Libelle does not reach the menu.
    // From this point the item alone must delete Outil.
    TMenuItemEditeurRTF(TOutilsEditeurRTF *Outil, QObject *Parent)
        : QAction(Outil->Libelle, Parent)
        , FOutil(Outil)
    {}
    TOutilsEditeurRTF *Outil() const { return FOutil.get(); }

private:
    std::unique_ptr<TOutilsEditeurRTF> FOutil;
};

// Gives the tool entries as a list of its own, so callers may delete or remove items while they go
// through it. The item class has no Q_OBJECT macro, hence dynamic_cast rather than qobject_cast to
// tell tool entries from other actions.
QList<TMenuItemEditeurRTF *> ItemsOutils(QMenu *Menu)
{
    QList<TMenuItemEditeurRTF *> items;
    for (QAction *a : Menu->actions())
        if (auto *item = dynamic_cast<TMenuItemEditeurRTF *>(a))
            items.append(item);
    return items;
}

// Searches depth first and stops at the first action whose text equals Libelle, accents, dots and
// "&" included. Menu order therefore matters when a label occurs twice. Returns null when nothing
// matches, so a label changed in CreerMenus must also be changed where it is looked up.
QAction *Chercher(const QList<QAction *> &Actions, const QString &Libelle)
{
    for (QAction *a : Actions) {
        if (a->text() == Libelle)
            return a;
        if (a->menu())
            if (QAction *trouvee = Chercher(a->menu()->actions(), Libelle))
                return trouvee;
    }
    return nullptr;
}

// The columns (or rows) a table command acts on: those of the selected cells, else the caret's.
std::pair<int, int> Plage(const QTextCursor &Curseur, const QTextTable &Table, bool Colonnes)
{
    // Both bounds are inclusive: a selection starting at column 1 and 2 columns wide gives 1 to 1
    // + 2 - 1, so {1, 2}. Without a cell selection the pair holds the caret's own index twice,
    // e.g. {3, 3}.
    if (Curseur.hasComplexSelection()) {
        int ligne, lignes, colonne, colonnes;
        Curseur.selectedTableCells(&ligne, &lignes, &colonne, &colonnes);
        return Colonnes ? std::pair{colonne, colonne + colonnes - 1} : std::pair{ligne, ligne + lignes - 1};
    }
    const QTextTableCell cellule = Table.cellAt(Curseur);
    const int i = Colonnes ? cellule.column() : cellule.row();
    return {i, i};
}

// The value prompt titled and labelled Libelle, showing Pixels in twips; the value given, in pixels, or
// nothing when cancelled.
std::optional<double> DemanderTwips(const QString &Libelle, double Pixels)
{
    // The prompt window is shared, so title, label and value are set again before it is shown. An
    // answer of 0 is a value of its own (it clears the tabs or a row height) and differs from the
    // empty result of a cancel.
    TFormRTFSelectionValeur *valeur = TFormRTFSelectionValeur::Instance();
    valeur->SetTitre(Libelle);
    valeur->SetLibelle(Libelle);
    valeur->SetValeur(FormatRTF::PixelsVersTwips(Pixels, TEditeurTexteRTF::kDpi));
    if (!valeur->Executer())
        return std::nullopt;
    return FormatRTF::TwipsVersPixels(valeur->Valeur(), TEditeurTexteRTF::kDpi);
}

// A small form with OK and Cancel, shown modally; true on OK.
bool Executer(QDialog &Dialogue, QFormLayout *Formulaire)
{
    // The buttons go in as the last row, so the caller must have added its fields before calling.
    // exec blocks until the answer, so the fields can be read right after the call.
    auto *boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialogue);
    Formulaire->addRow(boutons);
    QObject::connect(boutons, &QDialogButtonBox::accepted, &Dialogue, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &Dialogue, &QDialog::reject);
    return Dialogue.exec() == QDialog::Accepted;
}

// The shadings offered, light enough for black text.
const QList<std::pair<QString, QColor>> &Trames()
{
    // "Aucune" carries an invalid QColor, which keeps no shading distinct from white. The borders
    // dialog compares these colours with the current one to preselect an entry.
    static const QList<std::pair<QString, QColor>> trames{{u"Aucune"_s, QColor()},
                                                          {u"Gris 10 %"_s, QColor(0xe6, 0xe6, 0xe6)},
                                                          {u"Gris 25 %"_s, QColor(0xbf, 0xbf, 0xbf)},
                                                          {u"Jaune"_s, QColor(0xff, 0xf2, 0xa8)},
                                                          {u"Bleu clair"_s, QColor(0xd6, 0xe6, 0xf5)},
                                                          {u"Vert clair"_s, QColor(0xdc, 0xef, 0xd6)},
                                                          {u"Rose"_s, QColor(0xf8, 0xdc, 0xe6)}};
    return trames;
}

int TwipsVersPixels(int Twips)
{
    return qRound(FormatRTF::TwipsVersPixels(Twips, TEditeurTexteRTF::kDpi));
}

} // namespace

// The editor, the bars and the popup have to exist before CreerMenus, which connects to them and
// fills them. The zoom signal is connected earlier still, which is why MajZoom tests FZoomBarre.
TFormEditeurRTFEtendu::TFormEditeurRTFEtendu(QWidget *Parent)
    : TFicheBDD(Parent)
{
    setObjectName(u"FormEditeurRTFEtendu"_s);
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    FMenus = new QMenuBar(this);
    principal->setMenuBar(FMenus);
    FBarre1 = new QToolBar(this);
    FBarre1->setObjectName(u"BarreOutils1"_s);
    FBarre2 = new QToolBar(this);
    FBarre2->setObjectName(u"BarreOutils2"_s);
    principal->addWidget(FBarre1);
    principal->addWidget(FBarre2);
    FEditeur = new TEditeurTexteRTF(this);
    principal->addWidget(FEditeur, 1);
    auto *statut = new QStatusBar(this);
    FPanneauZoom = new QLabel(statut);
    FPanneauZoom->setObjectName(u"PanneauZoom"_s);
    statut->addWidget(FPanneauZoom);
    principal->addWidget(statut);
    FPopup = new QMenu(this);
    // The custom policy replaces the editor's built-in context menu with FPopup. PopupMenuPopup
    // runs first so that the entries match the selection, the clipboard and the caret's table
    // before the menu appears.
    FEditeur->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FEditeur, &QWidget::customContextMenuRequested, this, [this](const QPoint &Position) {
        PopupMenuPopup();
        FPopup->popup(FEditeur->mapToGlobal(Position));
    });
    connect(FEditeur, &TEditeurTexteRTF::ZoomChange, this, &TFormEditeurRTFEtendu::MajZoom);
    CreerMenus();

    const QScreen *ecran = QGuiApplication::primaryScreen();
    resize(ecran && ecran->geometry().width() <= 800 ? 790 : 865, 640);
    NouveauDocument();
    setWindowTitle(kTitre);
    MajZoom();
    FMenuOptions->menuAction()->setVisible(false);

    // The dialogs, printing and preview set from here on are held in members and tested for being
    // empty before they are called. Without a dialog there is no file name; without a print or
    // preview function nothing is output.
    DialogueOuvrir = [this] {
        return QFileDialog::getOpenFileName(this, u"Ouvrir"_s, QString(),
                                            u"Documents (*.cmt *.rtf);;Tous (*)"_s);
    };
    DialogueEnregistrerSous = [this] {
        return QFileDialog::getSaveFileName(this, u"Enregistrer sous"_s, FDernierFichier,
                                            u"Documents (*.cmt *.rtf);;Tous (*)"_s);
    };
    ImprimerRapport = [this](TRapport &Rapport) {
        QPrinter imprimante(QPrinter::HighResolution);
        QPrintDialog dialogue(&imprimante, this);
        if (dialogue.exec() == QDialog::Accepted)
            Rapport.Imprimer(imprimante);
    };
    // exec keeps the preview open until the user closes it, so the preview can live on the stack,
    // and ImprimerOuApercu puts the editor's text back once it has closed.
    AfficherApercu = [this](const std::shared_ptr<TRapport> &Rapport) {
        TFormPrevisuGen apercu(this);
        apercu.SetGererMacros(false);
        apercu.SetQuickRepActif(Rapport);
        apercu.SetZoom(100);
        apercu.exec();
    };
}

TFormEditeurRTFEtendu::~TFormEditeurRTFEtendu()
{
    // The zoom box's edit, losing the focus while the window goes, would still send its text.
    FZoomBarre->disconnect(this);
    SupprimerOutil();
}

void TFormEditeurRTFEtendu::NouveauDocument()
{
    // Page sizes are in twips, 1440 to the inch: 11906 by 16838 is 210 by 297 mm (A4 portrait),
    // and margins of 1420 are about 25 mm. InsererTableau shares out the width left between the
    // margins, so these values also decide the column widths of new tables.
    FEditeur->clear();
    TMiseEnPageRTF page;
    page.LargeurPapier = 11906;
    page.HauteurPapier = 16838;
    page.MargeGauche = page.MargeDroite = page.MargeHaut = page.MargeBas = 1420;
    FEditeur->SetMiseEnPage(page);
    FEditeur->SetZoom(100);
    FEditeur->moveCursor(QTextCursor::Start);
}

QAction *TFormEditeurRTFEtendu::Ajouter(QMenu *Menu, const QString &Libelle, std::function<void()> Action,
                                        const QKeySequence &Raccourci)
{
    // The wrapper drops the checked state that triggered sends; an action that needs it reads
    // isChecked itself. The action returned belongs to Menu, so findChild on that menu finds it
    // once it is named.
    QAction *a = Menu->addAction(Libelle);
    if (!Raccourci.isEmpty())
        a->setShortcut(Raccourci);
    connect(a, &QAction::triggered, this, [Action = std::move(Action)] { Action(); });
    return a;
}

void TFormEditeurRTFEtendu::CreerMenus()
{
    // Wraps a table command so that the table and cell are looked up when the command runs, not
    // when the menu is built. Outside a table the command does nothing, so the wrapped functions
    // may count on a non-null table.
    const auto dansTable = [this](std::function<void(QTextTable *, const QTextTableCell &)> Faire) {
        return [this, Faire = std::move(Faire)] {
            QTextTable *table = FEditeur->textCursor().currentTable();
            if (table)
                Faire(table, table->cellAt(FEditeur->textCursor()));
        };
    };
    const auto police = [this] {
        bool ok = false;
        const QFont choisie = QFontDialog::getFont(&ok, FEditeur->currentFont(), this, u"Police"_s);
        if (ok) {
            QTextCharFormat format;
            format.setFont(choisie, QTextCharFormat::FontPropertiesSpecifiedOnly);
            FEditeur->mergeCurrentCharFormat(format);
        }
    };
    const auto paragraphe = [this] {
        QDialog dialogue(this);
        dialogue.setWindowTitle(u"Paragraphe"_s);
        auto *formulaire = new QFormLayout(&dialogue);
        const QTextBlockFormat actuel = FEditeur->textCursor().blockFormat();
        QList<QSpinBox *> champs;
        // The order of valeurs, libelles and the px indexes below must stay the same: field 2, for
        // instance, is shown as the first line indent and read back with px(2). The values shown
        // come from the caret's paragraph.
        const QList<double> valeurs{actuel.leftMargin(), actuel.rightMargin(), actuel.textIndent(),
                                    actuel.topMargin(), actuel.bottomMargin()};
        const QStringList libelles{u"Retrait gauche (twips)"_s, u"Retrait droit (twips)"_s,
                                   u"Première ligne (twips)"_s, u"Espace avant (twips)"_s,
                                   u"Espace après (twips)"_s};
        for (int i = 0; i < libelles.size(); ++i) {
            auto *champ = new QSpinBox(&dialogue);
            champ->setRange(-20000, 20000);
            champ->setValue(FormatRTF::PixelsVersTwips(valeurs[i], TEditeurTexteRTF::kDpi));
            formulaire->addRow(libelles[i], champ);
            champs.append(champ);
        }
        if (!Executer(dialogue, formulaire))
            return;
        const auto px = [&](int i) {
            return FormatRTF::TwipsVersPixels(champs[i]->value(), TEditeurTexteRTF::kDpi);
        };
        QTextBlockFormat format;
        format.setLeftMargin(px(0));
        format.setRightMargin(px(1));
        format.setTextIndent(px(2));
        format.setTopMargin(px(3));
        format.setBottomMargin(px(4));
        FEditeur->textCursor().mergeBlockFormat(format);
    };
    const auto puces = [this] {
        QDialog dialogue(this);
        dialogue.setWindowTitle(u"Puces et numéros"_s);
        auto *formulaire = new QFormLayout(&dialogue);
        auto *choix = new QComboBox(&dialogue);
        // The entries carry their QTextListFormat style as data. Those styles are negative
        // numbers, so 0 is free to mean no list when it reaches SetListe.
        const QList<std::pair<QString, int>> styles = {
            {u"Aucun"_s, 0},
            {u"Puces"_s, QTextListFormat::ListDisc},
            {u"Numéros 1, 2, 3"_s, QTextListFormat::ListDecimal},
            {u"Lettres a, b, c"_s, QTextListFormat::ListLowerAlpha},
            {u"Lettres A, B, C"_s, QTextListFormat::ListUpperAlpha},
            {u"Chiffres romains i, ii, iii"_s, QTextListFormat::ListLowerRoman},
            {u"Chiffres romains I, II, III"_s, QTextListFormat::ListUpperRoman}};
        const QTextList *actuelle = FEditeur->textCursor().currentList();
        for (const auto &[libelle, style] : styles) {
            choix->addItem(libelle, style);
            if (actuelle && actuelle->format().style() == style)
                choix->setCurrentIndex(choix->count() - 1);
        }
        formulaire->addRow(u"Liste"_s, choix);
        if (Executer(dialogue, formulaire))
            FEditeur->SetListe(choix->currentData().toInt());
    };
    const auto bordures = [this] {
        // Borders belong to a table; the shading to the selected cells, or else to the paragraphs.
        QDialog dialogue(this);
        dialogue.setWindowTitle(u"Bordures et trames"_s);
        auto *formulaire = new QFormLayout(&dialogue);
        const QTextTable *table = FEditeur->textCursor().currentTable();
        QSpinBox *largeur = nullptr;
        if (table) {
            largeur = new QSpinBox(&dialogue);
            largeur->setObjectName(u"LargeurBordure"_s);
            largeur->setRange(0, 500);
            largeur->setValue(FormatRTF::PixelsVersTwips(table->format().border(), TEditeurTexteRTF::kDpi));
            formulaire->addRow(u"Largeur de bordure (twips)"_s, largeur);
        }
        auto *trame = new QComboBox(&dialogue);
        trame->setObjectName(u"Trame"_s);
        const QColor actuelle = FEditeur->Trame();
        for (const auto &[libelle, couleur] : Trames()) {
            trame->addItem(libelle, couleur);
            if (couleur == actuelle)
                trame->setCurrentIndex(trame->count() - 1);
        }
        // A shading that is not among those offered gets an entry of its own, e.g. "Autre
        // (#ffcc00)". Pressing OK without touching the box then keeps the colour instead of
        // replacing it with the first entry.
        if (actuelle.isValid() && trame->findData(actuelle) < 0) {
            trame->addItem(u"Autre (%1)"_s.arg(actuelle.name()), actuelle);
            trame->setCurrentIndex(trame->count() - 1);
        }
        formulaire->addRow(table ? u"Trame des cellules"_s : u"Trame du paragraphe"_s, trame);
        if (!Executer(dialogue, formulaire))
            return;
        if (largeur)
            FEditeur->SetBordureTable(largeur->value());
        FEditeur->SetTrame(trame->currentData().value<QColor>());
    };

    QMenu *fichier = FMenus->addMenu(u"&Fichier"_s);
    Ajouter(
        fichier, u"Ouvrir..."_s,
        [this] {
            const QString nom = DialogueOuvrir ? DialogueOuvrir() : QString();
            if (nom.isEmpty())
                return;
            try {
                FEditeur->Charger(nom);
                FDernierFichier = nom;
            } catch (const Exception &e) {
                BoiteRTF::Afficher(e.Message(), mtError, TMsgDlgButtons{mbOK});
            }
        },
        QKeySequence(u"Ctrl+O"_s));
    Ajouter(
        fichier, u"Enregistrer..."_s, [this] { EnregistrerDocument(FDernierFichier); },
        QKeySequence(u"Ctrl+S"_s));
    // An empty name makes EnregistrerDocument ask for one. "Enregistrer..." passes the last file
    // name instead, so it asks as well while that name is empty.
    Ajouter(fichier, u"En&registrer sous..."_s, [this] { EnregistrerDocument(QString()); });
    fichier->addSeparator();
    Ajouter(fichier, u"Mise en &page..."_s, [this] {
        QDialog dialogue(this);
        dialogue.setWindowTitle(u"Mise en page"_s);
        auto *formulaire = new QFormLayout(&dialogue);
        TMiseEnPageRTF page = FEditeur->MiseEnPage();
        // The pointers let one loop show the six values and another write them back into page, in
        // the order of libelles. The form works in whole millimetres: 11906 twips show as 210, and
        // 210 gives 11906 again.
        int *valeurs[] = {&page.LargeurPapier, &page.HauteurPapier, &page.MargeGauche,
                          &page.MargeDroite,   &page.MargeHaut,     &page.MargeBas};
        const QStringList libelles{u"Largeur du papier (mm)"_s, u"Hauteur du papier (mm)"_s,
                                   u"Marge gauche (mm)"_s,      u"Marge droite (mm)"_s,
                                   u"Marge haute (mm)"_s,       u"Marge basse (mm)"_s};
        QList<QSpinBox *> champs;
        for (int i = 0; i < 6; ++i) {
            auto *champ = new QSpinBox(&dialogue);
            champ->setRange(0, 2000);
            champ->setValue(qRound(*valeurs[i] * 25.4 / 1440));
            formulaire->addRow(libelles[i], champ);
            champs.append(champ);
        }
        if (!Executer(dialogue, formulaire))
            return;
        for (int i = 0; i < 6; ++i)
            *valeurs[i] = qRound(champs[i]->value() * 1440 / 25.4);
        FEditeur->SetMiseEnPage(page);
    });
    Ajouter(fichier, u"&Aperçu avant impression"_s, [this] { Apercu(); });
    Ajouter(
        fichier, u"&Imprimer..."_s, [this] { Imprimer(); }, QKeySequence(u"Ctrl+P"_s));
    fichier->addSeparator();
    Ajouter(
        fichier, u"&Quitter"_s, [this] { close(); }, QKeySequence(u"Alt+F4"_s));

    QMenu *insertion = FMenus->addMenu(u"&Insertion"_s);
    Ajouter(insertion, u"&Saut de page"_s, [this] {
        QTextBlockFormat format = FEditeur->textCursor().blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        FEditeur->textCursor().insertBlock(format);
    });
    Ajouter(insertion, u"Image"_s, [this] {
        const QString nom =
            QFileDialog::getOpenFileName(this, u"Image"_s, QString(), u"Images (*.png *.jpg *.jpeg)"_s);
        if (nom.isEmpty())
            return;
        QFile fichier(nom);
        QImageReader lecteur(nom);
        const QSize taille = lecteur.size();
        if (!fichier.open(QIODevice::ReadOnly) || !taille.isValid()) {
            BoiteRTF::Afficher(u"L'image %1 ne peut pas être lue."_s.arg(nom), mtError, TMsgDlgButtons{mbOK});
            return;
        }
        // The document finds the image through its resource name, so two images must not share
        // one: the clock in milliseconds keeps them apart. The file's own bytes are stored, not a
        // decoded picture.
        const QString ressource = u"image-%1"_s.arg(QDateTime::currentMSecsSinceEpoch());
        FEditeur->document()->addResource(QTextDocument::ImageResource, QUrl(ressource), fichier.readAll());
        QTextImageFormat format;
        format.setName(ressource);
        format.setWidth(taille.width());
        format.setHeight(taille.height());
        FEditeur->textCursor().insertImage(format);
    });
    Ajouter(insertion, u"&Date"_s,
            [this] { FEditeur->insertPlainText(QDate::currentDate().toString(u"dd/MM/yyyy"_s)); });
    Ajouter(insertion, u"&Heure"_s,
            [this] { FEditeur->insertPlainText(QTime::currentTime().toString(u"HH:mm:ss"_s)); });
    Ajouter(insertion, u"Numéro de page"_s, [this] { FEditeur->InsererChamp(FormatRTF::kChampPage); });
    Ajouter(insertion, u"Nombre de pages"_s,
            [this] { FEditeur->InsererChamp(FormatRTF::kChampNombrePages); });
    Ajouter(insertion, u"Caractères s&péciaux"_s, [this] {
        FSymboles->show();
        FSymboles->raise();
    });

    // Search and replace: the keys of the editing surface, not menu entries.
    FRecherche = new TFormRTFRecherche(FEditeur, this);
    // The special characters entry above reads FSymboles when it is triggered, so creating the
    // window after that entry is early enough.
    FSymboles = new TFormRTFSymboles(FEditeur, this);
    for (const auto &[touches, remplacer] : {std::pair{u"Ctrl+F"_s, false}, std::pair{u"Ctrl+H"_s, true}}) {
        auto *action = new QAction(this);
        action->setShortcut(QKeySequence(touches));
        connect(action, &QAction::triggered, this,
                [this, remplacer = remplacer] { FRecherche->Afficher(remplacer); });
        addAction(action);
    }

    QMenu *format = FMenus->addMenu(u"Forma&t"_s);
    Ajouter(format, u"P&olice..."_s, police);
    Ajouter(format, u"Pa&ragraphe..."_s, paragraphe);
    Ajouter(format, u"P&uces et numéros..."_s, puces);
    Ajouter(format, u"Bor&dures et trames..."_s, bordures);
    Ajouter(format, u"&Tabulations..."_s, [this] {
        // A left tab at the position given (in twips) for the paragraphs of the selection; 0 clears them.
        const std::optional<double> position = DemanderTwips(u"Tabulations"_s, 0);
        if (!position)
            return;
        QTextBlockFormat format = FEditeur->textCursor().blockFormat();
        // Merging replaces the tab list as a whole, so the stops of the caret's paragraph are
        // taken over and the new one is added. With stops at 50 and 200 pixels and 100 given, the
        // paragraphs of the selection get 50, 100, 200.
        QList<QTextOption::Tab> tabs = *position > 0 ? format.tabPositions() : QList<QTextOption::Tab>();
        if (*position > 0)
            tabs.append(QTextOption::Tab(*position, QTextOption::LeftTab));
        std::sort(tabs.begin(), tabs.end(),
                  [](const auto &a, const auto &b) { return a.position < b.position; });
        QTextBlockFormat tabulations;
        tabulations.setTabPositions(tabs);
        FEditeur->textCursor().mergeBlockFormat(tabulations);
    });

    QMenu *tableau = FMenus->addMenu(u"Ta&bleau"_s);
    QMenu *inserer = tableau->addMenu(u"&Insérer"_s);
    Ajouter(inserer, u"&Tableau"_s, [this] {
        QDialog dialogue(this);
        dialogue.setWindowTitle(u"Tableau"_s);
        auto *formulaire = new QFormLayout(&dialogue);
        auto *colonnes = new QSpinBox(&dialogue);
        colonnes->setRange(1, 63);
        colonnes->setValue(2);
        auto *lignes = new QSpinBox(&dialogue);
        lignes->setRange(1, 500);
        lignes->setValue(2);
        formulaire->addRow(u"Colonnes"_s, colonnes);
        formulaire->addRow(u"Lignes"_s, lignes);
        if (Executer(dialogue, formulaire))
            InsererTableau(lignes->value(), colonnes->value());
    });
    Ajouter(inserer, u"&Colonne"_s,
            dansTable([](QTextTable *t, const QTextTableCell &c) { t->insertColumns(c.column() + 1, 1); }));
    Ajouter(inserer, u"&Ligne"_s,
            dansTable([](QTextTable *t, const QTextTableCell &c) { t->insertRows(c.row() + 1, 1); }));
    QMenu *supprimer = tableau->addMenu(u"&Supprimer"_s);
    supprimer->setObjectName(u"MenuSupprimerTableau"_s);
    // Removing the full count of rows makes Qt remove the table itself.
    Ajouter(supprimer, u"&Tableau"_s,
            dansTable([](QTextTable *t, const QTextTableCell &) { t->removeRows(0, t->rows()); }));
    Ajouter(supprimer, u"&Colonne"_s,
            dansTable([](QTextTable *t, const QTextTableCell &c) { t->removeColumns(c.column(), 1); }));
    Ajouter(supprimer, u"&Ligne"_s,
            dansTable([](QTextTable *t, const QTextTableCell &c) { t->removeRows(c.row(), 1); }));
    QMenu *selectionner = tableau->addMenu(u"Sélecti&onner"_s);
    selectionner->setObjectName(u"MenuSelectionnerTableau"_s);
    // The three entries select from the first position of one cell to the last position of the
    // opposite one. Qt treats a selection across cells of one table as a rectangle, so the column
    // entry gets its column alone although other cells lie between the two positions.
    Ajouter(selectionner, u"&Tableau"_s, dansTable([this](QTextTable *t, const QTextTableCell &) {
                QTextCursor c = t->cellAt(0, 0).firstCursorPosition();
                c.setPosition(t->cellAt(t->rows() - 1, t->columns() - 1).lastCursorPosition().position(),
                              QTextCursor::KeepAnchor);
                FEditeur->setTextCursor(c);
            }));
    Ajouter(selectionner, u"C&olonne"_s, dansTable([this](QTextTable *t, const QTextTableCell &cellule) {
                QTextCursor c = t->cellAt(0, cellule.column()).firstCursorPosition();
                c.setPosition(t->cellAt(t->rows() - 1, cellule.column()).lastCursorPosition().position(),
                              QTextCursor::KeepAnchor);
                FEditeur->setTextCursor(c);
            }));
    Ajouter(selectionner, u"&Ligne"_s, dansTable([this](QTextTable *t, const QTextTableCell &cellule) {
                QTextCursor c = t->cellAt(cellule.row(), 0).firstCursorPosition();
                c.setPosition(t->cellAt(cellule.row(), t->columns() - 1).lastCursorPosition().position(),
                              QTextCursor::KeepAnchor);
                FEditeur->setTextCursor(c);
            }));
    Ajouter(tableau, u"F&ractionner le tableau"_s, [this] { FractionnerTableau(); });
    Ajouter(tableau, u"Fusionner cellule"_s, [this] {
        // mergeCells works on the cells covered by the cursor's selection and does nothing without
        // one; that is why the cursor is passed and not a cell.
        if (QTextTable *t = FEditeur->textCursor().currentTable())
            t->mergeCells(FEditeur->textCursor());
    });
    // Qt splits only cells that span several rows or columns: 1, 1 brings a merged cell back to
    // single cells, and an ordinary cell stays as it is.
    Ajouter(tableau, u"Fractionner cellule"_s, dansTable([](QTextTable *t, const QTextTableCell &c) {
                t->splitCell(c.row(), c.column(), 1, 1);
            }));
    Ajouter(tableau, u"L&argeur de colonne..."_s, [this] { LargeurColonne(); });
    Ajouter(tableau, u"&Hauteur de ligne(s)..."_s, [this] { HauteurLigne(); });

    QMenu *signets = FMenus->addMenu(u"Signets"_s);
    // The bookmark window and the menu entry share one display state: it is handed over before the
    // window shows and read back after. setChecked does not send triggered, so reading it back
    // does not run the entry's own action.
    Ajouter(signets, u"&Gestion des signets..."_s, [this] {
        TFormRTFGestionSignet *gestion = TFormRTFGestionSignet::Instance();
        gestion->SetSignetVisible(FAfficherSignets->isChecked());
        gestion->AfficherFeuille(FEditeur);
        FAfficherSignets->setChecked(gestion->SignetVisible());
    });
    Ajouter(signets, u"&Créer le signet"_s,
            [this] { SignetsRTF::CreerSignetSelection(FEditeur, FAfficherSignets->isChecked()); });
    FAfficherSignets = Ajouter(signets, u"&Afficher les signets"_s, [this] {
        SignetsRTF::AfficherSignets(FEditeur, FAfficherSignets->isChecked());
    });
    FAfficherSignets->setCheckable(true);

    FMenuOptions = FMenus->addMenu(u"O&ptions"_s);
    for (const auto &[libelle, drapeau] :
         {std::pair{u"Afficher les &retours chariots"_s, QTextOption::ShowLineAndParagraphSeparators},
          std::pair{u"Afficher les ta&bulations"_s, QTextOption::ShowTabsAndSpaces}}) {
        QAction *a = FMenuOptions->addAction(libelle);
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this, drapeau = drapeau](bool Coche) {
            QTextOption option = FEditeur->document()->defaultTextOption();
            option.setFlags(Coche ? option.flags() | drapeau : option.flags() & ~QTextOption::Flags(drapeau));
            FEditeur->document()->setDefaultTextOption(option);
        });
    }
    FMenuOutils = FMenus->addMenu(u"Outils"_s);
    QMenu *aide = FMenus->addMenu(u"&?"_s);
    Ajouter(aide, u"À propos de"_s, [] {
        TFormRTFAProposEditeur *apropos = TFormRTFAProposEditeur::Instance();
        apropos->SetProduit(u"Éditeur de Texte"_s);
        apropos->exec();
    });

    // Context menu.
    QAction *couper = Ajouter(FPopup, u"Couper"_s, [this] { FEditeur->cut(); });
    couper->setObjectName(u"PopupCouper"_s);
    Ajouter(FPopup, u"Copier"_s, [this] { FEditeur->copy(); })->setObjectName(u"PopupCopier"_s);
    Ajouter(FPopup, u"Coller"_s, [this] { FEditeur->paste(); })->setObjectName(u"PopupColler"_s);
    FPopup->addSeparator();
    Ajouter(FPopup, u"P&olice..."_s, police);
    Ajouter(FPopup, u"Pa&ragraphe..."_s, paragraphe);
    Ajouter(FPopup, u"P&uces et Numéros..."_s, puces);
    Ajouter(FPopup, u"Bor&dures et trames..."_s, bordures);
    QMenu *pInserer = FPopup->addMenu(u"&Insérer"_s);
    pInserer->setObjectName(u"PopupInserer"_s);
    // Depends on the insert submenu coming before the delete and select ones, which hold the same
    // label: Chercher returns the first match.
    Ajouter(pInserer, u"Tableau..."_s, [this] { Chercher(FMenus->actions(), u"&Tableau"_s)->trigger(); });
    Ajouter(pInserer, u"Colonne"_s,
            dansTable([](QTextTable *t, const QTextTableCell &c) { t->insertColumns(c.column() + 1, 1); }));
    Ajouter(pInserer, u"Ligne"_s,
            dansTable([](QTextTable *t, const QTextTableCell &c) { t->insertRows(c.row() + 1, 1); }));
    QMenu *pSupprimer = FPopup->addMenu(u"&Supprimer"_s);
    pSupprimer->setObjectName(u"PopupSupprimer"_s);
    // The popup holds the same QAction objects as the main menu, not copies. Hiding or disabling
    // one of them therefore shows in both places.
    for (QAction *a : supprimer->actions())
        pSupprimer->addAction(a);
    Ajouter(FPopup, u"F&ractionner le tableau"_s, [this] {
        FractionnerTableau();
    })->setObjectName(u"PopupFractionner"_s);
    Ajouter(FPopup, u"Largeur de colonne..."_s, [this] {
        LargeurColonne();
    })->setObjectName(u"PopupLargeur"_s);
    Ajouter(FPopup, u"Hauteur de ligne(s)..."_s, [this] {
        HauteurLigne();
    })->setObjectName(u"PopupHauteur"_s);
    QAction *creer = Ajouter(FPopup, u"Créer le signet"_s, [this] {
        SignetsRTF::CreerSignetSelection(FEditeur, FAfficherSignets->isChecked());
    });
    creer->setObjectName(u"PopupCreerSignet"_s);
    creer->setToolTip(u"Faire du texte séléctionné un signet"_s);

    // Toolbars: the file and print commands, then the character and paragraph formats.
    QStyle *style = this->style();
    // A button made here forwards to the menu action that Chercher finds, so the command is
    // written once. The menus must be filled before this point, and the labels given must match
    // theirs letter for letter.
    const auto bouton = [&](QToolBar *Barre, const QString &Libelle, QStyle::StandardPixmap Icone,
                            QAction *Action) {
        QAction *b = Barre->addAction(style->standardIcon(Icone), Libelle);
        connect(b, &QAction::triggered, Action, &QAction::trigger);
        return b;
    };
    bouton(FBarre1, u"Ouvrir"_s, QStyle::SP_DialogOpenButton, Chercher(FMenus->actions(), u"Ouvrir..."_s))
        ->setObjectName(u"BoutonOuvrir"_s);
    bouton(FBarre1, u"Enregistrer"_s, QStyle::SP_DialogSaveButton,
           Chercher(FMenus->actions(), u"Enregistrer..."_s))
        ->setObjectName(u"BoutonEnregistrer"_s);
    bouton(FBarre1, u"Imprimer"_s, QStyle::SP_FileDialogDetailedView,
           Chercher(FMenus->actions(), u"&Imprimer..."_s));
    bouton(FBarre1, u"Aperçu"_s, QStyle::SP_FileDialogContentsView,
           Chercher(FMenus->actions(), u"&Aperçu avant impression"_s));
    FBarre1->addSeparator();
    FBarre1->addAction(u"Annuler"_s, FEditeur, &QTextEdit::undo);
    FBarre1->addAction(u"Rétablir"_s, FEditeur, &QTextEdit::redo);
    FBarre1->addSeparator();
    FZoomBarre = new QComboBox(FBarre1);
    FZoomBarre->setObjectName(u"ChoixZoom"_s);
    FZoomBarre->setEditable(true);
    FZoomBarre->setInsertPolicy(QComboBox::NoInsert);
    FZoomBarre->addItems(ChoixZoom());
    FZoomBarre->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FBarre1->addWidget(FZoomBarre);
    // textActivated is sent when the user picks an entry or presses Enter, not when MajZoom writes
    // the text, so showing the zoom does not set it again.
    connect(FZoomBarre, &QComboBox::textActivated, this, &TFormEditeurRTFEtendu::ChoisirZoom);
    const auto caractere = [this](const QString &Libelle,
                                  std::function<void(QTextCharFormat &, bool)> Poser) {
        QAction *a = FBarre2->addAction(Libelle);
        a->setCheckable(true);
        // The format holds just the property that Poser sets, so merging leaves the rest of a
        // mixed selection alone. triggered is sent for a click but not for setChecked, so the
        // connection below can update the buttons as the caret moves without writing the format
        // back.
        connect(a, &QAction::triggered, this, [this, Poser = std::move(Poser)](bool Coche) {
            QTextCharFormat f;
            Poser(f, Coche);
            FEditeur->mergeCurrentCharFormat(f);
        });
        return a;
    };
    QAction *gras = caractere(
        u"G"_s, [](QTextCharFormat &f, bool c) { f.setFontWeight(c ? QFont::Bold : QFont::Normal); });
    QAction *italique = caractere(u"I"_s, [](QTextCharFormat &f, bool c) { f.setFontItalic(c); });
    QAction *souligne = caractere(u"S"_s, [](QTextCharFormat &f, bool c) { f.setFontUnderline(c); });
    connect(FEditeur, &QTextEdit::currentCharFormatChanged, this, [=](const QTextCharFormat &f) {
        // Weights from DemiBold up light the button, so semi-bold text counts as bold, although
        // the button itself writes Bold.
        gras->setChecked(f.fontWeight() >= QFont::DemiBold);
        italique->setChecked(f.fontItalic());
        souligne->setChecked(f.fontUnderline());
    });
    FBarre2->addSeparator();
    for (const auto &[libelle, alignement] :
         {std::pair{u"Gauche"_s, Qt::AlignLeft}, std::pair{u"Centré"_s, Qt::AlignHCenter},
          std::pair{u"Droite"_s, Qt::AlignRight}, std::pair{u"Justifié"_s, Qt::AlignJustify}})
        FBarre2->addAction(libelle, this,
                           [this, alignement = alignement] { FEditeur->setAlignment(alignement); });
}

// The menu bar is searched before the popup: a label found in both, such as "P&olice...", gives
// the menu bar's action. Popup entries that share a label are therefore reached by object name
// instead.
QAction *TFormEditeurRTFEtendu::Action(const QString &Libelle) const
{
    if (QAction *a = Chercher(FMenus->actions(), Libelle))
        return a;
    return Chercher(FPopup->actions(), Libelle);
}

void TFormEditeurRTFEtendu::SetDocument(const QString &Valeur)
{
    FDocument = Valeur;
    OuvrirFichier(Valeur);
}

QByteArray TFormEditeurRTFEtendu::TexteRTF() const
{
    return FEditeur->TexteRTF();
}

void TFormEditeurRTFEtendu::SetTexteRTF(const QByteArray &Valeur)
{
    FEditeur->SetTexteRTF(Valeur);
}

bool TFormEditeurRTFEtendu::EstVide() const
{
    return FEditeur->document()->isEmpty();
}

// Opens NomFic, or a name asked for when it is empty. In the mode with several files the current
// text is offered for saving first; that question leaves its outcome in two flags, tested before
// the editor is cleared.
void TFormEditeurRTFEtendu::OuvrirFichier(const QString &NomFic)
{
    // "Annuler" to the save question keeps the current document.
    if (FModeUtilisation == tmuPlusieurFichier) {
        DemanderEnregistrement();
        if (FEchecEnregistrement || FEnregistrementAnnule)
            return;
    }
    FEditeur->clear();
    QString nom = NomFic;
    if (nom.isEmpty() && DialogueOuvrir)
        nom = DialogueOuvrir();
    if (nom.isEmpty())
        return;
    // The name is kept even when the file does not exist yet: the editor then starts empty and
    // "Enregistrer..." writes to that name.
    FDernierFichier = nom;
    if (QFileInfo::exists(nom)) {
        try {
            FEditeur->Charger(nom);
        } catch (const Exception &e) {
            // A file that does not read is never overwritten by the empty text: saving asks a name.
            FDernierFichier.clear();
            BoiteRTF::Afficher(e.Message(), mtError, TMsgDlgButtons{mbOK});
        }
    }
    SignetsRTF::AfficherSignets(FEditeur, FAfficherSignets->isChecked());
    setWindowTitle(kTitre + NomAffiche(nom));
    FEditeur->moveCursor(QTextCursor::Start);
}

// The title names the document, not the folder it is worked on in (often the program's temporary
// folder, whose path means nothing to the user).
QString TFormEditeurRTFEtendu::NomAffiche(const QString &Fichier)
{
    return QFileInfo(Fichier).fileName();
}

// Saves under NomFic, or under a name asked for when it is empty. A folder that may not be written
// to does not end the save: the name is dropped and the dialog asks for another. When Enregistrer
// raises, the last file name, title and reference text stay as they were.
bool TFormEditeurRTFEtendu::EnregistrerDocument(const QString &NomFic)
{
    QString nom = NomFic;
    if (!nom.isEmpty()) {
        const QString dossier = QFileInfo(nom).absolutePath();
        if (!QELFichier::AutoriserEcritureRepertoire(dossier)) {
            BoiteRTF::Afficher(
                u"Vous ne pouvez pas enregistrer un documents dans le répertoire \"%1\""_s.arg(dossier),
                mtWarning, TMsgDlgButtons{mbOK});
            nom.clear();
        }
    }
    if (nom.isEmpty() && DialogueEnregistrerSous)
        nom = DialogueEnregistrerSous();
    if (nom.isEmpty())
        return true;
    try {
        FEditeur->Enregistrer(nom);
    } catch (const Exception &e) {
        BoiteRTF::Afficher(e.Message(), mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    FDernierFichier = nom;
    setWindowTitle(kTitre + NomAffiche(FDernierFichier));
    // What is saved is no longer a change to ask about on closing.
    FTexteOrigine = TexteRTF();
    return true;
}

// Compares the whole RTF with the reference, so text that is back to that state brings no
// question. A false result has several causes (no change, a mode that does not ask, No, Cancel, a
// failed write), so callers must read the two flags reset here.
bool TFormEditeurRTFEtendu::DemanderEnregistrement()
{
    FEchecEnregistrement = false;
    FEnregistrementAnnule = false;
    FDocModifie = TexteRTF() != FTexteOrigine;
    if (!FDocModifie)
        return false;
    if (FModeUtilisation != tmuUnFichier && FModeUtilisation != tmuPlusieurFichier)
        return false;
    const int reponse = BoiteRTF::Afficher(u"Voulez-vous enregistrer les modifications ?"_s, mtWarning,
                                           TMsgDlgButtons{mbYes, mbNo, mbCancel});
    if (reponse == mrCancel) {
        FEnregistrementAnnule = true;
        return false;
    }
    if (reponse == mrYes) {
        FEchecEnregistrement = !EnregistrerDocument(FDernierFichier);
        if (!FEchecEnregistrement)
            FTexteOrigine = TexteRTF();
        return !FEchecEnregistrement;
    }
    FDocModifie = false;
    return false;
}

// The result passed in is ignored: the window ends with mrOk when DemanderEnregistrement returns
// true and with mrCancel otherwise, so unchanged text gives mrCancel. Returning before the base
// call keeps the window open.
void TFormEditeurRTFEtendu::done(int)
{
    // The size check comes first because an oversized text cannot be saved. The user either stays
    // in the window to shorten it or closes without the save question, which leaves
    // FTexteRTFCorrecte false.
    if (!QELRichText::VerifierTailleRichText(QString::fromLatin1(TexteRTF()))) {
        if (BoiteRTF::Afficher(
                u"Le texte saisi dépasse la taille maximale autorisée !\r\nImpossible d'enregistrer "
                u"les données.\r\n\r\nVoulez-vous fermer la fenêtre sans enregistrer ?"_s,
                mtWarning, TMsgDlgButtons{mbYes, mbNo}) != mrYes)
            return;
        FTexteRTFCorrecte = false;
        TFicheBDD::done(mrCancel);
        return;
    }
    // Called before the text is compared, so what the handler changes in the document counts in
    // the save question. It runs again at the next attempt when the window stays open.
    if (SurFermetureFenetre)
        SurFermetureFenetre(this);
    const bool enregistre = DemanderEnregistrement();
    // A save that failed, or "Annuler", keeps the window and the text: nothing typed is lost.
    if (FEchecEnregistrement || FEnregistrementAnnule)
        return;
    if (FSupprimerMenuOutils)
        for (TMenuItemEditeurRTF *item : ItemsOutils(FMenuOutils))
            if (!item->Outil()->Persistant) {
                // Taken out of the menu at once but deleted later: a tool may be what is closing
                // the window, and its item owns it, so deleting here could destroy the tool while
                // it runs.
                FMenuOutils->removeAction(item);
                item->deleteLater();
            }
    TFicheBDD::done(enregistre ? mrOk : mrCancel);
}

void TFormEditeurRTFEtendu::AjouterOutil(TOutilsEditeurRTF *Outil)
{
    // The item created below owns the tool, so adding the same pointer twice would delete it
    // twice.
    for (TMenuItemEditeurRTF *item : ItemsOutils(FMenuOutils))
        if (item->Outil() == Outil)
            return;
    auto *item = new TMenuItemEditeurRTF(Outil, this);
    connect(item, &QAction::triggered, this, [this, Outil] { Outil->Executer(this); });
    FMenuOutils->addAction(item);
    FMenuOutils->menuAction()->setVisible(true);
}

// Removes one tool, or all of them when Outil is null. Deleting an item also takes it out of the
// menu and deletes its tool, so the caller's pointer is dead afterwards. The menu hides when it
// has no tool left.
void TFormEditeurRTFEtendu::SupprimerOutil(TOutilsEditeurRTF *Outil)
{
    for (TMenuItemEditeurRTF *item : ItemsOutils(FMenuOutils))
        if (!Outil || item->Outil() == Outil)
            delete item;
    FMenuOutils->menuAction()->setVisible(!ItemsOutils(FMenuOutils).isEmpty());
}

// The reference text is taken here, so whatever was loaded before counts as the unmodified state.
// The mode is applied at each call, which picks up a mode or tools set since the last one.
void TFormEditeurRTFEtendu::DoShow()
{
    TFicheBDD::DoShow();
    FDocModifie = false;
    FTexteOrigine = TexteRTF();
    FEditeur->SetZoom(100);
    AppliquerMode();
    MajZoom();
}

void TFormEditeurRTFEtendu::AppliquerMode()
{
    const auto tout = [](const QList<QAction *> &Actions, bool Visible, const auto &Soi) -> void {
        for (QAction *a : Actions) {
            a->setVisible(Visible);
            if (a->menu())
                Soi(a->menu()->actions(), Visible, Soi);
        }
    };
    // Everything is shown first so that a window reused in another mode does not keep entries
    // hidden by the earlier one; the cases below then hide what their mode does not offer.
    tout(FMenus->actions(), true, tout);
    tout(FPopup->actions(), true, tout);
    FEditeur->setReadOnly(false);
    switch (FModeUtilisation) {
    case tmuVisuSeul:
        setWindowTitle(u"Editeur de texte formaté Document non modifiable."_s);
        tout(FMenus->actions(), false, tout);
        tout(FPopup->actions(), false, tout);
        for (const QString &libelle :
             {u"&Fichier"_s, u"&Aperçu avant impression"_s, u"&Imprimer..."_s, u"&Quitter"_s})
            Action(libelle)->setVisible(true);
        FPopup->findChild<QAction *>(u"PopupCopier"_s)->setVisible(true);
        FEditeur->setReadOnly(true);
        FBarre2->setVisible(false);
        break;
    case tmuSansFichier:
        Action(u"Ouvrir..."_s)->setVisible(false);
        Action(u"Enregistrer..."_s)->setVisible(false);
        Action(u"En&registrer sous..."_s)->setVisible(false);
        break;
    case tmuUnFichier:
        Action(u"Ouvrir..."_s)->setVisible(false);
        Action(u"En&registrer sous..."_s)->setVisible(false);
        break;
    case tmuPlusieurFichier:
        break;
    }
    FBarre2->setVisible(FModeUtilisation != tmuVisuSeul);
    FBarre1->findChild<QAction *>(u"BoutonOuvrir"_s)->setVisible(FModeUtilisation == tmuPlusieurFichier);
    FBarre1->findChild<QAction *>(u"BoutonEnregistrer"_s)
        ->setVisible(FModeUtilisation == tmuUnFichier || FModeUtilisation == tmuPlusieurFichier);
    // Needed because showing everything above also shows an Outils menu that has no tool.
    FMenuOutils->menuAction()->setVisible(FModeUtilisation != tmuVisuSeul &&
                                          !ItemsOutils(FMenuOutils).isEmpty());
}

void TFormEditeurRTFEtendu::MajZoom()
{
    FPanneauZoom->setText(u"Zoom = %1%"_s.arg(FEditeur->Zoom()));
    if (FZoomBarre) {
        // Signals are blocked while the box is rewritten, and no list entry stays current, so the
        // box shows the real zoom, e.g. "87 %", even when the list has no such value.
        const QSignalBlocker bloque(FZoomBarre);
        FZoomBarre->setCurrentIndex(-1);
        FZoomBarre->setEditText(u"%1 %"_s.arg(FEditeur->Zoom()));
    }
}

const QStringList &TFormEditeurRTFEtendu::ChoixZoom()
{
    static const QStringList choix = {
        u"500 %"_s, u"200 %"_s, u"150 %"_s,           u"100 %"_s,        u"75 %"_s,      u"50 %"_s,
        u"25 %"_s,  u"10 %"_s,  u"Largeur de page"_s, u"Page entière"_s, u"Deux pages"_s};
    return choix;
}

void TFormEditeurRTFEtendu::ChoisirZoom(const QString &Choix)
{
    if (Choix == u"Largeur de page"_s)
        FEditeur->SetZoom(FEditeur->ZoomAjuste(TEditeurTexteRTF::azLargeurPage));
    else if (Choix == u"Page entière"_s)
        FEditeur->SetZoom(FEditeur->ZoomAjuste(TEditeurTexteRTF::azPageEntiere));
    else if (Choix == u"Deux pages"_s)
        FEditeur->SetZoom(FEditeur->ZoomAjuste(TEditeurTexteRTF::azDeuxPages));
    else {
        bool nombre = false;
        // "150 %" loses its sign and spaces and gives 150. Text that is not a number, 0 and
        // negative values leave the zoom unchanged.
        const int zoom = QString(Choix).remove(u'%').trimmed().toInt(&nombre);
        if (nombre && zoom > 0)
            FEditeur->SetZoom(zoom);
    }
    // The toolbar shows the zoom reached, whatever was typed.
    MajZoom();
}

void TFormEditeurRTFEtendu::resizeEvent(QResizeEvent *Event)
{
    TFicheBDD::resizeEvent(Event);
    MajZoom();
}

void TFormEditeurRTFEtendu::RemplacerCodesCommentaire()
{
    // Changes the editor's own document, so the caller must be able to put the text back, as
    // ImprimerOuApercu does. SurCodeCommentaire must be set: calling an empty std::function
    // throws.
    RemplacerCodesDocument(*FEditeur->document(), [this](const QString &Code, int Ligne) {
        return SurCodeCommentaire(FEditeur, Ligne, Code);
    });
}

std::shared_ptr<TRapport> TFormEditeurRTFEtendu::CreerRapport() const
{
    // The RTF is loaded into a separate document, so laying it out for paper does not disturb the
    // editor.
    TDocumentRTF document;
    document.ChargerTexte(TexteRTF());
    document.MettreEnPageSelonPapier();
    const TMiseEnPageRTF &page = document.MiseEnPage();
    // The sides are swapped only when the landscape flag comes with portrait sizes: 11906 by 16838
    // becomes 16838 by 11906, while a page already wider than high stays as it is.
    const bool paysage = page.Paysage && page.LargeurPapier < page.HauteurPapier;
    const int largeur = paysage ? page.HauteurPapier : page.LargeurPapier;
    const int hauteur = paysage ? page.LargeurPapier : page.HauteurPapier;
    // Twips to tenths of a millimetre.
    auto rapport = std::make_shared<TRapport>(windowTitle(), qRound(largeur * 254.0 / 1440),
                                              qRound(hauteur * 254.0 / 1440));
    const QSizeF texte = document.Document().pageSize();
    const QRectF cadre(TwipsVersPixels(page.MargeGauche), TwipsVersPixels(page.MargeHaut),
                       texte.width() * Rapport::kDpi / 1440, texte.height() * Rapport::kDpi / 1440);
    // At least one page is drawn, so an empty text gives a blank sheet and not a report without
    // pages.
    for (int i = 0; i < std::max(document.NbPages(), 1); ++i) {
        QPainter &painter = rapport->CommencerPage();
        document.DessinerPage(painter, i, cadre, Rapport::kDpi, Rapport::kDpi);
        rapport->TerminerPage();
    }
    return rapport;
}

// Works on the live document: the codes are replaced in it, the report is made from it, and then
// the saved RTF is loaded back. The caret and the bookmark display are noted as well, because they
// are set again after that reload.
void TFormEditeurRTFEtendu::ImprimerOuApercu(bool Impression)
{
    const QByteArray garde = TexteRTF();
    const int position = FEditeur->textCursor().position();
    const bool signets = FEditeur->SignetsVisibles();
    if (signets)
        SignetsRTF::AfficherSignets(FEditeur, false);
    try {
        if (SurCodeCommentaire)
            RemplacerCodesCommentaire();
        const std::shared_ptr<TRapport> rapport = CreerRapport();
        if (Impression) {
            if (ImprimerRapport)
                ImprimerRapport(*rapport);
        } else if (AfficherApercu) {
            AfficherApercu(rapport);
        }
    } catch (...) {
        // The user's text must come back on failure too, or the replaced codes would stay in the
        // document.
        FEditeur->SetTexteRTF(garde);
        throw;
    }
    FEditeur->SetTexteRTF(garde);
    SignetsRTF::AfficherSignets(FEditeur, signets);
    QTextCursor curseur = FEditeur->textCursor();
    // characterCount includes the final paragraph mark, so the last valid position is one less: 10
    // characters give a count of 11 and a highest position of 10. The bound matters if the
    // reloaded text is shorter than before.
    curseur.setPosition(std::min(position, FEditeur->document()->characterCount() - 1));
    FEditeur->setTextCursor(curseur);
}

void TFormEditeurRTFEtendu::Imprimer()
{
    if (BoiteRTF::Afficher(u"Êtes-vous sûr de vouloir imprimer ?"_s, mtConfirmation,
                           TMsgDlgButtons{mbOK, mbCancel}) != mrOk)
        return;
    ImprimerOuApercu(true);
}

void TFormEditeurRTFEtendu::Apercu()
{
    ImprimerOuApercu(false);
}

void TFormEditeurRTFEtendu::InsererTableau(int Lignes, int Colonnes)
{
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(QBrush(Qt::black));
    format.setCellSpacing(0);
    format.setCellPadding(108.0 / 15);
    // The text width of the page is shared equally: with the default page, 11906 - 1420 - 1420 =
    // 9066 twips, so two columns get 4533 twips each. The lower bound of 1 avoids a division by
    // zero.
    const double largeur =
        FormatRTF::TwipsVersPixels(FEditeur->MiseEnPage().LargeurPapier - FEditeur->MiseEnPage().MargeGauche -
                                       FEditeur->MiseEnPage().MargeDroite,
                                   TEditeurTexteRTF::kDpi) /
        std::max(Colonnes, 1);
    format.setColumnWidthConstraints(
        QList<QTextLength>(Colonnes, QTextLength(QTextLength::FixedLength, largeur)));
    QTextCursor curseur = FEditeur->textCursor();
    curseur.insertTable(Lignes, Colonnes, format);
    FEditeur->setTextCursor(curseur);
}

void TFormEditeurRTFEtendu::FractionnerTableau()
{
    QTextCursor curseur = FEditeur->textCursor();
    QTextTable *table = curseur.currentTable();
    if (!table)
        return;
    const int ligne = table->cellAt(curseur).row();
    if (ligne == 0)
        return;
    // The rows from the current one move into a table of their own, after an empty paragraph.
    QTextCursor selection = table->cellAt(ligne, 0).firstCursorPosition();
    selection.setPosition(
        table->cellAt(table->rows() - 1, table->columns() - 1).lastCursorPosition().position(),
        QTextCursor::KeepAnchor);
    // The rows are copied before they are removed: in a table of 5 rows with the caret in row 2,
    // rows 2 to 4 are copied and removeRows(2, 3) leaves rows 0 and 1.
    const QTextDocumentFragment suite = selection.selection();
    table->removeRows(ligne, table->rows() - ligne);
    QTextCursor apres = table->lastCursorPosition();
    apres.movePosition(QTextCursor::NextBlock);
    // insertBlock leaves an empty paragraph right after the first table and the cursor in the next
    // one, where the copied rows go. Without it there would be no paragraph between the two
    // tables.
    apres.insertBlock();
    apres.insertFragment(suite);
    // The caret ends in the empty paragraph between the tables, found again from the first table
    // because apres has moved on with the inserted rows.
    QTextCursor vide = table->lastCursorPosition();
    vide.movePosition(QTextCursor::NextBlock);
    FEditeur->setTextCursor(vide);
}

void TFormEditeurRTFEtendu::LargeurColonne()
{
    const QTextCursor curseur = FEditeur->textCursor();
    QTextTable *table = curseur.currentTable();
    if (!table)
        return;
    const auto [premiere, derniere] = Plage(curseur, *table, true);
    QTextTableFormat format = table->format();
    QList<QTextLength> largeurs = format.columnWidthConstraints();
    // The constraint list can be shorter than the table is wide, e.g. when no widths were set. It
    // is filled with variable lengths so that the index c below is valid and the other columns
    // stay automatic.
    while (largeurs.size() < table->columns())
        largeurs.append(QTextLength());
    const QTextLength actuelle = largeurs.value(premiere);
    const std::optional<double> valeur = DemanderTwips(
        u"Largeur de colonne"_s, actuelle.type() == QTextLength::FixedLength ? actuelle.rawValue() : 0);
    if (!valeur)
        return;
    for (int c = premiere; c <= derniere; ++c)
        largeurs[c] = QTextLength(QTextLength::FixedLength, *valeur);
    format.setColumnWidthConstraints(largeurs);
    table->setFormat(format);
}

void TFormEditeurRTFEtendu::HauteurLigne()
{
    const QTextCursor curseur = FEditeur->textCursor();
    QTextTable *table = curseur.currentTable();
    if (!table)
        return;
    const auto [premiere, derniere] = Plage(curseur, *table, false);
    const QTextBlockFormat actuel = curseur.blockFormat();
    const std::optional<double> valeur =
        DemanderTwips(u"Hauteur de ligne"_s,
                      actuel.lineHeightType() == QTextBlockFormat::FixedHeight ? actuel.lineHeight() : 0);
    if (!valeur)
        return;
    // Row heights are exact line spacings; none gives the single spacing back.
    QTextBlockFormat format;
    // With a fixed height each line of text gets the value, so a cell holding two lines is about
    // twice as high.
    if (*valeur > 0)
        format.setLineHeight(*valeur, QTextBlockFormat::FixedHeight);
    else
        format.setLineHeight(100, QTextBlockFormat::SingleHeight);
    for (int r = premiere; r <= derniere; ++r)
        for (int c = 0; c < table->columns(); ++c) {
            QTextCursor cellule = table->cellAt(r, c).firstCursorPosition();
            // The selection spans the cell's paragraphs; merging with a bare cursor would reach
            // the first one alone. Merging keeps alignment and indents.
            cellule.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cellule.mergeBlockFormat(format);
        }
}

void TFormEditeurRTFEtendu::PopupMenuPopup()
{
    const QTextCursor curseur = FEditeur->textCursor();
    const bool selection = curseur.hasSelection();
    FPopup->findChild<QAction *>(u"PopupCouper"_s)->setEnabled(selection);
    FPopup->findChild<QAction *>(u"PopupCopier"_s)->setEnabled(selection);
    const QMimeData *presse = QGuiApplication::clipboard()->mimeData();
    FPopup->findChild<QAction *>(u"PopupColler"_s)
        ->setEnabled(presse && (presse->hasText() || presse->hasImage()));
    const bool table = FEditeur->DansTable();
    // Chercher stops at the first match, so "&Colonne" and "&Ligne" reach the insert entries. The
    // delete submenu repeats these labels, which is why the submenus below are found by object
    // name and switched as a whole.
    const QStringList principales{u"&Colonne"_s,
                                  u"&Ligne"_s,
                                  u"F&ractionner le tableau"_s,
                                  u"Fusionner cellule"_s,
                                  u"Fractionner cellule"_s,
                                  u"L&argeur de colonne..."_s,
                                  u"&Hauteur de ligne(s)..."_s};
    for (const QString &libelle : principales)
        if (QAction *a = Chercher(FMenus->actions(), libelle))
            a->setEnabled(table);
    for (const char *nom : {"MenuSupprimerTableau", "MenuSelectionnerTableau"})
        if (auto *menu = findChild<QMenu *>(QString::fromLatin1(nom)))
            menu->menuAction()->setEnabled(table);
    for (const char *nom : {"PopupSupprimer", "PopupFractionner", "PopupLargeur", "PopupHauteur"}) {
        // A submenu is hidden through its menuAction, so the name is tried as a menu first and
        // then as a plain action; of the four, "PopupSupprimer" is the menu.
        if (auto *menu = FPopup->findChild<QMenu *>(QString::fromLatin1(nom)))
            menu->menuAction()->setVisible(table);
        else if (QAction *a = FPopup->findChild<QAction *>(QString::fromLatin1(nom)))
            a->setVisible(table);
    }
    // trimmed also removes paragraph marks, so a selection made of blank lines or spaces offers no
    // bookmark.
    const bool texte = !curseur.selectedText().trimmed().isEmpty();
    Action(u"&Créer le signet"_s)->setEnabled(texte);
    FPopup->findChild<QAction *>(u"PopupCreerSignet"_s)->setVisible(texte);
}
