#include "EntiteEssai.h"

#include "base/Exception.h"
#include "model/entities/ListeDeclarationModifContrat.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TEntiteEssai)
QEL_DEFINIR_ENTITE(TEntiteEssaiDerivee)

TEST(EntiteBase, ParentheseDInitialisation)
{
    TEntiteEssai e;
    e.SetNom(u"a"_s);
    ASSERT_TRUE(e.EstModifie());
    e.Initialiser(true);
    EXPECT_FALSE(e.EstModifie());
    e.SetNom(u"b"_s);
    e.SetEstModifie(true);
    EXPECT_FALSE(e.EstModifie());
    e.Initialiser(false);
    EXPECT_FALSE(e.EstModifie());
    e.SetNom(u"c"_s);
    EXPECT_TRUE(e.EstModifie());
    e.Initialiser(false); // closing keeps the flag
    EXPECT_TRUE(e.EstModifie());
    e.SetEstModifie(false);
    EXPECT_FALSE(e.EstModifie());
}

TEST(EntiteBase, AssignerCopieToutEtLesDrapeaux)
{
    TEntiteEssai source;
    source.SetNom(u"Durand"_s);
    source.SetLienId(Q_INT64_C(1) << 40);
    source.SetJour(45000);
    source.SetMontantSaisi(12.5);
    source.SetId(42);
    source.SetTag(-7);
    source.Initialiser(true); // not modified, initialisation open

    TEntiteEssai cible;
    cible.SetNom(u"x"_s);
    ASSERT_TRUE(cible.EstModifie());
    cible.Assigner(&source);
    EXPECT_FALSE(cible.EstModifie());
    EXPECT_EQ(cible.Id(), 42);
    EXPECT_EQ(cible.Tag(), -7);
    EXPECT_EQ(cible.Nom(), u"Durand"_s);
    EXPECT_EQ(cible.LienId(), Q_INT64_C(1) << 40);
    EXPECT_EQ(cible.Jour(), 45000);
    EXPECT_TRUE(cible.MontantSaisi() == TDoubleNullable(12.5));
    // The initialisation came along with the copy: the flag cannot rise or fall until it closes.
    cible.SetNom(u"autre"_s);
    EXPECT_FALSE(cible.EstModifie());

    TEntiteEssai modifiee;
    modifiee.SetTaux(1);
    TEntiteEssai copie;
    copie.Assigner(&modifiee);
    EXPECT_TRUE(copie.EstModifie());
    EXPECT_EQ(copie.Taux(), 1);
}

TEST(EntiteBase, AssignerRefuseNilEtAutreClasse)
{
    TEntiteEssai e;
    e.SetNom(u"garde"_s);
    try {
        e.Assigner(nullptr);
        FAIL();
    } catch (const EArgumentNilException &ex) {
        EXPECT_EQ(ex.Message(), u"Impossible d'affecter une entité nil !"_s);
    }
    TEntiteEssaiDerivee derivee;
    TEntiteQelPaie base;
    const struct
    {
        TEntiteBase *cible;
        const TEntiteBase *source;
        QString message;
    } cas[] = {
        {&e, &derivee, u"Impossible d'afecter TEntiteEssai à TEntiteEssaiDerivee"_s},
        {&derivee, &e, u"Impossible d'afecter TEntiteEssaiDerivee à TEntiteEssai"_s},
        {&e, &base, u"Impossible d'afecter TEntiteEssai à TEntiteQelPaie"_s},
    };
    for (const auto &c : cas) {
        try {
            c.cible->Assigner(c.source);
            ADD_FAILURE() << c.message.toStdString();
        } catch (const EArgumentException &ex) {
            EXPECT_EQ(ex.Message(), c.message);
        }
    }
    EXPECT_EQ(e.Nom(), u"garde"_s);
}

TEST(EntiteBase, AffichageEtIdentifiant)
{
    TEntiteEssai e;
    e.SetId(42);
    EXPECT_FALSE(e.EstModifie()); // SetId marks nothing
    EXPECT_EQ(e.LibAffichage(), u"TEntiteEssai(Id: 42)"_s);
    e.SetId(-(Q_INT64_C(1) << 40));
    EXPECT_EQ(e.LibAffichage(), u"TEntiteEssai(Id: -1099511627776)"_s);
    EXPECT_EQ(TEntiteBase().LibAffichage(), u"TEntiteBase"_s);
    e.SetTag(5);
    EXPECT_FALSE(e.EstModifie());
}

