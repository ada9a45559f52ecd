/*
 * Exercises the readers that turn XML return reports into typed values and plain text, together
 * with the static lookups of TLectureNE. A typical test writes its XML into the fixture's
 * temporary directory, constructs a reader on that path, then checks accessors and the full
 * Serialize() text. The constructors do the reading, so the error tests only build a reader inside
 * a lambda and compare the message of the exception raised. Expected texts are matched character
 * for character, including the \r\n line ends and the labels whose value is empty.
 */
#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/QELException.h"
#include "dsn/retours/LectureNE_AA.h"
#include "dsn/retours/LectureNE_DSN.h"
#include "dsn/retours/LectureNE_OC.h"
#include "tests/dsn/FichierEssai.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class LecturesRetour : public ::testing::Test
{
protected:
    // Returns the path that the reader constructors take, so a call can stand directly as their
    // argument.
    QString Ecrire(const QString &nom, const QByteArray &contenu)
    {
        return EcrireFichierEssai(QDir(FDossier.path()), nom, contenu);
    }

    // The message of the exception the action raises (empty when it raises none).
    static QString Erreur(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const Exception &e) {
            // Only Exception is turned into text; another exception type passes through and
            // GoogleTest reports the test as failed.
            return e.Message();
        }
        // An accepted file gives an empty string, so comparing with a non-empty message also fails
        // when the reader raised nothing.
        return {};
    }

    // GoogleTest builds a new fixture for each test, so file names need to be distinct only within
    // one test; the directory and its files go away with the fixture.
    QTemporaryDir FDossier;
};

// Identified by its NIR with an empty NTT, the reverse of MARTIN in RetourDsn, so the two
// employees cover both identifiers. Must stay defined above RetourDsn, which concatenates it
// during static initialisation.
const QByteArray SalarieDupont = R"(<salarie><NIR>1850575123456</NIR><NTT/><nom_famille>DUPONT</nom_famille>
  <nom_usage/><prenoms>Jean</prenoms><matricule>12</matricule><taux_imposition_PAS>2.5</taux_imposition_PAS></salarie>)";

// The report mixes filled, empty and badly formed values on purpose. The two character references
// in the message give "Ã©", the UTF-8 bytes of "é" taken one by one, so the expected "Donnée"
// proves that the reader repairs it. The second contract's start date has four digits instead of
// fourteen.
const QByteArray RetourDsn = R"(<?xml version="1.0" encoding="UTF-8"?>
<crm identifiant="ID1" type="CCO">
 <envoi>
  <envoi_identification><idflux>F1</idflux><emetteur_siret>12345678900011</emetteur_siret></envoi_identification>
  <envoi_bilan><envoi_etat>OK</envoi_etat></envoi_bilan>
  <envoi_anomalie><description><code>E1</code><categorie>Bloquant</categorie><message>Envoi</message>
   <numero_ligne/><nombre/></description></envoi_anomalie>
 </envoi>
 <declaration>
  <declaration_identification><SIREN>123456789</SIREN></declaration_identification>
  <declaration_bilan><etat>ANO</etat>)" +
                             SalarieDupont + R"(</declaration_bilan>
  <declaration_anomalie><description><code>CSL 12</code><categorie>bloquant</categorie>
    <message>Donn&#xC3;&#xA9;e invalide</message><numero_ligne>12</numero_ligne><nombre>3</nombre></description>
   <environnement><salarie><NIR/><NTT>NTT9</NTT><nom_famille>MARTIN</nom_famille><nom_usage/><prenoms>Zoé</prenoms>
     <matricule/><taux_imposition_PAS/></salarie>
    <contrat><date_debut_contrat>20240131235959</date_debut_contrat><numero_contrat>C1</numero_contrat></contrat>
    <contrat><date_debut_contrat>2024</date_debut_contrat><numero_contrat>C2</numero_contrat></contrat>
   </environnement></declaration_anomalie>
 </declaration>
