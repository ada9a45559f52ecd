#pragma once

#include "suite/client/ConnexionClient.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TMariaDBConnexion;

// One criterion of a stored document.
struct TCritereStocke
{
    QString Code;
    QString Libelle;
    QString Valeur;
};

// A stored document's record (and, without DaaId, a filing request).
struct TDocumentStocke
{
    qint64 DaaId = 0;
    qint64 ArbogedId = 0;
    QString DocNom;
    QString Origine;
    QString ExoCode;
    QString Sujet;
    QString Commentaire;
    QString MotsClefs;
    QString NiveauArchive;
    QString CodeCollab;
    QString DateCreation; // "yyyyMMddhhmm" or "yyyyMMddhhmmss"; empty: now
    bool Diffusable = false;
    bool Crypte = false;
    int TypeSignature = 0;
    QList<TCritereStocke> Criteres;
};

// A node of the filing tree.
struct TNoeudClassement
{
    qint64 Id = 0;
    qint64 ParentId = 0;
    QString Libelle;
};

// Where the manual filing puts a document: a node, and the dossier when filing into another dossier
// is allowed.
struct TChoixClassement
{
    qint64 Noeud = 0;
    QString CodeDossier;
};

// The component's document store: files kept under the installation's store folder, one folder per
// dossier named after the dossier's number (never after a text a user typed), indexed in the
// component's base (GED_DOCUMENT, GED_CRITERE, GED_ARBO; financial years in EXERCICE). Every
// statement carries its values bound.
//
// A file is in a dossier's folder if and only if its index row is committed: filing writes the file
// under a temporary name, inserts the rows, gives the file its final name and commits; when any step
// fails the rows are rolled back and the file removed. Before its file is written, a filing leaves a
// note of its own beside it (PrefixeEcriture + the file's name), removed once the rows are committed or
// the file removed: a process that died between those steps leaves its note, and the next time a
// session selects the dossier, once the note no longer belongs to a filing under way (the server's named
// lock the filing holds on its session meanwhile is free, or the note is an hour old), the noted file is
// removed when no row names it. A file without such a note is never removed on the
// base's word alone (an impostor's or a forged base would name none of a folder's files).
//
// Every operation works on the dossier chosen by SetCodeDossier, under the signed-in collaborator's
// rights. Failures answer false, 0 or empty and leave their reason in the session's ErrMsg.
class TStockDocuments
{
public:
    // The well-known nodes the store creates on first use, by code.
    static QString NoeudDsnADeposer();   // "DSN_A_DEPOSER", "DSN à déposer"
    static QString NoeudDsnHistorique(); // "DSN_HISTO_DEPOT", "Historique de dépôt"
    static QString NoeudRetoursCrm();    // "RETOURS_CRM", "Retours CRM"
    static QString NoeudModeles();       // "MODELES", "Modèles"

    // The store folder: $QEL_VEYCLIENT_GED when set, else "QEL/GED" in the user's data folder.
    static QString RepertoireParDefaut();
    // How old a filing's note must be before the store removes the file it names without row whatever
    // its lock says (seconds).
    static constexpr int AgeOrphelin = 3600;
    // The name's start of a filing's note: the note of file N is PrefixeEcriture + N.
    static QString PrefixeEcriture();

    explicit TStockDocuments(TConnexionClient &Connexion, QString Repertoire = RepertoireParDefaut());

    TConnexionClient &Connexion() const { return FConnexion; }
    bool SetCodeDossier(const QString &CodeDossier);
    // Leaves the store without a dossier, its session's messages untouched: every operation on a
    // dossier is refused until one is chosen again.
    void OublierDossier();
    const QString &CodeDossier() const { return FCodeDossier; }