TEST(EntiteBase, RegleDuSetter)
{
    TEntiteEssai e;
    e.SetNom(u""_s);
    e.SetNombre(0);
    e.SetJour(0);
    e.SetMontantSaisi(TDoubleNullable());
    EXPECT_FALSE(e.EstModifie()); // same values as a new object

    e.SetNom(u"Durand"_s);
    e.SetEstModifie(false);
    e.SetNom(u"Durand"_s);
    EXPECT_FALSE(e.EstModifie());
    e.SetNom(u"DURAND"_s);
    EXPECT_TRUE(e.EstModifie());

    e.SetLienId(Q_INT64_C(5));
    e.SetEstModifie(false);
    e.SetLienId(Q_INT64_C(5) + (Q_INT64_C(1) << 32)); // differs in the upper half only
    EXPECT_TRUE(e.EstModifie());

    // A date keeps the format of its kind but compares as a date.
    e.SetEstModifie(false);
    e.SetJour(45000.75);
    EXPECT_TRUE(e.EstModifie());
    EXPECT_EQ(e.Jour(), 45000);
    e.SetEstModifie(false);
    e.SetJour(45000);
    EXPECT_FALSE(e.EstModifie());
    e.SetHorodatage(45000.5 + 0.4 / 86400);
    EXPECT_EQ(e.Horodatage(), 45000.5); // whole seconds
    e.SetMois(45000);
    EXPECT_EQ(e.Mois(), PremierJourDuMois(45000));
    e.SetJour(0);
    EXPECT_EQ(e.Jour(), 0);
    EXPECT_EQ(e.ClasseEntite().Propriete(u"Jour"_s).LireStocke(e), QVariant(QString()));
}

TEST(EntiteBase, PaireCalculeeSaisie)
{
    TEntiteEssai e;
    e.Initialiser(true);
    e.SetMontantCalc(100);
    e.Initialiser(false);
    struct Pas
    {
        double ecrit;
        bool saisi;
        double lu;
        bool modifie;
    };
    // Each step starts from an object not modified and continues from the last one's values.
    const Pas pas[] = {
        {100, false, 100, false}, // the computed value: nothing entered, nothing changed
        {120, true, 120, true},   {120, true, 120, false},
        {100, false, 100, true},  {0, true, 0, true}, // an entered zero overrides
    };
    for (const Pas &p : pas) {
        e.SetEstModifie(false);
        e.SetMontant(p.ecrit);
        EXPECT_EQ(e.MontantSaisi().ContientValeur(), p.saisi) << p.ecrit;
        EXPECT_EQ(e.Montant(), p.lu) << p.ecrit;
        EXPECT_EQ(e.EstModifie(), p.modifie) << p.ecrit;
    }
    e.SetMontantLuCalc(1500);
    EXPECT_EQ(e.MontantLu(), 1500);
    e.SetMontantLuSaisi(0);
    EXPECT_EQ(e.MontantLu(), 0);
    e.SetMontantLuSaisi(TDoubleNullable());
    EXPECT_EQ(e.MontantLu(), 1500);
}

