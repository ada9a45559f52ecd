// Element lists with their code index, bands and their stacking, the engine's error messages.
#include "templates/Bandes.h"
#include "templates/ChampDynamique.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The field comes back without an owner: the test that asks for it puts it in a list and later
// frees it through DetruireComposants or delete. Code is assigned directly, so nothing but the
// list decides how the field is indexed.
TCDyna *Champ(const QString &Code)
{
    auto *champ = new TCDyna;
    champ->Code = Code;
    return champ;
}

} // namespace

TEST(ListesTest, CodeIndexIgnoresCaseOnlyOnceIndexed)
{
    TListeComposants liste;
    TCDyna *nom = Champ(u"Nom"_s);
    TCDyna *autre = Champ(u"NOM"_s);
    auto *label = new TCLabel;
    liste.Ajoute(label);
    liste.Ajoute(nom);
    // "Nom" and "NOM" are one code once case is ignored. The lookup of "nom" below still returns
    // the first field added, so a later duplicate does not take over the entry.
    liste.Ajoute(autre);
    EXPECT_EQ(liste.NbComposants(), 3);
    EXPECT_EQ(liste.Champ(u"nom"_s), nom) << "indexed when added, found whatever the case";
    // Positions count from 1: label 1, nom 2, autre 3. -1 stands for an element the list does not
    // hold.
    EXPECT_EQ(liste.RechercherComposant(autre), 3);
    TCLabel ailleurs;
    EXPECT_EQ(liste.RechercherComposant(&ailleurs), -1);

    // A field put in without indexing is found only by its exact code, then by any case.
    TListeComposants brute;
    TCDyna *prenom = Champ(u"Prenom"_s);
    brute.Ajoute(new TCLabel);
    // Insere at 1 pushes the label to position 2 and, unlike Ajoute, leaves the code out of the
    // index.
    brute.Insere(1, prenom);
    EXPECT_EQ(brute.LComposant(1), prenom);
    EXPECT_EQ(brute.Champ(u"Prenom"_s), prenom);
    EXPECT_EQ(brute.Champ(QString(200, u'x')), nullptr) << "codes are cut to 128 characters";

    // Removing a field removes the index entry of its code, whichever field it points to.
    EXPECT_EQ(liste.Supprime(3), autre);
    // nom is still in the list at position 2, but the entry it shared with autre has gone, so the
    // lower-case spelling no longer reaches it.
    EXPECT_EQ(liste.Champ(u"nom"_s), nullptr);
    EXPECT_EQ(liste.Champ(u"Nom"_s), nom) << "found again by its exact code";
    liste.Echange(1, 2);
    EXPECT_EQ(liste.LComposant(1), nom);
    // After the removal two elements are left, so position 3 is out of range and throws instead of
    // returning null.
    EXPECT_THROW(liste.LComposant(3), EListError);
    // Supprime hands the element back without freeing it, so autre is deleted by hand;
    // DetruireComposants frees what is still in the lists.
    delete autre;
    liste.DetruireComposants();
    brute.DetruireComposants();
    EXPECT_EQ(liste.NbComposants(), 0);
}

TEST(ListesTest, CalculatedFieldsForgetTheirResults)
{
    TListeComposants liste;
    auto *calcul = new TCCalcul;
    liste.Ajoute(calcul);
    liste.InvaliderChampsdeCalcul();
    EXPECT_FALSE(calcul->ResultatValide());
    liste.DetruireComposants();
}

