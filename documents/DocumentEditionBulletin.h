#pragma once

#include "documents/EditionGroupe.h"
#include "documents/PlanClassement.h"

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

// A document of a contract in the payslip group preview: payslips and leaving documents.
class TEditionDocContrat : public TEdition
{
public:
    TEditionDocContrat(const QString &Libelle, const QString &Fichier, const QString &Periode)
        : TEdition(Libelle, Fichier)
        , FPeriode(Periode)
    {}
    const QString &Periode() const { return FPeriode; }
    virtual bool EstBulletin() const { return false; }
    virtual bool EstCMT() const { return false; }

    // Called with the document before each print, shown or exported.
    std::function<void(TEditionDocContrat *)> SurAvantImprimer;

protected:
    void AvantImprimer() override
    {
        if (SurAvantImprimer)
            SurAvantImprimer(this);
    }

private:
    QString FPeriode;
};

// One payslip document of a production run: a template printed once per row of its page table, its
// fields given by the run's evaluator. The simplified and the detailed payslip of one payslip are two
// documents over the same template.
class TEditionBulletin : public TEditionDocContrat
{
public:
    TEditionBulletin(const QString &Libelle, const QString &Fichier, int BulId, bool Clarifie,
                     const QString &Periode)
        : TEditionDocContrat(Libelle, Fichier, Periode)
        , FBulId(BulId)
        , FClarifie(Clarifie)
    {}

    int BulId() const { return FBulId; }
    bool Clarifie() const { return FClarifie; }
    static QString GetPlanClassCode() { return PlanClassement::Bulletins; }
    QString PlanClassCode() const override { return GetPlanClassCode(); }
    bool EstBulletin() const override { return true; }

private:
    int FBulId = 0;
    bool FClarifie = false;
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
// The model-document type the client component stores for a kind.
QString TypeModeleCMT(TTMonCMT Type);

// A document printed from a rich-text model (".cmt") inside a page template: the model's bracketed data
// codes ("[TEXTE;CODE#RA]", "[MONTANT;CODE#RM]") are filled from the document's merge table, one row
// per code with its text or its amount.
class TEditionCMT : public TEditionDocContrat
{
public:
    TEditionCMT(const QString &Libelle, const QString &FichierEtat, const QString &NomCMT, TTMonCMT Type,
                const QString &Periode);
    bool EstCMT() const override { return true; }

    TTMonCMT TypeDeCMT = TTMonCMT::CertificatTravail;
    // Called before an edited model ("Commentaire") is saved; it may give the document another model
    // file.
    std::function<void(TEditionCMT *)> AvantSauvegarde;

    // The merge table: CODE (text 50), TEXTE (memo), MONTANT (float), current index on CODE.
    void AjouterTexte(const QString &Code, const QString &Texte);
    void AjouterMontant(const QString &Code, double Montant);
    // The text of an existing row; raises "Le code de la balise [CODE] n'a pas été trouvé dans
    // l'édition." when the code has no row.
    void ModifierTexte(const QString &Code, const QString &Texte);
    QString Texte(const QString &Code) const;
};

class TCertificatTravail : public TEditionCMT
{
public:
    using TEditionCMT::TEditionCMT;
    static QString GetPlanClassCode() { return PlanClassement::CertificatsTravail; }
    QString PlanClassCode() const override { return GetPlanClassCode(); }
};

class TSoldeToutCompte : public TEditionCMT
{
public:
    using TEditionCMT::TEditionCMT;
    static QString GetPlanClassCode() { return PlanClassement::SoldesToutCompte; }
    QString PlanClassCode() const override { return GetPlanClassCode(); }
};

class TCourrierReprise : public TEditionCMT
{
public:
    using TEditionCMT::TEditionCMT;
    static QString GetPlanClassCode() { return PlanClassement::CourriersReprise; }
    QString PlanClassCode() const override { return GetPlanClassCode(); }
};

// The documents of one contract in a run: its payslips (a payslip and its regularisations), each
// simplified and/or detailed, and the leaving documents and re-employment letter that follow them.
class TGroupeBulletin : public TGroupeEdition<TEditionDocContrat>
{
public:
    TGroupeBulletin(const QString &Libelle, int ContratId)
        : TGroupeEdition<TEditionDocContrat>(Libelle)
        , FContratId(ContratId)
    {}
    int ContratId() const { return FContratId; }
    TEditionBulletin *Ajouter(const QString &Libelle, const QString &Fichier, int BulId, bool Clarifie,
                              const QString &Periode)
    {
        return TGroupeEdition::Ajouter<TEditionBulletin>(Libelle, Fichier, BulId, Clarifie, Periode);
    }
    // A certificate of the plain kind; the caller sets another certificate kind and AvantSauvegarde.
    TCertificatTravail *AjouterCertificatTravail(const QString &Libelle, const QString &FichierEtat,
                                                 const QString &FichierCMT, const QString &Periode)
    {
        return TGroupeEdition::Ajouter<TCertificatTravail>(Libelle, FichierEtat, FichierCMT,
                                                           TTMonCMT::CertificatTravail, Periode);
    }
    TSoldeToutCompte *AjouterSoldeToutCompte(const QString &Libelle, const QString &FichierEtat,
                                             const QString &FichierCMT, const QString &Periode)
    {
        return TGroupeEdition::Ajouter<TSoldeToutCompte>(Libelle, FichierEtat, FichierCMT,
                                                         TTMonCMT::SoldeToutCompte, Periode);
    }
    TCourrierReprise *AjouterCourrierReprise(const QString &Libelle, const QString &FichierEtat,
                                             const QString &FichierCMT, const QString &Periode)
    {
        return TGroupeEdition::Ajouter<TCourrierReprise>(Libelle, FichierEtat, FichierCMT,
                                                         TTMonCMT::CourrierReprise, Periode);
    }
    // The rich-text documents among the group's documents, in order.
    QList<TEditionCMT *> DocumentsCMT() const;

private:
    int FContratId = 0;
};

// Where a run's PDF file of one payslip document went, and whether it is the simplified payslip.
struct TFichierPDFBulletin
{
    QString Nom;
    bool Clarifie = false;
};

// The payslip files among the files of an export, in the export's order.
QList<TFichierPDFBulletin> FichiersBulletins(const QList<TFichierPDF<TEditionDocContrat>> &Fichiers);
