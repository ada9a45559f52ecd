#pragma once

#include "tests/dal/ServeurMariaDB.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TGestionDsnCom;
class TServiceQelPaieCT;

// A dossier's DSN base on the private server, with one monthly declaration of February 2024 stored
// through the service of the DSN assemblies, and facades made to reach that base with the server's
// account. The entity model stays behind this class: the dashboard's grids and the model never meet in
// one file.
class ModuleDsnEssai
{
public:
    ModuleDsnEssai();
    ~ModuleDsnEssai();

    // A new declaration (the first one with its company and establishment), in the base of its own or,
    // once set, in the schema Schema of the same server (which the caller made).
    void Creer(int NbSalaries = 2);
    void DefinirSchema(const QString &Schema) { FSchema = Schema; }
    void Configurer(TGestionDsnCom &Com) const;
    // The facade's window replaced by a recorder of the window's name and of the declaration's state.
    static void EnregistrerOuvertures(TGestionDsnCom &Com, QStringList &Noms, QList<int> &Etats);

    QString Schema() const { return FSchema.isEmpty() ? FBase.Nom() : FSchema; }
    qint64 DsnId() const { return FDsnId; }
    qint64 PremierSalarieId() const { return FPremierSalarieId; }
    // The declaration's state as stored now; whether it is stored.
    int Etat(qint64 DsnId) const;
    bool Presente(qint64 DsnId) const;
    TServiceQelPaieCT &Service() const { return *FService; }

    ServeurMariaDB::BaseTemporaire FBase;

private:
    std::unique_ptr<TServiceQelPaieCT> FService;
    QString FSchema;
    qint64 FDsnId = 0;
    qint64 FPremierSalarieId = 0;
};