TEST(BandesTest, KindsAndHeights)
{
    TCBande bande;
    // The rectangle is left, top, right, bottom: a new band is 748 wide and 1078 high, and is a
    // page background until told otherwise.
    EXPECT_EQ(bande.BoundsRect(), (TRect{20, 20, 768, 1098}));
    EXPECT_EQ(bande.TypeBande(), TTypeBande::tbFDP);
    bande.SetTypeBande(TTypeBande::tbDetail);
    // Choosing the detail kind replaces the height of 1078 by that kind's own, 64. A height must
    // therefore be set after the kind, as with the 33 below, which the child and complementary
    // kinds leave alone.
    EXPECT_EQ(bande.Height, 64);
    bande.Height = 33;
    bande.SetTypeBande(TTypeBande::tbEnfant);
    EXPECT_EQ(bande.Height, 33);
    bande.SetTypeBande(TTypeBande::tbComplementaire);
    EXPECT_EQ(bande.Height, 33);
    bande.SetActive(true);
    EXPECT_TRUE(bande.Active());

    TCBande fond;
    fond.SetActive(true);
    EXPECT_FALSE(fond.Active()) << "the page background is never active";
    TCBande remplissage;
    remplissage.SetTypeBande(TTypeBande::tbHautDePage);
    // The kind alone would not prevent activation here; it is SurFeuilleModification that makes
    // SetActive(true) have no effect.
    remplissage.SurFeuilleModification = true;
    remplissage.SetActive(true);
    EXPECT_FALSE(remplissage.Active());

    TCRupture rupture;
    // A new break band holds the word RIEN as its field, not an empty string, so a test for
    // emptiness does not detect an unset break.
    EXPECT_EQ(rupture.Champ, u"RIEN"_s);
    EXPECT_EQ(rupture.Height, 96);
    EXPECT_FALSE(rupture.NouvellePage);
}

TEST(BandesTest, StackingAndMotherBands)
{
    TListeBandes bandes;
    EXPECT_EQ(bandes.DebutX(), 20);
    EXPECT_EQ(bandes.DebutY(), 20);
    auto *haut = new TCBande;
    haut->SetTypeBande(TTypeBande::tbHautDePage);
    haut->Width = 700;
    auto *detail = new TCBande;
    detail->SetTypeBande(TTypeBande::tbDetail);
    detail->Nom = u"Lignes"_s;
    detail->Left = 300;
    auto *bas = new TCBande;
    bas->SetTypeBande(TTypeBande::tbBasDePage);
    bandes.Ajoute(haut, true);
    bandes.Ajoute(bas, true);
    // Position decides the stacking, not the order of the calls: detail is added last but lands
    // between haut and bas.
    bandes.Insere(2, detail, true);
    // Each top is the bottom of the band above: 20 + 128 = 148, 148 + 64 = 212, 212 + 128 = 340.
    // Left and width follow the first band, so detail loses its Left of 300 and the right edges
    // all fall at 20 + 700 = 720.
    EXPECT_EQ(haut->BoundsRect(), (TRect{20, 20, 720, 148}));
    EXPECT_EQ(detail->BoundsRect(), (TRect{20, 148, 720, 212}));
    EXPECT_EQ(bas->BoundsRect(), (TRect{20, 212, 720, 340}));

    TListeComposants elements;
    auto *frontiere = new TCLabel;
    frontiere->Left = 20;
    // 148 is both the bottom of haut and the top of detail: a band includes its top edge and
    // excludes its bottom one.
    frontiere->Top = 148;
    auto *dehors = new TCLabel;
    dehors->Left = 720;
    dehors->Top = 30;
    auto *ancre = new TCLabel;
    // At 5000 the label is below the three bands; its title anchor, not its position, gives it to
    // the page header.
    ancre->Top = 5000;
    ancre->AncreStyle = TEltStyle::esTitre;
    elements.Ajoute(frontiere);
    elements.Ajoute(dehors);
    elements.Ajoute(ancre);
    bandes.TrouverComposantsEnfants(elements);
    EXPECT_EQ(frontiere->GetBandeMere(), detail) << "the boundary belongs to the lower band";
    EXPECT_EQ(dehors->GetBandeMere(), nullptr) << "right edges are outside";
    EXPECT_EQ(ancre->GetBandeMere(), haut);
    EXPECT_EQ(detail->ComposantsEnfants().NbComposants(), 1);

    EXPECT_EQ(bandes.RechercherBande(TTypeBande::tbDetail, 1), 2);
    // Starting from 3 or from 9 gives -1 alike: a number beyond the three bands is answered, not
    // thrown.
    EXPECT_EQ(bandes.RechercherBande(TTypeBande::tbDetail, 3), -1);
    EXPECT_EQ(bandes.RechercherBande(TTypeBande::tbDetail, 9), -1);
    EXPECT_EQ(bandes.TrouverBande(u"Lignes"_s), detail);
    // Band names are compared with their case, unlike the codes indexed by TListeComposants.
    EXPECT_EQ(bandes.TrouverBande(u"lignes"_s), nullptr);

    EXPECT_EQ(bandes.Supprime(1, true), haut);
    EXPECT_EQ(detail->Top, 148) << "the new band 1 stays where it is";
    // ancre is a child of haut and is freed through it, so this comes before haut itself is
    // deleted.
    haut->ComposantsEnfants().DetruireComposants();
    delete haut;
    // The list still points at ancre, already freed, so it is emptied without touching its
    // elements. dehors belongs to no band and is deleted by hand; frontiere remains a child of
    // detail.
    elements.ToutEffacer();
    delete dehors;
    bandes.DetruireComposants();
}

