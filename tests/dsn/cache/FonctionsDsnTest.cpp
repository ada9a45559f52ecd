/*
 * Checks the helpers that read DSN rubrics, codes, labels, periods and identifiers, and the object
 * that edits a fund membership through the cache. The fixture stores a small set of norm data in
 * an in-memory service, and the helpers reach it through a cache that owns that service. Data must
 * be stored before the cache first reads its list, or the list must be dropped, as the stoppage
 * test does. The service also counts saves, which shows what an edit really wrote.
 */
#include "dsn/cache/FonctionsDsn.h"
#include "dsn/cache/BindableDeclCtCaisse.h"

#include "base/DateSerial.h"
#include "bridge/service/ServiceQelPaieMemoire.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace FonctionsDsn;

namespace {

// The in-memory service counting the saves of funds and memberships.
class ServiceCompteur : public TServiceQelPaieMemoire
{
public:
    // Counts the call, then lets the in-memory service do the save, so the count includes writes
    // that change nothing.
    void SauverDeclarationCaisse(const TDeclarationCaisse &D) override
    {
        ++SauvegardesCaisse;
        TServiceQelPaieMemoire::SauverDeclarationCaisse(D);
    }
    void SauverDeclarationContratCaisse(const TDeclarationContratCaisse &D) override
    {
        ++SauvegardesAdhesion;
        TServiceQelPaieMemoire::SauverDeclarationContratCaisse(D);
    }
    int SauvegardesCaisse = 0;
    int SauvegardesAdhesion = 0;
};

// A cache over norm data of two rubrics: the declaration type (listed, phase 3) and the nature.
class FonctionsDsnTest : public ::testing::Test
{
protected:
    FonctionsDsnTest()
    {
        Controle(u"S20.G00.05.002"_s, 3);
        Controle(u"S20.G00.05.001"_s, 3);
        Controle(u"S20.G00.05.008"_s, 3);
        Valeur(u"S20.G00.05.002"_s, u"01"_s, u"Normale"_s);
        Valeur(u"S20.G00.05.002"_s, u"02"_s, u"Normale sans individu ni salarié"_s);
        Valeur(u"S20.G00.05.001"_s, u"02"_s, u"Signalement"_s);
        Valeur(u"S20.G00.05.001"_s, u"04"_s, u"Arrêt"_s);
        Valeur(u"S20.G00.05.008"_s, u"01"_s, u"Champ"_s);
    }
    // The segment also serves as the control's datatype. That is the link to the values: Valeur
    // stores its entries under the same text, so looking up a segment leads to its list.
    void Controle(const QString &Segment, int Phase)
    {
        TDsnControle c;
        c.SetSegment(Segment);
        c.SetPhase(Phase);
        c.SetDatatype(Segment);
        service->Stocker(c);
    }
    void Valeur(const QString &Datatype, const QString &V, const QString &Lib)
    {
        TListeDsn l;
        l.SetDatatype(Datatype);
        l.SetValeur(V);
        l.SetLib(Lib);
        l.SetPhase(3);
        service->Stocker(l);
    }
    // Stored before it is returned, because callers use its Id to attach stoppages and funds. The
    // fraction 11 shows as "[1/1]" in a label, and February 2024 gives a month of 29 days.
    TDsnDossier Dsn(const QString &Nature, int Phase = 3)
    {
        TDsnDossier d;
        d.SetNature(Nature);
        d.SetTypeDsn(u"01"_s);
        d.SetChamp(u"01"_s);
        d.SetFraction(11);
        d.SetPhase(Phase);
        d.SetDateMois(DateSerial::EncodeDate(2024, 2, 1));
        service->Stocker(d);
        return d;
    }

    // The cache takes ownership of the service, so the fixture does not delete it. The service
    // must stay declared first, since the cache is initialised with it.
    ServiceCompteur *service = new ServiceCompteur();
    TCacheQelPaie cache{service, true};
};

} // namespace

