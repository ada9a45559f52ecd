/*
 * Runs one set of expectations against two implementations of the payroll service, one in memory
 * and one on MariaDB, so that they stay interchangeable. A factory of the tested type creates the
 * service for each test, and the helpers store declarations and payments that the tests link by
 * Id. The tests call the service through its abstract interface and cover reads, copies, saves,
 * deletions, lists and end-of-contract declarations. Some go through QEL_SERVICE_FAMILLES, which
 * expands a macro for each operation of a family, so an operation added to that table is tested
 * without a new line here.
 */
#include "FabriquesService.h"

#include "base/Hooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

// The payroll service's contract, written once and run against every implementation.
template<class F>
class ContratService : public testing::Test
{
protected:
    void SetUp() override
    {
        Service = Fabrique.Creer();
        if (!Service) {
            // In continuous integration a missing server is a failure, since a skip there would
            // let the MariaDB half go untested unnoticed; elsewhere the test is only skipped.
            if (ServeurMariaDB::EnIntegrationContinue())
                FAIL() << "QEL_TEST_MYSQL_* missing: scripts/test starts the private MariaDB server";
            GTEST_SKIP() << "no MariaDB test server (run through scripts/test)";
        }
    }

    // Stores through the factory and not through the service, for the employees, establishments
    // and companies that the tests only read. The returned pointer still belongs to Entite.
    template<class T>
    T *Stocker(std::unique_ptr<T> &Entite)
    {
        Fabrique.Stocker(*Entite);
        return Entite.get();
    }
    // Stores a declaration dated 1 March 2024. The addition writes the new key into the same
    // object, so callers can use Id() at once; anything they set afterwards needs SauverDsnDossier
    // to reach the store.
    std::unique_ptr<TDsnDossier> Declaration(const QString &Nature = u"01"_s)
    {
        auto dsn = std::make_unique<TDsnDossier>();
        dsn->SetNature(Nature);
        dsn->SetDateMois(DateSerial::EncodeDate(2024, 3, 1));
        Service->AjouterDsnDossier(*dsn);
        return dsn;
    }
    std::unique_ptr<TVersement> Versement(qint64 DsnId)
    {
        auto v = std::make_unique<TVersement>();
        v->SetDsnId(DsnId);
        Service->AjouterVersement(*v);
        return v;
    }

    // Declared before Service so that it is destroyed after the service it created.
    F Fabrique;
    std::unique_ptr<TServiceQelPaieAbstrait> Service;
};

using Implementations = testing::Types<FabriqueServiceMemoire, FabriqueServiceMariaDB>;
// Each TYPED_TEST below runs once per type of the list. The fixture is a template, so its members
// have to be reached through this->.
TYPED_TEST_SUITE(ContratService, Implementations);

TYPED_TEST(ContratService, EveryListOfAnEmptyDossierIsEmptyNeverMissing)
{
    TServiceQelPaieAbstrait &s = *this->Service;
// The operation is called twice, first for the pointer and then for the content; && keeps a
// missing list from being dereferenced, so it shows as a failure and not as a crash.
#define LISTE_VIDE(Op, T) EXPECT_TRUE(s.Op() && s.Op()->IsEmpty()) << #Op;
// 5 is just the id of a declaration that was never stored.
#define LISTE_DSN_VIDE(Op, T) EXPECT_TRUE(s.Op(5) && s.Op(5)->IsEmpty()) << #Op;
// Swallows the families a test does not want. It stays defined for the next test, which undefines
// it.
#define RIEN(...)
    // The macro's places are, in order: read by id, whole list, list by declaration, save, add,
    // delete by entity, delete by id, and a last one these tests leave empty. A macro put in the
    // wrong place would be expanded with another family's operations.
    QEL_SERVICE_FAMILLES(RIEN, LISTE_VIDE, LISTE_DSN_VIDE, RIEN, RIEN, RIEN, RIEN, RIEN)
#undef LISTE_VIDE
#undef LISTE_DSN_VIDE
    auto modifs = s.RecupListeDeclarationModifContratsParDsnId(5);
    ASSERT_TRUE(modifs);
    EXPECT_TRUE(modifs->IsEmpty());
    EXPECT_TRUE(s.RecupEtablissementMillesimes(1)->IsEmpty());
    EXPECT_TRUE(s.RecupDsnDossiersAnnee(2024)->IsEmpty());
    EXPECT_FALSE(s.PresenceDsn(1));
}

