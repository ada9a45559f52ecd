#include "app/CommandesBulletins.h"

#include "app/SourcesSuperviseur.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "documents/ClientGed.h"
#include "documents/EditionBulletins.h"
#include "templates/apercu/FormPrev.h"
#include "templates/apercu/Previsualisation.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/FormErreurs.h"
#include "ui/messages/QelMessageDlg.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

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

// The preview and the folder of its documents' files, removed with it.
class TApercuBulletins : public TPrevisualisationGenerique
{
public:
    QTemporaryDir Dossier{PrivateTemp::Folder() + u"/bulletins-XXXXXX"_s};
};

} // namespace

TPrevisualisationGenerique *VisualiserBulletins(TFrameSuperviseurDossier &Vue, qint64 EtaId, qint64 CttId,
                                                const QString &FichierPDF)
{
    const auto edition = TGestionEditionBulletin::GenererBulletins(
        Contexte(Vue.CodeDossier()), Vue.AdresseId(), int(EtaId), Vue.PeriodeAffichee(), int(CttId), 1);
    if (!edition->BulletinsNonProduits().isEmpty()) {
        QStringList lignes;
        for (const TBulletinNonProduit &n : edition->BulletinsNonProduits())
            lignes << u"%1 : %2"_s.arg(n.Salarie, n.Raison);
        AfficherListeErreurs(lignes, false, u"Bulletins non produits"_s, Vue.CodeDossier(),
                             u"Bulletins non produits"_s);
    }
    if (edition->Groupes().empty())
        return nullptr;
    auto apercu = std::make_unique<TApercuBulletins>();
    if (!apercu->Dossier.isValid())
        throw Exception(u"Impossible de créer le dossier temporaire des bulletins."_s);
    const QList<TFichierPDFBulletin> fichiers = edition->ImprimerPDFBulletins(apercu->Dossier.path());
    for (const TFichierPDFBulletin &f : fichiers)
        apercu->AjouterEtat(f.Nom.chopped(4), apercu->Dossier.filePath(f.Nom));
    if (!FichierPDF.isEmpty() && !fichiers.isEmpty()) {
        QFile::remove(FichierPDF);
        QFile::copy(apercu->Dossier.filePath(fichiers.first().Nom), FichierPDF);
    }
    apercu->SetAfficherProgression(false);
    apercu->SetTitreEtat(u"Edition des bulletins"_s);
    if (!apercu->ChargerLesEtats())
        return nullptr;
    apercu->Paginer(false);
    apercu->Moniteur()->Previsualiser(false);
    return apercu.release();
}

TPrevisualisationGenerique *VisualiserDocumentSortie(const QString &CodeDossier, int IdAdresse, qint64 EtaId,
                                                     qint64 CttId, const QString &Periode,
                                                     const QString &FichierPDF)
{
    const auto edition = TGestionEditionBulletin::GenererBulletins(Contexte(CodeDossier), IdAdresse,
                                                                   int(EtaId), Periode, int(CttId), 1);
    TEditionCMT *document = nullptr;
    for (const auto &groupe : edition->Groupes())
        if (!document && !groupe->DocumentsCMT().empty())
            document = groupe->DocumentsCMT().front().get();
    if (!document)
        return nullptr;
    auto apercu = std::make_unique<TApercuBulletins>();
    if (!apercu->Dossier.isValid())
        throw Exception(u"Impossible de créer le dossier temporaire des bulletins."_s);
    QString nom = document->Libelle() + u".pdf"_s;
    nom.remove(u'/');
    const QString fichier = apercu->Dossier.filePath(nom);
    TGestionEditionBulletin::ImprimerPDFDocument(document, fichier);
    apercu->AjouterEtat(document->Libelle(), fichier);
    if (!FichierPDF.isEmpty()) {
        QFile::remove(FichierPDF);
        QFile::copy(fichier, FichierPDF);
    }
    apercu->SetAfficherProgression(false);
    apercu->SetTitreEtat(document->Libelle());
    if (!apercu->ChargerLesEtats())
        return nullptr;
    apercu->Paginer(false);
    apercu->Moniteur()->Previsualiser(false);
    return apercu.release();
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
            static std::unique_ptr<TPrevisualisationGenerique> apercu;
            apercu.reset();
            apercu.reset(VisualiserBulletins(*vue, ids.EtaId, ids.CttId));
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