TEST(ClasseEntite, ProprietesParNom)
{
    const TClasseEntite &classe = TEntiteEssaiDerivee::ClasseStatique();
    EXPECT_EQ(classe.Nom(), u"TEntiteEssaiDerivee"_s);
    EXPECT_TRUE(classe.HeriteDe(TEntiteQelPaie::ClasseStatique()));
    EXPECT_FALSE(TEntiteEssai::ClasseStatique().HeriteDe(classe));
    QStringList noms;
    for (const TProprieteEntite &p : classe.Proprietes())
        noms << p.Nom();
    EXPECT_EQ(noms.first(), u"Id"_s);
    EXPECT_EQ(noms.mid(1, 3), (QStringList{u"Nom"_s, u"Nombre"_s, u"LienId"_s}));
    EXPECT_EQ(noms.last(), u"Complement"_s);

    std::unique_ptr<TEntiteBase> objet = classe.Creer();
    ASSERT_TRUE(dynamic_cast<TEntiteEssaiDerivee *>(objet.get()));
    TEntiteBase &e = *objet;

    classe.Propriete(u"nom"_s).Ecrire(e, u"Léa"_s);
    EXPECT_TRUE(e.EstModifie());
    EXPECT_EQ(classe.Propriete(u"Nom"_s).Lire(e), QVariant(u"Léa"_s));
    classe.Propriete(u"Jour"_s).EcrireStocke(e, u"20240131"_s);
    EXPECT_EQ(classe.Propriete(u"Jour"_s).Lire(e).toDouble(), DateSerial::EncodeDate(2024, 1, 31));
    classe.Propriete(u"MontantSaisi"_s).EcrireStocke(e, u"12,5"_s);
    EXPECT_EQ(classe.Propriete(u"MontantSaisi"_s).Lire(e), QVariant(12.5));
    classe.Propriete(u"MontantSaisi"_s).Ecrire(e, QVariant());
    EXPECT_EQ(classe.Propriete(u"MontantSaisi"_s).LireStocke(e), QVariant(QString()));
    classe.Propriete(u"LienId"_s).Ecrire(e, Q_INT64_C(1) << 40);
    EXPECT_EQ(classe.Propriete(u"LienId"_s).Lire(e), QVariant(Q_INT64_C(1) << 40));
    classe.Propriete(u"Id"_s).Ecrire(e, 9);
    EXPECT_EQ(static_cast<TEntiteId &>(e).Id(), 9);
    EXPECT_TRUE(classe.Propriete(u"Montant"_s).Calculee());
    EXPECT_TRUE(classe.Propriete(u"MontantLu"_s).LectureSeule());

    // By-name access refuses what it does not know, and never converts by guess.
    EXPECT_EQ(classe.TrouverPropriete(u"Inconnue"_s), nullptr);
    EXPECT_THROW(classe.Propriete(u"Inconnue"_s), EArgumentException);
    EXPECT_THROW(classe.Propriete(u"MontantLu"_s).Ecrire(e, 1.0), EInvalidOperation);
    EXPECT_THROW(classe.Propriete(u"Nombre"_s).Ecrire(e, u"12"_s), EConvertError);
    EXPECT_THROW(classe.Propriete(u"Nombre"_s).Ecrire(e, Q_INT64_C(1) << 40), EConvertError);
    EXPECT_THROW(classe.Propriete(u"Nom"_s).Ecrire(e, 12), EConvertError);
    EXPECT_THROW(classe.Propriete(u"Actif"_s).Ecrire(e, 1), EConvertError);
    EXPECT_THROW(classe.Propriete(u"Jour"_s).EcrireStocke(e, 45000.0), EConvertError);
    TEntiteQelPaie autre;
    EXPECT_THROW(classe.Propriete(u"Complement"_s).Lire(autre), EArgumentException);
}

// The loaders' unchecked writes still go through the setters: the values land in the fields as the
// checked writes would put them, the modified rule holds, and a property without a writer of the kind
// asked is left to the checked writers, which refuse it.
TEST(ClasseEntite, EcritureVerifieeParLesSetters)
{
    const TClasseEntite &classe = TEntiteEssai::ClasseStatique();
    TEntiteEssai e;
    e.Initialiser(true);
    classe.Propriete(u"Nom"_s).EcrireVerifie(e, u"Léa"_s, false);
    classe.Propriete(u"Nombre"_s).EcrireVerifie(e, 12, false);
    classe.Propriete(u"LienId"_s).EcrireVerifie(e, Q_INT64_C(1) << 40, false);
    classe.Propriete(u"Actif"_s).EcrireVerifie(e, true, false);
    classe.Propriete(u"Jour"_s).EcrireVerifie(e, u"20240131"_s, true);
    classe.Propriete(u"MontantSaisi"_s).EcrireVerifie(e, u"12,5"_s, true);
    e.Initialiser(false);
    EXPECT_FALSE(e.EstModifie());
    EXPECT_EQ(e.Nom(), u"Léa"_s);
    EXPECT_EQ(e.Nombre(), 12);
    EXPECT_EQ(e.LienId(), Q_INT64_C(1) << 40);
    EXPECT_TRUE(e.Actif());
    EXPECT_EQ(e.Jour(), DateSerial::EncodeDate(2024, 1, 31));
    EXPECT_DOUBLE_EQ(double(e.MontantSaisi()), 12.5);

    classe.Propriete(u"Nombre"_s).EcrireVerifie(e, 12, false);
    EXPECT_FALSE(e.EstModifie());
    classe.Propriete(u"Nombre"_s).EcrireVerifie(e, 13, false);
    EXPECT_TRUE(e.EstModifie());

    EXPECT_THROW(classe.Propriete(u"MontantLu"_s).EcrireVerifie(e, 1.0, false), EInvalidOperation);
    EXPECT_THROW(classe.Propriete(u"Nom"_s).EcrireVerifie(e, 12, true), EConvertError);
}

