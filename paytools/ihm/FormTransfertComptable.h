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
// period of a dossier, then a preview of the entries ("Aperçu"), their transfer into the accounting
// ("Transférer") or the taking back of a transfer so that it can be made again ("Annuler le transfert"),
// all done by the client component's accounting link and shown by Afficher. The link accounts validated
// payslips only: the others of the choice are named before the preview and in the transfer's question.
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
    void ButtonAnnulerTransfertClick();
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
    QPushButton *ButtonAnnulerTransfert() const { return FAnnulerTransfert; }
    // The payslips of the checked establishments over the period that are not validated, one line each
    // ("establishment month number name").
    QStringList BulletinsNonValides(const QList<int> &Etablissements) const;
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
    TTraitement Annuler;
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
    // A notice before a preview; by default Message when set, else the information box.
    std::function<void(const QString &Texte)> Information;

private:
    // Avant: the question asked before the operation, given its period and establishments; empty for none.
    using TQuestion = std::function<QString(const QDate &Debut, const QDate &Fin, const QList<int> &Etabs)>;
    void ExecuterTraitement(const QString &Titre, const TTraitement &Traitement, const TQuestion &Avant = {});
    bool Demander(const QString &Texte);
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
    QPushButton *FAnnulerTransfert;
};
