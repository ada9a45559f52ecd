#pragma once

#include "bridge/service/ClientPrevisualisation.h"

#include <QString>

#include <functional>
#include <memory>

// A report produced for the preview: its title, file, filing criteria and kind (1: annual remuneration).
struct TParamEdition
{
    QString Nom;
    QString Fichier;
    QString Criteres;
    int Type = 0;
    static TParamEdition Create(const QString &N, const QString &F, const QString &C, int T)
    {
        return TParamEdition{N, F, C, T};
    }
};

// What the payroll service needs of the program's report preview to show its report files: a queue of
// reports with their criteria and kinds, the temporary folder, the settings key of the output choices,
// and the show, with or without the document-store callbacks.
class IPrevisualisationEditions
{
public:
    virtual ~IPrevisualisationEditions() = default;
    virtual void ViderListeEtats() = 0;
    virtual void SetRepTemporaire(const QString &Valeur) = 0;
    virtual void SetCleRegistre(const QString &Valeur) = 0;
    virtual void AjouterEtat(const QString &Libelle, const QString &Etat, const QString &Criteres,
                             int TypeEdition) = 0;
    virtual bool Executer(bool Afficher) = 0;
    virtual bool Executer(bool Afficher, bool EclaterDansGed,
                          TClientPrevisualisation::TStocker SurArchivageGED,
                          TClientPrevisualisation::TArboGedId SurRecupArboGedId,
                          TClientPrevisualisation::TAutoriser SurAutoriserGed) = 0;
};

// The program's preview, made on the first display of each service (set by the program; none in
// programs without windows).
using TFabriquePrevisualisationEditions = std::function<std::unique_ptr<IPrevisualisationEditions>()>;
// Sets the factory every payroll service uses at its first report display.
void DefinirFabriquePrevisualisationEditions(TFabriquePrevisualisationEditions Fabrique);
