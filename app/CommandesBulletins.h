#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

class QAction;
class QWidget;
class TFrameSuperviseurDossier;
class TFormPrevisuBulletin;
struct TContexteEditionBulletin;
struct TContexteModeles;

// The dashboard's payslip commands on the employees grid's row: view (the payslip group preview, one
// group per contract with its simplified and/or detailed payslips), mark seen or not seen, recalculate,
// validate, devalidate and reopen the input, for a contract row (its contract chain) or an establishment
// header row (every payslip of the establishment), in the displayed period.
namespace CommandesBulletins {

void Brancher(TFrameSuperviseurDossier &Vue);

// The group preview of the payslips of the establishment and contract (0: the whole establishment),
// shown without waiting and freed when closed; nullptr when the period has no payslip for them. With a
// FichierPDF, the first payslip document is also written there.
// The payslips come by name when TypeDeTri is not 0, else by code; SurValidation is called after each
// validation made from the preview.
TFormPrevisuBulletin *VisualiserBulletins(TFrameSuperviseurDossier &Vue, qint64 EtaId, qint64 CttId,
                                          const QString &FichierPDF = QString(), int TypeDeTri = 1,
                                          std::function<void()> SurValidation = {});

// The group preview of the contract's documents of the period on its first leaving document (work
// certificate or final settlement), shown without waiting and freed when closed, that document also
// written to FichierPDF when given; nullptr when the contract does not leave in that period.
TFormPrevisuBulletin *VisualiserDocumentSortie(const QString &CodeDossier, int IdAdresse, qint64 EtaId,
                                               qint64 CttId, const QString &Periode,
                                               const QString &FichierPDF = QString());

// The payslip lifecycle's bases and store for the dossier, as the program reaches them.
TContexteModeles ContexteCycle(const QString &CodeDossier);
// The same with what a production of the dossier's payslips reads besides (common base, pictures
// folder, the dossier's address).
TContexteEditionBulletin Contexte(const QString &CodeDossier);

} // namespace CommandesBulletins

// The employees grid's payslip entries (their captions and visibility set for the row the menu opens
// on), Alt+V and Alt+D in the grid, "Valider un établissement..." (Ctrl+Alt+F3 on the dashboard) and the
// grid's view and validate icons. Every command reloads both grids once done.
class TCommandesBulletins : public QObject
{
    Q_OBJECT
public:
    explicit TCommandesBulletins(TFrameSuperviseurDossier &Vue);

    QAction *MenuItemVisualiserBulletin;
    QAction *MenuItemBulletinVu;
    QAction *MenuItemBulletinNonVu;
    QAction *MenuItemRecalculerBulletin;
    QAction *MenuItemValidation;
    QAction *MenuItemDevaliderBulletin;
    QAction *MenuItemRouvrirSaisie;
    QAction *ActionValiderEtablissement;

    // The entries' captions and visibility for grid row Ligne.
    void PreparerMenu(int Ligne);
    void VisualiserBulletins();
    void MarquerVu(bool Vu);
    void Valider();
    // Asks "Voulez-vous valider les bulletins de l'établissement Nom ?" first (the grid's row and icon
    // give its title); without a name (the establishment picked in "Valider un établissement...") it
    // validates at once.
    void ValiderBulletinsEtablissement(qint64 IdEtab, const QString &Nom);
    void ValiderUnEtablissement();
    void Devalider();
    void Recalculer();
    void RouvrirSaisie();

    // What the commands reach, the program's own by default; a contract id of 0 means the whole
    // establishment.
    struct TOperations
    {
        // The validation dates of the establishment's rows in the period (empty text: not validated).
        std::function<QStringList(qint64 Etab)> DatesValidationEtab;
        // The dossier's current period, and whether the period after the displayed one has payslips.
        std::function<QString()> PeriodeEnCours;
        std::function<bool(const QString &PeriodeSuivante)> BulletinsPeriodeSuivante;
        // The payslip preview in the grid's order (TypeDeTri 0: by code, else by name), SurValidation
        // called after each validation made from it; false when there was nothing to show.
        std::function<bool(qint64 Etab, qint64 Ctt, int TypeDeTri, std::function<void()> SurValidation)>
            Visualiser;
        std::function<void(qint64 Etab, qint64 Ctt, bool Vu)> Marquer;
        std::function<bool(qint64 Etab)> BloquerDsn;
        // Asked before a validation (Ctt 0: the establishment's): whether an accepted monthly DSN the
        // validation would replace is to be replaced, the user asked; false when there is none.
        std::function<bool(qint64 Etab, qint64 Ctt)> ConfirmerRemplacementDsn;
        // What the user is to be told once it is over: payslips left out and why, a DSN left as it is.
        std::function<QString(qint64 Etab, qint64 Ctt, bool DsdBloquer, bool RemplacerDsnAcceptee)> Valider;
        // The DSN warnings and confirmation before a devalidation; false stops it.
        std::function<bool(qint64 Etab, qint64 Ctt, const QString &Nom)> ControlerDsn;
        std::function<void(qint64 Etab, qint64 Ctt)> Devalider;
        std::function<void(qint64 Etab, qint64 Ctt)> Recalculer;
        std::function<void(qint64 Etab, qint64 Ctt)> Invalider;
        // The establishment the user picks in the chooser, none when cancelled.
        std::function<std::optional<qint64>()> ChoisirEtablissement;
        // Whether the establishment has a monthly DSN tracking record of the displayed period, and its
        // making (calculation asked, as a validation does).
        std::function<bool(qint64 Etab)> DsnMensuellePresente;
        std::function<void(qint64 Etab, bool DsdBloquer)> CreerDsnMensuelle;
    } Operations;

    // After a validation of the establishment's payslips (from the grid or the preview): the monthly
    // declaration that a payslip's devalidation removed in this session is made again once the
    // establishment has as many validated payslips as before it, unless the validation made it.
    void RetablirDsnMensuelle(qint64 Etab);
    // A validation of the contract (Ctt 0: of the establishment) behind the wait window, its report
    // shown after.
    void ValiderAvecAttente(qint64 Etab, qint64 Ctt, const QString &Titre, const QString &Libelle);

private:
    struct TLigne
    {
        int Ligne = 0;
        bool Contrat = false; // ID above 0
        qint64 Etab = 0;
        qint64 Ctt = 0;
        QString Nom;
    };
    TLigne LigneCourante() const;
    QString Cellule(const QString &Colonne, int Ligne) const;
    // Runs a command; what it raises is shown and the grids reload all the same.
    void Executer(const std::function<void()> &Action);

    // Per payslip of the establishment in the displayed period (by contract), whether it is validated.
    QList<bool> BulletinsValides(qint64 Etab) const;

    TFrameSuperviseurDossier &FVue;
    // By period and establishment, the monthly declarations a payslip's devalidation removed, with which
    // of the establishment's payslips were validated just before it.
    QHash<QPair<QString, qint64>, QList<bool>> FDsnARetablir;
};
