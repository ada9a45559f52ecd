/*
 * Shows a flat list of filing nodes as a tree, with an optional list of dossiers above it, and
 * returns what the user picked. The constructor links the nodes by their parent identifiers and
 * keeps OK enabled only while a node is current. ChoisirClassement runs the dialog and reads Choix
 * once it is accepted. The identifier 0 stands for no node throughout.
 */
#include "suite/client/DialoguePlanClassement.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDialoguePlanClassement::TDialoguePlanClassement(const QList<TNoeudClassement> &Noeuds, qint64 Initial,
                                                 const QStringList &Dossiers, const QString &DossierInitial,
                                                 QWidget *Parent)
    : QDialog(Parent)
    , FArbre(new QTreeWidget(this))
    , FDossiers(new QComboBox(this))
{
    setObjectName(u"TDialoguePlanClassement"_s);
    setWindowTitle(u"Classement du document"_s);
    auto *disposition = new QVBoxLayout(this);
    FDossiers->setObjectName(u"Dossiers"_s);
    FDossiers->addItems(Dossiers);
    // The combo box is not editable: an initial dossier missing from the list leaves the first
    // entry selected.
    FDossiers->setCurrentText(DossierInitial);
    auto *libelleDossier = new QLabel(u"Dossier :"_s, this);
    // With no dossier to choose from, the label and the list are hidden, and Choix then gives an
    // empty dossier.
    libelleDossier->setVisible(!Dossiers.isEmpty());
    FDossiers->setVisible(!Dossiers.isEmpty());
    disposition->addWidget(libelleDossier);
    disposition->addWidget(FDossiers);
    FArbre->setObjectName(u"Arbre"_s);
    FArbre->setHeaderLabel(u"Plan de classement"_s);
    disposition->addWidget(FArbre);
    // Nodes under their parents; a node whose parent is unknown stands at the top.
    QHash<qint64, QTreeWidgetItem *> elements;
    // All the items are made before any is linked, since a child may come before its parent in the
    // list. With node 5 under 2 listed before node 2 under 0, the second loop finds item 2 for
    // node 5, and finds nothing for 0, so node 2 goes to the top.
    for (const TNoeudClassement &noeud : Noeuds) {
        auto *element = new QTreeWidgetItem(QStringList{noeud.Libelle});
        element->setData(0, Qt::UserRole, noeud.Id);
        elements.insert(noeud.Id, element);
    }
    for (const TNoeudClassement &noeud : Noeuds) {
        QTreeWidgetItem *parent = elements.value(noeud.ParentId);
        // A node given as its own parent goes to the top as well, as an item cannot be its own
        // child.
        if (parent && noeud.ParentId != noeud.Id)
            parent->addChild(elements.value(noeud.Id));
        else
            FArbre->addTopLevelItem(elements.value(noeud.Id));
    }
    FArbre->expandAll();
    if (QTreeWidgetItem *initial = elements.value(Initial))
        FArbre->setCurrentItem(initial);
    auto *boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    disposition->addWidget(boutons);
    QPushButton *ok = boutons->button(QDialogButtonBox::Ok);
    // The initial node was selected before the signal below is connected, so the button's first
    // state has to be set here.
    ok->setEnabled(FArbre->currentItem() != nullptr);
    connect(FArbre, &QTreeWidget::currentItemChanged, ok,
            [ok](QTreeWidgetItem *Courant) { ok->setEnabled(Courant != nullptr); });
    connect(FArbre, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TChoixClassement TDialoguePlanClassement::Choix() const
{
    const QTreeWidgetItem *courant = FArbre->currentItem();
    // The identifier comes from the user data stored on the item, not from its label, which two
    // nodes may share.
    return {courant ? courant->data(0, Qt::UserRole).toLongLong() : 0,
            FDossiers->count() > 0 ? FDossiers->currentText() : QString()};
}

std::optional<TChoixClassement> ChoisirClassement(const QList<TNoeudClassement> &Noeuds, qint64 Initial,
                                                  const QStringList &Dossiers, const QString &DossierInitial)
{
    TDialoguePlanClassement dialogue(Noeuds, Initial, Dossiers, DossierInitial);
    // Checked again after acceptance: a node whose identifier is 0 would enable OK but counts as
    // no choice.
    if (dialogue.exec() != QDialog::Accepted || dialogue.Choix().Noeud == 0)
        return std::nullopt;
    return dialogue.Choix();
}
