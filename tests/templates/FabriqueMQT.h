#pragma once

// Template files built byte by byte from the format's tables, independently of the engine's writer:
// the fixtures of the template tests.
#include "templates/MoteurImpression.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <functional>

namespace FabriqueMQT {

// A zero-filled block with fields put at their offsets.
struct TBloc
{
    QByteArray Octets;
    explicit TBloc(int Taille)
        : Octets(Taille, '\0')
    {}
    TBloc &Octet(int Position, int Valeur)
    {
        Octets[Position] = static_cast<char>(Valeur);
        return *this;
    }
    TBloc &Entier(int Position, std::int32_t Valeur)
    {
        qToLittleEndian<std::int32_t>(Valeur, Octets.data() + Position);
        return *this;
    }
    TBloc &Bornes(int Position, int L, int T, int R, int B)
    {
        return Entier(Position, L).Entier(Position + 4, T).Entier(Position + 8, R).Entier(Position + 12, B);
    }
    // A short string of Latin-1 characters (the same bytes in Windows-1252 for these tests).
    TBloc &Chaine(int Position, const QString &Texte)
    {
        const QByteArray octets = Texte.toLatin1();
        Octet(Position, static_cast<int>(octets.size()));
        Octets.replace(Position + 1, octets.size(), octets);
        return *this;
    }
    TBloc &Brut(int Position, const QByteArray &Valeur)
    {
        Octets.replace(Position, Valeur.size(), Valeur);
        return *this;
    }
    TBloc &Fonte(int Position, int Style, const QString &Nom, int Taille, std::int32_t Couleur)
    {
        return Octet(Position, Style)
            .Chaine(Position + 1, Nom)
            .Entier(Position + 34, Taille)
            .Entier(Position + 38, Couleur);
    }
};

inline QByteArray Prefixe(int Version)
{
    QByteArray octets("\x03MQT", 4);
    octets.append(static_cast<char>(Version));
    return octets;
}

// A header with a title, an author, landscape and a grid step.
inline QByteArray Entete(const QString &Titre = QStringLiteral("Essai"), int Orientation = 0, int Grille = 1)
{
    TBloc h(1522);
    h.Octet(0, 1).Chaine(2, Titre).Chaine(67, QStringLiteral("Auteur")).Chaine(453, QStringLiteral("ALIAS"));
    h.Octet(1519, Orientation);
    h.Octets[1520] = static_cast<char>(Grille & 0xFF);
    h.Octets[1521] = static_cast<char>((Grille >> 8) & 0xFF);
    return h.Octets;
}

// The header of versions 4 and older: 1523 bytes, the grid step as a 32-bit integer at 1519.
inline QByteArray EnteteAncienne(std::int32_t Grille)
{
    TBloc h(1523);
    h.Octet(0, 1).Chaine(2, QStringLiteral("Ancien"));
    h.Entier(1519, Grille);
    return h.Octets;
}

inline QByteArray Enreg(int Type, const QByteArray &Bloc)
{
    return QByteArray(1, static_cast<char>(Type)) + Bloc;
}

// A page-background band at (0, 0), 748 x 1078, white.
inline QByteArray BandeFDP(int Version = 13)
{
    TBloc b(Version >= 13 ? 90 : 25);
    b.Bornes(0, 0, 0, 748, 1078).Entier(16, 0xFFFFFF).Octet(20, 0);
    if (Version >= 13)
        b.Chaine(25, QStringLiteral("Fond"));
    return Enreg(5, b.Octets);
}

// The engine's error code an action raises, ceOk when it raises none; its message goes to Message.
inline TCodeErreur CodeDe(const std::function<void()> &Action, QString *Message = nullptr)
{
    try {
        Action();
    } catch (const EMoteurImpression &e) {
        if (Message)
            *Message = e.Message();
        return e.CodeErreur();
    }
    return TCodeErreur::ceOk;
}

} // namespace FabriqueMQT
