#pragma once

#include "bridge/service/PrevisualisationEditions.h"
#include "templates/apercu/Previsualisation.h"

#include <QList>
#include <QStringList>

// The report preview the payroll service hands its reports to: the template engine's preview with, per
// document, its search criteria and kind, and the filing in the document store through three callbacks
// of the caller (the filing modes allowed, the store's node of a kind of report, the filing itself),
// either of the whole printed file or of one PDF file per document. Filing problems are listed at the
// end in the error-list window.
class TQelPrevisualisation : public TPrevisualisationGenerique, public IPrevisualisationEditions
{
public:
    explicit TQelPrevisualisation(TComponent *AOwner = nullptr);
    ~TQelPrevisualisation() override;
    QString ClassName() const override { return QStringLiteral("TQelPrevisualisation"); }

    QString CleRegistre;
    QString RepTemporaire;

    void SetRepTemporaire(const QString &Valeur) override { RepTemporaire = Valeur; }
    void SetCleRegistre(const QString &Valeur) override { CleRegistre = Valeur; }
    void AjouterEtat(const QString &Libelle, const QString &Etat, const QString &Criteres,
                     int TypeEdition) override;
    void ViderListeEtats() override;
    // With the monitor's current per-document flag and the current callbacks.
    bool Executer(bool Afficher) override;
    // The callbacks are installed for the call only (the former ones come back, also on failure).
    bool Executer(bool Afficher, bool EclaterDansGed, TClientPrevisualisation::TStocker SurArchivageGED,
                  TClientPrevisualisation::TArboGedId SurRecupArboGedId,
                  TClientPrevisualisation::TAutoriser SurAutoriserGed) override;

    // The messages of the last filing (replaceable display: the error-list window by default).
    std::function<void(const QStringList &Lignes)> AfficherErreurs;

private:
    void Classer(const QString &Fichier, TChoixUtilImpression Choix, bool Certifie);
    void OptionsClassement(TFormChoixEtats *Dialogue);

    TClientPrevisualisation::TStocker FSurArchivageGED;
    TClientPrevisualisation::TArboGedId FSurRecupArboGedId;
    TClientPrevisualisation::TAutoriser FSurAutoriserGed;
    QStringList FListeCriteres;
    QList<int> FListeTypeEdition;
};