TEST(ErreursTest, MessagesOfEveryCode)
{
    // ceOk and ceRubriqueNonTrouvee have no text of their own and fall back on the general message
    // with their number, 0 and 7. The parameter X shows up just where the message has a place for
    // it.
    const QList<std::pair<TCodeErreur, QString>> cas = {
        {TCodeErreur::ceOk, u"Erreur du moteur d'édition MQT. Code n°0"_s},
        {TCodeErreur::ceMauvaisFormat, u"Format de fichier incorrect (X) !"_s},
        {TCodeErreur::ceOuvertureImpossible, u"Ouverture du fichier impossible (X) !"_s},
        {TCodeErreur::ceLectureImpossible, u"Lecture du fichier impossible (X) !"_s},
        {TCodeErreur::ceEcritureImpossible, u"Ecriture du fichier impossible (X) !"_s},
        {TCodeErreur::ceFichierEndommage, u"Fichier endommagé (X) !"_s},
        {TCodeErreur::ceGenerationImpossible, u"Génération de l'état impossible (X) !"_s},
        {TCodeErreur::ceRubriqueNonTrouvee, u"Erreur du moteur d'édition MQT. Code n°7"_s},
        {TCodeErreur::ceErreurCommentaires, u"Erreur de fichier de commentaires (X) !"_s},
        {TCodeErreur::ceErreurFormatCommentaires,
         u"Erreur le fichier doit comporter une zone de commentaires !"_s},
        {TCodeErreur::ceRienAImprimer, u"Erreur: rien à imprimer !"_s},
        {TCodeErreur::ceNumEtatIncorrect, u"Numéro d'état incorrect (X)"_s},
        {TCodeErreur::ceErreurFormatage, u"Erreur de formatage (X) !"_s},
        {TCodeErreur::ceErreurBDD, u"La source de donnée n'est pas spécifiée !"_s},
        {TCodeErreur::ceCompressionImpossible, u"Compression du fichier impossible (X)"_s},
        {TCodeErreur::ceDecompressionImpossible, u"Décompression du fichier impossible (X)"_s},
        {TCodeErreur::ceInteractionImpossible, u"Interaction impossible (X) !"_s},
        {TCodeErreur::ceQRNonMultiThread, u"La génération d'un état QR en multithread est impossible !"_s},
        {TCodeErreur::ceAutreErreur, u"Erreur du moteur d'impression (X) !"_s},
    };
    for (const auto &[code, message] : cas) {
        const EMoteurImpression e(code, u"X"_s);
        EXPECT_EQ(e.Message(), message);
        EXPECT_EQ(e.CodeErreur(), code);
    }
    // The parameter holds a format sequence of its own: "%s" must come out as written, not be
    // taken for another place to fill.
    EXPECT_EQ(EMoteurImpression(TCodeErreur::ceMauvaisFormat, u"100%s.mqt"_s).Message(),
              u"Format de fichier incorrect (100%s.mqt) !"_s);
    EXPECT_EQ(EMoteurImpression(TCodeErreur::ceAutreErreur, QString()).ClassName(), u"EMoteurImpression"_s);
}