</crm>)";

} // namespace

TEST_F(LecturesRetour, TablesAndLookups)
{
    EXPECT_EQ(TLectureNE::Natures().size(), 59);
    EXPECT_EQ(TLectureNE::RecupererTypeCRNature(u"71"_s), tcrAA);
    EXPECT_EQ(TLectureNE::RecupererTypeCRNature(u"43"_s), tcrPDF);
    EXPECT_EQ(TLectureNE::RecupererTypeCRNature(u"51"_s), tcrOC);
    EXPECT_EQ(TLectureNE::RecupererTypeCRNature(u"75"_s), tcrAucun);
    EXPECT_EQ(TLectureNE::RecupererTypeCRNature(u" 71"_s), tcrAucun); // exact key only
    EXPECT_EQ(TLectureNE::RecupererLibelleNature(u"999"_s), u"Nature inconnue."_s);
    EXPECT_EQ(TLectureNE::RecupererLibOPSSelonNature(u"999"_s), u"Nature inconnue"_s);
    // A known nature without an organisation label gives an empty string, which differs from the
    // "Nature inconnue" returned for an unknown key.
    EXPECT_EQ(TLectureNE::RecupererLibOPSSelonNature(u"10"_s), QString());
    EXPECT_EQ(TLectureNE::RecupererLibelleNature(u"45"_s),
              u"Compte-rendu métier \"cinéma, spectacle, expatriés\""_s);

    // State keys are matched without regard to case, as "ano" here and "Ok" below show, whereas
    // nature codes need the exact key.
    const TEtatEnvoiDeclaration ano = TLectureNE::RecupererEtatEnvoi(u"ano"_s);
    EXPECT_EQ(ano.Libelle, u"Anomalie"_s);
    EXPECT_EQ(ano.Couleur, clYellow);
    EXPECT_EQ(TLectureNE::RecupererEtatEnvoi(u"Ok"_s).Couleur, clLime);
    // A null key still gives a usable result: empty texts and the neutral clBtnFace colour.
    const TEtatEnvoiDeclaration aucun = TLectureNE::RecupererEtatEnvoi(QString());
    EXPECT_TRUE(aucun.Cle.isEmpty() && aucun.Libelle.isEmpty());
    EXPECT_EQ(aucun.Couleur, clBtnFace);
}

TEST_F(LecturesRetour, DsnTimestamps)
{
    // Built with the same DateTimeToStr conversion rather than written out, so the test does not
    // depend on the display format.
    const QString attendu = Conversions::DateTimeToStr(
        DateSerial::Compose(DateSerial::EncodeDate(2024, 1, 31), DateSerial::EncodeTime(23, 59, 59, 0)));
    EXPECT_EQ(TLectureNE::FormatterDateDSN(u"20240131235959"_s), attendu);
    // In order: 30 February, 13 digits, 15 digits, a letter in the last place, hour 24 with minute
    // 60, 14 characters that include separators, and no text. Each gives an empty string, not an
    // exception.
    for (const QString &faux : {u"20240230120000"_s, u"2024013123595"_s, u"202401312359590"_s,
                                u"2024013123595x"_s, u"20240131246000"_s, u"2024-1-31 2359"_s, QString()})
        EXPECT_EQ(TLectureNE::FormatterDateDSN(faux), QString()) << faux.toStdString();
}

