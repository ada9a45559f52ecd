#pragma once

// The engine side of the tests' failure switch (dal/engines/PanneEssai.h) that the suite's components
// loaded as modules reach without linking the data layer: they ask the switch of the program that
// loaded them, which only a test program exports.

#include <QStringView>

#include <cstddef>

#include <dlfcn.h>
#include <sys/socket.h>

namespace PanneEssai {

// What an engine does with the statement it is about to send.
enum class TAction { Envoyer, Refuser, Couper };

// Cuts a socket both ways: the server sees its client gone and rolls its transaction back, the client's
// next statement fails as on a lost link.
inline void CouperSocket(int Descripteur)
{
    if (Descripteur >= 0)
        ::shutdown(Descripteur, SHUT_RDWR);
}

using TFonctionAvant = int (*)(const void *, const char16_t *, std::ptrdiff_t, const char16_t *,
                               std::ptrdiff_t, const char16_t *, std::ptrdiff_t);

// For the suite's components loaded as modules, which do not link the data layer or carry a copy of
// it: the switch of the program that loaded them, when that program is a test that exports it (a
// shipped program exports none, and the answer is then `Defaut`'s, or always to send).
inline TAction AvantEnvoiHote(const void *Session, QStringView Moteur, QStringView Base, QStringView Sql,
                              TFonctionAvant Defaut = nullptr)
{
    static const auto hote = reinterpret_cast<TFonctionAvant>(dlsym(RTLD_DEFAULT, "QelPanneEssaiAvant"));
    const TFonctionAvant fonction = hote ? hote : Defaut;
    if (!fonction)
        return TAction::Envoyer;
    return TAction(
        fonction(Session, Moteur.utf16(), Moteur.size(), Base.utf16(), Base.size(), Sql.utf16(), Sql.size()));
}

} // namespace PanneEssai
