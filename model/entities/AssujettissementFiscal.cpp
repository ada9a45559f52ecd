/*
 * Defines the fiscal entities and converts share-grant types to and from the code text they are
 * stored as.
 */
#include "model/entities/AssujettissementFiscal.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TAssujettissementFiscal)
QEL_DEFINIR_ENTITE(TAffectationFiscale)
QEL_DEFINIR_ENTITE(TRegularisationPas)
QEL_DEFINIR_ENTITE(TTitre)

TTitre::TTypeTitre TTitre::StringToTypeTitre(const QString &Texte)
{
    // Parsing compares with the formatter's own output, so a new enumerator missing from this list
    // could be written but not read back.
    for (TTypeTitre type : {ttActionsGratuites, ttStockOptions, ttBspce})
        if (Texte == TypeTitreToString(type))
            return type;
    throw Exception(u"\"%1\" n'est pas un type de titre valide"_s.arg(Texte));
}

QString TTitre::TypeTitreToString(TTypeTitre Type)
{
    return QString::number(int(Type));
}
