#pragma once

#include "suite/client/StockDocuments.h"

#include <QDialog>

class QComboBox;
class QTreeWidget;

// The component's dialog of the manual filing: the filing tree, a node to choose in it, and the
// dossier to file into when another dossier may be chosen.
class TDialoguePlanClassement : public QDialog
{
    Q_OBJECT
public:
    TDialoguePlanClassement(const QList<TNoeudClassement> &Noeuds, qint64 Initial,
                            const QStringList &Dossiers, const QString &DossierInitial,
                            QWidget *Parent = nullptr);

    // The chosen node (0 when none) and dossier.
    TChoixClassement Choix() const;

private:
    QTreeWidget *FArbre;
    QComboBox *FDossiers;
};

// Shows the dialog modally; none when the user gives up or chooses no node.
std::optional<TChoixClassement> ChoisirClassement(const QList<TNoeudClassement> &Noeuds, qint64 Initial,
                                                  const QStringList &Dossiers, const QString &DossierInitial);
