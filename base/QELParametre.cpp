/*
 * Holds the parameters as one string, gChaine, which the functions here search and edit as text.
 * Initialiser appends the arguments as tokens, Ajouter adds more, and Lire cuts a value out again.
 * Remplacer and Supprimer first ask Lire for the current value, then look for name and value
 * together. This works because a blank separates tokens and blanks inside values are stored as
 * kEspaceCode, which Lire turns back. gChaine has no lock, so calls must stay on one thread.
 */
#include "base/QELParametre.h"

#include "base/Exception.h"
#include "base/QELChaine.h"
#include "base/QELLog.h"

using namespace Qt::StringLiterals;

namespace QELParametre {

namespace {

constexpr QChar kEspaceCode = QChar(0x00FF);
constexpr int kLongueurLecture = 512;

QString gChaine;

QString MajusculesAZ(QString texte)
{
    for (QChar &c : texte)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return texte;
}

QString CoderEspaces(QString texte)
{
    return texte.replace(u' ', kEspaceCode);
}

// The stored form of the parameter string's value of Param, as Lire finds it.
QString ValeurStockee(const QString &Param, QChar Separateur)
{
    // Lire decodes the blanks, so they are coded again to match the text in gChaine.
    return CoderEspaces(Lire(Param, Separateur, u' '));
}

// The string as traced: the values of passwords and connection strings hidden.
QString Masquer(const QString &chaine)
{
    static const QStringList secrets = {u"MDP"_s, u"PASSCRYPTE"_s, u"CONNEXION"_s, u"QELID"_s};
    // Splitting at blanks keeps a secret containing blanks in one token, since those are stored
    // coded.
    QStringList jetons = chaine.split(u' ');
    for (QString &jeton : jetons) {
        const qsizetype egal = jeton.indexOf(u'=');
        if (egal < 0)
            continue;
        QString nom = MajusculesAZ(jeton.left(egal));
        // Leading dashes and slashes are ignored for the comparison only: "-MDP=abc" is traced as
        // "-MDP=********".
        while (nom.startsWith(u'-') || nom.startsWith(u'/'))
            nom.remove(0, 1);
        if (secrets.contains(nom) && egal + 1 < jeton.size())
            jeton = jeton.left(egal + 1) + u"********"_s;
    }
    return jetons.join(u' ');
}

} // namespace

void Initialiser(const QStringList &Arguments)
{
    gChaine.clear();
    for (const QString &argument : Arguments) {
        const qsizetype egal = argument.indexOf(u'=');
        // Only the name is folded, so a value keeps its case: "base=Ma Base" is stored as
        // "BASE=MaÿBase".
        const QString jeton =
            egal < 0 ? MajusculesAZ(argument) : MajusculesAZ(argument.left(egal)) + argument.mid(egal);
        gChaine += u' ' + CoderEspaces(jeton);
    }
    QELLog::Ecrire(u"Paramètres"_s, Masquer(gChaine));
}

QString ObtenirChaineComplete()
{
    return gChaine;
}

bool Existe(const QString &Param)
{
    return QELChaine::PosIgnoreCase(Param, gChaine) > 0;
}

QString Lire(const QString &Param, QChar Separateur, QChar SepParams)
{
    // The name with its separator is tried first, so that a switch or longer name starting with
    // Param does not hide the real parameter.
    int position = QELChaine::PosIgnoreCase(Param + Separateur, gChaine);
    if (position == 0)
        position = QELChaine::PosIgnoreCase(Param, gChaine);
    if (position == 0)
        return QString();
    // Positions count from 1, with 0 for absent. In " MDP=abc BASE=x", "BASE=" is at 10, so the
    // copy starts at index 9 and yields "x".
    QString s = gChaine.mid(position - 1, kLongueurLecture);
    const qsizetype separateur = s.indexOf(Separateur);
    // A separator found only in a later token belongs to another parameter: a switch has no value.
    const qsizetype finJeton = s.indexOf(SepParams);
    if (separateur < 0 || (finJeton >= 0 && finJeton < separateur))
        return QString();
    s.remove(0, separateur + 1);
    const qsizetype fin = s.indexOf(SepParams);
    if (fin >= 0)
        s.truncate(fin);
    return s.replace(kEspaceCode, u' ');
}

void Ajouter(const QString &Param, bool IgnorerEspaces)
{
    Ajouter(Param, QString(), IgnorerEspaces);
}

void Ajouter(const QString &Param, const QString &Valeur, bool IgnorerEspaces)
{
    // No separator is inserted, so Param must bring its own: "BASE=" and "x" append " BASE=x".
    // With IgnorerEspaces, a blank in Param starts a new token.
    gChaine += u' ' + (IgnorerEspaces ? Param : CoderEspaces(Param)) + CoderEspaces(Valeur);
}

void Ajouter(const QStringList &Params, bool IgnorerEspaces)
{
    for (const QString &param : Params)
        Ajouter(param, QString(), IgnorerEspaces);
}

void Ajouter(const QStringList &Params, const QStringList &Valeurs, bool IgnorerEspaces)
{
    if (Params.size() != Valeurs.size())
        throw ERangeError(u"Les listes de paramètres et de valeurs n'ont pas la même taille"_s);
    for (qsizetype i = 0; i < Params.size(); ++i)
        Ajouter(Params[i], Valeurs[i], IgnorerEspaces);
}

void Remplacer(const QString &Param, const QString &Valeur, QChar Separateur)
{
    // An empty name names no parameter (its "value" would be whatever follows the first separator),
    // and an empty text is no pattern: QString would insert the new text between every two characters.
    if (Param.isEmpty())
        return;
    // Param must end with its separator and have the stored case: "BASE=" with value "x" searches
    // for "BASE=x", whereas "BASE" would search for "BASEx". When no value is found, Param alone
    // is the pattern.
    gChaine.replace(Param + ValeurStockee(Param, Separateur), Param + CoderEspaces(Valeur));
}

void AjouterOuRemplacer(const QString &Param, const QString &Valeur, QChar Separateur)
{
    if (Existe(Param))
        Remplacer(Param, Valeur, Separateur);
    else
        Ajouter(Param, Valeur, false);
}

void Supprimer(const QString &Param, QChar Separateur)
{
    // An empty Param is skipped because Lire would then return some other parameter's value, and
    // that text would be removed.
    if (!Param.isEmpty())
        gChaine.remove(Param + ValeurStockee(Param, Separateur));
}

void ToutSupprimer()
{
    gChaine.clear();
}

void ToutSupprimerEtAjouter(const QString &Param, bool IgnorerEspaces)
{
    ToutSupprimer();
    Ajouter(Param, IgnorerEspaces);
}

void ToutSupprimerEtAjouter(const QString &Param, const QString &Valeur, bool IgnorerEspaces)
{
    ToutSupprimer();
    Ajouter(Param, Valeur, IgnorerEspaces);
}

void ToutSupprimerEtAjouter(const QStringList &Params, bool IgnorerEspaces)
{
    ToutSupprimer();
    Ajouter(Params, IgnorerEspaces);
}

void ToutSupprimerEtAjouter(const QStringList &Params, const QStringList &Valeurs, bool IgnorerEspaces)
{
    // Checked before clearing, so lists of different lengths leave the existing string untouched.
    if (Params.size() != Valeurs.size())
        throw ERangeError(u"Les listes de paramètres et de valeurs n'ont pas la même taille"_s);
    ToutSupprimer();
    Ajouter(Params, Valeurs, IgnorerEspaces);
}

} // namespace QELParametre
