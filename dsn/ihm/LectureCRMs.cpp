/*
 * Fetches the return reports of one tracked DSN, turns them into report objects and shows them in
 * a window. Both constructors end in the one that takes a loaded tracking record, which also
 * settles where the reports come from. Afficher asks ListeCRMs for the list, and that call fetches
 * the documents on first use and keeps the objects it builds.
 */
#include "dsn/ihm/LectureCRMs.h"

#include "base/QELException.h"
#include "core/GestionDSD.h"
#include "core/ServeurQELPaie.h"
#include "dsn/ihm/FormLectureCRMs.h"
#include "ui/messages/QelMessageDlg.h"

using namespace Qt::StringLiterals;

TLectureCRMs::TLectureCRMs(QWidget *Owner, const QString &CodeDossier, qint64 IdDsd,
                           const QString &LibDetailDsn)
    : TLectureCRMs(Owner, CodeDossier, TGestionDSD::GetEnt(CodeDossier, IdDsd), LibDetailDsn)
{
    // The delegated constructor accepts a null record, so the check stands here, where the id for
    // the message is known.
    if (!FEntDSD)
        throw EQELException(
            u"TLectureCRMs.Create()"_s,
            u"Le suivi de DSN #%1 du dossier %2 est introuvable"_s.arg(IdDsd).arg(CodeDossier));
}

TLectureCRMs::TLectureCRMs(QWidget *Owner, const QString &CodeDossier, std::unique_ptr<TEntDSD> EntDSD,
                           const QString &LibDetailDsn, TSourceCRMs Source)
    : FOwner(Owner)
    , FCodeDossier(CodeDossier)
    , FEntDSD(std::move(EntDSD))
    , FLibDetailDsn(LibDetailDsn)
    , FSource(std::move(Source))
{
    if (!FSource)
        FSource = [](const QString &Code, qint64 IdDsn) {
            // Runs when the list is first asked for, so building the object needs no client
            // component.
            TVeyClientSuperviseur *client = TServeurQELPaie::GetInstance()->DllVey();
            if (!client)
                throw EQELException(u"TLectureCRMs.ListeCRMs()"_s, u"Le composant client n'est pas chargé"_s);
            return client->RecupererCRMsDepuisDSN(Code, IdDsn);
        };
}

TLectureCRMs::~TLectureCRMs() = default;

QList<TCRMBase *> TLectureCRMs::ListeCRMs()
{
    if (!FListeConstruite && FEntDSD) {
        FListeConstruite = true;
        // A document for which Creer gives no object is left out, so the list can be shorter than
        // the source's.
        for (const TCRMBase::TCRMDoc &doc : FSource(FCodeDossier, FEntDSD->IdDsn()))
            if (std::unique_ptr<TCRMBase> crm = TCRMBase::Creer(doc))
                FListeCRMs.push_back(std::move(crm));
    }
    // Plain pointers: the objects still belong to FListeCRMs and die with this instance.
    QList<TCRMBase *> liste;
    for (const auto &crm : FListeCRMs)
        liste << crm.get();
    return liste;
}

QString TLectureCRMs::TexteNature(TDsdNature Nature)
{
    switch (Nature) {
    case 1:
        return u"mensuelle"_s;
    case 2:
        return u"de fin de contrat"_s;
    case 4:
        return u"d'arrêt de travail"_s;
    case 5:
        return u"de reprise"_s;
    case 7:
        return u"de fin de contrat unique"_s;
    case 8:
        return u"d'amorçage"_s;
    default:
        return u"indéterminée"_s;
    }
}

void TLectureCRMs::Afficher()
{
    const QString texte = TexteNature(FEntDSD ? FEntDSD->NatureDsn() : 0) + u" "_s + FLibDetailDsn;
    TFormLectureCRMs fenetre(FOwner);
    if (fenetre.Afficher(ListeCRMs(), u"DSN "_s + texte) == 3)
        QelMessageDlg::Afficher(u"Il n'y a pas de compte rendu métier pour la DSN "_s + texte, mtInformation,
                                {mbOK}, 0, mrOk, FOwner);
}
