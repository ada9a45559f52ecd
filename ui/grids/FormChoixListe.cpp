/*
 * Lets the user pick one code from a list shown in a grid, narrowed by a word search. Remplir lays
 * the lines out under a title row, with the code in column 1 and the label, if there is one, in
 * column 2; Valeur reads the code back from the selected row. Rechercher filters the rows as the
 * search text changes and keeps the selection where it can. The static AfficherFeuille wraps this
 * in a temporary window, and InstallerDansGrilles registers it as the grids' chooser.
 */
#include "ui/grids/FormChoixListe.h"

#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/QELStringGrid.h"
#include "ui/messages/QelMessageDlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Cuts at the first "=" only: "A=B=C" gives the code "A" and the label "B=C". A line without "="
// is all code, with an empty label.
void Separer(const QString &Ligne, QString &Code, QString &Libelle)
{
    const qsizetype egal = Ligne.indexOf(u'=');
    Code = egal < 0 ? Ligne : Ligne.left(egal);
    Libelle = egal < 0 ? QString() : Ligne.mid(egal + 1);
}

} // namespace

TFormChoixListe::TFormChoixListe(QWidget *Parent)
    : TFicheMacro(Parent, Qt::Dialog)
{
    setObjectName(u"FormChoixListe"_s);
    setWindowTitle(u"Sélectionner"_s);
    auto *disposition = new QVBoxLayout(this);

    GroupeRecherche = new QGroupBox(u"Recherche"_s, this);
    GroupeRecherche->setObjectName(u"GroupBoxRecherche"_s);
    auto *recherche = new QHBoxLayout(GroupeRecherche);
    EditRecherche = new QLineEdit(GroupeRecherche);
    EditRecherche->setObjectName(u"EditRecherche"_s);
    recherche->addWidget(EditRecherche);
    disposition->addWidget(GroupeRecherche);

    Grille = new TQELStringGrid(this);
    Grille->setObjectName(u"Grille"_s);
    Grille->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goRowSelect});
    Grille->SetColCount(3);
    Grille->horizontalHeader()->setStretchLastSection(true);
    disposition->addWidget(Grille, 1);

    auto *bas = new QHBoxLayout;
    bas->addStretch();
    BoutonAnnuler = new TXPBitBtn(u"Annuler"_s, this);
    BoutonAnnuler->setObjectName(u"XPBitBtnAnnuler"_s);
    BoutonOk = new TXPBitBtn(u"Ok"_s, this);
    BoutonOk->setObjectName(u"XPBitBtnOk"_s);
    BoutonOk->setDefault(true);
    bas->addWidget(BoutonAnnuler);
    bas->addWidget(BoutonOk);
    disposition->addLayout(bas);
    resize(420, 380);

    connect(BoutonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditRecherche, &QLineEdit::textChanged, this, &TFormChoixListe::Rechercher);
    connect(Grille, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &Index) {
        // The title row is a grid row as well, and an empty result has no record to choose, so
        // neither may confirm the window.
        if (Index.row() >= Grille->FixedRows() && !Grille->SansLigneDonnees())
            accept();
    });
}

