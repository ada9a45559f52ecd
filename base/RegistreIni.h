#pragma once

#include "base/RegistryStore.h"

#include <QList>
#include <QString>
#include <QStringList>

// The settings store read and written as an INI file, as forms keep their places: each section is a
// subkey of a root key of the current user ("Software\QelGroupe\Global\Fenetres" + "\" + section).
// Reads never raise and answer the default when the key or the value is missing or unreadable;
// writes create the key and raise EGestionRegistre when the value cannot be saved.
class TRegistreIni
{
public:
    // The root of the windows' places.
    static inline const QString CleFenetres = QStringLiteral("Software\\QelGroupe\\Global\\Fenetres");

    explicit TRegistreIni(const QString &Racine, TRootKey CleGlobale = HKEY_CURRENT_USER);

    qint32 ReadInteger(const QString &Section, const QString &Nom, qint32 Defaut) const;
    // Several integers of one section, in the order of Noms, the key opened once (each opening reads the
    // whole store again); Defaut for each one missing or unreadable, as ReadInteger.
    QList<qint32> ReadIntegers(const QString &Section, const QStringList &Noms, qint32 Defaut) const;
    void WriteInteger(const QString &Section, const QString &Nom, qint32 Valeur);
    bool ReadBool(const QString &Section, const QString &Nom, bool Defaut) const;
    void WriteBool(const QString &Section, const QString &Nom, bool Valeur);
    QString ReadString(const QString &Section, const QString &Nom, const QString &Defaut) const;
    void WriteString(const QString &Section, const QString &Nom, const QString &Valeur);
    // The names of the section's values, in their order.
    QStringList ReadSection(const QString &Section) const;
    bool ValueExists(const QString &Section, const QString &Nom) const;
    void DeleteKey(const QString &Section, const QString &Nom);

private:
    QString Chemin(const QString &Section) const;
    // False when the key or the value is missing.
    bool Lire(const QString &Section, const QString &Nom, TRegValue &Valeur) const;
    TRegistryKey Ouvrir(const QString &Section);

    QString FRacine;
    TRootKey FCleGlobale;
};
