/*
 * Runs a set of selected reports: each one's generator is created by a factory, loaded with the
 * parameters, then either added to a common preview or exported to CSV. The payroll and paid-leave
 * reports have separate name and factory tables but share one template, Generer, for the run
 * itself. The factory tables and the title function are process-wide and can be replaced at run
 * time. Loaded reports live in the process-wide list of registrations, which has to last until the
 * preview closes and is emptied at the end of each run, failed or not.
 */
#include "reports/MoteurEditions.h"
#include "base/DateSerial.h"

#include "base/QELException.h"
#include "documents/MasqueDocument.h"
#include "reports/EditionCongesPayes.h"
#include "reports/EditionCoutMoyenMainOeuvre.h"
#include "reports/EditionCpValorise.h"
#include "reports/EditionEtatPaiements.h"
#include "reports/EditionExonerations.h"
#include "reports/EditionFiches.h"
#include "reports/EditionJournalSalaire.h"
#include "reports/EditionProvisionCp.h"
#include "reports/EditionRegistrePersonnel.h"
#include "reports/FormTabCharges.h"

#include <QDate>

#include <array>
#include <optional>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace TMoteurEditions {

namespace {

// Membre is the identifier quoted in error messages, Nom the text shown to the user.
struct TDefEdition
{
    const char16_t *Membre;
    const char16_t *Nom;
};

// Rows are found by the enum value, so their order must follow TEdition exactly. A value added to
// the enum needs its row at the same rank; with a row too few, the last entry would hold null
// pointers.
const TDefEdition Definitions[NbEditions] = {
    {u"eGenerique", u"Edition inconnue"},
    {u"eTabChargesDetaille", u"Tableau des Charges Détaillé"},
    {u"eTabChargesGlobal", u"Tableau des Charges Global"},
    {u"eTabchargesBordereau", u"Bordereau des Charges"},
    {u"eReducGeneraleDetaillee", u"Réduction Générale Détaillée"},
    {u"eReducGeneraleGlobale", u"Réduction Générale Globale"},
    {u"eRegistrePersonnel", u"Registre du Personnel"},
    {u"eFicheIndiv", u"Fiche Individuelle"},
    {u"eVirements", u"Virements"},
    {u"eEtatExoAcreDetaillee", u"État Exonération Acre Détaillée"},
    {u"eEtatExoAcreGlobale", u"État Exonération Acre Globale"},
    {u"eExoADFDetaillee", u"Exonération ADF Détaillée"},
    {u"eExoADFGlobale", u"Exonération ADF Globale"},
    {u"eExoLODEOMDetaillee", u"Exonération LODEOM Détaillée"},
    {u"eExoLODEOMGlobale", u"Exonération LODEOM Globale"},
    {u"eExoZrrZrdZfuDetaillee", u"Exonération ZRR/ZRD/ZFU Détaillée"},
    {u"eExoZrrZrdZfuGlobale", u"Exonération ZRR/ZRD/ZFU Globale"},
    {u"eEtatPaiements", u"Etat des Paiements"},
    {u"eCoutMoyenMainOeuvre", u"Coût Moyen Main d'Oeuvre"},
    {u"eFicheFiscale", u"Fiche Fiscale"},
    {u"eJournalSalaire", u"Journal Salaire"},
};

// The same rule of order applies here, against TEditionCp.
const TDefEdition DefinitionsCp[NbEditionsCp] = {
    {u"eCongesPayes", u"Jours de congés payés"},
    {u"eCpValorises", u"Valorisation des jours de congés payés"},
    {u"eProvisionCp", u"Provisions de congés payés"},
};

// Each call of the returned function builds a new generator, so no state passes from one run to
// the next through it.
template<class G>
TFabriqueGenerateur Fabrique()
{
    return [] { return std::make_unique<G>(); };
}

// Built once, on the first call, and returned by reference so that EnregistrerClasseEdition can
// replace an entry. eGenerique and eVirements get no factory here: their entries stay empty, and
// GetClassEdition raises for them unless one is registered.
std::array<TFabriqueGenerateur, NbEditions> &Classes()
{
    static std::array<TFabriqueGenerateur, NbEditions> classes = [] {
        std::array<TFabriqueGenerateur, NbEditions> c;
        c[eTabChargesDetaille] = Fabrique<TGenererEditionTabChargesDetaille>();
        c[eTabChargesGlobal] = Fabrique<TGenererEditionTabChargesGlobal>();
        c[eTabchargesBordereau] = Fabrique<TGenererEditionTabChargesBordereau>();
        c[eEtatPaiements] = Fabrique<TGenererEditionEtatPaiements>();
        c[eCoutMoyenMainOeuvre] = Fabrique<TGenererEditionCoutMoyenMainOeuvre>();
        c[eJournalSalaire] = Fabrique<TGenererEditionJournalSalaire>();
        c[eReducGeneraleDetaillee] = Fabrique<TGenererEditionReducGeneDetaillee>();
        c[eReducGeneraleGlobale] = Fabrique<TGenererEditionReducGeneGlobale>();
        c[eExoADFDetaillee] = Fabrique<TGenererEditionExoADFDetaillee>();
        c[eExoADFGlobale] = Fabrique<TGenererEditionExoADFGlobale>();
        c[eExoLODEOMDetaillee] = Fabrique<TGenererEditionExoLODEOMDetaillee>();
        c[eExoLODEOMGlobale] = Fabrique<TGenererEditionExoLODEOMGlobale>();
        c[eExoZrrZrdZfuDetaillee] = Fabrique<TGenererEditionExoZrrZrdZfuDetaillee>();
        c[eExoZrrZrdZfuGlobale] = Fabrique<TGenererEditionExoZrrZrdZfuGlobale>();
        c[eEtatExoAcreDetaillee] = Fabrique<TGenererEditionEtatExoAcreDetaillee>();
        c[eEtatExoAcreGlobale] = Fabrique<TGenererEditionEtatExoAcreGlobale>();
        c[eFicheIndiv] = Fabrique<TGenererEditionFicheIndividuelle>();
        c[eFicheFiscale] = Fabrique<TGenererEditionFicheFiscale>();
        c[eRegistrePersonnel] = Fabrique<TGenererEditionRegistreUniquePers>();
        return c;
    }();
    return classes;
}

std::array<TFabriqueGenerateur, NbEditionsCp> &ClassesCp()
{
    static std::array<TFabriqueGenerateur, NbEditionsCp> classes = [] {
        std::array<TFabriqueGenerateur, NbEditionsCp> c;
        c[eCongesPayes] = Fabrique<TGenererEditionCongesPayes>();
        c[eCpValorises] = Fabrique<TGenererEditionCpValorise>();
        c[eProvisionCp] = Fabrique<TGenererEditionProvisionCp>();
        return c;
    }();
    return classes;
}

// Gathers what a document-name mask may draw on: dossier code, period, the bases, and the labels
// of establishments, categories and services.
TParamsMasque ParamsMasque(const TParamsEditionGen &Params)
{
    TParamsMasque m;
    m.CodeDossier = Params.Infos().Dossier.Code;
    m.DateDebut = Params.PeriodeDeb();
    m.DateFin = Params.PeriodeFin();
    // Selections are held as ids while the mask takes labels, hence the translation. With elements
    // 1 "Nord" and 2 "Sud" and only 2 selected, Tous receives both labels and Choisis receives
    // "Sud".
    const auto remplir = [](const TParamsEditionGen::TElems &E, QStringList &Tous, QStringList &Choisis) {
        for (const auto &[id, libelle] : E.Elems())
            Tous << libelle;
        for (const QString &id : E.IdsSel())
            Choisis << E.Libelle(id);
    };
    remplir(Params.Etabs(), m.Etablissements, m.EtablissementsChoisis);
    remplir(Params.Categories(), m.Categories, m.CategoriesChoisies);
    remplir(Params.ServicesEquipes(), m.Services, m.ServicesChoisis);
    m.BaseSuperviseur = Params.BaseSuperviseur();
    m.BaseCommune = Params.BaseCPaie();
    return m;
}

// One report: loaded, then added to the preview or exported; the filing-plan code of the first one
// previewed.
void GenererUneEdition(TPrevisualisationEditions &Prev, const TFabriqueGenerateur &Classe, bool Premier,
                       TParamsEditionGen &Params, const TBanqueEditions &Banques, TDataSet *KbmMemTable,
                       QString &PlanClassCode)
{
    // Stays empty for an export and for any previewed report but the first.
    PlanClassCode.clear();
    // The generator dies at the end of this function. The preview does not need it: it keeps only
    // a title and a registration's class name, and the registration belongs to the process-wide
    // list.
    std::unique_ptr<TGenererEditionGen> generateur = Classe();
    generateur->Charger(&Params, Banques, KbmMemTable);
    if (Params.Format() == TParamsEditionGen::fApercuPourImpression) {
        generateur->AjouterEditionDansPrevisu(Prev);
        if (Premier) {
            PlanClassCode = generateur->GetPlanClassCode();
            // The title of the whole preview comes from this first report, even when others
            // follow.
            Prev.TitreEtat = TitreDocument()(Params, PlanClassCode, generateur->GetNom());
        }
    } else {
        // Every format other than the preview ends here, one file per report.
        generateur->ExporterCSV();
    }
}

// Common run for both families: Nb bounds the enum and Classe turns a value into its factory.
// Reports come out in enum order, whatever the order in which they were selected.
template<class E>
void Generer(TEnumSet<E> Editions, int Nb, const std::function<TFabriqueGenerateur(int)> &Classe,
             TParamsEditionGen &Params, const TClasseUtilitaireGed &ClasseGed, const TBanqueEditions &Banques,
             TDataSet *KbmMemTable)
{
    TPrevisualisationEditions prev;
    // Empties both the preview's list and the registrations it refers to by name. It must not run
    // before Previsualiser returns, since the pages are fetched through those registrations.
    const auto nettoyer = [&] {
        prev.ViderListeEtats();
        ListeIntegrationQR::Vider();
    };
    try {
        QString planClassCode;
        bool unFait = false;
        bool rien = false;
        QString cause; // what the first empty report lacks
        for (int e = 0; e < Nb; ++e) {
            if (!Editions.Contains(static_cast<E>(e)))
                continue;
            // A report with nothing to print does not stop the others; any other exception leaves
            // the loop and abandons the run.
            try {
                QString code;
                // "First" means the first that succeeds: if report 1 is empty and report 2 loads,
                // report 2 supplies the title and the filing code.
                GenererUneEdition(prev, Classe(e), !unFait, Params, Banques, KbmMemTable, code);
                if (!unFait)
                    planClassCode = code;
                unFait = true;
            } catch (const ERienAImprimerException &e) {
                if (!rien)
                    cause = e.Message();
                rien = true;
            }
        }
        // Raised only when no report succeeded, with the message of the first empty one. If at
        // least one succeeded, the empty ones are passed over without a message. An empty
        // selection sets neither flag and does not raise.
        if (!unFait && rien)
            throw ERienAImprimerException(cause);
        // Declared outside the block below because the preview's callback keeps a bare pointer to
        // it: it has to live until Previsualiser returns.
        std::unique_ptr<TUtilitaireGed> ged;
        if (ClasseGed) {
            // The filing period is the month in which the report's period starts: March to May
            // 2024 gives "202403".
            const QString periode = ToQDate(Params.PeriodeDeb()).toString(u"yyyyMM"_s);
            QString *titre = &prev.TitreEtat;
            // The title is handed over as a function reading through a pointer, so a change made
            // to prev.TitreEtat after this point is still seen when a document is filed.
            ged = ClasseGed([titre] { return *titre; }, Params.Infos().Dossier.Code, planClassCode, periode,
                            QString());
            TUtilitaireGed *g = ged.get();
            prev.SurAppelGED = [g](const QString &Fichier, TChoixUtilImpression Choix, bool Certifie) {
                g->SurAppelGEDEdition(Fichier, Choix, Certifie, true);
            };
        }
        // In the other formats the files were already written inside the loop, and nothing is left
        // to show.
        if (Params.Format() == TParamsEditionGen::fApercuPourImpression) {
            prev.Zoom = 120;
            prev.Previsualiser();
        }
    } catch (...) {
        // Without this, registrations loaded before the failure would remain in the process-wide
        // list for the next run. The exception then goes on to the caller unchanged.
        nettoyer();
        throw;
    }
    nettoyer();
}

} // namespace

