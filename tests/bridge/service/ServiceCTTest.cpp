/*
 * Checks the DSN service at two levels. The conversion tests load the record assemblies, build a
 * record or an entity with one value of interest, convert it and read the result back by property
 * name. The service tests open a service on a temporary MariaDB schema, write through it or
 * through a raw SQL session, and read back through the service to see what was really stored. They
 * ask for the server first, since a service cannot be opened without it. One test goes below the
 * service and drives the data-access component itself.
 */
#include "FabriquesService.h"

#include "base/DateSerial.h"
#include "base/Hooks.h"
#include "bridge/service/ConvertirClasseCT.h"
#include "bridge/service/proxies/QelDsnEntites.h"
#include "bridge/service/proxies/QelDsnMetier.h"
#include "dal/NormeDsn.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "platform/dotnet/Right.h"
#include "tests/support/CheminsEssai.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The record assembly of the build, loaded once: the conversions need only its types.
void ChargerEntites()
{
    // The tests that open no service must call this before touching a record; the others get the
    // assembly directory from the factory's CreerSur.
    TMiddle::AddAssembly(CheminEssai("REPERTOIRE_ASSEMBLIES_DSN") + u"/QelDsn.Entites.dll"_s);
    TMiddle::AddAssembly(CheminEssai("REPERTOIRE_ASSEMBLIES_DSN") + u"/QelDsn.Metier.dll"_s);
}

// Genre must match the property's real type, because it picks the typed reader. Any kind but Int64
// and Double falls to ReadString, which is also how the dates and entered amounts are read, as
// they travel as texts.
QVariant LireProxy(TCTBaseObject &Proxy, const QString &Propriete, TGenreNet Genre)
{
    const auto appel = TRight::GetPropValue(Proxy, QString(), Propriete);
    switch (Genre) {
    case gnInt64:
        return appel->Results.ReadInt64();
    case gnDouble:
        return appel->Results.ReadDouble();
    default:
        return appel->Results.ReadString();
    }
}

// Genre is the record kind's name in the descriptors, which can differ from the entity class: a
// TDsnDossier is read from a "Dsn" record. One property is set by name and the others stay as the
// constructor leaves them, so a test sees the effect of a single value. The caller's shared
// pointer owns the record, and a temporary one lasts until the end of the full expression that
// converts it.
std::shared_ptr<TCTBaseObject> Enregistrement(const QString &Genre, const QString &Propriete,
                                              const QString &Texte)
{
    auto proxy = std::make_shared<TEnregistrementCT>();
    TRight::ObjectCreate(*proxy, DescripteursDsn::Genre(Genre)->TypeNet, 0u, nullptr);
    TRight::SetPropValue(*proxy, QString(), Propriete, std::make_unique<TBoxString>(Texte), nullptr);
    return proxy;
}

} // namespace

