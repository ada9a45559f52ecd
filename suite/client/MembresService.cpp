/*
 * Binds member names and parameter type names to small functions that keep no state of their own.
 * A call that needs the session gets it from the object through TSessionNet, unpacks its arguments
 * and forwards them to TConnexionClient, whose result becomes the member's value. The error texts
 * are read from that same session, so a caller asks for them on the object whose call failed. The
 * remaining members answer a constant, the library's folder or what TraceClient returns.
 */
#include "suite/client/MembresService.h"

#include "suite/client/ConnexionClient.h"
#include "suite/client/TraceClient.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {

const QString TexteNet = u"System.String"_s;

// The cast is to a reference: an object that does not derive from TSessionNet raises std::bad_cast
// here.
TConnexionClient &Session(TObjetNet &Objet)
{
    return dynamic_cast<TSessionNet &>(Objet).Session();
}

// The span does not check Index, so a lambda must read no further than the parameter types it is
// declared with.
QString Texte(std::span<TValeurNet> A, size_t Index)
{
    return AttendreNet<gnString>(A[Index], u"argument"_s);
}

// The folder the component's assembly was loaded from.
QString RepertoireAssembly()
{
    Dl_info info{};
    // Asks the loader which binary holds this very function, so the answer does not depend on the
    // working directory. Zero means no binary was found, and the folder is then empty.
    if (dladdr(reinterpret_cast<const void *>(&RepertoireAssembly), &info) == 0 || !info.dli_fname)
        return {};
    // Drops the file name: "/opt/x/lib.so" gives "/opt/x".
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

} // namespace

void DeclarerMembresService(TTypeNet &Type, TAppelNet ConnectService)
{
    const QStringList quatreTextes{TexteNet, TexteNet, TexteNet, TexteNet};
    Type.Methode(u"Connect"_s, quatreTextes, [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
        return Session(Objet).Connect(Texte(A, 0), Texte(A, 1), Texte(A, 2), Texte(A, 3));
    });
    // Same four texts as Connect, but the body is the one the calling service passed in.
    Type.Methode(u"ConnectService"_s, quatreTextes, std::move(ConnectService));
    Type.Methode(u"ConnectCnx"_s, {u"QELVeyClientCOM.Connexion.QELConnexion"_s},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TRefNet autre = AttendreNet<gnObject>(A[0], u"aCnx"_s);
                     // A pointer cast, unlike the one in Session: a null reference or an object of
                     // another kind gives null, hence a refusal with a message instead of an
                     // exception.
                     auto *session = dynamic_cast<TSessionNet *>(autre.get());
                     if (!session) {
                         Session(Objet).Refuser(u"Aucune connexion à reprendre."_s);
                         return false;
                     }
                     return Session(Objet).ConnectSession(session->Session());
                 });
    Type.Methode(u"isMySQLAccessible"_s, {TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Session(Objet).ServeurAccessible(Texte(A, 0));
                 });
    // The component's windows take the application's own windows as parents: the handle has no use here.
    Type.Methode(u"SetHandleFenetreParent"_s, {TexteNet},
                 [](TObjetNet &, std::span<TValeurNet>) -> TValeurNet { return {}; });
    // Every namespace of the component lives in the one assembly.
    Type.Methode(u"getDLLDirectorys"_s, {TexteNet}, [](TObjetNet &, std::span<TValeurNet> A) -> TValeurNet {
        // A case-sensitive prefix test: "QELVeyClientCOM.Connexion" gives the folder,
        // "System.String" an empty text.
        return Texte(A, 0).startsWith(u"QELVeyClientCOM"_s) ? RepertoireAssembly() : QString();
    });
    Type.Methode(u"Deconnect"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        Session(Objet).Deconnect();
        return {};
    });
    // Nothing waits here: the component keeps no pending connection beyond its sessions.
    for (const QString &nom : {u"DeconnectMaintenance"_s, u"SupprimerConnexionsEnAttente"_s,
                               u"SupprimerConnexionVeyEnAttente"_s, u"SupprimerConnexionSystemeEnAttente"_s})
        Type.Methode(nom, {}, [](TObjetNet &, std::span<TValeurNet>) -> TValeurNet { return {}; });
    Type.Methode(u"setLog"_s, {TexteNet, u"System.Boolean"_s},
                 [](TObjetNet &, std::span<TValeurNet> A) -> TValeurNet {
                     // The object is ignored: the trace setting is not tied to a session.
                     return TraceClient::Definir(Texte(A, 0), AttendreNet<gnBoolean>(A[1], u"aReinitLog"_s));
                 });
    Type.Propriete(u"errmsg"_s, [](TObjetNet &Objet) -> TValeurNet { return Session(Objet).ErrMsg(); });
    Type.Propriete(u"errmsgcomplet"_s,
                   [](TObjetNet &Objet) -> TValeurNet { return Session(Objet).ErrMsgComplet(); });
    // Sessions always reach the server: the component has no offline copy.
    Type.Propriete(u"isNomade"_s, [](TObjetNet &) -> TValeurNet { return false; });
}
