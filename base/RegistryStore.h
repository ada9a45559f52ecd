#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The settings store that stands in for the system registry: a tree of keys ("Software\VIMEL-TURSK\Global")
// holding named values of three types, listed in the order they were first written. Key paths and
// value names are found without regard to case, as the registry does.
//
// The current user's keys live in an INI file of the user's config folder. The machine's keys come from
// a read-only file whose path the user's store names under "FichierRegistreMachine" (by default
// /etc/qelpaie/registre.ini); nothing is ever written to it.

enum TRootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

enum TRegDataType { rdString, rdInteger, rdBinary };

struct TRegValue
{
    QString Nom;
    TRegDataType Type = rdString;
    QString Texte;      // rdString
    quint32 Entier = 0; // rdInteger (a DWORD)
    QByteArray Octets;  // rdBinary
};

// One key of the store. Values read when the key is opened; each write goes to the file at once.
class TRegistryKey
{
public:
    // Opens the key of that path. With Creer, a missing key of the user's store is created (a key of
    // the machine's store never is). False when the key is missing or cannot be created.
    bool Ouvrir(TRootKey Racine, const QString &Chemin, bool Creer);
    bool EstOuverte() const { return !FGroupe.isEmpty(); }
    // False for keys of the machine's store.
    bool EstModifiable() const { return FRacine == HKEY_CURRENT_USER; }

    const QList<TRegValue> &Valeurs() const { return FValeurs; }
    // The value of that name (ignoring case), or null.
    const TRegValue *Valeur(const QString &Nom) const;

    // Write (or replace) one value; false when the key is not writable or the file cannot be saved.
    bool EcrireChaine(const QString &Nom, const QString &Valeur);
    bool EcrireEntier(const QString &Nom, quint32 Valeur);
    bool EcrireBinaire(const QString &Nom, const QByteArray &Valeur);
    // Removes the value of that name (ignoring case); true when it is gone (also when it was missing).
    bool SupprimerValeur(const QString &Nom);

private:
    bool Ecrire(const TRegValue &valeur);
    bool Enregistrer();

    TRootKey FRacine = HKEY_CURRENT_USER;
    QString FFichier;
    QString FGroupe; // path of the key's group in the INI file, "/" separated
    QList<TRegValue> FValeurs;
};

namespace RegistryStore {

// The file of the current user's keys.
QString FichierUtilisateur();
// The read-only file of the machine's keys.
QString FichierMachine();

} // namespace RegistryStore
