/*
 * Has one component object encipher and decipher connection strings. Deciphering goes through
 * Copier, which fills a value record from the component's object; enciphering first restores the
 * scrambled password. The error-text getters read from that same object.
 */
#include "bridge/client/wrappers/QELERPBase.h"

#include "base/MotDePasse.h"

using namespace Qt::StringLiterals;

namespace NET::QELVeyClientCOM {

namespace {

TQELChaineCnxAES128 Copier(const std::shared_ptr<QELChaineCnxAES128> &Chaine)
{
    TQELChaineCnxAES128 resultat;
    // No record from the component gives a default-constructed result, so callers need no null
    // test but must recognise an empty record.
    if (!Chaine)
        return resultat;
    resultat.Login = Chaine->login();
    resultat.MotDePasse = Chaine->motDePasse();
    resultat.Serveur = Chaine->serveur();
    resultat.BDD = Chaine->bDD();
    resultat.CodeDossier = Chaine->codeDossier();
    return resultat;
}

} // namespace

TQELERPBase::TQELERPBase()
    : FIQELERP(QELERP::Create())
{
    // Runs in the constructor's body, when FIQELERP is already created and this class's overrides
    // are in place.
    Initialiser(u"TQELERPBase"_s);
}

TQELERPBase::~TQELERPBase() = default;

QString TQELERPBase::GetMessageErreur() const
{
    return FIQELERP ? FIQELERP->errmsg() : QString();
}

QString TQELERPBase::GetMessageErreurComplet() const
{
    return FIQELERP ? FIQELERP->errmsgcomplet() : QString();
}

bool TQELERPBase::AffecterFichierTraces(const QString &aFile, bool aReinitLog)
{
    return FIQELERP->setLog(aFile, aReinitLog);
}

TQELChaineCnxAES128 TQELERPBase::DecrypterChaineConnexion(const QString &ChaineCryptee,
                                                          const QString &CleCryptage)
{
    return Copier(FIQELERP->DecrypterChaineConnexion(ChaineCryptee, CleCryptage));
}

TQELChaineCnxAES128 TQELERPBase::DecrypterChaineConnexionSansCle(const QString &ChaineCryptee)
{
    return Copier(FIQELERP->DecrypterChaineConnexionSansCle(ChaineCryptee));
}

QString TQELERPBase::CrypterChaineConnexion(const QString &Login, const QString &MotDePasse,
                                            const QString &Serveur, const QString &BDD,
                                            const QString &CodeDossier)
{
    // MotDePasse must have been scrambled with the key CleMotDePasse gives for cmpCollaborateur;
    // the other four values are enciphered as given.
    return FIQELERP->CrypterChaineConnexion(
        Login, DecrypterMotDePasse(MotDePasse, CleMotDePasse(cmpCollaborateur)), Serveur, BDD, CodeDossier);
}

} // namespace NET::QELVeyClientCOM
