#pragma once

// A road of the supervisor's services run by the failure driver over the fixture's bases: each table
// the road touches copied once aside, copied back before every run; the server's base objects kept
// from run to run, as a user trying again after a failure keeps them; the failure messages gathered.
#include "base/QELException.h"
#include "core/ServeurQELPaie.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/dal/ConduitePannes.h"

#include <QStringList>

#include <cstdio>
#include <functional>

namespace RoutePannes {

using namespace Qt::StringLiterals;

struct TTables
{
    QStringList Dossier;
    QStringList Sup;
};

// Auto-increment keys: a rolled back insert still uses up its value.
inline const QStringList &Cles()
{
    static const QStringList cles{u"AD_ID"_s,  u"VR_ID"_s,  u"DSB_ID"_s, u"TAX_ID"_s,
                                  u"DSD_ID"_s, u"BUL_ID"_s, u"LB_ID"_s};
    return cles;
}

inline void Copier(const ServeurMariaDB::BaseTemporaire &Base, const QStringList &Tables, bool Retour)
{
    ConduitePannes::CopierTables(Base.Parametres(), Tables, Retour);
}

// The road Rouler over the tables, the fixture's rows as they are now its starting point. Messages
// receives the message of every failure the road raised.
inline ConduitePannes::TRoute Route(const QString &Nom, const BasesSuperviseur::Bases &Bases,
                                    const QString &CodeDossier, const TTables &Tables,
                                    std::function<void()> Rouler, QStringList &Messages)
{
    Copier(Bases.Dossier, Tables.Dossier, false);
    Copier(Bases.Sup, Tables.Sup, false);
    ConduitePannes::TRoute route;
    route.Nom = Nom;
    route.Preparer = [&Bases, Tables] {
        Copier(Bases.Dossier, Tables.Dossier, true);
        Copier(Bases.Sup, Tables.Sup, true);
    };
    route.Rouler = [Rouler, &Messages] {
        try {
            Rouler();
        } catch (const Exception &e) {
            Messages << e.Message();
            throw;
        }
        return true;
    };
    route.Empreintes = [&Bases, Tables] {
        ConduitePannes::TEmpreintes e =
            ConduitePannes::EmpreintesMariaDB(Bases.Dossier.Parametres(), Tables.Dossier, Cles());
        e.insert(ConduitePannes::EmpreintesMariaDB(Bases.Sup.Parametres(), Tables.Sup, Cles()));
        return e;
    };
    route.TransactionsOuvertes = [&Bases, Tables] {
        return ConduitePannes::VerrousRestes(Bases.Dossier.Parametres(), Tables.Dossier) +
               ConduitePannes::VerrousRestes(Bases.Sup.Parametres(), Tables.Sup);
    };
    // A save on each base through the same base objects, read back on a session of the test's own.
    route.SauverApres = [&Bases, CodeDossier]() -> QString {
        TServeurQELPaie *serveur = GetServeurQELPaie();
        serveur->GetDossier(CodeDossier)
            ->ExecuterSQL(u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('ESSAI_APRES', 'oui')"_s);
        serveur->BaseCSuperviseur()->ExecuterSQL(
            u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE) VALUES (999, '209901')"_s);
        const QString dossier = BasesSuperviseur::Lire(
            Bases.Dossier, u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'ESSAI_APRES'"_s);
        const QString sup = BasesSuperviseur::Lire(
            Bases.Sup, u"SELECT COUNT(*) FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 999"_s);
        BasesSuperviseur::Executer(Bases.Dossier,
                                   u"DELETE FROM PARAM_DOSSIER WHERE PD_CLE = 'ESSAI_APRES'"_s);
        BasesSuperviseur::Executer(Bases.Sup, u"DELETE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 999"_s);
        if (dossier != u"oui"_s)
            return u"l'enregistrement dans le dossier n'est pas relu"_s;
        if (sup != u"1"_s)
            return u"l'enregistrement dans la base superviseur n'est pas relu"_s;
        return {};
    };
    return route;
}

// Runs the road and checks it: no fault, no partial state, and every failure said with Debut.
inline void Verifier(const ConduitePannes::TRoute &Route, const QStringList &Messages, const QString &Debut,
                     qint64 Validations)
{
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(Route);
    EXPECT_EQ(rendu.Validations, Validations) << Route.Nom.toStdString();
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << Route.Nom.toStdString() << "\n"
                                        << rendu.Fautes.join(u'\n').toStdString();
    EXPECT_TRUE(rendu.EtatsDits.isEmpty()) << rendu.EtatsDits.join(u'\n').toStdString();
    EXPECT_FALSE(Messages.isEmpty());
    for (const QString &m : Messages)
        EXPECT_TRUE(m.startsWith(Debut)) << m.toStdString();
    std::printf("%s: %lld instructions, %lld validations\n", qPrintable(Route.Nom), rendu.Etapes,
                rendu.Validations);
}

} // namespace RoutePannes
