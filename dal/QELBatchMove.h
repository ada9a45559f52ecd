#pragma once

#include "dal/Attente.h"
#include "platform/dataset/Component.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class TField;
class TQELDataSet;

// What a batch move does: append the source's records, update the destination records of the same
// key, both, empty the destination table, or create the destination as a copy of the source.
enum TQELBatchMode : int { batAppend, batUpdate, batAppendUpdate, batDelete, batCopy };

// Copies the records of one dataset of the layer into another. Fields are matched by name or
// through Mappings ("destination=source" lines); values travel as text and are written with the
// engine's field assignment. A value that cannot be written does not stop the run: its message goes
// to Erreurs. An append or update run is one transaction block, undone when the run fails.
class TQELBatchMove : public TComponent
{
public:
    explicit TQELBatchMove(TComponent *owner = nullptr);
    ~TQELBatchMove() override;
    QString ClassName() const override { return QStringLiteral("TQELBatchMove"); }

    TQELDataSet *Destination() const { return FDestination; }
    void SetDestination(TQELDataSet *valeur);
    TQELDataSet *Source() const { return FSource; }
    void SetSource(TQELDataSet *valeur);
    TQELBatchMode Mode() const { return FMode; }
    void SetMode(TQELBatchMode valeur) { FMode = valeur; }
    const QStringList &Mappings() const { return FMappings; }
    void SetMappings(const QStringList &valeur) { FMappings = valeur; }
    // Show the progress window while the records are copied.
    bool BarreProgression() const { return FBarreProgression; }
    void SetBarreProgression(bool valeur) { FBarreProgression = valeur; }
    // Number of lines of Erreurs at the end of the run.
    int NbProbleme() const { return FNbProbleme; }
    const QStringList &Erreurs() const { return FErreurs; }
    void SetErreurs(const QStringList &valeur) { FErreurs = valeur; }
    // The progress window of the run.
    TAttente &AttenteActionBatchMove() { return FAttente; }

    void Execute();

    // Writes one value into the destination's field of that name.
    virtual void AffecterValeur(TField *Champ, const QString &NomChampDestination, const QString &Valeur);
    // Positions the destination on the record whose key equals the source's current values of
    // those fields.
    virtual bool TrouverEnregistrement(const QStringList &ChampsSource);

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    QString NomDestination(const QString &NomSource) const;
    QString NomSourceDe(const QString &NomDestination) const;
    void Traiter();
    void VerifierMappage();
    void VerifierIndexDestination();
    void ExecuterAjout();
    void ExecuterMiseAJour();
    void CalculerMappage();
    void AjouterEnregistrement();
    void ModifierEnregistrement(const QStringList &ChampsCle);
    QVariant ValeurCle(TField *Champ);
    void Copier();
    // Runs the work in a transaction block of the destination's database, undone when it fails.
    template<typename F>
    void DansUnBloc(bool IgnorerRecupChampAuto, F travail);

    std::vector<bool> MappageChampExiste;
    bool MappageActif = false;
    bool FBarreProgression = false;
    TQELDataSet *FDestination = nullptr;
    TQELDataSet *FSource = nullptr;
    TQELBatchMode FMode = batAppend;
    int FNbProbleme = 0;
    QStringList FMappings;
    QStringList FErreurs;
    TAttente FAttente;
};
