#pragma once

#include "base/ListeEnregistrement.h"
#include "core/ControlesDSD.h"
#include "documents/CriteresBulletin.h"
#include "documents/DocumentEditionBulletin.h"
#include "documents/GestionMQTBulletin.h"
#include "documents/ParamDocument.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TCChampDynamique;
class TDataSet;
class TPeripheriquePDF;
class TQELPaieDatabase;
class TQelModuleInfosVariables;

// The dossier's own address in the client component, which the header prints for an establishment
// that is the company itself.
struct TAdresseDossierClient
{
    QString Adresse1;
    QString Adresse2;
    QString Adresse3;
    QString CodePostal;
    QString Ville;
};

// Everything a production of payslips reads besides its arguments: the bases, the folders and the
// dossier's address.
struct TContexteEditionBulletin
{
    TContexteModeles Modeles; // dossier code, dossier and supervisor bases, templates folder, store
    TQELPaieDatabase *BaseCommune = nullptr;
    QString RepBmp;
    TAdresseDossierClient Dossier;
};

// A payslip that could not be produced and why.
struct TBulletinNonProduit
{
    int BulId = 0;
    QString Salarie;
    QString Raison;
};

// A payslip document filed in the document store whose id the caller writes back into the payslip in
// its own transaction (TGestionEditionBulletin::EcrireClassements).
struct TClassementGED
{
    int BulId = 0; // 0: a document that no payslip points to (a re-employment letter)
    QString DaaId;
    bool Clarifie = true; // the simplified document (DAA_ID), else the detailed one
    bool Valide = false;  // the payslip's row carried a validation date when it was filed
    QString Nom;
};

// The documents a run filed for its caller to write back (TGestionEditionBulletin::GenererBulletins).
struct TClassementsDifferes
{
    QList<TClassementGED> Liste;
    // Called as each document is filed, before the next one: the caller writes it down where a run
    // killed before its end finds it. A failure here is the run's failure.
    std::function<void(const TClassementGED &)> Classe;
};

// The payslip documents of one dossier and one period, for one establishment or one contract chain:
// the payslips and what they print are loaded once into memory tables, each payslip gets its simplified
// and/or detailed document (the dossier's or the cabinet's print kind), grouped by contract, and the
// documents' fields are filled while they print. The object lives as long as its documents may print.
class TGestionEditionBulletin
{
public:
    TGestionEditionBulletin(const TContexteEditionBulletin &Contexte, int IdAdresse);
    ~TGestionEditionBulletin();
    TGestionEditionBulletin(const TGestionEditionBulletin &) = delete;
    TGestionEditionBulletin &operator=(const TGestionEditionBulletin &) = delete;

    // Loads and prepares the documents of the period "yyyymm" (IdContrat 0: every contract of the
    // establishment). TypeDeTri non zero orders by name, else by matricule, then end date. With
    // EnvoieGED, the payslips already distributed are left out and the documents are exported and filed
    // in the document store (ExporterEtClasserGED). Failures come back as "Erreur lors de l'édition des
    // bulletins : " and the cause.
    static std::unique_ptr<TGestionEditionBulletin>
    GenererBulletins(const TContexteEditionBulletin &Contexte, int IdAdresse, int IdEtablissement,
                     const QString &Periode, int IdContrat, int TypeDeTri, bool EnvoieGED = false,
                     TClassementsDifferes *Differes = nullptr, const QList<qint64> &SaufContrats = {},
                     bool Reclassement = false);
    // With Differes, the filed documents are listed there instead of being written back: the caller
    // writes them with EcrireClassements inside its transaction and, when the run or its transaction
    // fails, takes them out of the store with RetirerClassements. The list holds what was filed even
    // when GenererBulletins raises. SaufContrats: contracts of the establishment left out of the run
    // (an establishment's validation leaves out the payslips it does not validate). Reclassement files
    // again the documents of payslips that were filed before (a restore brought them back without
    // their documents): the payslips already distributed are filed too, and the re-employment letters,
    // which no payslip's removal takes out of the store, are not.
    static void EcrireClassements(const TContexteModeles &Contexte, const QList<TClassementGED> &Classements);
    // Removes the documents from the store; the names of those the store would not remove.
    static QStringList RetirerClassements(const TContexteModeles &Contexte,
                                          const QList<TClassementGED> &Classements);

