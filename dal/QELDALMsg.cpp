/*
 * Holds the French messages of the data access layer in a constant table and turns a message
 * number into text. A number is looked up by binary search, the text found goes through Qt's
 * translation, and a caller with values to insert has them formatted into the translated text. The
 * order of these steps matters, because translation is keyed on the French text with its
 * placeholders still unfilled. The table is constant and the functions keep no state between
 * calls, so they need no set-up and no order of calls. The search relies on the table staying
 * sorted by number.
 */
#include "dal/QELDALMsg.h"

#include "base/Conversions.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// One row of the message table. The row owns nothing: it pairs a number with a pointer to a string
// literal, which lives as long as the program. That keeps the type simple enough for a constexpr
// array, so the table is complete before any code runs and there is nothing to build or free.
struct TMessage
{
    // The search key. Ids must rise strictly from one row to the next: a row out of order could be
    // missed by the search, and of two rows with the same id the second could never be reached by
    // Texte, although Identifiants would list both. The values run from 64160 to 64299, too large
    // for a signed 16-bit type.
    int Id;
    // The untranslated French text, which is also the key of its translation: changing even one
    // character here detaches the message from its existing translations until they are updated.
    // QT_TRANSLATE_NOOP leaves the literal as it is and marks it for Qt's extraction tool under
    // the context "QELDALMsg". The %s and %d marks settle how many values callers of Formater must
    // pass and in which order.
    const char *Texte;
};