TYPED_TEST(ContratService, AReadByIdThatFindsNothingNamesTheKindAndTheId)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    // Every kind's own message, with 42 in place of %d.
#define NON_TROUVE(Op, T, Modele)                                                                            \
    try {                                                                                                    \
        s.Op(42);                                                                                            \
        ADD_FAILURE() << #Op << " found a record";                                                           \
    } catch (const Exception &e) {                                                                           \
        EXPECT_EQ(e.Message(), QString::fromUtf16(u"" Modele).replace(u"%d"_s, u"42"_s)) << #Op;             \
    }
    // The u"" placed before Modele joins it into one UTF-16 literal, so Modele has to be a string
    // literal itself. Each read must raise: reaching the line after the call is recorded as a
    // failure and the next kind is still tried.
    QEL_SERVICE_FAMILLES(NON_TROUVE, RIEN, RIEN, RIEN, RIEN, RIEN, RIEN, RIEN)
#undef NON_TROUVE
#undef RIEN
    try {
        // Written out in full, so that one message is compared with a fixed text and not with the
        // table's model.
        s.RecupPrime(42);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Aucune prime avec l'id 42"_s);
    }
    const struct
    {
        // Kept as a function so that the read runs, and raises, inside the try of the loop and not
        // while the table is built.
        std::function<void()> Lire;
        QString Message;
    } cas[] = {
        {[&] { s.RecupSalarie(u"S007"_s); }, u"Aucun salarié existant avec le code S007"_s},
        {[&] { s.RecupEtablissement(u"E1"_s); }, u"Aucun Etablissement existant avec le code E1"_s},
        {[&] { s.RecupEntreprise(); }, u"Erreur lors de la récupération de l'entreprise."_s},
        {[&] { s.ControlerFichiersDsn({}); }, u"Aucun fichier à contrôler."_s},
    };
    for (const auto &c : cas) {
        try {
            c.Lire();
            ADD_FAILURE() << qPrintable(c.Message);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    // The two reads that answer "none" without an error.
    EXPECT_EQ(s.RecupRevenuNet(42), nullptr);
    EXPECT_EQ(s.RecupDeclarationContratParIndex(42, 43), nullptr);
}

TYPED_TEST(ContratService, EntitiesTravelAsDetachedCopies)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    auto act = std::make_unique<TActivite>();
    act->SetTypeAct(u"01"_s);
    // Set through SetMesureCalc and read back below through Mesure, so this checks that the stored
    // value is the one Mesure returns.
    act->SetMesureCalc(151.67);
    TActivite *avant = act.get();
    s.AjouterActivite(*act);
    // The same object received the stored record, new Id included.
    EXPECT_EQ(act.get(), avant);
    ASSERT_NE(act->Id(), 0);

    auto lue = s.RecupActivite(act->Id());
    auto relue = s.RecupActivite(act->Id());
    // Two reads of one key give two objects, so changing one cannot change the other or the store.
    EXPECT_NE(lue.get(), relue.get());
    EXPECT_EQ(lue->TypeAct(), u"01"_s);
    EXPECT_DOUBLE_EQ(lue->Mesure(), 151.67);

    // A change reaches the store only through Sauver, which leaves the entity untouched.
    lue->SetTypeAct(u"02"_s);
    EXPECT_EQ(s.RecupActivite(act->Id())->TypeAct(), u"01"_s);
    s.SauverActivite(*lue);
    // Saving does not reset the modified flag; code that relies on it must clear it itself.
    EXPECT_TRUE(lue->EstModifie());
    EXPECT_EQ(lue->TypeAct(), u"02"_s);
    EXPECT_EQ(s.RecupActivite(act->Id())->TypeAct(), u"02"_s);

    // A second addition gets another Id; the lists hand out copies too.
    auto autre = std::make_unique<TActivite>();
    s.AjouterActivite(*autre);
    EXPECT_NE(autre->Id(), act->Id());
    auto liste = s.RecupActivites();
    ASSERT_EQ(liste->Count(), 2);
    ASSERT_NE(liste->Trouver(act->Id()), nullptr);
    // Same key, different object: the list does not hold the caller's entity.
    EXPECT_NE(liste->Trouver(act->Id()), act.get());

    // Supprimer leaves the object alive and the caller's.
    s.SupprimerActivite(*act);
    EXPECT_EQ(act->TypeAct(), u"01"_s);
    EXPECT_THROW(s.RecupActivite(act->Id()), Exception);
    EXPECT_EQ(s.RecupActivites()->Count(), 1);
}

