/*
 * Shows partial-activity lines in a grid, writes each edit back to the caller's list and exports
 * that list as an XML file. AfficherFeuille() binds the list and Recharger() rebuilds the cells
 * from it; a changed cell sends its row through LireLigne() into the list and back through
 * Recharger(), so the list stays the reference and the grid a view of it. FChargement keeps the
 * reload's own cell changes out of that loop. Both closing buttons go through done(), which
 * exports before accepting and keeps the window open on a refusal or an error.
 */
#include "dsn/activite/FormSaisieActivitePartielle.h"

#include "base/Hooks.h"
#include "base/QELException.h"
#include "bridge/service/ServiceQelPaie.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/declaration/ImagesDsn.h"
#include "ui/messages/QelMessageDlg.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One grid column. The position in Colonnes is the column number, so the table and the header's
// enum must be kept in the same order.
struct TColonne
{
    const char16_t *Membre;
    const char16_t *Entete;
    // Least width in pixels; 0 keeps the column at zero instead of widening it to its title.
    int Largeur;
    bool Droite;
};

const TColonne Colonnes[] = {
    {u"SALCODENIR", u"NIR / NTT", 100, false},
    {u"SALNOM", u"Nom", 100, false},
    {u"SALPRENOM", u"Prénom", 100, false},
    {u"SALCSP", u"Catég. socio-pro.", 110, false},
    {u"DISTXHORAIRE", u"Tx horaire (70% brut)", 130, true},
    {u"DISDUREECONTRACT", u"Nb. hres. contrat", 110, true},
    {u"QUOTITE", u"Quotité tps. tvl.", 100, true},
    {u"DISFORMEAMENAGEMENT", u"Forme d'aménagement", 170, false},
    {u"DISNBHEURESAVANTMES", u"Heures déjà chômées en 2014", 176, true},
    {u"Erreurs", u"", 0, false},
    {u"BtnErreurs", u" ", 25, false},
};

// Gives the address of the text behind a column, for reading and writing alike. The cases are
// spelled out because the grid's order differs from the members' order. The two error columns have
// no text and give null, so callers stay at or below cHeuresAvant and dereference without a test.
QString *Champ(ActivitePartielle::TLigneSalarie &L, int Colonne)
{
    switch (Colonne) {
    case TFormSaisieActivitePartielle::cNir:
        return &L.SalCodeNir;
    case TFormSaisieActivitePartielle::cNom:
        return &L.SalNom;
    case TFormSaisieActivitePartielle::cPrenom:
        return &L.SalPrenom;
    case TFormSaisieActivitePartielle::cCsp:
        return &L.SalCsp;
    case TFormSaisieActivitePartielle::cTaux:
        return &L.DisTxHoraire;
    case TFormSaisieActivitePartielle::cDuree:
        return &L.DisDureeContract;
    case TFormSaisieActivitePartielle::cQuotite:
        return &L.Quotite;
    case TFormSaisieActivitePartielle::cForme:
        return &L.DisFormeAmenagement;
    case TFormSaisieActivitePartielle::cHeuresAvant:
        return &L.DisNbheuresAvantMes;
    default:
        return nullptr;
    }
}

// The value lists' columns are chosen from their list; the NIR column takes digits only.
class TDelegue : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &,
                          const QModelIndex &Index) const override
    {
        const int c = Index.column();
        if (c == TFormSaisieActivitePartielle::cCsp || c == TFormSaisieActivitePartielle::cForme) {
            auto *combo = new QComboBox(Parent);
            const QStringList &liste = c == TFormSaisieActivitePartielle::cCsp
                                           ? ActivitePartielle::CategoriesSocioPro()
                                           : ActivitePartielle::FormesAmenagement();
            // "01=Ouvrier" becomes an entry that reads "Ouvrier" and carries "01" as its data, the
            // part that setModelData() stores.
            for (const QString &l : liste)
                combo->addItem(l.section(u'=', 1), l.section(u'=', 0, 0));
            return combo;
        }
        auto *edit = new QLineEdit(Parent);
        // The pattern also matches an empty text, so the NIR can be cleared. The validator is a
        // child of the editor and is freed with it.
        if (c == TFormSaisieActivitePartielle::cNir)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edit));
        return edit;
    }
    void setEditorData(QWidget *Editeur, const QModelIndex &Index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(Editeur)) {
            // findData() gives -1 for an empty or unknown code; raised to 0, it opens the list on
            // its first entry.
            combo->setCurrentIndex(std::max(0, combo->findData(Index.data(Qt::UserRole).toString())));
            return;
        }
        QStyledItemDelegate::setEditorData(Editeur, Index);
    }
    void setModelData(QWidget *Editeur, QAbstractItemModel *Modele, const QModelIndex &Index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(Editeur)) {
            // Storing the code already fires itemChanged, so the row is read and the grid reloaded
            // before the next line runs. The cell then shows the label of the new code, and
            // setting that same label again changes nothing.
            Modele->setData(Index, combo->currentData(), Qt::UserRole);
            Modele->setData(Index, combo->currentText(), Qt::DisplayRole);
            return;
        }
        QStyledItemDelegate::setModelData(Editeur, Modele, Index);
    }
};

