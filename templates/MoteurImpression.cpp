/*
 * Turns the engine's error codes into the French messages its exception carries. The constructor
 * passes the code and the detail to Texte, hands the result to the base exception and keeps the
 * code, so a handler can test the code rather than the message. Texte is static and can also give
 * a message without raising anything.
 */
#include "templates/MoteurImpression.h"

using namespace Qt::StringLiterals;

QString EMoteurImpression::Texte(TCodeErreur Code, const QString &Detail)
{
    // The switch has no default: a code added to the enumeration without a case here would give an
    // empty message.
    QString texte;
    switch (Code) {
    case TCodeErreur::ceMauvaisFormat:
        texte = u"Format de fichier incorrect (%s) !"_s;
        break;
    case TCodeErreur::ceOuvertureImpossible:
        texte = u"Ouverture du fichier impossible (%s) !"_s;
        break;
    case TCodeErreur::ceLectureImpossible:
        texte = u"Lecture du fichier impossible (%s) !"_s;
        break;
    case TCodeErreur::ceEcritureImpossible:
        texte = u"Ecriture du fichier impossible (%s) !"_s;
        break;
    case TCodeErreur::ceFichierEndommage:
        texte = u"Fichier endommagé (%s) !"_s;
        break;
    case TCodeErreur::ceGenerationImpossible:
        texte = u"Génération de l'état impossible (%s) !"_s;
        break;
    case TCodeErreur::ceErreurCommentaires:
        texte = u"Erreur de fichier de commentaires (%s) !"_s;
        break;
    case TCodeErreur::ceErreurFormatCommentaires:
        texte = u"Erreur le fichier doit comporter une zone de commentaires !"_s;
        break;
    case TCodeErreur::ceRienAImprimer:
        texte = u"Erreur: rien à imprimer !"_s;
        break;
    case TCodeErreur::ceNumEtatIncorrect:
        texte = u"Numéro d'état incorrect (%s)"_s;
        break;
    case TCodeErreur::ceErreurFormatage:
        texte = u"Erreur de formatage (%s) !"_s;
        break;
    case TCodeErreur::ceErreurBDD:
        texte = u"La source de donnée n'est pas spécifiée !"_s;
        break;
    case TCodeErreur::ceCompressionImpossible:
        texte = u"Compression du fichier impossible (%s)"_s;
        break;
    case TCodeErreur::ceDecompressionImpossible:
        texte = u"Décompression du fichier impossible (%s)"_s;
        break;
    case TCodeErreur::ceInteractionImpossible:
        texte = u"Interaction impossible (%s) !"_s;
        break;
    case TCodeErreur::ceQRNonMultiThread:
        texte = u"La génération d'un état QR en multithread est impossible !"_s;
        break;
    case TCodeErreur::ceAutreErreur:
        texte = u"Erreur du moteur d'impression (%s) !"_s;
        break;
    // These two have no wording of their own: ceRubriqueNonTrouvee, eighth in the enumeration,
    // gives "Code n°7".
    case TCodeErreur::ceOk:
    case TCodeErreur::ceRubriqueNonTrouvee:
        // The default text names the code in hexadecimal and takes no detail.
        return u"Erreur du moteur d'édition MQT. Code n°"_s + QString::number(int(Code), 16).toUpper();
    }
    // The detail is placed as such: a "%" in a file name stays a "%".
    const qsizetype position = texte.indexOf(u"%s"_s);
    // Texts without "%s", such as that of ceRienAImprimer, ignore the detail. Only the first "%s"
    // is replaced, so a file named "a%s.mqt" appears unchanged in the message.
    if (position >= 0)
        texte.replace(position, 2, Detail);
    return texte;
}

EMoteurImpression::EMoteurImpression(TCodeErreur Code, const QString &Detail)
    : Exception(Texte(Code, Detail))
    , FCodeErreur(Code)
{}
