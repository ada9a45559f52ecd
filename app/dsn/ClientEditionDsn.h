#pragma once

#include "bridge/service/ClientPrevisualisation.h"

#include <QString>

#include <functional>

class TQELDataBase;
class TVeyClientSuperviseur;

// The DSN module's filing of the reports of one dossier and period: automatic filing when the cabinet
// set a filing node for the DSN reports, under "PRAP" for the annual remuneration reports (kind 1) and
// "PDSN" for the others; else the node the user picks.
class TClientEditionDsn : public TClientPrevisualisation
{
public:
    // Where the user picks a node of the filing plan (Cle: the node's id, Valeur: its label); false when
    // nothing was chosen. Set by the program.
    using TDemanderPlanDeClassement = std::function<bool(QString &Cle, QString &Valeur)>;
    static void DefinirDemanderPlanDeClassement(TDemanderPlanDeClassement Demande);

    // BaseSuperviseur holds the filing plan; Frontal files the documents. Both stay the caller's and may
    // be null (no automatic filing, nothing filed).
    TClientEditionDsn(const QString &CodeDossier, const QString &Periode, TQELDataBase *BaseSuperviseur,
                      TVeyClientSuperviseur *Frontal);

    void AutoriserGed(bool &Automatique, bool &Manuel);
    // The filing code of a report kind when filed automatically.
    static QString CodeClassement(int TypeEdition);
    // The node's id; empty when none is set or none was chosen, so that nothing is filed at random.
    QString RecupererArboGedId(int TypeEdition, bool Automatique);
    QString StockerDansGed(const QString &ArboGedId, const QString &Fichier, const QString &NomDocument,
                           bool Certifie, const QString &Criteres);

    const QString &CodeDossier() const { return FCodeDossier; }
    const QString &Periode() const { return FPeriode; }

private:
    QString FCodeDossier;
    QString FPeriode;
    TQELDataBase *FBaseSuperviseur;
    TVeyClientSuperviseur *FFrontal;
};
