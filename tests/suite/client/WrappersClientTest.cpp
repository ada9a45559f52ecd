/*
 * Runs the client wrappers against a test base, as the programs that use them would: settings and
 * rows are put in through an administration connection, a wrapper signs in as collaborator A, and
 * the outcome is read from the wrapper or straight from the tables. The fixture's data give A the
 * dossiers D1 and D3 but not D2, which the tests of rights rely on. Refusals take several forms:
 * false, an empty result with a reason in MessageErreur, or an exception. The last groups cover
 * the trace file, dossier filters and the sign-ins reserved for the system account.
 */
#include "base/QELException.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "bridge/client/wrappers/AvancementVeyClientBase.h"
#include "bridge/client/wrappers/DialogueVeyClientGed.h"
#include "bridge/client/wrappers/QELCorvaneBase.h"
#include "bridge/client/wrappers/QELERPBase.h"
#include "bridge/client/wrappers/QELOutilsBase.h"
#include "bridge/client/wrappers/QELZendeskBase.h"
#include "tests/suite/client/BaseClientEssai.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QUrlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

// Each helper opens an administration connection of its own for one statement, apart from the
// wrapper under test, so what it writes or reads does not pass through the code being checked.
class WrappersClientTest : public AvecAssemblyClient
{
protected:
    void Executer(const QString &Sql)
    {
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        // The statements name their tables without a base, so the base has to be selected first.
        admin.Connexion().ChangerBase(FBase.Nom());
        admin.Connexion().Executer(Sql);
    }
    void Adresse(const QString &Cle, const QString &Valeur)
    {
        TAdministrationClient(FCompte, FServeur, FBase.Nom()).DefinirAdresse(Cle, Valeur);
    }
    // Each row comes back as one text with its columns joined by '|', for example "202601|3|0".
    QStringList Lignes(const QString &Sql)
    {
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        admin.Connexion().ChangerBase(FBase.Nom());
        return LignesSql(admin.Connexion(), Sql);
    }
};

QUrlQuery Requete(const QString &Adresse)
{
    return QUrlQuery(QUrl(Adresse));
}

} // namespace