TEST_F(LecturesRetour, DsnReportText)
{
    TLectureNE_DSN lecteur(Ecrire(u"dsn.xml"_s, RetourDsn));
    EXPECT_EQ(lecteur.IdentifiantCRM(), u"ID1"_s);
    // The file holds "CCO": the type is lower-cased on reading, while the identifier keeps its
    // case.
    EXPECT_EQ(lecteur.TypeCRM(), u"cco"_s);
    // Stops the test here if either part is absent, since the following lines dereference both
    // pointers.
    ASSERT_TRUE(lecteur.InfosEnvoi() && lecteur.InfosDecla());
    EXPECT_EQ(lecteur.InfosEnvoi()->FIdFlux, u"F1"_s);
    EXPECT_EQ(lecteur.InfosEnvoi()->GetEtatEnvoi().Etat, Ok);
    EXPECT_EQ(lecteur.InfosDecla()->GetEtatDeclaration().Libelle, u"Anomalie"_s);
    // The file gives only a SIREN, so GetSIRET returns those nine digits alone.
    EXPECT_EQ(lecteur.InfosDecla()->GetSIRET(), u"123456789"_s);

    const QString date = TLectureNE::FormatterDateDSN(u"20240131235959"_s);
    // The order is the sending anomaly, the employee of the declaration's bilan, then the
    // declaration anomaly with its own employee and contracts. Empty numero_ligne and nombre drop
    // their suffixes from the E1 line, but an empty rate or an unreadable contract date keeps its
    // label with nothing after it.
    const QString attendu =
        u"\r\nAnomalie E1 (Non Bloquante) : \"Envoi\"\r\n"_s // "Bloquant" is not "bloquant"
        u"--Salarié 1850575123456 : DUPONT Jean - Taux : 2.5\r\n"_s
        u"\r\nAnomalie CSL 12 (Bloquante) : \"Donnée invalide\" à la ligne 12 (3 erreur(s) identique(s))\r\n"_s
        u"--Salarié NTT9 : MARTIN Zoé - Taux : \r\n"_s
        u"--Contrat numéro C1 à partir du "_s +
        date + u"\r\n--Contrat numéro C2 à partir du \r\n"_s;
    EXPECT_EQ(lecteur.Serialize(), attendu);
}

