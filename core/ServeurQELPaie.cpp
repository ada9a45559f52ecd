/*
 * Signs the collaborator in through the client component, then opens the payroll databases with
 * the account that component supplies. The expected order is Connecter or ConnecterAvecIHM, then
 * ControlerBaseApresConnexion, which compares structure versions and opens the common bases, then
 * GetDossier or GetDossierDsn. That order matters because the account is read from the front end
 * and the dossier structure path is set only once the version checks have passed. Opened bases are
 * cached in the single server object, which owns them until Liberer or the end of the process.
 */
#include "core/ServeurQELPaie.h"

#include "base/Conversions.h"
#include "base/Hooks.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "dal/CodeDossier.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr int PortParDefaut = 3306;

// A function-local static, built on first use, so no other static object can reach it before it
// exists.
std::unique_ptr<TServeurQELPaie> &Instance()
{
    static std::unique_ptr<TServeurQELPaie> instance;
    return instance;
}

// The program's own Exception carries its text as a QString; for other exceptions what() is
// decoded as UTF-8.
QString TexteException(const std::exception &E)
{
    if (const auto *e = dynamic_cast<const Exception *>(&E))
        return e->Message();
    return QString::fromUtf8(E.what());
}

// Latin-1 maps each byte to one character, so decoding cannot fail and the ASCII version marker is
// found whatever accents the file holds. An empty file gives an empty text, not an exception.
QString LireFichierStruct(const QString &Chemin)
{
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EFOpenError(u"Impossible d'ouvrir le fichier %1 : %2"_s.arg(Chemin, fichier.errorString()));
    return QString::fromLatin1(fichier.readAll());
}

} // namespace

TServeurQELPaie *TServeurQELPaie::GetInstance()
{
    if (!Instance())
        Instance() = std::make_unique<TServeurQELPaie>();
    return Instance().get();
}

// Pointers obtained earlier from GetInstance, GetDossier or GetDossierDsn dangle after this call;
// the next GetInstance builds a new server with empty caches.
void TServeurQELPaie::Liberer()
{
    Instance().reset();
}

TServeurQELPaie *GetServeurQELPaie()
{
    return TServeurQELPaie::GetInstance();
}

TServeurQELPaie::TServeurQELPaie()
    : FDLLVey(std::make_unique<TVeyClientSuperviseur>())
{}

TServeurQELPaie::~TServeurQELPaie()
{
    // Explicit order: the supervisor base goes before the front end, the common and dossier bases
    // after it. Left to the members' own destruction, the order would be the reverse of their
    // declaration.
    FBaseCSuperviseur.reset();
    FDLLVey.reset();
    FBaseCPaieQEL.reset();
    FListeDossier.clear();
    FListeDossierDSN.clear();
}

TServeurQELPaie::TEtatConnexion TServeurQELPaie::Connecter(const QString &UserName, const QString &Password,
                                                           const QString &Adresse, const QString &NomBaseVey)
{
    // An existing session is kept as it is: the name, password and address given here are not
    // compared with it.
    if (FDLLVey->EstConnecte())
        return ecSucces;
    const TQELBddConnexion cnx =
        TQELBddConnexion::CreateDepuisAdresse(Adresse, UserName, Password, PortParDefaut);
    if (FDLLVey->Connecter(cnx.Utilisateur, cnx.MotDePasse, cnx.GetAdresse(), NomBaseVey))
        return ecSucces;
    // The server is probed only after a refusal, to tell an unreachable server from rejected
    // credentials. ServeurAccessible has then shown its own message, so none is added here.
    if (!ServeurAccessible(Adresse))
        return ecServeurInaccessible;
    // The component's reason (wrong credentials, collaborator blocked, ...) follows the refusal.
    QString message = u"Connexion impossible avec les identifiants renseignés."_s;
    if (const QString raison = FDLLVey->MessageErreurConnexion(); !raison.isEmpty())
        message += u"\r\n"_s + raison;
    Hooks::MessageOK(message, mtWarning);
    return ecEchec;
}