// The index is not checked: Edition must be a real report value, below NbEditions. The same holds
// for NomMembre and NomEditionCp.
QString NomEdition(TEdition Edition)
{
    return QString::fromUtf16(Definitions[Edition].Nom);
}

QString NomMembre(TEdition Edition)
{
    return QString::fromUtf16(Definitions[Edition].Membre);
}

QString NomEditionCp(TEditionCp Edition)
{
    return QString::fromUtf16(DefinitionsCp[Edition].Nom);
}

// seule ends up holding the last value found, which is used only when it is the sole one. A set of
// just eVirements gives "Virements"; adding eFicheIndiv to it gives "Editions Groupées".
QString EditionToString(TEditions Editions)
{
    int nb = 0;
    int seule = 0;
    for (int e = 0; e < NbEditions; ++e)
        if (Editions.Contains(TEdition(e))) {
            ++nb;
            seule = e;
        }
    if (nb == 0)
        return u"Aucune édition sélectionnée"_s;
    if (nb > 1)
        return u"Editions Groupées"_s;
    return NomEdition(TEdition(seule));
}

QString EditionToStringCp(TEditionsCp Editions)
{
    int nb = 0;
    int seule = 0;
    for (int e = 0; e < NbEditionsCp; ++e)
        if (Editions.Contains(TEditionCp(e))) {
            ++nb;
            seule = e;
        }
    return nb == 1 ? NomEditionCp(TEditionCp(seule)) : u"Aucune édition sélectionnée"_s;
}

