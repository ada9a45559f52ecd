/*
 * Drives the monitor window in a fixed order: load the documents, paginate if asked, then show
 * them or run the outputs. Titles, entries and output choices live in the monitor, so a setting
 * made here takes effect there at once; the pagination flag is kept here and the progress flag on
 * both sides. The PDF path runs the same sequence with the monitor's output choice swapped for the
 * length of the run.
 */
#include "templates/apercu/Previsualisation.h"

#include "base/QELChemin.h"

#include <QDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

TCustomPrevisualisation::TCustomPrevisualisation(TComponent *AOwner)
    : TComponent(AOwner)
    , FMoniteur(std::make_unique<TFormPrev>())
{}

TCustomPrevisualisation::~TCustomPrevisualisation() = default;

bool TCustomPrevisualisation::Impression() const
{
    return FMoniteur->ToolButtonImprimer()->isEnabled();
}

void TCustomPrevisualisation::SetImpression(bool Valeur)
{
    FMoniteur->ToolButtonImprimer()->setEnabled(Valeur);
}

void TCustomPrevisualisation::SetAfficherProgression(bool Valeur)
{
    FAfficherProgression = Valeur;
    FMoniteur->AfficherProgression = Valeur;
}

TImpressionMQT *TCustomPrevisualisation::LDescEtats(int Idx) const
{
    return FMoniteur->ListeImpressionMQT().LElements(Idx).IMQT;
}

void TCustomPrevisualisation::AjouterEtat(const QString &Libelle, const QString &Etat)
{
    FMoniteur->NomEtats.append(Libelle);
    FMoniteur->ListeEtats.append(Etat);
}

void TCustomPrevisualisation::ViderListeEtats()
{
    FMoniteur->ViderListeEtats();
}

bool TCustomPrevisualisation::Executer(bool Afficher)
{
    if (!FMoniteur->ChargerLesEtats())
        return false;
    if (FPagination && FMoniteur->Paginer(FAfficherProgression) != riDocImprimes)
        return false;
    if (Afficher)
        FMoniteur->Previsualiser();
    else
        FMoniteur->Imprimer();
    return true;
}

bool TCustomPrevisualisation::ImprimerPDF(bool DissocierLesDocuments)
{
    // ProduirePDF has already put back the choice it found; the two lines after it clear that too,
    // so a later Imprimer starts with no choice.
    const bool resultat = ProduirePDF(DissocierLesDocuments, [this] { return Imprimer(); });
    FMoniteur->ChoixAutoImpression = {};
    FMoniteur->DissocierLesDocumentsPDF = false;
    return resultat;
}

bool TCustomPrevisualisation::ProduirePDF(bool DissocierLesDocuments, const std::function<bool()> &Production)
{
    FMoniteur->RepertoirePDF = u"ExportPDF"_s;
    const QString temporaire = QELChemin::GetCheminTemp();
    // With an empty path the folder would become "/ExportPDF" at the root.
    if (!temporaire.isEmpty()) {
        QDir dossier(temporaire + u"/ExportPDF"_s);
        for (const QString &f : dossier.entryList(QDir::Files))
            dossier.remove(f);
    }
    const TChoixUtilImpression avant = FMoniteur->ChoixAutoImpression;
    const bool dissocierAvant = FMoniteur->DissocierLesDocumentsPDF;
    FMoniteur->ChoixAutoImpression = {cuiPDF};
    FMoniteur->DissocierLesDocumentsPDF = DissocierLesDocuments;
    // The destructor restores both settings on a normal return and also when Production throws.
    struct TRetour
    {
        TFormPrev *M;
        TChoixUtilImpression Choix;
        bool Dissocier;
        ~TRetour()
        {
            M->ChoixAutoImpression = Choix;
            M->DissocierLesDocumentsPDF = Dissocier;
        }
    } retour{FMoniteur.get(), avant, dissocierAvant};
    return Production();
}