// Titles longer than their column end in an ellipsis instead of being cut on both sides.
class TEnteteElide : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *Option, int Logique) const override
    {
        // Only the option used for painting is shortened. The header item keeps its whole title,
        // which its tip shows.
        QHeaderView::initStyleOptionForIndex(Option, Logique);
        // Room left for the margins on both sides plus 8 pixels: with a header margin of 4, a
        // section of 110 leaves 110 - 16 = 94 pixels for the text. Measuring in the normal font
        // would let a bold title overrun that space.
        const int marge = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, Option, this) + 8;
        QFont gras = font(); // the theme draws titles in bold
        gras.setBold(true);
        Option->text =
            QFontMetrics(gras).elidedText(Option->text, Qt::ElideRight, sectionSize(Logique) - marge);
    }
};

// Turns a stored code into its label: "02" gives "ETAM" among the categories. A code that is not
// in the list comes back unchanged, so an unexpected value stays visible in the grid and an empty
// one stays blank.
QString Libelle(const QStringList &Liste, const QString &Code)
{
    for (const QString &l : Liste)
        if (l.section(u'=', 0, 0) == Code)
            return l.section(u'=', 1);
    return Code;
}

} // namespace

TFormSaisieActivitePartielle::TFormSaisieActivitePartielle(QWidget *Parent)
    : TFicheQel(Parent)
{
    setObjectName(u"FormSaisieActivitePartielle"_s);
    ImagesDsn::Initialiser();
    setWindowTitle(u"Activité partielle"_s);
    resize(1200, 450);
    // Callers compare the answer with mrYes, so any other result counts as a refusal. A
    // replacement for this function has to keep to that.
    Message = [this](const QString &Texte, int Type, bool Question) {
        return QelMessageDlg::Afficher(Texte, TMsgDlgType(Type),
                                       Question ? TMsgDlgButtons{mbYes, mbNo} : TMsgDlgButtons{mbOK}, 0,
                                       Question ? mrNo : mrOk, this);
    };
    // The desktop opens the file under its own name, so the title passed as second argument is not
    // used here.
    AfficherEdition = [](const QString &Fichier, const QString &) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(Fichier));
    };

    auto *disposition = new QVBoxLayout(this);
    auto *haut = new QWidget(this);
    haut->setObjectName(u"PanelBtnRem"_s);
    auto *ligneHaut = new QHBoxLayout(haut);
    ligneHaut->setContentsMargins(0, 0, 0, 0);
    auto *ajouter = new QPushButton(u"Ajouter"_s, haut);
    ajouter->setObjectName(u"XPBitBtnAjouter"_s);
    auto *supprimer = new QPushButton(u"Supprimer"_s, haut);
    supprimer->setObjectName(u"XPBitBtnSupprimer"_s);
    ligneHaut->addWidget(ajouter);
    ligneHaut->addWidget(supprimer);
    ligneHaut->addStretch();
    disposition->addWidget(haut);

    FGrille = new QTableWidget(0, int(std::size(Colonnes)), this);
    FGrille->setObjectName(u"QELLiveGridSalaries"_s);
    FGrille->verticalHeader()->hide();
    // The view does not take ownership of its delegate; the grid as parent is what frees it.
    FGrille->setItemDelegate(new TDelegue(FGrille));
    FGrille->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrille->setSelectionMode(QAbstractItemView::SingleSelection);
    // A title longer than its column (a larger zoom) ends in an ellipsis and reads whole in its tip.
    auto *entete = new TEnteteElide(Qt::Horizontal, FGrille);
    // A header created by hand is not clickable and does not highlight its sections, unlike the
    // one a table makes for itself, so both are switched on.
    entete->setSectionsClickable(true);
    entete->setHighlightSections(true);
    // The header must be in place before the loop below, since column widths are kept by the
    // header and would be lost with the one it replaces.
    FGrille->setHorizontalHeader(entete);
    for (int c = 0; c < int(std::size(Colonnes)); ++c) {
        auto *titre = new QTableWidgetItem(QString::fromUtf16(Colonnes[c].Entete));
        titre->setToolTip(titre->text());
        FGrille->setHorizontalHeaderItem(c, titre);
        // Wide enough for its title in the window's font: the designed widths cut every one of them.
        const int largeurTitre = entete->fontMetrics().horizontalAdvance(titre->text()) + 16;
        // A column of 100 whose title takes 104 pixels gets 104 + 16 = 120; one of 176 with the
        // same title stays at 176.
        FGrille->setColumnWidth(c, Colonnes[c].Largeur > 0 ? qMax(Colonnes[c].Largeur, largeurTitre) : 0);
    }
    FGrille->setColumnHidden(cErreurs, true);
    disposition->addWidget(FGrille, 1);
    // Wide enough for every column whole, with room for the vertical scroll bar of a long list: the
    // hours already not worked, typed here, come last and were cut at the right edge.
    int largeur = FGrille->verticalHeader()->sizeHint().width() + 2 * FGrille->frameWidth() +
                  style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FGrille) +
                  disposition->contentsMargins().left() + disposition->contentsMargins().right();
    // The designed widths of the visible columns add up to 1121, so the initial 1200 is enough
    // until longer titles, the frame, the margins and the scroll bar need more than the 79 left.
    for (int c = 0; c < FGrille->columnCount(); ++c)
        if (!FGrille->isColumnHidden(c))
            largeur += FGrille->columnWidth(c);
    // The window is only ever widened here, never narrowed below the size set at the top.
    resize(qMax(width(), largeur), height());

    auto *panelFichier = new QWidget(this);
    panelFichier->setObjectName(u"PanelFichier"_s);
    auto *ligneFichier = new QHBoxLayout(panelFichier);
    ligneFichier->setContentsMargins(0, 0, 0, 0);
    ligneFichier->addWidget(new QLabel(u"Fichier"_s, panelFichier));
    FEditFichier = new QLineEdit(panelFichier);
    FEditFichier->setObjectName(u"EditFichier"_s);
    auto *choix = new QPushButton(u"..."_s, panelFichier);
    choix->setObjectName(u"XPBitBtnFichier"_s);
    ligneFichier->addWidget(FEditFichier, 1);
    ligneFichier->addWidget(choix);
    disposition->addWidget(panelFichier);

    auto *bas = new QWidget(this);
    bas->setObjectName(u"PanelBas"_s);
    auto *ligneBas = new QHBoxLayout(bas);
    ligneBas->setContentsMargins(0, 0, 0, 0);
    ligneBas->addStretch();
    FOk = new QPushButton(u"&Ok"_s, bas);
    FOk->setObjectName(u"ButtonOk"_s);
    FOk->setDefault(true);
    auto *annuler = new QPushButton(u"A&nnuler"_s, bas);
    annuler->setObjectName(u"ButtonAnnuler"_s);
    ligneBas->addWidget(FOk);
    ligneBas->addWidget(annuler);
    disposition->addWidget(bas);

    connect(ajouter, &QPushButton::clicked, this, [this] { Ajouter(); });
    connect(supprimer, &QPushButton::clicked, this, [this] { Supprimer(); });
    connect(choix, &QPushButton::clicked, this, [this] { ChoisirFichier(); });
    // Both buttons call done() directly, so the export and the question about lost changes have
    // one place to run.
    connect(FOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(annuler, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Recharger() fills cells too, and each of them fires this signal. The flag lets through only
    // the changes made outside a reload.
    connect(FGrille, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *Item) {
        if (!FChargement)
            LireLigne(Item->row());
    });
    // The errors are worked out again from the list at the click. The tests cover a window whose
    // list is not bound yet and lines that have none.
    connect(FGrille, &QTableWidget::cellClicked, this, [this](int Ligne, int Colonne) {
        if (Colonne == cBtnErreurs && FListe && Ligne < FListe->size() &&
            !(*FListe)[Ligne].Erreurs().isEmpty())
            Message((*FListe)[Ligne].Erreurs(), mtWarning, false);
    });
}

