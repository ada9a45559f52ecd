// The front end's accounting link: entries computed, posted or taken back for some establishments over a
// period, and the entries of salary transfers.
#include "bridge/client/frontend/VeyClientSuperviseur.h"

#include "base/Exception.h"
#include "base/QELLog.h"
#include "platform/dotnet/Systeme.h"

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

// Opens one accounting link for each operation, runs the operation on it and hands back the
// processed entries as a list. LienCompta connects with the server, base and password held by this
// object, then selects the dossier, throwing when either step is refused. The three period
// operations meet in EcrituresCompta, which picks the call by its enum, while salary transfers are
// queued on the link before one posting call. Those operations end in EcrituresTraitees, which
// reads the results by index and then disconnects; no link is kept between calls.
std::shared_ptr<QELPaieTransfertCompta> TVeyClientSuperviseur::LienCompta(const QString &AdrCode)
{
    std::shared_ptr<QELPaieTransfertCompta> lien = QELPaieTransfertCompta::Create();
    const QString code = FCollab ? FCollab->Code() : QString();
    if (!lien->Connecter(FServeur, FBase, code, FMotDePasse, QString()))
        throw Exception(u"Echec de connexion"_s);
    if (!lien->SetCodeDossier(AdrCode))
        throw Exception(u"Echec de récupération du dossier"_s);
    return lien;
}

// Nombre is the count returned by the operation just run on this same link. A zero or negative
// count reads nothing and gives an empty list, and the link is still disconnected.
TVeyClientSuperviseur::TListeRetoursCompta
TVeyClientSuperviseur::EcrituresTraitees(QELPaieTransfertCompta &Lien, qint32 Nombre)
{
    TListeRetoursCompta retours;
    for (qint32 i = 0; i < Nombre; ++i)
        retours << Lien.LireEcrituresTraitees(i);
    // Disconnecting comes after the loop because the entries are read through the link itself.
    Lien.Deconnecter();
    return retours;
}

// Builds the array of establishment ids once for the three operations, since each takes the same
// period and TypeOD. Only the calculation takes an account length as well.
TVeyClientSuperviseur::TListeRetoursCompta
TVeyClientSuperviseur::EcrituresCompta(TOperationCompta Operation, const QString &AdrCode,
                                       const QList<int> &EtablissementsIds, const QString &DateDeb,
                                       const QString &DateFin, int TypeOD)
{
    const std::shared_ptr<QELPaieTransfertCompta> lien = LienCompta(AdrCode);
    const std::shared_ptr<NET::Int32Array> ids = NET::Int32Array::Create(qint32(EtablissementsIds.size()));
    for (qsizetype i = 0; i < EtablissementsIds.size(); ++i)
        ids->SetMethod(qint32(i), EtablissementsIds.at(i));
    qint32 n = 0;
    if (Operation == TOperationCompta::Transfert) {
        n = lien->TransfererEcrituresDeCompta(ids.get(), DateDeb, DateFin, TypeOD);
    } else if (Operation == TOperationCompta::Annulation) {
        n = lien->AnnulerEcrituresDeCompta(ids.get(), DateDeb, DateFin, TypeOD);
    } else {
        // The component gives the dossier's own length, or a negative value when it has none: then
        // accounts go as they are.
        const qint32 longueur = std::max(lien->RecupererLongueurDeCompteCompta(), 0);
        // A reported length of 8 is passed as 8, a reported -1 as 0.
        n = lien->CalculerEcrituresDeCompta(ids.get(), DateDeb, DateFin, TypeOD, longueur);
    }
    return EcrituresTraitees(*lien, n);
}

TVeyClientSuperviseur::TListeRetoursCompta
TVeyClientSuperviseur::CalculerEcritureCompta(const QString &AdrCode, const QList<int> &EtablissementsIds,
                                              const QString &DateDeb, const QString &DateFin, int TypeOD)
{
    return EcrituresCompta(TOperationCompta::Calcul, AdrCode, EtablissementsIds, DateDeb, DateFin, TypeOD);
}

TVeyClientSuperviseur::TListeRetoursCompta
TVeyClientSuperviseur::TransfertEcritureComptaQEL(const QString &AdrCode, const QList<int> &EtablissementsIds,
                                                  const QString &DateDeb, const QString &DateFin, int TypeOD)
{
    return EcrituresCompta(TOperationCompta::Transfert, AdrCode, EtablissementsIds, DateDeb, DateFin, TypeOD);
}

TVeyClientSuperviseur::TListeRetoursCompta TVeyClientSuperviseur::AnnulerTransfertEcritureComptaQEL(
    const QString &AdrCode, const QList<int> &EtablissementsIds, const QString &DateDeb,
    const QString &DateFin, int TypeOD)
{
    return EcrituresCompta(TOperationCompta::Annulation, AdrCode, EtablissementsIds, DateDeb, DateFin,
                           TypeOD);
}

TVeyClientSuperviseur::TListeRetoursCompta TVeyClientSuperviseur::TransfererEcritureVirementComptaQEL(
    const QString &AdrCode, const QList<std::shared_ptr<DonneesDeVirementCT>> &Donnees)
{
    const std::shared_ptr<QELPaieTransfertCompta> lien = LienCompta(AdrCode);
    for (const std::shared_ptr<DonneesDeVirementCT> &donnee : Donnees)
        lien->AjouterDonneesVirement(donnee.get());
    // The posting call is an argument, so it runs before EcrituresTraitees starts reading its
    // results.
    return EcrituresTraitees(*lien, lien->TransfererEcrituresVirementDeCompta());
}

// Returns the length as the component gives it, negative values included, unlike the calculation
// above, which raises them to 0. The caller gets the short message in msgErreur; the complete one
// goes to the log.
int TVeyClientSuperviseur::RecupererLongueurDeCompteEnCompta(const QString &AdrCode, QString &msgErreur)
{
    // Cleared before connecting, so that an exception from LienCompta doesn't leave an earlier
    // call's message in place.
    msgErreur.clear();
    const std::shared_ptr<QELPaieTransfertCompta> lien = LienCompta(AdrCode);
    const int longueur = lien->RecupererLongueurDeCompteCompta();
    msgErreur = lien->ErrMsg();
    if (!lien->ErrMsgComplet().isEmpty())
        QELLog::Signaler(u"Echec de récupération de la longueur de compte. "_s + lien->ErrMsgComplet());
    lien->Deconnecter();
    return longueur;
}
