#pragma once

#include "documents/SignaletiqueAnnexe.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "ui/forms/FicheBDD.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TFormEditeurRTFEtendu;
class TQELDataBase;

// A stored annex template as the settings window reads it: its name and its criteria in order.
struct TPatronStocke
{
    QString DocNom;
    QList<std::pair<QString, QString>> Criteres;
    QString CodeAnnexe() const { return SignaletiqueAnnexe::CodeAnnexe(Criteres); }
};

// What the settings window asks of the document store besides the template lists.
class IStockPatrons : public IClientAnnexes
{
public:
    // The label of the node in the dossier's document tree; empty when it has none.
    virtual QString LibelleNoeud(const QString &CodeDossier, qint64 ArbogedId) = 0;
    virtual std::optional<TPatronStocke> Patron(const QString &CodeDossier, const QString &Id) = 0;
    // The template's file taken out of the store; raises on failure.
    virtual QString FichierPatron(const QString &CodeDossier, qint64 Id) = 0;
    // Files the file; raises when the store refused it.
    virtual void Classer(const QString &CodeDossier, const QString &Fichier, qint64 ArbogedId,
                         const QString &Nom, const QString &Periode, const QString &Criteres) = 0;
    virtual void Supprimer(const QString &CodeDossier, qint64 Id) = 0;
};

// "Paramétrage des documents personnalisés": creates, edits and deletes the cabinet's annex templates,
// rich-text documents kept in the store of the cabinet's dossier below the node of "PEDA", each with
// its annex number; the editor offers the merge fields of the annexes ("Ajouter signalétique").
class TFormParamDocumentsPerso : public TFicheBDD
{
    Q_OBJECT

public:
    TFormParamDocumentsPerso(IStockPatrons &Stock, QWidget *Parent = nullptr);
    ~TFormParamDocumentsPerso() override;

    QComboBox *ComboBoxModelePersonnalise = nullptr;
    QLineEdit *EditCodeAnnexe = nullptr;
    QLineEdit *EditNomAnnexe = nullptr;
    QPushButton *XPBitBtnCreer = nullptr;
    QPushButton *XPBitBtnModifier = nullptr;
    QPushButton *XPBitBtnSupprimer = nullptr;
    QPushButton *XPBitBtnFermer = nullptr;

    // Replaceable for the tests: the name of a new annex (false: cancelled) and the editor run on a file
    // (true: saved with OK).
    std::function<bool(QString &Nom)> DemanderNom;
    std::function<bool(const QString &Fichier)> EditerFichier;

    // Prepares the window for the dossier and shows it modally; 2 (cancel) when the filing plan has no
    // usable "PEDA" node.
    int AfficherFeuille(TQELDataBase *Base, const QString &CodeDossier, const QString &PeriodeEnCours);
    // The same preparation without showing the window; false when the plan has no usable node.
    bool Preparer(TQELDataBase *Base, const QString &CodeDossier, const QString &PeriodeEnCours);

    int MaxCodeAnnexe() const { return FMaxCodeAnnexe; }
    const QStringList &ListePatrons() const { return FListePatrons; }
    TDataSet *Signaletique() const { return FSignaletique.get(); }
    TDataSource *DataSourceSignaletique() const { return FDataSourceSignaletique.get(); }

    void XPBitBtnCreerClick();
    void XPBitBtnModifierClick();
    void XPBitBtnSupprimerClick();
    void ComboBoxModelePersonnaliseSelect();
    // Inserts the merge field of the vocabulary's current record into the editor's document.
    void InsererChampFusion(TFormEditeurRTFEtendu &Editeur);

private:
    void PreparerEtEditer(const QString &FichierOuNom, bool Remplacer);
    void EditerPatron(const QString &Fichier, bool Remplacer);
    void RangerPatron(const QString &Fichier);
    void ChargerListePatrons();
    void AfficherPatronChoisi();
    void ChoisirPatronParCode(const QString &Code);
    void SupprimerPatronParCode(const QString &Code);
    void ViderChamps();

    IStockPatrons &FStock;
    qint64 FArbogedId = -1;
    int FMaxCodeAnnexe = 1;
    QString FCodeDossier;
    QString FPeriodeEnCours;
    QStringList FListePatrons;
    QList<TPatronStocke> FPatrons;
    std::unique_ptr<TDataSet> FSignaletique;
    std::unique_ptr<TDataSource> FDataSourceSignaletique;
};
