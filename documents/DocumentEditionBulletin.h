#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCChampDynamique;
class TDataSet;
class TImpressionMQT;
class TPeripheriquePDF;
enum class TDestinationImpression : std::uint8_t;

// One payslip document of a production run: a template printed once per row of its page table, its
// fields given by the run's evaluator. The simplified and the detailed payslip of one payslip are two
// documents over the same template.
class TEditionBulletin
{
public:
    TEditionBulletin(const QString &Libelle, const QString &Fichier, int BulId, bool Clarifie,
                     const QString &Periode);
    ~TEditionBulletin();
    TEditionBulletin(const TEditionBulletin &) = delete;
    TEditionBulletin &operator=(const TEditionBulletin &) = delete;

    const QString &Libelle() const { return FLibelle; }
    QString Fichier() const;
    int BulId() const { return FBulId; }
    bool Clarifie() const { return FClarifie; }
    const QString &Periode() const { return FPeriode; }
    static QString GetPlanClassCode() { return QStringLiteral("PEBU"); }

    // The page table, owned by the document.
    TDataSet *Donnees() const { return FDonnees.get(); }
    void SetDonnees(std::unique_ptr<TDataSet> Donnees);
    QString CheminImages;
    std::function<void(TCChampDynamique *)> SurEvaluerDynas;
    // Called before every print: it builds the page table.
    std::function<void(TEditionBulletin *)> SurAvantImprimer;

    TImpressionMQT &ImpressionMQT() { return *FImpressionMQT; }
    // One run of the template on the destination; the PDF device, when given, is already writing and
    // gets this document's pages after those it holds.
    void Imprimer(TDestinationImpression Destination, TPeripheriquePDF *PDF = nullptr);

private:
    QString FLibelle;
    QString FPeriode;
    int FBulId = 0;
    bool FClarifie = false;
    std::unique_ptr<TImpressionMQT> FImpressionMQT;
    std::unique_ptr<TDataSet> FDonnees;
};

// The kinds of rich-text document that go with a payslip, in this order.
enum class TTMonCMT : std::uint8_t {
    SoldeToutCompte,
    CertificatTravail,
    CertificatTravailPrevo,
    CertificatTravailMutu,
    CertificatTravailSansPorta,
    CourrierReprise,
};

// A document printed from a rich-text model (".cmt") inside a page template: the model's bracketed data
// codes ("[TEXTE;CODE#RA]", "[MONTANT;CODE#RM]") are filled from the document's merge table, one row
// per code with its text or its amount.
class TEditionCMT
{
public:
    TEditionCMT(const QString &Libelle, const QString &FichierEtat, const QString &FichierCMT, TTMonCMT Type,
                const QString &Periode);
    ~TEditionCMT();
    TEditionCMT(const TEditionCMT &) = delete;
    TEditionCMT &operator=(const TEditionCMT &) = delete;

    const QString &Libelle() const { return FLibelle; }
    const QString &FichierEtat() const { return FFichierEtat; }
    const QString &Periode() const { return FPeriode; }
    TTMonCMT TypeDeCMT = TTMonCMT::CertificatTravail;
    QString FichierCMT;
    // Called before an edited model is saved; it may give the document another model file.
    std::function<void(TEditionCMT *)> AvantSauvegarde;
    // The store's filing-plan code of the kind: certificate, settlement or letter.
    QString GetPlanClassCode() const;

    // The merge table: CODE (text 50), TEXTE (memo), MONTANT (float), current index on CODE.
    TDataSet *Donnees() const { return FDonnees.get(); }
    void AjouterTexte(const QString &Code, const QString &Texte);
    void AjouterMontant(const QString &Code, double Montant);
    // The text of an existing row; raises "Le code de la balise [CODE] n'a pas été trouvé dans
    // l'édition." when the code has no row.
    void ModifierTexte(const QString &Code, const QString &Texte);
    QString Texte(const QString &Code) const;

    // One run of the page template with the model in its comment zone; the PDF device, when given, is
    // already writing and gets this document's pages after those it holds.
    void Imprimer(TDestinationImpression Destination, TPeripheriquePDF *PDF = nullptr);

private:
    QString FLibelle;
    QString FFichierEtat;
    QString FPeriode;
    std::unique_ptr<TImpressionMQT> FImpressionMQT;
    std::unique_ptr<TDataSet> FDonnees;
};

// The documents of one contract in a run: its payslips (a payslip and its regularisations), each
// simplified and/or detailed, and the leaving documents and re-employment letter that follow them.
class TGroupeBulletin
{
public:
    TGroupeBulletin(const QString &Libelle, int ContratId)
        : FLibelle(Libelle)
        , FContratId(ContratId)
    {}
    const QString &Libelle() const { return FLibelle; }
    int ContratId() const { return FContratId; }
    TEditionBulletin *Ajouter(const QString &Libelle, const QString &Fichier, int BulId, bool Clarifie,
                              const QString &Periode);
    const std::vector<std::unique_ptr<TEditionBulletin>> &Editions() const { return FEditions; }

    TEditionCMT *AjouterCertificatTravail(const QString &Libelle, const QString &FichierEtat,
                                          const QString &FichierCMT, const QString &Periode);
    TEditionCMT *AjouterSoldeToutCompte(const QString &Libelle, const QString &FichierEtat,
                                        const QString &FichierCMT, const QString &Periode);
    TEditionCMT *AjouterCourrierReprise(const QString &Libelle, const QString &FichierEtat,
                                        const QString &FichierCMT, const QString &Periode);
    const std::vector<std::unique_ptr<TEditionCMT>> &DocumentsCMT() const { return FDocumentsCMT; }

private:
    TEditionCMT *AjouterCMT(const QString &Libelle, const QString &FichierEtat, const QString &FichierCMT,
                            TTMonCMT Type, const QString &Periode);

    QString FLibelle;
    int FContratId = 0;
    std::vector<std::unique_ptr<TEditionBulletin>> FEditions;
    std::vector<std::unique_ptr<TEditionCMT>> FDocumentsCMT;
};

// Where a run's PDF file of one document went, and whether it is the simplified payslip.
struct TFichierPDFBulletin
{
    QString Nom;
    bool Clarifie = false;
};