TEST_F(WrappersClientTest, SessionsDeLaPlateformeEtFormulaireDeSupport)
{
    // Both addresses and A's e-mail are in place before the sign-in; the e-mail is what
    // GenereSessionUser looks for further down.
    Adresse(u"CORVANE"_s, u"https://portail.example/session"_s);
    Adresse(u"ZENDESK"_s, u"https://support.example/formulaire"_s);
    Executer(u"UPDATE COLLABORATEUR SET COL_EMAIL = 'anne@cabinet.example' WHERE COL_CODE = 'A'"_s);
    TVeyClientSuperviseur frontal;
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    ASSERT_TRUE(frontal.ConnecterCorvane());
    TQELCorvaneBase &corvane = *frontal.ConnexionCorvane();

    const QString session = corvane.GenereSessionCollab(u"A"_s);
    EXPECT_TRUE(session.startsWith(u"https://portail.example/session?"_s)) << session.toStdString();
    const QString uuid = Requete(session).queryItemValue(u"UUID"_s);
    // fromString gives a null UUID for a malformed text, so this checks the form as well as the
    // presence.
    EXPECT_FALSE(QUuid::fromString(uuid).isNull());
    EXPECT_EQ(Requete(session).queryItemValue(u"COLLAB"_s), u"A"_s);
    EXPECT_NE(Requete(corvane.GenereSessionCollab(u"A"_s)).queryItemValue(u"UUID"_s),
              uuid); // a new one each time

    // Variables travel encoded; the session's own parameters cannot be replaced.
    EXPECT_TRUE(corvane.AjouteVariableSession(u"ETAB"_s, u"12&UUID=0"_s));
    EXPECT_FALSE(corvane.AjouteVariableSession(u"UUID"_s, u"0"_s));
    const QString dossier = corvane.GenereSessionDossier(u"D1"_s);
    // Without encoding, the '&' in the value would cut ETAB at "12" and add a second UUID
    // parameter; it must come back whole, with one UUID in the address.
    EXPECT_EQ(Requete(dossier).queryItemValue(u"ETAB"_s, QUrl::FullyDecoded), u"12&UUID=0"_s);
    EXPECT_EQ(Requete(dossier).allQueryItemValues(u"UUID"_s).size(), 1);
    EXPECT_EQ(Requete(dossier).queryItemValue(u"DOSSIER"_s), u"D1"_s);
    EXPECT_TRUE(corvane.SupprimeVariablesSession());
    // Variables stay with the wrapper from one session to the next until they are removed.
    EXPECT_FALSE(Requete(corvane.GenereSessionDossier(u"D1"_s)).hasQueryItem(u"ETAB"_s));
    EXPECT_FALSE(
        Requete(corvane.GenereSessionUser(u"ANNE@cabinet.example"_s)).queryItemValue(u"UUID"_s).isEmpty());

    // Only the signed-in collaborator, its address and the dossiers its rights give have sessions.
    for (const QString &refus : {corvane.GenereSessionCollab(u"B"_s), corvane.GenereSessionDossier(u"D2"_s),
                                 corvane.GenereSessionUser(u"autre@example.org"_s)})
        EXPECT_TRUE(refus.isEmpty());
    // The dossier is refused when it is chosen, not only when a session is asked for it.
    EXPECT_FALSE(corvane.SetCodeDossier(u"D2"_s));
    EXPECT_FALSE(corvane.MessageErreur().isEmpty());

    TQELZendeskBase zendesk;
    EXPECT_TRUE(zendesk.RecupererUrlFormulaire(4, u"1.0"_s, u"s"_s, u"d"_s).isEmpty()); // not signed in
    // A second wrapper signs in with the password that the first one gives out.
    ASSERT_TRUE(zendesk.Connecter(u"A"_s, frontal.MotDePasse(), FServeur, FBase.Nom()));
    // The subject and the description hold '&', '=', a space and an accent, all of which must
    // survive the query string.
    const QString formulaire = zendesk.RecupererUrlFormulaire(4, u"5.2"_s, u"Sujet é"_s, u"a & b=c"_s);
    EXPECT_EQ(Requete(formulaire).queryItemValue(u"logiciel"_s), u"4"_s);
    EXPECT_EQ(Requete(formulaire).queryItemValue(u"sujet"_s, QUrl::FullyDecoded), u"Sujet é"_s);
    EXPECT_EQ(Requete(formulaire).queryItemValue(u"description"_s, QUrl::FullyDecoded), u"a & b=c"_s);

    // Without the setting there is no address, and the reason says which setting.
    Adresse(u"ZENDESK"_s, u"javascript:alert(1)"_s);
    // The setting is present but is no web address, and it is treated as if there were none.
    EXPECT_TRUE(zendesk.RecupererUrlFormulaire(4, u"5.2"_s, u"s"_s, u"d"_s).isEmpty());
    EXPECT_TRUE(zendesk.MessageErreur().contains(u"ZENDESK"_s));
}

