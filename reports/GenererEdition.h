#pragma once

#include "platform/dataset/DataSetTypes.h"
#include "platform/report/EtatBandes.h"
#include "platform/report/Rapport.h"
#include "reports/ParamsEdition.h"
#include "templates/IntegrationQR.h"
#include "ui/previews/FormChoixImpression.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;

// One column of a report's in-memory table.
struct TDefChamp
{
    QString Nom;
    TFieldType TypeChamp = ftString;
    int Taille = 0;
    bool Requis = false;
    QString Libelle;
    // The display mask of a float column; "#,##0.00" when empty.
    QString FormatNum;
    // A technical column: hidden from display and from the CSV export.
    bool DonneeTechnique = false;
};

// The banded report walking an in-memory table from its first record.
class TSourceDataSet : public ISourceEtat
{
public:
    explicit TSourceDataSet(TDataSet &Table)
        : FTable(Table)
    {}
    int NbLignes() override;
    void Positionner(int Ligne) override;
    QVariant Valeur(const QString &Champ) override;

private:
    TDataSet &FTable;
};

// The base of the report forms: the parameters, the in-memory table the report prints and the banded
// report over it (A4 portrait unless a report changes it, 10 mm margins, Arial 10 pt, printed even
// when empty), whose pages the preview takes.
class TFormQRBase
{
public:
    TFormQRBase();
    virtual ~TFormQRBase();
    TFormQRBase(const TFormQRBase &) = delete;
    TFormQRBase &operator=(const TFormQRBase &) = delete;

    virtual QString ClassName() const { return QStringLiteral("TFormQRBase"); }
    // The report's name; a form that does not say raises EQELException.
    virtual QString Nom() const;

    // Keeps the parameters and banks; with a table, the form's table takes its structure and records.
    void Initialiser(TParamsEdition *Params, const TBanqueEditions &Banques, TDataSet *PKbmMemTable);
    // The cabinet's and the dossier's names, " - " between.
    virtual QString GetLibelle() const;
    virtual TDataSet *GetKbmMemTable();
    // Fills the table; a form that does not say raises EQELException.
    virtual void Charger();
    // Before printing: the report's title is the report's name.
    virtual void QuickRepBeforePrint(bool &PrintReport);

    // The table's structure from the definitions: fields in order, labels, technical columns hidden,
    // float columns' display masks kept for the report (FormatNum).
    static void ChargerStructure(TDataSet &Table, const std::vector<TDefChamp> &DefTable,
                                 QHash<QString, QString> *Formats = nullptr);
    void ChargerStructure(const std::vector<TDefChamp> &DefTable);
    // The display mask of a float column of the table (empty for others).
    QString FormatNum(const QString &Champ) const { return FFormats.value(Champ.toUpper()); }

    TParamsEdition *Params() const { return FParams; }
    const TBanqueEditions &Banques() const { return FBanques; }
    TEtatBandes &QuickRep() { return FEtat; }
    TRapport &Rapport() { return *FRapport; }
    const std::shared_ptr<TRapport> &RapportPartage() const { return FRapport; }
    // Records the report's pages from the table.
    void Imprimer();

protected:
    TParamsEdition *FParams = nullptr;
    TBanqueEditions FBanques;
    std::unique_ptr<TDataSet> FKbmMemTable;
    TEtatBandes FEtat;
    std::shared_ptr<TRapport> FRapport;
    QHash<QString, QString> FFormats;
};

// The registration of a report form with the preview: it joins the process-wide list of report
// registrations under its class name, which owns it, and owns its form.
template<class TForm, class TParams = TParamsEdition>
class TIntegQRBase : public TIntegrationQR
{
public:
    TIntegQRBase()
        : TIntegrationQR(TForm::GetNom(), true)
        , FFiche(std::make_unique<TForm>())
    {}
    TRapport &QuickRep() override { return FFiche->Rapport(); }
    void Preparer() override {}
    void Executer() override { FFiche->Imprimer(); }
    virtual void Charger(TParams *Params, const TBanqueEditions &Banques, TDataSet *KbmMemTable)
    {
        FFiche->Initialiser(Params, Banques, KbmMemTable);
        SetLibelle(FFiche->GetLibelle());
        FFiche->Charger();
    }
    TForm &Fiche() { return *FFiche; }

protected:
    std::unique_ptr<TForm> FFiche;
};

// The documents of one request, shown together in the preview window: each is a registered report
// named "*" and its registration's class name.
class TPrevisualisationEditions
{
public:
    struct TDocument
    {
        QString Titre;
        QString Document;
    };
    void AjouterEtat(const QString &Titre, const QString &Document)
    {
        FDocuments.push_back({Titre, Document});
    }
    const std::vector<TDocument> &Documents() const { return FDocuments; }
    void ViderListeEtats() { FDocuments.clear(); }
    QString TitreEtat;
    int Zoom = 100;
    // Called with the printed file and the print choice when the user files a document.
    std::function<void(const QString &Fichier, TChoixUtilImpression Choix, bool FichierCertifie)> SurAppelGED;

