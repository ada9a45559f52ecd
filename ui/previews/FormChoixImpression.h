#pragma once

#include "base/EnumSet.h"
#include "ui/macro/FicheMacro.h"

#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QListWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrintDialog;
class QRadioButton;
class QListWidgetItem;
class TContexte;
class TRegistre;
class TUpDown;
class TXPBitBtn;

// What the user wants done with a document about to be produced (bit 0 first).
enum TChoixEnumImpression {
    cuiAucun,
    cuiImprimer,
    cuiPDF,
    cuiEMail,
    cuiGEDAuto,
    cuiGEDManuelle,
    cuiGEDParam,
    cuiGEDAutreDossier
};
using TChoixUtilImpression = TEnumSet<TChoixEnumImpression>;

// "Génération de document": asks, before a document is produced, whether to print it (with a number
// of copies), file it in the document store, mail it, save it as PDF (opened afterwards, protected by a
// password) and seal it, which of several documents to take and which stamp to lay on them. The
// answer is ChoixUtilImpression, read once the window closed with OK.
//
// The choices are kept per user: read when the window is shown from the key given by CheminEtats
// (nothing is read without one), written back whenever the window closes ("Générer", "&Annuler",
// Escape) under that key, or under "Software\VIMEL-TURSK" when none was given. While an interface macro is
// played nothing is read or written and the PDF path is not checked.
class TFormChoixImpression : public TFicheMacro
{
    Q_OBJECT

public:
    explicit TFormChoixImpression(QWidget *Parent = nullptr);
    ~TFormChoixImpression() override;

    const QString &MotDePasse() const { return FMotDePasse; }
    void SetMotDePasse(const QString &Valeur) { FMotDePasse = Valeur; }
    TChoixUtilImpression ChoixUtilImpression() const { return FChoixUtilImpression; }
    // The settings key the kept choices are read from when the window is shown.
    void SetCheminEtats(const QString &Valeur) { FCheminEtats = Valeur; }
    // The print dialog of the "Configuration" button; its printer is the one chosen in the list.
    QPrintDialog *PrintDialog() const { return FPrintDialog; }

    QString NomDocument() const;
    void SetNomDocument(const QString &Valeur);
    // The dossier's mail address shown beside "Envoyer par e-mail".
    void SetEmailDossier(const QString &Valeur);
    bool Certifier() const;
    void SetCertifier(bool Valeur);
    bool OuvrirPDF() const;
    void SetOuvrirPDF(bool Valeur);
    QString CheminNomDuPDF() const;
    void SetCheminNomDuPDF(const QString &Valeur);

    // The list of documents: shown when it holds more than one entry; "Générer" then needs one ticked.
    void RemplirCheckListBox(const QStringList &Etats);
    QListWidget *CheckListBoxEtats() const { return FCheckListBoxEtats; }
    bool EtatCoche(int Index) const;
    void SetEtatCoche(int Index, bool Valeur);
    int NbSelectionnes() const;
    // Copies asked for the printer (the field holds digits only; 0 when empty).
    int NbCopies() const;
    // The chosen stamp's code; empty for "(aucun)".
    QString Tampon() const;
    // Offers "Paginer en fonction de la sélection" (with the list of documents only).
    void SetPaginer(bool Valeur) { FPaginer = Valeur; }
    bool PaginerSelection() const;
    void SetPaginerSelection(bool Valeur);
    // Enables the stamp buttons.
    void SetAutoriserTampons(bool Valeur);
    // The stamp chooser of "Filigrane...": true with the chosen code.
    std::function<bool(QString &Code)> SurChoisirTampon;
    // Called with the window at the end of every Initialisation.
    std::function<void(TFormChoixImpression *Fenetre)> SurAfficher;
    // Resets the window for a run whose outputs are Choix: boxes unticked, list and pagination shown
    // as the entries ask, sealing offered when the signing client is installed, printers listed, no
    // stamp, one copy.
    void Initialisation(TChoixUtilImpression Choix);
    // The document-store controls, which the owner enables when it can file.
    QCheckBox *CaseGed() const { return CheckBoxGed; }
    QRadioButton *RadioGedAuto() const { return RadioButtonGedAuto; }
    QRadioButton *RadioGedManuel() const { return RadioButtonGedManuel; }

    // The installed printers' names and the default one. An empty function restores the system's list;
    // lets tests run with or without printers.
    using TListeImprimantes = std::function<QStringList(QString &ParDefaut)>;
    static void DefinirListeImprimantes(TListeImprimantes Liste);

protected:
    void DoShow() override;
    // The cancel key and the window's closing answer as "&Annuler" does.
    void reject() override;
    // Keeps the choices, however the window closes.
    void done(int Resultat) override;

private:
    void CreerComposants();
    void AppliquerChoixConserves();
    void ActualiserImprimantes();
    void MettreAJourControlesPDF();
    void NomDocChange();
    void CheminPDFChange();
    void ParcourirPDF();
    void ImprimanteChoisie(int Index);
    void ConfigurerImprimante();
    void Annuler();
    void Generer();
    // Checks the PDF path; false (after a warning) when it cannot be used.
    bool ControlerCheminPDF();
    void EnregistrerChoix();

    void MettreAJourSelTout();

    QWidget *PanelListeEtats = nullptr;
    QListWidget *FCheckListBoxEtats = nullptr;
    QCheckBox *CheckBoxPaginerSelection = nullptr;
    QCheckBox *CheckBoxSelTout = nullptr;
    TXPBitBtn *BitBtnTampon = nullptr;
    TXPBitBtn *BitBtnRAZTampon = nullptr;
    QLabel *LabelTampon = nullptr;
    QLineEdit *EditNbCopies = nullptr;
    // Its arrows, from 1 to 999.
    TUpDown *UpDownNbCopies = nullptr;
    bool FPaginer = false;
    QLineEdit *EditNomDoc = nullptr;
    QCheckBox *CheckBoxImprimer = nullptr;
    QCheckBox *CheckBoxGed = nullptr;
    QCheckBox *CheckBoxMail = nullptr;
    QCheckBox *CheckBoxPdf = nullptr;
    QCheckBox *CheckBoxOuvrirPDF = nullptr;
    QCheckBox *CheckBoxCertifier = nullptr;
    QRadioButton *RadioButtonGedAuto = nullptr;
    // Holds the two filing modes.
    QWidget *PanelGed = nullptr;
    QRadioButton *RadioButtonGedManuel = nullptr;
    QLabel *LabelMail = nullptr;
    QLineEdit *EditCheminNomPDF = nullptr;
    TXPBitBtn *XPBitBtnCheminPDF = nullptr;
    QComboBox *ComboBoxListPrinters = nullptr;
    TXPBitBtn *XPBitBtnImprimantes = nullptr;
    TContexte *ContexteImprimante = nullptr;
    QLineEdit *EditMDP = nullptr;
    TXPBitBtn *XPBitBtnGenerer = nullptr;
    TXPBitBtn *XPBitBtnAnnuler = nullptr;
    TRegistre *Registre = nullptr;

    QString FMotDePasse;
    TChoixUtilImpression FChoixUtilImpression{cuiAucun};
    QString FCheminEtats;
    QPrintDialog *FPrintDialog = nullptr;
    // Set while one of the two linked edits writes the other.
    bool FSynchronisation = false;
    bool FImprimantesDisponibles = false;
};

// The template engine's monitor names its output-choice dialog so.
using TFormChoixEtats = TFormChoixImpression;