    // The document-store node of a filing-plan code of the supervisor base; -1 without row.
    static qint64 RecupArbogedIdDocuments(TQELPaieDatabase *BaseSuperviseur, const QString &PlanClassement);
    // Whether the establishment's monthly DSN is held back when its payslip is validated: only for the
    // head establishment, when payment information is passed up to the DSN, and when the DSN count the
    // dossier's progress row records for the period is not the number of establishments less one.
    static bool BloquerDSNEtab(TQELPaieDatabase *BaseDossier, TQELPaieDatabase *BaseSuperviseur,
                               const QString &Periode, int AdrId, int EtabId);

    const std::vector<std::unique_ptr<TGroupeBulletin>> &Groupes() const { return FGroupes; }
    const QList<int> &ListeBulletins() const { return FListeBulletins; }
    // The payslips whose documents could not be made (a missing template), the others being made.
    const QList<TBulletinNonProduit> &BulletinsNonProduits() const { return FNonProduits; }
    const QString &PeriodeGED() const { return FPeriodeGED; }
    // 0 simplified, 1 detailed, 2 both.
    int TypeEdition() const { return FTypeEdition; }

    // Every document of every group into one PDF file at Chemin (written under a temporary name, then
    // renamed); its path.
    QString ImprimerUnPDF(const QString &Chemin);
    // One PDF file per document in the folder, named "group - title.pdf"; the payslip files in order.
    QList<TFichierPDFBulletin> ImprimerPDFBulletins(const QString &Dossier);

    // --- filing and validation
    // Exports every payslip document to the private "ExportPDF" folder, files each one under the
    // payslip filing plan with its criteria, writes the stored document's id back into the payslip
    // (DAA_ID for the simplified document, BUL_DAA_ID_BUL_CLARIFIE for the detailed one), stamps the
    // distribution, empties the folder, then files the run's re-employment letter. Each payslip is
    // written back in one transaction after its filing: a failure leaves the payslips filed before it
    // as they are and no id pointing to a document that was not stored.
    void ExporterEtClasserGED(const QList<TFichierPDFBulletin> &Fichiers, const QString &Dossier);
    // The folder the documents are exported to before they are filed.
    static QString DossierExportPDF();
    // The preview's validate button on payslip BulId, behind the wait window "Validation du bulletin en
    // cours...": the establishment's DSN hold-back decided, the payslip's contract validated, its state
    // row marked validated (VALID), then SurValidation told.
    void ValiderBulletin(int BulId);
    // Whether the payslip's contract was validated in this run or before it (VALID).
    bool BulletinValide(int BulId);
    std::function<void(TGestionEditionBulletin *Sender)> SurValidation;
    // The editor a leaving document's contract copy opens in when the user edits its comment, before
    // the copy is stored as the contract's model; none stores the copy as it stands.
    ParamDocument::TEditeurModele EditeurModele;
    const TListeCriteresBulletin &CriteresGED() const { return FCriteresGED; }

    // --- what the documents print (public for the tests and the preview)
    // Builds the page table of a payslip document and the line lists it prints.
    void PreparerPages(TEditionBulletin *Edition);
    void EvaluerClarifie(TCChampDynamique *Champ);
    void EvaluerDetaille(TCChampDynamique *Champ);
    int NombreDePagesParBulletin() const { return FNombreDePagesParBulletin; }
    const QStringList &LignesDetail() const { return LignesBulletinDetail; }
    const TListeEnregistrement &LignesClarifiees() const { return LignesBulletinClarifie; }
    // The page being printed, which the line and footer fields read (the print engine's page).
    int PageCourante = 1;

