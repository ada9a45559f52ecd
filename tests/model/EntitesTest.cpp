/*
 * Checks the payroll entities, first through their property tables and then class by class. The
 * table-driven tests create each object from its class descriptor and write by property name, so
 * one loop covers many classes. The later tests pin what differs between classes: display texts,
 * partial copies, date precision, effective amounts and the origin of values. Most rest on the
 * modified flag, which has to be lowered, or the writes bracketed by Initialiser, before a check
 * can tell what a single write did.
 */
#include "model/entities/ArretTravail.h"
#include "model/entities/Contrat.h"
#include "model/entities/Cotisations.h"
#include "model/entities/Declaration.h"
#include "model/entities/ElementsPaie.h"
#include "model/entities/Employeur.h"
#include "model/entities/Salarie.h"
#include "model/entities/Versement.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Gives a whole number of days with no time part, so adding 0.5 to it means noon.
TDateTime Jour(int a, int m, int j)
{
    return DateSerial::EncodeDate(a, m, j);
}

struct ClasseAttendue
{
    const TClasseEntite &classe;
    // Leaves out the inherited Id, which the size check adds back.
    int proprietesPropres; // as the class's own table lists them
};

// Adding or removing a property in one of these classes makes the size check fail until the count
// here follows. A class that is not listed gets none of the common checks.
const ClasseAttendue Classes[] = {
    {TDsnDossier::ClasseStatique(), 19},
    {TListeDsn::ClasseStatique(), 4},
    {TCabinet::ClasseStatique(), 12},
    {TCollaborateur::ClasseStatique(), 9},
    {TEntreprise::ClasseStatique(), 4},
    {TEtablissement::ClasseStatique(), 9},
    {TEtablissementAdresse::ClasseStatique(), 9},
    {TLieuTravail::ClasseStatique(), 11},
    {TSalarie::ClasseStatique(), 27},
    {TContrat::ClasseStatique(), 98},
    {TArretTravail::ClasseStatique(), 12},
    {TPreavis::ClasseStatique(), 5},
    {TSuspensionTravail::ClasseStatique(), 6},
    {TVersement::ClasseStatique(), 26},
    {TRemuneration::ClasseStatique(), 25},
    {TPrime::ClasseStatique(), 9},
    {TRevenuBrut::ClasseStatique(), 8},
    {TRevenuNet::ClasseStatique(), 8},
    {TBaseAssujettie::ClasseStatique(), 10},
    {TCpltBaseAssujettie::ClasseStatique(), 7},
    {TBordereauCotisation::ClasseStatique(), 4},
    {TVersementOps::ClasseStatique(), 13},
};

// A value that differs from what a new object holds, and the stored form it must leave.
std::pair<QVariant, QVariant> Exemple(const TProprieteEntite &p)
{
    // The first value is what Lire must give back and the second what LireStocke must give. They
    // differ for dates and optional amounts, which are stored as text.
    switch (p.Type()) {
    case tpeTexte:
        return {u"x"_s, u"x"_s};
    case tpeEntier:
        return {7, 7};
    case tpeId:
        // 2 to the power 40 does not fit in 32 bits, so an identifier cut to an int on its way
        // would show.
        return {QVariant(Q_INT64_C(1) << 40), QVariant(Q_INT64_C(1) << 40)};
    case tpeDouble:
        return {2.5, 2.5};
    case tpeBooleen:
        return {true, true};
    case tpeDate:
        if (p.FormatDate() == FormatDsnDateHeure)
            return {Jour(2023, 3, 15) + 0.5, u"20230315120000"_s};
        // A month is read back as its first day. The sample must therefore be the 1st, since the
        // 15th would not compare equal after the round trip.
        if (p.FormatDate() == FormatDsnMois)
            return {Jour(2023, 3, 1), u"202303"_s};
        return {Jour(2023, 3, 15), u"20230315"_s};
    case tpeNullable:
        return {12.5, u"12,5"_s};
    }
    return {};
}

} // namespace

