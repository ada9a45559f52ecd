/*
 * Puts the document-store interfaces on top of the client component's front end, which the three
 * classes hold by reference, so it must outlive them. Fetching a model takes two steps: its record
 * is looked up, then its file is fetched, and a record without an id gives an empty path instead.
 * Saving a model turns a false result into an exception, so callers have no result to test. The
 * cabinet's models are kept under the dossier linked to the cabinet, so that dossier is resolved
 * first and its address id serves as the key.
 */
#include "documents/ClientGed.h"

#include "base/Exception.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"

#include <QFile>

using namespace Qt::StringLiterals;

QString TClientGedVey::FichierModeleContrat(const QString &CodeDossier, const QString &Identifiant,
                                            qint64 IdContrat)
{
    // ArbogedId tells whether a model was found: when it is empty no file is asked for and the
    // caller gets an empty path, which means "no model" rather than an error.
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
    // ok stays false both when no dossier is linked and when its adrid is not a number, so the one
    // test below covers both cases. Past it, dossier is known to be non-null and can be
    // dereferenced.
    const qint64 adrId = dossier ? dossier->adrid().toLongLong(&ok) : 0;
    if (!ok)
        throw Exception(u"Aucun dossier n'est lié au cabinet %1"_s.arg(FVey.CodeCabinetEnCours()));
    const auto modele = FVey.RecupererModeleCabinet(adrId, Identifiant);
    // The file is asked for under the linked dossier's code, not the cabinet's code, because that
    // dossier holds the model.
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
    // The id goes back as received, without a test here; ClasserBulletinGED checks that it parses
    // as a number before recording it.
    return FVey.FichierDansGED(CodeDossier, CheminFichier, Noeud, Nom, Origine, Periode, Criteres);
}

QString TClientGedVey::AjouterDocumentManuel(const QString &CodeDossier, const QString &CheminFichier,
                                             const QString &Nom, const QString &Origine,
                                             const QString &Periode, const QString &Criteres)
{
    // The caller has no node to give, as the user picks the place, so "-1" is passed instead of a
    // node id.
    return FVey.AjouterDocumentManuel(CodeDossier, CheminFichier, u"-1"_s, Nom, Origine, Periode, Criteres);
}

void TClientGedVey::ModifierDiffusibiliteDocument(const QString &CodeDossier, const QString &DaaId,
                                                  bool Diffusable)
{
    FVey.ModifierDiffusibiliteDocument(CodeDossier, DaaId, Diffusable);
}

void TClientGedVey::SupprimerDocument(const QString &CodeDossier, const QString &DaaId)
{
    // DaaId must be decimal text: toLongLong gives 0 for anything else.
    FVey.SupprimerDocumentGed(DaaId.toLongLong(), CodeDossier);
}

bool TClientGedVey::DocumentPresent(const QString &CodeDossier, const QString &DaaId)
{
    // Tested first because an empty path from the fetch below is read as "document absent";
    // without a connection, a document that is still stored could be reported as missing.
    if (!FVey.ConnecteGED())
        throw Exception(u"La GED n'est pas disponible."_s);
    NET::QELVeyClientCOM::TQELDocument document;
    document.DaaId = DaaId;
    // The store hands a copy of the file, which only says that it can be read.
    const QString copie = FVey.RecupererFichierGED(document, CodeDossier);
    if (copie.isEmpty())
        return false;
    // The copy served only to prove that the file can be read, so it is deleted at once; otherwise
    // each check would leave a file behind.
    QFile::remove(copie);
    return true;
}

QStringList TClientGedVey::BulletinsEtab(const QString &CodeDossier, const QString &Periode,
                                         qint64 IdEtablissement)
{
    return FVey.RecupererBulletinsEtab(CodeDossier, Periode, QString::number(IdEtablissement));
}

QStringList TClientGedVey::DocumentsBulletins(const QString &CodeDossier)
{
    // These two texts must stay the same as the types TCriteresBulletin writes under TYPEDOC, or
    // the payslips filed with them are no longer found. The simplified payslips come first in the
    // result, then the detailed ones.
    return FVey.RecupererDocumentsType(CodeDossier, u"BULLETIN"_s) +
           FVey.RecupererDocumentsType(CodeDossier, u"BULLETIN DETAILLE"_s);
}

QList<IClientGed::TRecapitulatif> TClientGedVey::RecapitulatifsEtab(const QString &CodeDossier)
{
    QList<TRecapitulatif> recapitulatifs;
    for (const QString &id : FVey.RecupererDocumentsType(CodeDossier, u"BULLETINS ETAB"_s)) {
        // A summary lacking a usable criterion is still listed, with an empty period or
        // establishment 0, so callers must expect both.
        TRecapitulatif r{id, {}, 0};
        // The criteria take a further request per document. A period "03/2024" becomes "2024" +
        // "03" = "202403", the form used by the rest of the interface; a value that is not 7
        // characters long is ignored.
        for (const auto &critere : FVey.RecupererCriteresDocument(id.toLongLong(), CodeDossier)) {
            // Filed with the period as "mm/yyyy".
            if (critere->Code() == u"PERIODE"_s && critere->Valeur().size() == 7)
                r.Periode = critere->Valeur().right(4) + critere->Valeur().left(2);
            else if (critere->Code() == u"ETAB"_s)
                r.Etab = critere->Valeur().toLongLong();
        }
        recapitulatifs << r;
    }
    return recapitulatifs;
}

