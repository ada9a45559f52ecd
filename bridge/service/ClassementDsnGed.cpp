/*
 * Files a generated DSN in the document store and reports each refusal as an exception. Classer
 * picks the thread and ClasserIci does the work there: it checks its arguments and the connection,
 * asks for the dossier's node, then sends the file to it. The id the store returns is kept for
 * DernierDaaId.
 */
#include "bridge/service/ClassementDsnGed.h"

#include "base/Exception.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString DossierDsnADeposer = u"DSN à déposer"_s;

// A criterion travels inside the text "code=value;": neither may carry its separators.
bool CritereSur(const QString &Texte)
{
    return !Texte.isEmpty() && !Texte.contains(u';') && !Texte.contains(u'=');
}

} // namespace

TClassementDsnGed::TClassementDsnGed(TVeyClientSuperviseur &Frontal)
    : FFrontal(Frontal)
{}

void TClassementDsnGed::Classer(const QString &Fichier, const QString &CodeDossier, const QString &Periode,
                                const QString &Dossier, const QString &Critere, const QString &Valeur)
{
    QCoreApplication *application = QCoreApplication::instance();
    // A blocking queued call to the current thread would deadlock, so this thread calls directly.
    // With no application object there is no thread to hand over to either.
    if (!application || QThread::currentThread() == application->thread()) {
        ClasserIci(Fichier, CodeDossier, Periode, Dossier, Critere, Valeur);
        return;
    }
    std::exception_ptr erreur;
    // Capturing by reference works because this frame stays blocked until the lambda has run; the
    // application's thread must therefore be processing events.
    QMetaObject::invokeMethod(
        application,
        [&] {
            try {
                ClasserIci(Fichier, CodeDossier, Periode, Dossier, Critere, Valeur);
            } catch (...) {
                // An exception must not escape into Qt's event loop, so it is carried back and
                // rethrown to the caller.
                erreur = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (erreur)
        std::rethrow_exception(erreur);
}

void TClassementDsnGed::ClasserIci(const QString &Fichier, const QString &CodeDossier, const QString &Periode,
                                   const QString &Dossier, const QString &Critere, const QString &Valeur)
{
    if (Dossier != DossierDsnADeposer)
        throw Exception(u"Dossier de classement inconnu : %1"_s.arg(Dossier));
    if (!CritereSur(Critere) || !CritereSur(Valeur))
        throw Exception(u"Critère de classement invalide : %1=%2"_s.arg(Critere, Valeur));
    if (CodeDossier.isEmpty())
        throw Exception(u"Aucun dossier pour classer %1"_s.arg(Fichier));
    // Without it the front end's filing does nothing and answers nothing: that must not pass for done.
    if (!FFrontal.ConnecteGED())
        throw Exception(u"La GED n'est pas connectée"_s);
    const QString noeud = FFrontal.RecupererArbogedIdDSNADeposer(CodeDossier);
    // The criterion is sent as one text: DSN_ID with 42 gives "DSN_ID=42;".
    const QString id = FFrontal.FichierDansGED(CodeDossier, Fichier, noeud, QFileInfo(Fichier).fileName(),
                                               u"PAIE"_s, Periode, Critere + u'=' + Valeur + u';');
    if (id.isEmpty())
        throw Exception(u"La GED n'a pas rendu d'identifiant pour %1"_s.arg(Fichier));
    // Reached only on success, so a failed filing leaves the previous id in place.
    FDernierDaaId = id;
}
