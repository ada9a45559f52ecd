#pragma once

#include "app/windows/AvancementDossiers.h"
#include "app/windows/GrilleSuperviseur.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class TDataSet;
class TQELDataBase;
class TRegistreIni;
class TXPBitBtn;

// The dossier grid of the general view: sorting refused on the comments column.
class TGrilleDossiers : public TGrilleSuperviseur
{
    Q_OBJECT
public:
    explicit TGrilleDossiers(QWidget *Parent = nullptr);
    bool TriAutorise(int ACol) const override;
};

// The general view of the main window: the filters, the dossier grid with each dossier's latest
// current period and its progress, and the sums per period below it.
class TVueGenerale : public QWidget
{
    Q_OBJECT
public:
    // The registry root and the section the sort is kept under.
    static const QString RacineBaseRegistre;
    static const QString SectionRegistre;

    explicit TVueGenerale(QWidget *Parent = nullptr);

    // Where the data comes from: the supervisor base, and the dossiers of the collaborator
    // (Portefeuille: the production portfolio, else every dossier the collaborator may access).
    void SetBaseSuperviseur(TQELDataBase *Base) { FBase = Base; }
    std::function<QList<TDossierListe>(bool Portefeuille)> SourceDossiers;

    // Fills the period combo ("Tout" selected).
    void RemplirPeriodes();
    // Reloads the dossier grid, then the period summary.
    void ChargerGrilleDossiers();
    // Fills the grids from loaded datasets (the dossiers in their order; those without a row left out).
    void RemplirGrilleDossiers(const QList<TDossierListe> &Dossiers, TDataSet &Avancement);
    void RemplirSynthese(TDataSet &Synthese);

    // The search box and its two buttons.
    void Rechercher();
    void ResultatSuivant();
    void ResultatPrecedent();

    // The sort and the dossier filter kept in the settings store: read at showing, before the first load
    // (reading them loads nothing), written at closing.
    void LireTri(const TRegistreIni &Registre);
    void EcrireTri(TRegistreIni &Registre) const;
    // The collaborator signed in: the dossier filter ("Mon portefeuille" or "Tous les dossiers") is kept
    // for each collaborator, who may share the workstation's account with others.
    void SetCollaborateur(const QString &Code) { FCollaborateur = Code; }

    TGrilleDossiers *GrilleDossiers() const { return FGrille; }
    TGrilleSuperviseur *GrillePeriodes() const { return FGrillePeriodes; }
    QLineEdit *EditRecherche() const { return FRecherche; }
    QComboBox *ComboBulletins() const { return FComboBul; }
    QComboBox *ComboPeriode() const { return FComboPeriode; }
    QComboBox *ComboDossiers() const { return FComboDossier; }
    // Shown while the search text matches no dossier.
    QLabel *LabelAucunResultat() const { return FAucunResultat; }
    // Shown instead of rows when the filters leave no dossier, saying why.
    QLabel *LabelGrilleVide() const { return FGrilleVide; }

    // Opening a dossier (double click, Enter in the search box): its code, trimmed.
    std::function<void(const QString &Code)> SurOuvrirDossier;
    // The "..." button of a comment: the dossier's code and name and the comment.
    std::function<void(const QString &Code, const QString &Nom, const QString &Texte)> SurInformations;

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    // The settings key of the dossier filter: of the collaborator when one is known.
    QString CleFiltreDossiers() const;
    QString FCollaborateur;
    // Selects ARow when it is a data row; with no row found (-1) says so beside the search box.
    void SelectionnerLigne(int ARow);
    // The next (or, Arriere, the previous) hit of the search text, or row without text.
    void Naviguer(bool Arriere);

    TQELDataBase *FBase = nullptr;
    TGrilleDossiers *FGrille;
    TGrilleSuperviseur *FGrillePeriodes;
    QLineEdit *FRecherche;
    TXPBitBtn *FSuivant;
    TXPBitBtn *FPrecedent;
    QComboBox *FComboBul;
    QComboBox *FComboPeriode;
    QComboBox *FComboDossier;
    QLabel *FAucunResultat;
    QLabel *FGrilleVide;
    // The selected dossier a filter hid, and the dossier selected in its place by that reload.
    QString FDossierMasque;
    QString FDossierRepli;
    bool FChargement = false;
    // The row is being selected by the search, not by the user.
    bool FSelectionParRecherche = false;
};
