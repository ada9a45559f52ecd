#pragma once

#include "paytools/ExtractionDonneesPaie.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDataSet;
class TDataSource;
class TQELDataBase;
class TQELDbGrid;
class TQELPaieDatabase;
class TFormInformationsExtractionDonneesPaie;
class TFormRecapExtractionDonneesPaie;

// What the extraction windows reach outside the dossier: the common payroll base, the file choices
// and the messages (each unset: the program's own dialogs).
struct TServicesExtraction
{
    TQELDataBase *BaseCommune = nullptr;
    QString SchemaCommun;
    std::function<QString(const QString &Filtre)> FichierAOuvrir;
    std::function<QString(const QString &Filtre, const QString &Extension)> FichierAEnregistrer;
    std::function<void(const QString &Message, bool Avertissement)> Message;
    std::function<bool(const QString &Message)> Question;
};

// "Extraction des données de paie": the establishments, employees and months of the extraction, and the
// monthly break.
class TFormExtractionDonneesPaie : public QDialog
{
    Q_OBJECT

public:
    TFormExtractionDonneesPaie(TQELPaieDatabase &Dossier, TServicesExtraction Services,
                               QWidget *Parent = nullptr);
    ~TFormExtractionDonneesPaie() override;

    static int AfficherFeuille(TQELPaieDatabase &Dossier, const QString &PeriodeEnCours,
                               const TServicesExtraction &Services, QWidget *Parent = nullptr);
    void Initialiser(const QString &PeriodeEnCours);
    // "&OK": false with a warning when a field is missing; the column dialog shows otherwise.
    bool Valider();
    // The demand as typed: codes ordered, months read.
    ExtractionDonneesPaie::TDemande LireSaisie() const;
    static QString PeriodeEnCoursAffichee(const QString &Periode);

    QLineEdit *EditEtabDeb() const { return FEtab[0]; }
    QLineEdit *EditEtabFin() const { return FEtab[1]; }
    QLineEdit *EditSalDeb() const { return FSal[0]; }
    QLineEdit *EditSalFin() const { return FSal[1]; }
    QLineEdit *EditMoisDeb() const { return FMois[0]; }
    QLineEdit *EditMoisFin() const { return FMois[1]; }
    QCheckBox *CaseRupture() const { return FRupture; }
    TFormInformationsExtractionDonneesPaie *Colonnes() const { return FColonnes.get(); }

private:
    void Choisir(bool Etablissement, int Borne);
    void Avertir(const QString &Texte);

    TQELPaieDatabase &FDossier;
    TServicesExtraction FServices;
    QLineEdit *FEtab[2];
    QLabel *FLibEtab[2];
    QLineEdit *FSal[2];
    QLabel *FLibSal[2];
    QLineEdit *FMois[2];
    QCheckBox *FRupture;
    std::unique_ptr<TFormInformationsExtractionDonneesPaie> FColonnes;
};

// "Informations extraction des données de paie": the ordered columns, saved to and loaded from a
// settings file ".Peb".
class TFormInformationsExtractionDonneesPaie : public QDialog
{
    Q_OBJECT

public:
    TFormInformationsExtractionDonneesPaie(TQELPaieDatabase &Dossier, TServicesExtraction Services,
                                           QWidget *Parent = nullptr);
    ~TFormInformationsExtractionDonneesPaie() override;

    void Preparer(const ExtractionDonneesPaie::TDemande &Demande);
    ExtractionDonneesPaie::TListeElements &Liste() { return FDemande.Elements; }
    bool Rupture() const { return FDemande.Rupture; }
    void Rafraichir();
    void Selectionner(int Ligne);
    void AjouterSignaletique(const QStringList &Codes);
    void AjouterLignesBulletin(const QStringList &Lignes);
    // "Regroupement": a payroll grouping of the common payroll base, chosen in a list.
    void ChoisirRegroupement();
    // The column "R[<code>]" titled "R[<label>]".
    void AjouterRegroupement(const QString &Code, const QString &Libelle);
    void Modifier(const QString &Titre);
    void Deplacer(int Sens);
    void Supprimer();
    void ToutSupprimer();
    void Sauver(const QString &Fichier);
    void Charger(const QString &Fichier);
    // "Ok": the result window, made once, shows the extraction.
    void Valider();

    QListWidget *ListeColonnes() const { return FListe; }
    QPushButton *BoutonModifier() const { return FModifier; }
    TFormRecapExtractionDonneesPaie *Recap() const { return FRecap.get(); }

private:
    void Avertir(const QString &Texte, bool Avertissement = true);

    TQELPaieDatabase &FDossier;
    TServicesExtraction FServices;
    ExtractionDonneesPaie::TDemande FDemande;
    QListWidget *FListe;
    QPushButton *FModifier;
    std::unique_ptr<TFormRecapExtractionDonneesPaie> FRecap;
};

// "Récapitulation des données": the extraction's table, exported as CSV or as a spreadsheet.
class TFormRecapExtractionDonneesPaie : public QDialog
{
    Q_OBJECT

public:
    TFormRecapExtractionDonneesPaie(TQELPaieDatabase &Dossier, TServicesExtraction Services,
                                    QWidget *Parent = nullptr);
    ~TFormRecapExtractionDonneesPaie() override;

    // Computes the extraction; an error is shown and the rows computed before it stay.
    void Preparer(const ExtractionDonneesPaie::TDemande &Demande);
    int AfficherFeuille(const ExtractionDonneesPaie::TDemande &Demande);
    void Exporter(const QString &Fichier);
    // "Excel": the result as a new workbook in the private temporary folder, opened in the spreadsheet
    // program; its path, or empty when it could not be written (the reason is shown).
    QString ExporterExcel();
    ExtractionDonneesPaie::TExtraction &Extraction() { return FExtraction; }
    TQELDbGrid *Grille() const { return FGrille; }

private:
    void Avertir(const QString &Texte);

    TServicesExtraction FServices;
    ExtractionDonneesPaie::TExtraction FExtraction;
    TQELDbGrid *FGrille;
    std::unique_ptr<TDataSource> FSource;
};
