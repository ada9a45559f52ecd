#pragma once

#include "suite/client/StockDocuments.h"

#include <QString>

// The payroll product's documents beyond one dossier: the templates of a cabinet (kept in the dossier
// that stands for it), the partner's token and the documents a partner drops for an establishment.
class TDocumentsPaie
{
public:
    // The exchange folder where a partner drops documents: $QEL_VEYCLIENT_ECHANGE when set, else
    // "QEL/Echange" in the user's data folder. An establishment's documents lie in
    // "D<dossier number>/E<establishment id>" under it.
    static QString RepertoireEchangeParDefaut();
    // The remembered-text section where a cabinet's partner token is kept, as its SHA-256 only.
    static QString SectionJeton(); // "JETON_PARTENAIRE"
    static QString EmpreinteJeton(const QString &Jeton);

    explicit TDocumentsPaie(TStockDocuments &Stock, QString RepertoireEchange = RepertoireEchangeParDefaut());

    std::optional<TDocumentStocke> ModeleCabinet(qint64 AdrIdDossierCabinet, const QString &Identifiant,
                                                 const QString &Niveau);
    bool SauverModeleCabinet(qint64 AdrIdDossierCabinet, const QString &Identifiant, const QString &Fichier,
                             const QString &Niveau);

    // True when the token is the one configured for the current dossier's cabinet (the collaborator's
    // cabinet when no dossier is chosen).
    bool ValiderJeton(const QString &Jeton);

    // The largest document a partner may drop (64 MiB).
    static constexpr qint64 TailleMaxDepose = qint64(64) << 20;

    // Files every plain file dropped for the establishment under the node, removing each one filed;
    // gives one line per document: its name, then "classé (n°<id>)" or "non classé : <reason>". A link
    // (to a file or on the way to the folder), a pipe or a file beyond TailleMaxDepose is not filed.
    QString TelechargerDocumentsEtab(qint64 IdEtab, qint64 Noeud);

private:
    // Runs an operation on the dossier that has that number, then comes back to the current dossier.
    template<typename F>
    auto SurDossier(qint64 AdrId, F Operation) -> decltype(Operation());

    TStockDocuments &FStock;
    QString FRepertoireEchange;
};
