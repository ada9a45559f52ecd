#pragma once

#include "ui/windows/QELForm.h"

#include <QList>

class QTreeWidget;
class QTreeWidgetItem;
class TXPBitBtn;

// Shows a tree of nodes for reading: nothing is chosen.
class TFormArborescence : public TQELForm
{
    Q_OBJECT

public:
    explicit TFormArborescence(QWidget *Parent = nullptr);

    // Copies the nodes (with their children and pictures) into the tree.
    void Remplir(const QList<const QTreeWidgetItem *> &Arborescence);
    // A window titled Titre over a copy of the nodes; the modal result.
    static int AfficherFeuille(const QList<const QTreeWidgetItem *> &Arborescence, const QString &Titre);

    QTreeWidget *TreeView = nullptr;
    TXPBitBtn *BoutonOk = nullptr;
};