TEST_F(LecturesRetour, DsnReportWithOnlyASendingPart)
{
    TLectureNE_DSN lecteur(Ecrire(u"envoi.xml"_s, R"(<crm><envoi>
      <envoi_identification><idflux>F</idflux><emetteur_siret/></envoi_identification>
      <envoi_bilan><envoi_etat>KO</envoi_etat></envoi_bilan></envoi></crm>)"));
    // A part absent from the file is a null pointer, which callers must test before use.
    EXPECT_EQ(lecteur.InfosDecla(), nullptr);
    EXPECT_EQ(lecteur.InfosEnvoi()->GetEtatEnvoi().Etat, Ko);
    // The KO state alone writes nothing; without anomalies or employees the text stays empty.
    EXPECT_EQ(lecteur.Serialize(), QString());
}

TEST_F(LecturesRetour, AnomalyMessagesLoseNoCharacter)
{
    // The repair is applied only when it succeeds as a whole. For "€", the UTF-8 bytes E2 82 AC
    // read in Windows-1252 give "â‚¬"; turning these three characters back into bytes yields valid
    // UTF-8 again.
    const struct
    {
        QString lu, attendu;
    } cas[] = {
        {u"DonnÃ©e"_s, u"Donnée"_s}, // UTF-8 read again as ANSI: repaired
        {u"Donnée"_s, u"Donnée"_s},  // already right: a lone é is not UTF-8, kept
        {u"Montant en â‚¬"_s, u"Montant en €"_s},
        {u"Ωmega é"_s, u"Ωmega é"_s}, // a character outside the code page: kept as read
        {u"plain"_s, u"plain"_s},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TLectureNE_DSN::DecoderMessage(c.lu), c.attendu) << c.lu.toStdString();
}

TEST_F(LecturesRetour, ReadingErrors)
{
    const QString introuvable = FDossier.filePath(u"absent.xml"_s);
    // The braces matter: with parentheses, TLectureNE_DSN(introuvable); would declare a variable
    // named introuvable instead of building a reader from the path.
    EXPECT_EQ(Erreur([&] { TLectureNE_DSN{introuvable}; }),
              u"TLectureNE_DSN.Create() : Le chemin du fichier de compte rendu \"%1\" est incorrect !"_s.arg(
                  introuvable));
    const QString illisible =
        u"TLectureNE_OC.Create() : Le fichier XML n'est pas lisible ou est mal formaté !"_s;
    EXPECT_EQ(Erreur([&] { TLectureNE_OC{Ecrire(u"mal.xml"_s, "<a><b></a>")}; }), illisible);

    // A report naming an outside file through an entity is refused before anything is read; so is
    // an internal entity declaration (no DTD at all).
    const QString secret = Ecrire(u"secret.txt"_s, "SECRET");
    const QByteArray externe = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file://" +
                               secret.toUtf8() + "\">]><Retour IdEnvoi=\"&x;\"/>";
    EXPECT_EQ(Erreur([&] { TLectureNE_OC{Ecrire(u"externe.xml"_s, externe)}; }), illisible);
    // Fully expanded, b is only 4 x 8 = 32 characters, so the refusal comes from the declaration
    // itself and not from a size limit.
    const QByteArray rires =
        R"(<!DOCTYPE d [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]><Retour IdEnvoi="&b;"/>)";
    EXPECT_EQ(Erreur([&] { TLectureNE_OC{Ecrire(u"rires.xml"_s, rires)}; }), illisible);

    // The message names InterpreterXML, not Create: the file is well formed and the failure comes
    // while its content is being interpreted.
    const QString lecture =
        u"TLectureNE_DSN.InterpreterXML() : Erreur de lecture du fichier XML de retour !"_s;
    QByteArray sansNombre = RetourDsn;
    // Removes the element altogether. The sending anomaly's empty <nombre/> is accepted, so an
    // empty element is allowed but a missing one raises.
    sansNombre.replace("<nombre>3</nombre>", "");
    EXPECT_EQ(Erreur([&] { TLectureNE_DSN{Ecrire(u"sansnombre.xml"_s, sansNombre)}; }), lecture);
}

TEST_F(LecturesRetour, ComplementaryOrganismReport)
{
    // The first declaration fills every attribute that is printed, the second only CodeOC.
    // NbErreursSimilaires comes first in the XML yet last in the expected text: the output order
    // is the reader's own.
    const QString chemin = Ecrire(u"oc.xml"_s, R"(<Retour IdEnvoi="E7" TypCRM="CRM">
      <Declaration CodeOC="P0942" CodeDELEG="D1" NbSal="14" CodeRetourDecla="2" ComplementRetourDecla="C">
        <RetourMetier NbErreursSimilaires="4" CodeRetourMetier="R1" LibelCodeRetourMetier="Lib" DescriptionRetour="Desc"
          RubriqueBlocRetour="S21.G00.70.001" LibelRubBlocRetour="LR" ValeurRubriqueErreur="V" LibelValRubriqueErreur="LV"
          ValeurCorrigeeAjoutee="VC" LibelValCorrigeeAjoutee="LVC" DateEvt="01012024"/>
      </Declaration>
      <Declaration CodeOC="X"/></Retour>)");
    TLectureNE_OC lecteur(chemin);
    ASSERT_EQ(lecteur.NbDeclarations(), 2);
    EXPECT_EQ(lecteur.RecupererNoeudDeclaration(1).FCodeRetour, crdAcceptee); // missing attribute: 0
    // For the second declaration, missing text attributes leave bare labels, the missing return
    // code prints as 0, and no "Retour metier" block appears.
    EXPECT_EQ(
        lecteur.Serialize(),
        u"Id Flux : E7\r\nType de CRM : CRM\r\n"_s
        u"-- Declaration\r\nCode OC : P0942\r\nCode délégataire : D1\r\nNombre de salariés dans la déclaration : 14\r\n"_s
        u"CodeRetour : 2 - Declaration partiellement acceptée : présence d'éléments en anomalie non acceptés.\r\n"_s
        u"Complement de code retour : C\r\n"_s
        u"-- Retour metier\r\nCode retour : R1\r\nLibellé du code retour : Lib\r\nDescription du retour : Desc\r\n"_s
        u"Rubrique à l'origine du retour : S21.G00.70.001\r\nLibellé de cette rubrique : LR\r\n"_s
        u"Valeur de cette rubrique : V\r\nLibellé de la valeur : LV\r\nValeur corrigée ou attendue : VC\r\n"_s
        u"Libellé de la valeur corrigée : LVC\r\nDate : 01012024\r\nNombre d'erreurs similaires : 4\r\n"_s
        u"-- Declaration\r\nCode OC : X\r\nCode délégataire : \r\nNombre de salariés dans la déclaration : \r\n"_s
        u"CodeRetour : 0 - Acceptée.\r\nComplement de code retour : \r\n"_s);

    // A missing number is tolerated, but one that is present must be a whole number: "deux" and
    // "1.5" both make the construction fail.
    for (const QByteArray &mauvais :
         {QByteArray(R"(<R><Declaration CodeRetourDecla="deux"/></R>)"),
          QByteArray(R"(<R><Declaration><RetourMetier NbErreursSimilaires="1.5"/></Declaration></R>)")})
        EXPECT_EQ(Erreur([&] { TLectureNE_OC{Ecrire(u"mauvais.xml"_s, mauvais)}; }),
                  u"TLectureNE_OC.InterpreterXML() : Erreur de lecture du fichier XML de retour !"_s);
}

namespace {

// Builds the detail document of one CRE. Both arguments are inserted without escaping, which lets
// a test pass an entity reference or a word in place of an amount. The fixed amounts mix "10.5"
// with "1 000,25" to cover both decimal signs and a thousands space.
QByteArray Cre(const QByteArray &contrat, const QByteArray &montant)
{
    return "<cre><creDsn><mtTotalAgirc>10.5</mtTotalAgirc><mtTotalArrco>1 000,25</mtTotalArrco>"
           "<nombreIndividusDeclares>3</nombreIndividusDeclares></creDsn>"
           "<contrats><contrat><codeStatutCategoriel>" +
           contrat +
           "</codeStatutCategoriel><libelleStatutCategoriel>Cadre é€</libelleStatutCategoriel>"
           "<nombreContratTravail>2</nombreContratTravail></contrat></contrats>"
           "<paiementsDeclare><paiementDeclare><identifiantEntiteAffectationOperation>ENT</"
           "identifiantEntiteAffectationOperation>"
           "<libelleIBAN>FR76</libelleIBAN><libelleGPS>GPS</libelleGPS><siretPayer>SIRET</siretPayer>"
           "<idOrganismeProtectionSociale>ORG</idOrganismeProtectionSociale><libelleBIC>BIC</libelleBIC>"
           "<modePaiement>05</modePaiement><datePaiement>15/02/2024</datePaiement><montantVersement>" +
           montant +
           "</montantVersement><dateFinPeriodeRattachement>31/01/2024</dateFinPeriodeRattachement>"
           "<dateDebutPeriodeRattachement>01/01/2024</dateDebutPeriodeRattachement></paiementDeclare></"
           "paiementsDeclare>"
           "<editiquesGPS><editiqueGPS><adresseMail>m@x.fr</adresseMail><adresseTelephonique>01</"
           "adresseTelephonique>"
           "<codeGPS>G</codeGPS><libelleFPS>L</libelleFPS><siteInternet>w</siteInternet></editiqueGPS></"
           "editiquesGPS></cre>";
}

// The CDATA section makes the detail plain text for the envelope's parser. Broken XML or a DOCTYPE
// inside it therefore leaves the envelope well formed and comes to light only when the detail is
// parsed on its own. The content must not contain "]]>", which would end the section early.
QByteArray Crm(const QByteArray &type, const QByteArray &contenu)
{
    return "<crm><crmMetaDonnees><codeTypeCRM>" + type +
           "</codeTypeCRM></crmMetaDonnees><crmContenu><contenu><![CDATA[" + contenu +
           "]]></contenu></crmContenu></crm>";
}

// Keeps the order of the list, on which RecupererListeCRM(0) and the expected text rely.
QByteArray Enveloppes(const QList<QByteArray> &crms)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retours>";
    for (const QByteArray &crm : crms)
        xml += "<enveloppe><enveloppeContenu>" + crm + "</enveloppeContenu></enveloppe>";
    return xml + "</retours>";
}

} // namespace

