/*
 * Shows a modal dossier picker and hands back the address id of the row chosen. AfficherFeuille
 * runs the whole exchange on a local window: Preparer stores the two lists, exec waits for the
 * user, and IdChoisi reads the current row. The check box and the search field both lead to
 * CheckBoxPortefeuilleClick, which picks one stored list and has RemplirGrille rebuild the grid
 * from it. The grid itself is the only record of what is shown, so the id travels in a hidden
 * column.
 */
#include "paytools/ihm/FormChoixDossierTransfertCompta.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Column numbers of the grid, in the same order as the header labels set in RemplirGrille. cVide
// is a narrow column that gets a width but no item.
enum { cVide, cId, cCode, cLibelle };
}

TFormChoixDossierTransfertCompta::TFormChoixDossierTransfertCompta(QWidget *Parent)
    : TQELForm(Parent, Qt::Dialog)
{
    setObjectName(u"FormChoixDossierTransfertCompta"_s);
    setWindowTitle(u"Choix d'un dossier"_s);
    resize(520, 440);
    auto *principal = new QVBoxLayout(this);
    FPortefeuille = new QCheckBox(u"Afficher uniquement les dossiers de mon portefeuille"_s, this);
    FPortefeuille->setObjectName(u"CheckBoxPortefeuille"_s);
    FPortefeuille->setChecked(true);
    principal->addWidget(FPortefeuille);
    auto *recherche = new QGroupBox(u"Recherche"_s, this);
    auto *lr = new QHBoxLayout(recherche);
    FRecherche = new QLineEdit(recherche);
    FRecherche->setObjectName(u"EditRecherche"_s);
    lr->addWidget(FRecherche);
    principal->addWidget(recherche);
    FGrille = new QTableWidget(1, 4, this);
    FGrille->setObjectName(u"Grille"_s);
    FGrille->verticalHeader()->hide();
    FGrille->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrille->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrille->horizontalHeader()->setStretchLastSection(true);
    FGrille->setColumnWidth(cVide, 12);
    principal->addWidget(FGrille, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    auto *annuler = new QPushButton(u"Annuler"_s, this);
    annuler->setObjectName(u"ButtonAnnuler"_s);
    auto *ok = new QPushButton(u"Ok"_s, this);
    ok->setObjectName(u"ButtonOk"_s);
    boutons->addWidget(annuler);
    boutons->addWidget(ok);
    principal->addLayout(boutons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(FGrille, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    // clicked comes from the user and not from setChecked, so code that changes the box must call
    // CheckBoxPortefeuilleClick itself. textChanged also fires on setText, and refilters at each
    // keystroke.
    connect(FPortefeuille, &QCheckBox::clicked, this,
            &TFormChoixDossierTransfertCompta::CheckBoxPortefeuilleClick);
    connect(FRecherche, &QLineEdit::textChanged, this,
            &TFormChoixDossierTransfertCompta::CheckBoxPortefeuilleClick);
}

int TFormChoixDossierTransfertCompta::AfficherFeuille(const TListe &ListeComplete,
                                                      const TListe &ListePortefeuille, QString &AdrIdChoisi,
                                                      QWidget *Parent)
{
    AdrIdChoisi.clear();
    TFormChoixDossierTransfertCompta f(Parent);
    f.Preparer(ListeComplete, ListePortefeuille);
    const int r = f.exec();
    AdrIdChoisi = r == QDialog::Accepted ? f.IdChoisi() : u"0"_s;
    return r;
}

// Keeps copies of both lists, because the grid is refilled from them each time the box or the
// search text changes. Call it before exec, otherwise the window opens with no dossier.
void TFormChoixDossierTransfertCompta::Preparer(const TListe &ListeComplete, const TListe &ListePortefeuille)
{
    FListeComplete = ListeComplete;
    FListePortefeuille = ListePortefeuille;
    CheckBoxPortefeuilleClick();
}

void TFormChoixDossierTransfertCompta::CheckBoxPortefeuilleClick()
{
    RemplirGrille(FPortefeuille->isChecked() ? FListePortefeuille : FListeComplete);
}

void TFormChoixDossierTransfertCompta::RemplirGrille(const TListe &Liste)
{
    FGrille->clearContents();
    FGrille->setRowCount(0);
    FGrille->setHorizontalHeaderLabels({QString(), u"ID"_s, u"Code"_s, u"Libellé"_s});
    const QString recherche = FRecherche->text();
    int plusLong = 0;
    for (const NET::QELVeyClientCOM::TypeIDossier &d : Liste) {
        if (d.CodeCompta.isEmpty())
            continue;
        // Each field is tested alone for a part of the text, whatever the case. With Nom "ALPHA"
        // and Prenom "Beta", "pha" keeps the dossier but "alpha beta" drops it, since no single
        // field holds both words.
        if (!recherche.isEmpty() && !d.Code.contains(recherche, Qt::CaseInsensitive) &&
            !d.Nom.contains(recherche, Qt::CaseInsensitive) &&
            !d.Prenom.contains(recherche, Qt::CaseInsensitive))
            continue;
        const int ligne = FGrille->rowCount();
        FGrille->insertRow(ligne);
        const QString libelle = (d.Nom + u' ' + d.Prenom).trimmed();
        FGrille->setItem(ligne, cId, new QTableWidgetItem(d.AdrId));
        FGrille->setItem(ligne, cCode, new QTableWidgetItem(d.Code));
        FGrille->setItem(ligne, cLibelle, new QTableWidgetItem(libelle));
        plusLong = std::max<int>(plusLong, int(libelle.size()));
    }
    FGrille->setColumnHidden(cId, true);
    FGrille->setColumnWidth(cCode, std::max(FGrille->horizontalHeader()->defaultSectionSize(), 7 * plusLong));
    // One data row at least, empty when no dossier was written.
    if (FGrille->rowCount() == 0)
        FGrille->setRowCount(1);
    // The first row is preselected, so Ok without a click returns the first dossier. The cell is
    // taken in cCode because cId is hidden.
    FGrille->setCurrentCell(0, cCode);
}

// The blank row shown for an empty result has no items, so item() gives null there and the id
// comes back empty, even though the dialog may have been accepted.
QString TFormChoixDossierTransfertCompta::IdChoisi() const
{
    const int ligne = FGrille->currentRow();
    const QTableWidgetItem *item = ligne >= 0 ? FGrille->item(ligne, cId) : nullptr;
    return item ? item->text() : QString();
}