TEST(ConversionsDsn, EveryEntityClassOfTheServiceHasItsRecord)
{
    // These three are added by hand to the classes the macro brings. The set is keyed by the
    // address of the static class description, so a class met in several families is checked once.
    std::set<const TClasseEntite *> classes = {&TCabinet::ClasseStatique(), &TCollaborateur::ClasseStatique(),
                                               &TListeDeclarationModifContrat::ClasseStatique()};
// The same macro is given for all eight families; it keeps the entity type and drops whatever
// further arguments a family passes.
#define CLASSE(Op, T, ...) classes.insert(&T::ClasseStatique());
    QEL_SERVICE_FAMILLES(CLASSE, CLASSE, CLASSE, CLASSE, CLASSE, CLASSE, CLASSE, CLASSE)
#undef CLASSE
    for (const TClasseEntite *classe : classes)
        EXPECT_NO_THROW(TConvertirClasseCT::Correspondances(*classe)) << classe->Nom().toStdString();

    // Names that differ between the two sides, and what never crosses.
    const struct
    {
        // Paire is written entity property first, record property second. Copiee tells whether the
        // pair must be in the class's list or must be absent from it: LibNaissance crosses for a
        // declared employee but not for TSalarie.
        const TClasseEntite &Classe;
        QString Paire;
        bool Copiee;
    } cas[] = {
        {TRevenuNet::ClasseStatique(), u"TypeRevenu=TypeEltRevenuNet"_s, true},
        {TRevenuNet::ClasseStatique(), u"MontantSaisi=MttSaisi"_s, true},
        {TContrat::ClasseStatique(), u"SoldeCongesAcqNonPris=SoldeCongesAcqNonPrisStr"_s, true},
        {TDeclarationContratCaisse::ClasseStatique(), u"Libelle=Oldlibelle"_s, true},
        {TDeclarationSalarie::ClasseStatique(), u"LibNaissance=LibNaissance"_s, true},
        {TSalarie::ClasseStatique(), u"LibNaissance=LibNaissance"_s, false},
        {TActivite::ClasseStatique(), u"Mesure=Mesure"_s, false},
        {TListeDeclarationModifContrat::ClasseStatique(), u"Id=Id"_s, false},
        {TDsnDossier::ClasseStatique(), u"DateHeureConst=DateheureConst"_s, true},
        {TCaisse::ClasseStatique(), u"TypeCaisseStr=TypeCaisse"_s, true},
        {TVersement::ClasseStatique(), u"MoisRattacheFCTU=MoisRattacheFctu"_s, true},
        {TEtablissement::ClasseStatique(), u"DemandeSortieDSN=DemandeSortieDsn"_s, true},
        {TContrat::ClasseStatique(), u"DateDerniereModif=DateDerniereModif"_s, true},
        {TDeclarationContrat::ClasseStatique(), u"DateDerniereModif=DateDerniereModif"_s, false},
        {TDeclarationContrat::ClasseStatique(), u"Inclure=Inclure"_s, true},
    };
    // The comparison is on the exact text, case included, so "DateHeureConst=DateheureConst" also
    // pins the spelling on each side.
    for (const auto &c : cas)
        EXPECT_EQ(TConvertirClasseCT::Correspondances(c.Classe).contains(c.Paire), c.Copiee)
            << c.Classe.Nom().toStdString() << " " << c.Paire.toStdString();

    // The lists fix the order: a declared contract sends its notice months before its CSP months,
    // the contract after them.
    const QStringList contrat = TConvertirClasseCT::Correspondances(TContrat::ClasseStatique());
    const QStringList declare = TConvertirClasseCT::Correspondances(TDeclarationContrat::ClasseStatique());
    EXPECT_LT(contrat.indexOf(u"NbMoisCsp=NbMoisCsp"_s),
              contrat.indexOf(u"NbMoisPreavisPap=NbMoisPreavis"_s));
    EXPECT_GT(declare.indexOf(u"NbMoisCsp=NbMoisCsp"_s),
              declare.indexOf(u"NbMoisPreavisPap=NbMoisPreavis"_s));
}

