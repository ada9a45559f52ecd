#pragma once

#include "paytools/SauvegardeDossier.h"
#include "ui/forms/FicheBDD.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// What the backup and restore windows reach outside the dossier's bases, set by the program: the
// environment of the SQL tools, the document store, the FTP sender and the messages.
struct TServicesSauvegarde
{
    std::function<TEnvironnementSauvegarde()> Environnement;
    // The path of the document store's filing plan for backups ("PSVG"); empty without one.
    std::function<QString()> CheminGedSauvegarde;
    // The document store's node chooser: true with the chosen node's id and path.
    std::function<bool(QString &Id, QString &Chemin)> DemanderNoeud;
    // Files the archive in the dossier's document store under the node (the filing plan's PSVG node
    // when Noeud is empty; nothing filed when there is none and no node is chosen).
    std::function<void(const QString &CodeDossier, const QString &Archive, const QString &Periode,
                       const QString &Noeud)>
        ClasserDansGed;
    // Hands the archive to the FTP sender for the customer support, and waits until it has taken it.
    std::function<void(const QString &CodeDossier, const QString &Archive)> EnvoyerFtp;
    // An information or warning message; unset, the program's message box.
    std::function<void(const QString &Message, bool Avertissement)> Message;
    // A question answered Yes or Abort; unset, the program's message box.
    std::function<bool(const QString &Message)> Question;
    // The password of a protected archive to restore (Ok false: abandoned); unset, a password box.
    std::function<QString(bool &Ok)> DemanderMotDePasse;
    // Called once a restore has put the archive's data in the dossier, before the user is told: the
    // program's views show the restored dossier rather than the data it replaced.
    std::function<void(const QString &CodeDossier)> Restaure;
};

// "Sauvegarde": a dossier's backup archive written to a folder, sent to the customer support or filed
// in the document store. The last folder is kept in "Software\QelGroupe", section "Sauvegarde", value
// "Chemin". A macro form ("FormSauvegarde"), so that a macro can back a dossier up.
class TFormSauvegarde : public TFicheBDD
{
    Q_OBJECT

public:
    explicit TFormSauvegarde(TServicesSauvegarde Services, QWidget *Parent = nullptr);
    ~TFormSauvegarde() override;

    static int AfficherFeuille(const TServicesSauvegarde &Services, const QString &CodeDossier,
                               const QString &Periode, const QString &AdresseIdDossier,
                               QWidget *Parent = nullptr);
    // AfficherFeuille's steps before the modal loop.
    void Preparer(const QString &CodeDossier, const QString &Periode, const QString &AdresseIdDossier);
    void Valider();

    QLineEdit *EditChemin() const { return FChemin; }
    QLineEdit *EditNom() const { return FNom; }
    QRadioButton *ModeChemin() const { return FModeChemin; }
    QRadioButton *ModeAssistance() const { return FModeAssistance; }
    QRadioButton *ModeGed() const { return FModeGed; }
    QLabel *Avertissement() const { return FAvertissement; }
    QLineEdit *EditMotDePasse() const { return FMotDePasse; }

private:
    void ControlerFichierExistant();
    void Informer(const QString &Texte, bool Avertir);
    // The dossier code + ".aps", which a path naming a folder receives.
    QString NomArchiveParDefaut() const;

    TServicesSauvegarde FServices;
    QString FCodeDossier, FPeriode, FAdresseId;
    QString FNoeudId, FNoeudChemin;
    bool FNoeudChoisi = false;
    QProgressBar *FProgression;
    QGroupBox *FSupport;
    QRadioButton *FModeChemin, *FModeAssistance, *FModeGed;
    QLineEdit *FChemin;
    QLabel *FCheminGed;
    QLineEdit *FNom;
    QLineEdit *FMotDePasse;
    QLabel *FAvertissement;
    QPushButton *FOk, *FFermer;
};

// "Restauration": a dossier restored from a backup archive, the dossier given or chosen among those the
// collaborator may access. A macro form ("FormRestaure"), so that a macro can restore a dossier.
class TFormRestaure : public TFicheBDD
{
    Q_OBJECT

public:
    struct TDossier
    {
        QString Code;
        QString AdrId;
    };

    TFormRestaure(TServicesSauvegarde Services, QList<TDossier> Dossiers, QWidget *Parent = nullptr);
    ~TFormRestaure() override;

    // An empty AdresseDossier lets the user choose the dossier.
    static int AfficherFeuille(const TServicesSauvegarde &Services, const QList<TDossier> &Dossiers,
                               const QString &AdresseDossier, QWidget *Parent = nullptr);
    void Preparer(const QString &AdresseDossier);
    void Valider();

    QLineEdit *EditChemin() const { return FChemin; }
    QComboBox *ComboDossier() const { return FDossiers; }

private:
    void Informer(const QString &Texte, bool Avertir = false);
    // With no dossier given, the archive's own dossier, when the collaborator may access it.
    void ChoisirDossierArchive();

    TServicesSauvegarde FServices;
    QList<TDossier> FTableauDossier;
    bool FDossierOuvert = false;
    QString FNomFichier;
    QString FAdresseIdDossier;
    QProgressBar *FProgression;
    QGroupBox *FGroupeChemin;
    QLineEdit *FChemin;
    QComboBox *FDossiers;
    QPushButton *FOk, *FFermer;
};
