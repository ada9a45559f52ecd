#pragma once

#include "app/suivi/CommandesDsn.h"
#include "core/EntDSD.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class TFrameSuperviseurDossier;

// The dashboard's DSN commands on the DSN grid's tracking records (open, validate, cancel the
// validation, force the state, return reports, save the file, delete, cancel a seeding declaration),
// the seeding declarations' validation of the filter bar, and the calculation of an establishment's
// monthly DSN and of a contract's single end-of-contract DSN from the employees grid. Made for a
// dashboard, whose child it becomes.
class TCommandesDsnTableauBord : public QObject
{
    Q_OBJECT
public:
    explicit TCommandesDsnTableauBord(TFrameSuperviseurDossier &Frame);

    // The DSN grid's context menu, in this order: open, validate, cancel validation, modify state, read
    // return reports, save file, delete, cancel declaration.
    QMenu *PopupMenuDSN = nullptr;
    QAction *ActionOuvrirDSN = nullptr;
    QAction *ActionValiderDSN = nullptr;
    QAction *ActionAnnulerValidationDSN = nullptr;
    QAction *ActionModifierEtatDecl = nullptr;
    QAction *ActionLectureCRMs = nullptr;
    QAction *ActionEnregistrerDSN = nullptr;
    QAction *ActionSupprimerDSN = nullptr;
    QAction *ActionAnnulerDecl = nullptr;
    // The employees grid's DSN entries, in the dashboard's employees menu.
    QAction *ActionCalculerDSN = nullptr;
    QAction *ActionCalculerFCT = nullptr;

    // Enables the menu's entries for row Ligne and makes it the current row; false (nothing changed)
    // for the title row or a row without record.
    bool PreparerMenuDsn(int Ligne);
    // The restore lock read, the entries prepared, the menu shown at the mouse.
    void MenuContextuelDsn(int Ligne);
    // Shows and enables the DSN entries of the employees grid's menu for row Ligne (the dashboard has
    // read the restore lock and made it the current row).
    void PreparerMenuSalaries(int Ligne);

    void OuvrirDsnLigne(int Ligne);
    void AfficherDSN(qint64 IdDsd, qint64 IdDsn, qint64 IdEtab);
    void ValiderDsnCourante();
    void AnnulerValidationDsnCourante();
    void ModifierEtatDeclaration(int Ligne);
    void AfficherCompteRendus(qint64 IdDsd, const QString &Libelle);
    void EnregistrerDsnCourante();
    // The generated file of row Ligne's declaration as the dossier's store holds it. The production
    // writes the file where the installation keeps them and names it in the record's comment, but
    // files nothing (the store is the signed-in collaborator's): a file it generated that the store
    // does not hold, or holds in an earlier version, is filed first. Raises, in the user's words, when
    // neither the store nor the generation's folder has it.
    QString FichierDsnClasse(int Ligne);
    // The generated file a record's comment names, when it is this declaration's own (its name
    // "DSN_..._<IdDsn>_<yyyymm>.dsn", a plain file): empty otherwise.
    static QString FichierGenere(const QString &Commentaire, qint64 IdDsn);
    // Logs and raises again what fails.
    void SupprimerDsnCourante();
    void AnnulerDeclCourante();
    void GenererDsnAmorcage();
    // Row Ligne of the employees grid: an establishment header row, a contract row.
    void CalculerDsnEtablissement(int Ligne);
    void CalculerFctContrat(int Ligne);

    // What the commands ask of the client component and of the user; by default the program's front
    // end, dialogs and message box (tests replace them).
    std::function<bool(const QString &CodeDossier)> RestaurationEnCours;
    std::function<TDsdEtat(TDsdEtat Etat)> ChoisirEtat;
    std::function<bool(const QString &AdrId)> EstConnecterTeledeclaration;
    std::function<void(const QString &CodeDossier, qint64 IdDsn)> DeplacerFichierDsnDansHistoDepot;
    std::function<QString(const QString &CodeDossier, qint64 IdDsn)> RecupererDSN;
    // Files a generated DSN file in the dossier's store, node "DSN à déposer", under its DSN_ID.
    std::function<void(const QString &CodeDossier, qint64 IdDsn, const QString &Periode,
                       const QString &Fichier)>
        ClasserDsn;
    // The file name the user saves to, empty when cancelled.
    std::function<QString(const QString &Propose)> DemanderFichier;
    std::function<void(qint64 IdDsd, const QString &Libelle)> LectureCRMs;
    // Whether the head office's monthly DSN waits for the other establishments (payslip module).
    std::function<bool(const QString &CodeDossier, const QString &Periode, qint64 IdEtab, qint64 AdrId)>
        BloquerDSNEtab;
    std::function<QString(const QString &CodeDossier)> SchemaDsn;
    std::function<void(const QString &Message)> Informer;

private:
    void Executer(const std::function<void()> &Action);
    qint64 Cellule(const QString &Colonne, int Ligne) const;
    int LigneCourante() const;
    QString Periode() const;
    void RechargerEtatEtDsn();

    TFrameSuperviseurDossier &FFrame;
};
