/*
 * Gives section and name access to the store without keeping a key open between calls. Reads go
 * through Lire or open the key themselves without creating it, falling back to the caller's
 * default; writes go through the private Ouvrir, which creates the section when the root allows
 * it. The only state is the root path and root key, so each call sees what the file holds at that
 * moment.
 */
#include "base/RegistreIni.h"

#include "base/Registre.h"

using namespace Qt::StringLiterals;

TRegistreIni::TRegistreIni(const QString &Racine, TRootKey CleGlobale)
    : FRacine(Racine)
    , FCleGlobale(CleGlobale)
{}

QString TRegistreIni::Chemin(const QString &Section) const
{
    // An empty section addresses the root key itself, with no trailing separator.
    return Section.isEmpty() ? FRacine : FRacine + u'\\' + Section;
}

bool TRegistreIni::Lire(const QString &Section, const QString &Nom, TRegValue &Valeur) const
{
    TRegistryKey cle;
    if (!cle.Ouvrir(FCleGlobale, Chemin(Section), false))
        return false;
    const TRegValue *v = cle.Valeur(Nom);
    if (!v)
        return false;
    // v points into the list owned by cle, which is destroyed on return, so the value is copied
    // out.
    Valeur = *v;
    return true;
}

TRegistryKey TRegistreIni::Ouvrir(const QString &Section)
{
    TRegistryKey cle;
    if (!cle.Ouvrir(FCleGlobale, Chemin(Section), true))
        throw EGestionRegistre(u"Impossible d'ouvrir la clé de registre %1"_s.arg(Chemin(Section)));
    return cle;
}

namespace {

// An integer value, or a text that reads as one; Defaut for anything else.
qint32 Entier(const TRegValue &V, qint32 Defaut)
{
    if (V.Type == rdInteger)
        return qint32(V.Entier);
    bool ok = false;
    // Blanks around the number are accepted but nothing else is: " 12 " gives 12, "12a" gives
    // Defaut. A binary value has an empty Texte and also ends at Defaut.
    const qint32 n = V.Texte.trimmed().toInt(&ok);
    return V.Type == rdString && ok ? n : Defaut;
}

} // namespace

qint32 TRegistreIni::ReadInteger(const QString &Section, const QString &Nom, qint32 Defaut) const
{
    TRegValue v;
    return Lire(Section, Nom, v) ? Entier(v, Defaut) : Defaut;
}

QList<qint32> TRegistreIni::ReadIntegers(const QString &Section, const QStringList &Noms, qint32 Defaut) const
{
    // Filled with the default first, so the result has one entry per name even when the key is
    // missing, and positions match those of Noms.
    QList<qint32> valeurs(Noms.size(), Defaut);
    TRegistryKey cle;
    if (!cle.Ouvrir(FCleGlobale, Chemin(Section), false))
        return valeurs;
    for (int i = 0; i < Noms.size(); ++i)
        if (const TRegValue *v = cle.Valeur(Noms.at(i)))
            valeurs[i] = Entier(*v, Defaut);
    return valeurs;
}

void TRegistreIni::WriteInteger(const QString &Section, const QString &Nom, qint32 Valeur)
{
    if (!Ouvrir(Section).EcrireEntier(Nom, quint32(Valeur)))
        throw EGestionRegistre(
            u"Impossible d'enregistrer la valeur %1 de la clé %2"_s.arg(Nom, Chemin(Section)));
}

bool TRegistreIni::ReadBool(const QString &Section, const QString &Nom, bool Defaut) const
{
    // Goes through the integer reading, so any number other than 0 is true, while a text such as
    // "TRUE" is not a number and gives Defaut.
    return ReadInteger(Section, Nom, Defaut ? 1 : 0) != 0;
}

void TRegistreIni::WriteBool(const QString &Section, const QString &Nom, bool Valeur)
{
    WriteInteger(Section, Nom, Valeur ? 1 : 0);
}

QString TRegistreIni::ReadString(const QString &Section, const QString &Nom, const QString &Defaut) const
{
    TRegValue v;
    if (!Lire(Section, Nom, v))
        return Defaut;
    if (v.Type == rdInteger)
        return QString::number(v.Entier);
    return v.Type == rdString ? v.Texte : Defaut;
}

void TRegistreIni::WriteString(const QString &Section, const QString &Nom, const QString &Valeur)
{
    if (!Ouvrir(Section).EcrireChaine(Nom, Valeur))
        throw EGestionRegistre(
            u"Impossible d'enregistrer la valeur %1 de la clé %2"_s.arg(Nom, Chemin(Section)));
}

QStringList TRegistreIni::ReadSection(const QString &Section) const
{
    QStringList noms;
    TRegistryKey cle;
    if (cle.Ouvrir(FCleGlobale, Chemin(Section), false))
        for (const TRegValue &v : cle.Valeurs())
            noms << v.Nom;
    return noms;
}

bool TRegistreIni::ValueExists(const QString &Section, const QString &Nom) const
{
    TRegValue v;
    return Lire(Section, Nom, v);
}

void TRegistreIni::DeleteKey(const QString &Section, const QString &Nom)
{
    TRegistryKey cle;
    // Opened without creation: deleting from a missing section does nothing and leaves no empty
    // key behind. A missing value also succeeds, but an existing key of the machine's store raises
    // below, since it cannot be modified.
    if (!cle.Ouvrir(FCleGlobale, Chemin(Section), false))
        return;
    if (!cle.SupprimerValeur(Nom))
        throw EGestionRegistre(
            u"Impossible de supprimer la valeur %1 de la clé %2"_s.arg(Nom, Chemin(Section)));
}
