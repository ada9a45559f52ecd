#pragma once

#include "paytools/ihm/ResultatsCompta.h"
#include "ui/windows/QELForm.h"

#include <QDate>
#include <QList>

#include <functional>

class QCheckBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class TQELCheckBoxList;
class TQELDataBase;
class TQELPaieDatabase;

// "Transfert Comptable": the kinds of entries (salaries, contributions), the establishments and a
// period of a dossier, then a preview of the entries ("Aperçu") or their transfer into the accounting
// ("Transférer"), both computed by the client component's accounting link and shown by Afficher.
class TFormTransfertComptable : public TQELForm
{
    Q_OBJECT

public:
    // Kinds of entries, a bit set handed to the accounting link.
    enum { odSalaires = 1, odCharges = 2 };

    explicit TFormTransfertComptable(QWidget *Parent = nullptr);
    ~TFormTransfertComptable() override;

    // The modal result; Preparer's steps, then the dialog shown.
    int AfficherFeuille(TQELPaieDatabase *Dossier, const QString &CodeDossier);
    // The establishments of the dossier in the list (the only one checked), the period applied.
    void Preparer(TQELPaieDatabase *Dossier, const QString &CodeDossier);

    void ButtonApercuClick();
    void ButtonTransfererClick();
    void RadioButtonPeriodeClick();
    void MenuItemToutSelectionnerClick();
    void MenuItemToutDeselectionnerClick();
    // The checked kinds and establishments; false, after the error message, when either is empty.
    bool ControlerSelection(int &TypeOD, QList<int> &Etablissements);

    QCheckBox *CheckBoxODSalaire() const { return FODSalaire; }
    QCheckBox *CheckBoxODCharge() const { return FODCharge; }
    TQELCheckBoxList *CheckBoxListEtabs() const { return FEtabs; }
    QRadioButton *RadioButtonPeriodeEnCours() const { return FEnCours; }
    QRadioButton *RadioButtonDebutAnnee() const { return FDebutAnnee; }
    QRadioButton *RadioButtonManuelle() const { return FManuelle; }
    QDateEdit *DateTimePickerPerDeb() const { return FPerDeb; }
    QDateEdit *DateTimePickerPerFin() const { return FPerFin; }
    QMenu *PopupMenuEtabs() const { return FMenu; }
    // The period handed to the accounting link: from the first day of the start month to the last
    // day of the end month.
    QDate DateDebut() const;
    QDate DateFin() const;

    // The entries computed (Calculer) or computed and posted (Transferer) by the accounting link, for
    // the dossier, the establishments, the dates "yyyyMMdd" and the kinds.
    using TTraitement =
        std::function<TListeRetoursCompta(const QString &CodeDossier, const QList<int> &Etabs,
                                          const QString &DateDeb, const QString &DateFin, int TypeOD)>;
    TTraitement Calculer;
    TTraitement Transferer;
    // The dossier's current period "yyyyMM".
    std::function<QString(const QString &CodeDossier)> PeriodeEnCours;
    // Shows the results; by default the accounting entries report in the preview.
    TAfficheurResultatsCompta Afficher;
    // The common payroll base the report's parameters read.
    TQELDataBase *BaseCPaie = nullptr;
    // Error messages; by default the message box.
    std::function<void(const QString &Texte)> Message;
    // The question asked before posting, true for Yes; by default the message box.
    std::function<bool(const QString &Texte)> Question;

private:
    void ExecuterTraitement(const QString &Titre, const TTraitement &Traitement, bool Confirmer = false);
    void Erreur(const QString &Texte);

    QString FCodeDossier;
    TQELPaieDatabase *FDossier = nullptr;
    QList<int> FListeEtab;

    QCheckBox *FODSalaire;
    QCheckBox *FODCharge;
    TQELCheckBoxList *FEtabs;
    QMenu *FMenu;
    QRadioButton *FEnCours;
    QRadioButton *FDebutAnnee;
    QRadioButton *FManuelle;
    QDateEdit *FPerDeb;
    QDateEdit *FPerFin;
};
