#pragma once

#include "base/Exception.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TRapport;

// A document names a report class that is neither registered nor known.
QEL_DECLARE_EXCEPTION(EClassNotFound, Exception);

// A report shown and printed through the print engine: a document named "*" followed by the
// integration's class name (and optionally "|" and a parameter text) is run at loading and its
// recorded pages drawn on the engine's destination.
class TIntegrationQR
{
public:
    // With IntegrerListe the integration joins the process-wide list, which then owns it.
    explicit TIntegrationQR(const QString &Lib = QString(), bool IntegrerListe = false);
    virtual ~TIntegrationQR();
    TIntegrationQR(const TIntegrationQR &) = delete;
    TIntegrationQR &operator=(const TIntegrationQR &) = delete;

    // The name a document gives after its "*" (compared without regard to case).
    virtual QString NomClasse() const = 0;
    // The report whose pages the engine takes.
    virtual TRapport &QuickRep() = 0;
    // Makes the report ready to run.
    virtual void Preparer() = 0;
    // Records the report's pages.
    virtual void Executer() = 0;
    // Frees what Preparer made.
    virtual void Liberer() {}

    const QString &Libelle() const { return FLibelle; }
    void SetLibelle(const QString &Valeur) { FLibelle = Valeur; }
    QString Param;

private:
    QString FLibelle;
};

// The registered integrations in registration order, owned.
namespace ListeIntegrationQR {

void Ajouter(TIntegrationQR *Integration);
int Count();
TIntegrationQR *LIQR(int Index);
TIntegrationQR *TrouverIQR(const QString &NomClasse);
QString LibelleIQR(const QString &NomClasse);
// Frees every registration (after a preview).
void Vider();

} // namespace ListeIntegrationQR

// The classes an engine may create itself when a document names one that is not registered.
using TFabriqueIntegrationQR = std::function<std::unique_ptr<TIntegrationQR>()>;
void EnregistrerClasseQR(const QString &NomClasse, TFabriqueIntegrationQR Fabrique);
// A new integration of that class, or nullptr when the class is unknown.
std::unique_ptr<TIntegrationQR> CreerIntegrationQR(const QString &NomClasse);