// The writes in a value's own type go to the same setters as the QVariant ones: the same fields, the
// same modified rule, a property's own setter (a dated value's refuses ";"), Id included; a value of
// another C++ type than the property's is left to the QVariant way, which converts or refuses it.
TEST(ClasseEntite, EcritureNativeParLesMemesSetters)
{
    const TClasseEntite &classe = TEntiteEssai::ClasseStatique();
    TEntiteEssai e;
    e.Initialiser(true);
    classe.Propriete(u"Id"_s).EcrireNatif(e, Q_INT64_C(7), false);
    classe.Propriete(u"Nom"_s).EcrireNatif(e, u"Léa"_s, false);
    classe.Propriete(u"Nombre"_s).EcrireNatif(e, 12, false);
    classe.Propriete(u"LienId"_s).EcrireNatif(e, Q_INT64_C(1) << 40, false);
    classe.Propriete(u"Taux"_s).EcrireNatif(e, -0.5, false);
    classe.Propriete(u"Actif"_s).EcrireNatif(e, true, false);
    classe.Propriete(u"Jour"_s).EcrireNatif(e, u"20240131"_s, true);
    classe.Propriete(u"MontantSaisi"_s).EcrireNatif(e, u"12,5"_s, true);
    e.Initialiser(false);
    EXPECT_FALSE(e.EstModifie());
    EXPECT_EQ(e.Id(), 7);
    EXPECT_EQ(e.Nom(), u"Léa"_s);
    EXPECT_EQ(e.Nombre(), 12);
    EXPECT_EQ(e.LienId(), Q_INT64_C(1) << 40);
    EXPECT_EQ(e.Taux(), -0.5);
    EXPECT_TRUE(e.Actif());
    EXPECT_EQ(e.Jour(), DateSerial::EncodeDate(2024, 1, 31));
    EXPECT_DOUBLE_EQ(double(e.MontantSaisi()), 12.5);

    classe.Propriete(u"Nombre"_s).EcrireNatif(e, 12, false);
    EXPECT_FALSE(e.EstModifie());
    classe.Propriete(u"MontantSaisi"_s).EcrireNatif(e, u"13"_s, true);
    EXPECT_TRUE(e.EstModifie());
    // Another C++ type: converted by the QVariant way (an int for a link), or refused (a text for a number).
    classe.Propriete(u"LienId"_s).EcrireNatif(e, 3, false);
    EXPECT_EQ(e.LienId(), 3);
    EXPECT_THROW(classe.Propriete(u"Nombre"_s).EcrireNatif(e, u"12"_s, false), EConvertError);
    EXPECT_THROW(classe.Propriete(u"MontantLu"_s).EcrireNatif(e, 1.0, false), EInvalidOperation);

    TDateValeur d;
    const TProprieteEntite &valeur = TDateValeur::ClasseStatique().Propriete(u"Valeur"_s);
    valeur.EcrireNatif(d, u"A"_s, false);
    EXPECT_EQ(d.Valeur(), u"A"_s);
    EXPECT_THROW(valeur.EcrireNatif(d, u"A;B"_s, false), EConvertError);
    EXPECT_EQ(d.Valeur(), u"A"_s);
}
