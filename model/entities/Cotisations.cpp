/*
 * Defines the entities for contribution bases, their complements, statements and payments.
 */
#include "model/entities/Cotisations.h"

QEL_DEFINIR_ENTITE(TBaseAssujettie)
QEL_DEFINIR_ENTITE(TCpltBaseAssujettie)
QEL_DEFINIR_ENTITE(TBordereauCotisation)
QEL_DEFINIR_ENTITE(TVersementOps)
