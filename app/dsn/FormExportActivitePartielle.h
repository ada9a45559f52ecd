#pragma once

#include "ui/forms/FicheBDD.h"

#include <functional>

class QComboBox;
class QPushButton;
class TAttente;
class TListeLigneActivitePartielle;
class TQELPaieDatabase;

// "Export activité partielle": an establishment of the dossier and a month of its current year chosen,
// one partial-activity line computed per contract of the establishment active in the month from the
// month's payslips, then the lines handed to the DSN module, which opens the entry window on them.
class TFormExportActivitePartielle : public TFicheBDD
{
    Q_OBJECT

public:
    explicit TFormExportActivitePartielle(QWidget *Parent = nullptr);
    ~TFormExportActivitePartielle() override;

    // Fills the lists and shows the window modally; warns and shows nothing when the dossier has no
    // establishment. Returns false then.
    bool AfficherFeuille(const QString &CodeDossier, const QString &Periode, int MillesimeEnCours, int AdrId);
    // AfficherFeuille's steps before the modal loop.
    bool Preparer(const QString &CodeDossier, const QString &Periode, int MillesimeEnCours, int AdrId);
    // OK: the lines computed, then handed on (after the user's agreement when there is none).
    void BitBtnOKClick();
    // The lines of the chosen establishment and month (Mois 1 to 12), added to Liste; the proposed
    // file name set; the wait window, when given, shows the contracts done.
    void Calculer(int Mois, TListeLigneActivitePartielle &Liste, TAttente *Attente = nullptr);
    // Whether the last computation found a payslip in the month (with or without partial activity).
    bool AuMoins1Bulletin() const { return FAuMoins1Bulletin; }

    QComboBox *ComboBoxEtab() const { return FEtab; }
    QComboBox *ComboBoxPeriode() const { return FPeriode; }
    const QString &NomFichier() const { return FNomFichier; }

    // The dossier's payroll base and the common payroll base (by default the server's); the messages (text,
    // kind, Yes/No question; the answer); the hand-over of the lines (by default the DSN module's entry
    // window).
    std::function<TQELPaieDatabase *(const QString &CodeDossier)> BaseDossier;
    std::function<TQELPaieDatabase *()> BaseCommune;
    std::function<int(const QString &Message, int Type, bool Question)> Message;
    std::function<void(const TListeLigneActivitePartielle &Liste, const QString &NomFichier)> Transmettre;

private:
    QString FCodeDossier, FPeriodeTexte, FNomFichier;
    int FAdrId = 0;
    int FMillesimeEnCours = 0;
    bool FAuMoins1Bulletin = false;
    QComboBox *FEtab;
    QComboBox *FPeriode;
    QPushButton *FOk;
};