TEST_F(LecturesRetour, AgircArrcoEnvelope)
{
    TLectureNE_AA lecteur(Ecrire(u"aa.xml"_s, Enveloppes({Crm("CRE", Cre("01", "1234.5")), Crm("AUTRE", ""),
                                                          Crm("CRE", Cre("02", "7"))})));
    // Three envelopes give two entries, because the "AUTRE" type is passed over without an error.
    ASSERT_EQ(lecteur.NbCRM(), 2);
    EXPECT_FALSE(lecteur.PresenceRetourNOT());
    const TLectureNE_AA_CRE &cre = lecteur.RecupererListeCRM(0);
    EXPECT_TRUE(cre.PresenceInfosDSN());
    EXPECT_EQ(cre.MontantTotalArrco(), Currency::FromString(u"1000,25"_s));
    EXPECT_EQ(cre.NbSalariesDeclares(), 3);
    // Shared by both payments, since Cre varies only the contract code and the amount.
    const QString suite =
        u" du 15/02/2024 (période du 01/01/2024 au 31/01/2024)\r\nPour ORG - GPS - ENT (BIC, FR76)\r\n"_s
        u"Par 05\r\nDe SIRET\r\n-Editique : m@x.fr - 01 - G - L - w\r\n"_s;
    // Amounts are printed with a decimal comma and no padding: "1234.5" becomes 1234,5 and "7"
    // stays 7.
    EXPECT_EQ(lecteur.Serialize(),
              u"-Contrat: 01 : Cadre é€. Nombre de contrats : 2\r\n-Paiement de 1234,5€"_s + suite +
                  u"-Contrat: 02 : Cadre é€. Nombre de contrats : 2\r\n-Paiement de 7€"_s + suite);

    // A NOT return only raises its flag: it adds no text, and its empty content causes no error.
    TLectureNE_AA notSeul(Ecrire(u"not.xml"_s, Enveloppes({Crm("NOT", "")})));
    EXPECT_TRUE(notSeul.PresenceRetourNOT());
    EXPECT_EQ(notSeul.Serialize(), QString());

    const QString lecture =
        u"TLectureNE_AA.InterpreterXML() : Erreur de lecture du fichier XML de retour !"_s;
    // Both tags are renamed so that the detail stays well formed and lacks nothing but its
    // contrats section.
    QByteArray sansContrats = Cre("01", "1");
    sansContrats.replace("<contrats>", "<x>").replace("</contrats>", "</x>");
    const QByteArray avecDtd =
        "<!DOCTYPE cre [<!ENTITY e SYSTEM \"http://127.0.0.1:9/x\">]>" + Cre("&e;", "1");
    // The four details are a missing section, an amount that is not a number, a DTD and an
    // unclosed root. All end in the InterpreterXML message, even the last two, because the
    // envelope itself was read without trouble.
    for (const QByteArray &detail : {sansContrats, Cre("01", "douze"), avecDtd, QByteArray("<cre>")})
        EXPECT_EQ(Erreur([&] { TLectureNE_AA{Ecrire(u"aa.xml"_s, Enveloppes({Crm("CRE", detail)}))}; }),
                  lecture)
            << detail.toStdString();
}