// Sorted by id; the gaps (64168-64175, 64256-64268, 64272-64288) are not messages of the layer.
constexpr TMessage Messages[] = {
    {64160, QT_TRANSLATE_NOOP("QELDALMsg", "Le type de paramètre du champ \"%s\" n'est pas affecté !")},
    {64161,
     QT_TRANSLATE_NOOP("QELDALMsg", "La clé de chiffrement ne correspond pas à une clé de 128 bits !")},
    {64162,
     QT_TRANSLATE_NOOP("QELDALMsg",
                       "Une erreur est survenue lors de la récupération des données de la table \"%s\" !")},
    {64163, QT_TRANSLATE_NOOP(
                "QELDALMsg",
                "Une erreur est survenue lors de la récupération du temps de traitement du serveur : %s")},
    {64164,
     QT_TRANSLATE_NOOP("QELDALMsg",
                       "Fonctionnalité non disponible ! La version 1.0.0.11 du service Windows pour Ostrelle "
                       "est necessaire.\r\nSi le problème persiste, contactez votre cabinet comptable.")},
    {64165,
     QT_TRANSLATE_NOOP(
         "QELDALMsg", "Impossible de créer la clé primaire sur une table non vide ou avec d'autres indexes")},
    {64166, QT_TRANSLATE_NOOP("QELDALMsg", "Impossible de créer l'index primaire")},
    {64167, QT_TRANSLATE_NOOP("QELDALMsg", "Impossible de lire un champ Integer au format Date")},
    {64176, QT_TRANSLATE_NOOP("QELDALMsg", "Enregistrement/Clé de la table \"%s\" a été modifié/supprimé !")},
    {64177, QT_TRANSLATE_NOOP("QELDALMsg", "La requête indiquée ne correspond pas à une insertion !")},
    {64178, QT_TRANSLATE_NOOP("QELDALMsg", "La copie d'enregistrement contient trop de champs !")},
    {64179, QT_TRANSLATE_NOOP("QELDALMsg", "La recherche d'enregistrement contient trop de champs !")},
    {64180, QT_TRANSLATE_NOOP("QELDALMsg", "Valeur de la clé primaire introuvable !")},
    {64181, QT_TRANSLATE_NOOP(
                "QELDALMsg",
                "Rafraichissement impossible! Aucun champ identifié pour la recherche d'enregistrement !")},
    {64182, QT_TRANSLATE_NOOP("QELDALMsg", "La requête ne contient pas de champ auto incrémenté !")},
    {64183, QT_TRANSLATE_NOOP("QELDALMsg",
                              "Impossible d'effectuer une recherche sur un ensemble de données fermé !")},
    {64184, QT_TRANSLATE_NOOP("QELDALMsg", "Le bloc de synchronisation est déjà actif !")},
    {64185, QT_TRANSLATE_NOOP("QELDALMsg", "Le bloc de synchronisation n'est pas activé !")},
    {64186, QT_TRANSLATE_NOOP("QELDALMsg", "La base de synchronisation n'a pas été renseignée !")},
    {64187, QT_TRANSLATE_NOOP("QELDALMsg", "Impossible de créer la base de synchronisation !")},
    {64188, QT_TRANSLATE_NOOP("QELDALMsg", "Champ clé \"%s\" n'est pas présent dans la requête !")},
    {64189,
     QT_TRANSLATE_NOOP("QELDALMsg",
                       "Impossible de modifier le nom de la base de données si celle-ci est ouverte !")},
    {64190,
     QT_TRANSLATE_NOOP("QELDALMsg", "La propriété \"DataSet\" du DataSource \"%s\" n'est pas affectée !")},
    {64191, QT_TRANSLATE_NOOP("QELDALMsg", "Le dataset \"%s\" n'est pas ouvert !")},
    {64192, QT_TRANSLATE_NOOP("QELDALMsg", "%s: Propriété SQL manquante !")},
    {64193,
     QT_TRANSLATE_NOOP("QELDALMsg", "Moteur \"%s\" ne permet pas la modification de structure des tables !")},
    {64194, QT_TRANSLATE_NOOP("QELDALMsg", "%s: méthode non gérée !")},
    {64195, QT_TRANSLATE_NOOP("QELDALMsg",
                              "Nom de la base de données n'a pas été indiqué pour l'QELMoteurWebService !")},
    {64196, QT_TRANSLATE_NOOP("QELDALMsg", "Champ \"%s\" peut être de plusieurs types !")},
    {64197,
     QT_TRANSLATE_NOOP("QELDALMsg", "%s - %d transactions n'ont pas été envoyées au serveur de données !")},
    {64198, QT_TRANSLATE_NOOP("QELDALMsg",
                              "Impossible d'établir la synchronisation des fichiers avec le serveur !")},
    {64199, QT_TRANSLATE_NOOP("QELDALMsg", "Fichier \"%s\" n'a pas pu être synchronisé !")},
    {64200, QT_TRANSLATE_NOOP("QELDALMsg",
                              "Impossible d'effectuer cette opération sur un ensemble de données ouvert !")},
    {64201, QT_TRANSLATE_NOOP("QELDALMsg",
                              "Instanciation de \"%s\" interdite ! Il faut utiliser celle du DataModule.")},
    {64202, QT_TRANSLATE_NOOP("QELDALMsg", "Aucun moteur d'assigné pour la base de données \"%s\" !")},
    {64203, QT_TRANSLATE_NOOP("QELDALMsg", "\"%s\" - n'est pas géré par le moteur \"%s\" !")},
    {64204, QT_TRANSLATE_NOOP("QELDALMsg", "Aucune table n'a été identifiée dans la requête !")},
    {64205,
     QT_TRANSLATE_NOOP("QELDALMsg",
                       "Source QELTable \"%s\" du LoadFromDataSet doit être en ModeChargement complet !")},
    {64206, QT_TRANSLATE_NOOP("QELDALMsg", "Opération interne en cours !")},
    {64207,
     QT_TRANSLATE_NOOP("QELDALMsg", "La propriété \"MasterFields\" n'a pas été indiqué pour la table %s !")},
    {64208, QT_TRANSLATE_NOOP("QELDALMsg", "Chargement partiel n'est pas supporté par ce moteur !")},
    {64209, QT_TRANSLATE_NOOP("QELDALMsg", "Données incorrectes renvoyées par le moteur  !")},
    {64210, QT_TRANSLATE_NOOP("QELDALMsg", "%s n'est pas un DataType connue !")},
    {64211, QT_TRANSLATE_NOOP("QELDALMsg", "Recherche effectuée sur un champ qui n'est pas un index !")},
    {64212,
     QT_TRANSLATE_NOOP("QELDALMsg",
                       "%s: Impossible d'effectuer cette opération sur un ensemble de données fermé !")},
    {64213, QT_TRANSLATE_NOOP("QELDALMsg", "Table \"%s\" est déjà chargée !")},
    {64214, QT_TRANSLATE_NOOP("QELDALMsg", "Le moteur \"%s\" a déjà une base de données reliée !")},
    {64215, QT_TRANSLATE_NOOP("QELDALMsg", "Aucun moteur est relié à la base de données \"%s\" !")},
    {64216, QT_TRANSLATE_NOOP("QELDALMsg", "Enregistrement introuvable dans la table \"%s\" du cache "
                                           "!\r\nL'enregistrement peut avoir été modifié/supprimé !")},
    {64217, QT_TRANSLATE_NOOP(
                "QELDALMsg",
                "La recherche d'enregistrement dépasse la limite de champs pour la clé primaire (%s)!")},
    {64218,
     QT_TRANSLATE_NOOP("QELDALMsg", "Opération non autorisée avec le mode de chargement \"Recherche\" !")},
    {64219, QT_TRANSLATE_NOOP("QELDALMsg", "Cache non autorisé avec ce mode de chargement !")},
    {64220, QT_TRANSLATE_NOOP("QELDALMsg", "Cache non autorisé avec l'utilisation d'un MasterSource !")},
    {64221,
     QT_TRANSLATE_NOOP("QELDALMsg", "Mode de chargement non autorisé avec une liaison maître/détail !")},
    {64222, QT_TRANSLATE_NOOP("QELDALMsg", "La requête a renvoyé plus qu'un enregistrement !")},
    {64223, QT_TRANSLATE_NOOP("QELDALMsg", "Il faut renseigner le dataset pour \"%s\" !")},
    {64224, QT_TRANSLATE_NOOP("QELDALMsg", "\"%s\" ne correspond pas à un index !")},
    {64225, QT_TRANSLATE_NOOP("QELDALMsg", "Erreur lors de l'envoi d'une demande au serveur !")},
    {64226,
     QT_TRANSLATE_NOOP("QELDALMsg", "Il n'est pas possible de créer une table avec le moteur web service !")},
    {64227,
     QT_TRANSLATE_NOOP("QELDALMsg", "Ordre de transaction inconnu ou non autorisé pour ce type de moteur !")},
    {64228, QT_TRANSLATE_NOOP("QELDALMsg", "Le serveur à renvoyé une erreur: \r\n\"%s\"")},
    {64229, QT_TRANSLATE_NOOP(
                "QELDALMsg",
                "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !")},
    {64230, QT_TRANSLATE_NOOP("QELDALMsg", "Bloc transactionnel est déjà actif !")},
    {64231, QT_TRANSLATE_NOOP("QELDALMsg", "Bloc transactionnel n'est pas activé !")},
    {64232,
     QT_TRANSLATE_NOOP("QELDALMsg",
                       "Impossible d'exécuter cette action, la propriété AutoReposition a été modifié !")},
    {64233, QT_TRANSLATE_NOOP("QELDALMsg", "Connexion manquante !")},
    {64234, QT_TRANSLATE_NOOP("QELDALMsg", "%s: Champ '%s' non trouvé.")},
    {64235, QT_TRANSLATE_NOOP("QELDALMsg", "Champ persistant \"%s\" a une taille incorrecte !")},
    {64236,
     QT_TRANSLATE_NOOP("QELDALMsg", "Champ calculé \"%s\" a le même nom que un champ de la table \"%s\" !")},
    {64237, QT_TRANSLATE_NOOP("QELDALMsg", "Aucun moteur d'attribué pour %s !")},
    {64238,
     QT_TRANSLATE_NOOP("QELDALMsg", "Aucun champ n'a été indiqué pour la création de la table \"%s\" !")},
    {64239, QT_TRANSLATE_NOOP("QELDALMsg", "Aucun enregistrement présent !")},
    {64240, QT_TRANSLATE_NOOP("QELDALMsg", "Aucun index de définit pour la table \"%s\"")},
    {64241,
     QT_TRANSLATE_NOOP("QELDALMsg", "Le champ \"%s\" de la table \"%s\" n'existe pas dans la structure !")},
    {64242, QT_TRANSLATE_NOOP("QELDALMsg", "Impossible d'effectuer la connexion au serveur !")},
    {64243, QT_TRANSLATE_NOOP("QELDALMsg", "Le service du WebServie n'a pas été renseigné !")},
    {64244, QT_TRANSLATE_NOOP("QELDALMsg", "L'url du service n'a pas été renseigné !")},
    {64245, QT_TRANSLATE_NOOP("QELDALMsg", "La base de données n'est pas connectée !")},
    {64246, QT_TRANSLATE_NOOP("QELDALMsg", "Base de données \"%s\" inconnue !")},
    {64247, QT_TRANSLATE_NOOP("QELDALMsg", "Ordre SQL non reconnu !")},
    {64248, QT_TRANSLATE_NOOP("QELDALMsg", "La clause \"FROM\" contient plusieurs tables !")},
    {64249, QT_TRANSLATE_NOOP("QELDALMsg", "Table \"%s\" inexistante dans la base de données !")},
    {64250, QT_TRANSLATE_NOOP("QELDALMsg", "Pas de clé primaire trouvée dans la table: \"%s\" !")},
    {64251, QT_TRANSLATE_NOOP("QELDALMsg", "La propriété \"TableName\" n'a pas été renseignée !")},
    {64252,
     QT_TRANSLATE_NOOP("QELDALMsg", "%s: Mappage du BatchMove n'est pas correct. Champ \"%s\" non trouvé.")},
    {64253, QT_TRANSLATE_NOOP("QELDALMsg", "Paramètres du batch incorrects !")},
    {64254, QT_TRANSLATE_NOOP("QELDALMsg", "La destination doit être indexée !")},
    {64255, QT_TRANSLATE_NOOP("QELDALMsg", "Table: \"%s\" existe déjà !")},
    {64269, QT_TRANSLATE_NOOP("QELDALMsg", "Champ: \"%s\". Type de champ inexistant !")},
    {64270, QT_TRANSLATE_NOOP("QELDALMsg", "Type de donnée non géré !")},
    {64271, QT_TRANSLATE_NOOP("QELDALMsg", "Problème de suppression d'index dans: \"%s\" !")},
    // Access files, which this platform only reads.
    {64289, QT_TRANSLATE_NOOP("QELDALMsg", "La base Access \"%s\" ne peut pas être ouverte : %s")},
    {64290, QT_TRANSLATE_NOOP("QELDALMsg",
                              "La base Access \"%s\" est en lecture seule sur ce poste : \"%s\" est refusé, "
                              "la base n'a pas été modifiée !")},
    {64291, QT_TRANSLATE_NOOP("QELDALMsg", "Le fichier \"%s\" n'est pas une base de données Access !")},
    {64292, QT_TRANSLATE_NOOP("QELDALMsg",
                              "La base Access \"%s\" ne peut pas être lue : elle est chiffrée par un mot de "
                              "passe que ce poste ne sait pas lire, ou endommagée !")},
    {64293, QT_TRANSLATE_NOOP("QELDALMsg", "La base Access \"%s\" n'existe pas !")},
    {64294, QT_TRANSLATE_NOOP("QELDALMsg",
                              "Aucune base de données n'est indiquée : sans chemin, la base est une base "
                              "Access et son fichier doit être donné !")},
    {64295, QT_TRANSLATE_NOOP(
                "QELDALMsg", "\"%s\" est un dossier : un chemin de dossier existant désigne une base Access, "
                             "le nom de son fichier manque !")},
    {64296, QT_TRANSLATE_NOOP("QELDALMsg", "Table \"%s\" inexistante dans la base Access \"%s\" !")},
    {64297, QT_TRANSLATE_NOOP("QELDALMsg",
                              "Champ \"%s\" inexistant dans la table \"%s\" de la base Access \"%s\" !")},
    {64298, QT_TRANSLATE_NOOP("QELDALMsg",
                              "La valeur du champ \"%s\" de la table \"%s\" de la base Access \"%s\" est "
                              "trop longue pour être lue !")},
    {64299, QT_TRANSLATE_NOOP(
                "QELDALMsg", "La base Access \"%s\" est protégée par un mot de passe : le mot de passe donné "
                             "est incorrect !")},
};

} // namespace

