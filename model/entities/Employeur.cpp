/*
 * Builds the labels under which the employer entities are shown.
 */
#include "model/entities/Employeur.h"

#include "model/base/Blancs.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TEntreprise)
QEL_DEFINIR_ENTITE(TEtablissement)
QEL_DEFINIR_ENTITE(TEtablissementAdresse)
QEL_DEFINIR_ENTITE(TLieuTravail)

QString TEntreprise::LibAffichage() const
{
    return u"Entreprise"_s;
}

QString TEtablissement::LibAffichage() const
{
    return Code() + u" - "_s + Rs();
}

QString TEtablissementAdresse::LibAffichage() const
{
    const TDateTime debut = DateDeb();
    // An address with a start date of 0 is labelled as the current one, without a date.
    if (debut == 0)
        return u"Adresse en cours"_s;
    return u"Adresse depuis le "_s + TexteDateAffichage(debut);
}

// The code and dash stay outside the trimming: with Code "01" and neither street nor town, the
// label is "01 - ".
QString TLieuTravail::LibAffichage() const
{
    // Trimmed as a whole, so that an empty street leaves just the town.
    return Code() + u" - "_s + SupprimerBlancsAutour(LibVoie() + u' ' + Localite());
}
