#pragma once

#include "platform/dataset/Component.h"
#include "ui/windows/QELForm.h"

#include <QStringList>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TDataSource;
class TQELStringGrid;
class TXPBitBtn;

// The window of TSelectionMultiEnreg: the records of a data source in a grid with a check box per
// row, a quick search on the first column, a word filter (advanced mode) and select-all buttons.
class TFormSelectionMultiEnreg : public TQELForm
{
    Q_OBJECT

public:
    explicit TFormSelectionMultiEnreg(QWidget *Parent = nullptr);

    // What the component hands over before showing the window.
    bool FCacherColID = false;
    QString FValeurFiltre;
    TDataSource *FDataSource = nullptr;
    QString FTitreRecherche;
    QString FTitreFenetre;
    bool FRechAvance = false;
    int FColonneFocus = 1;
    bool FBoutonSelection = true;
    QStringList FListeCoche;

    // Loads the records into the grid and sets the window up from the fields above.
    void Charger();
    // Ticks or clears every row shown.
    void SelectionnerTout(bool Coche);
    // Empties the filter and the search, takes the ticked rows' identifiers and closes with OK.
    void Valider();
    bool ModeAvance() const { return FAvance; }
    void ChangerMode(bool Avance);

    QGroupBox *GroupeRecherche = nullptr;
    QLineEdit *EditRecherche = nullptr;
    TXPBitBtn *XPBitBtnAvance = nullptr;
    QWidget *PanelFiltre = nullptr;
    QPlainTextEdit *MemoFiltre = nullptr;
    QWidget *PanelSelection = nullptr;
    TXPBitBtn *BoutonSelectTout = nullptr;
    TXPBitBtn *BoutonDeselectTout = nullptr;
    QLabel *LabelAucunResultat = nullptr;
    TQELStringGrid *QELStringGrid = nullptr;
    TXPBitBtn *BoutonOK = nullptr;
    TXPBitBtn *BoutonAnnuler = nullptr;

private:
    // The column the quick search looks in and the chosen row's text comes from.
    int ColonneRecherche() const;
    void RechercheRapide();
    void Filtrer();
    void LigneChoisie(int ARow);

    bool FAvance = false;
    bool FCopieRecherche = false;
};

// Lets the user tick any number of records of a data set; the identifiers (first field) of the
// ticked records come back in ListeCoche.
class TSelectionMultiEnreg : public TComponent
{
public:
    explicit TSelectionMultiEnreg(TComponent *Owner = nullptr);
    ~TSelectionMultiEnreg() override;
    QString ClassName() const override { return QStringLiteral("TSelectionMultiEnreg"); }

    bool CacherColID() const { return FCacherColID; }
    void SetCacherColID(bool Valeur) { FCacherColID = Valeur; }
    // Identifiers left out of the grid, separated by ";".
    const QString &ValeurFiltre() const { return FValeurFiltre; }
    void SetValeurFiltre(const QString &Valeur) { FValeurFiltre = Valeur; }
    TDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource *Valeur);
    const QString &TitreRecherche() const { return FTitreRecherche; }
    void SetTitreRecherche(const QString &Valeur) { FTitreRecherche = Valeur; }
    const QString &TitreFenetre() const { return FTitreFenetre; }
    void SetTitreFenetre(const QString &Valeur) { FTitreFenetre = Valeur; }
    bool RechAvance() const { return FRechAvance; }
    void SetRechAvance(bool Valeur) { FRechAvance = Valeur; }
    int ColonneFocus() const { return FColonneFocus; }
    void SetColonneFocus(int Valeur) { FColonneFocus = Valeur; }
    bool BoutonSelection() const { return FBoutonSelection; }
    void SetBoutonSelection(bool Valeur) { FBoutonSelection = Valeur; }

    const QStringList &ListeCoche() const { return FListeCoche; }
    void SetListeCoche(const QStringList &Valeur) { FListeCoche = Valeur; }
    // The identifiers as one text, each followed by ";"; the setter keeps the non-empty ones.
    QString Coche() const;
    void SetCoche(const QString &Valeur);

    // Shows the window: true with ListeCoche replaced when the user confirms; false otherwise, the
    // list unchanged. Without a data source a warning is shown and the answer is false.
    bool Executer();
    // Loads the window as Executer does, without showing it.
    TFormSelectionMultiEnreg &Preparer();
    TFormSelectionMultiEnreg &Fenetre() { return *FFenetre; }

protected:
    void Notification(TComponent *Component, TOperation Operation) override;

private:
    bool FCacherColID = false;
    QString FValeurFiltre;
    TDataSource *FDataSource = nullptr;
    QString FTitreRecherche = QStringLiteral("Recherche");
    QString FTitreFenetre = QStringLiteral("Sélection");
    bool FRechAvance = false;
    int FColonneFocus = 1;
    bool FBoutonSelection = true;
    QStringList FListeCoche;
    std::unique_ptr<TFormSelectionMultiEnreg> FFenetre;
};
