#pragma once

#include "base/Hooks.h"
#include "reports/MoteurEditions.h"
#include "ui/windows/QELForm.h"

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TQELCheckBoxList;
class TQELPaieDossier;
class TQELDataBase;

// What the report dialogs ask the user besides their own controls: the export folder and the message
// boxes. Replaceable for tests.
namespace DialoguesEditions {

// The folder chosen for a CSV export; empty when cancelled.
std::function<QString(QWidget *Parent)> &ChoisirDossier();
std::function<void(const QString &Texte, TMsgDlgType Type, QWidget *Parent)> &Message();

// Gives the report call-in its dialogs.
void Installer();

} // namespace DialoguesEditions

// "Trier": the sort criterion and order.
class TFormTriEdition : public TQELForm
{
    Q_OBJECT

public:
    explicit TFormTriEdition(QWidget *Parent = nullptr);
    // With a charges table in the set only "(Aucun)" and "Établissement" are offered.
    bool AfficherFeuille(TParamsEditionGen &Params, TMoteurEditions::TEditions Editions);
    bool AfficherFeuilleCp(TParamsEditionGen &Params);
    // Prepares the dialog as AfficherFeuille does, without showing it (tests).
    void Preparer(TParamsEditionGen &Params, TMoteurEditions::TEditions Editions);
    QList<QRadioButton *> Criteres() const { return FCriteres; }
    QList<QRadioButton *> Ordres() const { return FOrdres; }
    void ButtonValiderClick();

private:
    TParamsEditionGen *FParams = nullptr;
    QGroupBox *FGroupeCritere = nullptr;
    QList<QRadioButton *> FCriteres;
    QList<QRadioButton *> FOrdres;
};

// "Filtrer": establishments, categories and services.
class TFormFiltreEdition : public TQELForm
{
    Q_OBJECT

public:
    explicit TFormFiltreEdition(QWidget *Parent = nullptr);
    bool AfficherFeuille(TParamsEditionGen &Params, TMoteurEditions::TEditions Editions);
    bool AfficherFeuilleCp(TParamsEditionGen &Params);
    void Preparer(TParamsEditionGen &Params, TMoteurEditions::TEditions Editions, bool Cp);
    TQELCheckBoxList *Etabs() const { return FEtabs; }
    TQELCheckBoxList *Categories() const { return FCategories; }
    TQELCheckBoxList *Services() const { return FServices; }
    void ButtonValiderClick();

private:
    TParamsEditionGen *FParams = nullptr;
    TMoteurEditions::TEditions FEditions;
    bool FCp = false;
    TQELCheckBoxList *FEtabs = nullptr;
    TQELCheckBoxList *FCategories = nullptr;
    TQELCheckBoxList *FServices = nullptr;
};

// "Paramétrage des éditions": the period, the filters and sort, the output format.
class TFormParamsEdition : public TQELForm
{
    Q_OBJECT

public:
    explicit TFormParamsEdition(QWidget *Parent = nullptr);
    // Raises EQELException without parameters. True when the user confirmed.
    bool AfficherFeuille(TParamsEdition *Params, TMoteurEditions::TEditions Editions);
    // Prepares the dialog as AfficherFeuille does, without showing it (tests).
    void Preparer(TParamsEdition *Params, TMoteurEditions::TEditions Editions);
    // The period type of the radio buttons: 0 current, 1 from the year's start, 2 manual, 3 last three
    // months, 4 as the DSN.
    int TypePeriode() const;
    void RadioButtonPerClick();
    // Checks and stores; false when the dialog stays open.
    bool ButtonValiderClick();

    QRadioButton *RadioPeriode(int Index) const { return FPeriodes[Index]; }
    QDateEdit *DateTimePickerPerDeb = nullptr;
    QDateEdit *DateTimePickerPerFin = nullptr;
    QPushButton *ButtonFiltresEtTris = nullptr;
    QGroupBox *GroupBoxPeriode = nullptr;
    QRadioButton *FormatApercu = nullptr;
    QRadioButton *FormatCSV = nullptr;

private:
    TParamsEdition *FParams = nullptr;
    TMoteurEditions::TEditions FEditions;
    QRadioButton *FPeriodes[5] = {};
};

// The paid-leave reports' parameters: closing month and year, variant, filters, format.
class TFormParamsEditionCP : public TQELForm
{
    Q_OBJECT

public:
    explicit TFormParamsEditionCP(QWidget *Parent = nullptr);
    bool AfficherFeuille(qint64 AdresseDossier, TParamsEditionCp *Params,
                         TMoteurEditions::TEditionsCp Editions);
    void Preparer(qint64 AdresseDossier, TParamsEditionCp *Params, TMoteurEditions::TEditionsCp Editions);
    // The reference period from the month and year chosen and the closing month.
    void CalculerPeriode(bool Avertir);
    bool ButtonValiderClick();
    QComboBox *ComboBoxMois = nullptr;
    QComboBox *ComboBoxAnnee = nullptr;
    QLabel *StaticTextPeriodeDebFin = nullptr;
    QList<QRadioButton *> RadioGroupInfoEdit;
    QRadioButton *FormatApercu = nullptr;
    QRadioButton *FormatCSV = nullptr;

private:
    TParamsEditionCp *FParamsCp = nullptr;
    TMoteurEditions::TEditionsCp FEditions;
};

// "Éditions groupées": the charges tables and the general reduction in one request.
class TFormEditionGroupee : public TQELForm
{
    Q_OBJECT

public:
    explicit TFormEditionGroupee(QWidget *Parent = nullptr);
    ~TFormEditionGroupee() override;
    bool AfficherFeuille(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie, int IdEtabCourant,
                         const TPeriode &Periode);
    // Builds the parameters without showing the window (tests).
    void Preparer(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie, int IdEtabCourant,
                  const TPeriode &Periode);
    // The kinds of the checked boxes.
    TMoteurEditions::TEditions Editions() const;
    void ButtonValiderClick();
    void ToutCocher(bool Etat);

    QCheckBox *CheckBoxToutTableauDesCharges = nullptr;
    QCheckBox *CheckBoxToutReducGenerale = nullptr;
    QCheckBox *CheckBoxDetaille = nullptr;
    QCheckBox *CheckBoxGlobal = nullptr;
    QCheckBox *CheckBoxBordereau = nullptr;
    QCheckBox *CheckBoxRedDetaillee = nullptr;
    QCheckBox *CheckBoxRedGlobale = nullptr;
    QPushButton *ButtonValider = nullptr;
    TParamsEdition *Params() const { return FParams.get(); }
    void SetParams(std::unique_ptr<TParamsEdition> Params) { FParams = std::move(Params); }

    // The parameter dialog it shows (replaceable for tests); true when confirmed.
    std::function<bool(TParamsEdition &Params, TMoteurEditions::TEditions Editions)> DialogueParametres;

private:
    void EnfantClique(QCheckBox *Maitre, const QList<QCheckBox *> &Enfants);
    void MaitreClique(QCheckBox *Maitre, const QList<QCheckBox *> &Enfants);
    void MajValider();

    std::unique_ptr<TParamsEdition> FParams;
};
