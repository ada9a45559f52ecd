/*
 * Drives the component's payroll service through one object while tracking two states: whether it
 * is signed in and which dossier it works on. Dossier selection, payroll parameters, templates and
 * document searches sign in on demand with the data the subclass gives, while the node readings
 * demand an earlier sign-in and selection. Creating or upgrading the payroll bases selects the
 * dossier first, since the component call takes no dossier. Deconnecter resets both states.
 */
#include "bridge/client/wrappers/VeyClientBaseQELPaie.h"

#include "base/QELLog.h"

using namespace Qt::StringLiterals;

namespace NET::QELVeyClientCOM {

namespace {

QString VraiFaux(bool Valeur)
{
    return Valeur ? u"Vrai"_s : u"Faux"_s;
}

// The template levels the service files templates under.
const QString NiveauCabinet = u"CABINET"_s;
const QString NiveauDossier = u"DOSSIER"_s;

} // namespace

TVeyClientBaseQELPaie::TVeyClientBaseQELPaie()
    : FIVeyQELPaie(VeyQELPaie::Create())
{}

TVeyClientBaseQELPaie::~TVeyClientBaseQELPaie()
{
    try {
        // Deconnecter calls none of the subclass's sign-in getters. The subclass part is already
        // destroyed at this point, so a lazy sign-in from here would reach pure virtual methods.
        Deconnecter();
    } catch (const std::exception &e) {
        QELLog::Signaler(u"TVeyClientBaseQELPaie : déconnexion : "_s + QString::fromUtf8(e.what()));
    }
}

QString TVeyClientBaseQELPaie::GetMessageErreur() const
{
    return FIVeyQELPaie ? FIVeyQELPaie->errMsg() : QString();
}

QString TVeyClientBaseQELPaie::GetMessageErreurComplet() const
{
    return FIVeyQELPaie ? FIVeyQELPaie->errMsgComplet() : QString();
}

QString TVeyClientBaseQELPaie::TexteErreurs() const
{
    // Reads the component's current error texts, so it has to be called before another component
    // call can change them.
    return u" ("_s + GetMessageErreur() + u"/"_s + GetMessageErreurComplet() + u")"_s;
}

bool TVeyClientBaseQELPaie::Connecter(const QString &Utilisateur, const QString &MotDePasse,
                                      const QString &Adresse, const QString &NomBase)
{
    // The component takes the address and base before the user and password, the reverse of this
    // method's order. All are QString, so a swap would still compile.
    FIVeyQELPaie->Connect(Adresse, NomBase, Utilisateur, MotDePasse, QString());
    // The state comes from asking the component, not from what Connect returns, and it decides
    // whether later calls sign in again.
    FEstConnecte = FIVeyQELPaie->estConnecte();
    // A refused sign-in otherwise shows only as the empty answers of the calls that needed it.
    if (!FEstConnecte)
        QELLog::Signaler(u"FIVeyQELPaie.Connect(\"%1\") = Faux"_s.arg(Utilisateur) + TexteErreurs());
    return FEstConnecte;
}

bool TVeyClientBaseQELPaie::Connecter()
{
    return Connecter(CodeUtil(), PassUtil(), AdrServeurSQL(), NomBaseVey());
}

void TVeyClientBaseQELPaie::Deconnecter()
{
    // Makes a second call harmless: after an explicit Deconnecter the destructor has nothing left
    // to do.
    if (!FEstConnecte)
        return;
    // Both states are reset before the component is called, so an exception below still leaves the
    // next use to sign in again and select its dossier anew rather than take the shortcut in
    // SelectionnerDossier.
    FEstConnecte = false;
    FCodeAdresse.clear();
    FIVeyQELPaie->Deconnect();
    FIVeyQELPaie->SupprimerConnexionsEnAttente();
}

bool TVeyClientBaseQELPaie::ConnexionParesseuse()
{
    return FEstConnecte || Connecter();
}

bool TVeyClientBaseQELPaie::SelectionnerDossier(const QString &PCodeAdresse, bool Optimise)
{
    if (!ConnexionParesseuse())
        return false;
    // With "42" selected, asking for "42" again returns true at once, while "43", or "42" with
    // Optimise false, goes to the component. The isEmpty test matters when nothing is selected: an
    // empty PCodeAdresse would equal the empty FCodeAdresse and pass for a successful selection.
    if (!FCodeAdresse.isEmpty() && FCodeAdresse == PCodeAdresse && Optimise)
        return true;
    FCodeAdresse = PCodeAdresse;
    const bool resultat = FIVeyQELPaie->SetCodeDossier(PCodeAdresse);
    // Built before the branches so that the error texts are those of SetCodeDossier. The two-value
    // arg replaces both markers in one pass, so a "%2" inside the code would stay as it is.
    const QString ligne =
        u"FIVeyQELPaie.SetCodeDossier(\"%1\") = %2"_s.arg(PCodeAdresse, VraiFaux(resultat)) + TexteErreurs();
    if (resultat) {
        QELLog::Ecrire(u"TVeyClientBaseQELPaie.SelectionnerDossier"_s, ligne);
    } else {
        // Forgetting the refused code makes the next request for it call the component again, and
        // makes LireNoeud refuse until a selection succeeds.
        FCodeAdresse.clear();
        QELLog::Signaler(ligne);
    }
    return resultat;
}

bool TVeyClientBaseQELPaie::SelectionnerDossier()
{
    return SelectionnerDossier(AdrDosCourant());
}

bool TVeyClientBaseQELPaie::CreerOuMajBasePaie(const QString &PCodeAdresse, const QString &PeriodeSurCreation)
{
    // The default Optimise applies, so repeated calls for one dossier select it once but still run
    // the creation or upgrade each time.
    if (!SelectionnerDossier(PCodeAdresse))
        return false;
    const bool resultat = FIVeyQELPaie->creeMajBaseQELPaie(PeriodeSurCreation);
    QELLog::Ecrire(u"TVeyClientBaseQELPaie.CreerOuMajBasePaie"_s,
                   u"FIVeyQELPaie.CreerOuMajBasePaie(\"%1\") = %2"_s.arg(PCodeAdresse, VraiFaux(resultat)) +
                       TexteErreurs());
    return resultat;
}

bool TVeyClientBaseQELPaie::CreerOuMajBasePaie()
{
    return CreerOuMajBasePaie(AdrDosCourant());
}

bool TVeyClientBaseQELPaie::CreerOuMajBasePaieSurPeriode(const QString &Periode)
{
    // The period has to be the second argument: passed alone, it would be taken for a dossier's
    // address code, as both are QString.
    return CreerOuMajBasePaie(AdrDosCourant(), Periode);
}

std::shared_ptr<QELPaieParametres> TVeyClientBaseQELPaie::RecupererParametres(const QString &codeCabinet)
{
    if (!ConnexionParesseuse())
        return nullptr;
    // A null result is logged as "<vide>" with the error texts. Null is also returned when the
    // sign-in fails, in which case Connecter has already logged why.
    std::shared_ptr<QELPaieParametres> parametres = FIVeyQELPaie->RecupererParametres(codeCabinet);
    const QString ligne = u"FIVeyQELPaie.RecupererParametres() = "_s +
                          (parametres ? u"Params"_s : u"<vide>"_s) + TexteErreurs();
    if (parametres)
        QELLog::Ecrire(u"TVeyClientBaseQELPaie.RecupererParametres"_s, ligne);
    else
        QELLog::Signaler(ligne);
    return parametres;
}

QString TVeyClientBaseQELPaie::RecupererFichierStructDalBasePaie(const QString &Repertoire,
                                                                 const QString &NomFichier)
{
    return FIVeyQELPaie->RecupererFichierStructDalBasePaie(Repertoire, NomFichier);
}

bool TVeyClientBaseQELPaie::LireNoeud(const QString &Membre, const std::function<QString()> &Lire,
                                      QString &Arbogedid)
{
    // Cleared before the checks so that a refusal can't leave the caller with the node of an
    // earlier call.
    Arbogedid.clear();
    if (!FEstConnecte) {
        QELLog::Signaler(u"La classe TQELPaieVeyClientBase doit être connectée pour pouvoir être utilisée"_s);
        return false;
    }
    // SelectionnerDossier stores the code as given, so one made only of spaces could be held;
    // trimming makes it count as no dossier.
    if (FCodeAdresse.trimmed().isEmpty()) {
        QELLog::Signaler(
            u"La classe TQELPaieVeyClientBase doit être rattachée à un code dossier pour pouvoir être utilisée"_s);
        return false;
    }
    Arbogedid = Lire();
    // Success is judged by the error text alone: an empty node without an error gives true, so a
    // caller that needs a node must test Arbogedid too.
    const bool resultat = GetMessageErreur().isEmpty();
    const QString ligne = u"FIVeyQELPaie.%1(%2) : %3/%4"_s.arg(Membre, Arbogedid, GetMessageErreur(),
                                                               GetMessageErreurComplet());
    if (resultat)
        QELLog::Ecrire(u"TVeyClientBaseQELPaie."_s + Membre, ligne);
    else
        QELLog::Signaler(ligne);
    return resultat;
}

bool TVeyClientBaseQELPaie::RecupererArbogedidCRMs(QString &Arbogedid)
{
    // The name passed is that of the component's method, which the log line shows. The lambda runs
    // before LireNoeud returns, and only once its checks have passed.
    return LireNoeud(
        u"RecupererArbogedidRetoursCRMs"_s, [this] { return FIVeyQELPaie->RecupererArbogedidRetoursCRMs(); },
        Arbogedid);
}

bool TVeyClientBaseQELPaie::RecupererArbogedIdDSNADeposer(QString &Arbogedid)
{
    return LireNoeud(
        u"RecupererArbogedIdDSNADeposer"_s, [this] { return FIVeyQELPaie->RecupererArbogedIdDSNADeposer(); },
        Arbogedid);
}

bool TVeyClientBaseQELPaie::RecupererArbogedIdDSNHistoDepot(QString &Arbogedid)
{
    return LireNoeud(
        u"RecupererArbogedIdDSNHistoDepot"_s,
        [this] { return FIVeyQELPaie->RecupererArbogedIdDSNHistoDepot(); }, Arbogedid);
}

int TVeyClientBaseQELPaie::DeplacerFichierDsnDansHistoDepot(qint64 DsnId)
{
    // Neither signs in nor checks the selection: the caller must have selected the dossier with
    // SelectionnerDossier beforehand.
    return FIVeyQELPaie->DeplacerFichierDsnDansHistoDepot(DsnId);
}

TQELDocument TVeyClientBaseQELPaie::RecupererModeleCabinet(qint64 AdrIdDossierLieCabinet,
                                                           const QString &IdentifiantModele)
{
    if (!ConnexionParesseuse())
        return {};
    // The component's pointer is a temporary that lasts until this statement ends, so it covers
    // the construction of the TQELDocument from the bare pointer.
    return TQELDocument(
        FIVeyQELPaie->RecupererModeleCabinet(AdrIdDossierLieCabinet, IdentifiantModele, NiveauCabinet).get());
}

TQELDocument TVeyClientBaseQELPaie::RecupererModeleContrat(const QString &IdentifiantModele, qint64 idContrat)
{
    if (!ConnexionParesseuse())
        return {};
    // A contract's template is filed under the dossier level, not one of its own.
    // SauverModeleContrat must name the same level, or a saved template would not be found here.
    return TQELDocument(
        FIVeyQELPaie->RecupererModeleContrat(IdentifiantModele, idContrat, NiveauDossier).get());
}

TQELDocument TVeyClientBaseQELPaie::RecupererModeleDossier(const QString &IdentifiantModele)
{
    if (!ConnexionParesseuse())
        return {};
    return TQELDocument(FIVeyQELPaie->RecupererModeleDossier(IdentifiantModele, NiveauDossier).get());
}

bool TVeyClientBaseQELPaie::SauverModeleCabinet(qint64 AdrIdDossierLieCabinet,
                                                const QString &IdentifiantModele, const QString &Fichier)
{
    // The && stops at a failed sign-in, so false means either that or a refusal by the component;
    // EstConnecte tells which.
    return ConnexionParesseuse() && FIVeyQELPaie->SauverModeleCabinet(
                                        AdrIdDossierLieCabinet, IdentifiantModele, Fichier, NiveauCabinet);
}

bool TVeyClientBaseQELPaie::SauverModeleContrat(const QString &IdentifiantModele, const QString &Fichier,
                                                qint64 IdContrat)
{
    return ConnexionParesseuse() &&
           FIVeyQELPaie->SauverModeleContrat(IdentifiantModele, Fichier, IdContrat, NiveauDossier);
}

bool TVeyClientBaseQELPaie::SauverModeleDossier(const QString &IdentifiantModele, const QString &Fichier)
{
    return ConnexionParesseuse() &&
           FIVeyQELPaie->SauverModeleDossier(IdentifiantModele, Fichier, NiveauDossier);
}

QStringList TVeyClientBaseQELPaie::GetDocumentsCritereCTTQELPAIE(QELFiltreCritere *FiltreCritere)
{
    if (!ConnexionParesseuse())
        return {};
    // An empty list may mean no match or a failed sign-in; EstConnecte is false only in the second
    // case.
    return LireTextes(FIVeyQELPaie->GetDocumentsCritereCTTQELPAIE(FiltreCritere));
}

QStringList TVeyClientBaseQELPaie::GetDocumentDaaIdAvecCritereCTTQELPAIE(QELFiltreCritere *FiltreCritere,
                                                                         qint64 IdContrat)
{
    if (!ConnexionParesseuse())
        return {};
    return LireTextes(FIVeyQELPaie->GetDocumentDaaIdAvecCritereCTTQELPAIE(FiltreCritere, IdContrat));
}

QString TVeyClientBaseQELPaie::TelechargerDocumentsEtabUlmar(qint64 idEtab, qint64 planClass)
{
    // No sign-in is attempted here or in ValiderTokenAsync, and nothing is logged, so the caller
    // has to look at the answer and the error texts itself.
    return FIVeyQELPaie->TelechargerDocumentsEtabUlmar(idEtab, planClass);
}

bool TVeyClientBaseQELPaie::ValiderTokenAsync(const QString &token)
{
    return FIVeyQELPaie->ValiderTokenAsync(token);
}

} // namespace NET::QELVeyClientCOM
