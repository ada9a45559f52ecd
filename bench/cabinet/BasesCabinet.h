#pragma once

// The private server as the cabinet benches reach it, and the payroll bases opened through the
// program's own class.
#include "bench/ServeurBench.h"
#include "core/QELPaieDatabase.h"
#include "tests/core/BasesSuperviseurEssai.h"

#include <memory>

namespace BasesCabinet {

// The private server's settings, no base chosen.
inline TMariaDBParametres Serveur()
{
    TMariaDBParametres p = ServeurBench::Parametres();
    p.Base.clear();
    return p;
}

// A base of the private server opened as the program opens a payroll base, on its structure file.
inline std::unique_ptr<TQELPaieDatabase> OuvrirPaie(const QString &Base, const QString &Struct)
{
    const TMariaDBParametres p = Serveur();
    return std::make_unique<TQELPaieDatabase>(
        Base, BasesSuperviseur::Structure(Struct),
        TQELBddConnexion::CreateDepuisHotePort(p.Hote, p.Port == 0 ? 3306 : p.Port, p.Utilisateur,
                                               p.MotDePasse));
}

} // namespace BasesCabinet
