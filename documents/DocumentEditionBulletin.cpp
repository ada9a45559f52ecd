#include "documents/DocumentEditionBulletin.h"

#include "base/Exception.h"
#include "documents/PlanClassement.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/Peripheriques.h"
#include "templates/ImpressionMQT.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// One run of a document's engine over its data; ApresChargement adjusts the loaded template.
void ImprimerMoteur(TImpressionMQT &Moteur, TDataSet *Donnees,
                    const std::function<void(TCChampDynamique *)> &Evaluer,
                    TDestinationImpression Destination, TPeripheriquePDF *PDF,
                    const std::function<void(TImpressionMQT &)> &ApresChargement)
{
    Moteur.SurEvaluerDynas = Evaluer;
    Moteur.SurEvaluerCommentaires = Evaluer;
    Moteur.DestImp = Destination;
    Moteur.PeripheriquePDF = PDF;
    // A device already writing keeps its document open: this one only adds its pages.
    Moteur.GestionSpool = PDF == nullptr;
    Moteur.Charger();
    if (ApresChargement)
        ApresChargement(Moteur);
    if (PDF) {
        PDF->Orientation =
            Moteur.Header.Orientation == 1 ? TOrientationPage::Paysage : TOrientationPage::Portrait;
        PDF->DebutPage();
    }
    Moteur.SetDonnees(Donnees);
    Moteur.InitialiserSourceDeDonnees();
    Moteur.Imprimer();
    Moteur.PeripheriquePDF = nullptr;
}

} // namespace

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
    ImprimerMoteur(*FImpressionMQT, FDonnees.get(), SurEvaluerDynas, Destination, PDF, {});
}

TEditionBulletin *TGroupeBulletin::Ajouter(const QString &Libelle, const QString &Fichier, int BulId,
                                           bool Clarifie, const QString &Periode)
{
    FEditions.push_back(std::make_unique<TEditionBulletin>(Libelle, Fichier, BulId, Clarifie, Periode));
    return FEditions.back().get();
}

TEditionCMT::TEditionCMT(const QString &Libelle, const QString &FichierEtat, const QString &FichierCMT_,
                         TTMonCMT Type, const QString &Periode)
    : TypeDeCMT(Type)
    , FichierCMT(FichierCMT_)
    , FLibelle(Libelle)
    , FFichierEtat(FichierEtat)
    , FPeriode(Periode)
    , FImpressionMQT(std::make_unique<TImpressionMQT>())
    , FDonnees(std::make_unique<TDataSet>())
{
    FImpressionMQT->SetFichierSource(FichierEtat);
    FDonnees->FieldDefs().Add(u"CODE"_s, ftString, 50);
    FDonnees->FieldDefs().Add(u"TEXTE"_s, ftMemo);
    FDonnees->FieldDefs().Add(u"MONTANT"_s, ftFloat);
    FDonnees->Open();
    FDonnees->AddIndex(u"PRIMARY"_s, u"CODE"_s, {ixPrimary, ixUnique});
    FDonnees->SetIndexName(u"PRIMARY"_s);
}

TEditionCMT::~TEditionCMT()
{
    FImpressionMQT.reset();
}

QString TEditionCMT::GetPlanClassCode() const
{
    switch (TypeDeCMT) {
    case TTMonCMT::SoldeToutCompte:
        return PlanClassement::SoldesToutCompte;
    case TTMonCMT::CourrierReprise:
        return PlanClassement::CourriersReprise;
    default:
        return PlanClassement::CertificatsTravail;
    }
}

void TEditionCMT::AjouterTexte(const QString &Code, const QString &Texte_)
{
    FDonnees->Append();
    FDonnees->FieldByName(u"CODE"_s)->SetValue(Code);
    FDonnees->FieldByName(u"TEXTE"_s)->SetValue(Texte_);
    FDonnees->Post();
}

void TEditionCMT::AjouterMontant(const QString &Code, double Montant)
{
    FDonnees->Append();
    FDonnees->FieldByName(u"CODE"_s)->SetValue(Code);
    FDonnees->FieldByName(u"MONTANT"_s)->SetValue(Montant);
    FDonnees->Post();
}

void TEditionCMT::ModifierTexte(const QString &Code, const QString &Texte_)
{
    if (!FDonnees->Locate(u"CODE"_s, Code))
        throw Exception(u"Le code de la balise [%1] n'a pas été trouvé dans l'édition."_s.arg(Code));
    FDonnees->Edit();
    FDonnees->FieldByName(u"TEXTE"_s)->SetValue(Texte_);
    FDonnees->Post();
}

QString TEditionCMT::Texte(const QString &Code) const
{
    if (!FDonnees->Locate(u"CODE"_s, Code))
        return {};
    TField *f = FDonnees->FieldByName(u"TEXTE"_s);
    return f->IsNull() ? QString() : f->AsString();
}

void TEditionCMT::Imprimer(TDestinationImpression Destination, TPeripheriquePDF *PDF)
{
    // An evaluation event, even one that gives no value, is what makes the zone fill the model's data
    // codes from the merge table.
    ImprimerMoteur(
        *FImpressionMQT, FDonnees.get(), [](TCChampDynamique *) {}, Destination, PDF,
        [this](TImpressionMQT &Moteur) {
            if (FichierCMT.isEmpty())
                return;
            const QFileInfo modele(FichierCMT);
            Moteur.ModifierCheminCommentaire(modele.absolutePath());
            Moteur.ModifierFichierCommentaire(modele.fileName());
        });
}

TEditionCMT *TGroupeBulletin::AjouterCMT(const QString &Libelle, const QString &FichierEtat,
                                         const QString &FichierCMT, TTMonCMT Type, const QString &Periode)
{
    FDocumentsCMT.push_back(std::make_unique<TEditionCMT>(Libelle, FichierEtat, FichierCMT, Type, Periode));
    return FDocumentsCMT.back().get();
}

TEditionCMT *TGroupeBulletin::AjouterCertificatTravail(const QString &Libelle, const QString &FichierEtat,
                                                       const QString &FichierCMT, const QString &Periode)
{
    return AjouterCMT(Libelle, FichierEtat, FichierCMT, TTMonCMT::CertificatTravail, Periode);
}

TEditionCMT *TGroupeBulletin::AjouterSoldeToutCompte(const QString &Libelle, const QString &FichierEtat,
                                                     const QString &FichierCMT, const QString &Periode)
{
    return AjouterCMT(Libelle, FichierEtat, FichierCMT, TTMonCMT::SoldeToutCompte, Periode);
}

TEditionCMT *TGroupeBulletin::AjouterCourrierReprise(const QString &Libelle, const QString &FichierEtat,
                                                     const QString &FichierCMT, const QString &Periode)
{
    return AjouterCMT(Libelle, FichierEtat, FichierCMT, TTMonCMT::CourrierReprise, Periode);
}
