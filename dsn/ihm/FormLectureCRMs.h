#pragma once

#include "ui/forms/FicheBDD.h"

#include <QList>

class TCRMBase;
class QGroupBox;
class QSplitter;
class QTableWidget;

// "Lecture des CRMs": the return reports of one DSN in a grid, the current one shown below by the
// frame of its kind.
class TFormLectureCRMs : public TFicheBDD
{
    Q_OBJECT

public:
    explicit TFormLectureCRMs(QWidget *Owner);
    ~TFormLectureCRMs() override;

    // 3 without showing when the list is empty; otherwise shows the list (not owned) under Titre
    // and returns the modal result.
    int Afficher(const QList<TCRMBase *> &ListeCRMs, const QString &Titre);
    // The grid filled from the list, the first report shown; Afficher's first step, without the modal loop.
    void Lier(const QList<TCRMBase *> &ListeCRMs);

    QTableWidget *AdvStringGridCRMs() const { return FGrille; }
    QWidget *AdvPanelCRM() const { return FPanelCRM; }
    TCRMBase *CRMCourant() const { return FCRMCourant; }

protected:
    bool eventFilter(QObject *Objet, QEvent *Evenement) override;
    void showEvent(QShowEvent *Evenement) override;

private:
    void ChangerCourant(int Ligne);

    QWidget *FPanelTop;
    QGroupBox *FGroupe;
    QTableWidget *FGrille;
    QSplitter *FSplitter;
    QWidget *FPanelCRM;
    QList<TCRMBase *> FListe;
    TCRMBase *FCRMCourant = nullptr;
};