TFormSaisieActivitePartielle::~TFormSaisieActivitePartielle() = default;

// The list and the cache are kept as plain pointers and edits go straight into the caller's list.
// When Modale is false the call returns while the window is still open, so both must outlive the
// window and not just this call.
void TFormSaisieActivitePartielle::AfficherFeuille(TCacheQelPaie *Cache,
                                                   QList<ActivitePartielle::TLigneSalarie> *Liste,
                                                   const QString &FichierParDefaut, bool Modale)
{
    FCache = Cache;
    FListe = Liste;
    FEditFichier->setText(FichierParDefaut);
    Recharger();
    if (Modale)
        exec();
    else
        show();
}

// Rebuilds the cells from the list, labels and error marks included. setItem() frees the item it
// replaces, so a cell pointer taken before this call must not be used after it.
void TFormSaisieActivitePartielle::Recharger()
{
    // Without the flag the first setItem() would call LireLigne(), which calls Recharger() again,
    // and so on without end.
    FChargement = true;
    FGrille->setRowCount(FListe ? int(FListe->size()) : 0);
    for (int i = 0; FListe && i < FListe->size(); ++i) {
        ActivitePartielle::TLigneSalarie &l = (*FListe)[i];
        // The editable columns come first in the enum and end at cHeuresAvant; a new one has to go
        // before the error columns and be added to Champ().
        for (int c = 0; c <= cHeuresAvant; ++c) {
            const QString valeur = *Champ(l, c);
            QString affiche = valeur;
            if (c == cCsp)
                affiche = Libelle(ActivitePartielle::CategoriesSocioPro(), valeur);
            else if (c == cForme)
                affiche = Libelle(ActivitePartielle::FormesAmenagement(), valeur);
            auto *item = new QTableWidgetItem(affiche);
            // The cell shows a label, so the code itself travels in UserRole, where the delegate
            // and LireLigne() look for it.
            item->setData(Qt::UserRole, valeur);
            if (Colonnes[c].Droite)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FGrille->setItem(i, c, item);
        }
        const QString erreurs = l.Erreurs();
        auto *texte = new QTableWidgetItem(erreurs);
        // Error cells are derived from the line, so they are locked: LireLigne() does not read
        // them and typed text would vanish at the next reload.
        texte->setFlags(texte->flags() & ~Qt::ItemIsEditable);
        FGrille->setItem(i, cErreurs, texte);
        auto *marque = new QTableWidgetItem;
        marque->setFlags(marque->flags() & ~Qt::ItemIsEditable);
        if (!erreurs.isEmpty()) {
            marque->setIcon(ImagesDsn::Icone(ImagesDsn::ImageLigneEnErreur));
            marque->setToolTip(erreurs);
        }
        FGrille->setItem(i, cBtnErreurs, marque);
    }
    FChargement = false;
}