TEST_F(WrappersClientTest, ServiceDeConnexionListesEtParametres)
{
    TVeyClientSuperviseur frontal;
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    TIConnexionBase &cnx = *frontal.ConnexionVey();
    // Only level 2 gets a term; the other levels then show their code, which is the fallback for a
    // level without one.
    Executer(u"INSERT INTO TERMINOLOGIE (TER_CODE, TER_SINGULIER, TER_PLURIEL) VALUES ('COLLAB_N2', 'Chef', "
             "'Chefs')"_s);
    // The old entry must disappear: this call replaces the list, whereas
    // RecupererCollaborateursParSocGIEtNiveau adds to the one it is given.
    QStringList liste{u"ancienne"_s};
    cnx.RecupererTerminologieCollaborateur(liste);
    EXPECT_EQ(liste, (QStringList{u"Aucune sélection"_s, u"COLLAB_N1"_s, u"Chef"_s, u"COLLAB_N3"_s,
                                  u"COLLAB_N4"_s}));
    // Without a collaborator only the entry for all cabinets is listed.
    cnx.RecupererCabinetsRattacherCollaborateur({}, liste);
    EXPECT_EQ(liste, QStringList{u"Tous les cabinets rattachés"_s});
    cnx.RecupererCabinetsRattacherCollaborateur(u"A"_s, liste);
    EXPECT_EQ(liste, (QStringList{u"Tous les cabinets rattachés"_s, u"C1-Cabinet C1"_s, u"C2-Cabinet C2"_s}));

    // D2 exists, but A has no right to it: the answer is an empty record with a null Societe and
    // not an exception, so callers must test Code before using it.
    const TypeIDossier inconnu = cnx.GetDossier(u"D2"_s);
    EXPECT_TRUE(inconnu.Code.isEmpty());
    EXPECT_EQ(inconnu.Societe, nullptr);
    const TypeIDossier d1 = cnx.GetDossier(u"D1"_s);
    EXPECT_EQ(d1.Nom, u"Boulangerie"_s);
    ASSERT_NE(d1.Societe, nullptr);
    EXPECT_EQ(cnx.RecupererDossierParSIRET(u"12345678900011"_s).Code, u"D1"_s);
    EXPECT_EQ(cnx.CodesDossiersAutorises().size(), 2);

    // Product codes outside 1 to 12 are refused before the call, except for the parameter setter.
    EXPECT_THROW(cnx.RecupererVersionProduit(13), ERangeError);
    // 13 above and 0 here are the first values outside each end of the range.
    EXPECT_THROW(cnx.RecupererParmetres(0, u"X"_s), ERangeError);
    // The installation's settings take the administration right.
    TAdministrationClient(FCompte, FServeur, FBase.Nom()).DonnerDroitAdministration(u"A"_s);
    cnx.ModifierParametres(0, u"X"_s, u"zéro"_s);
    // Read by SQL, because the wrapper's own reader refuses product 0.
    EXPECT_EQ(Lignes(u"SELECT PP_VALEUR FROM PARAMETRE_PRODUIT WHERE PP_I_PRODUIT = 0"_s),
              QStringList{u"zéro"_s});
    // The front end's VersionCorvane gives back what was recorded for product 5.
    cnx.AjouterVersionProduit(5, u"3.1"_s);
    EXPECT_EQ(frontal.VersionCorvane(), u"3.1"_s);
    cnx.ModifierParamMemo(u"S"_s, u"C"_s, u"texte"_s);
    EXPECT_EQ(cnx.RecupererParamMemo(u"S"_s, u"C"_s), u"texte"_s);

    // The dossiers the collaborator manages, through a sign-in of their own.
    const TArrayOfIDossier gestion = frontal.GetDossiersGestion();
    // The size is asserted before entry 1 is read.
    ASSERT_EQ(gestion.size(), 2);
    EXPECT_EQ(gestion.at(1).Code, u"D3"_s);
    Executer(
        u"INSERT INTO PORTEFEUILLE (PF_I_PRODUIT, PF_SOC_CODE, PF_DOS_CODE, PF_COL_CODE) VALUES (4, 'C1', "
        "'D1', 'A')"_s);
    // The current cabinet is set to C1, the one in the row just inserted, before the portfolio is
    // read.
    frontal.SetCodeCabinetEnCours(u"C1"_s);
    ASSERT_EQ(frontal.RecupererPortefeuilleProduction().size(), 1);
}

