#include "documents/DocumentEditionBulletin.h"

#include "platform/dataset/DataSet.h"
#include "platform/report/Peripheriques.h"
#include "templates/ImpressionMQT.h"

TEditionBulletin::TEditionBulletin(const QString &Libelle, const QString &Fichier, int BulId, bool Clarifie,
                                   const QString &Periode)
    : FLibelle(Libelle)
    , FPeriode(Periode)
    , FBulId(BulId)
    , FClarifie(Clarifie)
    , FImpressionMQT(std::make_unique<TImpressionMQT>())
{
    FImpressionMQT->SetFichierSource(Fichier);
}

TEditionBulletin::~TEditionBulletin()
{
    // The engine points at the page table: it goes first.
    FImpressionMQT.reset();
}

QString TEditionBulletin::Fichier() const
{
    return FImpressionMQT->FichierSource();
}

void TEditionBulletin::SetDonnees(std::unique_ptr<TDataSet> Donnees)
{
    FImpressionMQT->SetDonnees(Donnees.get());
    FDonnees = std::move(Donnees);
}

void TEditionBulletin::Imprimer(TDestinationImpression Destination, TPeripheriquePDF *PDF)
{
    if (SurAvantImprimer)
        SurAvantImprimer(this);
    TImpressionMQT &moteur = *FImpressionMQT;
    moteur.SurEvaluerDynas = SurEvaluerDynas;
    moteur.SurEvaluerCommentaires = SurEvaluerDynas;
    moteur.DestImp = Destination;
    moteur.PeripheriquePDF = PDF;
    // A device already writing keeps its document open: this one only adds its pages.
    moteur.GestionSpool = PDF == nullptr;
    moteur.Charger();
    if (PDF) {
        PDF->Orientation =
            moteur.Header.Orientation == 1 ? TOrientationPage::Paysage : TOrientationPage::Portrait;
        PDF->DebutPage();
    }
    moteur.SetDonnees(FDonnees.get());
    moteur.InitialiserSourceDeDonnees();
    moteur.Imprimer();
    moteur.PeripheriquePDF = nullptr;
}

TEditionBulletin *TGroupeBulletin::Ajouter(const QString &Libelle, const QString &Fichier, int BulId,
                                           bool Clarifie, const QString &Periode)
{
    FEditions.push_back(std::make_unique<TEditionBulletin>(Libelle, Fichier, BulId, Clarifie, Periode));
    return FEditions.back().get();
}