// Covers both directions, because they are not symmetric: writing uses the form proper to the
// property, while reading accepts every form listed below.
TEST(ConversionsDsn, DatesAndEnteredAmountsTravelAsTexts)
{
    ChargerEntites();
    // Entity to record: each date property in its own DSN form, no date as the empty text.
    TRegularisationPas reg;
    // The day is lost on purpose: 15 March 2024 leaves as 202403. The property of the same name on
    // a declaration keeps its day (20240301 below), so the form depends on the class and not on
    // the property's name alone.
    reg.SetDateMois(DateSerial::EncodeDate(2024, 3, 15));
    EXPECT_EQ(LireProxy(*TConvertirClasseCT::To(&reg), u"DateMois"_s, gnString), u"202403"_s);
    TDsnDossier dsn;
    // Date and time are joined into one value, which leaves as fourteen digits: 20240315 followed
    // by 103005.
    dsn.SetDateHeureConst(
        DateSerial::Compose(DateSerial::EncodeDate(2024, 3, 15), DateSerial::EncodeTime(10, 30, 5, 0)));
    dsn.SetDateMois(DateSerial::EncodeDate(2024, 3, 1));
    const auto proxyDsn = TConvertirClasseCT::To(&dsn);
    EXPECT_EQ(LireProxy(*proxyDsn, u"DateheureConst"_s, gnString), u"20240315103005"_s);
    EXPECT_EQ(LireProxy(*proxyDsn, u"DateMois"_s, gnString), u"20240301"_s);
    // DateGen was never set on this entity, so it stands for the case of no date.
    EXPECT_EQ(LireProxy(*proxyDsn, u"DateGen"_s, gnString), QString());

    // Record to entity: the three forms whatever the property, blanks around ignored.
    const struct
    {
        // Each text is put in the same DateMois property, which shows that its length and not the
        // property decides how it is read. A month alone becomes its first day, and the empty text
        // becomes 0, the value for no date.
        QString Texte;
        TDateTime Attendu;
    } dates[] = {
        {QString(), 0},
        {u"202403"_s, DateSerial::EncodeDate(2024, 3, 1)},
        {u" 20240315 "_s, DateSerial::EncodeDate(2024, 3, 15)},
        {u"20240315103005"_s,
         DateSerial::Compose(DateSerial::EncodeDate(2024, 3, 15), DateSerial::EncodeTime(10, 30, 5, 0))},
    };
    for (const auto &d : dates) {
        const auto e =
            TConvertirClasseCT::From<TDsnDossier>(Enregistrement(u"Dsn"_s, u"DateMois"_s, d.Texte).get());
        // A time of day makes the value fractional, hence a tolerance instead of strict equality.
        EXPECT_NEAR(e->DateMois(), d.Attendu, 1e-9) << d.Texte.toStdString();
        // Filling an entity from a record must not mark it as modified, otherwise data just read
        // would look like a change made by the user.
        EXPECT_FALSE(e->EstModifie());
    }
    // Eight characters that are not all digits are refused rather than read as no date.
    EXPECT_THROW(
        TConvertirClasseCT::From<TDsnDossier>(Enregistrement(u"Dsn"_s, u"DateMois"_s, u"2024AB01"_s).get()),
        std::exception);

    // Entered amounts: none is the empty text both ways; "." and "," both read as the separator.
    TActivite act;
    EXPECT_EQ(LireProxy(*TConvertirClasseCT::To(&act), u"MesureSaisi"_s, gnString), QString());
    // The blank between thousands is dropped, so both texts give 1234.5.
    for (const QString &texte : {u"1 234.50"_s, u"1234,50"_s}) {
        const auto e =
            TConvertirClasseCT::From<TActivite>(Enregistrement(u"Activite"_s, u"MesureSaisi"_s, texte).get());
        ASSERT_TRUE(e->MesureSaisi().ContientValeur()) << texte.toStdString();
        EXPECT_DOUBLE_EQ(double(e->MesureSaisi()), 1234.5);
    }
    // An empty text must stay "no value" and not turn into an entered 0, which would be an amount
    // in its own right.
    EXPECT_FALSE(
        TConvertirClasseCT::From<TActivite>(Enregistrement(u"Activite"_s, u"MesureSaisi"_s, QString()).get())
            ->MesureSaisi()
            .ContientValeur());
}

