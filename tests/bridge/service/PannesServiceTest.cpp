// The DSN component's blocks of saves, failed at each step: the dossier's and the common base's sessions
// begin, commit and undo as one, and a save made afterwards is stored or says it is not.
#include "FabriquesService.h"

#include "tests/dal/ConduitePannes.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// The service on two schemas of its own: the common base's and the dossier's, so that the server tells
// the two sessions apart.
struct DeuxBases
{
    bool Disponibles() const { return Commun.Disponible() && Dossier.Disponible(); }
    std::unique_ptr<TServiceQelPaieCT> Creer() const
    {
        const TMariaDBParametres p = Dossier.Parametres();
        TServiceQelPaieCT::DefinirRepertoireAssemblies(CheminEssai("REPERTOIRE_ASSEMBLIES_DSN"));
        TCabinet cabinet;
        TCollaborateur collaborateur;
        return TServiceQelPaieCT::CreateMySql({}, false, false, p.Hote + u':' + QString::number(p.Port),
                                              Commun.Nom(), Dossier.Nom(), p.Utilisateur, p.MotDePasse, {},
                                              {}, &cabinet, &collaborateur, u"1"_s);
    }
    // Ends the data-access component's session on the common schema (the first one the service opens
    // there; the report component opens its own afterwards), as the server's idle time-out does, and
    // waits until it is gone.
    void CouperCommun() const
    {
        TMariaDBParametres p = Commun.Parametres();
        p.Base.clear();
        TMariaDBConnexion cnx;
        cnx.Connecter(p);
        QString id;
        {
            TMariaDBResultat r(cnx,
                               u"SELECT MIN(ID) FROM information_schema.PROCESSLIST WHERE DB = %1"_s.arg(
                                   cnx.Litteral(Commun.Nom().toLower())),
                               true);
            ASSERT_TRUE(r.Suivant());
            id = r.Texte(0);
        }
        ASSERT_FALSE(id.isEmpty());
        cnx.Executer(u"KILL CONNECTION "_s + id);
        for (int i = 0; i < 500; ++i) {
            TMariaDBResultat r(cnx, u"SELECT ID FROM information_schema.PROCESSLIST WHERE ID = "_s + id,
                               true);
            if (!r.Suivant())
                return;
            QThread::msleep(10);
        }
        FAIL() << "the common session is still there";
    }
    QStringList TransactionsOuvertes() const
    {
        return ConduitePannes::VerrousRestes(Commun.Parametres(), {u"LISTE_DSN"_s}) +
               ConduitePannes::VerrousRestes(Dossier.Parametres(), {u"ACTIVITE"_s});
    }
    // What a reconnected service reads of the dossier's activities.
    int ActivitesStockees() const { return Creer()->RecupActivites()->Count(); }

    ServeurMariaDB::BaseTemporaire Commun;
    ServeurMariaDB::BaseTemporaire Dossier;
};

TQelListe<TListeDsn> UneValeur(const QString &Valeur)
{
    TQelListe<TListeDsn> valeurs;
    auto l = std::make_unique<TListeDsn>();
    l->SetId(1);
    l->SetDatatype(u"S20.G00.05.002"_s);
    l->SetValeur(Valeur);
    valeurs.Add(std::move(l));
    return valeurs;
}

} // namespace

// The common session closed by the server while the dossier's stayed in use: the block that cannot begin
// on it leaves nothing open on the dossier's, and a save made afterwards is stored.
TEST(PannesServiceDsn, ACommonSessionKilledBeforeTheBlockLeavesNoDossierTransactionOpen)
{
    DeuxBases bases;
    QEL_EXIGER_SERVEUR_MARIADB(bases.Commun);
    auto service = bases.Creer();
    bases.CouperCommun();
    try {
        service->SauverListeDsns(UneValeur(u"01"_s));
    } catch (const std::exception &) {
        // Said: allowed. Stored: allowed too (a session closed while idle held nothing).
    }
    TActivite a;
    service->AjouterActivite(a);
    EXPECT_GT(a.Id(), 0);
    EXPECT_TRUE(bases.TransactionsOuvertes().isEmpty())
        << bases.TransactionsOuvertes().join(u", "_s).toStdString();
    EXPECT_EQ(bases.ActivitesStockees(), 1);
}

