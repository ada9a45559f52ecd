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

// The documents of one contract in a run: its payslips (a payslip and its regularisations), each
// simplified and/or detailed.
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

private:
    QString FLibelle;
    int FContratId = 0;
    std::vector<std::unique_ptr<TEditionBulletin>> FEditions;
};

// Where a run's PDF file of one document went, and whether it is the simplified payslip.
struct TFichierPDFBulletin
{
    QString Nom;
    bool Clarifie = false;
};