    // The pages of each document, recorded from its registration; a document whose registration is
    // missing raises EClassNotFound.
    std::vector<std::shared_ptr<TRapport>> ChargerRapports() const;
    // Loads the documents and shows them (modal); nothing is shown when none loads.
    void Previsualiser();

    // How the loaded reports are shown: the preview window by default; tests and the tour replace it.
    using TAfficheur = std::function<void(TPrevisualisationEditions &Prev,
                                          const std::vector<std::shared_ptr<TRapport>> &Rapports)>;
    static TAfficheur &Afficheur();

private:
    std::vector<TDocument> FDocuments;
};

// The root of the report generators.
class TGenererEditionGen
{
public:
    virtual ~TGenererEditionGen() = default;

    virtual TDataSet *GetSourceDonnees() = 0;
    virtual QString GetNomFicExport() = 0;
    virtual void RemplirLignesCSV(QStringList &Lignes);
    virtual QString GetNom() const = 0;
    virtual QString GetPlanClassCode() const = 0;
    virtual void AjouterEditionDansPrevisu(TPrevisualisationEditions &Prev) = 0;
    void ExporterCSV() { ExporterCSV(GetNomFicExport()); }
    // Writes the CSV lines under the first free name for NomFichier, in Windows-1252 with CRLF line
    // ends, through a temporary file renamed when whole. Raises EFCreateError when it cannot.
    void ExporterCSV(const QString &NomFichier);
    // The CSV files written since the list was last emptied, in order: what the export's closing
    // message names.
    static QStringList &FichiersCSVEcrits();
    virtual void Charger(TParamsEditionGen *Params, const TBanqueEditions &Banques,
                         TDataSet *KbmMemTable) = 0;

    // NomFic when no such file exists, else NomFic with "_1", "_2"... before its extension, the first
    // free one.
    static QString ObtenirNomUnique(const QString &NomFic);
    // A header of the visible fields' labels, then one line per record of their raw values, ";"
    // between; a value holding ";", a quote or a line end is quoted (inner quotes doubled).
    static void ConvertirDataSetEnLignesCSV(TDataSet &DataSet, QStringList &Lignes);

protected:
    TBanqueEditions FBanques;
};

// A generator over one parameter class: other parameters load nothing.
template<class TParams>
class TGenererEditionGenT : public TGenererEditionGen
{
public:
    void Charger(TParamsEditionGen *Params, const TBanqueEditions &Banques, TDataSet *KbmMemTable) override
    {
        if (auto *p = dynamic_cast<TParams *>(Params))
            ChargerParam(p, Banques, KbmMemTable);
    }
    virtual void ChargerParam(TParams *Params, const TBanqueEditions &Banques, TDataSet *)
    {
        FParams = Params;
        FBanques = Banques;
    }
    TParams *Params() const { return FParams; }

protected:
    TParams *FParams = nullptr;
};

using TGenererEdition = TGenererEditionGenT<TParamsEdition>;

// "mm.yyyy", "mm-mm.yyyy" or "mm.yyyy-mm.yyyy" of a period, after the dossier code and a blank.
QString TextePeriodeExport(const TParamsEditionGen &Params);
// The export file of a report: its name, upper-cased first, in the export folder, the period text in
// parentheses, ".csv".
QString NomFichierExport(const TParamsEditionGen &Params, const QString &Nom);

// A generator over a report form TForm and its registration TIQR.
template<class TForm, class TIQR, class TParams = TParamsEdition>
class TGenererEditionQRBase : public TGenererEditionGenT<TParams>
{
public:
    TDataSet *GetSourceDonnees() override { return FIQR->Fiche().GetKbmMemTable(); }
    QString GetNomFicExport() override { return NomFichierExport(*FParams, GetNom()); }
    QString GetNom() const override { return TForm::GetNom(); }
    void AjouterEditionDansPrevisu(TPrevisualisationEditions &Prev) override
    {
        Prev.AjouterEtat(GetNom(), u'*' + FIQR->NomClasse());
    }
    void ChargerParam(TParams *Params, const TBanqueEditions &Banques, TDataSet *KbmMemTable) override
    {
        TGenererEditionGenT<TParams>::ChargerParam(Params, Banques, KbmMemTable);
        FIQR = new TIQR(); // owned by the list of registrations
        FIQR->Charger(Params, Banques, KbmMemTable);
    }
    QString GetTextePeriode() const { return TextePeriodeExport(*FParams); }
    TIQR *IQR() const { return FIQR; }

protected:
    using TGenererEditionGenT<TParams>::FParams;
    TIQR *FIQR = nullptr;
};
