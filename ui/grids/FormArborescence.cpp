/*
 * Shows a copied tree in a modal window with a single Ok button. AfficherFeuille builds the window
 * on the stack, fills it through Remplir, centres it on the primary screen and blocks until it
 * closes.
 */
#include "ui/grids/FormArborescence.h"

#include "ui/buttons/XPBitBtn.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormArborescence::TFormArborescence(QWidget *Parent)
    : TQELForm(Parent, Qt::Dialog)
{
    auto *disposition = new QVBoxLayout(this);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(u"TreeView"_s);
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection stays visible when the tree loses the focus.
    QPalette palette = TreeView->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    TreeView->setPalette(palette);
    disposition->addWidget(TreeView, 1);
    auto *bas = new QHBoxLayout;
    bas->addStretch();
    BoutonOk = new TXPBitBtn(u"&Ok"_s, this);
    BoutonOk->setDefault(true);
    bas->addWidget(BoutonOk);
    disposition->addLayout(bas);
    resize(400, 420);
    connect(BoutonOk, &QPushButton::clicked, this, &QDialog::accept);
}

// Replaces the previous content. clone copies a node with its whole subtree and the tree owns the
// copy, so the caller keeps its own nodes and may free them afterwards. Null entries are skipped.
void TFormArborescence::Remplir(const QList<const QTreeWidgetItem *> &Arborescence)
{
    TreeView->clear();
    for (const QTreeWidgetItem *noeud : Arborescence)
        if (noeud)
            TreeView->addTopLevelItem(noeud->clone());
}

int TFormArborescence::AfficherFeuille(const QList<const QTreeWidgetItem *> &Arborescence,
                                       const QString &Titre)
{
    TFormArborescence fenetre(QApplication::activeWindow());
    fenetre.setWindowTitle(Titre);
    fenetre.Remplir(Arborescence);
    // The window is not shown yet, but rect() already has the 400 by 420 set in the constructor,
    // so its corner is placed 199 left of and 209 above the centre of the available area.
    if (const QScreen *ecran = QApplication::primaryScreen())
        fenetre.move(ecran->availableGeometry().center() - fenetre.rect().center());
    return fenetre.exec();
}
