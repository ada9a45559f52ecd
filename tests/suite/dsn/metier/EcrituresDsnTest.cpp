#include "DeclarationEssai.h"
#include "bridge/service/ServiceQelPaieCT.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/Cotisations.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/ElementsPaie.h"
#include "model/entities/Versement.h"
#include "tests/bridge/service/FabriquesService.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/support/PanneEssai.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A declaration's records as its lists by declaration read them, each line named by what it holds and
// by its payment's contract rather than by keys, which a rolled back insert uses up.
QString Contenu(TServiceQelPaieCT &Service, qint64 DsnId)
{
    QStringList texte;
    QHash<qint64, qint64> contratDuVersement;
    const auto versements = Service.RecupVersementsParDsnId(DsnId);
    for (const TVersement *v : *versements) {
        contratDuVersement.insert(v->Id(), v->ContratId());
        texte << u"V%1"_s.arg(v->ContratId());
    }
    const auto contrats = Service.RecupDeclarationContratsParDsnId(DsnId);
    for (const TDeclarationContrat *dc : *contrats)
        texte << u"C%1 %2"_s.arg(dc->ContratId()).arg(dc->Numero());
    const auto lignes = Service.RecupRemunerationsParDsnId(DsnId);
    for (const TRemuneration *r : *lignes)
        texte << u"R%1 %2 %3"_s.arg(contratDuVersement.value(r->VersementId()))
                     .arg(r->TypeRem())
                     .arg(r->MontantCalc());
    const auto bases = Service.RecupBaseAssujettiesParDsnId(DsnId);
    for (const TBaseAssujettie *b : *bases)
        texte << u"B%1 %2 %3"_s.arg(contratDuVersement.value(b->VersementId()))
                     .arg(b->Code())
                     .arg(b->MontantCalc());
    return texte.join(u", "_s);
}

// Contracts declared in DsnId, each with its payment, Lignes pay lines and as many subject bases.
void Ecrire(TServiceQelPaieCT &Service, qint64 DsnId, int Contrats, int Lignes)
{
    for (int c = 1; c <= Contrats; ++c) {
        TDeclarationContrat dc;
        dc.SetDsnId(DsnId);
        dc.SetContratId(c);
        dc.SetNumero(u"N°%1 l'été"_s.arg(c));
        Service.AjouterDeclarationContrat(dc);
        TVersement v;
        v.SetDsnId(DsnId);
        v.SetContratId(c);
        Service.AjouterVersement(v);
        for (int i = 0; i < Lignes; ++i) {
            TRemuneration r;
            r.SetVersementId(v.Id());
            r.SetTypeRem(u"%1"_s.arg(i, 3, 10, QChar(u'0')));
            r.SetMontantCalc(1000.25 + c + i);
            Service.AjouterRemuneration(r);
            TBaseAssujettie b;
            b.SetVersementId(v.Id());
            b.SetCode(u"%1"_s.arg(i, 2, 10, QChar(u'0')));
            b.SetMontantCalc(2000.5 + c + i);
            Service.AjouterBaseAssujettie(b);
        }
    }
}

// The lines, activities and subject bases of a declaration, by key, as its lists read them.
QString ListesParDsn(TServiceQelPaieCT &Service, qint64 DsnId)
{
    QStringList texte;
    for (const qint64 id : Ids(Service.RecupRemunerationsParDsnId(DsnId)))
        texte << u"R"_s + QString::number(id);
    for (const qint64 id : Ids(Service.RecupActivitesParDsnId(DsnId)))
        texte << u"A"_s + QString::number(id);
    for (const qint64 id : Ids(Service.RecupBaseAssujettiesParDsnId(DsnId)))
        texte << u"B"_s + QString::number(id);
    return texte.join(u' ');
}

const QStringList TablesEcrites = {u"DECLARATIONCONTRAT"_s, u"VERSEMENT"_s, u"REMUNERATION"_s,
                                   u"BASEASSUJETTIE"_s};

} // namespace

class EcrituresDsn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
        service = fabrique.CreerSur(fabrique.FBase.Nom());
        service->AjouterDsnDossier(d1);
        service->AjouterDsnDossier(d2);
        autre.Connecter(fabrique.FBase.Parametres());
    }

    FabriqueServiceMariaDB fabrique;
    std::unique_ptr<TServiceQelPaieCT> service;
    TDsnDossier d1, d2;
    TMariaDBConnexion autre; // another program's session on the same base
};

