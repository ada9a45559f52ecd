#pragma once

#include <QString>

#include <functional>

// What the payroll service calls when it shows a report, to file it in the document store: the
// authorisation (automatic filing, manual filing), the node of the filing plan for a report kind, and
// the filing of the file itself.
class TClientPrevisualisation
{
public:
    using TStocker =
        std::function<QString(const QString &ArboGedId, const QString &Fichier, const QString &NomDocument,
                              bool Certifie, const QString &Criteres)>;
    using TArboGedId = std::function<QString(int TypeEdition, bool Automatique)>;
    using TAutoriser = std::function<void(bool &Automatique, bool &Manuel)>;

    TClientPrevisualisation(TStocker Stocker, TArboGedId ArboGedId, TAutoriser Autoriser);
    virtual ~TClientPrevisualisation();

    QString Stocker(const QString &ArboGedId, const QString &Fichier, const QString &NomDocument,
                    bool Certifie, const QString &Criteres) const;
    QString ArboGedId(int TypeEdition, bool Automatique) const;
    void Autoriser(bool &Automatique, bool &Manuel) const;

private:
    TStocker FStocker;
    TArboGedId FArboGedId;
    TAutoriser FAutoriser;
};