    // A comment turned into the lines printed under its item: lines of at most 60 characters and their
    // last word, each starting with a blank.
    static QStringList CouperCommentaire(const QString &Texte);
    static int NombreDePages(int NbLignes, int ParPage);

private:
    // Which evaluation takes a field code (it depends on the code only), found at its first evaluation
    // in a run, and the line and kind a line field's code names.
    struct TCodeChamp
    {
        enum TSorte : std::uint8_t { Inconnu, Entete, Pied, Ligne } Sorte = Inconnu;
        int Genre = -1;
        int Numero = 0;
    };
    // A re-employment letter with the establishment, employee and contract of the payslip it was made
    // for, and the document-store criteria it is filed under.
    struct TCourrierRepriseGED
    {
        TEditionCMT *Courrier = nullptr;
        QString EtabMatricule;
        QString SalMatricule;
        QString Nom;
        QString Criteres;
    };

    void Charger(int IdEtablissement, const QString &Periode, int IdContrat);
    void PreparerEditions(int TypeDeTri);
    void Positionner();
    int LireTypeEdition();
    // The payslip's lines into LignesBulletin, from those read ahead (LireLignes) when it is among them.
    void ChargerLignes(int BulId);
    void LireLignes(int BulId);
    void ChargerLignesClarifiees(int BulId);
    void PreparerLignesClarifiees();
    void ConstruireLignesDetail();
    // The field by the evaluation its code takes (the simplified payslip's or the detailed one's).
    void Evaluer(TCChampDynamique *Champ, bool Clarifie);
    bool ChampEntete(TCChampDynamique *Champ);
    bool ChampPied(TCChampDynamique *Champ);
    // The kind and row number of a line field's code; Genre -1 when it is none.
    static TCodeChamp CodeLigneDetail(const QString &Code);
    static TCodeChamp CodeLigneClarifie(const QString &Code);
    void ChampLigneDetail(TCChampDynamique *Champ, const TCodeChamp &Code);
    void ChampLigneClarifie(TCChampDynamique *Champ, const TCodeChamp &Code);
    bool ChampPiedRestreint(TCChampDynamique *Champ);
    int Page(TCChampDynamique *Champ) const;
    // The first entry (Sortie false) or last leaving date of the contract's chain, read once per run:
    // a payslip asks for it in several fields on each of its pages and documents.
    QString DateChaineContrats(qint64 IdContrat, bool Sortie);
    // The employee's usage name, or birth name without one.
    QString NomSalarie() const;
    // The line of item Rubrique, -1 when the payslip has none.
    int Ligne(int Rubrique) const;
    QString Colonne(int Rubrique, int Position) const;
    double Montant(int Rubrique, int Position) const;
    QString Valeur(TDataSet *Table, const QString &Champ) const;
    QString ListeRubriquesFamille(const QString &Famille);
    bool RubriqueImprimable(int Rubrique, bool &Gras) const;
    std::unique_ptr<TDataSet> Ouvrir(TQELPaieDatabase *Base, const QString &Sql,
                                     const QList<QPair<QString, QVariant>> &Valeurs);
    void AjouterCriteres(bool Clarifie);
    // Files one document and lists it in Classes with the payslip's validation state; the caller writes
    // the list to the payslips.
    void ClasserBulletinGED(int Index, const QString &Dossier, const TFichierPDFBulletin &Fichier,
                            qint64 Noeud, QList<TClassementGED> &Classes);
    void ClasserCourrierRepriseGED(const TCourrierRepriseGED &Courrier, const QString &Fichier);
    // The leaving documents and the re-employment letter of the current payslip.
    void PreparerDocumentsSortie(TGroupeBulletin *Groupe);
    void DocumentsDeSortie(TGroupeBulletin *Groupe);
    void CourrierReprise(TGroupeBulletin *Groupe);
    void AvantSauvegardeDocument(TEditionCMT *Document, int IdContrat);
    void RetenirFichierCMT(const QString &Fichier);
    // A page template of the templates folder, its name matched without regard to case.
    QString FichierEtatSortie(const QString &Nom) const;

