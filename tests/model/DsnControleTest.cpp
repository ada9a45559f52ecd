/*
 * Checks the conversions between enumerations and their text codes for control rules, personnel
 * type codes and control results. The free functions are tried first, then the same values are
 * reached through the entities, by their setters and by property name. The by-name writes must end
 * in the same enumeration values and refuse unknown codes too.
 */
#include "model/entities/DsnControle.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DsnControle, NatureGardeeEnTexteDUneLettre)
{
    // The ordinal is the character code of the letter, "A" giving 65. The lower-case "x" passes
    // and comes back unchanged, so case is kept and a letter is not checked against the declared
    // natures.
    const struct
    {
        QString texte;
        int ordinal;
    } valides[] = {{u"A"_s, 65}, {u"D"_s, 68}, {u"E"_s, 69}, {u"N"_s, 78}, {u"x"_s, 120}};
    for (const auto &c : valides) {
        EXPECT_EQ(int(StringToNatureControle(c.texte)), c.ordinal) << c.texte.toStdString();
        EXPECT_EQ(NatureControleToString(StringToNatureControle(c.texte)), c.texte);
    }
    for (const QString &texte : {u"DA"_s, QString()}) {
        try {
            StringToNatureControle(texte);
            // ADD_FAILURE records the missing exception and lets the loop go on to the next text,
            // where FAIL would leave the test.
            ADD_FAILURE() << texte.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), u"\"%1\" n'est pas une nature correcte"_s.arg(texte));
        }
    }

    TDsnControle regle;
    EXPECT_THROW(regle.Nature(), Exception); // a new rule has no nature
    regle.SetNature(ncDate);
    EXPECT_TRUE(regle.EstModifie());
    EXPECT_EQ(regle.Nature(), ncDate);
    // With the flag lowered, writing the nature already held must leave it down; only a different
    // one raises it.
    regle.SetEstModifie(false);
    regle.SetNature(ncDate);
    EXPECT_FALSE(regle.EstModifie());
    regle.SetNature(ncNumerique);
    EXPECT_TRUE(regle.EstModifie());
}

TEST(DsnControle, FormatDeCodeTypePersonnel)
{
    // Reading ignores case while writing gives upper case: "exo" is read as Exoneration, which is
    // written "EXO".
    const struct
    {
        QString texte;
        TCodeTypePers::TFormatCtp format;
        QString code;
    } cas[] = {
        {u"DED"_s, TCodeTypePers::Reduction, u"DED"_s},
        {u"exo"_s, TCodeTypePers::Exoneration, u"EXO"_s},
        {u"000"_s, TCodeTypePers::Cotisation, u"000"_s},
        {u"mda"_s, TCodeTypePers::MontantDansAssiette, u"MDA"_s},
        {u"Clo"_s, TCodeTypePers::Cloture, u"CLO"_s},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(StringToFormatCtp(c.texte), c.format) << c.texte.toStdString();
        EXPECT_EQ(FormatCtpToString(c.format), c.code);
    }
    // A value outside the enumeration does not raise here, it falls back to the code of
    // Cotisation.
    EXPECT_EQ(FormatCtpToString(static_cast<TCodeTypePers::TFormatCtp>(9)), u"000"_s);
    // The text is not trimmed and must be a whole code, so " MDA" and "0" are refused.
    for (const QString &texte : {u" MDA"_s, QString(), u"0"_s}) {
        try {
            StringToFormatCtp(texte);
            ADD_FAILURE() << texte.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), u"\"%1\" n'est pas un format de code type personnel correct"_s.arg(texte));
        }
    }
}

TEST(DsnControle, CodeTypePersEtResultatDeControle)
{
    TCodeTypePers ctp;
    EXPECT_EQ(ctp.Format(), TCodeTypePers::Reduction);
    ctp.SetCode(u"100"_s);
    ctp.SetLibelle(u"Cas général"_s);
    EXPECT_EQ(ctp.LibAffichage(), u"100 - Cas général"_s);

    TResultatCtrl resultat;
    EXPECT_EQ(resultat.TypeMsg(), TResultatCtrl::Erreur);
    EXPECT_EQ(resultat.TypeMsgInt(), 0);
    resultat.SetTypeMsg(TResultatCtrl::Information);
    EXPECT_TRUE(resultat.EstModifie());
    EXPECT_EQ(resultat.TypeMsgInt(), 2);
    EXPECT_EQ(resultat.LibAffichage(), u"TResultatCtrl(Id: 0)"_s);
}

// By name, the enumerations read and write the codes in which they travel.
TEST(DsnControle, EnumerationsParNom)
{
    TDsnControle regle;
    const TProprieteEntite &nature = TDsnControle::ClasseStatique().Propriete(u"Nature");
    // Reading by name gives an empty text where Nature() raises, so a new rule can be read
    // property by property.
    EXPECT_EQ(nature.Lire(regle), QVariant(QString())); // the stored letter, none yet
    nature.Ecrire(regle, u"E"_s);
    EXPECT_EQ(regle.Nature(), ncEnumeration);
    EXPECT_EQ(nature.Lire(regle), QVariant(u"E"_s));

    TCodeTypePers ctp;
    const TProprieteEntite &format = TCodeTypePers::ClasseStatique().Propriete(u"Format");
    EXPECT_EQ(format.Lire(ctp), QVariant(u"DED"_s));
    format.Ecrire(ctp, u"clo"_s);
    EXPECT_EQ(ctp.Format(), TCodeTypePers::Cloture);
    EXPECT_THROW(format.Ecrire(ctp, u"XYZ"_s), Exception);

    TResultatCtrl resultat;
    // Unlike the two enumerations above, this one travels as its ordinal: writing 1 gives
    // Avertissement. TypeMsgInt shows the same number but cannot be written.
    TResultatCtrl::ClasseStatique().Propriete(u"TypeMsg").Ecrire(resultat, 1);
    EXPECT_EQ(resultat.TypeMsg(), TResultatCtrl::Avertissement);
    const TProprieteEntite &ordinal = TResultatCtrl::ClasseStatique().Propriete(u"TypeMsgInt");
    EXPECT_TRUE(ordinal.LectureSeule());
    EXPECT_EQ(ordinal.Lire(resultat), QVariant(1));
}
