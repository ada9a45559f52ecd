#pragma once

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

#include "base/DateSerial.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include <memory>

namespace NET::QELVeyClientCOM {

// A stored document's record, copied from the component's QELDocument.
struct TQELDocument
{
    QString ArbogedId;
    QString DocNom;
    QString Origine;
    QString ExoCode;
    QString Sujet;
    QString Commentaire;
    QString MotsClefs;
    QString NiveauArchive;
    QString Chiffre;
    bool Diffusable = false;
    int ITypeSignature = 0;
    QString DaaId;
    QString ColCode;
    QString DateCreation;

    TQELDocument() = default;
    // Every field from the proxy (ColCode from CodeCollab); the empty record for none.
    explicit TQELDocument(QELDocument *Document);
};

using TArrayOfQELCritere = QList<std::shared_ptr<QELCritere>>;

// The texts of a string array the component gave; none for no array.
QStringList LireTextes(const std::shared_ptr<::NET::StringArray> &Tableau);

// The wrapper of the component's document store. Ids are 64-bit throughout.
class TRecupQELGedBase : public TDialogueVeyClient
{
public:
    TRecupQELGedBase();
    ~TRecupQELGedBase() override;

    QString GetMessageErreur() const override;
    QString GetMessageErreurComplet() const override;
    bool AffecterFichierTraces(const QString &aFile, bool aReinitLog) override;

    // The node of the last document filed with success, 0 when the last filing gave no id.
    qint64 DernierArboGedId() const { return FDernierArboGedId; }

    bool Connecter(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                   const QString &NomBase);
    bool ConnecterService(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                          const QString &NomBase);
    bool DefinirCodeDossier(const QString &CodeDossier);
    bool ActiverLogs(const QString &CheminFichier);

    // Filing: Criteres is "code=value;code=value;..."; DateDocument 0 gives no creation date. The
    // result is the new id as text, empty on failure. A returned id that does not read as a number
    // raises, naming it: the document may have been filed, so the caller must not file it again.
    QString AjouterDocumentAuto(const QString &CheminFichier, const QString &ArbogedId, const QString &DocNom,
                                const QString &Origine, const QString &ExoCode, const QString &Criteres,
                                int Signature, TDateTime DateDocument, bool Diffusable);
    QString AjouterDocumentCrypteAuto(const QString &CheminFichier, const QString &ArbogedId,
                                      const QString &DocNom, const QString &Origine, const QString &ExoCode,
                                      const QString &Criteres, int Signature, TDateTime DateDocument,
                                      bool Diffusable);
    QString AjouterDocumentSemiAuto(const QString &CheminFichier, const QString &ArbogedId,
                                    const QString &DocNom, const QString &Origine, const QString &ExoCode,
                                    const QString &Criteres, int Signature, TDateTime DateDocument,
                                    bool DansAutreDossier, bool Diffusable);
    QString AjouterDocumentManuel(const QString &CheminFichier, const QString &ArbogedId,
                                  const QString &DocNom, const QString &Origine, const QString &ExoCode,
                                  const QString &Criteres, int Signature, TDateTime DateDocument,
                                  bool DansAutreDossier, bool Diffusable);

    TQELDocument RecupererQELDocument(qint64 DAA_ID);
    std::shared_ptr<QELDocument> RecupererInfoDocument(const QString &DAA_ID);
    TArrayOfQELCritere RecupererCriteresDocument(qint64 DAA_ID);
    bool ModifierDocument(QELDocument *Document);
    int RecupererNbListInfoDoc();
    TQELDocument RecupererInfoDocDansListe(int Position);
    QString RecupererAnneeExercice(const QString &DateExercice);
    QString CreerExercice(const QString &DateFinExercice, const QString &DateDebExercice);
    QString RecupererLibelleAvecArboId(const QString &ArbogedId);
    // The node's path from the root, its levels separated by tab characters.
    QString RecupererCheminAvecArboId(const QString &ArbogedId);
    QString RecupererLibelleAvecDAAID(qint64 DAA_ID);
    QList<qint64> RecupererPlanDeClassementDossier();
    // The component's chooser of a node of the filing plan: its id, 0 when the user chose none.
    qint64 DemanderPlanDeClassement();
    QList<qint64> RecupererDaaIdGedNomOuPiece(const QString &ArboGedId, const QString &NomDocument,
                                              const QString &Piece, const QString &ExoCode);
    bool AjouterArbo(qint64 CodeArbo);
    bool ViderListeArbo();
    QString TrouverDocument(qint64 DAA_ID);
    QString RecupererDocumentCrypte(qint64 DAA_ID);
    QStringList GetDocumentsAvecFiltreCritere(QELFiltreCritere *FiltreCritere, const QString &ArbogedId);
    // Deletions give the number deleted; their failures stay in the error texts (and the trace).
    int SupprimerDocumentsAvecFiltreCritere(QELFiltreCritere *FiltreCritere);
    int SupprimerDocuments(StringArray *ListeDaaId);
    int SupprimerDocument(qint64 DaaId);
    bool AffecterCritere(const QString &Daaid, const QString &Code, const QString &Valeur);
    bool SupprimerCritere(const QString &aDaaId, const QString &aCode);

    // The creation date text: year, month, day, hours and minutes, twelve digits.
    static QString FormaterDateHeureCreation(TDateTime Date);
    // Adds the pairs of a criteria text to a storage request.
    static void AjouterCriteres(QELDocumentStockage &Document, const QString &Criteres);

private:
    std::shared_ptr<QELDocumentStockage>
    CreerDocumentStockage(const QString &CheminFichier, const QString &ArbogedId, const QString &DocNom,
                          const QString &Origine, const QString &ExoCode, const QString &Criteres,
                          int Signature, TDateTime DateDocument);
    QString Deposer(const std::shared_ptr<QELDocumentStockage> &Document,
                    const std::function<QString(QELDocumentStockage *)> &Depot);
    int CompterSuppressions(const std::function<int()> &Suppression);

    std::shared_ptr<QELGed> FRecupQELGed;
    qint64 FDernierArboGedId = 0;
};

// The front end's store wrapper.
class TIGed : public TRecupQELGedBase
{};

} // namespace NET::QELVeyClientCOM
