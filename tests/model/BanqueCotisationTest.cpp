/*
 * Exercises bank labels, the dates of a payment validation, and amounts that exist both as
 * calculated and as entered. Properties are reached through typed setters or by name through the
 * descriptor that ClasseStatique returns, which also exposes the stored text. Many checks hang on
 * the modified flag, so a test clears it just before the write it wants to observe; otherwise an
 * earlier write would already have raised it.
 */
#include "model/entities/AssujettissementFiscal.h"
#include "model/entities/Banque.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/DeclarationArretTravail.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The separators are fixed text: with label, IBAN and BIC all empty, " - " plus the space before
// the BIC still come out. A new bank is inactive, hence the prefix on the first check.
TEST(Banque, LibelleDAffichage)
{
    TBanque banque;
    EXPECT_EQ(banque.LibAffichage(), u"(Obsolète)  -  "_s);
    banque.SetActive(true);
    EXPECT_EQ(banque.LibAffichage(), u" -  "_s);
    banque.SetLib(u"Compte courant"_s);
    banque.SetIban(u"FR7630006000011234567890189"_s);
    banque.SetBic(u"AGRIFRPP"_s);
    EXPECT_EQ(banque.LibAffichage(), u"Compte courant - FR7630006000011234567890189 AGRIFRPP"_s);
    banque.SetActive(false);
    EXPECT_EQ(banque.LibAffichage(), u"(Obsolète) Compte courant - FR7630006000011234567890189 AGRIFRPP"_s);
}

TEST(Banque, DatesDeValidation)
{
    TValidationVersementOps validation;
    const TDateTime vingtMai = DateSerial::EncodeDate(2024, 5, 20);
    validation.SetMoisPrincipal(vingtMai);
    // Only year and month are stored, so the day is lost on writing and the getter answers with
    // the first of the month.
    EXPECT_EQ(TValidationVersementOps::ClasseStatique().Propriete(u"MoisPrincipal").LireStocke(validation),
              u"202405"_s);
    EXPECT_EQ(validation.MoisPrincipal(), DateSerial::EncodeDate(2024, 5, 1));
    validation.SetEstModifie(false);
    validation.SetMoisPrincipal(vingtMai); // the first of the month is not the 20th
    EXPECT_TRUE(validation.EstModifie());

    // A TDateTime counts days, with the time as a fraction, so date and time are simply added.
    // Here the time is kept: the same instant leaves the flag alone, and one second more raises
    // it.
    const TDateTime instant = vingtMai + DateSerial::EncodeTime(10, 0, 0, 0);
    validation.SetDateheureValidation(instant);
    validation.SetEstModifie(false);
    validation.SetDateheureValidation(instant);
    EXPECT_FALSE(validation.EstModifie());
    validation.SetDateheureValidation(instant + DateSerial::EncodeTime(0, 0, 1, 0));
    EXPECT_TRUE(validation.EstModifie());
}

TEST(Cotisation, MontantCalculeEtSaisi)
{
    // Montant gives the entered amount if there is one, otherwise the calculated amount.
    // SetMontant compares with that effective value first, so writing 100 over a calculated 100
    // creates no entry.
    TCotisationEtablissement ligne;
    ligne.SetMontantCalc(100);
    ligne.SetEstModifie(false);
    EXPECT_EQ(ligne.Montant(), 100);
    ligne.SetMontant(100); // the calculated amount, nothing entered: nothing changes
    EXPECT_FALSE(ligne.EstModifie());
    ligne.SetMontant(120);
    EXPECT_TRUE(ligne.EstModifie());
    EXPECT_TRUE(ligne.MontantSaisi() == TDoubleNullable(120.0));
    ligne.SetEstModifie(false);
    ligne.SetMontant(120);
    EXPECT_FALSE(ligne.EstModifie());
    // Writing the calculated amount over an entry of 120 removes the entry instead of storing 100,
    // and that removal counts as a change.
    ligne.SetMontant(100);
    EXPECT_TRUE(ligne.EstModifie());
    EXPECT_FALSE(ligne.MontantSaisi().ContientValeur());
    EXPECT_EQ(ligne.Montant(), 100);

    // An entered amount written with either decimal mark reads back.
    const TProprieteEntite &saisi = TCotisationEtablissement::ClasseStatique().Propriete(u"MontantSaisi");
    for (const QString &texte : {u"12.5"_s, u"12,5"_s}) {
        saisi.EcrireStocke(ligne, texte);
        EXPECT_EQ(ligne.Montant(), 12.5) << texte.toStdString();
    }
}

