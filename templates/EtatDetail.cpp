// The banded run: page header and footer on every page, detail lines, nested break groups, child
// bands, running totals, the filler band and the closing text.
#include "base/QELLog.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "templates/ChampDynamique.h"
#include "templates/ImpressionMQT.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

// Prints a banded template over its data set, page by page. Executer goes through the break
// groups, or straight through the detail lines when there are none, then prints the closing text
// and finishes the last page. The bands of the flow go through ImprimerBandeAvecSaut, which
// changes page when needed and moves FPosY, the top of the next band. The data set is read forward
// from where it stands and is not rewound here.
class TImpressionEtatDetail
{
public:
    explicit TImpressionEtatDetail(TImpressionMQT &Moteur)
        : M(Moteur)
        , FDonnees(*Moteur.VerifierSourceDeDonnees())
    {
        TListeBandes &bandes = M.FBandes;
        // Positions in the band list start at 1. A header counts only as the first band, a footer
        // only as the last of at least two.
        if (bandes.NbComposants() > 0 && bandes.LComposant(1)->TypeBande() == TTypeBande::tbHautDePage)
            FEntete = bandes.LComposant(1);
        const int derniere = bandes.NbComposants();
        if (derniere > 1 && bandes.LComposant(derniere)->TypeBande() == TTypeBande::tbBasDePage)
            FPied = bandes.LComposant(derniere);
        FHauteurPage = M.HauteurPageOrg();
    }

    void Executer()
    {
        FPosY = 0;
        if (M.FListeRuptures.NbComposants() > 0) {
            // Runs once even on an empty data set, so the outer group's start and end bands are
            // still sent to print; the plain detail loop prints nothing then.
            do
                ImprimerRupture(1);
            while (!FDonnees.Eof());
        } else {
            ImprimerDetails();
        }
        if (!M.Header.FichierCom.isEmpty())
            ImprimerCommentaires();
        // The last page is not left through a page break, so its filler and footer are printed
        // here.
        CompleterPage();
        if (FPied)
            M.ImprimerBande(FHauteurPage - FPied->Height, FPied, false, &FDonnees);
        M.ImprimerTampons();
    }

private:
    int HauteurPied() const { return FPied ? FPied->Height : 0; }

    void ImprimerBandeAvecSaut(TCBande *Bande)
    {
        // With a page of 1078, a footer of 50 and FPosY at 1000, a band of 28 still fits and one
        // of 29 does not. The sum is made in 64 bits so that it cannot overflow.
        const bool tient = qint64(HauteurPied()) + FPosY + Bande->Height <= FHauteurPage;
        const TDestinationImpression d = M.DestImp;
        const bool ecran = d == TDestinationImpression::diNeant ||
                           d == TDestinationImpression::diImprimante ||
                           d == TDestinationImpression::diPrevu || d == TDestinationImpression::diEMF;
        const int ecart = ecran && Bande->Brush.Color != clWhite ? 1 : 0;
        // FPosY at 0 means a page not begun, which still needs its header. A page being left gets
        // its footer and filler before PageSuivante.
        if (FPosY == 0 || !tient) {
            if (FPosY > 0 && FPied)
                M.ImprimerBande(FHauteurPage - FPied->Height, FPied, false, &FDonnees);
            if (!tient) {
                CompleterPage();
                M.PageSuivante(true);
            }
            const bool entete = FEntete && M.ImprimerBande(0, FEntete, false, &FDonnees);
            FPosY = entete ? FEntete->Height + ecart : 0;
        }
        const bool imprimee = M.ImprimerBande(FPosY, Bande, true, &FDonnees);
        if (M.BarreDeProgression &&
            (Bande->TypeBande() == TTypeBande::tbDetail ||
             (Bande->TypeBande() == TTypeBande::tbDebutRupture && static_cast<TCRupture *>(Bande)->Lecture)))
            M.BarreDeProgression->StepUp();
        if (imprimee && Bande->TypeBande() == TTypeBande::tbDetail)
            CumulerCalculs(Bande);
        if (imprimee)
            FPosY += Bande->Height + ecart;
        // A child band stands just after its parent in the list. The recursion prints a chain of
        // children in order, even when the parent itself was not printed.
        const int position = M.FBandes.RechercherComposant(Bande);
        if (position > 0 && position < M.FBandes.NbComposants()) {
            TCBande *suivante = M.FBandes.LComposant(position + 1);
            if (suivante->TypeBande() == TTypeBande::tbEnfant)
                ImprimerBandeAvecSaut(suivante);
        }
    }

    // The totals add the details they were printed under; each goes back to 0 once printed.
    void CumulerCalculs(TCBande *Detail)
    {
        for (TCComposant *composant : M.FComposantsVivants.Elements()) {
            auto *calcul = dynamic_cast<TCCalcul *>(composant);
            if (!calcul || calcul->TypeCalcul == tcAucun)
                continue;
            calcul->ListeComposants = &Detail->ComposantsEnfants();
            calcul->Calculer(true);
        }
    }

