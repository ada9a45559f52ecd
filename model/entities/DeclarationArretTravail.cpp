/*
 * Builds the copies of work stoppages and contract suspensions that a DSN holds, and the labels
 * shown for stoppages and service lines. Each constructor that fills an entity does so between
 * Initialiser(true) and Initialiser(false), so that setting the fields does not leave the new
 * entity modified.
 */
#include "model/entities/DeclarationArretTravail.h"

#include "model/entities/ArretTravail.h"
#include "model/entities/Declaration.h"
#include "model/entities/OutilsEntites.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TDeclarationArretTravail)
QEL_DEFINIR_ENTITE(TTempsPartielThera)
QEL_DEFINIR_ENTITE(TDeclarationSuspensionTravail)
QEL_DEFINIR_ENTITE(TAnciennete)
QEL_DEFINIR_ENTITE(TPenibilite)
QEL_DEFINIR_ENTITE(TLigneService)
QEL_DEFINIR_ENTITE(TDonneesPreceDecl)

TDeclarationArretTravail::TDeclarationArretTravail(const TArretTravail &At, const TDsnDossier &Dsn)
{
    Initialiser(true);
    SetId(0);
    CopierProprietesHomonymes(At, *this);
    // Set after the bulk copy, so that these links win over any same-named value coming from At.
    SetDsnId(Dsn.Id());
    SetArretTravailId(At.Id());
    Initialiser(false);
}

TDeclarationArretTravail::TDeclarationArretTravail(const TDeclarationArretTravail *ACopier)
{
    if (!ACopier)
        return;
    Initialiser(true);
    SetId(0);
    // Only BanqueId is held back: DsnId and ArretTravailId are not, so a caller copying into
    // another DSN has to set DsnId itself.
    CopierProprietesHomonymes(*ACopier, *this, {u"BanqueId"});
    Initialiser(false);
}

QString TDeclarationArretTravail::LibAffichage() const
{
    QString texte = u"Arrêt du "_s + TexteDateAffichage(DateDjtp());
    if (DateFin() > 0)
        texte += u" au "_s + TexteDateAffichage(DateFin());
    return texte;
}

TDeclarationSuspensionTravail::TDeclarationSuspensionTravail(const TDeclarationSuspensionTravail *ACopier)
{
    if (!ACopier)
        return;
    Initialiser(true);
    SetId(0);
    CopierProprietesHomonymes(*ACopier, *this, {u"FpPosDetach"});
    Initialiser(false);
}

QString TLigneService::LibAffichage() const
{
    return Numero() + u" ("_s + TexteDateAffichage(DateDebut()) + u" - "_s + TexteDateAffichage(DateFin()) +
           u')';
}
