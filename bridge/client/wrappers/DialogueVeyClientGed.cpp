/*
 * Gives the application one object through which it signs in to a document store, files documents,
 * reads their records and criteria, and deletes them. Calls go through the proxy FRecupQELGed,
 * created with the object and disconnected in its destructor. The four filing methods share one
 * path: CreerDocumentStockage builds the record, then Deposer runs the chosen service call, checks
 * the returned id and keeps the node in FDernierArboGedId. The deletions share
 * CompterSuppressions, which logs errors and turns an exception into 0. Record reads into
 * TQELDocument also absorb exceptions, while filing lets them reach the caller.
 */
#include "bridge/client/wrappers/DialogueVeyClientGed.h"

#include "base/Exception.h"
#include "base/QELChaine.h"
#include "base/QELLog.h"
#include "platform/dotnet/Systeme.h"

using namespace Qt::StringLiterals;

namespace NET::QELVeyClientCOM {

namespace {

// Copies a service array into a Qt list, keeping order and duplicates. A null array gives an empty
// list, so callers can't tell "no array" from "no entries".
QList<qint64> Entiers64(const std::shared_ptr<Int64Array> &Tableau)
{
    QList<qint64> ids;
    if (!Tableau)
        return ids;
    const qint32 n = Tableau->Length();
    for (qint32 i = 0; i < n; ++i)
        ids << Tableau->Get(i);
    return ids;
}

} // namespace

// Text counterpart of Entiers64 with the same null rule. It stands outside the unnamed namespace,
// so other source files can link to it.
QStringList LireTextes(const std::shared_ptr<::NET::StringArray> &Tableau)
{
    QStringList textes;
    if (!Tableau)
        return textes;
    const qint32 n = Tableau->Length();
    for (qint32 i = 0; i < n; ++i)
        textes << Tableau->Get(i);
    return textes;
}

// Takes a snapshot of the proxy's fields. The pointer is not kept, so the proxy may be released
// afterwards; a null pointer leaves the members at their defaults. RecupererInfoDocDansListe
// relies on that for a position without a document.
TQELDocument::TQELDocument(QELDocument *Document)
{
    if (!Document)
        return;
    ArbogedId = Document->ArbogedId();
    Chiffre = Document->Chiffre();
    ColCode = Document->CodeCollab();
    Commentaire = Document->Commentaire();
    DaaId = Document->DaaId();
    DateCreation = Document->DateCreation();
    Diffusable = Document->Diffusable();
    DocNom = Document->DocNom();
    ExoCode = Document->ExoCode();
    ITypeSignature = Document->iTypeSignature();
    MotsClefs = Document->MotsClefs();
    NiveauArchive = Document->NiveauArchive();
    Origine = Document->Origine();
    Sujet = Document->Sujet();
}

// The store gets the trace file only when asked (ActiverLogs), never at construction.
TRecupQELGedBase::TRecupQELGedBase()
    : FRecupQELGed(QELGed::Create())
{}

TRecupQELGedBase::~TRecupQELGedBase()
{
    if (!FRecupQELGed)
        return;
    // An exception leaving a destructor would end the process, so failures are only logged. Both
    // calls sit in one block: when Deconnect raises, SupprimerConnexionsEnAttente is not reached.
    try {
        FRecupQELGed->Deconnect();
        FRecupQELGed->SupprimerConnexionsEnAttente();
    } catch (const std::exception &e) {
        QELLog::Signaler(u"TRecupQELGedBase : déconnexion : "_s + QString::fromUtf8(e.what()));
    }
}

QString TRecupQELGedBase::GetMessageErreur() const
{
    // Without a service the text is empty, so the error can be read whatever the state of the
    // object.
    return FRecupQELGed ? FRecupQELGed->errmsg() : QString();
}

QString TRecupQELGedBase::GetMessageErreurComplet() const
{
    return FRecupQELGed ? FRecupQELGed->errmsgcomplet() : QString();
}

bool TRecupQELGedBase::AffecterFichierTraces(const QString &aFile, bool aReinitLog)
{
    return FRecupQELGed->setLog(aFile, aReinitLog);
}

bool TRecupQELGedBase::Connecter(const QString &Utilisateur, const QString &MotDePasse,
                                 const QString &Adresse, const QString &NomBase)
{
    return FRecupQELGed->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
}

bool TRecupQELGedBase::ConnecterService(const QString &Utilisateur, const QString &MotDePasse,
                                        const QString &Adresse, const QString &NomBase)
{
    return FRecupQELGed->ConnectService(Utilisateur, MotDePasse, Adresse, NomBase);
}

bool TRecupQELGedBase::DefinirCodeDossier(const QString &CodeDossier)
{
    return FRecupQELGed->SetCodeDossier(CodeDossier);
}

bool TRecupQELGedBase::ActiverLogs(const QString &CheminFichier)
{
    // The false asks the service not to start the file anew, so traces already in it are kept.
    return AffecterFichierTraces(CheminFichier, false);
}

// Builds a fixed-width text of year, month, day, hour and minute: 5 March 2024 at 09:07:45 gives
// "202403050907". Seconds and milliseconds are decoded because DecodeTime returns them, then
// dropped without rounding. The zero padding keeps each text at 12 characters for four-digit
// years.
QString TRecupQELGedBase::FormaterDateHeureCreation(TDateTime Date)
{
    int annee = 0, mois = 0, jour = 0, heure = 0, minute = 0, seconde = 0, ms = 0;
    DateSerial::DecodeDate(Date, annee, mois, jour);
    DateSerial::DecodeTime(Date, heure, minute, seconde, ms);
    const QChar zero(u'0');
    return u"%1%2%3%4%5"_s.arg(annee, 4, 10, zero)
        .arg(mois, 2, 10, zero)
        .arg(jour, 2, 10, zero)
        .arg(heure, 2, 10, zero)
        .arg(minute, 2, 10, zero);
}

// Reads "code=value" pairs separated by semicolons and adds each to the record. For "A=1; B
// ;=x;C=a=b" it adds A with "1", B with an empty value and C with "a=b"; "=x" is skipped because
// its code is empty.
void TRecupQELGedBase::AjouterCriteres(QELDocumentStockage &Document, const QString &Criteres)
{
    QString reste = Criteres;
    while (!reste.isEmpty()) {
        // The extraction must take the item off reste, since nothing else in the loop shortens it.
        const QString paire = QELChaine::ExtraireEltSyntaxical(reste, u";"_s).trimmed();
        if (paire.isEmpty())
            continue;
        // Only the first equals sign separates code from value, so a value may itself contain
        // others.
        const qsizetype egal = paire.indexOf(u'=');
        const QString code = (egal < 0 ? paire : paire.left(egal)).trimmed();
        const QString valeur = egal < 0 ? QString() : paire.mid(egal + 1).trimmed();
        if (!code.isEmpty())
            Document.ajouteCritere(code, valeur);
    }
}

std::shared_ptr<QELDocumentStockage>
TRecupQELGedBase::CreerDocumentStockage(const QString &CheminFichier, const QString &ArbogedId,
                                        const QString &DocNom, const QString &Origine, const QString &ExoCode,
                                        const QString &Criteres, int Signature, TDateTime DateDocument)
{
    std::shared_ptr<QELDocumentStockage> document = QELDocumentStockage::Create();
    document->SetFichier(CheminFichier);
    document->SetArbogedId(ArbogedId);
    document->SetDocNom(DocNom);
    document->SetOrigine(Origine);
    document->SetExoCode(ExoCode);
    document->SetiTypeSignature(Signature);
    // A date of 0 stands for "no date given": the record then gets no creation date from here.
    if (DateDocument != 0)
        document->ajouteDateHeureCreation(FormaterDateHeureCreation(DateDocument));
    AjouterCriteres(*document, Criteres);
    return document;
}

// Common end of the four filing methods. The id is returned exactly as the service gave it;
// trimming serves only the checks. An empty id means no document was filed and is returned without
// an exception, leaving the caller to read the error text. "0" is returned too, but records no
// node.
QString TRecupQELGedBase::Deposer(const std::shared_ptr<QELDocumentStockage> &Document,
                                  const std::function<QString(QELDocumentStockage *)> &Depot)
{
    const QString id = Depot(Document.get());
    // Read after the filing call, so that a node the service wrote into the record is the one
    // seen, rather than the one the caller passed in.
    const QString noeud = Document->ArbogedId();
    // Reset before the checks, so an empty, unreadable or zero id can't leave the node of an
    // earlier filing behind. When Depot itself raises, this line is not reached and the earlier
    // value stays.
    FDernierArboGedId = 0;
    if (id.trimmed().isEmpty())
        return id;
    // An id that does not read may still name a filed document: reported, never filed again.
    bool ok = false;
    const qint64 valeur = id.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(u"Identifiant de document renvoyé par la GED illisible : \"%1\" (le document a "
                            u"peut-être été classé ; ne pas le classer à nouveau)"_s.arg(id));
    if (valeur != 0)
        FDernierArboGedId = noeud.trimmed().isEmpty() ? 0 : QELChaine::ConvertirEnEntier64(noeud, true);
    return id;
}

QString TRecupQELGedBase::AjouterDocumentAuto(const QString &CheminFichier, const QString &ArbogedId,
                                              const QString &DocNom, const QString &Origine,
                                              const QString &ExoCode, const QString &Criteres, int Signature,
                                              TDateTime DateDocument, bool)
{
    // The temporary shared pointer lives until Deposer returns, so the raw pointer handed to the
    // service stays valid during the call.
    return Deposer(CreerDocumentStockage(CheminFichier, ArbogedId, DocNom, Origine, ExoCode, Criteres,
                                         Signature, DateDocument),
                   [this](QELDocumentStockage *D) { return FRecupQELGed->ajouteDocumentAuto(D); });
}

QString TRecupQELGedBase::AjouterDocumentCrypteAuto(const QString &CheminFichier, const QString &ArbogedId,
                                                    const QString &DocNom, const QString &Origine,
                                                    const QString &ExoCode, const QString &Criteres,
                                                    int Signature, TDateTime DateDocument, bool)
{
    return Deposer(CreerDocumentStockage(CheminFichier, ArbogedId, DocNom, Origine, ExoCode, Criteres,
                                         Signature, DateDocument),
                   [this](QELDocumentStockage *D) { return FRecupQELGed->ajouteDocumentCrypteAuto(D); });
}

QString TRecupQELGedBase::AjouterDocumentSemiAuto(const QString &CheminFichier, const QString &ArbogedId,
                                                  const QString &DocNom, const QString &Origine,
                                                  const QString &ExoCode, const QString &Criteres,
                                                  int Signature, TDateTime DateDocument,
                                                  bool DansAutreDossier, bool)
{
    return Deposer(CreerDocumentStockage(CheminFichier, ArbogedId, DocNom, Origine, ExoCode, Criteres,
                                         Signature, DateDocument),
                   [this, DansAutreDossier](QELDocumentStockage *D) {
                       // DansAutreDossier goes to the service call only; it is not part of the
                       // record that CreerDocumentStockage builds.
                       return FRecupQELGed->ajouteDocumentSemiAuto(D, DansAutreDossier);
                   });
}

QString TRecupQELGedBase::AjouterDocumentManuel(const QString &CheminFichier, const QString &ArbogedId,
                                                const QString &DocNom, const QString &Origine,
                                                const QString &ExoCode, const QString &Criteres,
                                                int Signature, TDateTime DateDocument, bool DansAutreDossier,
                                                bool)
{
    return Deposer(CreerDocumentStockage(CheminFichier, ArbogedId, DocNom, Origine, ExoCode, Criteres,
                                         Signature, DateDocument),
                   [this, DansAutreDossier](QELDocumentStockage *D) {
                       return FRecupQELGed->ajouteDocumentManuel(D, DansAutreDossier);
                   });
}

// Does not raise for a missing document or a failed read: the caller gets a blank record and must
// test its fields. ColCode and DateCreation are not filled here, unlike in the constructor that
// takes a proxy.
TQELDocument TRecupQELGedBase::RecupererQELDocument(qint64 DAA_ID)
{
    TQELDocument resultat;
    try {
        const std::shared_ptr<QELDocument> document = FRecupQELGed->getEnrDocument(QString::number(DAA_ID));
        // Raised only to join the failure path below; the catch absorbs it, so this text reaches
        // neither the caller nor the log.
        if (!document)
            throw Exception(u"Document %1 introuvable"_s.arg(DAA_ID));
        // Read first because the catch keeps it. If a later field raises after "42" was read here,
        // the result is blank except for DaaId "42"; if the document was not found, DaaId is empty
        // too.
        resultat.DaaId = document->DaaId();
        resultat.ArbogedId = document->ArbogedId();
        resultat.DocNom = document->DocNom();
        resultat.Origine = document->Origine();
        resultat.ExoCode = document->ExoCode();
        resultat.Sujet = document->Sujet();
        resultat.Commentaire = document->Commentaire();
        resultat.MotsClefs = document->MotsClefs();
        resultat.NiveauArchive = document->NiveauArchive();
        resultat.Chiffre = document->Chiffre();
        resultat.Diffusable = document->Diffusable();
        resultat.ITypeSignature = document->iTypeSignature();
    } catch (const std::exception &) {
        const QString id = resultat.DaaId;
        // Clears the fields already copied, so a half-read record is never returned.
        resultat = TQELDocument();
        resultat.DaaId = id;
    }
    return resultat;
}

std::shared_ptr<QELDocument> TRecupQELGedBase::RecupererInfoDocument(const QString &DAA_ID)
{
    return FRecupQELGed->RecupererInfoDocument(DAA_ID);
}

// Returns new QELCritere objects holding code, label and value, so changing them does not alter
// the document's own criteria. A document that is not found gives an empty list, the same as one
// without criteria; exceptions pass to the caller.
TArrayOfQELCritere TRecupQELGedBase::RecupererCriteresDocument(qint64 DAA_ID)
{
    TArrayOfQELCritere criteres;
    const std::shared_ptr<QELDocument> document = RecupererInfoDocument(QString::number(DAA_ID));
    if (!document)
        return criteres;
    const qint32 n = document->GetNbCriteres();
    for (qint32 i = 0; i < n; ++i) {
        const std::shared_ptr<QELCritere> source = document->Critere(i);
        std::shared_ptr<QELCritere> copie = QELCritere::Create();
        copie->SetCode(source->Code());
        copie->SetLibelle(source->Libelle());
        copie->SetValeur(source->Valeur());
        criteres << copie;
    }
    return criteres;
}

bool TRecupQELGedBase::ModifierDocument(QELDocument *Document)
{
    return FRecupQELGed->ModifierDocument(Document);
}

int TRecupQELGedBase::RecupererNbListInfoDoc()
{
    return FRecupQELGed->RecupererNbListInfoDoc();
}

// An exception and a null document both give a blank record, so a loop over the positions is not
// interrupted by one bad entry.
TQELDocument TRecupQELGedBase::RecupererInfoDocDansListe(int Position)
{
    try {
        const std::shared_ptr<QELDocument> document = FRecupQELGed->RecupererInfoDocDansListe(Position);
        return TQELDocument(document.get());
    } catch (const std::exception &) {
        return TQELDocument();
    }
}

QString TRecupQELGedBase::RecupererAnneeExercice(const QString &DateExercice)
{
    return FRecupQELGed->getCodeExerciceFromDate(DateExercice);
}

QString TRecupQELGedBase::CreerExercice(const QString &DateFinExercice, const QString &DateDebExercice)
{
    return FRecupQELGed->creerExercice(DateFinExercice, DateDebExercice);
}

QString TRecupQELGedBase::RecupererLibelleAvecArboId(const QString &ArbogedId)
{
    return FRecupQELGed->getLibelleFromArbogedid(ArbogedId);
}

QString TRecupQELGedBase::RecupererCheminAvecArboId(const QString &ArbogedId)
{
    return FRecupQELGed->getCheminFromArbogedid(ArbogedId);
}

// Goes from document to node, then from node to label. Since RecupererQELDocument absorbs
// failures, an unknown document leads to a label request with an empty node id, not to an
// exception.
QString TRecupQELGedBase::RecupererLibelleAvecDAAID(qint64 DAA_ID)
{
    return RecupererLibelleAvecArboId(RecupererQELDocument(DAA_ID).ArbogedId);
}

qint64 TRecupQELGedBase::DemanderPlanDeClassement()
{
    return FRecupQELGed->DemanderPlanDeClassement();
}

QList<qint64> TRecupQELGedBase::RecupererPlanDeClassementDossier()
{
    // A null answer from the service becomes an empty list through Entiers64.
    return Entiers64(FRecupQELGed->RecupererPlanDeClassementDossier());
}

QList<qint64> TRecupQELGedBase::RecupererDaaIdGedNomOuPiece(const QString &ArboGedId,
                                                            const QString &NomDocument, const QString &Piece,
                                                            const QString &ExoCode)
{
    return Entiers64(FRecupQELGed->RecupererDaaIdGedNomOuPiece(ArboGedId, NomDocument, Piece, ExoCode));
}

bool TRecupQELGedBase::AjouterArbo(qint64 CodeArbo)
{
    return FRecupQELGed->AjouterArbo(CodeArbo);
}

bool TRecupQELGedBase::ViderListeArbo()
{
    return FRecupQELGed->ViderListeArbo();
}

// Returns the path the service gives for the document. An empty path is the failure signal: it is
// logged with the service's full error text and still returned, so the caller must test it.
QString TRecupQELGedBase::TrouverDocument(qint64 DAA_ID)
{
    const QString chemin = FRecupQELGed->getDocument(QString::number(DAA_ID));
    if (chemin.isEmpty())
        QELLog::Ecrire(u"TRecupQELGedBase.TrouverDocument"_s,
                       u"Erreur de récupération du fichier GED n°%1 : %2"_s.arg(DAA_ID).arg(
                           FRecupQELGed->errmsgcomplet()));
    return chemin;
}

// Same contract as TrouverDocument, through the service's getDocumentCrypte call and with its own
// log label.
QString TRecupQELGedBase::RecupererDocumentCrypte(qint64 DAA_ID)
{
    const QString chemin = FRecupQELGed->getDocumentCrypte(QString::number(DAA_ID));
    if (chemin.isEmpty())
        QELLog::Ecrire(u"TRecupQELGedBase.RecupererDocumentCrypte"_s,
                       u"Erreur de récupération du fichier GED n°%1 : %2"_s.arg(DAA_ID).arg(
                           FRecupQELGed->errmsgcomplet()));
    return chemin;
}

// Returns the ids as texts, in the service's order. It catches nothing itself; when called from
// SupprimerDocumentsAvecFiltreCritere, the catch in CompterSuppressions covers it.
QStringList TRecupQELGedBase::GetDocumentsAvecFiltreCritere(QELFiltreCritere *FiltreCritere,
                                                            const QString &ArbogedId)
{
    QStringList ids;
    const std::shared_ptr<StringArray> tableau =
        FRecupQELGed->GetDocumentsAvecFiltreCritere(FiltreCritere, ArbogedId);
    if (!tableau)
        return ids;
    const qint32 n = tableau->Length();
    for (qint32 i = 0; i < n; ++i)
        ids << tableau->Get(i);
    return ids;
}

// Runs a deletion and returns its count. Exceptions are logged and become 0, so 0 may mean
// "nothing deleted" or "failed"; the log tells them apart.
int TRecupQELGedBase::CompterSuppressions(const std::function<int()> &Suppression)
{
    try {
        const int n = Suppression();
        // Checked whatever the count, so a deletion that reports both a count and an error leaves
        // a trace and still returns its count.
        if (!FRecupQELGed->errmsgcomplet().isEmpty())
            QELLog::Ecrire(u"TRecupQELGedBase.SupprimerDocuments"_s, FRecupQELGed->errmsgcomplet());
        return n;
    } catch (const std::exception &e) {
        QELLog::Ecrire(u"TRecupQELGedBase.SupprimerDocuments"_s, QString::fromUtf8(e.what()));
        return 0;
    }
}

// Selects first, then deletes: the filter is resolved to ids with an empty node id, and those ids
// go to the service in a single call. Two matches, "12" and "15", give an array of length 2 filled
// at positions 0 and 1. With no match the service is still called, with an empty array.
int TRecupQELGedBase::SupprimerDocumentsAvecFiltreCritere(QELFiltreCritere *FiltreCritere)
{
    // Search and array filling run inside the lambda so that their exceptions are logged and
    // counted as 0 as well. Capturing by reference is sound because the lambda runs before
    // CompterSuppressions returns.
    return CompterSuppressions([&] {
        const QStringList ids = GetDocumentsAvecFiltreCritere(FiltreCritere, QString());
        const std::shared_ptr<StringArray> tableau = StringArray::Create(qint32(ids.size()));
        for (qsizetype i = 0; i < ids.size(); ++i)
            tableau->SetMethod(qint32(i), ids.at(i));
        return FRecupQELGed->SupprimerDocuments(tableau.get());
    });
}

// The array is lent for the duration of the call; this method neither copies nor releases it.
int TRecupQELGedBase::SupprimerDocuments(StringArray *ListeDaaId)
{
    return CompterSuppressions([&] { return FRecupQELGed->SupprimerDocuments(ListeDaaId); });
}

int TRecupQELGedBase::SupprimerDocument(qint64 DaaId)
{
    return CompterSuppressions([&] {
        // The service deletes by list, so a single id is wrapped in a one-element array, as
        // decimal text.
        const std::shared_ptr<StringArray> tableau = StringArray::Create(1);
        tableau->SetMethod(0, QString::number(DaaId));
        return FRecupQELGed->SupprimerDocuments(tableau.get());
    });
}

bool TRecupQELGedBase::AffecterCritere(const QString &Daaid, const QString &Code, const QString &Valeur)
{
    return FRecupQELGed->AffecterCritere(Daaid, Code, Valeur);
}

bool TRecupQELGedBase::SupprimerCritere(const QString &aDaaId, const QString &aCode)
{
    return FRecupQELGed->SupprimerCritere(aDaaId, aCode);
}

} // namespace NET::QELVeyClientCOM
