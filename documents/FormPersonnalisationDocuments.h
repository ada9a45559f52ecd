#pragma once

#include "documents/GestionMQTBulletin.h"
#include "documents/ParamDocument.h"
#include "ui/forms/FicheBDD.h"

#include <QList>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TParamCleValeur;

// "Paramètrage des documents": which model the payslip and the ten rich-text documents (final
// settlement, four work certificates, four employment contracts, re-employment letter) are printed
// from, and the editing of the own models kept in the document store. The dossier's window and the
// cabinet's share everything but where the choices and the models are kept.
//
// The choices are written when the window closes, whatever closed it, all or none; a model changes in the
// store as soon as its editor closes or its deletion is confirmed.
class TFormOutilPersonnalisationDocuments : public TFicheBDD
{
    Q_OBJECT

public:
    // One rich-text document: its choice group and its buttons.
    struct TDocumentPerso
    {
        TTypeModele Type;
        QGroupBox *Groupe = nullptr;
        QButtonGroup *Choix = nullptr;
        QPushButton *Modifier = nullptr;
        QPushButton *Supprimer = nullptr;
    };

    ~TFormOutilPersonnalisationDocuments() override;

    // The editors a model opens in, modally, on the working file; replaceable (tests). By default the
    // rich-text editor and the template designer, whose caption shows Titre rather than the file.
    std::function<void(const QString &Fichier)> EditerDocumentRTF;
    std::function<void(const QString &Fichier, const QString &Titre)> DemarrageEditeurMQT;
    // The payslip template chooser: true with the chosen file name of the templates folder. By default
    // "Choisir un modèle de bulletin".
    std::function<bool(QString &Modele)> ChoisirModeleBulletin;

    // --- controls
    const TDocumentPerso &Document(TTypeModele Type) const;
    QTabWidget *Onglets() const { return FOnglets; }
    QRadioButton *ModeleDefautBull() const { return FModeleDefautBull; }
    QRadioButton *ModelePersoBull() const { return FModelePersoBull; }
    // None in the cabinet's window.
    QRadioButton *ModeleCabinetBull() const { return FModeleCabinetBull; }
    QListWidget *ListeMQT() const { return FListe; }
    QPushButton *ModifierBull() const { return FModifierBull; }
    QPushButton *SupprimerBull() const { return FSupprimerBull; }
    QButtonGroup *ChoixBulletin() const { return FChoixBulletin; }
    // The payslip templates of the templates folder, as listed.
    const QStringList &FichiersMQT() const { return FListeMQT; }

    // --- the buttons' effects
    void ModifierModeleDocument(TTypeModele Type);
    void SupprimerModeleDocument(TTypeModele Type);
    void ModifierModeleBulletin();
    void SupprimerModeleBulletin();

    // The working copies are made in the private temporary folder: the file name a code may take
    // there (no folder separator, nothing a path could be read from).
    static QString CodeFichier(const QString &Code);

protected:
    TFormOutilPersonnalisationDocuments(bool EstUnCabinet, const TContexteModeles &Contexte, QWidget *Parent);

    // The choices' store (the dossier's or the cabinet's settings).
    virtual std::unique_ptr<TParamCleValeur> Parametres() const = 0;
    // The stored model's document id, empty when none; a failure of the store counts as none.
    virtual QString IdModele(const QString &Identifiant) = 0;
    // The stored model as a local file, empty when none; the store's failure is raised.
    virtual QString FichierModele(const QString &Identifiant) = 0;
    virtual void SauverModele(const QString &Identifiant, const QString &Fichier) = 0;
    virtual void SupprimerModele(const QString &DaaId) = 0;
    // What follows a document's base name (or comes before "-1.mqt") in its working copy's name.
    virtual QString SuffixeCopie() const = 0;
    // Whether the models can be reached; says why not.
    virtual bool ModelesAccessibles() { return true; }
    // Copies the payslip template the edit starts from to the working file; false stops the edit.
    virtual bool PreparerModeleBulletin(const QString &Travail) = 0;
    virtual QString MessageSuppression() const = 0;
    // The choices as the window closes.
    virtual void EcrireParametres() = 0;

