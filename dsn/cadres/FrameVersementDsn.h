#pragma once

#include "dsn/cadres/FrameDsn.h"

#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class TDeclarationContrat;
class TEditDate;
class TEditMonnaie;
class TLigneService;
class TVersement;

// One individual payment of a declaration and every block that hangs from it, one tab each:
// remunerations with their activities, net income elements, bonuses, gross incomes, liable bases
// with their components and individual contributions, withholding-tax regularisations, wrongful
// complementary-retirement affiliations and bases wrongly declared to a basic scheme. Every row is
// stored through the payroll service as soon as it is posted; the liable-base tab's rows must be
// complete before the payment can be left.
class TFrameVersementDsn : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameVersementDsn(QWidget *Parent = nullptr);
    ~TFrameVersementDsn() override;

    // Raises "Le versement et la dsn en cours doivent être renseignés." when either is missing and
    // "L'identifiant de déclaration n'est pas cohérent." for a payment of another declaration.
    void ChargerFrame(TCacheQelPaie *Cache, TVersement *Versement, TDsnDossier *Dsn,
                      bool AutoriserCalculCaisse);
    void Valider() override;

    TVersement *Versement() const { return FVersement; }

    // Header.
    QWidget *GroupBoxVersement = nullptr;
    TEditDate *EditDateVersement = nullptr;
    QLineEdit *EditNumero = nullptr;
    TQELEditChoixListe *QELEditChoixListeMoisRattacheFCTU = nullptr;
    TEditMonnaie *EditMonnaieFiscalCalc = nullptr;
    TEditMonnaie *EditMonnaieFiscal = nullptr;
    TEditMonnaie *EditMonnaieVerseCalc = nullptr;
    TEditMonnaie *EditMonnaieVerse = nullptr;
    TEditMonnaie *EditMonnaieTauxPas = nullptr;
    TQELEditChoixListe *EditTypeTauxPas = nullptr;
    QLineEdit *EditIdTauxPas = nullptr;
    TEditMonnaie *EditMonnaieMttPas = nullptr;
    TEditMonnaie *EditMonnaieMttNonImposableCalc = nullptr;
    TEditMonnaie *EditMonnaieMttNonImposable = nullptr;
    TEditMonnaie *EditMonnaieMttAbattFiscalCalc = nullptr;
    TEditMonnaie *EditMonnaieMttAbattFiscal = nullptr;
    TEditMonnaie *EditMonnaieMttSoumisPasCalc = nullptr;
    TEditMonnaie *EditMonnaieMttSoumisPas = nullptr;
    QLabel *LabelNumero = nullptr;
    QLabel *LabelFiscal = nullptr;
    QLabel *LabelVerse = nullptr;
    QLabel *LabelMttNonImposable = nullptr;
    QLabel *LabelMttAbattFiscal = nullptr;
    QLabel *LabelMttSoumisPas = nullptr;

    // Tabs and lists.
    QTabWidget *PageControlVersement = nullptr;
    QWidget *TabItemGestionRemuneration = nullptr;
    QWidget *TabItemRevenuNet = nullptr;
    QWidget *TabItemGestionPrime = nullptr;
    QWidget *TabItemGestionRevenuBrut = nullptr;
    QWidget *TabItemGestionBaseAssujettie = nullptr;
    QWidget *TabItemRegularisationPas = nullptr;
    QWidget *TabItemAffilATort = nullptr;
    QWidget *TabItemMalVieillATort = nullptr;
    TBlocListe Rem, Activite, Prime, Revenu, RevenuNet, BaseAssujettie, CpltBA, CotPro, RegularisationPas,
        PerAffilRetraiteATort, BaseAssujRetraiteATort, BaseAssujRegVieillATort;

    // The buttons' actions.
    void AjouterRemuneration(qint64 LigneServiceId = 0);
    void XPBitBtnAjoutRemClick();
    void XPBitBtnAjoutActClick();
    void XPBitBtnAjoutPrimeClick();
    void XPBitBtnAjoutRevenuClick();
    void XPBitBtnAjoutEltRevenuNetClick();
    void XPBitBtnAjoutBAClick();
    void XPBitBtnAjoutCpltBAClick();
    void XPBitBtnAjoutCotProClick();
    void XPBitBtnAjoutRegPasClick();
    void XPBitBtnAjoutPerAffilRetraiteATortClick();
    void XPBitBtnAjoutBaseAssujRetraiteATortClick();
    void XPBitBtnAjoutBaseAssujRegVieillATortClick();
    // The delete buttons: the list's question, then delete, or exclude and include back a
    // production row.
    void Supprimer(TBlocListe &Bloc);

protected:
    void Recharger() override;
    // The first column of the liable-base, component and contribution lists takes the width the others
    // leave.
    void resizeEvent(QResizeEvent *Event) override;

private:
    void CreerEntete(QWidget *Parent);
    // A new row of the list (stored at once when Poster), its first cell in edit.
    void NouvelleLigne(TBlocListe &Bloc, bool Poster);
    void CreerOnglets(QWidget *Parent);
    void BrancherListes();
    // The common wiring of a list of the payment: its question on delete, its check of the type
    // column before a row is left (Message on column Colonne of tab Onglet), its buttons.
    void Configurer(TBlocListe &Bloc, QWidget *Onglet, const QString &Question, const QString &ProprieteType,
                    const QString &Message);
    void ChargerActivites();
    void ChargerSousBases();
    void ChargerBasesRetraiteATort();
    void ChargerListesBases();
    void ActiverOnglet();
    // The tab of the grid that holds Bloc.
    QWidget *OngletDe(const TBlocListe &Bloc) const;
    // Recomputes the payments to organisms that a liable base or a contribution concerns.
    void RecalculerBase(const TEntiteId &Base);
    void RecalculerCotisation(const TEntiteId &Cotisation);
    void MettreAJourVersementOpsDgfip();
    // The first and last days of the declaration's month.
    TDateTime PremierJour() const;
    TDateTime DernierJour() const;

    TVersement *FVersement = nullptr;
    TDeclarationContrat *FDeclContrat = nullptr;
    QList<TLigneService *> FLignesService;
    QMenu *PopupMenuAjoutRem = nullptr;
    QList<TBlocListe *> FBlocs;
};