    // Files a copy of Fichier; gives the new id, 0 on failure.
    qint64 Ajouter(const TDocumentStocke &Document, const QString &Fichier);
    // Files Contenu as the document; NomOrigine gives the stored file's extension.
    qint64 AjouterContenu(const TDocumentStocke &Document, const QByteArray &Contenu,
                          const QString &NomOrigine);
    // Whether a row's stored file name (DAA_FICHIER) names a file of the dossier's folder: one path
    // element, neither "." nor "..", no separator. The row is data: any other name reaches no file.
    static bool NomStockeValide(const QString &Nom);
    // The node chooser of the manual filing; without one, manual filing is refused.
    std::function<std::optional<TChoixClassement>(const QList<TNoeudClassement> &Noeuds, qint64 Initial,
                                                  const QStringList &Dossiers, const QString &DossierInitial)>
        ChoisirNoeud;
    // The node the user picks in the filing plan through the chooser; 0 when none was picked.
    qint64 DemanderNoeud();
    // Manual filing (the chooser picks the node, and the dossier when DansAutreDossier) and semi-automatic
    // filing (the chooser only when the request's node is unknown).
    qint64 AjouterManuel(const TDocumentStocke &Document, const QString &Fichier, bool DansAutreDossier,
                         bool Toujours);
    // Called inside the filing's transaction just before the commit.
    std::function<void(TMariaDBConnexion &)> AvantValidation;

    // The document's file, deciphered, copied into a new private temporary file; empty on failure.
    QString Fichier(qint64 DaaId);
    std::optional<TDocumentStocke> Document(qint64 DaaId);
    // Writes back the descriptive fields and the distribution flag.
    bool Modifier(const TDocumentStocke &Document);
    bool AffecterCritere(qint64 DaaId, const QString &Code, const QString &Valeur);
    bool SupprimerCritere(qint64 DaaId, const QString &Code);

    // The ids, in id order, of the dossier's documents under a node (any node for 0) matching every
    // pair (code, value).
    QList<qint64> Rechercher(const QList<std::pair<QString, QString>> &Filtre, qint64 Noeud);
    // Deletes the dossier's documents among the ids; gives the number deleted. Ids not found in the
    // dossier are reported in ErrMsg.
    int Supprimer(const QList<qint64> &Ids);

    // Financial years: the code of the year holding a date ("yyyyMMdd"), empty when none; creation
    // gives the new year's code (the end date's year), empty when refused.
    QString CodeExercice(const QString &Date);
    QString CreerExercice(const QString &DateFin, const QString &DateDebut);

    QString LibelleNoeud(qint64 Noeud);
    // The node's path from the root, its levels' labels separated by tab characters, as the filing-plan
    // chooser's reply gives it; empty and refused for an unknown node.
    QString CheminNoeud(qint64 Noeud);
    QList<TNoeudClassement> Noeuds();
    // The filing plan: every node, or the session's chosen ones when some are chosen.
    QList<qint64> Plan();
    bool AjouterArbo(qint64 Noeud);
    void ViderListeArbo() { FChoixArbo.clear(); }
    QList<qint64> ParNomOuPiece(qint64 Noeud, const QString &Nom, const QString &Piece,
                                const QString &ExoCode);

    // The id of a well-known node, created when missing.
    qint64 NoeudParCode(const QString &Code);
    // Moves the DSN files of a declaration from the node of the files to deposit to the history;
    // gives how many moved.
    int DeplacerDsnDansHistorique(qint64 DsnId);

    // Templates: the last one saved for a level ("CABINET" or "DOSSIER"), a kind and a contract (0 for
    // none), in the current dossier.
    std::optional<TDocumentStocke> Modele(const QString &Niveau, const QString &Identifiant, qint64 Contrat);
    bool SauverModele(const QString &Niveau, const QString &Identifiant, qint64 Contrat,
                      const QString &Fichier);

private:
    QString RepertoireDossier() const;
    bool ExigerDossier();
    void BalayerOrphelins();
    qint64 Classer(const TDocumentStocke &Document, const QString &Fichier);
    qint64 Classer(const TDocumentStocke &Document, const QByteArray &Contenu, const QString &NomOrigine);

    TConnexionClient &FConnexion;
    QString FRepertoire;
    QString FCodeDossier;
    qint64 FAdrId = 0;
    QList<qint64> FChoixArbo;
};