// Every declared property of every class follows the common setter rule, reads back what was
// written, keeps the stored form of its kind, and is copied by Assigner.
TEST(Entites, RegleCommuneSurToutesLesProprietes)
{
    for (const ClasseAttendue &attendue : Classes) {
        const TClasseEntite &classe = attendue.classe;
        SCOPED_TRACE(classe.Nom().toStdString());
        EXPECT_EQ(classe.Proprietes().size(), attendue.proprietesPropres + 1); // + Id
        EXPECT_TRUE(classe.HeriteDe(TEntiteQelPaie::ClasseStatique()));

        // One object takes the samples of all the properties in turn and keeps them, so the copy
        // made at the end is compared on a filled object, not on defaults.
        std::unique_ptr<TEntiteBase> objet = classe.Creer();
        EXPECT_EQ(objet->ClassName(), classe.Nom());
        EXPECT_EQ(objet->LibAffichage().isEmpty(), false);
        for (const TProprieteEntite &p : classe.Proprietes()) {
            // Id is left out because setting it does not raise the modified flag, which the checks
            // below require. Calculated properties are left out as well; the effective amounts
            // have their own tests further down.
            if (p.Calculee() || p.Nom() == u"Id"_s)
                continue;
            SCOPED_TRACE(p.Nom().toStdString());
            const auto [valeur, stocke] = Exemple(p);
            // What a new object holds: writing it again changes nothing.
            p.Ecrire(*objet, p.Lire(*objet));
            // Holds only if the flag was down beforehand: the object is new for the first
            // property, and for the next ones the flag was lowered at the end of the previous
            // turn.
            EXPECT_FALSE(objet->EstModifie());
            p.Ecrire(*objet, valeur);
            EXPECT_TRUE(objet->EstModifie());
            EXPECT_EQ(p.Lire(*objet), valeur);
            EXPECT_EQ(p.LireStocke(*objet), stocke);
            // Lowered so that the second write of the same value can be seen to leave the flag
            // alone.
            objet->SetEstModifie(false);
            p.Ecrire(*objet, valeur);
            EXPECT_FALSE(objet->EstModifie());
        }
        // Id was skipped in the loop, so it gets a value here for the copy to carry. Neither this
        // call nor SetTag raises the flag.
        static_cast<TEntiteId &>(*objet).SetId(-5);
        objet->SetTag(3);

        std::unique_ptr<TEntiteBase> copie = classe.Creer();
        copie->Assigner(objet.get());
        for (const TProprieteEntite &p : classe.Proprietes())
            EXPECT_EQ(p.LireStocke(*copie), p.LireStocke(*objet)) << p.Nom().toStdString();
        EXPECT_EQ(copie->Tag(), 3);
        // Assigner copies the flag along with the values, and the source's was last lowered in the
        // loop. A copy left marked would mean its own writes had raised it.
        EXPECT_FALSE(copie->EstModifie());
    }
}