// Each effective amount answers to its own pair; OrigineProd looks at the calculated amounts only.
TEST(Cotisation, PairesEtOrigineProduction)
{
    const struct
    {
        const TClasseEntite &classe;
        QString effectif;
    } paires[] = {
        {TCotisationAgregee::ClasseStatique(), u"AssMontant"_s},
        {TCotisationAgregee::ClasseStatique(), u"CotMontant"_s},
        {TCotisationProportionnelle::ClasseStatique(), u"AssMontant"_s},
        {TCotisationProportionnelle::ClasseStatique(), u"CotMontant"_s},
        {TCotisationProportionnelle::ClasseStatique(), u"TxCot"_s},
        {TCotisationEtablissement::ClasseStatique(), u"Montant"_s},
        {TComposantVersement::ClasseStatique(), u"Montant"_s},
        {TActivite::ClasseStatique(), u"Mesure"_s},
        {TTempsPartielThera::ClasseStatique(), u"Montant"_s},
        {TAssujettissementFiscal::ClasseStatique(), u"Montant"_s},
    };
    for (const auto &p : paires) {
        SCOPED_TRACE(p.classe.Nom().toStdString() + "." + p.effectif.toStdString());
        const auto e = p.classe.Creer();
        const TProprieteEntite &effectif = p.classe.Propriete(p.effectif);
        // The three names share one stem: "TxCot" leads to "TxCotCalc" and "TxCotSaisi". A new
        // pair must follow this naming to be listed above.
        const TProprieteEntite &calc = p.classe.Propriete(p.effectif + u"Calc"_s);
        const TProprieteEntite &saisi = p.classe.Propriete(p.effectif + u"Saisi"_s);
        // The calculated value goes in first, so that the 50 written next differs from it and
        // lands in the entry.
        calc.Ecrire(*e, 10.0);
        effectif.Ecrire(*e, 50.0);
        EXPECT_EQ(saisi.Lire(*e), QVariant(50.0));
        EXPECT_EQ(effectif.Lire(*e), QVariant(50.0));
        calc.Ecrire(*e, 0.0); // entered but not produced
        EXPECT_EQ(effectif.Lire(*e), QVariant(50.0));
        // The calculated value is now 0, so writing 0 matches it and clears the entry, which then
        // reads as an invalid QVariant.
        effectif.Ecrire(*e, 0.0);
        EXPECT_FALSE(saisi.Lire(*e).isValid());
    }

    const struct
    {
        bool origine;
        bool attendu;
    } origines[] = {
        {TCotisationAgregee().OrigineProd(), false},
        {[] {
             TCotisationAgregee c;
             c.SetCotMontantCalc(3);
             return c.OrigineProd();
         }(),
         true},
        {[] {
             // Neither a calculated rate nor an entered contribution makes the line count as
             // produced.
             TCotisationProportionnelle c;
             c.SetTxCotCalc(5);
             c.SetCotMontantSaisi(8.0);
             return c.OrigineProd();
         }(),
         false},
        {[] {
             TCotisationProportionnelle c;
             // A negative amount counts too: the test is for a value other than 0, not for one
             // above it.
             c.SetAssMontantCalc(-1);
             return c.OrigineProd();
         }(),
         true},
        {[] {
             TActivite a;
             a.SetMesureCalc(151.67);
             return a.OrigineProd();
         }(),
         true},
        {[] {
             TTempsPartielThera t;
             t.SetMontantSaisi(40.0);
             return t.OrigineProd();
         }(),
         false},
        {[] {
             TAssujettissementFiscal a;
             a.SetMontantCalc(qQNaN()); // cannot be compared with 0: counts as produced
             return a.OrigineProd();
         }(),
         true},
        {[] {
             TCotisationEtablissement c;
             c.SetMontantCalc(2);
             return c.OrigineProd();
         }(),
         true},
    };
    for (size_t i = 0; i < std::size(origines); ++i)
        EXPECT_EQ(origines[i].origine, origines[i].attendu) << i;
}