// Code properties are either refused with a message, accepted whatever their case, or rewritten in
// their stored form; one example of each follows.
TEST(ConversionsDsn, CodesAreCheckedAndNormalised)
{
    ChargerEntites();
    for (const QString &nature : {QString(), u"AB"_s}) {
        try {
            // The accessor is called inside the try as well, so the refusal may come from the
            // conversion or from reading the nature. The failure after it is reached only when
            // neither throws.
            TConvertirClasseCT::From<TDsnControle>(
                Enregistrement(u"DsnControle"_s, u"Nature"_s, nature).get())
                ->Nature();
            ADD_FAILURE() << "nature " << nature.toStdString() << " accepted";
        } catch (const Exception &e) {
            // The message quotes the code as received, so the empty code shows as an empty pair of
            // quotes.
            EXPECT_EQ(e.Message(), u"\"%1\" n'est pas une nature correcte"_s.arg(nature));
        }
    }
    // The code is given in lower case and still recognised.
    EXPECT_EQ(TConvertirClasseCT::From<TCodeTypePers>(
                  Enregistrement(u"CodeTypePers"_s, u"Format"_s, u"exo"_s).get())
                  ->Format(),
              TCodeTypePers::Exoneration);
    // Here the conversion alone must throw; no accessor is called.
    EXPECT_THROW(TConvertirClasseCT::From<TCodeTypePers>(
                     Enregistrement(u"CodeTypePers"_s, u"Format"_s, u"XYZ"_s).get()),
                 Exception);
    // A fund type of a blank and a 7 is stored as 07 and sent back as 07.
    const auto caisse =
        TConvertirClasseCT::From<TCaisse>(Enregistrement(u"Caisse"_s, u"TypeCaisse"_s, u" 7"_s).get());
    // The normalised form is what the entity holds, so the way back sends 07 and not the original
    // blank and 7.
    EXPECT_EQ(caisse->TypeCaisseStr(), u"07"_s);
    EXPECT_EQ(LireProxy(*TConvertirClasseCT::To(caisse.get()), u"TypeCaisse"_s, gnString), u"07"_s);
}

// Sets the collaborator on the component and reads it back. The check is on the whole round trip:
// it does not tell whether the conversion or the component leaves the password out. No database is
// needed.
TEST(ComposantAccesDonnees, TheCollaboratorIsKeptWithoutItsPassword)
{
    ChargerEntites();
    auto acces = NET::QelDsn::Metier::MetierPaieAccesDonneesCT::Create();
    TCollaborateur collaborateur;
    collaborateur.SetCode(u"JD"_s);
    collaborateur.SetMdp(u"secret"_s);
    const auto proxy = TConvertirClasseCT::To(&collaborateur);
    TRight::SetPropValue(*acces, QString(), u"CollaborateurEnCours"_s, proxy.get(), nullptr);
    const auto garde = TRight::GetPropValue(*acces, QString(), u"CollaborateurEnCours"_s)
                           ->Results.ReadObject<TEnregistrementCT>();
    // Must stop the test when nothing comes back, since the next lines dereference the object.
    ASSERT_TRUE(garde);
    EXPECT_EQ(LireProxy(*garde, u"Code"_s, gnString), u"JD"_s);
    EXPECT_EQ(LireProxy(*garde, u"Mdp"_s, gnString), QString());
}

TEST(ServiceQelPaieCT, TwoDossiersOpenAtOnceKeepEachToItsOwnBase)
{
    FabriqueServiceMariaDB fabrique;
    ServeurMariaDB::BaseTemporaire autre;
    QEL_EXIGER_SERVEUR_MARIADB(autre);
    // CreerSur is used directly because it takes the schema's name, so one factory can open
    // services on two schemas. Each service uses its schema both as common base and as dossier.
    auto premier = fabrique.CreerSur(fabrique.FBase.Nom());
    auto second = fabrique.CreerSur(autre.Nom());
    TActivite a;
    a.SetTypeAct(u"01"_s);
    premier->AjouterActivite(a);
    EXPECT_EQ(premier->RecupActivites()->Count(), 1);
    EXPECT_TRUE(second->RecupActivites()->IsEmpty());

    // Closing the first dossier leaves the second one's component working on its own base.
    premier.reset();
    // Written after the first service is gone: a connection shared by the two would fail here or
    // send the row to the wrong base.
    TActivite b;
    second->AjouterActivite(b);
    EXPECT_EQ(second->RecupActivites()->Count(), 1);
    // A third service opened on the first schema still finds one activity, so the first row
    // outlived its service and the second dossier's row did not land beside it.
    EXPECT_EQ(fabrique.CreerSur(fabrique.FBase.Nom())->RecupActivites()->Count(), 1);
}

