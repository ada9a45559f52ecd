#include "dal/CodeDossier.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace CodeDossier {

bool Valide(const QString &Code)
{
    // Anchored on the whole text: "$" alone would also let a final line break through.
    static const QRegularExpression modele(QRegularExpression::anchoredPattern(u"[A-Za-z0-9_]{1,58}"_s));
    return modele.match(Code).hasMatch();
}

} // namespace CodeDossier
