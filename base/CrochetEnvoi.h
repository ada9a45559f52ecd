#pragma once

// The hook every engine calls before it sends a statement (the MariaDB and SQLite connections of the data
// layer, the suite's components loaded as modules, which do not link the layer). It asks the program's
// send hook what to do with the statement: only a test program has one, the tests' failure switch
// (tests/support/PanneEssai.h), which exports the entry points named below. A shipped program holds no
// switch: the look-up, made once, finds nothing and every statement is sent.

#include <QString>
#include <QStringView>

#include <cstddef>

#include <dlfcn.h>
#include <sys/socket.h>

namespace CrochetEnvoi {

// What an engine does with the statement it is about to send.
enum class TAction { Envoyer, Refuser, Couper };

// What a session says of itself when the hook asks: 1 when a transaction is open on it (the server's
// @@in_transaction, SQLite's own flag), 0 when none is, -1 when it cannot tell (its link is lost: the
// server has rolled back). It sends nothing through the hook.
using TQuestion = int (*)(const void *Session);

// The entry points a test program exports (C names, for modules as for the program itself).
using TFonctionAvant = int (*)(const void *Session, const char16_t *Moteur, std::ptrdiff_t LongueurMoteur,
                               const char16_t *Base, std::ptrdiff_t LongueurBase, const char16_t *Sql,
                               std::ptrdiff_t LongueurSql, TQuestion EnTransaction);
using TFonctionFin = void (*)(const void *Session);
inline constexpr char NomAvant[] = "QelPanneEssaiAvant";
inline constexpr char NomFin[] = "QelPanneEssaiFin";

template<typename TFonction>
TFonction Trouver(const char *Nom)
{
    return reinterpret_cast<TFonction>(dlsym(RTLD_DEFAULT, Nom));
}

// Before a statement of `Session` (any address that names the session while it lives, `Moteur` ":"
// `Base` its name); `EnTransaction` lets the test ask the session, after its road, whether it left a
// transaction open.
inline TAction Avant(const void *Session, QStringView Moteur, QStringView Base, QStringView Sql,
                     TQuestion EnTransaction = nullptr)
{
    static const auto hote = Trouver<TFonctionAvant>(NomAvant);
    if (!hote)
        return TAction::Envoyer;
    return TAction(hote(Session, Moteur.utf16(), Moteur.size(), Base.utf16(), Base.size(), Sql.utf16(),
                        Sql.size(), EnTransaction));
}

// The session at this address ends: the hook may no longer ask it anything.
inline void Fin(const void *Session)
{
    static const auto hote = Trouver<TFonctionFin>(NomFin);
    if (hote)
        hote(Session);
}

// The one session the hook sees for the files a program writes whole (a filed document, a declaration, a
// transfer file), named "fichier:<folder>", its statement "ECRITURE <file name>".
inline constexpr char SessionFichiers = 0;

// Before a file is written at `Chemin`: true when the hook refuses the write, which then fails as a full
// disk would, nothing written. Only a test program's switch refuses one.
inline bool FichierRefuse(QStringView Chemin)
{
    const qsizetype barre = Chemin.lastIndexOf(u'/');
    return Avant(&SessionFichiers, u"fichier", Chemin.left(qMax<qsizetype>(0, barre)),
                 QStringLiteral("ECRITURE ") + Chemin.mid(barre + 1).toString()) != TAction::Envoyer;
}

// The message of a file write the hook refused.
inline QString MessageRefusFichier(QStringView Chemin)
{
    return QStringLiteral("Écriture du fichier refusée (panne provoquée par l'essai) : %1").arg(Chemin);
}

// Cuts a socket both ways: the server sees its client gone and rolls its transaction back, the client's
// next statement fails as on a lost link.
inline void CouperSocket(int Descripteur)
{
    if (Descripteur >= 0)
        ::shutdown(Descripteur, SHUT_RDWR);
}

// The message of a statement the hook refused.
inline QString MessageRefus(QStringView Sql)
{
    return QStringLiteral("Instruction refusée par le serveur (panne provoquée par l'essai) : %1")
        .arg(Sql.left(200));
}

} // namespace CrochetEnvoi
