#include "model/entities/Honoraire.h"

#include "model/entities/Caisse.h"
#include "model/entities/OutilsEntites.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TBeneficiaireHonoraire)
QEL_DEFINIR_ENTITE(THonoraire)

QString TBeneficiaireHonoraire::LibAffichage() const
{
    if (!Siren().isEmpty() || !Nic().isEmpty() || !RaisonSociale().isEmpty())
        return RaisonSociale() + u" - "_s + Siren() + Nic();
    return MajusculesAscii(Nom()) + u' ' + Prenom();
}

// A fee kind code reads exactly as an organism type code, down to its error message.
THonoraire::TTypeHonoraire THonoraire::StringToTypeHonoraire(const QString &Texte)
{
    return static_cast<TTypeHonoraire>(TCaisse::StringToTypeCaisse(Texte));
}

QString THonoraire::TypeHonoraireToString(TTypeHonoraire Type)
{
    return TCaisse::TypeCaisseToString(static_cast<TCaisse::TTypeCaisse>(Type));
}
