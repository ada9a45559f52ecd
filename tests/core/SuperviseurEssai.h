/*
 * Gives derived tests newly created databases opened through the server singleton, with short
 * helpers to run or read SQL on the dossier's and the supervisor's. SetUp can skip or fail before
 * code is set, so an overriding SetUp must check for that after calling it.
 */
#pragma once

#include "base/QELParametre.h"
#include "core/ConfigSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "tests/core/BasesSuperviseurEssai.h"

#include <gtest/gtest.h>

// The bases created and opened by the server singleton, as after the start-up's check.
class SuperviseurEssai : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(bases.Sup);
        ASSERT_TRUE(bases.Disponibles());
        bases.Creer();
        QELParametre::Initialiser({QStringLiteral("FICHIER_CONFIG=") + bases.FichierConfig()});
        // Drops the instance and the configuration an earlier test may have left, so that both are
        // built again after the parameters changed.
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        serveur = GetServeurQELPaie();
        bases.Configurer(*serveur);
        QString erreur;
        ASSERT_TRUE(serveur->OuvrirBasesCommunes(erreur)) << erreur.toStdString();
        code = bases.CodeDossier();
    }
    void TearDown() override
    {
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        QELParametre::Initialiser({});
    }

    void Dossier(const QString &Sql) { BasesSuperviseur::Executer(bases.Dossier, Sql); }
    void Sup(const QString &Sql) { BasesSuperviseur::Executer(bases.Sup, Sql); }
    QString LireDossier(const QString &Sql) { return BasesSuperviseur::Lire(bases.Dossier, Sql); }
    QString LireSup(const QString &Sql) { return BasesSuperviseur::Lire(bases.Sup, Sql); }

    BasesSuperviseur::Bases bases;
    TServeurQELPaie *serveur = nullptr;
    QString code;
};
