/*
 * Pins down how organism types travel between enum, two-digit code and label, and how entities
 * keep them. The static conversions of TCaisse are checked first, alongside those of THonoraire
 * for reading codes. The entity tests then show that the code is held as text and converted on
 * access, which decides when an error appears and when a write counts as a change. The last test
 * does the same for a date stored without its time.
 */
#include "model/entities/Caisse.h"
#include "model/entities/Honoraire.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Caisse, TableDesTypesDOrganisme)
{
    // The order is part of the check: entry ordinal - 1 belongs to the type with that ordinal, so
    // "URSSAF", the fourteenth, answers to code 14.
    const QString libelles[] = {
        u"AGIRC-ARRCO"_s,
        u"Caisses de congés payés (CIBTP, Transport & Manutention portuaire)"_s,
        u"CAMIEG (pour régularisation des périodes antérieures à 2020 pour le régime général et antérieures "
        u"à 2021 pour le régime agricole)"_s,
        u"CCVRP"_s,
        u"CNIEG"_s,
        u"Congé spectacle (AUDIENS)"_s,
        u"CRPCEN"_s,
        u"CRPNPAC"_s,
        u"Organisme complémentaire"_s,
        u"DGFiP"_s,
        u"IRCANTEC"_s,
        u"MSA"_s,
        u"Pôle-Emploi"_s,
        u"URSSAF"_s,
        u"CPF"_s,
        u"CNRACL"_s,
        u"FSPOEIE"_s,
        u"RAEP"_s,
        u"SRE"_s,
        u"RAFP"_s,
        u"CNBF"_s,
        u"CAVEC"_s,
    };
    for (int ordinal = 1; ordinal <= 22; ++ordinal) {
        const auto type = static_cast<TCaisse::TTypeCaisse>(ordinal);
        const QString code = u"%1"_s.arg(ordinal, 2, 10, QChar(u'0'));
        EXPECT_EQ(TCaisse::TypeCaisseToString(type), code);
        EXPECT_EQ(TCaisse::StringToTypeCaisse(code), type);
        EXPECT_EQ(TCaisse::TypeCaisseToLibelle(type), libelles[ordinal - 1]) << ordinal;
        EXPECT_EQ(TCaisse::TypeCaisseToCleValeur(type), code + u'=' + libelles[ordinal - 1]);
    }
    EXPECT_EQ(TCaisse::TypeCaisseToCleValeur(TCaisse::tcAgircArrco), u"01=AGIRC-ARRCO"_s);
    EXPECT_EQ(TCaisse::TypeCaisseToString(TCaisse::tcUrssaf), u"14"_s);
    // An ordinal outside the table gives an empty label and no error, while the key part is still
    // written. Two digits is a minimum width: 0 gives "00=", 23 gives "23=" and 255 gives "255=".
    for (int horsTable : {0, 23, 255}) {
        EXPECT_EQ(TCaisse::TypeCaisseToLibelle(static_cast<TCaisse::TTypeCaisse>(horsTable)), QString());
        EXPECT_EQ(TCaisse::TypeCaisseToCleValeur(static_cast<TCaisse::TTypeCaisse>(horsTable)),
                  u"%1="_s.arg(horsTable, 2, 10, QChar(u'0')));
    }
}

// Organism types and fee kinds read their codes the same way, with the same message.
TEST(Caisse, LectureDesCodesDeType)
{
    // Blanks are dropped wherever they stand, tab and no-break space included, so "4 3" reads as
    // 43. Empty text gives 0, and a number is not checked against the table: 23 passes for
    // organisms although their types end at 22.
    const struct
    {
        QString texte;
        int ordinal;
    } cas[] = {{QString(), 0},  {u"14"_s, 14}, {u" 1 4"_s, 14}, {u"1\u00A04"_s, 14},
               {u"\t09 "_s, 9}, {u"00"_s, 0},  {u"23"_s, 23},   {u"4 3"_s, 43}};
    for (const auto &c : cas) {
        EXPECT_EQ(int(TCaisse::StringToTypeCaisse(c.texte)), c.ordinal) << c.texte.toStdString();
        EXPECT_EQ(int(THonoraire::StringToTypeHonoraire(c.texte)), c.ordinal) << c.texte.toStdString();
    }
    for (const QString &texte : {u"AB"_s, u"1.4"_s, u"-"_s}) {
        // The two lambdas have different types, so std::function gives them a common one for the
        // list. They capture texte by reference, which holds because they run within the same
        // iteration.
        for (const auto &lire : {std::function<void()>([&] { TCaisse::StringToTypeCaisse(texte); }),
                                 std::function<void()>([&] { THonoraire::StringToTypeHonoraire(texte); })}) {
            try {
                lire();
                // Reached only if the call returned without throwing.
                ADD_FAILURE() << texte.toStdString();
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), u"\"%1\" n'est pas un type de caisse valide."_s.arg(texte));
            }
        }
    }
}

