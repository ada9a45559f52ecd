#pragma once

#include "app/windows/GrilleSuperviseur.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class TDataSet;
class TQELDataBase;
class TQELQuery;

// A DSN tracking record as the DSN grid shows it (the tracking rules give its labels and codes).
struct TLigneSuiviDsn
{
    int Id = 0;
    int Etat = 0;
    int IdDsn = 0;
    int IdEtab = 0;
    int IdCtt = 0;
    int IdEvt = 0;
    // 0 to 8, from the record's nature code.
    int Nature = 0;
    QString Commentaire;
    bool Visualisee = false;
    QString LibNature;
    QString LibType;
    QString LibChamp;
    QString CodeChamp;
    QString CodeType;
};

// Which records the grid lists: the establishment (-1: all) and the natures' check boxes.
struct TFiltreDsn
{
    int Etablissement = -1;
    bool Mensuelle = true;
    bool FinContrat = true;
    bool Amorcage = true;
    bool ArretTravail = true;
    // Whether a record of that nature passes the check boxes; natures without a box always pass.
    bool NatureAffichee(int Nature) const;
};

// The lower grid of the dossier dashboard: one row per DSN tracking record of the period with its
// scope, read from the dossier's establishments, employees, contracts and events.
class TGrilleDsn : public TGrilleSuperviseur
{
    Q_OBJECT
public:
    enum TColonneDsn {
        cLibNature = 1,
        cLibEtabSalCtt,
        cIconeValid,
        cIconeEnvoi,
        cLibInfos,
        cID,
        cETAT,
        cDSN_ID,
        cETAB_ID,
        cCTT_ID,
        cEVTS_ID,
        cCHAMP,
        cTYPE,
        cNbColonnes
    };
    static const QString TexteSiege;

    explicit TGrilleDsn(QWidget *Parent = nullptr);
    ~TGrilleDsn() override;

    // "Tous" (-1) then each establishment "label (code)" with its id as the item's data.
    static void RemplirFiltreEtablissements(QComboBox *Combo, TDataSet &Etablissements);

    // The dossier base the scope labels are read from.
    void SetBase(TQELDataBase *Base) { FBase = Base; }
    // The tracking rules the grid calls on: whether a record was viewed, the payments summary of a
    // calculated record, whether a work-stoppage declaration still matches its event.
    std::function<bool(int Id)> EstVisualisee;
    std::function<void(int Id)> AjouterSyntheseVersements;
    // Whether a sick-leave declaration still matches its payroll event (Evenement: the event's row).
    std::function<bool(const TLigneSuiviDsn &, const TDataSet &Evenement)> VerifierArretTravail;

    // Loads the records that pass the filter. Ignored while a load is under way. A record whose
    // establishment, contract or employee is missing stops the load with its message (Exception);
    // the rows added so far stay.
    void Charger(const QList<TLigneSuiviDsn> &Suivis, const TFiltreDsn &Filtre);
    bool ChargementEnCours() const { return FChargement; }
    // Whether the row's establishment is the company's (read by its id).
    bool EtablissementSiege(int ARow);

    static int IconeValidation(int Etat, bool Visualisee);
    // The tracking comment as the "Informations" column shows it: the files a generation wrote (their
    // full paths in the record, which the production keeps) named by their file names, as the user
    // finds them in the document store, not by a folder of the machine that wrote them.
    static QString InformationsAffichees(const QString &Commentaire);
    static int IconeEnvoi(int Etat);
    QString Hint(int ACol, int ARow) const override;
    bool CurseurMain(int ACol, int ARow) const override;

    // The comment window of a row: its key (the DSN id), its text and its title.
    std::function<void(const QString &Cle, const QString &Texte, const QString &Titre)> SurInformations;
    // The balloon over a secondary establishment's declaration of a multi-establishment dossier.
    std::function<void(const QString &Texte)> SurInformationSiege;
    // A double click on the "Calcul" cell of a data row.
    std::function<void(int ARow)> SurOuvrirDeclaration;

private:
    // The dossier's establishments, employees, contracts and events, read for a load's labels once a
    // record is to be labelled, and released at its end: a dashboard left open holds none of their
    // records.
    void ChargerTables();
    void LibererTables();
    // The scope label of a record (the rule of its nature), during a load; raises Exception on a
    // missing reference. Commentaire receives the work-stoppage warning when it applies.
    QString LibelleChamp(const TLigneSuiviDsn &R, QString &Commentaire);
    void Clic(int ACol, int ARow);
    void OuvrirInformations(int ARow);
    TLigneGrille Ligne(const TLigneSuiviDsn &R, const QString &Libelle, const QString &Commentaire);

    TQELDataBase *FBase = nullptr;
    bool FChargement = false;
    std::unique_ptr<TQELQuery> FEtablissements, FSalaries, FContrats, FEvenements;
    QHash<int, int> FIndexEtab, FIndexSal, FIndexCtt, FIndexEvt;
    QHash<int, bool> FVisualisees;
};