    // Brings FPosY to the top of the footer: with 1078, 50 and FPosY at 1000, the filler is 28
    // high and FPosY ends at 1028. Already past that point, nothing is drawn and FPosY moves back.
    void CompleterPage()
    {
        const int reste = FHauteurPage - HauteurPied() - FPosY;
        TCBande &remplissage = *M.FDPDt;
        remplissage.Top = 0;
        remplissage.Height = reste;
        if (reste > 0)
            M.ImprimerBande(FPosY, &remplissage, false, &FDonnees);
        FPosY += reste;
    }

    // Joins the values of levels 1 to Niveau, so a change at an outer level also closes the inner
    // groups. Start and end bands stand in pairs: level 2 uses positions 3 and 4.
    QString CleRupture(int Niveau)
    {
        QStringList valeurs;
        for (int k = 1; k <= Niveau; ++k) {
            const auto *debut = static_cast<TCRupture *>(M.FListeRuptures.LComposant(2 * k - 1));
            valeurs << (debut->Champ.trimmed().isEmpty() ? QString()
                                                         : FDonnees.FieldByName(debut->Champ)->AsString());
        }
        return valeurs.join(u'\t');
    }

    void ImprimerRupture(int Niveau)
    {
        auto *debut = static_cast<TCRupture *>(M.FListeRuptures.LComposant(2 * Niveau - 1));
        TCBande *fin = M.FListeRuptures.LComposant(2 * Niveau);
        const QString cle = CleRupture(Niveau);
        // Once the page is filled, the start band no longer fits and ImprimerBandeAvecSaut opens
        // the new page. The first record is exempt, or the run would begin with an empty page.
        if (!FDonnees.Bof() && !debut->Masquer && debut->NouvellePage)
            CompleterPage();
        ImprimerBandeAvecSaut(debut);
        if (debut->Lecture && !FDonnees.Eof())
            FDonnees.Next();
        const bool interieur = 2 * Niveau == M.FListeRuptures.NbComposants();
        while (!FDonnees.Eof() && CleRupture(Niveau) == cle) {
            if (interieur) {
                ImprimerBandeAvecSaut(M.FBandes.LComposant(M.FDetail));
                FDonnees.Next();
            } else {
                ImprimerRupture(Niveau + 1);
            }
        }
        // The data set already stands on the first record after the group, or at its end, when
        // this band prints.
        ImprimerBandeAvecSaut(fin);
    }

    void ImprimerDetails()
    {
        TCBande *detail = M.FBandes.LComposant(M.FDetail);
        while (!FDonnees.Eof()) {
            ImprimerBandeAvecSaut(detail);
            FDonnees.Next();
        }
    }

    void ImprimerCommentaires()
    {
        TCBande *detail = M.FBandes.LComposant(M.FDetail);
        auto bande = std::make_unique<TCBande>();
        bande->SetTypeBande(TTypeBande::tbComplementaire);
        bande->ImpressionMQT = &M;
        bande->SetColor(detail->Color);
        auto zone = std::make_unique<TCCommentaire>();
        zone->ImpressionMQT = &M;
        zone->DossierModele = QFileInfo(M.FichierSource()).absolutePath();
        zone->Chemin = M.Header.CheminCom;
        zone->Fichier = M.Header.FichierCom;
        zone->SetContour(0);
        zone->SurCodeCommentaire = M.SurEvaluerCommentaires;
        zone->Donnees = &FDonnees;
        // Loading replaces the text's codes, so the folders, the evaluator and the data source
        // must be set before it.
        zone->ChargerFichierRTF();
        bande->ComposantsEnfants().Ajoute(zone.get());
        zone->SetBandeMere(bande.get());
        const int hauteurEntete = FEntete ? FEntete->Height : 0;
        int precedente = -1;
        do {
            int h = FHauteurPage - HauteurPied() - FPosY;
            // Less than an eighth of the page (134 of 1078) is not worth starting in. With a
            // header of 100 and a footer of 50, h becomes 928, which cannot fit at FPosY 950, so
            // the band moves to a new page.
            const bool pageEntiere = h < FHauteurPage / 8;
            if (pageEntiere)
                h = FHauteurPage - hauteurEntete - HauteurPied();
            bande->Left = detail->Left;
            bande->Width = detail->Width;
            bande->Top = 0;
            bande->Height = h;
            zone->SetBoundsRect(bande->BoundsRect());
            ImprimerBandeAvecSaut(bande.get());
            // A text that no longer advances on a whole page would never end.
            if (zone->LgnDebut > 0 && zone->LgnDebut == precedente) {
                QELLog::Signaler(u"Texte de fin \"%1\" interrompu : il n'avance plus"_s.arg(zone->Fichier));
                break;
            }
            precedente = zone->LgnDebut;
        } while (zone->LgnDebut > 0);
        // The zone is owned by this method and destroyed before the band, so the band must let go
        // of it first.
        bande->ComposantsEnfants().ToutEffacer();
    }

    TImpressionMQT &M;
    TDataSet &FDonnees;
    TCBande *FEntete = nullptr;
    TCBande *FPied = nullptr;
    int FHauteurPage = 1078;
    int FPosY = 0;
};

void TImpressionMQT::ImprimerEtatDetail()
{
    if (DestImp == TDestinationImpression::diFenModif)
        throw EMoteurImpression(
            TCodeErreur::ceAutreErreur,
            u"Impossible de transférer un état de détail sur une fenêtre de modification !"_s);
    TImpressionEtatDetail(*this).Executer();
}
