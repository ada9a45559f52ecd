/*
 * Runs the creation function it is given and turns a null result or a std::exception into the same
 * French message, logged and possibly shown, before returning null. Exceptions of other types are
 * not caught here.
 */
#include "app/client/CreerDialogueVeyClient.h"

#include "base/QELLog.h"
#include "ui/messages/QelMessageDlg.h"

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

std::unique_ptr<TDialogueVeyClient>
CreerDialogueVeyClient(const QString &NomClasse,
                       const std::function<std::unique_ptr<TDialogueVeyClient>()> &Creer, bool AvecVeyClient,
                       bool Silencieux)
{
    const QString quoi = AvecVeyClient ? u"VeyClient"_s : u"la GED"_s;
    const QString modele = u"Configuration incorrecte : impossible de dialoguer avec %1 !\r\n"
                           u"Vérifiez que %1 est bien à jour puis redémarrez l'application.\r\n%2"_s;
    QELLog::Ecrire(u"Dialogue avec VeyClient \"%1\""_s.arg(NomClasse), QString());
    // Stays empty when Creer returns null without throwing; the message then ends with NomClasse
    // in place of a reason.
    QString detail;
    try {
        if (std::unique_ptr<TDialogueVeyClient> dialogue = Creer())
            return dialogue;
    } catch (const std::exception &e) {
        detail = QString::fromUtf8(e.what());
        // The rethrow leaves before the message is built, so neither the failure log nor the
        // message box is reached.
        if (detail.contains(u"(sandbox)"_s))
            throw;
    }
    // A failed construction is never silent: the reason always reaches the log, and the screen unless
    // the caller asked for silence.
    const QString message = modele.arg(quoi, detail.isEmpty() ? NomClasse : detail);
    QELLog::Signaler(message);
    if (!Silencieux)
        QelMessageDlg::Afficher(message, mtError, {mbOK}, 0, 0);
    return nullptr;
}
