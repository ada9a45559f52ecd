/*
 * Signs in to the component's support service and asks it for the address of a form, through one
 * component object created with the wrapper. Calls are forwarded unchanged and refusals are not
 * logged here, so the reason has to be read from the error-text getters. Destruction signs out.
 */
#include "bridge/client/wrappers/QELZendeskBase.h"

#include "base/QELLog.h"

using namespace Qt::StringLiterals;

namespace NET::QELVeyClientCOM {

TQELZendeskBase::TQELZendeskBase()
    : FZendesk(QELZendesk::Create())
{
    Initialiser(u"TQELZendeskBase"_s);
}

TQELZendeskBase::~TQELZendeskBase()
{
    try {
        // Called whether or not Connecter succeeded, as no sign-in state is kept here; the catch
        // keeps a failure from leaving the destructor, which would end the program.
        FZendesk->Deconnect();
    } catch (const std::exception &e) {
        QELLog::Signaler(u"TQELZendeskBase : déconnexion : "_s + QString::fromUtf8(e.what()));
    }
}

QString TQELZendeskBase::GetMessageErreur() const
{
    return FZendesk ? FZendesk->errmsg() : QString();
}

QString TQELZendeskBase::GetMessageErreurComplet() const
{
    return FZendesk ? FZendesk->errmsgcomplet() : QString();
}

bool TQELZendeskBase::AffecterFichierTraces(const QString &aFile, bool aReinitLog)
{
    return FZendesk->setLog(aFile, aReinitLog);
}

bool TQELZendeskBase::Connecter(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                                const QString &NomBase)
{
    return FZendesk->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
}

QString TQELZendeskBase::RecupererUrlFormulaire(int Logiciel, const QString &Version, const QString &Sujet,
                                                const QString &Description)
{
    return FZendesk->ObtenirUrlFormulaire(Logiciel, Version, Sujet, Description);
}

} // namespace NET::QELVeyClientCOM