bool TServeurQELPaie::ServeurAccessible(const QString &Adresse)
{
    const QString adresse = TQELBddConnexion::CreateDepuisAdresse(Adresse, PortParDefaut).GetAdresse();
    QString erreur;
    if (TVeyClientSuperviseur::ServeurAccessible(adresse, erreur))
        return true;
    Hooks::MessageOK(
        u"Le serveur %1 ne peut pas être joint : vérifiez son adresse et qu'il est démarré."_s.arg(adresse) +
            (erreur.isEmpty() ? QString() : u"\r\n"_s + erreur),
        mtError);
    return false;
}

bool TServeurQELPaie::ConnecterAvecIHM(const QString &UserName, const QString &Adresse,
                                       const QString &NomBaseVey)
{
    // False means "no failure" here, as the result is inverted: an open session counts as a
    // successful sign-in.
    if (FDLLVey->EstConnecte())
        return false;
    return !FDLLVey->ConnecterAvecIHM(UserName, Adresse, NomBaseVey);
}

// Only a version mismatch becomes ecErrVerBase with a message; an exception from
// OuvrirBasesCommunes passes through to the caller.
TServeurQELPaie::TEtatConnexion TServeurQELPaie::ControlerBaseApresConnexion()
{
    QString base;
    if (OuvrirBasesCommunes(base))
        return ecSucces;
    Hooks::MessageOK(
        u"Une mise à jour de l'application est nécessaire.\r\n(Non concordance des versions de la base "
        "%1)\r\nL'application ne peut pas continuer et va se fermer."_s.arg(base),
        mtWarning);
    return ecErrVerBase;
}

TQELBddConnexion TServeurQELPaie::ConnexionSysteme(const QString &Adresse) const
{
    const auto &compte = FDLLVey->CompteQelSys();
    // The installation's server is reached where the component reaches it: through its socket, its
    // system user checked, never at an address whoever listens there would answer.
    bool uidLu = false;
    const qint64 uid = compte.UtilisateurServeur.toLongLong(&uidLu);
    // A user id such as "999" is accepted; "abc" leaves uidLu false and "-1" fails the range test.
    // In those cases, or without a socket, this step is skipped and only the address and account
    // below are used.
    if (!compte.Socket.isEmpty() && uidLu && uid >= 0)
        TQELBddConnexion::AuthentifierParSocket(FDLLVey->GetAdresseVey(), compte.Socket, uid);
    return TQELBddConnexion::CreateDepuisAdresse(Adresse, compte.Login, compte.Password, PortParDefaut);
}

TQELBddConnexion TServeurQELPaie::ConnexionServeurCommuns() const
{
    // The front end reaches the payroll servers through the component's server until it offers the
    // cabinet's own addresses.
    return FCommuns.Hote.isEmpty() ? ConnexionSysteme(FDLLVey->GetAdresseVey()) : FCommuns;
}

TQELBddConnexion TServeurQELPaie::ConnexionServeurDossiers() const
{
    return FDossiers.Hote.isEmpty() ? ConnexionSysteme(FDLLVey->GetAdresseVey()) : FDossiers;
}

// Applies to connections made afterwards: bases already opened, including the cached dossiers,
// keep the server they were opened on.
void TServeurQELPaie::DefinirServeurs(const TQELBddConnexion &Communs, const TQELBddConnexion &Dossiers)
{
    FCommuns = Communs;
    FDossiers = Dossiers;
}

