#include "app/CommandesBulletins.h"

#include "app/SourcesSuperviseur.h"
#include "app/documents/ChoixPlanClassement.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "documents/ClientGed.h"
#include "documents/EditionBulletins.h"
#include "documents/FormPrevisuBulletin.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/FormErreurs.h"
#include "ui/messages/QelMessageDlg.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace CommandesBulletins {

namespace {

TContexteEditionBulletin Contexte(const QString &Code)
{
    TServeurQELPaie *serveur = GetServeurQELPaie();
    static TClientGedVey ged(Vey());
    TContexteEditionBulletin c;
    c.Modeles.CodeDossier = Code;
    c.Modeles.BaseDossier = serveur->GetDossier(Code);
    c.Modeles.BaseSuperviseur = serveur->BaseCSuperviseur();
    c.Modeles.RepEtat = GetConfigSuperviseur()->RepEtat();
    c.Modeles.Ged = &ged;
    c.BaseCommune = serveur->BaseCPaieQEL();
    c.RepBmp = GetConfigSuperviseur()->RepBMP();
    if (const auto d = Vey().RecupererDossierComplet(Code)) {
        c.Dossier.Adresse1 = d->adresse1();
        c.Dossier.Adresse2 = d->adresse2();
        c.Dossier.Adresse3 = d->adresse3();
        c.Dossier.CodePostal = d->codePostal();
        c.Dossier.Ville = d->ville();
    }
    return c;
}

TContextePrevisuBulletin ContextePrevisu(const TContexteEditionBulletin &Edition)
{
    TContextePrevisuBulletin c;
    c.Modeles = Edition.Modeles;
    c.BaseCommune = Edition.BaseCommune;
    c.ModeleContrat = [code = Edition.Modeles.CodeDossier](const QString &Type, int IdContrat) {
        return Vey().RecupererModeleContrat(code, Type, IdContrat).DaaId;
    };
    c.SupprimerDocument = [code = Edition.Modeles.CodeDossier](const QString &DaaId) {
        Vey().SupprimerDocumentGed(DaaId.toLongLong(), code);
    };
    c.DemanderPlanDeClassement = [](QString &Cle, QString &Valeur) {
        return DemanderPlanDeClassement(Cle, Valeur);
    };
    return c;
}

} // namespace

TFormPrevisuBulletin *VisualiserBulletins(TFrameSuperviseurDossier &Vue, qint64 EtaId, qint64 CttId,
                                          const QString &FichierPDF)
{
    const TContexteEditionBulletin contexte = Contexte(Vue.CodeDossier());
    auto edition = TGestionEditionBulletin::GenererBulletins(contexte, Vue.AdresseId(), int(EtaId),
                                                             Vue.PeriodeAffichee(), int(CttId), 1);
    if (!edition->BulletinsNonProduits().isEmpty()) {
        QStringList lignes;
        for (const TBulletinNonProduit &n : edition->BulletinsNonProduits())
            lignes << u"%1 : %2"_s.arg(n.Salarie, n.Raison);
        AfficherListeErreurs(lignes, false, u"Bulletins non produits"_s, Vue.CodeDossier(),
                             u"Bulletins non produits"_s);
    }
    if (edition->Groupes().empty())
        return nullptr;
    if (!FichierPDF.isEmpty()) {
        auto &premier = *edition->Groupes().front()->Editions().front();
        EditionsPDF::ImprimerPDF(premier, FichierPDF);
    }
    auto *apercu = new TFormPrevisuBulletin(nullptr, ContextePrevisu(contexte));
    apercu->Adopter(std::move(edition));
    apercu->Previsualiser(true);
    return apercu;
}

TFormPrevisuBulletin *VisualiserDocumentSortie(const QString &CodeDossier, int IdAdresse, qint64 EtaId,
                                               qint64 CttId, const QString &Periode,
                                               const QString &FichierPDF)
{
    const TContexteEditionBulletin contexte = Contexte(CodeDossier);
    auto edition =
        TGestionEditionBulletin::GenererBulletins(contexte, IdAdresse, int(EtaId), Periode, int(CttId), 1);
    // The first rich-text document: its group and its place among the group's documents.
    int groupe = -1;
    int index = -1;
    for (std::size_t g = 0; g < edition->Groupes().size() && groupe < 0; ++g) {
        const auto &editions = edition->Groupes()[g]->Editions();
        for (std::size_t e = 0; e < editions.size(); ++e)
            if (editions[e]->EstCMT()) {
                groupe = int(g);
                index = int(e);
                if (!FichierPDF.isEmpty())
                    EditionsPDF::ImprimerPDF(*editions[e], FichierPDF);
                break;
            }
    }
    if (groupe < 0)
        return nullptr;
    auto *apercu = new TFormPrevisuBulletin(nullptr, ContextePrevisu(contexte));
    apercu->Adopter(std::move(edition));
    apercu->Previsualiser(true);
    apercu->AllerAuGroupe(groupe);
    apercu->Frame()->TabControlEditions->setCurrentIndex(index);
    return apercu;
}

void Brancher(TFrameSuperviseurDossier &Vue)
{
    QPointer<TFrameSuperviseurDossier> vue(&Vue);
    auto *visualiser = new QAction(u"Visualiser bulletin"_s, &Vue);
    visualiser->setObjectName(u"MenuItemVisualiserBulletin"_s);
    QObject::connect(visualiser, &QAction::triggered, &Vue, [vue] {
        if (!vue)
            return;
        ErreurProgramme::Proteger(vue, [&] {
            const auto ids = vue->IdsLigneCourante();
            // One payslip preview at a time: a new one replaces the one before.
            static QPointer<TFormPrevisuBulletin> apercu;
            if (apercu)
                apercu->close();
            apercu = VisualiserBulletins(*vue, ids.EtaId, ids.CttId);
            if (!apercu)
                QelMessageDlg::Afficher(u"Aucun bulletin à afficher pour cette période."_s, mtInformation,
                                        TMsgDlgButtons{mbOK}, 0, mrOk, vue);
        });
    });
    Vue.AjouterEntreesSalarie({visualiser}, [vue, visualiser](int) {
        visualiser->setVisible(vue && vue->IdsLigneCourante().EtaId != 0);
    });
}

} // namespace CommandesBulletins
