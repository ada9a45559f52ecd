/*
 * Files a produced document in the document store. The base object keeps the dossier, plan code,
 * period and criteria from construction, then picks the document name and calls automatic or
 * manual filing. Automatic filing turns the plan code into a node through the supervisor base and
 * falls back to manual filing when there is none. Both ways refuse an empty id with an exception
 * and return the store's id. A separate, simpler class files under a node the caller already knows
 * and leaves checking the id to that caller.
 */
#include "documents/UtilitaireGed.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "core/QELPaieDatabase.h"
#include "documents/ClientGed.h"
#include "documents/RequeteDocuments.h"

using namespace Qt::StringLiterals;

namespace {

const QString Origine = u"PAIE"_s;
const QString MessageEnvoi = u"L'envoi manuel du fichier dans la GED à bien été effectué."_s;

// A filing that gave no id filed nothing (the store is not signed in): said, never shown as done.
void ExigerIdentifiant(const QString &Id, const QString &Nom)
{
    // Only an empty id raises. An id of "0" passes here, and the callers then return it without
    // showing the success message.
    if (Id.isEmpty())
        throw Exception(
            u"Le document \"%1\" n'a pas été envoyé dans la GED : la GED n'est pas connectée."_s.arg(Nom));
}

} // namespace

// The name function is stored, not called: the dialog is asked at filing time, so the name is the
// one it holds then. Whatever the function captures must still be alive at that moment.
TUtilitaireGed::TUtilitaireGed(TNomDialogue NomDialogue, const QString &CodeDossier,
                               const QString &PlanClassement, const QString &Periode, const QString &Criteres)
    : FNomDialogue(std::move(NomDialogue))
    , FCodeDossier(CodeDossier)
    , FPlanClassement(PlanClassement)
    , FPeriode(Periode)
    , FCriteres(Criteres)
{}

void TUtilitaireGed::SurAppelGEDEdition(const QString &Fichier, TChoixUtilImpression Choix,
                                        bool FichierCertifie, bool AfficherMessage)
{
    // The empty name makes the other overload take the dialog's name.
    SurAppelGEDEdition(Fichier, Choix, FichierCertifie, QString(), AfficherMessage);
}

void TUtilitaireGed::SurAppelGEDEdition(const QString &Fichier, TChoixUtilImpression Choix, bool,
                                        const QString &NomDocument, bool AfficherMessage)
{
    // The dialog is asked only when the given name is blank and a name function exists; without
    // one, the blank name goes on unchanged. Trimming serves the test alone, so a name with outer
    // spaces is filed with them.
    const QString nom = NomDocument.trimmed().isEmpty() && FNomDialogue ? FNomDialogue() : NomDocument;
    // One call files at most once, and does nothing when neither store option is chosen. The
    // period is cut to its first six characters: "20240315" becomes "202403".
    if (Choix.Contains(cuiGEDAuto))
        ClasserAuto(FCodeDossier, Fichier, FPlanClassement, nom, Origine, FPeriode.left(6), FCriteres,
                    AfficherMessage);
    else if (Choix.Contains(cuiGEDManuelle))
        ClasserManuel(FCodeDossier, Fichier, FPlanClassement, nom, Origine, FPeriode.left(6), FCriteres,
                      AfficherMessage);
}

// The store and the supervisor base are kept as references, so both must outlive this object.
TAppelGedEdition::TAppelGedEdition(IClientGed &Ged, TQELPaieDatabase &BaseSuperviseur,
                                   TNomDialogue NomDialogue, const QString &CodeDossier,
                                   const QString &PlanClassement, const QString &Periode,
                                   const QString &Criteres)
    : TUtilitaireGed(std::move(NomDialogue), CodeDossier, PlanClassement, Periode, Criteres)
    , FGed(Ged)
    , FBaseSuperviseur(BaseSuperviseur)
{}

qint64 TAppelGedEdition::NoeudPlanClassement(TQELPaieDatabase &BaseSuperviseur, const QString &PlanClassement)
{
    return RequeteDocuments::NoeudPlanClassement(BaseSuperviseur.Base(), PlanClassement);
}

QString TAppelGedEdition::ClasserManuel(const QString &CodeDossier, const QString &CheminFichier,
                                        const QString &, const QString &Nom, const QString &,
                                        const QString &Periode, const QString &Criteres, bool AfficherMessage)
{
    // Origine is the constant above here, because the parameter in that position has no name; the
    // caller's origin has no effect. The period is cut again for callers that come here directly
    // with a longer one.
    const QString id =
        FGed.AjouterDocumentManuel(CodeDossier, CheminFichier, Nom, Origine, Periode.left(6), Criteres);
    ExigerIdentifiant(id, Nom);
    if (id != u"0"_s && AfficherMessage)
        Hooks::MessageOK(MessageEnvoi, mtInformation);
    return id;
}

QString TAppelGedEdition::ClasserAuto(const QString &CodeDossier, const QString &CheminFichier,
                                      const QString &PlanDeClassement, const QString &Nom, const QString &,
                                      const QString &Periode, const QString &Criteres, bool AfficherMessage)
{
    // The node is read from the base at each filing, so a change in the cabinet's plan counts from
    // the next document.
    const qint64 noeud = NoeudPlanClassement(FBaseSuperviseur, PlanDeClassement);
    // Without a node for the function in the cabinet's plan, the user chooses the place; the manual
    // filing tells its own success, once.
    if (noeud == -1)
        return ClasserManuel(CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres,
                             AfficherMessage);
    // The store takes the node as decimal text, so 1234 is sent as "1234".
    const QString id = FGed.FichierDansGED(CodeDossier, CheminFichier, QString::number(noeud), Nom, Origine,
                                           Periode.left(6), Criteres);
    ExigerIdentifiant(id, Nom);
    if (id != u"0"_s && AfficherMessage)
        Hooks::MessageOK(MessageEnvoi, mtInformation);
    return id;
}

QString TAppelGedEdition::AjouterDocumentManuelTest(const QString &CodeDossier, const QString &CheminFichier,
                                                    const QString &PlanDeClassement, const QString &Nom,
                                                    const QString &Origine_, const QString &Periode,
                                                    const QString &Criteres)
{
    // This takes the automatic way first and reaches manual filing only when the plan has no node.
    // The success message is always requested.
    return ClasserAuto(CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine_, Periode, Criteres, true);
}

QString TClassementGEDEdition::ClasserFichierDansGED(const QString &CodeDossier, const QString &CheminFichier,
                                                     const QString &ArbogedId, const QString &DocNom,
                                                     const QString &Origine_, const QString &Exercice,
                                                     const QString &Criteres, int, double, bool)
{
    // The comparison is on text: "-1" is what a missing node becomes once written as a string.
    if (ArbogedId == u"-1"_s)
        return {};
    // Here the caller's origin is passed on, and an empty id raises nothing. An empty result can
    // therefore mean either no node or no id from the store.
    return FGed.FichierDansGED(CodeDossier, CheminFichier, ArbogedId, DocNom, Origine_, Exercice.left(6),
                               Criteres);
}
