#include "model/entities/Salarie.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TSalarie)

QString TSalarie::LibAffichage() const
{
    QString nom = NomUsage().isEmpty() ? NomFam() : NomUsage();
    for (QChar &c : nom)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    // Without a company number the name stands alone, not behind a bare dash.
    return Code().isEmpty() ? nom + u' ' + Prenom() : Code() + u" - "_s + nom + u' ' + Prenom();
}
