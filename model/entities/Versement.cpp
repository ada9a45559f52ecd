/*
 * Tells computed payments from others and builds a payment's display text.
 */
#include "model/entities/Versement.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TVersement)

bool TVersement::OrigineProd() const
{
    // Entered amounts do not count: NetVerseSaisi at 100 with all five computed amounts at 0 gives
    // false.
    return NetVerseCalc() != 0 || NetFiscalCalc() != 0 || MttNonImposableCalc() != 0 ||
           MttAbattementFiscalCalc() != 0 || MttSoumisPasCalc() != 0;
}

QString TVersement::LibAffichage() const
{
    QString texte = u"Versement du "_s + TexteDateAffichage(Date());
    if (Numero() != 0)
        texte += u" ("_s + QString::number(Numero()) + u')';
    return texte;
}
