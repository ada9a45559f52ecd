/*
 * Turns the addresses of a stack trace into readable lines, using a map loaded once by the
 * constructor. ObtenirPileAppel splits the text and hands each item to ResoudreAdresse, which asks
 * the map for the nearest symbol and, if the map has lines, for line numbers. Items without a
 * symbol leave no line in the result.
 */
#include "base/QELExceptionAnalyzer.h"

#include "base/Conversions.h"
#include "base/Exception.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

TQELExceptionAnalyzer::TQELExceptionAnalyzer(const QString &fichierMap)
{
    if (!QFileInfo(fichierMap).isFile())
        throw Exception(u"Le fichier map %1 n'existe pas ou n'a pas réussi à être chargé"_s.arg(fichierMap));
    FMap = std::make_unique<TMAPCollection>();
    FMap->LoadFromFile(fichierMap);
}

TQELExceptionAnalyzer::~TQELExceptionAnalyzer() = default;

QString TQELExceptionAnalyzer::ObtenirPileAppel(const QString &pile) const
{
    QString resultat;
    for (const QString &element : pile.split(u' ', Qt::SkipEmptyParts)) {
        const QString resolue = ResoudreAdresse(element);
        if (!resolue.isEmpty())
            resultat += resolue + u"\r\n"_s;
    }
    return resultat;
}

QString TQELExceptionAnalyzer::ResoudreAdresse(const QString &adresse) const
{
    const qint64 valeur = Conversions::StrToInt64(adresse);
    if (valeur < 0 || valeur > 0xFFFFFFFFLL)
        throw EConvertError(u"'%1' n'est pas une valeur entière valide"_s.arg(adresse));
    // The range check above ensures that this narrowing loses nothing.
    const quint32 a = quint32(valeur);
    quint32 d = 0;
    QString nom = FMap->GetNearestSymbol(a, d);
    // Lines are looked up only for a named symbol: without one the displacement is the raw address.
    if (nom.isEmpty())
        return nom;
    nom += u" : $"_s + QString::number(d, 16).toUpper();
    if (FMap->HasLines() && d < 0x40000) {
        quint32 d2 = 0;
        // Subtracting the displacement gives the symbol's own address: $401A2B with displacement
        // $2B looks up $401A00. The line text is added only if d2 is at most 8192.
        const int debut = FMap->GetNearestLine(a - d, d2);
        if (d2 <= 8192) {
            quint32 d3 = 0;
            const int ligne = FMap->GetNearestLine(a, d3);
            nom += u" (ligne %1, debut fonction ligne %2)"_s.arg(ligne).arg(debut);
        }
    }
    return nom;
}
