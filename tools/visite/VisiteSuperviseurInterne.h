// What the smoke run's scripted tour shares between its two files: the dossier helpers of the tour
// and the steps over a dossier's work (declarations, transfers, accounting, backups, extraction,
// documents' settings, payslip validation).
#pragma once

#include <QApplication>

class TFenetreSuperviseur;
class TVueDossier;
class TFrameSuperviseurDossier;

namespace VisiteSuperviseur {

TVueDossier &VueCourante(TFenetreSuperviseur &F);
void OuvrirDossier(TFenetreSuperviseur &F, int Rang);
TFrameSuperviseurDossier &TableauBordCourant(TFenetreSuperviseur &F);
void OuvrirDeclaration(TFenetreSuperviseur &F);
void OuvrirImportDsn(TFenetreSuperviseur &F);
void EcrireImportDsn(TFenetreSuperviseur &F);
void OuvrirActivitePartielle(TFenetreSuperviseur &F);
void SaisirActivitePartielle(TFenetreSuperviseur &F);
void ChoisirEtablissementRemuneration(TFenetreSuperviseur &F);
void FermerChoixEtablissementRemuneration(TFenetreSuperviseur &);
void OuvrirVirements(TFenetreSuperviseur &F);
void GenererVirements(TFenetreSuperviseur &);
void OuvrirParametresOD(TFenetreSuperviseur &F);
void MontrerPlanComptable(TFenetreSuperviseur &);
void OuvrirTransfertComptable(TFenetreSuperviseur &F);
void ApercuTransfertComptable(TFenetreSuperviseur &);
void OuvrirSauvegarde(TFenetreSuperviseur &F);
void Sauvegarder(TFenetreSuperviseur &);
void OuvrirRestauration(TFenetreSuperviseur &F);
void Restaurer(TFenetreSuperviseur &F);
void OuvrirExtraction(TFenetreSuperviseur &F);
void ChoisirColonnes(TFenetreSuperviseur &F);
void ChoisirLigneBulletin(TFenetreSuperviseur &F);
void Extraire(TFenetreSuperviseur &F);
void FermerExtraction(TFenetreSuperviseur &);
void OuvrirPersonnalisationDossier(TFenetreSuperviseur &F);
void OuvrirPersonnalisationCabinet(TFenetreSuperviseur &F);
void FermerPersonnalisationCabinet(TFenetreSuperviseur &);
void MontrerMasqueDocument(TFenetreSuperviseur &F);
void FermerMasqueDocument(TFenetreSuperviseur &);
void MontrerMenuSalariesVisite(TFenetreSuperviseur &F);
void ValiderEtablissementVisite(TFenetreSuperviseur &F);
void DevaliderContratVisite(TFenetreSuperviseur &F);

// The tour's windows of one kind closed before the next step shows its own.
template<class TFenetre>
void FermerFenetres()
{
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (qobject_cast<TFenetre *>(fenetre))
            fenetre->close();
}

} // namespace VisiteSuperviseur