// The factory is returned by value, so a later registration does not alter one already obtained.
TFabriqueGenerateur GetClassEdition(TEdition Edition)
{
    const TFabriqueGenerateur &f = Classes()[Edition];
    if (!f)
        throw EQELException(u"TMoteurEditions.GetClassEdition()"_s,
                            u"L'édition "_s + NomMembre(Edition) + u" n'a pas de classe associée !"_s);
    return f;
}

TFabriqueGenerateur GetClassEditionCp(TEditionCp Edition)
{
    const TFabriqueGenerateur &f = ClassesCp()[Edition];
    if (!f)
        throw EQELException(u"TMoteurEditions.GetClassEdition()"_s,
                            u"L'édition "_s + QString::fromUtf16(DefinitionsCp[Edition].Membre) +
                                u" n'a pas de classe associée !"_s);
    return f;
}

// Takes effect for the whole process, from the next GetClassEdition on. Registering an empty
// function makes that call raise for this report.
void EnregistrerClasseEdition(TEdition Edition, TFabriqueGenerateur Fabrique)
{
    Classes()[Edition] = std::move(Fabrique);
}

void EnregistrerClasseEditionCp(TEditionCp Edition, TFabriqueGenerateur Fabrique)
{
    ClassesCp()[Edition] = std::move(Fabrique);
}