TYPED_TEST(ContratService, SavingARecordNeverStoredIsRefusedAndStoresNothing)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    TPrime prime;
    // The key is set by hand, so the refusal comes from the store having no record 77 and not from
    // a missing key.
    prime.SetId(77);
    EXPECT_THROW(s.SauverPrime(prime), Exception);
    EXPECT_TRUE(s.RecupPrimes()->IsEmpty());
}

TYPED_TEST(ContratService, DeclarationListsHoldTheRecordsOfTheirDeclarationOnly)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    // The 5 and 6 in the names only tell the two chains apart; the real keys are given by the
    // store. Each declaration gets one payment and each payment one pay line, but only the second
    // pay line gets an activity.
    auto dsn5 = this->Declaration();
    auto dsn6 = this->Declaration();
    auto v5 = this->Versement(dsn5->Id());
    auto v6 = this->Versement(dsn6->Id());
    // A pay line belongs to the declaration of its payment, an activity to that of its pay line.
    auto rem5 = std::make_unique<TRemuneration>();
    rem5->SetVersementId(v5->Id());
    s.AjouterRemuneration(*rem5);
    auto rem6 = std::make_unique<TRemuneration>();
    rem6->SetVersementId(v6->Id());
    s.AjouterRemuneration(*rem6);
    auto act6 = std::make_unique<TActivite>();
    act6->SetRemunerationId(rem6->Id());
    s.AjouterActivite(*act6);

    auto versements = s.RecupVersementsParDsnId(dsn5->Id());
    ASSERT_EQ(versements->Count(), 1);
    EXPECT_EQ(versements->Items(0)->Id(), v5->Id());
    auto rems = s.RecupRemunerationsParDsnId(dsn6->Id());
    ASSERT_EQ(rems->Count(), 1);
    EXPECT_EQ(rems->Items(0)->Id(), rem6->Id());
    // The activity holds only its pay line's key, so the service has to climb from activity to pay
    // line to payment to find the declaration.
    EXPECT_TRUE(s.RecupActivitesParDsnId(dsn5->Id())->IsEmpty());
    EXPECT_EQ(s.RecupActivitesParDsnId(dsn6->Id())->Count(), 1);
    EXPECT_EQ(s.RecupRemunerations()->Count(), 2);
    EXPECT_TRUE(s.PresenceDsn(dsn5->Id()));
}

TYPED_TEST(ContratService, ReadsByCodeAndByEstablishment)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    auto sal = std::make_unique<TSalarie>();
    sal->SetCode(u"S001"_s);
    this->Stocker(sal);
    EXPECT_EQ(s.RecupSalarie(u"S001"_s)->Id(), sal->Id());

    auto e1 = std::make_unique<TEtablissement>();
    e1->SetCode(u"E1"_s);
    this->Stocker(e1);
    auto e2 = std::make_unique<TEtablissement>();
    e2->SetCode(u"E2"_s);
    this->Stocker(e2);
    EXPECT_EQ(s.RecupEtablissement(u"E2"_s)->Id(), e2->Id());
    // Both establishments have a 2024 record and only the first has 2023, so the counts 2, 1 and 3
    // come out only if the reads filter on the establishment.
    for (const auto &[etab, annee] : {std::pair{e1->Id(), 2023}, {e1->Id(), 2024}, {e2->Id(), 2024}}) {
        TEtablissementMillesime m;
        m.SetEtablissementId(etab);
        m.SetAnnee(annee);
        s.AjouterEtablissementMillesime(m);
    }
    EXPECT_EQ(s.RecupEtablissementMillesimes(e1->Id())->Count(), 2);
    EXPECT_EQ(s.RecupEtablissementMillesimes(e2->Id())->Count(), 1);
    EXPECT_EQ(s.RecupEtablissementsMillesimes()->Count(), 3);

    auto ent = std::make_unique<TEntreprise>();
    ent->SetEtablissementId(e1->Id());
    this->Stocker(ent);
    EXPECT_EQ(s.RecupEntreprise()->EtablissementId(), e1->Id());
}

