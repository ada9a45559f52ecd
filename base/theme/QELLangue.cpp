/*
 * Keeps one translation table for the whole program, shared by all threads under a single mutex. A
 * new source, given directly or read from a file, only stores its rows and drops the old table.
 * The first lookup that needs the table builds it from those rows, then frees them. A lookup that
 * finds nothing gives back the text it was asked about.
 */
#include "base/theme/QELLangue.h"

#include "base/Exception.h"
#include "base/QELLog.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace QELLangue {

namespace {

constexpr qsizetype kLongueurCle = 128;

struct TDictionnaire
{
    // Empty means no dictionary, which makes loading raise; a list without rows is a valid
    // dictionary that translates nothing.
    std::optional<QList<QStringList>> Source;
    bool Charge = false;
    // (context, normalised source text) -> the translations, language 1 first.
    QHash<QPair<QString, QString>, QStringList> Table;
};

QMutex verrou;

TDictionnaire &Dictionnaire()
{
    static TDictionnaire dictionnaire;
    return dictionnaire;
}

// Line breaks inside the text vanish without leaving a blank: "Nom\r\nClient" gives "nomclient".
QString Normaliser(const QString &texte)
{
    QString resultat = texte.toLower().trimmed();
    resultat.remove(u'\r');
    resultat.remove(u'\n');
    return resultat;
}

// The caller holds verrou, which is not recursive: nothing called from here may translate a text,
// or the thread would wait for itself.
void Charger(TDictionnaire &d)
{
    if (!d.Source)
        throw Exception(u"Aucun dictionnaire de défini, traduction impossible !"_s);
    d.Table.clear();
    for (const QStringList &ligne : std::as_const(*d.Source)) {
        const QString contexte = ligne.value(0);
        const auto cle = qMakePair(contexte, Normaliser(ligne.value(1)));
        if (d.Table.contains(cle)) {
            QELLog::Signaler(u"Erreur chargement dictionnaire (%1) : \"%2\""_s.arg(
                contexte, u"Clé en double : "_s + ligne.value(1)));
            continue;
        }
        d.Table.insert(cle, ligne.mid(2));
    }
    // The rows now live in the table only.
    d.Source.reset();
    d.Charge = true;
}

} // namespace

QString Traduire(const QString &Contexte, const QString &Chaine, quint8 Index)
{
    if (Index == 0)
        return Chaine;
    if (Chaine.isEmpty())
        return QString();
    QMutexLocker garde(&verrou);
    TDictionnaire &d = Dictionnaire();
    if (!d.Charge)
        Charger(d);
    const auto trouve = d.Table.constFind(qMakePair(Contexte, Normaliser(Chaine.left(kLongueurCle))));
    if (trouve != d.Table.constEnd()) {
        // Language 1 sits at position 0. A row too short for the language yields an empty string,
        // which falls back to Chaine just as an empty column does.
        const QString traduction = trouve->value(Index - 1);
        if (!traduction.isEmpty())
            return traduction;
    }
    return Chaine;
}

void DefinirSourceDictionnaire(const std::optional<QList<QStringList>> &Lignes)
{
    QMutexLocker garde(&verrou);
    TDictionnaire &d = Dictionnaire();
    d.Source = Lignes;
    d.Charge = false;
    d.Table.clear();
}

bool ChargerDictionnaire(const QString &Fichier)
{
    // The program's own table is small; a file beyond this is not one.
    constexpr qint64 kTailleMax = 4 * 1024 * 1024;
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kTailleMax) {
        QELLog::Signaler(u"Dictionnaire de traduction illisible : %1"_s.arg(Fichier));
        DefinirSourceDictionnaire(std::nullopt);
        return false;
    }
    QList<QStringList> lignes;
    const QStringList texte = QString::fromUtf8(f.read(kTailleMax)).split(u'\n');
    // Starts at 1 to skip the line of column names.
    for (qsizetype i = 1; i < texte.size(); ++i) {
        QString ligne = texte.at(i);
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        if (!ligne.trimmed().isEmpty())
            lignes.append(ligne.split(u';'));
    }
    DefinirSourceDictionnaire(lignes);
    return true;
}

} // namespace QELLangue
