#pragma once

#include "app/documents/PlanClassementFonction.h"

#include <QDialog>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableWidget;
class TQELPaieDatabase;

// The cabinet's filing plans and document masks per function. Every showing reloads the grid from the
// bases; the choices are written back whenever the window closes. When the bases refuse them the
// window closes all the same, after an error message naming the functions whose changes were lost.
class TFormParamPlanClassementFonction : public QDialog
{
    Q_OBJECT

public:
    enum { FColARBOGED_ID, FColFONCTION, FColLIBELLE, FColMASQUE, FColPLAN_DE_CLASSEMENT };

    TFormParamPlanClassementFonction(TQELPaieDatabase &Commun, TQELPaieDatabase &Superviseur,
                                     QWidget *Parent = nullptr);

    // The document store's plan chooser: true with the chosen node's id as text and its label. Without
    // one, "Ajouter..." says that the choice is not available.
    std::function<bool(QString &Cle, QString &Valeur)> SurDemanderPlanDeClassement;
    // The mask dialog: the new mask, empty when the user gave up. By default TFormChoixMasqueDocument.
    std::function<QString(const QString &Fonction, const QString &Masque)> SurDemanderMasque;
    // A Yes/No question; by default the program's message box.
    std::function<bool(const QString &Question)> SurConfirmer;

    static QString MessageSansChoixPlan()
    {
        return QStringLiteral("Le choix du plan de classement n'est pas disponible.");
    }

    // Empties the copy buffer, shows every function, loads the grid and shows the window modally.
    int AfficherFeuille();
    // Loads the grid without showing the window.
    void Charger();
    // The grid's rows, hidden ones included.
    QList<TLignePlanClassement> Lignes() const;
    // Writes the rows back (what closing the window does).
    void Ecrire();
    // What follows the error when closing could not write everything: "Les modifications suivantes
    // n'ont pas été enregistrées : " and one line per function changed since the loading whose line the
    // bases did not take (from index NonEcrites of Lignes() on); empty when no change was lost.
    QString ModificationsPerdues(qsizetype NonEcrites) const;

    // The pop-up menu's commands, on the selected row.
    void AjouterPlanDeClassement();
    void SupprimerPlanDeClassement();
    void CopierPlanDeClassement();
    void CollerPlanDeClassement();
    void ModifierMasque();
    void ReinitialiserMasque();
    // Prepares the pop-up menu for the selected row; false when the grid has no row.
    bool PreparerMenu();

    void Filtrer();

    QTableWidget *Grille = nullptr;
    QLineEdit *EditChercher = nullptr;
    QRadioButton *RadioButtonTousPlan = nullptr;
    QRadioButton *RadioButtonAvecPlan = nullptr;
    QRadioButton *RadioButtonSansPlan = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *AjoutPlanDeClassement = nullptr;
    QAction *SupprimerPlan = nullptr;

    void done(int Resultat) override;

private:
    void Ecrire(qsizetype &Ecrites);
    int LigneCourante() const;
    void EcrireLigne(int Ligne, const TLignePlanClassement &Valeur);
    TLignePlanClassement Ligne(int Ligne) const;

    TQELPaieDatabase &FCommun;
    TQELPaieDatabase &FSuperviseur;
    // The rows as the bases gave them, to name the changes a failed write loses.
    QList<TLignePlanClassement> FLignesChargees;
    QString FPlanClassmentCopier;
    qint64 FArbogedIdCopier = -1;
};