bool TServeurQELPaie::OuvrirBasesCommunes(QString &NomBaseEnErreur)
{
    try {
        TConfigSuperviseur *config = GetConfigSuperviseur();
        const TQELBddConnexion cnx = ConnexionServeurCommuns();
        // One reader, set on the common payroll base, serves the version checks of all three
        // kinds, so that base is needed even to check the supervisor one.
        TQelTableVersionBase lecteur(cnx.GetAdresse(), FNomsBases.CPaieQel, cnx.Utilisateur, cnx.MotDePasse,
                                     TConfigSuperviseur::RepertoireTempQELPaie());
        const auto fichier = [&](TypeBdd T) {
            return config->RepCommunBase() + u'/' + TQelTableVersionBase::GetNomFichier(T, u".STRUCT"_s);
        };
        const QString structSup = fichier(tbSuperviseur);
        // Must come before the check below, which wants equal versions and would refuse a
        // supervisor base that is merely older than its file.
        MettreAJourBaseSuperviseur(lecteur, structSup);
        if (!VerifierVersionStruct(lecteur, structSup, tbSuperviseur)) {
            NomBaseEnErreur = FNomsBases.Superviseur;
            return false;
        }
        FBaseCSuperviseur = std::make_unique<TCSuperviseur>(FNomsBases.Superviseur, structSup, cnx);
        const QString structCommun = fichier(tbCPaieQel);
        // A mismatch from here on returns false with the supervisor base already open; it is not
        // closed again.
        if (!VerifierVersionStruct(lecteur, structCommun, tbCPaieQel)) {
            NomBaseEnErreur = FNomsBases.CPaieQel;
            return false;
        }
        FBaseCPaieQEL = std::make_unique<TQELPaieDatabase>(FNomsBases.CPaieQel, structCommun, cnx);
        const QString structDossier = fichier(tbPaie);
        if (!VerifierVersionStruct(lecteur, structDossier, tbPaie)) {
            // One structure file serves every dossier base, so the name shown is a pattern,
            // "paie_*" with the default prefix.
            NomBaseEnErreur = FNomsBases.PrefixeDossier + u'*';
            return false;
        }
        // Set only when all three checks have passed. GetDossier and GetDossierDsn hand this path
        // to the bases they open, so they must come after a successful call.
        FStructDossier = structDossier;
        return true;
    } catch (const std::exception &e) {
        // Whatever the cause, callers see a plain Exception: the original type is lost and only
        // its text is kept after the line break.
        throw Exception(u"Erreur lors de la connexion aux bases : %1 %2"_s.arg(u"\r\n"_s, TexteException(e)));
    }
}

void TServeurQELPaie::MettreAJourBaseSuperviseur(TQelTableVersionBase &Lecteur, const QString &FichierStruct)
{
    const QString texte = LireFichierStruct(FichierStruct);
    const int versionFichier = ExtraireVersionStruct(texte);
    int versionBase = -1;
    try {
        versionBase = Lecteur.GetVersionBase(tbSuperviseur);
    } catch (const Exception &) {
        // No version recorded: the version check says so.
        return;
    }
    // With a file at version 12, a base at 11 is upgraded while one at 12 or 13 is left alone. A
    // file without the marker counts as -1 and so does not exceed a recorded version of 0 or more.
    if (versionFichier <= versionBase)
        return;
    QELLog::Signaler(
        u"Mise à jour de la base %1 de la version %2 à la version %3"_s.arg(FNomsBases.Superviseur)
            .arg(versionBase)
            .arg(versionFichier));
    // The replacement function returns nothing, so it must throw to report a failure; if it
    // returns normally, the new version is recorded below.
    if (FMiseAJourBase) {
        FMiseAJourBase(FNomsBases.Superviseur, FichierStruct);
    } else {
        auto *connexion = FDLLVey->ConnexionVey();
        if (!connexion || !connexion->MettreAJourBaseSQL(FNomsBases.Superviseur, FichierStruct, QString()))
            throw Exception(u"Mise à jour de la base %1 impossible : %2"_s.arg(
                FNomsBases.Superviseur,
                connexion ? connexion->MessageErreur() : u"composant non connecté"_s));
    }
    // Recorded only once the base is upgraded: a failed upgrade leaves the old version, and the next
    // start tries again.
    Lecteur.EnregistrerVersion(tbSuperviseur, versionFichier, texte);
}