// Copies a whole row of the grid into its line, then reloads, so that the error marks follow the
// edit at once.
void TFormSaisieActivitePartielle::LireLigne(int Ligne)
{
    // The list may be unbound or shorter than the row asked for; nothing is stored then.
    if (!FListe || Ligne < 0 || Ligne >= FListe->size())
        return;
    ActivitePartielle::TLigneSalarie &l = (*FListe)[Ligne];
    for (int c = 0; c <= cHeuresAvant; ++c)
        if (QTableWidgetItem *item = FGrille->item(Ligne, c)) {
            // For the two list columns the text is a label such as "Cadre", so the code "03" is
            // taken from UserRole. Other columns give their text without outer blanks.
            QString valeur =
                (c == cCsp || c == cForme) ? item->data(Qt::UserRole).toString() : item->text().trimmed();
            *Champ(l, c) = valeur;
        }
    Recharger();
}

void TFormSaisieActivitePartielle::Ajouter()
{
    if (!FListe)
        return;
    // The new line is all empty texts, so it carries an error mark until its required values are
    // filled in.
    FListe->append(ActivitePartielle::TLigneSalarie());
    Recharger();
    // The row exists only after the reload, so the cursor moves last: with three lines before, it
    // goes to row 3, counted from 0.
    FGrille->setCurrentCell(int(FListe->size()) - 1, cNir);
}

void TFormSaisieActivitePartielle::Supprimer()
{
    // currentRow() is -1 when no cell is current, which the test below turns away.
    const int ligne = FGrille->currentRow();
    if (!FListe || FListe->isEmpty() || ligne < 0 || ligne >= FListe->size())
        return;
    if (Message(u"Voulez-vous supprimer la ligne sélectionnée ?"_s, mtConfirmation, true) != mrYes)
        return;
    FListe->removeAt(ligne);
    Recharger();
}

// A name that already ends in xml, in any case, is kept as it is; otherwise the last suffix is
// replaced. "paie.03.txt" gives "paie.03.xml" and "releve" gives "releve.xml" in the same folder.
QString TFormSaisieActivitePartielle::NomXml(const QString &Choisi)
{
    const QFileInfo f(Choisi);
    if (f.suffix().compare(u"xml"_s, Qt::CaseInsensitive) == 0)
        return Choisi;
    return QDir(f.path()).filePath(f.completeBaseName() + u".xml"_s);
}