QStringList TClientAnnexesVey::DocumentsAvecCriteres(const QString &CodeDossier, qint64 ArbogedId,
                                                     const QList<std::pair<QString, QString>> &Criteres)
{
    // The filter is lent to the request as a raw pointer, so this shared pointer has to live until
    // the call returns.
    std::shared_ptr<NET::QELVeyClientCOM::QELFiltreCritere> filtre =
        NET::QELVeyClientCOM::QELFiltreCritere::Create();
    for (const auto &[code, valeur] : Criteres)
        filtre->AjouterCritere(code, valeur);
    const std::unique_ptr<QStringList> ids =
        FVey.RecupererDocumentsAvecFiltreCriteres(filtre.get(), CodeDossier, QString::number(ArbogedId));
    // A null result becomes an empty list, so the caller cannot tell it from a search that matched
    // nothing.
    return ids ? *ids : QStringList();
}

QString TStockPatronsVey::LibelleNoeud(const QString &CodeDossier, qint64 ArbogedId)
{
    return FVey.RecupererLibelleAvecArboId(CodeDossier, QString::number(ArbogedId));
}

std::optional<TPatronStocke> TStockPatronsVey::Patron(const QString &CodeDossier, const QString &Id)
{
    // An unknown document gives nullopt, which keeps it apart from a document that exists but has
    // no criteria.
    const auto document = FVey.RecupererDocument(CodeDossier, Id);
    if (!document)
        return std::nullopt;
    TPatronStocke p;
    p.DocNom = document->DocNom();
    // Null criteria are skipped, so the list can be shorter than GetNbCriteres. Order and repeated
    // codes are kept, since the pairs go into a list and not a map.
    for (int i = 0; i < document->GetNbCriteres(); ++i)
        if (const auto critere = document->Critere(i))
            p.Criteres << std::pair{critere->Code(), critere->Valeur()};
    return p;
}

QString TStockPatronsVey::FichierPatron(const QString &CodeDossier, qint64 Id)
{
    const auto document = FVey.RecupererQELDocument(Id, CodeDossier);
    return document.DaaId.isEmpty() ? QString() : FVey.RecupererFichierGED(document, CodeDossier);
}

void TStockPatronsVey::Classer(const QString &CodeDossier, const QString &Fichier, qint64 ArbogedId,
                               const QString &Nom, const QString &Periode, const QString &Criteres)
{
    // An empty id is the sign of failure here; a valid one is dropped, as the interface returns
    // nothing.
    if (FVey.FichierDansGED(CodeDossier, Fichier, QString::number(ArbogedId), Nom, u"Paie"_s, Periode,
                            Criteres)
            .isEmpty())
        throw Exception(u"Le modèle \"%1\" n'a pas été enregistré dans la GED."_s.arg(Nom));
}

void TStockPatronsVey::Supprimer(const QString &CodeDossier, qint64 Id)
{
    FVey.SupprimerDocumentGed(Id, CodeDossier);
}

QString TClientGedVey::CodeCabinet()
{
    return FVey.CodeCabinetEnCours();
}

bool TClientGedVey::DossierLieCabinet(QString &Code, qint64 &AdrId)
{
    // Same lookup as FichierModeleCabinet, but a missing link is reported by the result and not by
    // an exception. Without a usable adrid, AdrId is 0 and Code is empty; a dossier with a number
    // but no code also gives false, with AdrId already set, so the result must be tested before
    // either value is used.
    const auto dossier = FVey.RecupererDossierCabinet(FVey.CodeCabinetEnCours());
    bool ok = false;
    AdrId = dossier ? dossier->adrid().toLongLong(&ok) : 0;
    Code = ok ? dossier->code() : QString();
    return ok && !Code.isEmpty();
}

QString TClientGedVey::IdModeleDossier(const QString &CodeDossier, const QString &Identifiant)
{
    // Just the record is looked up, without fetching the file; its DaaId is empty when no model is
    // stored.
    return FVey.RecupererModeleDossier(CodeDossier, Identifiant).DaaId;
}

QString TClientGedVey::IdModeleCabinet(qint64 AdrId, const QString &Identifiant)
{
    return FVey.RecupererModeleCabinet(AdrId, Identifiant).DaaId;
}

void TClientGedVey::SauverModeleDossier(const QString &CodeDossier, const QString &Identifiant,
                                        const QString &Fichier)
{
    if (!FVey.SauverModeleDossier(CodeDossier, Identifiant, Fichier))
        throw Exception(u"Le modèle %1 du dossier %2 n'a pas pu être enregistré dans la GED"_s.arg(
            Identifiant, CodeDossier));
}

void TClientGedVey::SauverModeleCabinet(qint64 AdrId, const QString &Identifiant, const QString &Fichier)
{
    // The message names the current cabinet, not AdrId, so AdrId is expected to come from
    // DossierLieCabinet for that same cabinet.
    if (!FVey.SauverModeleCabinet(AdrId, Identifiant, Fichier))
        throw Exception(u"Le modèle %1 du cabinet %2 n'a pas pu être enregistré dans la GED"_s.arg(
            Identifiant, FVey.CodeCabinetEnCours()));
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