// Strict equality: with a file at 12, a base at 13 is refused just like one at 11. The file is
// read again at each call, and a missing one raises instead of answering false.
bool TServeurQELPaie::VerifierVersionStruct(TQelTableVersionBase &Lecteur, const QString &FichierStruct,
                                            TypeBdd TypeBase)
{
    return ExtraireVersionStruct(LireFichierStruct(FichierStruct)) == Lecteur.GetVersionBase(TypeBase);
}

int TServeurQELPaie::ExtraireVersionStruct(const QString &Struct)
{
    static const QString marque = u" - VERSION:"_s;
    const QStringList lignes = Struct.split(QRegularExpression(u"\r\n|\n|\r"_s));
    if (Struct.isEmpty() || lignes.isEmpty())
        return -1;
    const QString &premiere = lignes.first();
    const qsizetype position = premiere.indexOf(marque);
    if (position < 0)
        return -1;
    // For "PAIE - VERSION:42" the marker is found at 4 and is 11 characters long, so the text from
    // 15, "42", is converted. Everything after the marker must belong to the number.
    return Conversions::StrToInt(premiere.mid(position + marque.size()));
}

bool TServeurQELPaie::CodeDossierValide(const QString &CodeDossier)
{
    return CodeDossier::Valide(CodeDossier);
}

void TServeurQELPaie::VerifierAccesDossier(const QString &CodeDossier)
{
    // The format is checked first because the code becomes part of a database name; a malformed
    // one reaches neither the rights check nor the component.
    if (!CodeDossierValide(CodeDossier))
        throw EQELException(u"TServeurQELPaie.GetDossier()"_s,
                            u"Code de dossier invalide : %1"_s.arg(CodeDossier), 0);
    const bool autorise = FVerificationDroit ? FVerificationDroit(CodeDossier)
                                             : FDLLVey->RecupererDossierComplet(CodeDossier) != nullptr;
    if (!autorise)
        throw EQELException(u"TServeurQELPaie.GetDossier()"_s,
                            u"Le collaborateur n'a pas accès au dossier %1"_s.arg(CodeDossier), 0);
}

// Keeps the case of the code as given: "ab12" gives "paie_ab12", although the cache key is "AB12".
QString TServeurQELPaie::GetSchemaDossier(const QString &CodeDossier) const
{
    return FNomsBases.PrefixeDossier + CodeDossier;
}

QString TServeurQELPaie::GetSchemaDsn(const QString &CodeDossier) const
{
    return FNomsBases.PrefixeDsn + CodeDossier;
}

// "ab12" and "AB12" share one cached object, whose base name and code follow the spelling of the
// first request. The right is checked when the dossier is first opened; later calls return the
// cached object directly.
TQELPaieDossier *TServeurQELPaie::GetDossier(const QString &CodeDossier)
{
    const QString cle = CodeDossier.toUpper();
    if (const auto it = FListeDossier.constFind(cle); it != FListeDossier.cend())
        return it->get();
    VerifierAccesDossier(CodeDossier);
    GetConfigSuperviseur();
    auto dossier = std::make_shared<TQELPaieDossier>(CodeDossier, GetSchemaDossier(CodeDossier),
                                                     FStructDossier, ConnexionServeurDossiers());
    // Inserted only once the connection is open: if the constructor throws, nothing is cached and
    // the next call tries again.
    FListeDossier.insert(cle, dossier);
    return dossier.get();
}

// Works like GetDossier but with its own cache, so opening a dossier's DSN base does not open its
// payroll base, and each of the two goes through the access check on its own first use.
TQELPaieDossierDSN *TServeurQELPaie::GetDossierDsn(const QString &CodeDossier)
{
    const QString cle = CodeDossier.toUpper();
    if (const auto it = FListeDossierDSN.constFind(cle); it != FListeDossierDSN.cend())
        return it->get();
    VerifierAccesDossier(CodeDossier);
    GetConfigSuperviseur();
    auto dossier = std::make_shared<TQELPaieDossierDSN>(CodeDossier, GetSchemaDsn(CodeDossier),
                                                        FStructDossier, ConnexionServeurDossiers());
    FListeDossierDSN.insert(cle, dossier);
    return dossier.get();
}
