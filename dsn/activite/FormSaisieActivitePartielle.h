#pragma once

#include "dsn/activite/ActivitePartielle.h"
#include "ui/forms/FicheQel.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;
class TCacheQelPaie;

// "Activité partielle": the partial-activity lines of one establishment and month in an editable grid,
// added to and deleted from, then written as the statement's XML file, whose printable statement the
// payroll service makes and the window shows.
class TFormSaisieActivitePartielle : public TFicheQel
{
    Q_OBJECT

public:
    explicit TFormSaisieActivitePartielle(QWidget *Parent = nullptr);
    ~TFormSaisieActivitePartielle() override;

    // Binds the lines (not owned) and the proposed file name, then shows the window.
    void AfficherFeuille(TCacheQelPaie *Cache, QList<ActivitePartielle::TLigneSalarie> *Liste,
                         const QString &FichierParDefaut, bool Modale);
    // Writes the file and shows its statement; false (the window stays) after a refusal.
    bool ExporterFichier();
    void Ajouter();
    void Supprimer();
    // The name chosen in the save dialog made into an XML file's name.
    static QString NomXml(const QString &Choisi);

    enum { cNir, cNom, cPrenom, cCsp, cTaux, cDuree, cQuotite, cForme, cHeuresAvant, cErreurs, cBtnErreurs };

    QTableWidget *QELLiveGridSalaries() const { return FGrille; }
    QLineEdit *EditFichier() const { return FEditFichier; }
    QPushButton *ButtonOk() const { return FOk; }

    // The questions and warnings (tests replace it): text, kind, Yes/No buttons when Question; the answer.
    std::function<int(const QString &Message, int Type, bool Question)> Message;
    // The statement made of the file shown, titled; by default opened by the desktop.
    std::function<void(const QString &Fichier, const QString &Titre)> AfficherEdition;

protected:
    void done(int Resultat) override;

private:
    void Recharger();
    void LireLigne(int Ligne);
    void ChoisirFichier();

    TCacheQelPaie *FCache = nullptr;
    QList<ActivitePartielle::TLigneSalarie> *FListe = nullptr;
    QTableWidget *FGrille;
    QLineEdit *FEditFichier;
    QPushButton *FOk;
    bool FChargement = false;
};