    TContexteEditionBulletin FContexte;
    int FIdAdresse = 0;
    QString FCodeDossier;
    std::vector<std::unique_ptr<TGroupeBulletin>> FGroupes;
    QList<int> FListeBulletins;
    QList<TBulletinNonProduit> FNonProduits;
    bool FEnvoieGED = false;
    bool FReclassement = false;
    TClassementsDifferes *FDifferes = nullptr;
    QList<qint64> FSaufContrats;
    TListeCriteresBulletin FCriteresGED;
    // The run's re-employment letters: the filing stores every one under its own employee.
    QList<TCourrierRepriseGED> FCourriersReprise;
    // The working copies of the leaving documents' models, removed with the instance.
    QStringList FListeFichierCMT;
    std::unique_ptr<TQelModuleInfosVariables> FModuleInfosVariables;
    std::unique_ptr<TDataSet> FKbmMemTableBulletin;
    std::unique_ptr<TDataSet> FKbmMemTableEtab;
    std::unique_ptr<TDataSet> FKbmMemTableContrat;
    std::unique_ptr<TDataSet> FKbmMemTableSalarie;
    std::unique_ptr<TDataSet> FKbmMemTableAnciennete;
    std::unique_ptr<TDataSet> FKbmMemTableDSB;
    std::unique_ptr<TDataSet> FKbmMemTablePiedBul;
    // The common tables read once: item flags, agreements, qualifications, job categories.
    QMap<int, std::pair<bool, bool>> FRubriques; // item: printed, bold
    QMap<QString, QString> FConvCol;
    QMap<QString, QString> FQualif; // PC_CODE + "|" + code
    QMap<QString, QString> FCategEmploi;
    QHash<std::pair<qint64, bool>, QString> FDatesChaines; // (contract, leaving date): the chain's date
    // The contracts of the run's employees, read once: each employee's newest entry first, and each
    // contract's employee and dates (entry, leaving), from which the chains' dates are worked out.
    QHash<qint64, QList<TGestionDSD::TLienContrat>> FContratsSalarie;
    QHash<qint64, qint64> FSalarieContrat;
    QHash<qint64, std::pair<QString, QString>> FDatesContrat;
    // The events of the period ending a run's contract, latest first, read once (re-employment letters).
    struct TEvenementContrat
    {
        QString Code;
        QString DateFin;
    };
    QHash<qint64, QList<TEvenementContrat>> FEvenements;
    // A line of the payslip read with its numbers: the columns by their place in the statement (item,
    // label, amounts 1 to 7, explanation, comment, amounts 9, 8 and 10), each amount as its text in the
    // base reads back (15 significant digits), so that the fields show what they showed from the texts.
    struct TLigneBulletin
    {
        int Rubrique = 0;
        QString Libelle;
        QString Explication;
        QString Commentaire;
        double Montants[14] = {};
        std::uint16_t Nuls = 0; // the amounts' places that were null, shown empty
    };
    std::vector<TLigneBulletin> LignesBulletin;
    // The lines of the payslips printed next, by payslip id, read together: a payslip without lines has
    // none here.
    std::unordered_map<int, std::vector<TLigneBulletin>> FLignesLues;
    // The detail's printed rows by key (LignesBulletinDetail): the line, and for a comment's following
    // row its number (-1 for the item's own row).
    struct TEntreeDetail
    {
        int Ligne = -1;
        int Suite = -1;
        bool Gras = false;
    };
    std::vector<TEntreeDetail> FEntreesDetail;
    QHash<QString, TCodeChamp> FCodesDetail;
    QHash<QString, TCodeChamp> FCodesClarifie;
    QString FRubriquesSalaireBase; // the base-salary family's items, read once
    TListeEnregistrement LignesBulletinClarifie;
    QStringList LignesBulletinDetail;
    QString FPeriode;
    QString FPeriodeGED;
    QString FFichierMQT;
    int FNombreMaxLigneParPage = 35;
    int FNombreDePagesParBulletin = 0;
    int FTypeEdition = 0;
    QString FDateDebutPeriode;
    QString FDateFinPeriode;
    QHash<TCChampDynamique *, int> FTaillesOrigine; // the template's font size of the line fields
    QStringList ListeCpltLib;
    int FLigneCplt = -1; // the line whose comment ListeCpltLib holds
};
