#pragma once

#include "documents/EditionGroupe.h"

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
    static QString GetPlanClassCode() { return QStringLiteral("PEBU"); }
    QString PlanClassCode() const override { return GetPlanClassCode(); }
    bool EstBulletin() const override { return true; }

private:
    int FBulId = 0;
    bool FClarifie = false;
};

// The kinds of rich-text leaving document.
enum class TTMonCMT {
    SoldeToutCompte,
    CertificatTravail,
    CertificatTravailPrevo,
    CertificatTravailMutu,
    CertificatTravailSansPorta,
    CourrierReprise
};
// The model-document type the client component stores for a kind.
QString TypeModeleCMT(TTMonCMT Type);

// A leaving document printed from a template whose comment zone shows a rich-text model.
class TEditionCMT : public TEditionDocContrat
{
public:
    TEditionCMT(const QString &Libelle, const QString &FichierMQT, const QString &NomCMT,
                const QString &Periode)
        : TEditionDocContrat(Libelle, FichierMQT, Periode)
    {
        FichierCMT = NomCMT;
    }
    bool EstCMT() const override { return true; }

    // Lets the user edit the document's comment ("Commentaire").
    std::function<void(TEditionCMT *)> AvantSauvegarde;
    TTMonCMT TypeDeCMT = TTMonCMT::CertificatTravail;
};

class TCertificatTravail : public TEditionCMT
{
public:
    using TEditionCMT::TEditionCMT;
    static QString GetPlanClassCode() { return QStringLiteral("PCTR"); }
    QString PlanClassCode() const override { return GetPlanClassCode(); }
};

class TSoldeToutCompte : public TEditionCMT
{
public:
    using TEditionCMT::TEditionCMT;
    static QString GetPlanClassCode() { return QStringLiteral("PSTC"); }
    QString PlanClassCode() const override { return GetPlanClassCode(); }
};

class TCourrierReprise : public TEditionCMT
{
public:
    using TEditionCMT::TEditionCMT;
    static QString GetPlanClassCode() { return QStringLiteral("PECR"); }
    QString PlanClassCode() const override { return GetPlanClassCode(); }
};

// The documents of one contract in a run: its payslips (a payslip and its regularisations), each
// simplified and/or detailed, and a leaver's documents.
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
    // The caller sets TypeDeCMT and AvantSauvegarde.
    TCertificatTravail *AjouterCertificatTravail(const QString &Libelle, const QString &FichierMQT,
                                                 const QString &FichierCMT, const QString &Periode)
    {
        return TGroupeEdition::Ajouter<TCertificatTravail>(Libelle, FichierMQT, FichierCMT, Periode);
    }
    TSoldeToutCompte *AjouterSoldeToutCompte(const QString &Libelle, const QString &FichierMQT,
                                             const QString &FichierCMT, const QString &Periode)
    {
        return TGroupeEdition::Ajouter<TSoldeToutCompte>(Libelle, FichierMQT, FichierCMT, Periode);
    }
    TCourrierReprise *AjouterCourrierReprise(const QString &Libelle, const QString &FichierMQT,
                                             const QString &FichierCMT, const QString &Periode)
    {
        return TGroupeEdition::Ajouter<TCourrierReprise>(Libelle, FichierMQT, FichierCMT, Periode);
    }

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
