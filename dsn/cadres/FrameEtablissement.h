#pragma once

#include "dsn/cadres/FrameDsn.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class TEditMonnaie;
class TQELEditChoixListe;

// An establishment's address as a declaration shows it. Its controls carry the names the control
// results look for: the foreign distribution code's name differs between the establishment's block
// and the company's, so the enclosing frame says which level it shows.
class TFrameEtablissementAdresse : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameEtablissementAdresse(QWidget *Parent = nullptr);

    // A null address shows empty controls and saves nothing.
    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, TEtablissementAdresse *EtablissementAdresse);
    void Valider() override;
    void DefinirNiveauEntreprise(bool NivEntreprise);

    TEtablissementAdresse *EtablissementAdresse() const { return FEtablissementAdresse; }

    QLineEdit *EditVoie = nullptr;
    QLineEdit *EditCP = nullptr;
    QLineEdit *EditVille = nullptr;
    QLineEdit *EditCplt = nullptr;
    QLineEdit *EditDistrib = nullptr;
    TQELEditChoixListe *QELEditChoixListePays = nullptr;
    QLineEdit *EditDistributionEtranger = nullptr;
    QLabel *LabelVoie = nullptr;
    QLabel *LabelCP = nullptr;
    QLabel *LabelVille = nullptr;
    QLabel *LabelCplt = nullptr;
    QLabel *LabelDistrib = nullptr;
    QLabel *LabelPays = nullptr;
    QLabel *LabelCodeDistributionEtranger = nullptr;

    // The country rule: postcode for France (or no country), foreign distribution code otherwise.
    void QELEditChoixListePaysCodeChanged();

protected:
    void Recharger() override;

private:
    TEtablissementAdresse *FEtablissementAdresse = nullptr;
};

// An establishment as a declaration declares it: identification, headcount, address, establishment
// contributions and specific bank details. Inside the company frame it shows the head establishment's
// identification and address only.
class TFrameEtablissement : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameEtablissement(QWidget *Parent = nullptr);
    ~TFrameEtablissement() override;

    // Raises "L'établissement et la dsn en cours doivent être renseignés." when either is missing.
    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, TEtablissement *Etab, bool NivEntreprise,
                      bool AutoriserCalculCaisse);
    void Valider() override;

    TEtablissement *Etablissement() const { return FEtablissement; }
    TEtablissementPeriode *EtablissementPeriode() const { return FEtablissementPeriode; }
    TFrameEtablissementAdresse *FrameAdresse() const { return FFrameEtablissementAdresse; }

    void AjouterCotisationEtablissement();
    void SupprimerCotisationEtablissement();
    void AjouterCoordsBancairesSpec();
    void SupprimerCoordsBancairesSpec();

    QWidget *PanelEntete = nullptr;
    QLabel *LabelEntete = nullptr;
    TXPBitBtn *XPBitBtnAnnulerSaisie = nullptr;
    QGroupBox *GroupBoxInfos = nullptr;
    QGroupBox *GroupBoxAdresses = nullptr;
    QLineEdit *EditNIC = nullptr;
    TQELEditChoixListe *QELEditChoixListeAPE = nullptr;
    QLineEdit *EditRS = nullptr;
    TQELEditChoixListe *QELEditChoixListeConvColl = nullptr;
    TQELEditChoixListe *QELEditChoixListeOPCO = nullptr;
    QComboBox *ComboBoxNatJur = nullptr;
    QComboBox *ComboBoxAssChom = nullptr;
    TEditMonnaie *EditMonnaieEffFinPeriode = nullptr;
    QComboBox *ComboBoxDemandeDeSortieDSN = nullptr;
    QLabel *LabelNIC = nullptr;
    QLabel *LabelAPE = nullptr;
    QLabel *LabelRS = nullptr;
    QLabel *LabelConvColl = nullptr;
    QLabel *LabelOPCO = nullptr;
    QLabel *LabelNatureJur = nullptr;
    QLabel *LabelAssChom = nullptr;
    QLabel *LabelEffectif = nullptr;
    QLabel *LabelDeDemandeSortieDSN = nullptr;
    TBlocListe CotisEtab;
    TBlocListe CoordsBancaires;

protected:
    void Recharger() override;

private:
    void ChargerCotisations();
    QString LibelleContratCaisse(qint64 DeclarationContratCaisseId) const;
    TDeclarationCaisse *CaisseDeLigne(const TEntiteId &Ligne) const;

    TEtablissement *FEtablissement = nullptr;
    TEtablissementPeriode *FEtablissementPeriode = nullptr;
    bool FNiveauEntreprise = false;
    TFrameEtablissementAdresse *FFrameEtablissementAdresse = nullptr;
    // The declaration's fund declarations of types 2, 9, 12 and 14, and their contract-fund
    // declarations: what a contribution line may be attached to.
    QSet<qint64> FCaisses;
    QSet<qint64> FContratsCaisse;
};
