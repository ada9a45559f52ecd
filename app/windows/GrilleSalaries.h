#pragma once

#include "app/windows/GrilleSuperviseur.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class TDataSet;
class TQELDataBase;
class TQELQuery;
class TRegistreIni;

// The remembered state of an establishment node: its row as if every node were expanded.
struct TEtatNoeudsGrille
{
    int Ligne = 0;
    bool Etendu = true;
};

// What the employees grid is loaded with, besides the dossier base.
struct TContexteSalaries
{
    // The displayed period, "YYYYMM".
    QString Periode;
    // The displayed period is the dossier's current period.
    bool PeriodeEnCours = false;
    // The contracts whose contract document the document store holds.
    QSet<int> ContratsGeneres;
};

// The upper grid of the dossier dashboard: one header row per establishment and, below it, one row
// per employment contract of the period with the state of its payslip. Contracts that continue the
// contract of the row above (CTT_I_ACT_PREC) are merged into that row.
class TGrilleSalaries : public TGrilleSuperviseur
{
    Q_OBJECT
public:
    enum TColonneSalarie {
        cMATRICULE = 1,
        cSALARIE,
        cEMPLOI,
        cDATE_ENTREE,
        cDATE_SORTIE,
        cCALCUL_BUL,
        cVOIR_BUL,
        cVALID_BUL,
        cGENER_VIR,
        cINFORMATIONS,
        cCTT_ID,
        cBUL_ID,
        cETA_ID,
        cBUL_ETAT,
        cID,
        cBUL_VU,
        cSAL_ID,
        cNB_BUL,
        cRAPPELE,
        cETAT_CONTRAT,
        cNbColonnes
    };

    static const QString SectionRegistre;
    // The dashboard's image list: the theme icons by index.
    static const QStringList ImagesTableauBord;

    explicit TGrilleSalaries(QWidget *Parent = nullptr);

    // The payslip filter of the choice ("Tous", "En erreur", "Calculés", "Validés").
    static QString FiltreBulletins(const QString &Choix);
    static QString Requete(const QString &ChoixBulletins);
    // The period's contracts on the dossier base (opened query), the period bound as a value.
    static std::unique_ptr<TQELQuery> ChargerContrats(TQELDataBase &Base, const QString &Periode,
                                                      const QString &ChoixBulletins);
    // The establishments in key order (opened query).
    static std::unique_ptr<TQELQuery> ChargerEtablissements(TQELDataBase &Base);

    // Builds the rows from the contracts query and the establishments; shows them, restores the sort
    // and the remembered node states and keeps the current row: the same establishment header or
    // contract row where it is still shown (its place may have moved), else the row at its place.
    // SurRecharge is raised once the rows are shown.
    void Charger(TDataSet &Contrats, TDataSet &Etablissements, const TContexteSalaries &Contexte);
    std::function<void()> SurRecharge;
    // The row shown for an establishment's header (Id 0) or a contract's tracking id (Id above 0) in
    // the establishment; -1 when it is not shown.
    int LigneDe(qint64 Etab, qint64 Id) const;
    // The row's name as the user reads it: the employee on a contract row, the establishment's title on
    // its header row.
    QString Libelle(int ARow) const;
    bool AfficheDateEntree() const { return FAfficheDateEntree; }
    bool AfficheDateSortie() const { return FAfficheDateSortie; }

    // The first contract row (from the top) whose code, or else name, holds Texte; -1 when none.
    // The current row moves there.
    int RechercherSalarie(const QString &Texte);

    // The stored sort (applied once after the first load) and its writing after a sort click.
    void AfficherColonneTrie(const TRegistreIni &Registre);
    void EcrireTri(TRegistreIni &Registre) const;
    // The registry the sort clicks write to; none: not written.
    void SetRegistre(TRegistreIni *Registre) { FRegistre = Registre; }

    const QList<TEtatNoeudsGrille> &EtatNoeuds() const { return FEtatNoeuds; }
    // Toggles every node (the fixed corner cell's click).
    void BasculerNoeuds();

    bool TriAutorise(int ACol) const override;
    QString Hint(int ACol, int ARow) const override;
    bool CurseurMain(int ACol, int ARow) const override;
    TColor CouleurCellule(int ACol, int ARow) const override;

    // The commands behind the icons and the comments, for the dashboard.
    std::function<void(int ARow)> SurVoirBulletins;
    std::function<void(int ARow)> SurVirements;
    std::function<void(int ARow)> SurValiderEtablissement;
    // The comment window of a row: its key (the tracking id), its text and its title.
    std::function<void(const QString &Cle, const QString &Texte, const QString &Titre)> SurInformations;

protected:
    void DessinerSupplement(QPainter &Canvas, int ACol, int ARow, const QRect &ARect) override;

private:
    void Clic(int ACol, int ARow);
    void OuvrirInformations(int ARow);
    int LigneReelle(int IndexHaut) const;

    bool FAfficheDateEntree = false;
    bool FAfficheDateSortie = false;
    int FTag = 0;
    QList<TEtatNoeudsGrille> FEtatNoeuds;
    TRegistreIni *FRegistre = nullptr;
};