TYPED_TEST(ContratService, DeclaredContractFoundByContractAndDeclaration)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    auto dsn = this->Declaration();
    TDeclarationContrat dc;
    // 12 is only a number here: no contract is stored, and the lookup compares the two keys of the
    // declared contract.
    dc.SetContratId(12);
    dc.SetDsnId(dsn->Id());
    s.AjouterDeclarationContrat(dc);
    auto trouve = s.RecupDeclarationContratParIndex(12, dsn->Id());
    ASSERT_NE(trouve, nullptr);
    EXPECT_EQ(trouve->Id(), dc.Id());
    // The declaration matches but the contract does not; both have to match.
    EXPECT_EQ(s.RecupDeclarationContratParIndex(13, dsn->Id()), nullptr);
}

TYPED_TEST(ContratService, ChangeListsAreSavedWholeOrNotAtAll)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    QStringList messages;
    // Catches the message boxes so that the test can prove none was asked for.
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { messages << Texte; });
    auto dsn = this->Declaration();
    TDeclarationContrat dc;
    dc.SetDsnId(dsn->Id());
    s.AjouterDeclarationContrat(dc);

    // Builds one change per id given. Count() is read before the item is added, so the first gets
    // rubric S21.G00.40.007 and the following ones S21.G00.40.008.
    auto liste = [&](std::initializer_list<qint64> Ids) {
        TQelListe<TListeDeclarationModifContrat> modifs;
        for (const qint64 dcId : Ids) {
            auto m = std::make_unique<TListeDeclarationModifContrat>();
            m->SetDeclarationContratId(dcId);
            m->SetRubrique(modifs.Count() == 0 ? u"S21.G00.40.007"_s : u"S21.G00.40.008"_s);
            m->SetDateValeurs(u"20240301=A;20240315=B"_s);
            modifs.Add(std::move(m));
        }
        return modifs;
    };
    // The second item names a declared contract that does not exist: nothing is stored, the error
    // reaches the caller and no box is shown by the service.
    EXPECT_THROW(s.SauverListeDeclarationModifContrats(liste({dc.Id(), dc.Id() + 1000, dc.Id()})), Exception);
    EXPECT_TRUE(s.RecupListeDeclarationModifContratsParDsnId(dsn->Id())->IsEmpty());
    EXPECT_TRUE(messages.isEmpty());
    // The hook refers to messages, a local variable, so it is removed before the test ends.
    Hooks::DefinirMessageOK({});

    // Saved again, a rubric's list replaces the stored one; its dated values travel as they stand.
    s.SauverListeDeclarationModifContrats(liste({dc.Id(), dc.Id()}));
    // The first save stores rubrics 007 and 008, this one 007 alone. Two records remain: 007 was
    // replaced and not doubled, and 008, absent from the second list, was kept.
    s.SauverListeDeclarationModifContrats(liste({dc.Id()}));
    auto stockees = s.RecupListeDeclarationModifContratsParDsnId(dsn->Id());
    ASSERT_EQ(stockees->Count(), 2);
    EXPECT_EQ(stockees->Items(0)->DateValeurs(), u"20240301=A;20240315=B"_s);

    // Takes the declared contract and not a change, and removes the changes of both rubrics at
    // once.
    s.SupprimerListeDeclarationModifContrat(dc);
    EXPECT_TRUE(s.RecupListeDeclarationModifContratsParDsnId(dsn->Id())->IsEmpty());
}

TYPED_TEST(ContratService, EveryKindIsAddedListedSavedAndDeleted)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    // The entities added, by class name. That key is what makes the static casts back to T below
    // valid: an entry is only ever read under the class it was created with.
    std::map<QString, std::shared_ptr<TEntiteQelPaie>> ajoutes;
    // Turns an exception into a failure naming the operation, so that one faulty kind does not
    // hide the others.
    const auto sansErreur = [](const char *Op, const std::function<void()> &Action) {
        try {
            Action();
        } catch (const Exception &e) {
            ADD_FAILURE() << Op << " : " << e.Message().toStdString();
        }
    };
    // One new record of every kind the interface can add: it comes back with its new key.