TEST(ServiceQelPaieCT, CreationRunsBehindTheWaitWindowAndItsFailureReachesTheCaller)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    QStringList attentes;
    // The replacement hook notes the title and label, then runs the work at once on the same
    // thread. It captures a local list by reference, so it has to be removed before the test
    // returns.
    Hooks::DefinirExecuterAttente(
        [&](const std::function<void()> &Procedure, const QString &Titre, const QString &Libelle) {
            attentes << Titre + u" / "_s + Libelle;
            Procedure();
        });
    EXPECT_NE(fabrique.CreerSur(fabrique.FBase.Nom()), nullptr);
    TCabinet cabinet;
    TCollaborateur collaborateur;
    const TMariaDBParametres p = fabrique.FBase.Parametres();
    // Port 1 of the local machine is used as a place where no MariaDB server is expected, so the
    // connection fails. The exception is raised inside the hook's procedure and must still come
    // out of CreateMySql.
    EXPECT_THROW(TServiceQelPaieCT::CreateMySql({}, false, false, u"127.0.0.1:1"_s, fabrique.FBase.Nom(),
                                                fabrique.FBase.Nom(), p.Utilisateur, p.MotDePasse, {}, {},
                                                &cabinet, &collaborateur, u"1"_s),
                 std::exception);
    Hooks::DefinirExecuterAttente({});
    // Two identical entries: the hook ran for the successful creation and for the failed one.
    EXPECT_EQ(attentes, QStringList(2, u"Connexion en cours / Patientez..."_s));
}

TEST(ServiceQelPaieCT, RemovingADeclarationRemovesItsRecordsOnly)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    auto service = fabrique.CreerSur(fabrique.FBase.Nom());
    TDsnDossier d1, d2;
    service->AjouterDsnDossier(d1);
    service->AjouterDsnDossier(d2);
    // Both declarations get the same chain of one payment and one remuneration. The remuneration
    // is given only its payment's Id, so the removal has to reach it through the payment.
    for (TDsnDossier *d : {&d1, &d2}) {
        TVersement v;
        v.SetDsnId(d->Id());
        service->AjouterVersement(v);
        TRemuneration r;
        r.SetVersementId(v.Id());
        service->AjouterRemuneration(r);
    }
    service->SupprimerDsn(d1);
    EXPECT_FALSE(service->PresenceDsn(d1.Id()));
    // Two payments and two remunerations were stored, and one of each must remain. The query by
    // declaration then shows that the remaining remuneration is the second declaration's.
    EXPECT_EQ(service->RecupVersements()->Count(), 1);
    EXPECT_EQ(service->RecupRemunerations()->Count(), 1);
    EXPECT_EQ(service->RecupRemunerationsParDsnId(d2.Id())->Count(), 1);
    // The remaining declaration was given no order number, and the number proposed is 1, as a
    // text.
    EXPECT_EQ(service->CreerNumeroOrdreDsn(), u"1"_s);
}