// A block's new records go to the server several per statement, each under the key the service gave
// back when it was added, with its values and its declaration, though another program adds lines to
// the same table meanwhile; a line whose payment was stored before the block gets its declaration too.
TEST_F(EcrituresDsn, ABlocksRecordsGoSeveralPerStatementUnderTheKeysGivenBack)
{
    TVersement avant;
    avant.SetDsnId(d2.Id());
    service->AjouterVersement(avant);
    QList<qint64> lignesD1, lignesD2, autres;
    QHash<qint64, QString> valeurs;
    PanneEssai::Relever();
    service->EnTransaction([&] {
        for (int c = 1; c <= 20; ++c) {
            TDeclarationContrat dc;
            dc.SetDsnId(d1.Id());
            dc.SetContratId(c);
            service->AjouterDeclarationContrat(dc);
            TLigneService ls;
            ls.SetDeclarationContratId(dc.Id());
            service->Stocker(ls);
            TVersement v;
            v.SetDsnId(d1.Id());
            v.SetContratId(c);
            service->AjouterVersement(v);
            for (int i = 0; i < 5; ++i) {
                TRemuneration r;
                // The first line reaches its declaration through its service line, the others through
                // their payment.
                if (i == 0)
                    r.SetLigneServiceId(ls.Id());
                r.SetVersementId(v.Id());
                r.SetTypeRem(u"'%1-%2'"_s.arg(c).arg(i));
                r.SetMontantCalc(c * 100 + i + 0.125);
                service->AjouterRemuneration(r);
                lignesD1 << r.Id();
                valeurs.insert(r.Id(), u"%1|%2|%3"_s.arg(r.TypeRem()).arg(r.MontantCalc()).arg(d1.Id()));
            }
            TRemuneration r;
            r.SetVersementId(avant.Id());
            r.SetTypeRem(u"avant %1"_s.arg(c));
            service->AjouterRemuneration(r);
            lignesD2 << r.Id();
            valeurs.insert(r.Id(), u"%1|0|%2"_s.arg(r.TypeRem()).arg(d2.Id()));
            if (c % 6 == 3) {
                autre.Executer(
                    u"INSERT INTO `%1`.`REMUNERATION` (`VERSEMENTID`, `TYPEREM`) VALUES (0, 'autre')"_s.arg(
                        fabrique.FBase.Nom()));
                autres << autre.DernierIdInsere();
            }
        }
    });
    const QList<PanneEssai::TInstruction> envoyees = PanneEssai::Relevees();
    PanneEssai::Arreter();

    // 220 records: one insert each before.
    const auto inserts =
        std::count_if(envoyees.cbegin(), envoyees.cend(), [](const PanneEssai::TInstruction &i) {
            return i.Session.startsWith(u"dsn"_s) && i.Sql.startsWith(u"INSERT"_s);
        });
    EXPECT_LE(inserts, 60);
    EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(d1.Id())), lignesD1);
    EXPECT_EQ(Ids(service->RecupRemunerationsParDsnId(d2.Id())), lignesD2);
    TMariaDBConnexion cnx;
    cnx.Connecter(fabrique.FBase.Parametres());
    cnx.ChangerBase(fabrique.FBase.Nom());
    QHash<qint64, QString> lues;
    QList<qint64> lesAutres;
    for (const QStringList &l : Lire(cnx, u"SELECT ID, TYPEREM, MONTANTCALC, DSNID FROM REMUNERATION"_s))
        if (l[1] == u"autre"_s)
            lesAutres << l[0].toLongLong();
        else
            lues.insert(l[0].toLongLong(), u"%1|%2|%3"_s.arg(l[1]).arg(l[2].toDouble()).arg(l[3]));
    EXPECT_EQ(lues, valeurs);
    EXPECT_EQ(lesAutres, autres);
    EXPECT_EQ(Lire(cnx, u"SELECT COUNT(*) FROM DECLARATIONCONTRAT"_s).value(0).value(0), u"20"_s);
}

