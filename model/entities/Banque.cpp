/*
 * Defines the bank entities and builds an account's label, where the active flag decides only the
 * prefix.
 */
#include "model/entities/Banque.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TBanque)
QEL_DEFINIR_ENTITE(TParametrageOps)
QEL_DEFINIR_ENTITE(TCoordsBancairesSpec)
QEL_DEFINIR_ENTITE(TValidationVersementOps)

QString TBanque::LibAffichage() const
{
    const QString libelle = Lib() + u" - "_s + Iban() + u' ' + Bic();
    return Active() ? libelle : u"(Obsolète) "_s + libelle;
}
