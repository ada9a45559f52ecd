#pragma once

#include "bridge/service/ServiceQelPaie.h"

#include <functional>
#include <map>
#include <vector>

// The payroll service over records held in memory: one table per entity class, each record a
// detached copy, new identifiers counted per class from 1. It keeps the interface's whole data
// contract and serves the programs and tests that run without the suite's DSN components; what
// only those components can do (checks, generation, validation, reports, computed payments, the
// deposit point, new order numbers) raises "Opération non disponible dans le service en mémoire : "
// and the operation's name.
//
// A record belongs to a declaration through its DsnId property or, failing one, through the first
// of its links (properties named after a class with Id appended) that leads to a record of a
// declaration, as a payment line belongs to the declaration of its payment.
class TServiceQelPaieMemoire : public TServiceQelPaieAbstrait
{
public:
    explicit TServiceQelPaieMemoire(TClientPrevisualisation *ClientPrevisualisation = nullptr);
    ~TServiceQelPaieMemoire() override;

    // Stores a copy of Entite as it stands: as a new record (new Id written back into Entite) when
    // its Id is 0, else under its own Id, replacing the record there. For the kinds the interface
    // cannot add (contracts, employees, the company...) and for setting up data.
    void Stocker(TEntiteQelPaie &Entite);

    QEL_SERVICE_SURCHARGES

protected:
    // The generation of one declaration's file, whose text GenererDsns joins; not available here.
    virtual QString GenererDsn(const TDsnDossier &Dsn, bool EnvoiReel, const QString &Repertoire);

private:
    struct TTable
    {
        qint64 DernierId = 0;
        std::map<qint64, std::unique_ptr<TEntiteQelPaie>> Lignes;
    };

    [[noreturn]] static void NonDisponible(const QString &Operation);
    TTable &Table(const TClasseEntite &Classe);
    const TEntiteQelPaie *Ligne(const QString &Classe, qint64 Id) const;
    static std::unique_ptr<TEntiteQelPaie> Copie(const TEntiteQelPaie &Entite);
    qint64 DsnIdDe(const TEntiteBase &Entite, int Profondeur = 0) const;

    template<class T>
    std::unique_ptr<T> Lire(qint64 Id) const;
    template<class T>
    PListe<T> Lister(const std::function<bool(const T &)> &Filtre = {}) const;
    // The first stored record for which Filtre holds, as a copy; null when none does.
    template<class T>
    std::unique_ptr<T> Premier(const std::function<bool(const T &)> &Filtre = {}) const;
    template<class T>
    PListe<T> ListerParDsn(qint64 DsnId) const;
    void Ecrire(const TEntiteQelPaie &Entite);
    void Ajouter(TEntiteQelPaie &Entite);
    void Effacer(const TClasseEntite &Classe, qint64 Id);

    std::map<QString, TTable> FTables;
    std::vector<std::unique_ptr<TListeDeclarationModifContrat>> FModifsContrats;
};