// Killed inside the block: the block is undone on both sessions and said; the next saves are stored.
TEST(PannesServiceDsn, ACommonSessionKilledInsideTheBlockUndoesTheWholeBlock)
{
    DeuxBases bases;
    QEL_EXIGER_SERVEUR_MARIADB(bases.Commun);
    auto service = bases.Creer();
    EXPECT_THROW(service->EnTransaction([&] {
        TActivite a;
        service->AjouterActivite(a);
        bases.CouperCommun();
        service->SauverListeDsns(UneValeur(u"01"_s));
    }),
                 std::exception);
    EXPECT_TRUE(bases.TransactionsOuvertes().isEmpty())
        << bases.TransactionsOuvertes().join(u", "_s).toStdString();
    EXPECT_EQ(bases.ActivitesStockees(), 0);
    service->EnTransaction([&] {
        TActivite a;
        service->AjouterActivite(a);
        service->SauverListeDsns(UneValeur(u"02"_s));
    });
    TActivite b;
    service->AjouterActivite(b);
    EXPECT_EQ(bases.ActivitesStockees(), 2);
    EXPECT_EQ(bases.Creer()->RecupListeDsns()->Count(), 1);
}

// A block writing on both sessions, with each of its statements refused, each commit refused and the
// link cut before each statement.
TEST(PannesServiceDsn, ABlockOnBothSessionsIsWholeOrAbsentWhateverStepFails)
{
    DeuxBases bases;
    QEL_EXIGER_SERVEUR_MARIADB(bases.Commun);
    std::unique_ptr<TServiceQelPaieCT> service = bases.Creer();
    TMariaDBConnexion commun, dossier;
    commun.Connecter(bases.Commun.Parametres());
    dossier.Connecter(bases.Dossier.Parametres());

    ConduitePannes::TRoute route;
    route.Session = u"dsn:"_s;
    route.Echantillon = ConduitePannes::EchantillonCI(0);
    route.Preparer = [&] {
        service.reset();
        commun.Executer(u"DELETE FROM LISTE_DSN"_s);
        dossier.Executer(u"DELETE FROM ACTIVITE"_s);
        service = bases.Creer();
    };
    route.Rouler = [&] {
        service->EnTransaction([&] {
            TActivite a;
            a.SetTypeAct(u"01"_s);
            service->AjouterActivite(a);
            service->SauverListeDsns(UneValeur(u"01"_s));
        });
        return true;
    };
    route.Empreintes = [&] {
        ConduitePannes::TEmpreintes e =
            ConduitePannes::EmpreintesMariaDB(bases.Commun.Parametres(), {u"LISTE_DSN"_s});
        e.insert(ConduitePannes::EmpreintesMariaDB(bases.Dossier.Parametres(), {u"ACTIVITE"_s}, {u"ID"_s}));
        return e;
    };
    // The two sessions commit one after the other: when the common one's commit fails after the
    // dossier's, the dossier's records stay and the failure says so.
    route.EtatDit = [](const QString &Erreur, const ConduitePannes::TEmpreintes &Etat,
                       const ConduitePannes::TEmpreintes &avant, const ConduitePannes::TEmpreintes &apres) {
        return Erreur.contains(
                   u"Les enregistrements du dossier sont validés mais ceux de la base commune"_s) &&
               Etat.value(u"ACTIVITE"_s) == apres.value(u"ACTIVITE"_s) &&
               Etat.value(u"LISTE_DSN"_s) == avant.value(u"LISTE_DSN"_s);
    };
    route.TransactionsOuvertes = [&] { return bases.TransactionsOuvertes(); };
    route.SauverApres = [&]() -> QString {
        const int avant = bases.ActivitesStockees();
        TActivite a;
        service->AjouterActivite(a);
        if (bases.ActivitesStockees() != avant + 1)
            return u"l'activité %1 annoncée enregistrée est absente après reconnexion"_s.arg(a.Id());
        return {};
    };
    route.Terminer = [&] { service.reset(); };

    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 6);
    EXPECT_EQ(rendu.Validations, 2);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    // Only the last commit, the common session's, leaves the dossier's part stored, and says so.
    EXPECT_EQ(rendu.EtatsDits.size(), 3) << rendu.EtatsDits.join(u'\n').toStdString();
}