#define AJOUTER(Op, T, Param)                                                                                \
    {                                                                                                        \
        auto e = std::make_shared<T>();                                                                      \
        sansErreur(#Op, [&] { s.Op(*e); });                                                                  \
        EXPECT_NE(e->Id(), 0) << #Op;                                                                        \
        ajoutes[T::ClasseStatique().Nom()] = e;                                                              \
    }
// Only kinds added before are listed; a kind without an addition could rightly have an empty list.
#define LISTER(Op, T)                                                                                        \
    if (ajoutes.count(T::ClasseStatique().Nom()))                                                            \
        sansErreur(#Op, [&] { EXPECT_FALSE(s.Op()->IsEmpty()) << #Op; });
// A kind that was not added gives a null pointer here and is passed over; the two deletion macros
// work the same way.
#define SAUVER(Op, T, Param)                                                                                 \
    if (auto e = std::static_pointer_cast<T>(ajoutes[T::ClasseStatique().Nom()]))                            \
        sansErreur(#Op, [&] { s.Op(*e); });
#define SUPPRIMER(Op, T, Param)                                                                              \
    if (auto e = std::static_pointer_cast<T>(ajoutes[T::ClasseStatique().Nom()]))                            \
        sansErreur(#Op, [&] { s.Op(*e); });
#define SUPPRIMER_ID(Op, T)                                                                                  \
    if (auto e = ajoutes[T::ClasseStatique().Nom()])                                                         \
        sansErreur(#Op, [&] { s.Op(e->Id()); });
#define RIEN(...)
    // The order matters: this pass fills the map, the next lists and saves while the records are
    // stored, and the last deletes them.
    QEL_SERVICE_FAMILLES(RIEN, RIEN, RIEN, RIEN, AJOUTER, RIEN, RIEN, RIEN)
    QEL_SERVICE_FAMILLES(RIEN, LISTER, RIEN, SAUVER, RIEN, RIEN, RIEN, RIEN)
    QEL_SERVICE_FAMILLES(RIEN, RIEN, RIEN, RIEN, RIEN, SUPPRIMER, SUPPRIMER_ID, RIEN)
#undef AJOUTER
#undef LISTER
#undef SAUVER
#undef SUPPRIMER
#undef SUPPRIMER_ID
#undef RIEN
    EXPECT_GT(ajoutes.size(), 50u);
}

TYPED_TEST(ContratService, ReferenceListsAreReloadedUnderTheirOwnKeysAndEmptied)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    TQelListe<TListeDsn> valeurs;
    for (const QString &v : {u"01"_s, u"02"_s}) {
        auto l = std::make_unique<TListeDsn>();
        // The keys are chosen by the caller: Count() is 0 and then 1, which gives 10 and 11. The
        // lookup of 10 below works only if the service keeps them.
        l->SetId(valeurs.Count() + 10);
        l->SetDatatype(u"S20.G00.05.002"_s);
        l->SetValeur(v);
        valeurs.Add(std::move(l));
    }
    s.SauverListeDsns(valeurs);
    EXPECT_EQ(s.RecupListeDsns()->Count(), 2);
    // Saving again updates the same records.
    valeurs.Items(0)->SetLib(u"Déclaration normale"_s);
    s.SauverListeDsns(valeurs);
    auto lues = s.RecupListeDsns();
    // Still two records: the second save found keys 10 and 11 and added nothing.
    ASSERT_EQ(lues->Count(), 2);
    ASSERT_NE(lues->Trouver(10), nullptr);
    EXPECT_EQ(lues->Trouver(10)->Lib(), u"Déclaration normale"_s);
    s.ViderListeDsns();
    EXPECT_TRUE(s.RecupListeDsns()->IsEmpty());
}

TYPED_TEST(ContratService, DeletingWhatIsNotStoredRaises)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    TPrime prime;
    prime.SetId(77);
    EXPECT_THROW(s.SupprimerPrime(prime), Exception);
    // Deletion by key must refuse an unknown record just as deletion by entity does.
    EXPECT_THROW(s.SupprimerLigneService(77), Exception);
    TPrime nouvelle;
    s.AjouterPrime(nouvelle);
    EXPECT_NO_THROW(s.SupprimerPrime(nouvelle));
    // The object outlives its record, so deleting it again must be refused and not pass unnoticed.
    EXPECT_THROW(s.SupprimerPrime(nouvelle), Exception);
}

TYPED_TEST(ContratService, DeclarationsSelectedByYearMonthAndNature)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    auto mensuelle = this->Declaration(u"01"_s);
    mensuelle->SetEtablissementId(3);
    // Declaration() has already stored the record, so the establishment set since then has to be
    // saved for the search by establishment to find it.
    s.SauverDsnDossier(*mensuelle);
    auto finContrat = this->Declaration(u"07"_s);
    TDeclarationContrat dc;
    dc.SetContratId(12);
    dc.SetDsnId(finContrat->Id());
    s.AjouterDeclarationContrat(dc);

    EXPECT_EQ(s.RecupDsnDossiersAnnee(2024)->Count(), 2);
    EXPECT_TRUE(s.RecupDsnDossiersAnnee(2023)->IsEmpty());
    // Only the year and month of the date count: 17 March finds the declaration dated 1 March,
    // while 1 April below finds none.
    auto mois = s.RecupDsnsMensuellesEtablissementMois(3, DateSerial::EncodeDate(2024, 3, 17));
    ASSERT_EQ(mois->Count(), 1);
    EXPECT_EQ(mois->Items(0)->Id(), mensuelle->Id());
    EXPECT_TRUE(s.RecupDsnsMensuellesEtablissementMois(3, DateSerial::EncodeDate(2024, 4, 1))->IsEmpty());
    // The declaration does not name the contract itself; the link is the declared contract stored
    // above, which holds both keys.
    EXPECT_TRUE(s.PresenceDsnFinContrat(12));
    EXPECT_FALSE(s.PresenceDsnFinContrat(13));
    EXPECT_EQ(s.RecupDsnDossierFinContrat(12)->Count(), 1);
}

// Only an end-of-contract declaration of the contract counts, and only once generated: generated,
// refused or accepted, never while being prepared or generated.
TYPED_TEST(ContratService, EndOfContractDeclarationIsGeneratedByItsState)
{
    TServiceQelPaieAbstrait &s = *this->Service;
    // Stores a declaration of the given nature and ties it to the contract; the entity is returned
    // so that its state can be changed and saved later.
    const auto declarer = [&](const QString &Nature, qint64 ContratId) {
        auto dsn = this->Declaration(Nature);
        TDeclarationContrat dc;
        dc.SetContratId(ContratId);
        dc.SetDsnId(dsn->Id());
        s.AjouterDeclarationContrat(dc);
        return dsn;
    };
    auto finContrat = declarer(u"07"_s, 12);
    auto mensuelle = declarer(u"01"_s, 13);
    // 20 is a state that counts as generated for an end-of-contract declaration, so only the
    // nature can explain the refusal for contract 13 below.
    mensuelle->SetEtat(20);
    s.SauverDsnDossier(*mensuelle);
    const struct
    {
        // The answer changes between 15 and 20, and the higher states keep it.
        int Etat;
        bool Generee;
    } cas[] = {{0, false}, {10, false}, {15, false}, {20, true}, {30, true}, {40, true}};
    for (const auto &c : cas) {
        finContrat->SetEtat(c.Etat);
        s.SauverDsnDossier(*finContrat);
        // Mere presence does not depend on the state, unlike the check that follows.
        EXPECT_TRUE(s.PresenceDsnFinContrat(12)) << c.Etat;
        EXPECT_EQ(s.PresenceDsnFinContratGeneree(12), c.Generee) << c.Etat;
    }
    EXPECT_FALSE(s.PresenceDsnFinContratGeneree(13)) << "a generated monthly declaration";
    EXPECT_FALSE(s.PresenceDsnFinContratGeneree(99)) << "a contract no declaration holds";
    // A second end-of-contract declaration of the contract, still being prepared, changes nothing.
    declarer(u"07"_s, 12);
    // The last row left the first declaration in state 40, which is enough for the contract even
    // with a newer one that is not generated.
    EXPECT_TRUE(s.PresenceDsnFinContratGeneree(12));
}

TYPED_TEST(ContratService, GeneratingNoDeclarationGivesTheEmptyText)
{
    TQelListe<TDsnDossier> aucune(false);
    // With nothing to generate, the result has no ";" and no path. QString treats null and empty
    // texts as equal, so either passes.
    EXPECT_EQ(this->Service->GenererDsns(aucune, false, u"/tmp"_s), QString());
}
