#pragma once

#include "platform/dataset/Component.h"
#include "platform/dataset/DataSet.h"
#include "ui/forms/FicheBDD.h"
#include "ui/grids/EditChoixListe.h"

#include <QLineEdit>
#include <QStringList>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class TDataSource;
class TField;
class TQELDbGrid;
class TXPBitBtn;

// The record chooser's window: the records of the caller's dataset in a grid, an incremental search
// on the sort column, a sort on title clicks and an advanced mode that keeps only the records whose
// sort column holds every word of the filter (letter case and common French accents ignored). By
// default it works on an indexed in-memory copy of the records, so that any column can be searched
// and sorted without touching the caller's dataset; otherwise it filters the caller's dataset
// itself. On OK the caller's dataset is on the chosen record; on Cancel it is back on its record.
class TFormChoixEnreg : public TFicheBDD
{
    Q_OBJECT

public:
    explicit TFormChoixEnreg(QWidget *Parent = nullptr);
    ~TFormChoixEnreg() override;

    // What the chooser hands over before showing the window.
    QString FChampRech;
    QString FChampInfo;
    QString FChampAffZoneDeSaisie;
    QString FCleFenetre;
    QString FCptSelect;
    bool FPremierEnreg = true;
    bool FTriColonne = true;
    bool FDimensionnable = false;
    int FColonneAvancee = 1;
    int FColonneDim = -1;
    TEditCharCase FMajuscule = ecNormal;

    // Binds the grid to the caller's records (when not sorting by columns, the caller's dataset gets
    // the window's filter, its own handler set aside).
    void Lier(TDataSource *Source);

    // The key field actually used ("A;B" for a composite key).
    const QString &Cle() const { return CleOrg; }
    // The sort column, its field (null without one), and choosing it.
    int ColonneTri() const { return FColonneTri; }
    TField *ChampTri() const;
    void SelectionnerColonne(int Colonne);
    // The grid column of the searched field (the key's first field); 0 when not shown.
    int ColonneCle() const;
    // Simple (false) or advanced (true) mode.
    bool ModeAvance() const { return FModeAvance; }
    void ChangerMode(bool Avance);
    // The dataset the grid shows: the in-memory copy, or the caller's dataset.
    TDataSet *DataSetGrille() const;
    // The in-memory copy.
    TDataSet *MemTable() const { return kbmMemTable; }

    // OK and Cancel as the buttons.
    void Valider();
    void Abandonner();

    // Lowers the letters A to Z and folds the common accented lower-case letters of French.
    static QString Plier(const QString &Texte);
    // Whether Texte holds every word of the filter; an empty filter accepts, an empty word (two
    // spaces, a leading or trailing space) is never found.
    static bool ContientMots(const QString &Texte, const QString &Filtre);

    QGroupBox *GroupBoxNomChamp = nullptr;
    QLineEdit *EditIdent = nullptr;
    TXPBitBtn *XPBitBtnAvance = nullptr;
    QWidget *PanelFiltre = nullptr;
    QLabel *LabelFiltre = nullptr;
    QPlainTextEdit *MemoFiltre = nullptr;
    TQELDbGrid *DBGrid = nullptr;
    TXPBitBtn *BoutonOK = nullptr;
    TXPBitBtn *BoutonAnnuler = nullptr;

protected:
    void DoShow() override;
    void done(int Resultat) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    void Ouvrir();
    void CopierDonnees();
    void RechercheIncrementale();
    void FiltreChange();
    void Filtrer(TDataSet *DataSet, bool &Accepte);
    void LigneCliquee();
    void AfficherInfo(const QPoint &Global);
    void TitreClique(int Colonne);
    void Fermer();
    void Redimensionner();
    bool ToucheRecherche(QKeyEvent *Touche);
    void AppliquerCasse();
    void MettreTexteRecherche(const QString &Texte);
    void ActualiserOK();
    TField *ChampRecherche() const;
    // Texts of the records kept in the settings: "<mode>,<filter>" (1 simple, 0 advanced).
    QString LireReglage() const;
    void EcrireReglage();

    TDataSet *kbmMemTable = nullptr;
    TDataSource *DataSourceKbmTable = nullptr;
    TBookmark Signet = -1;
    QString CleOrg;
    int CptLigneGrid = 0;
    TDataSet *DataSetOrg = nullptr;
    TDataSource *SourceOrg = nullptr;
    TDataSet::TFilterRecordEvent FormFilterOrigine;
    bool FFiltreOrigine = false;
    bool FFiltrePose = false;
    bool FDejaPasse = false;
    bool FModeAvance = false;
    bool FOuvert = false;
    bool FFerme = false;
    bool FSansRecherche = false;
    int FColonneTri = 0;
};

// Lets the user pick one record of any dataset: Executer shows the chooser window over DataSource and,
// when the user confirms, leaves the caller's dataset on the chosen record.
class TChoixEnreg : public TComponent
{
public:
    using TFabriqueForm = std::function<TFormChoixEnreg *()>;

    explicit TChoixEnreg(TComponent *Owner = nullptr);
    ~TChoixEnreg() override;
    QString ClassName() const override { return QStringLiteral("TChoixEnreg"); }

    QString Titre = QStringLiteral("Sélection");
    QString NomChamp;
    QString ChampRech;
    QString ChampInfo;
    QString ChampAffZoneDeSaisie;
    QString CleFenetre;
    QString CptSelect;
    // Letter case of the search box.
    TEditCharCase Majuscule = ecNormal;
    int NbCar = 0;
    int ColonneAvancee = 1;
    int ColonneDimensionnable = -1;
    bool TitreGrille = true;
    bool PremierEnreg = true;
    bool TriColonne = true;
    bool Dimensionnable = false;
    QChar PremierCar = u' ';

    TDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource *Valeur);

    // Replaces the window (a descendant of TFormChoixEnreg) and gives the "name=value" settings of
    // its properties (not owned; may be null).
    void AffecterFormClass(TFabriqueForm FormClass, const QStringList *ValeursProps);

    // True when the user confirmed; the caller's dataset is then on the chosen record.
    bool Executer();
    // Makes and sets the window up as Executer does, without showing it; the chooser owns it until
    // the next call.
    TFormChoixEnreg &Preparer();

protected:
    void Notification(TComponent *Component, TOperation Operation) override;

private:
    TDataSource *FDataSource = nullptr;
    TFabriqueForm FFormClass;
    const QStringList *FListeProprietesForm = nullptr;
    std::unique_ptr<TFormChoixEnreg> FFenetre;
};