// The payment validations of a file, saved as one list: every step failed, the list is stored whole or
// not at all and a later save is stored.
TEST(PannesServiceDsn, APaymentValidationListIsWholeOrAbsentWhateverStepFails)
{
    DeuxBases bases;
    QEL_EXIGER_SERVEUR_MARIADB(bases.Commun);
    std::unique_ptr<TServiceQelPaieCT> service;
    TMariaDBConnexion dossier;
    dossier.Connecter(bases.Dossier.Parametres());
    ConduitePannes::TRoute route;
    route.Session = u"dsn:"_s;
    route.Echantillon = ConduitePannes::EchantillonCI(0);
    route.Preparer = [&] {
        // The component makes its tables when it connects.
        service.reset();
        service = bases.Creer();
        dossier.Executer(u"DELETE FROM VALIDATIONVERSEMENTOPS; DELETE FROM ACTIVITE"_s);
    };
    route.Rouler = [&] {
        TListeEntiteQelPaie<TValidationVersementOps> liste;
        for (int i = 0; i < 3; ++i)
            liste.Add(std::make_unique<TValidationVersementOps>());
        service->AjouterValidationVersementOps(liste);
        return true;
    };
    route.Empreintes = [&] {
        return ConduitePannes::EmpreintesMariaDB(bases.Dossier.Parametres(), {u"VALIDATIONVERSEMENTOPS"_s},
                                                 {u"ID"_s});
    };
    route.TransactionsOuvertes = [&] {
        return ConduitePannes::VerrousRestes(bases.Dossier.Parametres(), {u"VALIDATIONVERSEMENTOPS"_s});
    };
    route.SauverApres = [&]() -> QString {
        const int avant = bases.ActivitesStockees();
        TActivite a;
        service->AjouterActivite(a);
        if (bases.ActivitesStockees() != avant + 1)
            return u"l'activité %1 annoncée enregistrée est absente après reconnexion"_s.arg(a.Id());
        return {};
    };
    route.Terminer = [&] { service.reset(); };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 5);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

namespace {

// A list save of the DSN component, run by the driver on the two schemas: the records it works on are
// stored again before every run (the dossier's tables emptied with their counters, so that the keys the
// road writes are the same at every run), its tables' digests leave out the dossier's keys.
struct ListeAConduire
{
    const char *Nom;
    QStringList TablesCommunes;
    QStringList TablesDossier;
    // The records the road works on, stored before each run.
    std::function<void(TServiceQelPaieCT &)> Fixture;
    std::function<void(TServiceQelPaieCT &)> Sauver;
    qint64 EtapesMin;
};

const QStringList TablesVideesDossier{u"DSN"_s,
                                      u"DECLARATIONCONTRAT"_s,
                                      u"LISTEDECLARATIONMODIFCONTRAT"_s,
                                      u"DECLARATIONCAISSE"_s,
                                      u"VERSEMENT"_s,
                                      u"VERSEMENTOPS"_s,
                                      u"ACTIVITE"_s};

ConduitePannes::TCompteRendu ConduireListe(DeuxBases &Bases, const ListeAConduire &Liste)
{
    std::unique_ptr<TServiceQelPaieCT> service;
    TMariaDBConnexion commun, dossier;
    commun.Connecter(Bases.Commun.Parametres());
    dossier.Connecter(Bases.Dossier.Parametres());
    ConduitePannes::TRoute route;
    route.Nom = QString::fromUtf8(Liste.Nom);
    route.Session = u"dsn:"_s;
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    route.Preparer = [&] {
        // The component makes its tables when it connects.
        service.reset();
        service = Bases.Creer();
        for (const QString &t : TablesVideesDossier)
            dossier.Executer(u"TRUNCATE TABLE `%1`"_s.arg(t));
        for (const QString &t : Liste.TablesCommunes)
            commun.Executer(u"DELETE FROM `%1`"_s.arg(t));
        Liste.Fixture(*service);
    };
    route.Rouler = [&] {
        Liste.Sauver(*service);
        return true;
    };
    route.Empreintes = [&] {
        ConduitePannes::TEmpreintes e =
            ConduitePannes::EmpreintesMariaDB(Bases.Commun.Parametres(), Liste.TablesCommunes);
        e.insert(ConduitePannes::EmpreintesMariaDB(Bases.Dossier.Parametres(), Liste.TablesDossier,
                                                   {u"ID"_s, u"LIGNEID"_s}));
        return e;
    };
    route.TransactionsOuvertes = [&] {
        return ConduitePannes::VerrousRestes(Bases.Commun.Parametres(), Liste.TablesCommunes) +
               ConduitePannes::VerrousRestes(Bases.Dossier.Parametres(), Liste.TablesDossier);
    };
    route.SauverApres = [&]() -> QString {
        const int avant = Bases.ActivitesStockees();
        TActivite a;
        service->AjouterActivite(a);
        if (Bases.ActivitesStockees() != avant + 1)
            return u"l'activité %1 annoncée enregistrée est absente après reconnexion"_s.arg(a.Id());
        return {};
    };
    route.Terminer = [&] { service.reset(); };
    return ConduitePannes::Conduire(route);
}

template<typename T>
void AjouterA(TQelListe<T> &Liste, std::unique_ptr<T> Item)
{
    Liste.Add(std::move(Item));
}

} // namespace

