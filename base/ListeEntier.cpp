/*
 * Joins the integers in decimal, writing the separator before each element except the first.
 */
#include "base/ListeEntier.h"

QString TListeEntier::EnChaine(QChar Separateur) const
{
    QString texte;
    for (qsizetype i = 0; i < FElements.size(); ++i) {
        if (i > 0)
            texte += Separateur;
        texte += QString::number(FElements.at(i));
    }
    return texte;
}
