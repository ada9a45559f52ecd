#pragma once

#include "dsn/cadres/FrameDsn.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTabWidget;
class TDeclarationContrat;
class TDonneesPreceDecl;
class TFormGestionLieuxTravail;
class TFrameModifContratDSN;

// One contract of a declaration: its block and its public-service, unemployment-insurance, risks and
// entertainment fields, its end, notice periods, other suspensions and previously declared data, its
// provident, complementary-retirement and wrongful affiliations, its arduousness, seniority and service
// lines, and its changes, one tab each as the declaration's nature and phase call for them, with the
// exclusion box and the workplace lists (the workplaces window manages them). Every control is named
// as the control results look for it.
class TFrameContrat : public TFrameDsn
{
    Q_OBJECT

public:
    // Told when the user excludes (true) or includes back (false) the contract.
    using TExclureContratEvent = std::function<void(bool CtExclus)>;
    // One field of the contract: its control, its label and its property.
    struct TChamp;

    explicit TFrameContrat(QWidget *Parent = nullptr);
    ~TFrameContrat() override;

    // Raises "Le contrat n'est pas renseigné.", "La dsn n'est pas renseignée." or "La DSN (Id:%d) et le
    // contrat (Id Dsn:%d) ne correspondent pas.".
    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, TDeclarationContrat *Contrat,
                      TExclureContratEvent OnChangementExclure = {});
    void Valider() override;

    TDeclarationContrat *Contrat() const { return FDeclarationContrat; }

    QLabel *LabelEnteteContrat = nullptr;
    TXPBitBtn *XPBitBtnAnnulerSaisie = nullptr;
    QCheckBox *CheckBoxExclureContrat = nullptr;
    QTabWidget *PageControlContrat = nullptr;
    QWidget *TabSheetSignaletique = nullptr;
    QWidget *TabSheetFonctionPublique = nullptr;
    QWidget *TabSheetOrganisme = nullptr;
    QWidget *TabSheetFinContrat = nullptr;
    QWidget *TabSheetSuspension = nullptr;
    QWidget *TabSheetPreavis = nullptr;
    QWidget *TabSheetModifContrat = nullptr;
    QWidget *TabSheetRisques = nullptr;
    QWidget *TabSheetDivers = nullptr;
    QWidget *TabSheetAnciennete = nullptr;
    QWidget *TabSheetLigneService = nullptr;
    QWidget *TabSheetDonneesPreceDecl = nullptr;
    QComboBox *ComboBoxLieuTvl = nullptr;
    QComboBox *ComboBoxEtabUtil = nullptr;
    TXPBitBtn *XPBitBtnLieuTravail = nullptr;
    QLineEdit *EditNumAdhCp = nullptr;
    QLabel *LabelNumAdhCp = nullptr;
    QLabel *LabelAucunePrev = nullptr;
    QWidget *PanelDonneesPreceDecl = nullptr;
    QLineEdit *EditSIRETContratPrec = nullptr;
    QLineEdit *EditNumContratDeclPrec = nullptr;
    TXPBitBtn *XPBitBtnLsLieuTravail = nullptr;
    QMenu *PopupMenuListeRetraiteComp = nullptr;
    TFrameModifContratDSN *FrameModifCt() const { return FFrameModifCt; }

    TBlocListe Preavis, Suspension, Prev, RetraiteComp, AffilRetraiteATort, Penibilite, Anciennete,
        LigneService;

    // The exclusion box's click: the event, then the tabs hidden while excluded.
    void CheckBoxExclureContratClick();
    // Opens the workplaces window, then rebuilds both workplace lists from the stored ids.
    void XPBitBtnLsLieuTravailClick();
    // Stands in for the workplaces window's modal run (tests).
    std::function<void(TFormGestionLieuxTravail &Fenetre)> SurFenetreLieux;
    // The end date's rule: the end-of-contract tab for natures 02 and 07, and for nature 01 once the
    // contract ends within the declared period.
    void EditDateFinChange();
    // The cancel button: the changes frame's values and the contract's fields as they were loaded.
    void XPBitBtnAnnulerSaisieClick();

    // The lists' buttons.
    void XPBitBtnAjoutPreavisClick();
    void XPBitBtnAjoutSuspClick();
    void XPBitBtnAjouterPrevClick();
    // The retirement code chosen in the add menu: a membership of its funds becomes a new line.
    void AjouterRetraiteComp(const QString &Code, const QString &Libelle = {});
    void XPBitBtnAjouterAffilRetraiteATortClick();
    void XPBitBtnAjoutPenibiliteClick();
    void XPBitBtnAjoutAncClick();
    void XPBitBtnAjouterLigneServiceClick();
    // The delete buttons: the list's information when it has no line, else its question.
    void Supprimer(TBlocListe &Bloc);

protected:
    void Recharger() override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void CreerOngletsListes();
    void BrancherListes();
    void ChargerChamps();
    void ChargerLieux();
    void ChargerListesValeurs();
    void ChargerPreavis();
    void ChargerSuspension();
    void ChargerPrevoyances();
    void ChargerRetraiteComp();
    void ChargerAffilRetraiteATort();
    void ChargerPenibilite();
    void ChargerAnciennete();
    void ChargerLignesService();
    void ChargerDonneesPreceDecl();
    void SauverPenibilites();
    void SauverDonneesPreceDecl();
    void ConstruireMenuRetraite();
    // The declaration's memberships of a fund of Types, and the contract's affiliations to them shown in
    // Bloc.
    QSet<qint64> Adhesions(const QList<int> &Types) const;
    void LierAffiliations(TBlocListe &Bloc, const QList<int> &Types);
    // A new affiliation of the contract to one of the declaration's memberships of a fund of Types.
    bool AjouterAffiliation(const QList<int> &Types, const QString &Option);
    // The lists whose rows must hold Propriete before they are left: Message on tab Onglet.
    void ExigerColonne(TBlocListe &Bloc, QWidget *Onglet, const QString &Propriete, const QString &Message);
    // Shows a tab that the nature or phase calls for, and says whether it is shown.
    bool MontrerOnglet(QWidget *Onglet, bool Visible);
    QWidget *Controle(const QString &Nom) const;

    TDeclarationContrat *FDeclarationContrat = nullptr;
    TExclureContratEvent FOnChangementExclure;
    bool FChargementEnCours = false;
    QList<QGroupBox *> FGroupes;
    TFormGestionLieuxTravail *FFenetreLieux = nullptr;
    TFrameModifContratDSN *FFrameModifCt = nullptr;
    TDonneesPreceDecl *FDonneesPreceDecl = nullptr;
    QList<TBlocListe *> FBlocs;
    // The arduousness lines are stored only by Valider.
    bool FSauvegardePenibilite = false;
    // The notice line whose type the edit being posted changed.
    TEntiteId *FPreavisTypeModifie = nullptr;
    // What each list's delete button says without a line, and asks with one.
    QHash<const TBlocListe *, std::pair<QString, QString>> FMessagesSuppression;
};