// The DSN component's list saves, every step failed (a sample of them in CI): the norm's value lists and
// control rules in the common base, a declared contract's change lists, the payments to organisms its
// computation stores; each is stored whole or not at all, and a later save is stored.
TEST(PannesServiceDsn, AListSaveIsWholeOrAbsentWhateverStepFails)
{
    DeuxBases bases;
    QEL_EXIGER_SERVEUR_MARIADB(bases.Commun);
    qint64 dcId = 0;
    TDeclarationCaisse dgfip;
    std::vector<ListeAConduire> listes{
        {"valeurs de la norme",
         {u"LISTE_DSN"_s},
         {},
         // The first value is stored already: it is rewritten, the others are added.
         [](TServiceQelPaieCT &S) { S.SauverListeDsns(UneValeur(u"00"_s)); },
         [](TServiceQelPaieCT &S) {
             TQelListe<TListeDsn> valeurs;
             for (int i = 1; i <= 3; ++i) {
                 auto l = std::make_unique<TListeDsn>();
                 l->SetId(i);
                 l->SetDatatype(u"S20.G00.05.002"_s);
                 l->SetValeur(u"0%1"_s.arg(i));
                 AjouterA(valeurs, std::move(l));
             }
             S.SauverListeDsns(valeurs);
         },
         6},
        {"règles de contrôle",
         {u"DSN_CONTROLE"_s},
         {},
         [](TServiceQelPaieCT &) {},
         [](TServiceQelPaieCT &S) {
             TQelListe<TDsnControle> regles;
             for (int i = 1; i <= 3; ++i) {
                 auto c = std::make_unique<TDsnControle>();
                 c->SetId(i);
                 c->SetSegment(u"S21.G00.40.00%1"_s.arg(i));
                 c->SetNature(ncAlphanumerique);
                 c->SetLgMax(10 * i);
                 AjouterA(regles, std::move(c));
             }
             S.SauverDsnControles(regles);
         },
         6},
        {"listes de modifications d'un contrat déclaré",
         {},
         {u"LISTEDECLARATIONMODIFCONTRAT"_s},
         // The contract's list of the first rubric is stored already: the save replaces it.
         [&dcId](TServiceQelPaieCT &S) {
             TDsnDossier dsn;
             dsn.SetNature(u"01"_s);
             S.AjouterDsnDossier(dsn);
             TDeclarationContrat dc;
             dc.SetDsnId(dsn.Id());
             S.AjouterDeclarationContrat(dc);
             dcId = dc.Id();
             TQelListe<TListeDeclarationModifContrat> stockee;
             auto m = std::make_unique<TListeDeclarationModifContrat>();
             m->SetDeclarationContratId(dcId);
             m->SetRubrique(u"S21.G00.40.007"_s);
             m->SetDateValeurs(u"20240101=X"_s);
             AjouterA(stockee, std::move(m));
             S.SauverListeDeclarationModifContrats(stockee);
         },
         [&dcId](TServiceQelPaieCT &S) {
             TQelListe<TListeDeclarationModifContrat> modifs;
             for (const QString &rubrique : {u"S21.G00.40.007"_s, u"S21.G00.40.008"_s, u"S21.G00.40.009"_s}) {
                 auto m = std::make_unique<TListeDeclarationModifContrat>();
                 m->SetDeclarationContratId(dcId);
                 m->SetRubrique(rubrique);
                 m->SetDateValeurs(u"20240301=A;20240315=B"_s);
                 AjouterA(modifs, std::move(m));
             }
             S.SauverListeDeclarationModifContrats(modifs);
         },
         9},
        {"versements aux organismes",
         {},
         {u"VERSEMENTOPS"_s},
         // The tax administration's payment of another period is stored already: the computation sets it
         // to 0 and adds the declaration's.
         [&dgfip](TServiceQelPaieCT &S) {
             TDsnDossier dsn;
             dsn.SetNature(u"01"_s);
             S.AjouterDsnDossier(dsn);
             dgfip = TDeclarationCaisse();
             dgfip.SetDsnId(dsn.Id());
             dgfip.SetTypeCaisseStr(u"10"_s);
             S.AjouterDeclarationCaisse(dgfip);
             for (const double pas : {100.0, 63.23}) {
                 TVersement v;
                 v.SetDsnId(dsn.Id());
                 v.SetMttPas(pas);
                 S.AjouterVersement(v);
             }
             TVersementOps ancien;
             ancien.SetDeclarationCaisseId(dgfip.Id());
             ancien.SetEntite(u"DGFIP_PAS"_s);
             ancien.SetDateDeb(DateSerial::EncodeDate(2024, 1, 1));
             ancien.SetMontantCalc(50);
             S.AjouterVersementOps(ancien);
         },
         [&dgfip](TServiceQelPaieCT &S) { S.CalculerVersementsOpsDeclarationCaisse(dgfip); },
         2},
    };
    for (const ListeAConduire &liste : listes) {
        SCOPED_TRACE(liste.Nom);
        const ConduitePannes::TCompteRendu rendu = ConduireListe(bases, liste);
        EXPECT_GE(rendu.Etapes, liste.EtapesMin);
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    }
}