// A list's values are read from the server's texts straight into the records: numbers of each kind
// (a sign, an exponent, a link beyond 32 bits, a Boolean), texts, and a text the server holds as NULL
// read as none.
TEST(ServiceQelPaieCT, AListReadsEachColumnAsTheServerWritesIt)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    auto service = fabrique.CreerSur(fabrique.FBase.Nom());
    TDsnDossier dsn;
    service->AjouterDsnDossier(dsn);
    TVersement versement;
    versement.SetDsnId(dsn.Id());
    service->AjouterVersement(versement);
    TRemuneration saisie;
    saisie.SetVersementId(versement.Id());
    saisie.SetTypeRem(u"001"_s);
    saisie.SetMontantCalc(-1234.5);
    saisie.SetMontantSaisi(TDoubleNullable(17.25));
    saisie.SetExclure(true);
    // The link is 1099511627777; cut to 32 bits it would read as 1. The 64-bit constant is needed
    // because shifting a plain int by 40 is undefined.
    saisie.SetLigneServiceId((Q_INT64_C(1) << 40) + 1);
    service->AjouterRemuneration(saisie);
    TMariaDBConnexion cnx;
    // A separate session writes the second row, so that it can hold NULL texts and extreme numbers
    // exactly as SQL gives them. Columns the INSERT leaves out take the table's defaults, which
    // the checks below read as 0 and false.
    cnx.Connecter(fabrique.FBase.Parametres());
    // The row carries its declaration's Id, as the component writes it from the payment.
    cnx.Executer(
        u"INSERT INTO `%1`.`REMUNERATION` (VERSEMENTID, DSNID, TYPEREM, DATEDEB, HSUPPCALC, TXEXAPP) "
        "VALUES (%2, %3, NULL, NULL, 1e300, -0.000125)"_s.arg(fabrique.FBase.Nom())
            .arg(versement.Id())
            .arg(dsn.Id()));

    // The checks rely on the rows coming in the order of their insertion: the service's row first,
    // the raw one second.
    const auto liste = service->RecupRemunerationsParDsnId(dsn.Id());
    ASSERT_EQ(liste->Count(), 2);
    const TRemuneration &lue = *liste->Items(0);
    EXPECT_EQ(lue.TypeRem(), u"001"_s);
    EXPECT_EQ(lue.MontantCalc(), -1234.5);
    // The entered amount wins over the computed one: Montant gives 17.25 although MontantCalc is
    // -1234.5.
    EXPECT_EQ(lue.Montant(), 17.25);
    EXPECT_TRUE(lue.Exclure());
    EXPECT_EQ(lue.LigneServiceId(), (Q_INT64_C(1) << 40) + 1);
    EXPECT_EQ(lue.VersementId(), versement.Id());
    const TRemuneration &brute = *liste->Items(1);
    EXPECT_TRUE(brute.TypeRem().isEmpty());
    EXPECT_EQ(brute.DateDeb(), 0.0);
    // Strict equality is meant: the number must survive its passage through text without losing a
    // digit, for a very large value and for a small negative one.
    EXPECT_EQ(brute.HSuppCalc(), 1e300);
    EXPECT_EQ(brute.TxExApp(), -0.000125);
    EXPECT_EQ(brute.MontantCalc(), 0.0);
    EXPECT_FALSE(brute.Exclure());
    EXPECT_EQ(brute.LigneServiceId(), 0);
    EXPECT_GT(brute.Id(), lue.Id());
}

