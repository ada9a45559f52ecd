/*
 * Copies same-named properties between entities of different classes, driven by the target's class
 * description, and capitalises names for display texts.
 */
#include "model/entities/OutilsEntites.h"

#include "model/base/EntiteBase.h"

using namespace Qt::StringLiterals;

void CopierProprietesHomonymes(const TEntiteBase &Source, TEntiteBase &Cible,
                               const QList<QStringView> &Exclues)
{
    const TClasseEntite &classeSource = Source.ClasseEntite();
    for (const TProprieteEntite &propriete : Cible.ClasseEntite().Proprietes()) {
        if (propriete.Calculee() || propriete.LectureSeule() || propriete.Nom() == u"Id"_s ||
            Exclues.contains(propriete.Nom()))
            continue;
        // The loop runs over Cible's properties, so a name that Source's class lacks gives null
        // here and leaves the target's value as it was.
        if (const TProprieteEntite *origine = classeSource.TrouverPropriete(propriete.Nom()))
            propriete.EcrireStocke(Cible, origine->LireStocke(Source));
    }
}

QString MajusculesAscii(QString Texte)
{
    for (QChar &c : Texte)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return Texte;
}
