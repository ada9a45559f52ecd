#include "base/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The group of a key holding its values, as an array kept in writing order. Its name cannot be
// mistaken for a key: it is skipped when subkeys are looked up.
const QString kValeurs = u"(valeurs)"_s;

QString NomType(TRegDataType type)
{
    switch (type) {
    case rdInteger:
        return u"REG_DWORD"_s;
    case rdBinary:
        return u"REG_BINARY"_s;
    case rdString:
        break;
    }
    return u"REG_SZ"_s;
}

bool LireType(const QString &nom, TRegDataType &type)
{
    if (nom == u"REG_SZ"_s)
        type = rdString;
    else if (nom == u"REG_DWORD"_s)
        type = rdInteger;
    else if (nom == u"REG_BINARY"_s)
        type = rdBinary;
    else
        return false;
    return true;
}

// The group path of a key: each part of the path matched to an existing group ignoring case, kept as
// given when none exists. Empty when the key is missing and may not be created.
QString ResoudreGroupe(QSettings &settings, const QString &chemin, bool creer, bool &existe)
{
    existe = true;
    QStringList groupe;
    static const QRegularExpression separateurs(u"[\\\\/]"_s);
    for (const QString &partie : chemin.split(separateurs, Qt::SkipEmptyParts)) {
        QString trouve;
        if (existe) {
            settings.beginGroup(groupe.join(u'/'));
            const QStringList enfants = settings.childGroups();
            settings.endGroup();
            for (const QString &enfant : enfants)
                if (enfant != kValeurs && enfant.compare(partie, Qt::CaseInsensitive) == 0) {
                    trouve = enfant;
                    break;
                }
        }
        if (trouve.isEmpty()) {
            if (!creer)
                return QString();
            existe = false;
            trouve = partie;
        }
        groupe.append(trouve);
    }
    return groupe.join(u'/');
}

// Creates the file mode 0600 when missing, or brings an existing one (written before by a looser
// version) to that mode. A link is followed: the user's own settings may live elsewhere.
bool RendrePrive(const QString &chemin)
{
    const QByteArray natif = QFile::encodeName(chemin);
    const int fd = ::open(natif.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return ok;
}

} // namespace

namespace RegistryStore {

QString FichierUtilisateur()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/qelpaie/registre.ini"_s;
}

QString FichierMachine()
{
    const QSettings utilisateur(FichierUtilisateur(), QSettings::IniFormat);
    return utilisateur.value(u"FichierRegistreMachine"_s, u"/etc/qelpaie/registre.ini"_s).toString();
}

} // namespace RegistryStore

bool TRegistryKey::Ouvrir(TRootKey Racine, const QString &Chemin, bool Creer)
{
    FRacine = Racine;
    FGroupe.clear();
    FValeurs.clear();
    FFichier =
        Racine == HKEY_CURRENT_USER ? RegistryStore::FichierUtilisateur() : RegistryStore::FichierMachine();
    if (Racine != HKEY_CURRENT_USER)
        Creer = false;

    QSettings settings(FFichier, QSettings::IniFormat);
    bool existe = false;
    const QString groupe = ResoudreGroupe(settings, Chemin, Creer, existe);
    if (groupe.isEmpty())
        return false;

    settings.beginGroup(groupe);
    const int n = settings.beginReadArray(kValeurs);
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        TRegValue valeur;
        valeur.Nom = settings.value(u"Nom"_s).toString();
        if (!LireType(settings.value(u"Type"_s).toString(), valeur.Type))
            continue;
        const QVariant donnee = settings.value(u"Donnee"_s);
        if (valeur.Type == rdString)
            valeur.Texte = donnee.toString();
        else if (valeur.Type == rdInteger)
            valeur.Entier = donnee.toString().toUInt();
        else
            valeur.Octets = donnee.toByteArray();
        FValeurs.append(valeur);
    }
    settings.endArray();
    settings.endGroup();

    FGroupe = groupe;
    // A new key must show in the file even before it holds a value.
    if (!existe && !Enregistrer()) {
        FGroupe.clear();
        return false;
    }
    return true;
}

const TRegValue *TRegistryKey::Valeur(const QString &Nom) const
{
    for (const TRegValue &valeur : FValeurs)
        if (valeur.Nom.compare(Nom, Qt::CaseInsensitive) == 0)
            return &valeur;
    return nullptr;
}

bool TRegistryKey::EcrireChaine(const QString &Nom, const QString &Valeur)
{
    return Ecrire(TRegValue{Nom, rdString, Valeur, 0, {}});
}

bool TRegistryKey::EcrireEntier(const QString &Nom, quint32 Valeur)
{
    return Ecrire(TRegValue{Nom, rdInteger, {}, Valeur, {}});
}

bool TRegistryKey::EcrireBinaire(const QString &Nom, const QByteArray &Valeur)
{
    return Ecrire(TRegValue{Nom, rdBinary, {}, 0, Valeur});
}

bool TRegistryKey::SupprimerValeur(const QString &Nom)
{
    if (!EstOuverte() || !EstModifiable())
        return false;
    const qsizetype avant = FValeurs.size();
    FValeurs.removeIf([&Nom](const TRegValue &v) { return v.Nom.compare(Nom, Qt::CaseInsensitive) == 0; });
    return FValeurs.size() == avant || Enregistrer();
}

bool TRegistryKey::Ecrire(const TRegValue &valeur)
{
    if (!EstOuverte() || !EstModifiable())
        return false;
    bool remplace = false;
    for (TRegValue &existante : FValeurs)
        if (existante.Nom.compare(valeur.Nom, Qt::CaseInsensitive) == 0) {
            // The value keeps its place and the spelling of its name.
            const QString nom = existante.Nom;
            existante = valeur;
            existante.Nom = nom;
            remplace = true;
            break;
        }
    if (!remplace)
        FValeurs.append(valeur);
    return Enregistrer();
}

bool TRegistryKey::Enregistrer()
{
    if (!EstModifiable())
        return false;
    QDir().mkpath(QFileInfo(FFichier).absolutePath());
    // The file holds secrets (the support archives' password, the banks' details): private to the user
    // from its creation. The settings writer replaces it through a new file given the old one's mode.
    if (!RendrePrive(FFichier))
        return false;
    QSettings settings(FFichier, QSettings::IniFormat);
    settings.beginGroup(FGroupe);
    settings.remove(kValeurs);
    settings.beginWriteArray(kValeurs, int(FValeurs.size()));
    for (int i = 0; i < FValeurs.size(); ++i) {
        const TRegValue &valeur = FValeurs[i];
        settings.setArrayIndex(i);
        settings.setValue(u"Nom"_s, valeur.Nom);
        settings.setValue(u"Type"_s, NomType(valeur.Type));
        if (valeur.Type == rdString)
            settings.setValue(u"Donnee"_s, valeur.Texte);
        else if (valeur.Type == rdInteger)
            settings.setValue(u"Donnee"_s, QString::number(valeur.Entier));
        else
            settings.setValue(u"Donnee"_s, valeur.Octets);
    }
    settings.endArray();
    if (FValeurs.isEmpty())
        settings.setValue(kValeurs + u"/size"_s, 0);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}