TEST(RubriqueDsn, AcceptsTheFourLevelsOnly)
{
    for (const char *code : {"S21", "S21.G00", "S21.G00.40", "S21.G00.40.001", "s21.g00.40.001"})
        EXPECT_NO_THROW(TRubriqueDsn(QString::fromLatin1(code))) << code;
    // Each level has a fixed number of digits, so one too few or too many is refused. The codes
    // ending in a newline guard against a pattern closed by "$", which can match before a final
    // newline.
    for (const char *code :
         {"S21.G00.4", "S21.G00.40.01", "S21.G00.40.0011", "X21", "", "S21\n", "S21.G00.40.001\n"})
        EXPECT_THROW(TRubriqueDsn(QString::fromLatin1(code)), EArgumentException) << code;
    try {
        TRubriqueDsn(u"S2"_s);
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"\"S2\" n'est pas une rubrique DSN correcte."_s);
    }
    // Comparison ignores case, but the text is kept as given: Groupe() returns the lower-case
    // "s21.g00".
    const TRubriqueDsn r(u"s21.g00.40.001"_s);
    EXPECT_EQ(TRubriqueDsn(u"S21.G00.40.001"_s).Bloc(), u"S21.G00.40"_s);
    EXPECT_EQ(r.Groupe(), u"s21.g00"_s);
    EXPECT_TRUE(r == TRubriqueDsn(u"S21.G00.40.001"_s));
    EXPECT_TRUE(r == u"S21.G00.40.001"_s);
}

TEST(RubriqueDsn, NaturesAndTypesReadTheirExactCodes)
{
    EXPECT_EQ(StringToNatureDsn(u"08"_s), nd08);
    EXPECT_EQ(NatureDsnToString(nd04), u"04"_s);
    // Codes are matched exactly: "1" is not completed to "01" and " 01" is not trimmed.
    for (const QString &faux : {u"03"_s, u"1"_s, u" 01"_s})
        EXPECT_THROW(StringToNatureDsn(faux), Exception) << faux.toStdString();
    EXPECT_EQ(StringToTypeDsn(u"05"_s), td05);
    EXPECT_THROW(StringToTypeDsn(u"06"_s), Exception);
}

TEST(RubriqueDsn, TechnicalDocumentOfAPhase)
{
    QString options;
    // The arguments are the page, then the phase. With 0 for both, the general document is
    // returned and the options stay empty; page 12 of phase 3 selects that phase's document and
    // puts the page into the options.
    EXPECT_TRUE(DocumentCdcDsn(0, 0, options).endsWith(u"/cdcDsn.pdf"_s));
    EXPECT_TRUE(options.isEmpty());
    EXPECT_TRUE(DocumentCdcDsn(12, 3, options).endsWith(u"/cdcDsnP3.pdf"_s));
    EXPECT_EQ(options, u"Page=12&zoom=72=OpenActions"_s);
}

TEST(RubriqueDsn, FrenchCountryCodes)
{
    // An empty code counts as France and case is ignored, but spaces are not trimmed: "FR " is
    // refused.
    for (const QString &code : {QString(), u"fr"_s, u"MC"_s, u"NC"_s})
        EXPECT_TRUE(EstCodePaysFrance(code)) << code.toStdString();
    for (const QString &code : {u"BE"_s, u"FR "_s})
        EXPECT_FALSE(EstCodePaysFrance(code)) << code.toStdString();
}

