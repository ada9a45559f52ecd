#pragma once

#include "base/EnumSet.h"
#include "documents/UtilitaireGed.h"
#include "reports/GenererEdition.h"

#include <QString>

#include <functional>
#include <memory>

class TDataSet;

// The report engine: turns a set of report kinds and one parameter object into one preview (or one
// CSV file per kind), the document-store filing hook set on the preview.
namespace TMoteurEditions {

enum TEdition {
    eGenerique,
    eTabChargesDetaille,
    eTabChargesGlobal,
    eTabchargesBordereau,
    eReducGeneraleDetaillee,
    eReducGeneraleGlobale,
    eRegistrePersonnel,
    eFicheIndiv,
    eVirements,
    eEtatExoAcreDetaillee,
    eEtatExoAcreGlobale,
    eExoADFDetaillee,
    eExoADFGlobale,
    eExoLODEOMDetaillee,
    eExoLODEOMGlobale,
    eExoZrrZrdZfuDetaillee,
    eExoZrrZrdZfuGlobale,
    eEtatPaiements,
    eCoutMoyenMainOeuvre,
    eFicheFiscale,
    eJournalSalaire,
};
inline constexpr int NbEditions = eJournalSalaire + 1;
using TEditions = TEnumSet<TEdition>;

enum TEditionCp { eCongesPayes, eCpValorises, eProvisionCp };
inline constexpr int NbEditionsCp = eProvisionCp + 1;
using TEditionsCp = TEnumSet<TEditionCp>;

using TFabriqueGenerateur = std::function<std::unique_ptr<TGenererEditionGen>()>;

// The display name of one kind and its member name.
QString NomEdition(TEdition Edition);
QString NomMembre(TEdition Edition);
QString NomEditionCp(TEditionCp Edition);

// "Aucune édition sélectionnée", the one kind's name, or "Editions Groupées".
QString EditionToString(TEditions Editions);
QString EditionToStringCp(TEditionsCp Editions);

// The generator of a kind; a kind without generator raises EQELException.
TFabriqueGenerateur GetClassEdition(TEdition Edition);
TFabriqueGenerateur GetClassEditionCp(TEditionCp Edition);
// Gives a kind its generator (the reports of the family register theirs).
void EnregistrerClasseEdition(TEdition Edition, TFabriqueGenerateur Fabrique);
void EnregistrerClasseEditionCp(TEditionCp Edition, TFabriqueGenerateur Fabrique);

// Runs the kinds of the set in increasing order: each previewed together, or exported as CSV. A kind
// with nothing to print is skipped; when none printed and one had nothing, ERienAImprimerException is
// raised. The registrations are cleared at the end in every case.
void GenererEditions(TEditions Editions, TParamsEdition &Params, const TClasseUtilitaireGed &ClasseGed,
                     const TBanqueEditions &Banques, TDataSet *KbmMemTable);
void GenererEditionsCp(TEditionsCp Editions, TParamsEditionCp &Params, const TClasseUtilitaireGed &ClasseGed,
                       const TBanqueEditions &Banques, TDataSet *KbmMemTable);
void GenererEdition(TEdition Edition, TParamsEdition &Params, const TClasseUtilitaireGed &ClasseGed,
                    const TBanqueEditions &Banques);

// The title the preview gets from the first report: the filing-plan code's document mask applied.
// Replaceable for tests; reads the mask of the parameters' bases by default.
using TTitreDocument = std::function<QString(TParamsEditionGen &Params, const QString &PlanClassCode,
                                             const QString &NomParDefaut)>;
TTitreDocument &TitreDocument();

} // namespace TMoteurEditions