// A statement of rows held back that the server refuses fails the call that sent it, and the block can
// no longer be committed, though its caller went on as if nothing happened: committing it would store
// its other records without those rows. Nothing of it is stored, and the next block is.
TEST_F(EcrituresDsn, ABlockWhoseHeldRowsWereRefusedIsNotCommitted)
{
    autre.Executer(u"SET SESSION innodb_lock_wait_timeout = 1"_s);
    bool refusee = false;
    EXPECT_ANY_THROW(service->EnTransaction([&] {
        Ecrire(*service, d1.Id(), 3, 4);
        // Another program writes a row under a key the block holds for a line of its own.
        TRemuneration r;
        const auto versements = service->RecupVersementsParDsnId(d1.Id());
        r.SetVersementId(versements->Items(0)->Id());
        service->AjouterRemuneration(r);
        try {
            autre.Executer(
                u"INSERT INTO `%1`.`REMUNERATION` (`ID`, `VERSEMENTID`, `TYPEREM`) VALUES (%2, 0, 'autre')"_s
                    .arg(fabrique.FBase.Nom())
                    .arg(r.Id()));
        } catch (const std::exception &) {
            // The key is taken by a row already sent: the other program waits for it.
        }
        try {
            service->RecupRemunerationsParDsnId(d1.Id());
        } catch (const std::exception &) {
            refusee = true;
        }
    }));
    EXPECT_TRUE(refusee);
    TMariaDBConnexion cnx;
    cnx.Connecter(fabrique.FBase.Parametres());
    cnx.ChangerBase(fabrique.FBase.Nom());
    for (const QString &table : TablesEcrites)
        EXPECT_EQ(Lire(cnx, u"SELECT COUNT(*) FROM %1 WHERE DSNID = %2"_s.arg(table).arg(d1.Id()))
                      .value(0)
                      .value(0),
                  u"0"_s)
            << table.toStdString();
    service->EnTransaction([&] { Ecrire(*service, d2.Id(), 2, 3); });
    EXPECT_EQ(service->RecupRemunerationsParDsnId(d2.Id())->Count(), 6);
}

// A block undone inside another drops the rows it held back; the outer block's are stored.
TEST_F(EcrituresDsn, AnInnerBlockUndoneDropsItsHeldRowsOnly)
{
    service->EnTransaction([&] {
        Ecrire(*service, d1.Id(), 2, 3);
        EXPECT_ANY_THROW(service->EnTransaction([&] {
            Ecrire(*service, d2.Id(), 2, 3);
            throw std::runtime_error("abandon");
        }));
        Ecrire(*service, d1.Id(), 1, 2);
    });
    EXPECT_EQ(service->RecupRemunerationsParDsnId(d1.Id())->Count(), 8);
    EXPECT_EQ(service->RecupBaseAssujettiesParDsnId(d1.Id())->Count(), 8);
    EXPECT_EQ(service->RecupVersementsParDsnId(d2.Id())->Count(), 0);
    EXPECT_EQ(service->RecupRemunerationsParDsnId(d2.Id())->Count(), 0);
}