TEST(Caisse, TypeGardeEnCodeTexte)
{
    TCaisse caisse;
    EXPECT_EQ(int(caisse.TypeCaisse()), 0); // no type yet, no error
    caisse.SetTypeCaisse(TCaisse::tcOrganismeComplementaire);
    EXPECT_EQ(caisse.TypeCaisseStr(), u"09"_s);
    EXPECT_TRUE(caisse.EstModifie());
    EXPECT_EQ(TCaisse::TypeCaisseToLibelle(caisse.TypeCaisse()), u"Organisme complémentaire"_s);
    caisse.SetEstModifie(false);
    caisse.SetTypeCaisseStr(u" 1 4"_s);
    caisse.SetEstModifie(false);
    EXPECT_EQ(caisse.TypeCaisse(), TCaisse::tcUrssaf);
    caisse.SetTypeCaisse(TCaisse::tcUrssaf); // " 1 4" becomes "14": a different text
    EXPECT_TRUE(caisse.EstModifie());
    // The text setter accepts anything; the error comes from the getter, when the text is
    // converted.
    caisse.SetTypeCaisseStr(u"AB"_s);
    EXPECT_THROW(caisse.TypeCaisse(), Exception);
    caisse.SetLibelle(u"URSSAF Île-de-France"_s);
    EXPECT_EQ(caisse.LibAffichage(), u"URSSAF Île-de-France"_s);

    TDeclarationCaisse declaree;
    declaree.SetTypeCaisse(TCaisse::tcCongeSpectacle);
    EXPECT_EQ(declaree.TypeCaisseStr(), u"06"_s);
    EXPECT_TRUE(declaree.EstModifie());
    declaree.SetEstModifie(false);
    // The code "06" is already held, so the same type produces the same text and nothing is
    // marked.
    declaree.SetTypeCaisse(TCaisse::tcCongeSpectacle);
    EXPECT_FALSE(declaree.EstModifie());
    EXPECT_EQ(declaree.TypeCaisse(), TCaisse::tcCongeSpectacle);

    const TCaisse::TTypeCaisses recherche{TCaisse::tcAgircArrco, TCaisse::tcCavec};
    EXPECT_TRUE(recherche.Contains(TCaisse::tcCavec));
    EXPECT_FALSE(recherche.Contains(TCaisse::tcUrssaf));
}

TEST(Caisse, DateDAffiliationGardeeAuJour)
{
    TAffiliationPrev affiliation;
    const TDateTime jourEtHeure = DateSerial::EncodeDate(2024, 3, 15) + DateSerial::EncodeTime(13, 45, 0, 0);
    affiliation.SetDateDeb(jourEtHeure);
    const TProprieteEntite &dateDeb = TAffiliationPrev::ClasseStatique().Propriete(u"DateDeb");
    // The 13:45 is cut off on writing, as only year, month and day are stored.
    EXPECT_EQ(dateDeb.LireStocke(affiliation).toString(), u"20240315"_s);
    EXPECT_EQ(affiliation.DateDeb(), DateSerial::EncodeDate(2024, 3, 15));
    // The day read back (midnight) is not the value written: writing it again marks again.
    affiliation.SetEstModifie(false);
    affiliation.SetDateDeb(jourEtHeure);
    EXPECT_TRUE(affiliation.EstModifie());
    EXPECT_EQ(dateDeb.LireStocke(affiliation).toString(), u"20240315"_s);
}