TEST(Entites, TextesAffiches)
{
    struct Cas
    {
        // Each row builds its entity only when called, and returning the base pointer lets one
        // table mix all the classes.
        std::function<std::unique_ptr<TEntiteBase>()> construire;
        QString attendu;
    };
    const auto dsn = [](qint64 id) {
        auto e = std::make_unique<TDsnDossier>();
        e->SetId(id);
        return e;
    };
    const auto liste = [](const QString &valeur, const QString &lib) {
        auto e = std::make_unique<TListeDsn>();
        e->SetValeur(valeur);
        e->SetLib(lib);
        return e;
    };
    const auto cabinet = [] {
        auto e = std::make_unique<TCabinet>();
        e->SetCode(u"CAB"_s);
        e->SetRs(u"Fiduciaire"_s);
        return e;
    };
    const auto collaborateur = [](const QString &nom) {
        auto e = std::make_unique<TCollaborateur>();
        e->SetCode(u"JD"_s);
        e->SetNomPrenom(nom);
        return e;
    };
    const auto etablissement = [] {
        auto e = std::make_unique<TEtablissement>();
        e->SetCode(u"01"_s);
        e->SetRs(u"Siège"_s);
        return e;
    };
    // A start date of 0 means none is known, and the text becomes "Adresse en cours" in place of a
    // date.
    const auto adresse = [](TDateTime debut) {
        auto e = std::make_unique<TEtablissementAdresse>();
        e->SetDateDeb(debut);
        return e;
    };
    const auto lieu = [](const QString &voie, const QString &localite) {
        auto e = std::make_unique<TLieuTravail>();
        e->SetCode(u"C"_s);
        e->SetLibVoie(voie);
        e->SetLocalite(localite);
        return e;
    };
    // The usage name wins over the family name, which serves only when the former is empty.
    // Upper-casing touches the unaccented letters alone, so "Lefèvre" is shown as "LEFèVRE".
    const auto salarie = [](const QString &code, const QString &usage, const QString &famille,
                            const QString &prenom) {
        auto e = std::make_unique<TSalarie>();
        e->SetCode(code);
        e->SetNomUsage(usage);
        e->SetNomFam(famille);
        e->SetPrenom(prenom);
        return e;
    };
    // Only an end date of exactly 0 counts as no end. A date before 30/12/1899 has a negative
    // serial and is still shown, and a start of 0 is written as 30/12/1899, the zero day.
    const auto contrat = [](TDateTime debut, TDateTime fin) {
        auto e = std::make_unique<TContrat>();
        e->SetDateDeb(debut);
        e->SetDateFin(fin);
        return e;
    };
    const auto arret = [](TDateTime djtp, TDateTime fin) {
        auto e = std::make_unique<TArretTravail>();
        e->SetDateDjtp(djtp);
        e->SetDateFin(fin);
        return e;
    };
    // The number appears in brackets whenever it is not 0, negative ones included: -1 gives
    // "(-1)".
    const auto versement = [](TDateTime date, int numero) {
        auto e = std::make_unique<TVersement>();
        e->SetDate(date);
        e->SetNumero(numero);
        return e;
    };
    const auto preavis = [] {
        auto e = std::make_unique<TPreavis>();
        e->SetId(42);
        return e;
    };

    // The separators stay when a part is empty, as in "JD - " or "12 -  ", so the trailing blanks
    // in the expected texts matter. The lambdas capture the builders above by reference and are
    // called only while those are in scope.
    const Cas cas[] = {
        {[&] { return dsn(7); }, u"TDsnDossier(Id: 7)"_s},
        {preavis, u"TPreavis(Id: 42)"_s},
        {[] { return std::make_unique<TBaseAssujettie>(); }, u"TBaseAssujettie(Id: 0)"_s},
        {[&] { return liste(u"01"_s, u"Normale"_s); }, u"01 - Normale"_s},
        {[&] { return liste(u""_s, u"Sans code"_s); }, u" - Sans code"_s},
        {cabinet, u"CAB - Fiduciaire"_s},
        {[&] { return collaborateur(u"Jean Dupont"_s); }, u"JD - Jean Dupont"_s},
        {[&] { return collaborateur(u""_s); }, u"JD - "_s},
        {[] { return std::make_unique<TEntreprise>(); }, u"Entreprise"_s},
        {etablissement, u"01 - Siège"_s},
        {[&] { return adresse(0); }, u"Adresse en cours"_s},
        {[&] { return adresse(Jour(2021, 3, 2)); }, u"Adresse depuis le 02/03/2021"_s},
        {[&] { return lieu(u"3 rue Haute"_s, u"Lyon"_s); }, u"C - 3 rue Haute Lyon"_s},
        {[&] { return lieu(u""_s, u"Lyon"_s); }, u"C - Lyon"_s},
        {[&] { return lieu(u""_s, u""_s); }, u"C - "_s},
        {[&] { return salarie(u"12"_s, u""_s, u"Durand"_s, u"Léa"_s); }, u"12 - DURAND Léa"_s},
        {[&] { return salarie(u"12"_s, u"Martin"_s, u"Durand"_s, u"Léa"_s); }, u"12 - MARTIN Léa"_s},
        {[&] { return salarie(u"12"_s, u""_s, u"Lefèvre"_s, u"Zoé"_s); }, u"12 - LEFèVRE Zoé"_s},
        {[&] { return salarie(u"12"_s, u""_s, u""_s, u""_s); }, u"12 -  "_s},
        {[&] { return contrat(Jour(2020, 3, 1), 0); }, u"Contrat du 01/03/2020"_s},
        {[&] { return contrat(Jour(2020, 3, 1), Jour(2021, 8, 31)); },
         u"Contrat du 01/03/2020 au 31/08/2021"_s},
        {[&] { return contrat(0, 0); }, u"Contrat du 30/12/1899"_s},
        {[&] { return contrat(Jour(2020, 3, 1), Jour(1899, 12, 1)); },
         u"Contrat du 01/03/2020 au 01/12/1899"_s},
        {[&] { return arret(Jour(2022, 5, 3), 0); }, u"Arrêt du 03/05/2022"_s},
        {[&] { return arret(Jour(2022, 5, 3), Jour(2022, 5, 20)); }, u"Arrêt du 03/05/2022 au 20/05/2022"_s},
        {[&] { return arret(0, 0); }, u"Arrêt du 30/12/1899"_s},
        // Before the zero date counts as no end for a stoppage, unlike a contract.
        {[&] { return arret(Jour(2022, 5, 3), Jour(1899, 12, 1)); }, u"Arrêt du 03/05/2022"_s},
        {[&] { return versement(Jour(2023, 6, 15), 2); }, u"Versement du 15/06/2023 (2)"_s},
        {[&] { return versement(Jour(2023, 6, 15), 0); }, u"Versement du 15/06/2023"_s},
        {[&] { return versement(0, -1); }, u"Versement du 30/12/1899 (-1)"_s},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(c.construire()->LibAffichage(), c.attendu);

    // The date texts follow the current DateSeparator. The change comes after the table, whose
    // texts expect slashes, and is undone at once because the settings outlive this test.
    TFormatSettings tirets = FormatSettings();
    const TFormatSettings francais = tirets;
    tirets.DateSeparator = u'-';
    DefinirFormatSettings(tirets);
    EXPECT_EQ(contrat(Jour(2020, 3, 1), 0)->LibAffichage(), u"Contrat du 01-03-2020"_s);
    DefinirFormatSettings(francais);
}

TEST(DsnDossier, CopieSansLesDonneesDeLaDeclarationSource)
{
    // Every property set here differs from its default, so the checks below can tell a value that
    // was copied from one that was left out.
    TDsnDossier source;
    source.SetId(12);
    source.SetNature(u"01"_s);
    source.SetFraction(11);
    source.SetDateMois(Jour(2024, 1, 1));
    source.SetDateHeureConst(Jour(2024, 2, 5) + 0.5);
    source.SetDsnLieeId(Q_INT64_C(1) << 40);
    source.SetErreurs(true);
    source.SetPhase(3);
    source.SetDepot(u"D"_s);
    source.SetAnticipee(true);
    source.SetEvtDeclencheur(u"02"_s);
    source.SetDernierSiretConnu(u"12345678900011"_s);
    source.SetTag(9);

    // Building from a pointer takes the eight properties listed below but not the Id, the tag or
    // the last three fields set on the source. The new object starts unmodified although the
    // source is marked.
    const TDsnDossier copie(&source);
    EXPECT_EQ(copie.Id(), 0);
    EXPECT_FALSE(copie.EstModifie());
    EXPECT_EQ(copie.Tag(), 0);
    EXPECT_FALSE(copie.Anticipee());
    EXPECT_EQ(copie.EvtDeclencheur(), QString());
    EXPECT_EQ(copie.DernierSiretConnu(), QString());
    const QStringList copiees = {u"Nature"_s,    u"Fraction"_s, u"DateMois"_s, u"DateHeureConst"_s,
                                 u"DsnLieeId"_s, u"Erreurs"_s,  u"Phase"_s,    u"Depot"_s};
    // Compared in stored form through the descriptor, so texts, numbers, dates and booleans go
    // through the same loop.
    const TClasseEntite &classe = TDsnDossier::ClasseStatique();
    for (const QString &nom : copiees)
        EXPECT_EQ(classe.Propriete(nom).LireStocke(copie), classe.Propriete(nom).LireStocke(source))
            << nom.toStdString();

    // Cloner also keeps the Id, yet still leaves Anticipee at its default, so it is no full copy
    // as Assigner makes. A null source gives a null pointer.
    const std::unique_ptr<TDsnDossier> clone = TDsnDossier::Cloner(&source);
    EXPECT_EQ(clone->Id(), 12);
    EXPECT_FALSE(clone->EstModifie());
    EXPECT_EQ(clone->Depot(), u"D"_s);
    EXPECT_FALSE(clone->Anticipee());
    EXPECT_EQ(TDsnDossier::Cloner(nullptr), nullptr);

    // Here a null source is accepted and gives an empty object, whereas Assigner raises on one.
    const TDsnDossier vide(nullptr);
    EXPECT_EQ(vide.Nature(), QString());
}

TEST(DsnDossier, DatesGardeesSelonLeurFormat)
{
    TDsnDossier d;
    // Between the two Initialiser calls a write does not raise the flag, so the month is in place
    // and the object still counts as unmodified.
    d.Initialiser(true);
    d.SetDateMois(Jour(2024, 3, 1));
    d.Initialiser(false);
    d.SetDateMois(Jour(2024, 3, 1) + 0.25); // same day, with a time: a change that keeps the day
    EXPECT_TRUE(d.EstModifie());
    EXPECT_EQ(d.DateMois(), Jour(2024, 3, 1));

    // The milliseconds are cut, not rounded: 10:20:30.750 is kept as 10:20:30, where rounding
    // would give 31 seconds.
    d.SetDateHeureConst(DateSerial::Compose(Jour(2024, 3, 4), DateSerial::EncodeTime(10, 20, 30, 750)));
    EXPECT_EQ(d.DateHeureConst(),
              DateSerial::Compose(Jour(2024, 3, 4), DateSerial::EncodeTime(10, 20, 30, 0)));
    EXPECT_EQ(TDsnDossier::ClasseStatique().Propriete(u"DateHeureConst"_s).LireStocke(d),
              QVariant(u"20240304102030"_s));
    // A zero date is stored as an empty text, not as the digits of 30/12/1899, and is read back as
    // 0.
    d.SetDateHeureConst(0);
    EXPECT_EQ(TDsnDossier::ClasseStatique().Propriete(u"DateHeureConst"_s).LireStocke(d),
              QVariant(QString()));
    EXPECT_EQ(d.DateHeureConst(), 0);
}

TEST(Contrat, SoldeDeCongesEtMoisEnDateComplete)
{
    TContrat c;
    // A new contract already holds an absent balance, so writing absent again is no change.
    c.SetSoldeCongesAcqNonPris(TDoubleNullable());
    EXPECT_FALSE(c.EstModifie());
    c.SetSoldeCongesAcqNonPris(12.5);
    EXPECT_TRUE(c.EstModifie());
    EXPECT_EQ(TContrat::ClasseStatique().Propriete(u"SoldeCongesAcqNonPris"_s).LireStocke(c),
              QVariant(u"12,5"_s));
    c.SetEstModifie(false);
    c.SetSoldeCongesAcqNonPris(12.5);
    EXPECT_FALSE(c.EstModifie());
    c.SetSoldeCongesAcqNonPris(0.0); // an entered zero is not "not given"
    EXPECT_TRUE(c.EstModifie());

    // Despite its name this property keeps the whole date: the 15th comes back as the 15th, where
    // a property of the month kind would give the 1st.
    c.SetMoisDsnDerElemsDeclFctu(Jour(2024, 4, 15));
    EXPECT_EQ(c.MoisDsnDerElemsDeclFctu(), Jour(2024, 4, 15));

    // A stored text that is not a number fails on reading, as the amount parse does.
    TContrat::ClasseStatique().Propriete(u"SoldeCongesAcqNonPris"_s).EcrireStocke(c, u"1.234,5"_s);
    EXPECT_THROW(c.SoldeCongesAcqNonPris(), EConvertError);
}

TEST(Versement, MontantsEffectifsOrigineEtNumero)
{
    TVersement v;
    // The effective amount is the entry when there is one, else the computed value. An entered 0
    // still overrides 1500, and only an absent entry uncovers it again.
    v.SetNetVerseCalc(1500);
    EXPECT_EQ(v.NetVerse(), 1500);
    v.SetNetVerseSaisi(1450.5);
    EXPECT_EQ(v.NetVerse(), 1450.5);
    v.SetNetVerseSaisi(0.0);
    EXPECT_EQ(v.NetVerse(), 0);
    v.SetNetVerseSaisi(TDoubleNullable());
    EXPECT_EQ(v.NetVerse(), 1500);
    // These five cannot be written themselves; a change has to go through the matching entered or
    // computed property.
    for (const char *nom :
         {"NetVerse", "NetFiscal", "MttNonImposable", "MttAbattementFiscal", "MttSoumisPas"})
        EXPECT_TRUE(TVersement::ClasseStatique().Propriete(QString::fromLatin1(nom)).LectureSeule()) << nom;

    // Production values decide, entered ones do not.
    const char *calcules[] = {"NetVerseCalc", "NetFiscalCalc", "MttNonImposableCalc",
                              "MttAbattementFiscalCalc", "MttSoumisPasCalc"};
    TVersement saisi;
    saisi.SetNetVerseSaisi(100.0);
    saisi.SetMttPas(50);
    EXPECT_FALSE(saisi.OrigineProd());
    // A fresh payment for each value shows that any one of these amounts is enough by itself. The
    // -0.01 shows that the test is for non-zero, not for positive.
    for (const char *nom : calcules)
        for (const double valeur : {3.0, -0.01}) {
            TVersement w;
            TVersement::ClasseStatique().Propriete(QString::fromLatin1(nom)).Ecrire(w, valeur);
            EXPECT_TRUE(w.OrigineProd()) << nom << " " << valeur;
        }

    // A changed number alone marks the payment, so that saving only modified objects keeps it.
    TVersement numerote;
    // The first number is set within the initialisation and leaves the payment unmarked, so the
    // flag seen at the end comes from the change from 2 to 3.
    numerote.Initialiser(true);
    numerote.SetNumero(2);
    numerote.Initialiser(false);
    numerote.SetNumero(3);
    EXPECT_EQ(numerote.Numero(), 3);
    EXPECT_TRUE(numerote.EstModifie());
}

// The pair rule of every writable effective amount: classes and pairs through their names.
TEST(ElementsPaie, RegleDeLaPaireCalculeeSaisie)
{
    // Only the name of the effective amount is listed. The loop adds "Calc" and "Saisi" to find
    // its two partners, so a pair must keep these suffixes to be tested here.
    const std::pair<const TClasseEntite *, const char *> paires[] = {
        {&TRemuneration::ClasseStatique(), "HSupp"},
        {&TRemuneration::ClasseStatique(), "Montant"},
        {&TRemuneration::ClasseStatique(), "FpTxRemPosStatut"},
        {&TRemuneration::ClasseStatique(), "TxCondCentNucl"},
        {&TRemuneration::ClasseStatique(), "TxMajResid"},
        {&TRemuneration::ClasseStatique(), "TxRemCot"},
        {&TPrime::ClasseStatique(), "Montant"},
        {&TRevenuBrut::ClasseStatique(), "Montant"},
        {&TRevenuNet::ClasseStatique(), "Montant"},
        {&TBaseAssujettie::ClasseStatique(), "Montant"},
        {&TCpltBaseAssujettie::ClasseStatique(), "Montant"},
        {&TVersementOps::ClasseStatique(), "Montant"},
    };
    struct Pas
    {
        double ecrit;
        // An invalid variant and 0.0 are different expectations: the first means that nothing was
        // entered, the second that a zero was.
        QVariant saisi; // invalid: no entry
        bool modifie;
    };
    // From a computed 2500 with no entry; each step continues from the last.
    const Pas pas[] = {
        {2500, QVariant(), false}, {2400, 2400.0, true},      {2400, 2400.0, false},
        {2500, QVariant(), true},  {2500, QVariant(), false}, {0, 0.0, true},
    };
    // Writing the effective amount compares it with the computed one. From 2500, writing 2400
    // creates an entry, and writing 2500 again clears it, which counts as a change; a second 2500
    // then finds nothing to clear. Writing 0 differs from 2500 and so is kept as an entry.
    for (const auto &[classe, nom] : paires) {
        const QString effectif = QString::fromLatin1(nom);
        SCOPED_TRACE((classe->Nom() + u'.' + effectif).toStdString());
        const TProprieteEntite &x = classe->Propriete(effectif);
        const TProprieteEntite &calc = classe->Propriete(effectif + u"Calc"_s);
        const TProprieteEntite &saisi = classe->Propriete(effectif + u"Saisi"_s);
        EXPECT_FALSE(x.LectureSeule());
        std::unique_ptr<TEntiteBase> e = classe->Creer();
        e->Initialiser(true);
        calc.Ecrire(*e, 2500.0);
        e->Initialiser(false);
        for (const Pas &p : pas) {
            // Lowered before each step so that the flag speaks for this write alone, while the
            // amounts carry over from the step before.
            e->SetEstModifie(false);
            x.Ecrire(*e, p.ecrit);
            EXPECT_EQ(saisi.Lire(*e), p.saisi) << p.ecrit;
            EXPECT_EQ(x.Lire(*e).toDouble(), p.ecrit);
            EXPECT_EQ(e->EstModifie(), p.modifie) << p.ecrit;
        }
    }

    // Created in the declaration (computed 0) with an entry: writing 0 clears the entry.
    TPrime prime;
    prime.SetMontant(50);
    // The 50 went into the entry and the computed amount is still 0, so the bonus does not count
    // as coming from production.
    EXPECT_FALSE(prime.OrigineProd());
    prime.SetMontant(0);
    EXPECT_FALSE(prime.MontantSaisi().ContientValeur());
}

TEST(ElementsPaie, OrigineProduction)
{
    // Writes -1 into one named property of a new object and returns its OrigineProd, reached by
    // casting to the concrete class. The last cast is to a reference, so a class with no branch
    // here raises std::bad_cast instead of giving a false result.
    const auto origine = [](const TClasseEntite &classe, const char *calc) {
        std::unique_ptr<TEntiteBase> e = classe.Creer();
        classe.Propriete(QString::fromLatin1(calc)).Ecrire(*e, -1.0);
        if (auto *r = dynamic_cast<TRemuneration *>(e.get()))
            return r->OrigineProd();
        if (auto *p = dynamic_cast<TPrime *>(e.get()))
            return p->OrigineProd();
        if (auto *b = dynamic_cast<TRevenuBrut *>(e.get()))
            return b->OrigineProd();
        if (auto *n = dynamic_cast<TRevenuNet *>(e.get()))
            return n->OrigineProd();
        if (auto *a = dynamic_cast<TBaseAssujettie *>(e.get()))
            return a->OrigineProd();
        if (auto *c = dynamic_cast<TCpltBaseAssujettie *>(e.get()))
            return c->OrigineProd();
        return dynamic_cast<TVersementOps &>(*e).OrigineProd();
    };
    // The two false rows mark the limit of the rule: on a TRemuneration, neither TxRemCotCalc nor
    // TxExApp makes the origin production, even when non-zero.
    const struct
    {
        const TClasseEntite &classe;
        const char *calc;
        bool attendu;
    } cas[] = {
        {TRemuneration::ClasseStatique(), "HSuppCalc", true},
        {TRemuneration::ClasseStatique(), "MontantCalc", true},
        {TRemuneration::ClasseStatique(), "FpTxRemPosStatutCalc", true},
        {TRemuneration::ClasseStatique(), "TxCondCentNuclCalc", true},
        {TRemuneration::ClasseStatique(), "TxMajResidCalc", true},
        {TRemuneration::ClasseStatique(), "TxRemCotCalc", false},
        {TRemuneration::ClasseStatique(), "TxExApp", false},
        {TPrime::ClasseStatique(), "MontantCalc", true},
        {TRevenuBrut::ClasseStatique(), "MontantCalc", true},
        {TRevenuNet::ClasseStatique(), "MontantCalc", true},
        {TBaseAssujettie::ClasseStatique(), "MontantCalc", true},
        {TCpltBaseAssujettie::ClasseStatique(), "MontantCalc", true},
        {TVersementOps::ClasseStatique(), "MontantCalc", true},
    };
    for (const auto &c : cas)
        EXPECT_EQ(origine(c.classe, c.calc), c.attendu) << c.classe.Nom().toStdString() << "." << c.calc;
    EXPECT_FALSE(TBaseAssujettie().OrigineProd());
}

TEST(Remuneration, RestaurerLesValeursDeProduction)
{
    TRemuneration r;
    r.Initialiser(true);
    r.SetMontantCalc(100);
    r.SetTxMajResidCalc(1.5);
    r.Initialiser(false);
    // Nothing has been entered yet, so restoring has nothing to clear and must not mark the
    // object.
    r.RestaurerValsProd();
    EXPECT_FALSE(r.EstModifie());

    // Two ways of making an entry: through the effective rate, where 2 differs from the computed
    // 1.5, and directly with a zero amount. The flag is then lowered so that its rise can only
    // come from the restoration.
    r.SetTxMajResid(2);
    r.SetMontantSaisi(0.0);
    r.SetEstModifie(false);
    r.RestaurerValsProd();
    EXPECT_TRUE(r.EstModifie());
    EXPECT_FALSE(r.TxMajResidSaisi().ContientValeur());
    EXPECT_FALSE(r.MontantSaisi().ContientValeur());
    // With the entries cleared, the effective values fall back on the computed ones, which the
    // restoration leaves as they were.
    EXPECT_EQ(r.TxMajResid(), 1.5);
    EXPECT_EQ(r.Montant(), 100);
}
