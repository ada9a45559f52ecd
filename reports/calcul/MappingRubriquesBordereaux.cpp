/*
 * Turns a rubrique, a pay-plan code and a regime into one number by probing a hash with four
 * underscore-joined keys, from the most specific to the general default. The hash is filled from
 * an embedded text resource of "key;number" lines.
 */
#include "reports/calcul/MappingRubriquesBordereaux.h"

#include "base/Exception.h"

#include <QFile>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Read once, on first use; read-only afterwards (a static local's initialisation is thread-safe).
const QHash<QString, int> &Table()
{
    // An exception thrown in this initialiser leaves the static unset, so the next call reads the
    // resource again.
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        QFile f(u":/reports/calcul/MappingRubriquesBordereaux.txt"_s);
        if (!f.open(QIODevice::ReadOnly))
            throw EInOutError(u"Table de correspondance des bordereaux introuvable"_s);
        int numero = 0;
        while (!f.atEnd()) {
            // Counts blank and comment lines too, so the number in the error message is the line's
            // real position.
            ++numero;
            const QString ligne = QString::fromUtf8(f.readLine()).trimmed();
            if (ligne.isEmpty() || ligne.startsWith(u'#'))
                continue;
            const qsizetype sep = ligne.indexOf(u';');
            bool ok = false;
            // A missing separator or an empty key leaves ok false, and the line is refused like a
            // non-numeric value.
            const int valeur = sep > 0 ? ligne.mid(sep + 1).toInt(&ok) : 0;
            if (!ok)
                throw EConvertError(
                    u"Table de correspondance des bordereaux : ligne %1 incorrecte"_s.arg(numero));
            // For a duplicate key the later line wins.
            t.insert(ligne.left(sep), valeur);
        }
        return t;
    }();
    return table;
}

} // namespace

int TRubriquesBordereaux::TrouverCtpRubrique(const QString &Rub, const QString &PPCode,
                                             const QString &CpltRegimeObligatoire)
{
    const QHash<QString, int> &t = Table();
    for (const QString &cle :
         {Rub + u'_' + PPCode + u'_' + CpltRegimeObligatoire, Rub + u'_' + PPCode + u"_DEFAUT"_s,
          Rub + u"_DEFAUT_"_s + CpltRegimeObligatoire, Rub + u"_DEFAUT_DEFAUT"_s}) {
        const auto it = t.constFind(cle);
        if (it != t.constEnd())
            return it.value();
    }
    return 0;
}

int TRubriquesBordereaux::NombreEntrees()
{
    return int(Table().size());
}