void GenererEditions(TEditions Editions, TParamsEdition &Params, const TClasseUtilitaireGed &ClasseGed,
                     const TBanqueEditions &Banques, TDataSet *KbmMemTable)
{
    // The factory is looked up when the loop reaches each selected report, so one without a class
    // raises only after those before it were loaded or exported.
    Generer(
        Editions, NbEditions, [](int e) { return GetClassEdition(TEdition(e)); }, Params, ClasseGed, Banques,
        KbmMemTable);
}

void GenererEditionsCp(TEditionsCp Editions, TParamsEditionCp &Params, const TClasseUtilitaireGed &ClasseGed,
                       const TBanqueEditions &Banques, TDataSet *KbmMemTable)
{
    Generer(
        Editions, NbEditionsCp, [](int e) { return GetClassEditionCp(TEditionCp(e)); }, Params, ClasseGed,
        Banques, KbmMemTable);
}

// A set of one takes the same path as a group, so a report with nothing to print raises
// ERienAImprimerException with its own message. No ready table is passed on.
void GenererEdition(TEdition Edition, TParamsEdition &Params, const TClasseUtilitaireGed &ClasseGed,
                    const TBanqueEditions &Banques)
{
    GenererEditions(TEditions{Edition}, Params, ClasseGed, Banques, nullptr);
}

// Returned by reference so that the function can be replaced; GenererUneEdition calls whichever is
// current. The default one applies the document mask for the filing-plan code and also passes the
// report's name to it.
TTitreDocument &TitreDocument()
{
    static TTitreDocument titre = [](TParamsEditionGen &Params, const QString &PlanClassCode,
                                     const QString &NomParDefaut) {
        TMasqueDocument masque(ParamsMasque(Params));
        return masque.AppliquerMasque(PlanClassCode, NomParDefaut, false);
    };
    return titre;
}

} // namespace TMoteurEditions
