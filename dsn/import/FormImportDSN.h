#pragma once

#include "base/DateSerial.h"
#include "ui/forms/FicheBDD.h"

#include <QStringList>
#include <functional>
#include <memory>

class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TImportFichierDSN;
class TQELPaieDatabase;

// "Import signalétique DSN": the company's monthly DSN files of the chosen folders read, their
// establishments listed (the head office as the dossier names it, the others ticked and named by the
// user), then written into the dossier's payroll base in one transaction.
class TFormImportDSN : public TFicheBDD
{
    Q_OBJECT

public:
    explicit TFormImportDSN(QWidget *Parent = nullptr);
    ~TFormImportDSN() override;

    // Shows the window modally: 1 after a write, 2 when closed. Periode is "YYYYMM"; the picker shows
    // the month before it.
    int AfficherFeuille(int AdrId, TQELPaieDatabase *Dossier, const QString &Siege_Rs,
                        const QString &Siege_Code, const QString &Siege_Nic, const QString &Periode);
    // The dossier's SIREN: a file of another company is refused when read (ImporterFichiers).
    void DefinirSiren(const QString &Siren);
    // AfficherFeuille's steps before the modal loop.
    void Preparer(int AdrId, TQELPaieDatabase *Dossier, const QString &Siege_Rs, const QString &Siege_Code,
                  const QString &Siege_Nic, const QString &Periode);
    // Reads the files into the importer and fills the establishment grid; a file that cannot be read
    // is named in the warning shown afterwards and the others are read all the same.
    void ImporterFichiers(const QStringList &Fichiers);
    // The folders (or files) chosen: their files read, the edit showing the folder or the count of files.
    void ChoisirChemins(const QStringList &Chemins);
    // Every file of the paths: a file gives itself, a folder its files then those of its subfolders.
    static QStringList ListerFichiers(const QStringList &Chemins);
    // Ok: checks the ticked establishments, then writes.
    void XPBitBtnOkClick();

    TImportFichierDSN &Import() const { return *FImport; }
    QTableWidget *AdvColumnGridEtab() const { return FGrille; }
    QDateEdit *DateTimePickerPeriode() const { return FPicker; }
    QLineEdit *EditChoixFichier() const { return FEditChoix; }
    QPushButton *XPBitBtnOk() const { return FOk; }

    // The grid's columns.
    enum { cCoche, cNic, cCode, cRs };

    // The messages shown (tests replace it): text and kind, the answer.
    std::function<int(const QString &Message, int Type)> Message;
    // The folder choice (tests replace it): the chosen paths, empty when cancelled.
    std::function<QStringList(const QString &Depart)> ChoisirDossiers;

private:
    void BitBtnChoixFichierClick();
    void VerrouillerLigne(int Ligne);
    // The grid's choices copied into the establishment table; an error text per refused row.
    QStringList VerifierEtablissements();
    void ActiverBoutons(bool Actifs);

    std::unique_ptr<TImportFichierDSN> FImport;
    QString SiegeNic, SiegeCode, SiegeRs;
    int FAdrId = 0;
    TQELPaieDatabase *FDossier = nullptr;

    QDateEdit *FPicker;
    QLineEdit *FEditChoix;
    QPushButton *FChoix;
    QTableWidget *FGrille;
    QProgressBar *FProgression;
    QPushButton *FOk;
    QPushButton *FFermer;
};