bool TFormChoixListe::Remplir(const QStringList &Liste, bool MasquerValeur)
{
    if (Liste.isEmpty()) {
        QelMessageDlg::Afficher(u"La liste est vide !"_s, mtWarning, {mbOK}, 0, mrOk, this);
        return false;
    }
    Grille->EffacerFiltre();
    // The first line decides for the whole list. If it has no "=", a later "B=2" is kept whole as
    // a code; if it has one, a later line without it gets an empty label.
    const bool avecLibelle = Liste.first().contains(u'=');
    Grille->SetRowCount(0);
    Grille->SetColCount(avecLibelle ? 3 : 2);
    Grille->SetFixedCols(1);
    Grille->SetFixedRows(1);
    Grille->SetRowCount(int(Liste.size()) + 1);
    Grille->SetColWidths(0, 12);
    Grille->SetCells(1, 0, u"Code"_s);
    int longueur = 0;
    for (qsizetype i = 0; i < Liste.size(); ++i) {
        QString code;
        QString libelle;
        if (avecLibelle)
            Separer(Liste.at(i), code, libelle);
        else
            code = Liste.at(i);
        longueur = qMax(longueur, int(code.size()));
        Grille->SetLigneCellules(int(i) + 1, avecLibelle ? QStringList{QString(), code, libelle}
                                                         : QStringList{QString(), code});
    }
    if (avecLibelle) {
        Grille->SetCells(2, 0, u"Libellé"_s);
        // Seven units per character of the longest code, but no less than the default: 20
        // characters ask for 140. A hidden code column has width 0 yet keeps its cells, which
        // Valeur still reads.
        Grille->SetColWidths(1, MasquerValeur ? 0 : qMax(7 * longueur, Grille->DefaultColWidth()));
    }
    Grille->SetRow(1);
    // An earlier search without a match may have left the button disabled.
    BoutonOk->setEnabled(true);
    return true;
}

int TFormChoixListe::AfficherFeuille(const QStringList &Liste, bool MasquerValeur)
{
    if (!Remplir(Liste, MasquerValeur))
        return 0;
    return exec();
}

// Val is written only on success. Confirming a line such as "=label" also answers false, because
// its code is empty.
bool TFormChoixListe::AfficherFeuille(const QStringList &Liste, QString &Val, const QString &Titre,
                                      bool MasquerValeur)
{
    TFormChoixListe fenetre(QApplication::activeWindow());
    fenetre.setWindowTitle(Titre);
    if (fenetre.AfficherFeuille(Liste, MasquerValeur) != mrOk || fenetre.Valeur().isEmpty())
        return false;
    Val = fenetre.Valeur();
    return true;
}

void TFormChoixListe::InstallerDansGrilles()
{
    TQELCustomStringGrid::DefinirChoixListe(
        [](const QStringList &Liste, QString &Value, bool MasquerCode, const QString &Titre) {
            // The grids pass the masking flag before the title, while AfficherFeuille takes them
            // the other way round.
            return AfficherFeuille(Liste, Value, Titre, MasquerCode);
        });
}

// The code always comes from column 1, even when that column is hidden. Without a data row the
// answer is a null string, which Rechercher tells apart from an empty code.
QString TFormChoixListe::Valeur() const
{
    if (Grille->SansLigneDonnees() || Grille->Row() < Grille->FixedRows())
        return {};
    return Grille->Cells(1, Grille->Row());
}

void TFormChoixListe::Rechercher()
{
    // Read before the filter changes the rows, so that the same code can be found again below.
    const QString precedent = Valeur();
    QString texte = EditRecherche->text().trimmed();
    // One pass turns three blanks into two, hence the loop. A double blank left in would make
    // split produce an empty word.
    while (texte.contains(u"  "_s))
        texte.replace(u"  "_s, u" "_s);
    if (texte.isEmpty()) {
        Grille->EffacerFiltre();
    } else {
        // Each word must appear in the last column, in any case and any order.
        QStringList mots = texte.split(u' ');
        // Escaping makes a typed "." or "(" stand for itself in a regular expression.
        for (QString &mot : mots)
            mot = QRegularExpression::escape(mot);
        // The two lists run in parallel, one column per word: two words in a three-column grid
        // give the columns 2 and 2. With plain codes the last column is the code itself.
        Grille->RechercherLigne(mots, QList<int>(mots.size(), Grille->ColCount() - 1));
    }
    const bool lignes = !Grille->SansLigneDonnees();
    BoutonOk->setEnabled(lignes);
    if (!lignes)
        return;
    // Falls back to the first data row when the previous code was filtered out or there was none.
    // With duplicate codes the first match is taken.
    int ligne = Grille->FixedRows();
    for (int r = Grille->FixedRows(); r < Grille->RowCount(); ++r)
        if (!precedent.isNull() && Grille->Cells(1, r) == precedent) {
            ligne = r;
            break;
        }
    Grille->SetRow(ligne);
}
