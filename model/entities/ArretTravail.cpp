/*
 * Defines the three entities and labels a stoppage from its last day worked, adding the end date
 * only when there is one.
 */
#include "model/entities/ArretTravail.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TArretTravail)
QEL_DEFINIR_ENTITE(TPreavis)
QEL_DEFINIR_ENTITE(TSuspensionTravail)

QString TArretTravail::LibAffichage() const
{
    QString texte = u"Arrêt du "_s + TexteDateAffichage(DateDjtp());
    const TDateTime fin = DateFin();
    if (fin > 0)
        texte += u" au "_s + TexteDateAffichage(fin);
    return texte;
}