namespace QELDALMsg {

// Gives the translated text of a message with its placeholders still in it. An id that is not in
// the table gives an empty string rather than an error, so a caller who needs a message has to
// test for that. The effect reaches the log: a TQELDALException built with an empty text returns
// from its constructor before writing a line.
QString Texte(int id)
{
    // Binary search for the first row whose id is not less than the one asked for. The comparison
    // takes a row on the left and a bare number on the right, so no dummy TMessage has to be built
    // for the search. This step alone does not prove a match: 64170 falls in a gap and stops at
    // row 64176, and 64100 stops at the first row, 64160.
    const auto it = std::lower_bound(std::begin(Messages), std::end(Messages), id,
                                     [](const TMessage &m, int cle) { return m.Id < cle; });
    // Tells a real match from a mere neighbour. The end test must come first, since an id above
    // the last row, such as 64300, leaves the iterator past the table, where reading Id would be
    // undefined. The second test turns away ids that fall in a gap or below the first row: for
    // 64170 the row found is 64176, the two differ, and the result is empty.
    if (it == std::end(Messages) || it->Id != id)
        return {};
    // The context must be the same "QELDALMsg" used in the table's marks, or no translation would
    // be found. The lookup happens at each call, so the text follows the translators installed at
    // that moment; with no matching translation Qt gives back the French source text.
    return QCoreApplication::translate("QELDALMsg", it->Texte);
}

// Gives a message with its values filled in. The arguments go in the order of the placeholders:
// 64297 takes the field, the table and then the Access file, while 64197 takes a text and then a
// whole number.
QString Formater(int id, const QVariantList &arguments)
{
    // Translation comes before formatting: once a table name stood in the text, it would no longer
    // equal the source text and its translation would not be found. A translation therefore has to
    // keep placeholders that suit the same argument list. For an unknown id the pattern handed on
    // is empty.
    return Conversions::Format(Texte(id), arguments);
}

// Lists the ids that have a message, in the table's order and so ascending, from 64160 to 64299
// without the gaps. Each one, given to Texte, finds its row as long as the table stays sorted.
QList<int> Identifiants()
{
    QList<int> ids;
    // Reads the table itself instead of counting from the first id to the last, so a new row is
    // listed without any change here and the gaps never appear: 64167 is followed directly by
    // 64176.
    for (const TMessage &m : Messages)
        ids.append(m.Id);
    return ids;
}

} // namespace QELDALMsg