TEST_F(FonctionsDsnTest, LabelsOfValuesAndDeclarations)
{
    // The boolean puts the code before the label, and the last argument is the maximum length, 0
    // meaning no limit.
    EXPECT_EQ(LibelleDsnSegment(cache, u"S20.G00.05.002"_s, u"01"_s, 3, true, 0), u"01 - Normale"_s);
    EXPECT_EQ(LibelleDsnSegment(cache, u"S20.G00.05.002"_s, u"01"_s, 3, false, 0), u"Normale"_s);
    EXPECT_EQ(LibelleDsnSegment(cache, u"S20.G00.05.002"_s, QString(), 3, true, 0), QString());
    EXPECT_EQ(LibelleDsnSegment(cache, u"S20.G00.05.002"_s, u"09"_s, 3, true, 0),
              u"09 - Valeur DSN incorrecte"_s);
    // An unknown segment is reported even when the value is empty, whereas an empty value of a
    // known segment gives an empty label. Nothing stands before the dash because there is no value
    // to show.
    EXPECT_EQ(LibelleDsnSegment(cache, u"S99.G00.05.002"_s, QString(), 3, true, 0),
              u" - Segment non trouvé (S99.G00.05.002)"_s);
    // The limit includes the three dots, so at most seven characters of the label remain out of
    // ten.
    const QString court = LibelleDsnSegment(cache, u"S20.G00.05.002"_s, u"02"_s, 3, false, 10);
    EXPECT_LE(court.size(), 10);
    EXPECT_TRUE(court.endsWith(u"..."_s));

    EXPECT_EQ(LibelleDsn(cache, Dsn(u"01"_s)), u"01 - Normale - 01 - Champ [1/1]"_s);
    EXPECT_TRUE(LibelleDsn(cache, Dsn(u"01"_s, 2)).endsWith(u" (Phase 2)"_s));
    // For nature 02 the period is the whole month, from 1 to 29 February 2024, and the label ends
    // with the period's last day instead of the fraction.
    const TDsnDossier signalement = Dsn(u"02"_s);
    const TPeriodeDates periode = PeriodeDsn(cache, signalement);
    EXPECT_EQ(periode.Debut, DateSerial::EncodeDate(2024, 2, 1));
    EXPECT_EQ(periode.Fin, DateSerial::EncodeDate(2024, 2, 29));
    EXPECT_EQ(LibelleDsn(cache, signalement), u"01 - Normale - 02 - Signalement - 29/02/2024"_s);

    // The filter lists the wanted codes in double quotes; an empty filter keeps both values. A
    // phase with no value gives an empty list, but an unknown segment throws.
    EXPECT_EQ(StringListeValeurDSN(cache, u"S20.G00.05.002"_s, 3, u"\"02\""_s),
              QStringList{u"02=Normale sans individu ni salarié"_s});
    EXPECT_EQ(StringListeValeurDSN(cache, u"S20.G00.05.002"_s, 3, QString()).size(), 2);
    EXPECT_TRUE(StringListeValeurDSN(cache, u"S20.G00.05.002"_s, 2, QString()).isEmpty());
    EXPECT_THROW(StringListeValeurDSN(cache, u"S99.G00.05.002"_s, 3, QString()), Exception);
}

TEST_F(FonctionsDsnTest, AStoppageDeclarationWithoutStoppageHasNoPeriod)
{
    const TDsnDossier arret = Dsn(u"04"_s);
    try {
        PeriodeDsn(cache, arret);
        // Reached if no exception was thrown, so a period returned without a stoppage fails the
        // test.
        ADD_FAILURE() << "a stoppage declaration without stoppage has no period";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"aucun arrêt déclaré"_s)) << e.Message().toStdString();
    }
    TDeclarationArretTravail at;
    at.SetDsnId(arret.Id());
    at.SetDateDjtp(DateSerial::EncodeDate(2024, 2, 12));
    service->Stocker(at);
    // The first call has already cached this declaration's empty list of stoppages. Without this
    // drop, the stoppage just stored would not be seen and the period would still be refused.
    cache.InvaliderCache(tncDossier);
    EXPECT_EQ(PeriodeDsn(cache, arret).Fin, DateSerial::EncodeDate(2024, 2, 12));
    EXPECT_THROW(PeriodeDsn(cache, Dsn(u"06"_s)), Exception);
}

TEST_F(FonctionsDsnTest, TechnicalIdentifiersTakeTheFirstFreeNumber)
{
    EXPECT_EQ(IdentifiantTechniqueAdhesion(cache, Dsn(u"01"_s).Id()), u"1"_s);
    // A gap is not filled: with 1 and 3 taken the answer is 4, not 2. With 1 and 2 taken it is 3.
    const struct
    {
        QStringList Pris;
        QString Attendu;
    } cas[] = {{{u"1"_s, u"3"_s}, u"4"_s}, {{u"1"_s, u"2"_s}, u"3"_s}};
    for (const auto &c : cas) {
        // Each case uses a new declaration, because the cache keeps its lists per declaration and
        // would serve those of the previous case.
        const TDsnDossier d = Dsn(u"01"_s);
        TDeclarationCaisse complementaire, autre;
        complementaire.SetDsnId(d.Id());
        complementaire.SetTypeCaisseStr(u"09"_s);
        service->Stocker(complementaire);
        autre.SetDsnId(d.Id());
        autre.SetTypeCaisseStr(u"01"_s);
        service->Stocker(autre);
        for (const QString &idTech : c.Pris) {
            TDeclarationContratCaisse dcc;
            dcc.SetDeclarationCaisseId(complementaire.Id());
            dcc.SetIdTech(idTech);
            service->Stocker(dcc);
        }
        // A membership of another kind of fund does not count.
        TDeclarationContratCaisse horsComplementaire;
        horsComplementaire.SetDeclarationCaisseId(autre.Id());
        horsComplementaire.SetIdTech(u"7"_s);
        service->Stocker(horsComplementaire);
        EXPECT_EQ(IdentifiantTechniqueAdhesion(cache, d.Id()), c.Attendu);
    }
}