// A list loaded again fills the records of the list it replaces: none keeps a value of the row it held
// before (a text, an entered amount, a Boolean, a link read where the new row has NULL or nothing), a
// shorter or longer list reads whole, and each read gives its own rows.
TEST(ServiceQelPaieCT, AListLoadedAgainKeepsNothingOfTheListBefore)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    auto service = fabrique.CreerSur(fabrique.FBase.Nom());
    TDsnDossier pleine, vide;
    service->AjouterDsnDossier(pleine);
    service->AjouterDsnDossier(vide);
    TVersement v1, v2;
    v1.SetDsnId(pleine.Id());
    service->AjouterVersement(v1);
    v2.SetDsnId(vide.Id());
    service->AjouterVersement(v2);
    // Every field checked later gets a value other than its default, so a leftover would show. The
    // index makes each row distinct, and the accented letter exercises the text encoding.
    for (int i = 0; i < 3; ++i) {
        TRemuneration r;
        r.SetVersementId(v1.Id());
        r.SetTypeRem(u"é%1"_s.arg(i));
        r.SetDateDeb(DateSerial::EncodeDate(2024, 1, 31));
        r.SetMontantCalc(100.5 + i);
        r.SetMontantSaisi(TDoubleNullable(17.25));
        r.SetExclure(true);
        r.SetLigneServiceId((Q_INT64_C(1) << 40) + i);
        service->AjouterRemuneration(r);
    }
    TMariaDBConnexion cnx;
    cnx.Connecter(fabrique.FBase.Parametres());
    // Each arg call replaces every occurrence of its marker, so both rows get the same payment and
    // declaration.
    cnx.Executer(u"INSERT INTO `%1`.`REMUNERATION` (VERSEMENTID, DSNID, TYPEREM, DATEDEB, MONTANTSAISI) "
                 "VALUES (%2, %3, NULL, NULL, NULL), (%2, %3, NULL, NULL, NULL)"_s.arg(fabrique.FBase.Nom())
                     .arg(v2.Id())
                     .arg(vide.Id()));

    // An ASSERT inside this lambda leaves only the lambda; the test goes on with the next read.
    const auto lirePleine = [&] {
        const auto liste = service->RecupRemunerationsParDsnId(pleine.Id());
        ASSERT_EQ(liste->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const TRemuneration &r = *liste->Items(i);
            EXPECT_EQ(r.TypeRem(), u"é%1"_s.arg(i));
            EXPECT_EQ(r.DateDeb(), DateSerial::EncodeDate(2024, 1, 31));
            EXPECT_EQ(r.MontantCalc(), 100.5 + i);
            EXPECT_EQ(r.Montant(), 17.25);
            EXPECT_TRUE(r.Exclure());
            EXPECT_EQ(r.LigneServiceId(), (Q_INT64_C(1) << 40) + i);
            EXPECT_FALSE(r.EstModifie());
        }
    };
    lirePleine();
    // Reads alternate between three full rows and two empty ones, so the list shrinks and grows
    // twice and filled records are reused in both directions.
    for (int fois = 0; fois < 2; ++fois) {
        const auto liste = service->RecupRemunerationsParDsnId(vide.Id());
        ASSERT_EQ(liste->Count(), 2);
        for (const TRemuneration *r : *liste) {
            EXPECT_TRUE(r->TypeRem().isEmpty());
            EXPECT_EQ(r->DateDeb(), 0.0);
            EXPECT_EQ(r->MontantCalc(), 0.0);
            EXPECT_FALSE(r->MontantSaisi().ContientValeur());
            EXPECT_FALSE(r->Exclure());
            EXPECT_EQ(r->LigneServiceId(), 0);
            EXPECT_EQ(r->VersementId(), v2.Id());
        }
        lirePleine();
    }

    // A record the caller still holds is not filled again: it keeps the row it was read from.
    const TMariaDBParametres p = fabrique.FBase.Parametres();
    const QString serveur = p.Hote + u":"_s + QString::number(p.Port);
    // The component is driven directly here, because its access by index gives a handle on a
    // single record that can outlive the list it came from.
    auto acces = NET::QelDsn::Metier::MetierPaieAccesDonneesCT::Create();
    // The dossier's code is set before the two connections are made. Both connections go to the
    // same schema, as with the service above.
    acces->SetCodeDossierEnCours(u"1"_s);
    acces->CreerConnexionMySqlCommunStd(serveur, fabrique.FBase.Nom(), p.Utilisateur, p.MotDePasse);
    acces->CreerConnexionMySqlDossier(serveur, fabrique.FBase.Nom(), p.Utilisateur, p.MotDePasse, {}, {});
    acces->RecupRemunerationsParDsnId(pleine.Id());
    // Indexes start at 0, so this is the row made with i = 1: text "é1" and amount 100.5 + 1 =
    // 101.5.
    const auto tenue = acces->RecupRemunerationsParDsnIdParIndex(1);
    // This replaces the component's current list; the count and the access by index below refer to
    // this last read.
    acces->RecupRemunerationsParDsnId(vide.Id());
    EXPECT_EQ(acces->CompterRemunerationsParDsnId(), 2);
    EXPECT_TRUE(acces->RecupRemunerationsParDsnIdParIndex(0)->TypeRem().isEmpty());
    EXPECT_TRUE(acces->RecupRemunerationsParDsnIdParIndex(1)->TypeRem().isEmpty());
    // The held record has the same index as a row of the new list, so reusing it despite the
    // handle would have emptied these values.
    EXPECT_EQ(tenue->TypeRem(), u"é1"_s);
    EXPECT_EQ(tenue->MontantCalc(), 101.5);
    EXPECT_TRUE(tenue->Exclure());
}

