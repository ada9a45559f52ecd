#pragma once

// What the payroll reports need around a dossier in the tests: a common payroll base on the private
// MariaDB server, existing folders, the cabinet's and the dossier's names, a plain document title, and
// the previews caught instead of shown. Restores the program's settings on destruction.
#include "core/QELPaieDatabase.h"
#include "reports/AppelMoteurEdition.h"
#include "tests/core/BasesSuperviseurEssai.h"

#include <QTemporaryDir>

namespace EditionsEssai {

using namespace Qt::StringLiterals;

class TEnvironnement
{
public:
    // False without a server.
    bool Creer()
    {
        if (!Commun.Disponible())
            return false;
        BasesSuperviseur::CreerTables(Commun, u"DB_C_PAIEQEL.STRUCT"_s);
        BaseCommune = std::make_unique<TQELPaieDatabase>(
            Commun.Nom(), BasesSuperviseur::Structure(u"DB_C_PAIEQEL.STRUCT"_s),
            BasesSuperviseur::Connexion(Commun));
        auto &env = TAppelMoteurEdition::Environnement();
        env.RepTemp = env.RepCommun = env.RepBaseRef = Dossiers.path();
        env.Identite = [](const QString &Code) {
            return TAppelMoteurEdition::TIdentiteDossier{u"CAB"_s, u"Cabinet Durand"_s, Code,
                                                         u"Boulangerie Dupont"_s};
        };
        env.Information = [this](const QString &Texte) { Messages << Texte; };
        TMoteurEditions::TitreDocument() = [](TParamsEditionGen &, const QString &, const QString &Nom) {
            return Nom;
        };
        TPrevisualisationEditions::Afficheur() =
            [this](TPrevisualisationEditions &Prev, const std::vector<std::shared_ptr<TRapport>> &Rapports) {
                Titres << Prev.TitreEtat;
                for (const auto &r : Rapports)
                    Textes << r->Texte();
            };
        return true;
    }
    ~TEnvironnement()
    {
        TAppelMoteurEdition::Environnement() = FEnv;
        TMoteurEditions::TitreDocument() = FTitre;
        TPrevisualisationEditions::Afficheur() = FAfficheur;
    }
    TQELDataBase *BaseCPaie() const { return BaseCommune->Base(); }

    ServeurMariaDB::BaseTemporaire Commun;
    std::unique_ptr<TQELPaieDatabase> BaseCommune;
    QTemporaryDir Dossiers;
    // What the engine's previews were given: their titles and each report's texts.
    QStringList Titres, Textes, Messages;

private:
    TAppelMoteurEdition::TEnvironnement FEnv = TAppelMoteurEdition::Environnement();
    TMoteurEditions::TTitreDocument FTitre = TMoteurEditions::TitreDocument();
    TPrevisualisationEditions::TAfficheur FAfficheur = TPrevisualisationEditions::Afficheur();
};

} // namespace EditionsEssai
