#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

#include "base/Exception.h"
#include "base/QELException.h"
#include "base/QELLog.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace NET::QELVeyClientCOM {

namespace {

bool FichierTracesAffecte = false;

// A short record: what the dossier lists fill.
TypeIDossier DossierCourt(Dossier &Proxy)
{
    TypeIDossier dossier;
    dossier.Nom = Proxy.nom();
    dossier.Code = Proxy.code();
    dossier.AdrId = Proxy.adrid();
    dossier.Societe = Proxy.societe();
    dossier.CodePaie = Proxy.codePaie();
    dossier.CodeCompta = Proxy.codeCompta();
    return dossier;
}

// The service's list idiom: a count, then one element per position.
template<typename T, typename E>
QList<T> Lister(qint32 Nombre, const std::function<std::shared_ptr<E>(qint32)> &Element,
                const std::function<T(E &)> &Copier)
{
    QList<T> liste;
    liste.reserve(Nombre);
    for (qint32 i = 0; i < Nombre; ++i) {
        const std::shared_ptr<E> element = Element(i);
        if (!element)
            throw Exception(u"Élément %1 de la liste absent"_s.arg(i));
        liste << Copier(*element);
    }
    return liste;
}

} // namespace

QString TDialogueVeyClient::ObtenirFichierTraces()
{
    return QDir(QDir::tempPath()).filePath(u"QELVeyClientCOM.rpt"_s);
}

void TDialogueVeyClient::Initialiser(const QString &NomClasse)
{
    if (!QELLog::EstActive())
        return;
    if (!AffecterFichierTraces(ObtenirFichierTraces(), !FichierTracesAffecte))
        throw EQELException(NomClasse + u".Create()"_s,
                            u"Echec d'affectation du fichier de traces auprès de la librairie"_s, 0);
    FichierTracesAffecte = true;
}

TIConnexionBase::TIConnexionBase()
    : FConnexion(QELConnexion::Create())
{
    Initialiser(u"TIConnexionBase"_s);
}

TIConnexionBase::~TIConnexionBase()
{
    if (!FConnexion)
        return;
    try {
        FConnexion->Deconnect();
        FConnexion->SupprimerConnexionsEnAttente();
        FConnexion->SupprimerConnexionVeyEnAttente();
        FConnexion->DeconnectMaintenance();
        FConnexion->SupprimerConnexionSystemeEnAttente();
    } catch (const std::exception &e) {
        QELLog::Signaler(u"TIConnexionBase : déconnexion : "_s + QString::fromUtf8(e.what()));
    }
}

QString TIConnexionBase::GetMessageErreur() const
{
    return FConnexion ? FConnexion->errmsg() : QString();
}

QString TIConnexionBase::GetMessageErreurComplet() const
{
    return FConnexion ? FConnexion->errmsgcomplet() : QString();
}

bool TIConnexionBase::AffecterFichierTraces(const QString &aFile, bool aReinitLog)
{
    return FConnexion->setLog(aFile, aReinitLog);
}

void TIConnexionBase::VerifierCodeProduit(int CodeProduit)
{
    if (CodeProduit < 1 || CodeProduit > 12)
        throw ERangeError(u"Code produit incorrect !"_s);
}

bool TIConnexionBase::Connecter(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                                const QString &NomBase)
{
    const bool connecte = FConnexion->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
    FBaseVeyClientNomade = FConnexion->isConnexionNomade();
    if (FBaseVeyClientNomade)
        QELLog::Signaler(u"TIConnexionBaseBase:VeyClientNomade=OUI"_s);
    return connecte;
}

bool TIConnexionBase::ConnectAvecIHM(const QString &Utilisateur, const QString &Serveur, const QString &Base,
                                     const QString &TitreFenetre)
{
    return FConnexion->ConnectavecIHM(Utilisateur, Serveur, Base, TitreFenetre);
}

QString TIConnexionBase::GetServeur()
{
    return FConnexion->getServer();
}

QString TIConnexionBase::GetDatabase()
{
    return FConnexion->getDatabase();
}

std::shared_ptr<Collaborateur> TIConnexionBase::GetCollab()
{
    return FConnexion->getCollab();
}

TQELConnexionSysteme TIConnexionBase::GetCompteQELSys(const QString &authentification)
{
    TQELConnexionSysteme compte;
    if (const std::shared_ptr<ConnexionSysteme> systeme = FConnexion->getCompteQELSys(authentification)) {
        compte.Login = systeme->login();
        compte.Password = systeme->password();
    }
    return compte;
}

TArrayOfIDossier TIConnexionBase::DossiersAutorises()
{
    return Lister<TypeIDossier, Dossier>(
        FConnexion->getNbDossiersAutorises(), [this](qint32 i) { return FConnexion->getDossierAutorise(i); },
        DossierCourt);
}

TArrayOfIDossier TIConnexionBase::DossiersAutorisesProduction(int CodeProduit, const QString &CodeSociete)
{
    VerifierCodeProduit(CodeProduit);
    return Lister<TypeIDossier, Dossier>(
        FConnexion->getNbDossierAutorisesProduction(static_cast<TypeProduit>(CodeProduit), CodeSociete),
        [this](qint32 i) { return FConnexion->DossierAutoriseProduction(i); }, DossierCourt);
}

std::shared_ptr<Dossier> TIConnexionBase::RecupererDossierComplet(const QString &AdrCode)
{
    return FConnexion->getDossier(AdrCode);
}

std::shared_ptr<Dossier> TIConnexionBase::RecupererDossierCabinet(const QString &CodeSociete)
{
    return FConnexion->RecupererDossierCabinet(CodeSociete);
}

bool TIConnexionBase::VerifierPresenceCabinet(const QString &CodeSociete)
{
    return FConnexion->VerifierPresenceCabinet(CodeSociete);
}

TArrayOfQELSociete TIConnexionBase::ListeCabinetsAutorises()
{
    return Lister<TQELSociete, Societe>(
        FConnexion->getNbCabinetsAutorises(), [this](qint32 i) { return FConnexion->getCabinetAutorises(i); },
        [](Societe &Proxy) {
            TQELSociete societe;
            societe.Nom = Proxy.nom();
            societe.Code = Proxy.code();
            societe.CodeProductionCompta = Proxy.codeProductionCompta();
            return societe;
        });
}

void TIConnexionBase::RecupererListeSocieteAutorisesCollab(const QString &CodeCollab,
                                                           QStringList &ListeCodeEtNomARemplir,
                                                           QStringList &ListeCodeARemplir)
{
    ListeCodeEtNomARemplir.clear();
    ListeCodeARemplir.clear();
    if (CodeCollab.isEmpty())
        return;
    const qint32 nombre = FConnexion->RecupererListeSocieteAutorisesCollab(CodeCollab);
    for (qint32 i = 0; i < nombre; ++i) {
        const std::shared_ptr<Societe> societe = FConnexion->RecupererCabinietAurorise(i);
        if (!societe)
            throw Exception(u"Cabinet %1 de la liste absent"_s.arg(i));
        const QString code = societe->code();
        ListeCodeEtNomARemplir << code + u'-' + societe->nom();
        ListeCodeARemplir << code;
    }
}

} // namespace NET::QELVeyClientCOM