TEST(ServiceQelPaieCT, BusinessOperationsNotProvidedYetSayWhich)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    auto service = fabrique.CreerSur(fabrique.FBase.Nom());
    // Even an empty argument throws, so the call cannot be taken for a control that found nothing
    // wrong.
    EXPECT_THROW(service->ControlerFichiersDsn({}), Exception);
    // Which declarations are to be generated is the DSN component's business, not a list of all.
    EXPECT_THROW(service->RecupDsnDossierAGenerer(), Exception);
}

TEST(ServiceQelPaieCT, ABlockOfSavesIsStoredWholeOrNotAtAll)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    auto service = fabrique.CreerSur(fabrique.FBase.Nom());
    // Returns the Id the save put in the entity, which the first block checks is given before any
    // commit.
    const auto ajouter = [&service] {
        TActivite a;
        service->AjouterActivite(a);
        return a.Id();
    };
    EXPECT_THROW(service->EnTransaction([&] {
        EXPECT_GT(ajouter(), 0);
        ajouter();
        // The exception is thrown after two saves have succeeded. EnTransaction must undo them and
        // let the exception through to the caller.
        throw Exception(u"interrompu"_s);
    }),
                 Exception);
    EXPECT_TRUE(service->RecupActivites()->IsEmpty());
    service->EnTransaction([&] {
        ajouter();
        ajouter();
    });
    // Two and not four: nothing of the interrupted block was stored along with the next one.
    EXPECT_EQ(service->RecupActivites()->Count(), 2);

    // A reference list whose second value does not fit its column stores nothing.
    TQelListe<TListeDsn> valeurs;
    // The first value fits and the second, thirty digits long, does not. The Id is taken from the
    // count before the item is added, which gives 1 then 2.
    for (const QString &v : {u"01"_s, QString(30, u'9')}) {
        auto l = std::make_unique<TListeDsn>();
        l->SetId(valeurs.Count() + 1);
        l->SetDatatype(u"S20.G00.05.002"_s);
        l->SetValeur(v);
        valeurs.Add(std::move(l));
    }
    EXPECT_THROW(service->SauverListeDsns(valeurs), Exception);
    // The valid first value must be absent too: the list save is a block by itself, without an
    // EnTransaction around it.
    EXPECT_TRUE(service->RecupListeDsns()->IsEmpty());
}

// The reference lists the service reads are the norm's, as the common base's tables were seeded.
TEST(ServiceQelPaieCT, TheReferenceListsAreTheSeededNormTables)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    // The tables are seeded before the service opens. They are in the schema that CreerSur also
    // uses as the common base, so these are the rows the service reads.
    ChargerNormeMariaDB(fabrique.FBase, CheminEssai("COMMON_DIR"));

    auto service = fabrique.CreerSur(fabrique.FBase.Nom());
    // The two lists own their records and must stay alive to the end of the test, since the
    // pointers found below point into them.
    const auto valeurs = service->RecupListeDsns();
    const auto controles = service->RecupDsnControles();
    const TListeDsn *normale = nullptr;
    for (const TListeDsn *v : *valeurs)
        if (v->Datatype() == u"S20.G00.05.002"_s && v->Valeur() == u"01"_s)
            normale = v;
    // Stops the test when the value is not found, as the next lines dereference the pointer.
    ASSERT_NE(normale, nullptr);
    EXPECT_EQ(normale->Lib(), u"déclaration normale"_s);
    EXPECT_EQ(normale->Phase(), NormeDsn::PhaseNorme);
    const TDsnControle *type = nullptr;
    for (const TDsnControle *c : *controles)
        if (c->Segment() == u"S20.G00.05.002"_s)
            type = c;
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Lib(), u"Type de la déclaration"_s);
    EXPECT_EQ(type->LgMax(), 2);
    // The control's data type is the key shared with the value list: the value 01 found above
    // carries the same one.
    EXPECT_EQ(type->Datatype(), u"S20.G00.05.002"_s);
}
