/*
 * Copies an employee, or an already declared one, into a new declared employee and builds its
 * label.
 */
#include "model/entities/DeclarationSalarie.h"

#include "model/entities/Declaration.h"
#include "model/entities/OutilsEntites.h"
#include "model/entities/Salarie.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TDeclarationSalarie)
QEL_DEFINIR_ENTITE(TDeclarationModifSalarie)

TDeclarationSalarie::TDeclarationSalarie(const TSalarie &Sal, const TDsnDossier &Dsn)
{
    Initialiser(true);
    SetId(0);
    CopierProprietesHomonymes(Sal, *this);
    SetSalarieId(Sal.Id());
    SetDsnId(Dsn.Id());
    Initialiser(false);
}

TDeclarationSalarie::TDeclarationSalarie(const TDeclarationSalarie *ACopier)
{
    if (!ACopier)
        return;
    Initialiser(true);
    SetId(0);
    // No name is excluded here, unlike for contracts and stoppages, so SalarieId and DsnId are not
    // held back.
    CopierProprietesHomonymes(*ACopier, *this);
    Initialiser(false);
}

QString TDeclarationSalarie::LibAffichage() const
{
    // With Code "12", an empty NomUsage, NomFam "abc" and Prenom "Def", the label is "12 - ABC
    // Def".
    const QString nom = MajusculesAscii(NomUsage().isEmpty() ? NomFam() : NomUsage()) + u' ' + Prenom();
    // Without a company number the name stands alone, not behind a bare dash.
    return Code().isEmpty() ? nom : Code() + u" - "_s + nom;
}