TEST(FonctionsDsn, TheLastLinkedDeclarationStopsOnACycle)
{
    TQelListe<TDsnDossier> liste(true);
    for (int i = 1; i <= 3; ++i) {
        auto d = std::make_unique<TDsnDossier>();
        d->SetId(i);
        // Each declaration names the one before it: 2 names 1, 3 names 2, and 1 names none with 0.
        // The search goes the other way, from a declaration to the one that names it, so starting
        // at 1 it passes 2 and ends at 3.
        d->SetDsnLieeId(i - 1);
        liste.Add(d.release());
    }
    EXPECT_EQ(TrouverDerniereDeclLiee(liste[0], liste), liste[2]);
    EXPECT_EQ(TrouverDerniereDeclLiee(liste[2], liste), liste[2]);
    EXPECT_EQ(TrouverDerniereDeclLiee(nullptr, liste), nullptr);
    // Now 3 leads back to 1. The search must stop before returning to its start, so the answer is
    // still 3 and the loop ends.
    liste[0]->SetDsnLieeId(3); // 1 <- 2 <- 3 <- 1
    EXPECT_EQ(TrouverDerniereDeclLiee(liste[0], liste), liste[2]);
}

TEST_F(FonctionsDsnTest, AFundMembershipSavesOnlyWhatAWriteChanged)
{
    const TDsnDossier d = Dsn(u"01"_s);
    TDeclarationCaisse caisse;
    caisse.SetDsnId(d.Id());
    caisse.SetLibelle(u"AGIRC"_s);
    caisse.SetTypeCaisseStr(u"09"_s);
    service->Stocker(caisse);
    TDeclarationContratCaisse dcc;
    dcc.SetDeclarationCaisseId(caisse.Id());
    dcc.SetReference(u"R1"_s);
    service->Stocker(dcc);
    // The membership belongs to the cache's list, and lien edits that object in place. The fund
    // and the membership are stored beforehand so that this first read finds them.
    TDeclarationContratCaisse *adhesion = cache.GetDeclarationsContratsCaisses(d.Id())->Items(0);
    TBindableDeclCtCaisse lien(&cache, adhesion, d.Id());
    ASSERT_NE(lien.DeclCaisse(), nullptr);
    EXPECT_EQ(lien.Libelle(), u"AGIRC"_s);
    EXPECT_EQ(int(lien.GetTypeCaisse()), 9);

    // Writing the value already there must not cause a save.
    lien.SetLibelle(u"AGIRC"_s);
    EXPECT_EQ(service->SauvegardesCaisse + service->SauvegardesAdhesion, 0);
    // The reference belongs to the membership and the label to the fund, so each write raises one
    // counter and leaves the other as it was.
    lien.SetReference(u"R2"_s);
    EXPECT_EQ(service->SauvegardesAdhesion, 1);
    EXPECT_EQ(service->SauvegardesCaisse, 0);
    lien.SetLibelle(u"AGIRC-ARRCO"_s);
    EXPECT_EQ(service->SauvegardesCaisse, 1);
    EXPECT_EQ(service->SauvegardesAdhesion, 1);
    // A fund left modified by someone else goes with the next write.
    lien.DeclCaisse()->SetOpsId(u"X"_s);
    lien.SetPersonnelCouvert(u"01"_s);
    EXPECT_EQ(service->SauvegardesCaisse, 2);
    // Saving also clears the modified mark, otherwise the fund would be saved again with each
    // later write.
    EXPECT_FALSE(lien.DeclCaisse()->EstModifie());
}