TEST_F(WrappersClientTest, AvancementOutilsEtChaines)
{
    TAvancementVeyClientBase avancement;
    // Each step names what the one before it made: the code BUL belongs to the family PAIE, and
    // the values to BUL within dossier D1. A failure therefore stops the test at once.
    ASSERT_TRUE(avancement.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    ASSERT_TRUE(avancement.DefinirCodeDossier(u"D1"_s));
    ASSERT_TRUE(avancement.AjouterFamille(u"PAIE"_s, u"Paie"_s, 1, 0));
    ASSERT_TRUE(avancement.AjouterCode(u"PAIE"_s, u"BUL"_s, u"Bulletins"_s, {}, false, false));
    // A zero amount sends the count, any other amount sends the amount; a sending adds two trackings.
    avancement.AjouterValeur(u"BUL"_s, u"202601"_s, {}, {}, 3, {}, {}, {}, 0, 0, {}, Currency());
    // Both calls pass a count of 3. Here the amount is 12.5, so the row holds 0 and 12.5; the call
    // above passed a zero amount and its row holds 3 and 0.
    avancement.AjouterValeur(u"BUL"_s, u"202602"_s, {}, {}, 3, {}, {}, u"INF1"_s, 1, 2, u"URSSAF"_s,
                             Currency::FromDouble(12.5));
    EXPECT_EQ(Lignes(u"SELECT AV_AAAAMM, AV_I_NB_REALISE, AV_MONTANT FROM AVC_VALEUR ORDER BY AV_AAAAMM"_s),
              (QStringList{u"202601|3|0"_s, u"202602|0|12.5"_s}));
    // Both rows come from the second call, which names a sending; the first one passed none and
    // left no tracking.
    EXPECT_EQ(Lignes(u"SELECT AD_I_TYPE, AD_I_ETAT FROM AVC_DESTINATAIRE ORDER BY 1"_s),
              (QStringList{u"1|1"_s, u"2|2"_s}));
    // The calls to AjouterValeur are not checked one by one, so their errors would show here.
    EXPECT_TRUE(avancement.ListErreur().isEmpty());

    // A refused maintenance sign-in is shown once with the full text.
    QStringList affiches;
    // The display function is set for the class and not for one object; it keeps a reference to
    // the local list.
    TQELOutilsBase::DefinirAffichage([&affiches](const QString &Texte) { affiches << Texte; });
    TQELOutilsBase outils;
    EXPECT_FALSE(outils.ConnectMaintenance(FCompte.Login, u"mauvais"_s, FServeur));
    ASSERT_EQ(affiches.size(), 1);
    EXPECT_EQ(affiches.first(), outils.MessageErreurComplet());
    // Removed because it refers to this test's list, which will no longer exist when another test
    // shows a message.
    TQELOutilsBase::DefinirAffichage({});
    ASSERT_TRUE(outils.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur));
    EXPECT_TRUE(outils.BaseExiste(FBase.Nom()));
    // A base name with a semicolon is refused with false, before it can become part of a command.
    EXPECT_FALSE(outils.SauvegarderBase(u"a;b"_s, FDossier.path(), u"x.sql"_s));

    // A text the component cannot decipher gives the empty record, the reason in the messages.
    TQELERPBase erp;
    // The failure does not throw: the caller gets a record with empty fields and has to look at
    // MessageErreur for the reason.
    const TQELChaineCnxAES128 chaine = erp.DecrypterChaineConnexion(u"pas une chaîne"_s, u"cle"_s);
    EXPECT_TRUE(chaine.Login.isEmpty() && chaine.MotDePasse.isEmpty() && chaine.BDD.isEmpty());
    EXPECT_FALSE(erp.MessageErreur().isEmpty());
}

