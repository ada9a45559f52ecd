/*
 * Passes sign-in, dossier choice, session creation and session variables on to one component
 * object, created with the wrapper and kept for its life. Answers come back unchanged and nothing
 * is logged on a refusal, so a caller that gets false or an empty text reads the reason from the
 * error-text getters. The destructor signs out.
 */
#include "bridge/client/wrappers/QELCorvaneBase.h"

#include "base/QELLog.h"

using namespace Qt::StringLiterals;

namespace NET::QELVeyClientCOM {

TQELCorvaneBase::TQELCorvaneBase()
    : FIQELCorvane(QELCorvane::Create())
{}

TQELCorvaneBase::~TQELCorvaneBase()
{
    // An exception leaving a destructor would end the program, so a failed sign-out is only
    // logged.
    try {
        Deconnecter();
    } catch (const std::exception &e) {
        QELLog::Signaler(u"TQELCorvaneBase : déconnexion : "_s + QString::fromUtf8(e.what()));
    }
}

QString TQELCorvaneBase::GetMessageErreur() const
{
    return FIQELCorvane ? FIQELCorvane->errmsg() : QString();
}

QString TQELCorvaneBase::GetMessageErreurComplet() const
{
    return FIQELCorvane ? FIQELCorvane->errmsgcomplet() : QString();
}

bool TQELCorvaneBase::AffecterFichierTraces(const QString &aFile, bool aReinitLog)
{
    return FIQELCorvane->setLog(aFile, aReinitLog);
}

bool TQELCorvaneBase::Connecter(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                                const QString &NomBase)
{
    return FIQELCorvane->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
}

void TQELCorvaneBase::Deconnecter()
{
    // There is no signed-in test here: the destructor makes both calls even after an explicit
    // Deconnecter or when Connecter was not called.
    FIQELCorvane->Deconnect();
    FIQELCorvane->SupprimerConnexionsEnAttente();
}

bool TQELCorvaneBase::SetCodeDossier(const QString &AdrCode)
{
    return FIQELCorvane->SetCodeDossier(AdrCode);
}

QString TQELCorvaneBase::GenereSessionCollab(const QString &ColCode)
{
    return FIQELCorvane->genereSessionCollab(ColCode);
}

QString TQELCorvaneBase::GenereSessionDossier(const QString &AdrCode)
{
    return FIQELCorvane->genereSessionDossier(AdrCode);
}

QString TQELCorvaneBase::GenereSessionUser(const QString &Email)
{
    return FIQELCorvane->genereSessionUser(Email);
}

bool TQELCorvaneBase::AjouteVariableSession(const QString &Variable, const QString &Valeur)
{
    return FIQELCorvane->ajouteVariableSession(Variable, Valeur);
}

bool TQELCorvaneBase::SupprimeVariablesSession()
{
    return FIQELCorvane->supprimeVariablesSession();
}

} // namespace NET::QELVeyClientCOM
