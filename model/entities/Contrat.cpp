/*
 * Defines the contract entity and its label, which names the start date alone while DateFin is
 * zero.
 */
#include "model/entities/Contrat.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TContrat)

QString TContrat::LibAffichage() const
{
    QString texte = u"Contrat du "_s + TexteDateAffichage(DateDeb());
    const TDateTime fin = DateFin();
    if (fin != 0)
        texte += u" au "_s + TexteDateAffichage(fin);
    return texte;
}