TEST_F(WrappersClientTest, FichierDeTracesDuComposant)
{
    // The trace file lies in the temporary folder, which the same test run through the service shares
    // when the suites run side by side: this one writes and reads its own.
    const QByteArray temporaire = qgetenv("TMPDIR");
    // Set before the path is asked for, since the trace file's place follows TMPDIR.
    qputenv("TMPDIR", FDossier.path().toUtf8());
    // A guard, so that the variable is put back even when an ASSERT leaves the test early. A null
    // value means that it was not set before, in which case it is unset and not made empty.
    const auto remettre = qScopeGuard([&] {
        if (temporaire.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporaire);
    });
    const QString fichier = TDialogueVeyClient::ObtenirFichierTraces();
    QFile::remove(fichier);
    QELLog::Activer();
    {
        // The first handover starts the file anew; the service writes its lines there, never a password.
        TIConnexionBase cnx;
        // The wrong password shares no text with the right one, so the search below can tell which
        // of the two was written.
        EXPECT_FALSE(cnx.Connecter(u"A"_s, u"mot secret"_s, FServeur, FBase.Nom()));
        // Built in the middle of the trace: had this second handover started the file anew as
        // well, the refusal written just before would be gone and the first check on the text
        // would fail.
        TQELZendeskBase zendesk;
        EXPECT_TRUE(cnx.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    }
    // Tracing is switched off before the file is read.
    QELLog::Desactiver();
    QFile traces(fichier);
    ASSERT_TRUE(traces.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(traces.readAll());
    EXPECT_TRUE(texte.contains(u"Collaborateur ou mot de passe incorrect."_s));
    EXPECT_TRUE(texte.contains(u"collaborateur A connecté"_s));
    EXPECT_FALSE(texte.contains(u"mot secret"_s));
    // The password without its last letter, so that even a part of it would be found.
    EXPECT_FALSE(texte.contains(u"motdepasse"_s));
    // Neither the group nor other users may read the file: the mask leaves these two bits, and
    // both must be clear.
    EXPECT_EQ(traces.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST_F(WrappersClientTest, SeulsLesServicesDeConnexionDeSupportEtDeChainesRecoiventLeFichierDeTraces)
{
    // In trace mode, a trace file that cannot be written (a folder stands in its place) shows which
    // wrappers hand it over when built.
    const QByteArray temporaire = qgetenv("TMPDIR");
    // A folder with the trace file's name makes every opening for writing fail, whatever the
    // user's rights, root included.
    ASSERT_TRUE(QDir(FDossier.path()).mkpath(u"traces/QELVeyClientCOM.rpt"_s));
    qputenv("TMPDIR", FDossier.filePath(u"traces"_s).toUtf8());
    QELLog::Activer();
    // Gives the message of the exception thrown while building the wrapper, or an empty text when
    // none was thrown.
    const auto echec = [](const std::function<void()> &Creer) -> QString {
        try {
            Creer();
        } catch (const EQELException &e) {
            return e.Message();
        }
        return {};
    };
    // An empty name marks a wrapper that must be built without touching the trace file; the others
    // must fail with a message that begins with their class and ".Create()".
    const QList<std::pair<QString, std::function<void()>>> cas{
        {u"TIConnexionBase"_s, [] { TIConnexionBase w; }},
        {u"TQELZendeskBase"_s, [] { TQELZendeskBase w; }},
        {u"TQELERPBase"_s, [] { TQELERPBase w; }},
        {{}, [] { TRecupQELGedBase w; }},
        {{}, [] { TQELOutilsBase w; }},
        {{}, [] { TAvancementVeyClientBase w; }},
        {{}, [] { TQELCorvaneBase w; }},
    };
    for (const auto &[classe, creer] : cas) {
        const QString message = echec(creer);
        if (classe.isEmpty())
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        else
            EXPECT_TRUE(message.startsWith(classe + u".Create()"_s)) << message.toStdString();
    }
    QELLog::Desactiver();
    if (temporaire.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporaire);
}

TEST_F(WrappersClientTest, ListesDeProductionActivitesEtCollaborateurs)
{
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    // C joins cabinet C1, which A may open, and E joins C3, which A may not; both have level 3.
    admin.AjouterCollaborateur(u"C"_s, u"Petit"_s, u"Luc"_s, 3, {{u"COL_SOC_CODE"_s, u"C1"_s}});
    admin.AjouterCollaborateur(u"E"_s, u"Grand"_s, u"Eve"_s, 3, {{u"COL_SOC_CODE"_s, u"C3"_s}});
    Executer(u"UPDATE CABINET SET SOC_CODE_PROD_GI = CONCAT('GI', SOC_CODE)"_s);
    // The codes are derived from the dossier's own, so D1 gets the payroll code PD1 and the
    // account 411D1. D1 and D2 are marked TIRZ, only the first of which is open to A.
    Executer(
        u"UPDATE DOSSIER SET DOS_CODE_PAIE = CONCAT('P', DOS_CODE), DOS_B_TIRZ = (DOS_CODE IN ('D1', 'D2')), "
        "DOS_NUMERO_COMPTE = CONCAT('411', DOS_CODE)"_s);
    Executer(
        u"INSERT INTO ACTIVITE (ACT_CODE, ACT_LIBELLE) VALUES ('BTP', 'Bâtiment'), ('AGR', 'Agriculture')"_s);
    Executer(
        u"INSERT INTO PORTEFEUILLE (PF_I_PRODUIT, PF_SOC_CODE, PF_DOS_CODE, PF_COL_CODE) VALUES (4, 'C1', "
        "'D1', 'A')"_s);
    TIConnexionBase cnx;
    ASSERT_TRUE(cnx.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));

    EXPECT_TRUE(cnx.IsMariaDb());
    EXPECT_TRUE(cnx.MySqlAccessible(FServeur));
    EXPECT_FALSE(cnx.MySqlAccessible(u"127.0.0.1:1"_s));
    // value(0) gives an empty record when the list is empty, so a failure shows as a wrong code
    // and not as a crash.
    EXPECT_EQ(cnx.CodesDossierAutorisesProduction(4, u"C2"_s).value(0).Code, u"D3"_s);
    ASSERT_EQ(cnx.RecupererListeSocietesProduction(4), 2);
    // The index counts from zero, so 1 is the second cabinet of the two.
    EXPECT_EQ(cnx.RecupererSocieteProduction(1).Nom, u"Cabinet C2"_s);
    const TArrayOfActivite activites = cnx.RecupererListeActivites();
    ASSERT_EQ(activites.size(), 2);
    // Inserted as BTP then AGR, yet BTP comes second: the list is sorted and does not follow the
    // order of insertion.
    EXPECT_EQ(activites.at(1).Libelle, u"Bâtiment"_s);

    // Collaborators of a level, only in the cabinets the collaborator may open.
    QStringList collaborateurs{u"avant"_s};
    // Level 0 adds nobody and leaves the list as it was.
    cnx.RecupererCollaborateursParSocGIEtNiveau(0, u"GIC1"_s, collaborateurs);
    EXPECT_EQ(collaborateurs, QStringList{u"avant"_s});
    // The names are added after what the list already holds.
    cnx.RecupererCollaborateursParSocGIEtNiveau(3, u"GIC1"_s, collaborateurs);
    EXPECT_EQ(collaborateurs, (QStringList{u"avant"_s, u"A-Martin-Anne"_s, u"C-Petit-Luc"_s}));
    collaborateurs.clear();
    // E is in this cabinet at level 3, so the empty result comes from A's rights and not from a
    // lack of collaborators.
    cnx.RecupererCollaborateursParSocGIEtNiveau(3, u"GIC3"_s, collaborateurs);
    EXPECT_TRUE(collaborateurs.isEmpty());

    // Production dossiers and TIRZ dossiers under the rights; D2 is TIRZ but not A's.
    ASSERT_NE(cnx.RecupererDossierProduction(u"PD3"_s, 4), nullptr);
    // The payroll code PD2 belongs to D2, and a dossier without right gives a null pointer.
    EXPECT_EQ(cnx.RecupererDossierProduction(u"PD2"_s, 4), nullptr);
    EXPECT_TRUE(cnx.TirzActif(u"D1"_s));
    EXPECT_FALSE(cnx.TirzActif(u"D2"_s));
    // Two dossiers are marked, but D2 is not counted because A has no right to it.
    EXPECT_EQ(cnx.NbDossiersTIRZ(), 1);

    QStringList comptes;
    QStringList comptesCabinet;
    cnx.RecupererListeDossierCollaborateurVeyClientSQL(3, u"A"_s, u"C1"_s, comptes, true, {},
                                                       &comptesCabinet);
    // D3 is missing because it lies in cabinet C2 and the call asks for C1.
    EXPECT_EQ(comptes, QStringList{u"411D1"_s});
    // The optional second list puts the cabinet's code and name straight after the account number.
    EXPECT_EQ(comptesCabinet, QStringList{u"411D1C1-Cabinet C1"_s});
    EXPECT_THROW(cnx.PortefeuilleProductionCollaborateur(u"C1"_s, u"C"_s, 3), Exception); // someone else's
}

TEST_F(WrappersClientTest, DossiersSelonUnFiltre)
{
    // All three dossiers share the group and only D3 has the genre, so each criterion can be seen
    // to act.
    Executer(u"UPDATE DOSSIER SET DOS_CODE_GROUPE = 'G1' WHERE DOS_CODE IN ('D1', 'D2', 'D3')"_s);
    Executer(u"UPDATE DOSSIER SET DOS_CODE_GENRE = 'SARL' WHERE DOS_CODE = 'D3'"_s);
    TIConnexionBase cnx;
    ASSERT_TRUE(cnx.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    const auto codes = [](const TArrayOfIDossier &Dossiers) {
        QStringList liste;
        for (const TypeIDossier &dossier : Dossiers)
            liste << dossier.Code;
        return liste;
    };
    auto filtre = QELFiltreDossier::Create();
    // A filter without criteria gives all the dossiers that the rights allow, and no others.
    EXPECT_EQ(codes(cnx.RecupererDossiersFiltre(*filtre)), (QStringList{u"D1"_s, u"D3"_s})); // D2: no right
    filtre->SetCodeGroupe(u"G1"_s);
    // Criteria add up: the group alone would keep D1 and D3, and the genre leaves D3.
    filtre->SetsGenreCode(u"SARL"_s);
    EXPECT_EQ(codes(cnx.RecupererDossiersFiltre(*filtre)), QStringList{u"D3"_s});
    // A criterion the component does not keep is refused, not ignored.
    filtre->SetsEtabCode(u"E1"_s);
    // The two criteria before were accepted on this same filter, so the one just added is what is
    // refused.
    EXPECT_THROW(cnx.RecupererDossiersFiltre(*filtre), Exception);
}

// The service and maintenance sign-ins accept the system account only, and sign no collaborator in.
TEST_F(WrappersClientTest, ConnexionsServiceEtMaintenanceParLeCompteSysteme)
{
    TIConnexionBase cnx;
    const std::pair<QString, QString> refuses[] = {
        {FCompte.Login, u"mauvais"_s},
        {u"A"_s, u"motdepasse A"_s}, // a collaborator is not the account
        {QString(), QString()}};
    for (const auto &[login, mdp] : refuses) {
        EXPECT_FALSE(cnx.ConnecterService(login, mdp, FServeur, FBase.Nom())) << login.toStdString();
        // A wrong password, a collaborator's code and empty fields all get the same words, so the
        // message does not tell which part was wrong.
        EXPECT_EQ(cnx.MessageErreur(), u"Compte système incorrect."_s);
        EXPECT_FALSE(cnx.ConnectMaintenance(login, mdp, FServeur)) << login.toStdString();
    }
    // The account is right here, and the missing base alone makes the sign-in fail.
    EXPECT_FALSE(cnx.ConnecterService(FCompte.Login, FCompte.Password, FServeur, u"base_absente_x"_s));
    EXPECT_TRUE(cnx.ConnecterService(FCompte.Login, FCompte.Password, FServeur, FBase.Nom()))
        << cnx.MessageErreurComplet().toStdString();
    EXPECT_TRUE(cnx.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur));
    // The sign-ins succeeded and still there is no collaborator, so a call that depends on a
    // collaborator's rights throws.
    EXPECT_EQ(cnx.GetCollab(), nullptr);
    EXPECT_ANY_THROW(cnx.DossiersAutorises());
}
