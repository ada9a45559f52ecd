#pragma once

#include "bridge/client/wrappers/DialogueVeyClientType.h"
#include "paytools/ihm/PlanComptable.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "ui/windows/QELForm.h"

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TAttente;
class TContexte;
class TQELDbGrid;
class TQELPaieDossier;

// "Paramétrage OD" of a dossier: the default journals, the account length, per establishment the
// accounting dossier and journals that receive its entries, and the chart of accounts with the labels
// the dossier gives its accounts over the cabinet's and the common ones, and which accounts are split
// per employee (with the suffix rule of "Ventilation par salarié...").
//
// Labels are inherited on three levels (common chart, cabinet chart, dossier chart); a level stores a
// label only where it differs from the level below, an empty label meaning "inherited".
class TFormParametreComptableDossier : public TQELForm
{
    Q_OBJECT

public:
    using TListe = NET::QELVeyClientCOM::TArrayOfIDossier;
    enum TTypeTri { AUCUN_TRI, TRI_ASC, TRI_DESC };

    TFormParametreComptableDossier(TQELPaieDatabase &BaseCommun, TQELPaieDatabase &BaseCabinet,
                                   QWidget *Parent = nullptr);
    ~TFormParametreComptableDossier() override;

    // The modal result; Preparer and DoShow, then the dialog shown.
    int AfficherFeuille(TQELPaieDossier *Dossier, const QString &AdrCode);
    // The dossier and the client component's dossier lists, the first page selected.
    void Preparer(TQELPaieDossier *Dossier, const QString &AdrCode);
    // Opens everything and loads the chart; raises "Le code dossier doit être renseigné" without dossier.
    void DoShow();
    void DoClose();
    void AttentePlcSurTraitement(TAttente *Sender);
    void PageControlChange();
    void EditLgCompteExit();
    void EditJnlODExit();
    void EditJnlVirExit();
    void DBGridParamEtabEditButtonClick();
    void CBoutonListeVentilationClick();
    void MenuItemReprendreValeurClick();
    void QELDbGridPlcTitleClick(int Colonne);
    void AppliquerFiltre();
    void ReinitialiserTri();
    QString LibelleDossierCompta(const QString &Id) const;
    // "Vrai"/"Faux" when the common account allows the split (bits of Masque), else empty (null).
    static QString TexteVentilation(int Masque, int AutoriseCommun, const int *Champ);

    int LongueurDeCompte() const { return FLongueurDeCompte; }
    TDataSet &kbmMemTablePlc() { return FTable; }
    TDataSet &QELTableParamEtab() { return FEtabs; }
    TQELDbGrid *QELDbGridPlc() const { return FGrillePlc; }
    TQELDbGrid *QELDbGridParamEtab() const { return FGrilleEtabs; }
    QTabWidget *PageControl() const { return FPages; }
    QLineEdit *EditLgCompte() const { return FLgCompte; }
    QLineEdit *EditJnlOD() const { return FJnlOD; }
    QLineEdit *EditJnlVir() const { return FJnlVir; }
    QLineEdit *AdvEditFiltreLibelle() const { return FFiltreLibelle; }
    QLineEdit *AdvEditFiltreCompte() const { return FFiltreCompte; }
    QFrame *PanelErreurLgCompte() const { return FPanelErreur; }
    QLabel *LabelErreurLgCompte() const { return FLabelErreur; }
    TContexte *ContexteLgCompte() const { return FContexteLg; }
    QPushButton *CBoutonListeVentilation() const { return FVentilation; }
    QMenu *PopupMenuReprendre() const { return FMenu; }

    // What the dialog asks the client component: the account length of the accounting dossier
    // (negative when unknown, with the reason), the user's production portfolio and the dossiers the
    // user manages.
    std::function<int(const QString &AdrCode, QString &Erreur)> LongueurCompteCompta;
    std::function<TListe()> Portefeuille;
    std::function<TListe()> DossiersGestion;
    // The choice of an accounting dossier and the split setting; by default their dialogs.
    std::function<int(const TListe &Complete, const TListe &Portefeuille, QString &AdrId)> ChoisirDossier;
    std::function<int(const QString &AdrCode, int LgCompte, QString &Parametre)> ChoisirVentilation;

protected:
    void done(int Resultat) override;

private:
    void AvantEnregistrementPlc();
    void ApresEnregistrementPlc();
    void ApresEnregistrementEtab();
    bool FiltrerPlc();

    TQELPaieDatabase &FBaseCommun;
    TQELPaieDatabase &FBaseCabinet;
    TQELPaieDossier *FDossier = nullptr;
    QString FAdrCode;
    int FLongueurDeCompte = 0;
    QString FPlcCodeEncours;
    TListe FListePortefeuille;
    TListe FListeComplete;
    std::pair<QString, TTypeTri> FTri{QString(), AUCUN_TRI};
    PlanComptable::TPlan FCommun;
    PlanComptable::TPlan FCabinet;
    PlanComptable::TPlan FPlanDossier;
    bool FChargement = false;

    TDataSet FTable;
    TDataSource FSource;
    TDataSet FEtabs;
    TDataSource FSourceEtabs;
    QTabWidget *FPages;
    QLineEdit *FLgCompte;
    QLineEdit *FJnlOD;
    QLineEdit *FJnlVir;
    QLineEdit *FFiltreLibelle;
    QLineEdit *FFiltreCompte;
    QFrame *FPanelErreur;
    QLabel *FLabelErreur;
    TContexte *FContexteLg;
    TQELDbGrid *FGrilleEtabs;
    TQELDbGrid *FGrillePlc;
    QPushButton *FVentilation;
    QMenu *FMenu;
};
