#include "documents/ClientGed.h"

#include "base/Exception.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"

using namespace Qt::StringLiterals;

QString TClientGedVey::FichierModeleContrat(const QString &CodeDossier, const QString &Identifiant,
                                            qint64 IdContrat)
{
    const auto modele = FVey.RecupererModeleContrat(CodeDossier, Identifiant, IdContrat);
    return modele.ArbogedId.isEmpty() ? QString() : FVey.RecupererFichierGED(modele, CodeDossier);
}

QString TClientGedVey::FichierModeleDossier(const QString &CodeDossier, const QString &Identifiant)
{
    const auto modele = FVey.RecupererModeleDossier(CodeDossier, Identifiant);
    return modele.ArbogedId.isEmpty() ? QString() : FVey.RecupererFichierGED(modele, CodeDossier);
}

QString TClientGedVey::FichierModeleCabinet(const QString &Identifiant)
{
    const auto dossier = FVey.RecupererDossierCabinet(FVey.CodeCabinetEnCours());
    bool ok = false;
    const qint64 adrId = dossier ? dossier->adrid().toLongLong(&ok) : 0;
    if (!ok)
        throw Exception(u"Aucun dossier n'est lié au cabinet %1"_s.arg(FVey.CodeCabinetEnCours()));
    const auto modele = FVey.RecupererModeleCabinet(adrId, Identifiant);
    return modele.ArbogedId.isEmpty() ? QString() : FVey.RecupererFichierGED(modele, dossier->code());
}

void TClientGedVey::SauverModeleContrat(const QString &CodeDossier, const QString &Identifiant,
                                        const QString &Fichier, qint64 IdContrat)
{
    if (!FVey.SauverModeleContrat(CodeDossier, Identifiant, Fichier, IdContrat))
        throw Exception(
            u"Le modèle %1 du contrat %2 n'a pas pu être enregistré dans la GED"_s.arg(Identifiant)
                .arg(IdContrat));
}

QString TClientGedVey::FichierDansGED(const QString &CodeDossier, const QString &CheminFichier,
                                      const QString &Noeud, const QString &Nom, const QString &Origine,
                                      const QString &Periode, const QString &Criteres)
{
    return FVey.FichierDansGED(CodeDossier, CheminFichier, Noeud, Nom, Origine, Periode, Criteres);
}

QString TClientGedVey::AjouterDocumentManuel(const QString &CodeDossier, const QString &CheminFichier,
                                             const QString &Nom, const QString &Origine,
                                             const QString &Periode, const QString &Criteres)
{
    return FVey.AjouterDocumentManuel(CodeDossier, CheminFichier, u"-1"_s, Nom, Origine, Periode, Criteres);
}

void TClientGedVey::ModifierDiffusibiliteDocument(const QString &CodeDossier, const QString &DaaId,
                                                  bool Diffusable)
{
    FVey.ModifierDiffusibiliteDocument(CodeDossier, DaaId, Diffusable);
}

void TClientGedVey::SupprimerDocument(const QString &CodeDossier, const QString &DaaId)
{
    FVey.SupprimerDocumentGed(DaaId.toLongLong(), CodeDossier);
}

void TClientGedVey::SupprimerBulletins(const QString &CodeDossier, const QString &Periode, qint64 IdContrat)
{
    FVey.SupprimerBulletins(CodeDossier, Periode, QString::number(IdContrat));
}

void TClientGedVey::SupprimerBulletinsEtab(const QString &CodeDossier, const QString &Periode,
                                           qint64 IdEtablissement)
{
    FVey.SupprimerBulletinsEtab(CodeDossier, Periode, QString::number(IdEtablissement));
}