void TFormSaisieActivitePartielle::ChoisirFichier()
{
    const QFileInfo actuel(FEditFichier->text().trimmed());
    // An empty result means that the dialog was cancelled, and the field keeps its name.
    const QString choisi = QFileDialog::getSaveFileName(this, QString(), actuel.filePath(), u"XML (*.xml)"_s);
    if (!choisi.isEmpty())
        FEditFichier->setText(NomXml(choisi));
}

// Runs the tests that refuse outright first and asks its questions after them, so the user is not
// asked to confirm an export that cannot take place. A write failure leaves as an exception, which
// done() reports.
bool TFormSaisieActivitePartielle::ExporterFichier()
{
    const QString fichier = FEditFichier->text().trimmed();
    if (fichier.isEmpty()) {
        Message(u"Un nom de fichier doit être renseigné."_s, mtWarning, false);
        return false;
    }
    const QFileInfo info(fichier);
    // A name typed without a folder has the path ".", so it is looked for in the current
    // directory.
    if (!QFileInfo(info.path()).isDir()) {
        Message(u"Le répertoire indiqué n'existe pas ou ne peut pas être atteint."_s, mtWarning, false);
        return false;
    }
    // NomXml() corrects only names chosen in the dialog, so a typed one is tested here. "a.Xml"
    // passes, and a name without a suffix gives "." and is refused.
    if (u'.' + info.suffix().toUpper() != u".XML"_s) {
        Message(u"Le fichier exporté doit avoir l'extension xml, conformément à ce qui est attendu sur le "
                u"portail "
                "déclaratif."_s,
                mtWarning, false);
        return false;
    }
    // One copy serves the checks and the writing, so what is written is what was checked. Without
    // a bound list the statement is written with no employee.
    const QList<ActivitePartielle::TLigneSalarie> lignes =
        FListe ? *FListe : QList<ActivitePartielle::TLigneSalarie>();
    // A value that is no number (or a negative one) would reach the portal as it was typed: the file is
    // not written, whatever the user answers, until the line is corrected.
    QStringList nombres;
    // Lines are numbered from 1 in the message, and the faults of all lines are gathered so that
    // they can be corrected in one pass.
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const QStringList e = lignes[i].ErreursNombres();
        if (!e.isEmpty())
            nombres << u"Ligne %1 (%2 %3) : %4"_s.arg(QString::number(i + 1), lignes[i].SalNom,
                                                      lignes[i].SalPrenom, e.join(u' '));
    }
    if (!nombres.isEmpty()) {
        Message(u"Le fichier n'est pas écrit : des valeurs ne sont pas des nombres valides.\r\n%1\r\n"
                "Corrigez-les avant d'exporter."_s.arg(nombres.join(u"\r\n"_s)),
                mtWarning, false);
        return false;
    }
    // Nothing is deleted at this point: the old file stays until EcrireFichier() puts the new one
    // in its place.
    if (info.exists() &&
        Message(u"Le fichier \"%1\" existe déjà.\r\nVoulez-vous le supprimer ?"_s.arg(fichier),
                mtConfirmation, true) != mrYes)
        return false;
    bool erreurs = false;
    // Wrong numbers have already stopped the export, so what is left to find is a required text
    // that is empty, which the user may accept.
    for (const ActivitePartielle::TLigneSalarie &l : lignes)
        erreurs = erreurs || !l.Erreurs().isEmpty();
    if (erreurs &&
        Message(u"Attention, une ou plusieurs lignes contiennent des erreurs.\r\nVoulez-vous continuer ?"_s,
                mtWarning, true) != mrYes)
        return false;
    ActivitePartielle::EcrireFichier(fichier, lignes);
    // The service works from the file just written, so it comes after the writing. Without a cache
    // or a service the export still succeeds, but no statement is shown.
    if (FCache && FCache->Service()) {
        const QString edition = FCache->Service()->CreerEditionXmlActivitePartielle(fichier);
        AfficherEdition(edition, info.completeBaseName());
    }
    return true;
}

void TFormSaisieActivitePartielle::done(int Resultat)
{
    // Returning without calling the base method is what keeps the window open, here and in the
    // refusals below.
    if (Resultat == QDialog::Rejected) {
        if (Message(
                u"Attention, si des modifications ont été apportées, elles seront perdues.\r\nVoulez-vous "
                "continuer ?"_s,
                mtConfirmation, true) != mrYes)
            return;
    } else {
        // The failure is shown and the window stays, so the user can change the file name or a
        // line and try again. The exception must not travel on into Qt's event loop.
        try {
            if (!ExporterFichier())
                return;
        } catch (const std::exception &e) {
            Message(MessageException(e), mtError, false);
            return;
        }
    }
    TFicheQel::done(Resultat);
}