    // The ten groups from their settings and every button's state.
    void ChargerChoix();
    // The document's "&Modifier" and delete buttons as its group stands.
    void MajBoutons(const TDocumentPerso &D);
    void MajBoutonsBulletin();
    // The position of the file in the template list (names compared without regard to case); -1.
    int PositionMQT(const QString &Fichier) const;
    // The template of the list's selected line; empty without a selection.
    QString MQTSelectionne() const;
    // The line of the template the payslips take when nothing is chosen: "Bulletin.mqt", else the
    // first of the list (-1 for an empty list).
    int LigneModeleParDefaut() const;
    // Shows the cabinet's payslip choice that an empty setting stands for: the default template,
    // selected in the list.
    void CocherBulletinSansChoix();
    // Copies the templates folder's file to the working file, replacing it.
    void CopierModele(const QString &Nom, const QString &Travail) const;
    void done(int Resultat) override;

    TContexteModeles FContexte;
    bool FEstUnCabinet;
    QStringList FListeMQT;
    QList<TDocumentPerso> FDocuments;
    QTabWidget *FOnglets = nullptr;
    QRadioButton *FModeleDefautBull = nullptr;
    QRadioButton *FModelePersoBull = nullptr;
    QRadioButton *FModeleCabinetBull = nullptr;
    QButtonGroup *FBoutonsBull = nullptr;
    QListWidget *FListe = nullptr;
    QPushButton *FModifierBull = nullptr;
    QPushButton *FSupprimerBull = nullptr;
    QButtonGroup *FChoixBulletin = nullptr;
    // While the window loads the choices: the buttons are set once, at the end.
    bool FChargement = false;
    // The list's line shown for a payslip template the settings do not name (-1 when they name one):
    // left as it is, nothing is written for it on closing.
    int FLigneImplicite = -1;

private:
    // The item of a group's index that means "its own model".
    int IndexPerso() const { return FEstUnCabinet ? 1 : 2; }
    void CreerControles();
    // Deletes the stored model after confirmation; false when nothing was asked of the store.
    bool SupprimerModeleStocke(const QString &Identifiant);
    QWidget *CreerOngletBulletin();
};

// The dossier's window: the choices in the dossier's settings, its own models in its store.
class TFormOutilPersonnalisationDocumentsDossier : public TFormOutilPersonnalisationDocuments
{
    Q_OBJECT

public:
    // The folder of the templates and the store are the context's; its dossier is set at each showing.
    explicit TFormOutilPersonnalisationDocumentsDossier(const TContexteModeles &Contexte,
                                                        QWidget *Parent = nullptr);

    // Prepares the window for the dossier (its base in Base) and shows it modally.
    void AfficherFeuilleDossier(const QString &CodeDossier, TQELPaieDatabase *Base);
    // AfficherFeuilleDossier's steps before the modal loop.
    void Preparer(const QString &CodeDossier, TQELPaieDatabase *Base);

protected:
    std::unique_ptr<TParamCleValeur> Parametres() const override;
    QString IdModele(const QString &Identifiant) override;
    QString FichierModele(const QString &Identifiant) override;
    void SauverModele(const QString &Identifiant, const QString &Fichier) override;
    void SupprimerModele(const QString &DaaId) override;
    QString SuffixeCopie() const override;
    bool PreparerModeleBulletin(const QString &Travail) override;
    QString MessageSuppression() const override;
    void EcrireParametres() override;
};

// The cabinet's window: the choices in the cabinet's settings, its models in the store of the dossier
// that stands for the cabinet.
class TFormOutilPersonnalisationDocumentsCabinet : public TFormOutilPersonnalisationDocuments
{
    Q_OBJECT

public:
    explicit TFormOutilPersonnalisationDocumentsCabinet(const TContexteModeles &Contexte,
                                                        QWidget *Parent = nullptr);

    void AfficherFeuilleCabinet();
    void Preparer();

protected:
    std::unique_ptr<TParamCleValeur> Parametres() const override;
    QString IdModele(const QString &Identifiant) override;
    QString FichierModele(const QString &Identifiant) override;
    void SauverModele(const QString &Identifiant, const QString &Fichier) override;
    void SupprimerModele(const QString &DaaId) override;
    QString SuffixeCopie() const override;
    bool ModelesAccessibles() override;
    bool PreparerModeleBulletin(const QString &Travail) override;
    QString MessageSuppression() const override;
    void EcrireParametres() override;

private:
    // The dossier standing for the cabinet, read at each showing.
    bool FDossierLie = false;
    QString FCodeDossierLie;
    qint64 FAdrIdDossierLie = 0;
};