// A declaration's records written in one block, every step failed: the block is stored whole or not at
// all, the lists by declaration read it so, and the same service writes again afterwards.
TEST_F(EcrituresDsn, ABlockIsWholeWhateverStepFails)
{
    const auto lecteur = fabrique.CreerSur(fabrique.FBase.Nom());
    ConduitePannes::TRoute route;
    route.Nom = u"écriture d'une déclaration en bloc"_s;
    route.Session = u"dsn:"_s;
    route.Preparer = [&] {
        TMariaDBConnexion cnx;
        cnx.Connecter(fabrique.FBase.Parametres());
        cnx.ChangerBase(fabrique.FBase.Nom());
        for (const QString &table : TablesEcrites)
            cnx.Executer(u"DELETE FROM "_s + table);
    };
    route.Rouler = [&] {
        service->EnTransaction([&] { Ecrire(*service, d1.Id(), 3, 3); });
        return true;
    };
    route.Empreintes = [&] {
        ConduitePannes::TEmpreintes e = ConduitePannes::EmpreintesMariaDB(
            fabrique.FBase.Parametres(), TablesEcrites, {u"ID"_s, u"VERSEMENTID"_s});
        e.insert(u"lists"_s, Contenu(*lecteur, d1.Id()));
        return e;
    };
    route.TransactionsOuvertes = [&] {
        return ConduitePannes::VerrousRestes(fabrique.FBase.Parametres(), TablesEcrites);
    };
    route.SauverApres = [&]() -> QString {
        service->EnTransaction([&] { Ecrire(*service, d2.Id(), 1, 2); });
        if (Contenu(*fabrique.CreerSur(fabrique.FBase.Nom()), d2.Id()).count(u'R') != 2)
            return u"the block written after the failure does not read back"_s;
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 10);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

// The roads that keep the pay lines' and subject bases' declaration: a declared contract, a payment and a
// service line moved to the other declaration, the service line and the payment deleted, each saved on
// its own with every step failed. Each leaves the rows and the lists read by declaration as before or as
// after, never a line still read with a declaration its links no longer lead to.
TEST_F(EcrituresDsn, TheLinesDeclarationFollowsEachSaveWhateverStepFails)
{
    TDeclarationContrat dc;
    dc.SetDsnId(d1.Id());
    service->AjouterDeclarationContrat(dc);
    TDeclarationContrat dcD2;
    dcD2.SetDsnId(d2.Id());
    service->AjouterDeclarationContrat(dcD2);
    TLigneService ls;
    ls.SetDeclarationContratId(dc.Id());
    service->Stocker(ls);
    TVersement v;
    v.SetDsnId(d1.Id());
    service->AjouterVersement(v);
    // A line through its service line, another and a subject base through the payment, an activity of
    // the first line.
    TRemuneration parLigne, parVersement;
    parLigne.SetLigneServiceId(ls.Id());
    parLigne.SetVersementId(v.Id());
    service->AjouterRemuneration(parLigne);
    parVersement.SetVersementId(v.Id());
    service->AjouterRemuneration(parVersement);
    TActivite activite;
    activite.SetRemunerationId(parLigne.Id());
    service->AjouterActivite(activite);
    TBaseAssujettie base;
    base.SetVersementId(v.Id());
    service->AjouterBaseAssujettie(base);

    const QStringList tables = {u"DECLARATIONCONTRAT"_s, u"LIGNESERVICE"_s,   u"VERSEMENT"_s,
                                u"REMUNERATION"_s,       u"BASEASSUJETTIE"_s, u"ACTIVITE"_s};
    ConduitePannes::CopierTables(fabrique.FBase.Parametres(), tables, false);
    const auto lecteur = fabrique.CreerSur(fabrique.FBase.Nom());
    struct TCas
    {
        const char *Nom;
        std::function<void()> Faire;
    };
    const TCas cas[] = {
        {"the declared contract moved",
         [&] {
             TDeclarationContrat deplace = dc;
             deplace.SetDsnId(d2.Id());
             service->Stocker(deplace);
         }},
        {"the payment moved",
         [&] {
             TVersement deplace = v;
             deplace.SetDsnId(d2.Id());
             service->Stocker(deplace);
         }},
        {"the service line linked to the other declaration's contract",
         [&] {
             TLigneService deplacee = ls;
             deplacee.SetDeclarationContratId(dcD2.Id());
             service->Stocker(deplacee);
         }},
        {"the service line deleted", [&] { service->SupprimerLigneService(ls.Id()); }},
        {"the payment deleted", [&] { service->SupprimerVersement(v); }},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        ConduitePannes::TRoute route;
        route.Nom = QString::fromUtf8(c.Nom);
        route.Session = u"dsn:"_s;
        route.Preparer = [&] { ConduitePannes::CopierTables(fabrique.FBase.Parametres(), tables, true); };
        route.Rouler = [&] {
            c.Faire();
            return true;
        };
        route.Empreintes = [&] {
            ConduitePannes::TEmpreintes e =
                ConduitePannes::EmpreintesMariaDB(fabrique.FBase.Parametres(), tables);
            for (const TDsnDossier *d : {&d1, &d2})
                e.insert(u"lists of %1"_s.arg(d->Id()), ListesParDsn(*lecteur, d->Id()));
            return e;
        };
        route.TransactionsOuvertes = [&] {
            return ConduitePannes::VerrousRestes(fabrique.FBase.Parametres(), tables);
        };
        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_GE(rendu.Etapes, 2);
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    }
}
