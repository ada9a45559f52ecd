/*
 * Keeps the values of one store key in memory as typed objects that callers read and change.
 * Charger rebuilds the list from the key, picking a class from each stored type; Champ finds a
 * value by name or adds the default; Enregistrer has each object write itself back through
 * EcrireDans. Changes stay in memory until Enregistrer runs. Both transfers open the key from
 * FChemin and FRootKey, so these must be set beforehand.
 */
#include "base/Registre.h"

#include "base/Conversions.h"

using namespace Qt::StringLiterals;

namespace {

// The two words match in any case, but the digit must stand alone: "vrai" and "1" are true, " 1"
// and "2" are false.
bool EstVraiTexte(const QString &texte)
{
    const QString majuscules = texte.toUpper();
    return majuscules == u"TRUE"_s || majuscules == u"VRAI"_s || texte == u"1"_s;
}

} // namespace

qint32 TValRegString::AsInteger() const
{
    int valeur = 0;
    if (!Conversions::TryStrToInt(FValeur, valeur))
        throw EGestionRegistre(
            u"La clé de registre \"%1\" n'est pas une valeur entière correcte !"_s.arg(Nom()));
    return valeur;
}

void TValRegString::SetAsInteger(qint32 Valeur)
{
    FValeur = QString::number(Valeur);
}

bool TValRegString::AsBoolean() const
{
    return EstVraiTexte(FValeur);
}

void TValRegString::SetAsBoolean(bool Valeur)
{
    FValeur = Valeur ? u"TRUE"_s : u"FALSE"_s;
}

bool TValRegString::EcrireDans(TRegistryKey &Cle) const
{
    return Cle.EcrireChaine(Nom(), FValeur);
}

void TValRegInteger::SetAsString(const QString &Valeur)
{
    int valeur = 0;
    if (Conversions::TryStrToInt(Valeur, valeur))
        FValeur = valeur;
}

bool TValRegInteger::EcrireDans(TRegistryKey &Cle) const
{
    // A negative number travels as its unsigned 32-bit pattern: -1 is stored as 4294967295, and
    // the cast in Charger turns it back into -1.
    return Cle.EcrireEntier(Nom(), quint32(FValeur));
}

QString TValRegBoolean::AsString() const
{
    return FValeur ? u"TRUE"_s : u"FALSE"_s;
}

void TValRegBoolean::SetAsString(const QString &Valeur)
{
    FValeur = EstVraiTexte(Valeur);
}

bool TValRegBoolean::EcrireDans(TRegistryKey &Cle) const
{
    return Cle.EcrireEntier(Nom(), FValeur ? 1 : 0);
}

TRegistre::TRegistre(QObject *AOwner)
    : QObject(AOwner)
    , FChemin(u"Software\\VIMEL-TURSK"_s)
    , FRootKey(HKEY_CURRENT_USER)
{}

TRegistre::~TRegistre() = default;

int TRegistre::Chercher(const QString &Nom) const
{
    for (size_t i = 0; i < FValeurs.size(); ++i)
        if (FValeurs[i]->Nom() == Nom)
            return int(i);
    return -1;
}

bool TRegistre::Existe(const QString &Nom) const
{
    return Chercher(Nom) >= 0;
}

TValReg &TRegistre::Champ(const QString &Nom, const QString &Defaut)
{
    const int i = Chercher(Nom);
    return i >= 0 ? *FValeurs[size_t(i)] : Ajouter(std::make_unique<TValRegString>(Nom, Defaut));
}

TValReg &TRegistre::Champ(const QString &Nom, qint32 Defaut)
{
    const int i = Chercher(Nom);
    return i >= 0 ? *FValeurs[size_t(i)] : Ajouter(std::make_unique<TValRegInteger>(Nom, Defaut));
}

TValReg &TRegistre::Champ(const QString &Nom, bool Defaut)
{
    const int i = Chercher(Nom);
    return i >= 0 ? *FValeurs[size_t(i)] : Ajouter(std::make_unique<TValRegBoolean>(Nom, Defaut));
}

// Each value has its own allocation, so a reference returned here stays valid while the list
// grows.
TValReg &TRegistre::Ajouter(std::unique_ptr<TValReg> valeur)
{
    FValeurs.push_back(std::move(valeur));
    return *FValeurs.back();
}

void TRegistre::Ouvrir(TRegistryKey &cle) const
{
    if (!cle.Ouvrir(FRootKey, FChemin, true))
        throw EGestionRegistre(u"Imposible d'ouvrir le registre \"%1\" !"_s.arg(FChemin));
}

void TRegistre::Charger()
{
    // Destroys the held values, so references obtained from Champ must not outlive this call. It
    // comes before the opening: if that raises, the list is left empty.
    FValeurs.clear();
    TRegistryKey cle;
    Ouvrir(cle);
    for (const TRegValue &valeur : cle.Valeurs()) {
        switch (valeur.Type) {
        case rdString:
            FValeurs.push_back(std::make_unique<TValRegString>(valeur.Nom, valeur.Texte));
            break;
        case rdInteger:
            FValeurs.push_back(std::make_unique<TValRegInteger>(valeur.Nom, qint32(valeur.Entier)));
            break;
        case rdBinary:
            // Raw bytes are read as a flag: set when any byte is not zero.
            FValeurs.push_back(std::make_unique<TValRegBoolean>(
                valeur.Nom,
                std::any_of(valeur.Octets.begin(), valeur.Octets.end(), [](char c) { return c != 0; })));
            break;
        }
    }
}

void TRegistre::Enregistrer()
{
    TRegistryKey cle;
    Ouvrir(cle);
    // Each write reaches the file at once, so a failure partway leaves the earlier values saved.
    for (const auto &valeur : FValeurs)
        if (!valeur->EcrireDans(cle))
            throw EGestionRegistre(u"Imposible d'ouvrir le registre \"%1\" !"_s.arg(FChemin));
}
