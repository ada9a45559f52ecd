/*
 * Shows one contract of a declaration and stores what is typed, driven by a table whose rows tie a
 * control to a property of the contract. The constructor builds the controls from the rows,
 * ChargerFrame takes a contract and decides by the declaration's nature and phase which tabs show,
 * and Valider reads the controls back through the same rows. A field's value stays in its control
 * until Valider, which gathers the table's values before it writes them inside a transaction.
 * ChargerFrame has to come first, since the other methods work on the contract, cache and DSN it
 * sets. Rows of the list tabs go through adapters, which Valider skips when inactive.
 */
#include "dsn/cadres/FrameContrat.h"

#include "base/Exception.h"
#include "dsn/cache/FonctionsDsn.h"
#include "dsn/cadres/ControlesCadre.h"
#include "dsn/cadres/FormGestionLieuxTravail.h"
#include "dsn/cadres/FrameModifContratDsn.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/Employeur.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditDate.h"
#include "ui/grids/EditMonnaie.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ControlesCadre;

// The kinds of controls of the contract's fields.
enum TGenreChamp {
    // A kind picks the widget class in the constructor, and ChargerChamps and Valider cast to that
    // class with static_cast, unchecked. The three switches must therefore agree: a new kind needs
    // its case in each, and a changed widget class must be changed in all of them.
    gcTexte,
    gcDate,
    gcChoix,     // code edit with chooser
    gcListe,     // list without empty item
    gcListeVide, // list with an empty first item
    // An amount with cents. A property without value reads as 0 here, where gcMontantVide keeps
    // the difference between 0 and none.
    gcMontant,
    gcMontant4,    // four decimals
    gcEntier,      // amount edit without decimals, an integer property
    gcLieu,        // a workplace of the dossier
    gcCoche,       // a check box with its own caption, no label
    gcMontantVide, // an amount that may hold none, shown empty then
};

// One row of the Champs table: where the control sits, how it is captioned, which property it
// edits and how its value is converted. The order of the rows is the order in which the groups and
// their fields are created, so moving a row moves the field on screen.
struct TFrameContrat::TChamp
{
    // Key of the tab in the constructor's "onglets" map. Only the first row of a group uses it,
    // because the group box is made once and later rows join it wherever it is.
    const char16_t *Onglet;
    // Object name of the group box and key of its title in "titres". Rows with the same name share
    // one box and one grid.
    const char16_t *Groupe;
    // Object name given to the control. Controle() finds it again by this name, so it has to be
    // unique in the frame, and a rename must also reach the places that ask for the name in plain
    // text.
    const char16_t *Controle;
    // Null for the check box row only, since that control carries its caption itself.
    const char16_t *Label;
    const char16_t *Texte;
    // Name by which the entity class finds the property to read and write. Valider also uses it as
    // the key of its map of values, so two rows with the same property would leave only the value
    // of the later one.
    const char16_t *Propriete;
    // The rubric whose values fill the control. Rows of the kinds gcChoix, gcListe and gcListeVide
    // each need one, as ChargerChamps loads their list from it; rows of other kinds may leave it
    // null.
    const char16_t *Rubrique;
    TGenreChamp Genre;
    // Greatest number of characters, for text and amount controls. On an amount, 0 leaves the
    // control's own limit in place.
    int Longueur = 0;
    bool Phase3 = false; // lists of phase 3 at least
};

namespace {

using TChamp = TFrameContrat::TChamp;

// Where the rubric-to-control table names a control otherwise than the contract's own layout, the
// table's name is used, so that a control result finds it.
const TChamp Champs[] = {
    // Signalétique.
    {u"S", u"GroupBoxSignal", u"EditNumContrat", u"LabelNumContrat", u"Numéro du contrat", u"Numero",
     u"S21.G00.40.009", gcTexte, 20},
    {u"S", u"GroupBoxSignal", u"EditDateDebut", u"LabelDateDeb", u"Date de début", u"DateDeb",
     u"S21.G00.40.001", gcDate},
    {u"S", u"GroupBoxSignal", u"EditDateFinPrev", u"LabelDatePrevision", u"Date de fin prévisionnelle",
     u"DateFinPrev", u"S21.G00.40.010", gcDate},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeNatureContrat", u"LabelNatureContrat", u"Nature du contrat",
     u"Nature", u"S21.G00.40.007", gcChoix},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeMotifRecours", u"LabelMotifRecours", u"Motif de recours",
     u"MotifRecours", u"S21.G00.40.021", gcChoix},
    {u"S", u"GroupBoxSignal", u"EditEmploi", u"LabelEmploi", u"Emploi", u"Emploi", u"S21.G00.40.006", gcTexte,
     120},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeCodeConvColl", u"LabelCodeConvColl",
     u"Code convention collective applicable", u"ConvColl", u"S21.G00.40.017", gcChoix},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeStatutSalarie", u"LabelStatutSalarie",
     u"Statut du salarié (conventionnel)", u"StatutConv", u"S21.G00.40.002", gcChoix},
    {u"S", u"GroupBoxSignal", u"ComboBoxStatutRetraite", u"LabelStatutRetraite",
     u"Code statut catégoriel retraite\ncomplémentaire obligatoire", u"StatutAgirc", u"S21.G00.40.003",
     gcListe},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListePCS", u"LabelPCS",
     u"Profession et catégorie\nsocioprofessionnelle (PCS-ESE)", u"Pcs", u"S21.G00.40.004", gcChoix},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeFpPCS", u"LabelCpltPCS", u"Complément du PCS", u"ComplPcs",
     u"S21.G00.40.005", gcChoix},
    {u"S", u"GroupBoxSignal", u"ComboBoxModaliteExercice", u"LabelModaliteExercice",
     u"Modalité d'exercice du temps de\ntravail", u"Modalite", u"S21.G00.40.014", gcListe},
    {u"S", u"GroupBoxSignal", u"ComboBoxCodeEmploisMult", u"LabelCodeEmploisMult", u"Code emplois multiples",
     u"EmploiMulti", u"S21.G00.40.036", gcListe, 0, true},
    {u"S", u"GroupBoxSignal", u"ComboBoxCodeEmployeursMult", u"LabelCodeEmployeursMult",
     u"Code employeurs multiples", u"EmployeurMulti", u"S21.G00.40.037", gcListe, 0, true},
    {u"S", u"GroupBoxSignal", u"ComboBoxUniteMesure", u"LabelUniteMesure",
     u"Unité de mesure de la quotité de\ntravail", u"UniteTpsTvl", u"S21.G00.40.011", gcListe},
    {u"S", u"GroupBoxSignal", u"EditMonnaieQuotite", u"LabelQuotiteTravail", u"Quotité de travail du contrat",
     u"TpsTvl", u"S21.G00.40.013", gcMontant, 7},
    {u"S", u"GroupBoxSignal", u"EditMonnaieQuotiteRef", u"LabelQuotiteTravailRef",
     u"Quotité de travail de référence de l'entreprise", u"TpsTvlRef", u"S21.G00.40.012", gcMontant, 7},
    {u"S", u"GroupBoxSignal", u"EditMonnaieTauxForfaitaire", u"LabelTauxForfaitaire",
     u"Taux de déduction forfaitaire spécifique", u"DedForfait", u"S21.G00.40.023", gcMontant4, 6},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeCaisseCP", u"LabelCodeCaisseCP",
     u"Code caisse professionnelle CP", u"CaisseCp", u"S21.G00.40.022", gcChoix},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeGenreNavigation", u"LabelGenreNavigation",
     u"Genre de navigation", u"GenreNavigation", u"S21.G00.40.067", gcChoix},
    {u"S", u"GroupBoxSignal", u"EditIegNiveauRemuneration", u"LabelIegNiveauRemuneration",
     u"Niveau de rémunération IEG", u"IegNiveauRemuneration", nullptr, gcTexte, 3},
    {u"S", u"GroupBoxSignal", u"EditIegCoeffHierarchique", u"LabelIegCoeffHierarchique",
     u"Coefficient hiérarchique IEG", u"IegCoeffHierarchique", nullptr, gcTexte, 8},
    {u"S", u"GroupBoxSignal", u"EditMonnaieIegTxServiceActif", u"LabelIegTxServiceActif",
     u"Taux de service actif IEG", u"IegTxServiceActif", nullptr, gcMontant, 6},
    {u"S", u"GroupBoxSignal", u"EditMonnaieIegEchelon", u"LabelIegEchelon", u"Echelon IEG", u"IegEchelon",
     nullptr, gcEntier, 2},
    {u"S", u"GroupBoxSignal", u"ComboBoxComplDispoPolitPub", u"LabelComplDispoPolitPub",
     u"Complément de dispositif de politique publique", u"ComplDispoPolitPub", u"S21.G00.40.073",
     gcListeVide},
    {u"S", u"GroupBoxSignal", u"EditMonnaieCatClassementFinale", u"LabelCatClassementFinale",
     u"Catégorie de classement finale", u"CatClassementFinale", nullptr, gcEntier, 2},
    {u"S", u"GroupBoxSignal", u"ComboBoxCollegeCnieg", u"LabelCollegeCnieg", u"Collège CNIEG",
     u"CollegeCnieg", u"S21.G00.40.077", gcListeVide},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeFinesseGeo", u"LabelFinessGeo", u"FINESS géographique",
     u"FinessGeo", u"S21.G00.40.081", gcChoix},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeMotifExlus", u"LabelMotifExclusion",
     u"Motif d'exclusion DSN", u"MotifExcDsn", u"S21.G00.40.025", gcChoix},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeDispoExterne", u"LabelDispoExtIndividuEtab",
     u"Cas de mise à disposition externe d’un individu de l’établissement", u"DispoExtIndividuEtab",
     u"S21.G00.40.074", gcChoix},
    {u"S", u"GroupBoxSignal", u"EditDateFin", u"LabelDateFin", u"Date de fin", u"DateFin", nullptr, gcDate},
    {u"S", u"GroupBoxSignal", u"ComboBoxEtabUtil", u"LabelSIRETUtil", u"Etablissement utilisateur",
     u"EtablissementUtilId", nullptr, gcLieu},
    {u"S", u"GroupBoxSignal", u"ComboBoxLieuTvl", u"LabelLieuTvl", u"Lieu de travail", u"LieuTravailId",
     nullptr, gcLieu},
    {u"S", u"GroupBoxSignal", u"EditDispositifPolitique", u"LabelDispositifPolitique",
     u"Dispositif de politique publique", u"Intitule", u"S21.G00.40.008", gcChoix},
    {u"S", u"GroupBoxSignal", u"ComboBoxStatutEtranger", u"LabelStatutEtranger",
     u"Travailleur à l'étranger au sens du\ncode de la Sécurité Sociale", u"StatutEtr", u"S21.G00.40.024",
     gcListe},
    {u"S", u"GroupBoxSignal", u"EditPositionConv", u"LabelPositionConv", u"Positionnement conventionnel",
     u"PositionCc", nullptr, gcTexte, 100},
    {u"S", u"GroupBoxSignal", u"ComboBoxRemPourboire", u"LabelRemPourboire", u"Rémunération au pourboire",
     u"Pourboire", u"S21.G00.40.045", gcListeVide, 0, true},
    {u"S", u"GroupBoxSignal", u"EditAPECITA", u"LabelAPECITA", u"Code statut catégoriel APECITA",
     u"StatutApecita", u"S21.G00.40.042", gcListeVide, 0, true},
    {u"S", u"GroupBoxSignal", u"EditMonnaieTxTvlTpsPart", u"LabelTxTvlTpsPart",
     u"Taux de travail à temps partiel", u"TxTvlTpsPart", nullptr, gcMontant, 5},
    {u"S", u"GroupBoxSignal", u"QELEditChoixListeStatutBoeth", u"LabelStatutBoeth", u"Statut BOETH",
     u"StatutBoeth", u"S21.G00.40.072", gcChoix},
    {u"S", u"GroupBoxSignal", u"EditIdCttEngagementMaritime", u"LabelCttEngagementMaritime",
     u"Identifiant du contrat d'engagement\nmaritime", u"IdCttEngagementMaritime", nullptr, gcTexte, 20},
    {u"S", u"GroupBoxSignal", u"ComboBoxAmenagementTpsTvlActPart", u"LabelAmenagementTpsTvlActPart",
     u"Forme d'aménagement du temps de\ntravail dans une activité partielle", u"AmenagementTpsTvlActPart",
     u"S21.G00.40.078", gcListeVide},
    {u"S", u"GroupBoxSignal", u"EditGrade", u"LabelGrade", u"Grade", u"Grade", nullptr, gcTexte, 5},
    // Fin de contrat.
    {u"C", u"GroupBoxCTFini", u"EditMotifRupture", u"LabelMotifRupture", u"Motif de la rupture",
     u"MotifRupture", u"S21.G00.62.002", gcChoix},
    {u"C", u"GroupBoxCTFini", u"EditDateNotifRupture", u"LabelDateNotification",
     u"Date de notification de la rupture de contrat", u"DateNotifRupture", nullptr, gcDate},
    {u"C", u"GroupBoxCTFini", u"EditDateSignRupture", u"LabelDateSignature",
     u"Date de signature de la convention de rupture", u"DateSignRupture", nullptr, gcDate},
    {u"C", u"GroupBoxCTFini", u"EditDateEngagement", u"LabelDateEngagement",
     u"Date d'engagement de la procédure de licenciement", u"DateEngLicenc", nullptr, gcDate},
    {u"C", u"GroupBoxCTFini", u"EditDateDjtp", u"LabelDernierJour",
     u"Dernier jour travaillé et payé au salaire habituel", u"DateDjtp", nullptr, gcDate},
    {u"C", u"GroupBoxCTFini", u"CheckBoxTransaction", nullptr, u"Transaction en cours", u"Transaction",
     nullptr, gcCoche},
    {u"C", u"GroupBoxCTFini", u"EditMonnaieNbMoisPreavisCSP", u"LabelNbMoisPreavis",
     u"Nombre de mois de préavis utilisés dans le cadre du calcul CSP", u"NbMoisCsp", nullptr, gcMontant, 15},
    {u"C", u"GroupBoxCTFini", u"EditMonnaieMontantPreavis", u"LabelMontantIndemnite",
     u"Montant de l'indemnité de préavis qui aurait été versée", u"IndemnPreavis", nullptr, gcMontant, 15},
    {u"C", u"GroupBoxCTFini", u"EditStatutPart", u"LabelStatutParticulier", u"Statut particulier du salarié",
     u"StatutPart", u"S21.G00.62.014", gcChoix},
    {u"C", u"GroupBoxCTFini", u"EditMaintienAffiliation", u"LabelMaintienAffiliation",
     u"Maintien de l'affiliation du salarié au contrat collectif", u"MaintienAffiliation", u"S21.G00.62.016",
     gcChoix},
    {u"C", u"GroupBoxCTFini", u"EditModaliteFinUsage", u"LabelModaliteFinUsage",
     u"Modalité de déclaration de la fin du contrat d'usage", u"ModaliteFinUsage", u"S21.G00.62.017",
     gcChoix},
    {u"C", u"GroupBoxCTFini", u"QELEditChoixListeRefusPropositionCDI", u"LabelRefusPropositionCDI",
     u"Refus de la proposition d'un CDI suite à CDD, mission", u"RefusPropositionCDI", u"S21.G00.62.021",
     gcChoix},
    {u"C", u"GroupBoxCTFini", u"EditMonnaieNbMoisPreavisPAP", u"LabelNbMoisPreavisPAP",
     u"Nombre de mois de préavis utilisés dans le cadre du calcul PAP", u"NbMoisPreavisPap", nullptr,
     gcMontant, 15},
    {u"C", u"GroupBoxCTFini", u"EditMonnaieSoldeCongesAcqNonPris", u"LabelSoldeCongesAcqNonPris",
     u"Solde de congés acquis et non pris (ENIM)", u"SoldeCongesAcqNonPris", nullptr, gcMontantVide, 15},
    {u"C", u"GroupBoxCTFini", u"EditDateMoisDsnDerElemsDeclFctu", u"LabelMoisDsnDerElemsDeclFctu",
     u"Mois DSN mens. avec derniers éléms déclarés dans FCTU", u"MoisDsnDerElemsDeclFctu", nullptr, gcDate},
    // Fonction publique.
    {u"F", u"GroupBoxFP", u"QELEditChoixListeFpComplPCS", u"LabelFpComplPcs",
     u"Code complément PCS-ESE\n(emploi NNE)", u"FpComplPcs", u"S21.G00.40.052", gcChoix},
    {u"F", u"GroupBoxFP", u"ComboBoxFpNature", u"LabelFpNature", u"Nature du poste", u"FpNature",
     u"S21.G00.40.053", gcListeVide},
    {u"F", u"GroupBoxFP", u"QELEditChoixListeFpCategService", u"LabelFpCategService",
     u"Code catégorie de service", u"FpCategService", u"S21.G00.40.056", gcChoix},
    {u"F", u"GroupBoxFP", u"EditMonnaieFpTpsTvlRef", u"LabelFpTpsTvlRef",
     u"Quotité de travail de référence de l’entreprise pour la\ncatégorie de salarié", u"FpTpsTvlRef",
     nullptr, gcMontant, 7},
    {u"F", u"GroupBoxFP", u"EditFpIndiceBrut", u"LabelFpIndiceBrut", u"Indice brut", u"FpIndiceBrut", nullptr,
     gcTexte, 4},
    {u"F", u"GroupBoxFP", u"EditMonnaieFpIndiceMajore", u"LabelFpIndiceMajore", u"Indice majoré",
     u"FpIndiceMajore", nullptr, gcEntier, 4},
    {u"F", u"GroupBoxFP", u"EditFpIndiceBrutOri", u"LabelFpIndiceBrutOri", u"Indice brut origine",
     u"FpIndiceBrutOri", nullptr, gcTexte, 4},
    {u"F", u"GroupBoxFP", u"EditMonnaieFpNbi", u"LabelFpNbi", u"Nouvelle bonification indiciaire (NBI)",
     u"FpNbi", nullptr, gcMontant, 6},
    {u"F", u"GroupBoxFP", u"ComboBoxFpAncEmployeur", u"LabelFpAncEmployeur", u"Ancien employeur public",
     u"FpAncEmployeur", u"S21.G00.40.062", gcListeVide},
    {u"F", u"GroupBoxFP", u"EditFpIndiceBrutCotisEmploiSup", u"LabelFpIndiceBrutCotisEmploiSup",
     u"Indice brut de cotisation dans un\nemploi supérieur (article 15)", u"FpIndiceBrutCotisEmploiSup",
     nullptr, gcTexte, 4},
    {u"F", u"GroupBoxFP", u"EditFpIndiceBrutOriAncEmployeur", u"LabelFpIndiceBrutOriAncEmployeur",
     u"Indice brut d’origine ancien salarié\nemployeur public", u"FpIndiceBrutOriAncEmployeur", nullptr,
     gcTexte, 4},
    {u"F", u"GroupBoxFP", u"EditFpIndiceBrutOriSpp", u"LabelFpIndiceBrutOriSpp",
     u"Indice brut d'origine sapeur-pompier\nprofessionnel (SPP)", u"FpIndiceBrutOriSpp", nullptr, gcTexte,
     4},
    {u"F", u"GroupBoxFP", u"EditFpMaintTrtOriContratTit", u"LabelFpMaintTrtOriContratTit",
     u"Maintien du traitement d'origine\nd'un contractuel titulaire", u"FpMaintTrtOriContratTit", nullptr,
     gcTexte, 4},
    {u"F", u"GroupBoxFP", u"QELEditChoixListeFpTypeDetachement", u"LabelFpTypeDetachement",
     u"Type de détachement", u"FpTypeDetachement", u"S21.G00.40.066", gcChoix},
    {u"F", u"GroupBoxFP", u"EditMonnaieFpIndiceCti", u"LabelFpIndiceCti",
     u"Indice complément de traitement indiciaire (CTI) ", u"FpIndiceCti", nullptr, gcEntier, 3},
    // Organisme: unemployment insurance of the public sector.
    {u"O", u"GroupBoxAssur", u"EditDateEffetConvGest", u"LabelDateEffetCG",
     u"Date d'effet de la convention de gestion", u"DateConvGestion", nullptr, gcDate},
    {u"O", u"GroupBoxAssur", u"EditDateAdhConvGest", u"LabelDateAdh", u"Date d'adhésion", u"DateAdhAC",
     nullptr, gcDate},
    {u"O", u"GroupBoxAssur", u"EditDateDenConvGest", u"LabelDateDenonciation", u"Date de dénonciation",
     u"DateDenAC", nullptr, gcDate},
    {u"O", u"GroupBoxAssur", u"EditNumIntEmpl", u"LabelNumIntEmpl", u"Numéro interne employeur public",
     u"NumIntEmpl", nullptr, gcTexte},
    {u"O", u"GroupBoxAssur", u"EditNumConvGestion", u"LabelNumeroCG", u"Numéro de convention de gestion",
     u"NumConvGestion", nullptr, gcTexte},
    {u"O", u"GroupBoxAssur", u"ComboBoxTypeGestionAC", u"LabelTypeGestionAC",
     u"Type de gestion de l'assurance chômage", u"TypeGestionAC", u"S21.G00.40.029", gcListe},
    {u"O", u"GroupBoxAssur", u"EditAffectationAC", u"LabelAffectationAC",
     u"Code affectation assurance chômage", u"AffAC", nullptr, gcTexte},
    {u"O", u"GroupBoxAssur", u"ComboBoxStatutEmploi", u"LabelStatutEmploi", u"Statut d'emploi du salarié",
     u"StatutEmploi", u"S21.G00.40.026", gcListe},
    // Risques.
    {u"R", u"GroupBoxVieillesse", u"EditRegimeVieillesse", u"LabelRegimeVieillesse", u"Code régime de base",
     u"RegVieillesse", u"S21.G00.40.020", gcChoix},
    {u"R", u"GroupBoxVieillesse", u"ComboBoxSalTP", u"LabelSalTP",
     u"Salarié à temps partiel cotisant à temps plein", u"PartielCotisPlein", u"S21.G00.40.044", gcListeVide,
     0, true},
    {u"R", u"GroupBoxMaladie", u"EditRegimeMaladie", u"LabelRegimeMaladie", u"Code régime de base",
     u"RegMaladie", u"S21.G00.40.018", gcChoix},
    {u"R", u"GroupBoxMaladie", u"EditCodeDeleg", u"LabelCodeDeleg", u"Code délégataire", u"RegMaladieDeleg",
     u"S21.G00.40.035", gcChoix},
    {u"R", u"GroupBoxMaladie", u"ComboBoxAlsMos", u"LabelCpltMal",
     u"Complément de base au régime obligatoire ", u"AlsMos", u"S21.G00.40.016", gcListeVide},
    {u"R", u"GroupBoxAT", u"EditCodeRegimeAcc", u"LabelCodeRegimeAcc", u"Code régime de base", u"AtRegime",
     u"S21.G00.40.039", gcChoix},
    {u"R", u"GroupBoxAT", u"EditMonnaieTxCot", u"LabelTxCot", u"Taux de cotisation", u"AtTaux", nullptr,
     gcMontant, 15},
    {u"R", u"GroupBoxAT", u"EditCodeRisque", u"LabelCodeRisque", u"Code risque", u"AtRisque",
     u"S21.G00.40.040", gcChoix},
    // Divers: entertainment.
    {u"D", u"GroupBoxSpectacle", u"EditNumLabel", u"LabelNumLabel",
     u"Numéro de label « Prestataire de services du\nspectacle vivant »", u"NumeroLabel", nullptr, gcTexte},
    {u"D", u"GroupBoxSpectacle", u"EditNumLicence", u"LabelNumLicence",
     u"Numéro de licence entrepreneur spectacle", u"NumeroLicenceEntSpec", nullptr, gcTexte},
    {u"D", u"GroupBoxSpectacle", u"EditStatutOrg", u"LabelStatutOrg", u"Statut organisateur spectacle",
     u"StatutOrgSpec", u"S21.G00.40.051", gcListe},
    {u"D", u"GroupBoxSpectacle", u"EditNumObjet", u"LabelNumObjet", u"Numéro objet spectacle",
     u"NumeroObjetSpec", nullptr, gcTexte},
};

// The table holds nullptr where a row has no label or rubric; that becomes a null string, so
// callers need no test of their own.
QString S(const char16_t *Texte)
{
    return Texte ? QString::fromUtf16(Texte) : QString();
}

} // namespace

// Builds the whole frame without any contract. The order matters: the table's loop has to run
// before the first call to Controle(), because the paid-holiday number, the workplace button and
// the connections all attach to controls that the loop creates.
TFrameContrat::TFrameContrat(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameContrat"_s);
    auto *disposition = new QVBoxLayout(this);
    QWidget *panel = nullptr;
    LabelEnteteContrat = CreerEntete(disposition, u"Contrat"_s, &panel);
    LabelEnteteContrat->setObjectName(u"LabelEnteteContrat"_s);
    XPBitBtnAnnulerSaisie = CreerBoutonAnnuler(panel, u"Annuler l'ensemble des saisies du contrat"_s);
    // Cuts every connection from the button to this frame, so that a click runs only the handler
    // connected next. Done after that connect, it would remove the new handler as well.
    XPBitBtnAnnulerSaisie->disconnect(this);
    connect(XPBitBtnAnnulerSaisie, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAnnulerSaisieClick(); }); });
    panel->layout()->addWidget(XPBitBtnAnnulerSaisie);
    // One scroll area encloses the exclusion box and the whole tab control. The check box stands
    // outside the tabs because excluding a contract hides them, and the box must stay within reach
    // to include it again.
    auto *defilement = new QScrollArea(this);
    defilement->setObjectName(u"ScrollBoxContrat"_s);
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    auto *contenu = new QWidget(defilement);
    defilement->setWidget(contenu);
    disposition->addWidget(defilement, 1);
    auto *dispContenu = new QVBoxLayout(contenu);
    CheckBoxExclureContrat = new QCheckBox(u"Exclure de la DSN"_s, contenu);
    CheckBoxExclureContrat->setObjectName(u"CheckBoxExclureContrat"_s);
    dispContenu->addWidget(CheckBoxExclureContrat);
    PageControlContrat = new QTabWidget(contenu);
    PageControlContrat->setObjectName(u"PageControlContrat"_s);
    dispContenu->addWidget(PageControlContrat, 1);
    // Adds a page with an empty vertical layout and returns it. Both the loop over the table and
    // the final stretch rely on that layout being there. Tabs appear in the order of the calls
    // below.
    const auto onglet = [this](const QString &Nom, const QString &Titre) {
        auto *page = new QWidget(PageControlContrat);
        page->setObjectName(Nom);
        new QVBoxLayout(page);
        PageControlContrat->addTab(page, Titre);
        return page;
    };
    TabSheetSignaletique = onglet(u"TabSheetSignaletique"_s, u"Signalétique"_s);
    TabSheetFonctionPublique = onglet(u"TabSheetFonctionPublique"_s, u"Fonction publique"_s);
    TabSheetOrganisme = onglet(u"TabSheetOrganisme"_s, u"Organisme"_s);
    TabSheetFinContrat = onglet(u"TabSheetFinContrat"_s, u"Fin de contrat"_s);
    TabSheetSuspension = onglet(u"TabSheetSuspension"_s, u"Autre suspension contrat"_s);
    TabSheetPreavis = onglet(u"TabSheetPreavis"_s, u"Préavis de fin de contrat"_s);
    TabSheetModifContrat = onglet(u"TabSheetModifContrat"_s, u"Modification de contrat"_s);
    TabSheetRisques = onglet(u"TabSheetRisques"_s, u"Risques"_s);
    TabSheetDivers = onglet(u"TabSheetDivers"_s, u"Divers"_s);
    TabSheetAnciennete = onglet(u"TabSheetAnciennete"_s, u"Ancienneté"_s);
    TabSheetLigneService = onglet(u"TabSheetLigneService"_s, u"Lignes de service"_s);
    TabSheetDonneesPreceDecl = onglet(u"TabSheetDonneesPreceDecl"_s, u"Données précéd. déclarées"_s);
    // Only these six tabs take fields from the table. A row with another letter would get a null
    // page, which the loop uses without a check, so a new letter in the table needs its entry
    // here.
    const QHash<QString, QWidget *> onglets = {
        {u"S"_s, TabSheetSignaletique}, {u"F"_s, TabSheetFonctionPublique}, {u"O"_s, TabSheetOrganisme},
        {u"C"_s, TabSheetFinContrat},   {u"R"_s, TabSheetRisques},          {u"D"_s, TabSheetDivers}};
    // Titles by group name. A group missing here would still be created, but with an empty title.
    const QHash<QString, QString> titres = {{u"GroupBoxSignal"_s, u"Contrat"_s},
                                            {u"GroupBoxFP"_s, u"Fonction publique"_s},
                                            {u"GroupBoxAssur"_s, u" Assurance chômage - Régime public "_s},
                                            {u"GroupBoxCTFini"_s, u"Fin de contrat"_s},
                                            {u"GroupBoxVieillesse"_s, u" Vieillesse "_s},
                                            {u"GroupBoxMaladie"_s, u" Maladie "_s},
                                            {u"GroupBoxAT"_s, u" Accident de travail "_s},
                                            {u"GroupBoxSpectacle"_s, u"Spectacle"_s}};
    QHash<QString, QGroupBox *> groupes;
    for (const TChamp &c : Champs) {
        const QString nomGroupe = S(c.Groupe);
        QGroupBox *groupe = groupes.value(nomGroupe);
        // The first row that names a group creates its box, on the tab of that row. The "R" rows
        // thus give three boxes on one page, one under the other: Vieillesse, Maladie, then AT.
        // FGroupes keeps each box so that ChargerFrame can enable or disable them all.
        if (!groupe) {
            QWidget *page = onglets.value(S(c.Onglet));
            groupe = new QGroupBox(titres.value(nomGroupe), page);
            groupe->setObjectName(nomGroupe);
            new QGridLayout(groupe);
            page->layout()->addWidget(groupe);
            groupes.insert(nomGroupe, groupe);
            FGroupes.append(groupe);
        }
        auto *grille = qobject_cast<QGridLayout *>(groupe->layout());
        QWidget *controle = nullptr;
        switch (c.Genre) {
        case gcTexte:
            controle = Edit(groupe, S(c.Controle), c.Longueur);
            break;
        case gcDate: {
            auto *d = new TEditDate(groupe);
            d->setObjectName(S(c.Controle));
            controle = d;
            break;
        }
        case gcChoix:
            controle = Choix(groupe, S(c.Controle));
            break;
        case gcListe:
        case gcListeVide:
        case gcLieu:
            controle = Combo(groupe, S(c.Controle));
            break;
        case gcCoche: {
            auto *coche = new QCheckBox(S(c.Texte), groupe);
            coche->setObjectName(S(c.Controle));
            // The box takes the row after the last one in use and spans both columns, having no
            // label beside it. The "continue" then goes on to the next table row and skips Placer,
            // which expects a label and a control.
            grille->addWidget(coche, grille->rowCount(), 0, 1, 2);
            continue;
        }
        case gcMontant:
        case gcMontant4:
        case gcEntier:
        case gcMontantVide: {
            auto *m = new TEditMonnaie(groupe);
            m->setObjectName(S(c.Controle));
            m->setToolTip(u"Appuyez sur F12 pour activer le mode calculatrice"_s);
            if (c.Longueur > 0)
                m->setMaxLength(c.Longueur);
            m->SetAffCentimes(c.Genre != gcEntier);
            m->SetQuatreDecimales(c.Genre == gcMontant4);
            m->SetGestionVide(c.Genre == gcMontantVide);
            controle = m;
            break;
        }
        }
        Placer(grille, Libelle(groupe, S(c.Label), S(c.Texte)), controle);
    }
    // The paid-holiday fund's membership number is never asked for.
    {
        // The number's label and edit go into the grid of the fund's own group, found through the
        // fund control's parent. They are created although hidden, because ChargerChamps and the
        // fund's callback use both pointers without a test.
        QWidget *caisse = Controle(u"QELEditChoixListeCaisseCP"_s);
        LabelNumAdhCp = Libelle(caisse->parentWidget(), u"LabelNumAdhCp"_s,
                                u"Numéro d'adhérent à la caisse professionnelle CP"_s);
        EditNumAdhCp = Edit(caisse->parentWidget(), u"EditNumAdhCp"_s);
        Placer(qobject_cast<QGridLayout *>(caisse->parentWidget()->layout()), LabelNumAdhCp, EditNumAdhCp);
        LabelNumAdhCp->hide();
        EditNumAdhCp->hide();
    }
    // Kept as typed members because ChargerLieux fills these two apart from the table's loop.
    ComboBoxLieuTvl = qobject_cast<QComboBox *>(Controle(u"ComboBoxLieuTvl"_s));
    ComboBoxEtabUtil = qobject_cast<QComboBox *>(Controle(u"ComboBoxEtabUtil"_s));
    XPBitBtnLieuTravail = new TXPBitBtn(u"..."_s, ComboBoxLieuTvl->parentWidget());
    XPBitBtnLieuTravail->setObjectName(u"XPBitBtnLieuTravail"_s);
    XPBitBtnLieuTravail->setToolTip(u"Gestion des lieux de travail ..."_s);
    {
        auto *grille = qobject_cast<QGridLayout *>(ComboBoxLieuTvl->parentWidget()->layout());
        // The combo's cell is asked of the grid rather than written as a number, so that the
        // button stays beside its combo when rows are added to or moved in the table. It goes into
        // the next column of the same row.
        const int index = grille->indexOf(ComboBoxLieuTvl);
        int ligne = 0, colonne = 0, h = 0, l = 0;
        grille->getItemPosition(index, &ligne, &colonne, &h, &l);
        grille->addWidget(XPBitBtnLieuTravail, ligne, colonne + 1);
    }
    CreerOngletsListes();
    // The stretch takes the spare height, so the groups keep to the top of the page. It is added
    // after CreerOngletsListes because it has to come below whatever these pages hold by then. The
    // list tabs left out here get no stretch from this loop.
    for (QWidget *page : {TabSheetSignaletique, TabSheetFonctionPublique, TabSheetOrganisme,
                          TabSheetFinContrat, TabSheetRisques, TabSheetDivers, TabSheetDonneesPreceDecl})
        qobject_cast<QVBoxLayout *>(page->layout())->addStretch();
    BrancherListes();
    connect(XPBitBtnLieuTravail, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnLsLieuTravailClick(); }); });
    connect(CheckBoxExclureContrat, &QAbstractButton::clicked, this,
            [this] { Executer([this] { CheckBoxExclureContratClick(); }); });
    // The end date decides whether the end-of-contract tab shows, so the rule runs at each change
    // of the text. It reads the DSN's nature, hence the test: until a first contract is loaded
    // there is no DSN to ask.
    connect(qobject_cast<QLineEdit *>(Controle(u"EditDateFin"_s)), &QLineEdit::textChanged, this, [this] {
        if (FDsn)
            Executer([this] { EditDateFinChange(); });
    });
    // Another tab starts at the top, and the pending rows of the lists the tab hides are posted.
    connect(PageControlContrat, &QTabWidget::currentChanged, this, [this, defilement] {
        // The scroll area lies outside the tab control and is shared by all its pages, so a
        // position reached on a long tab would otherwise carry over to the next one.
        defilement->verticalScrollBar()->setValue(0);
        Executer([this] {
            for (TBlocListe *b : {&AffilRetraiteATort, &Anciennete, &Suspension})
                if (b->Adapter->Active())
                    b->Adapter->PosChanging();
        });
    });
    if (auto *nature = qobject_cast<TQELEditChoixListe *>(Controle(u"QELEditChoixListeNatureContrat"_s)))
        nature->OnCodeChanged = [this](TQELEditChoixListe *) {
            // The reason for recourse follows the visibility of its edit, and is emptied when hidden.
            auto *motif = qobject_cast<TQELEditChoixListe *>(Controle(u"QELEditChoixListeMotifRecours"_s));
            // isVisibleTo(this) tells whether the edit would show if the frame did. With
            // isVisible() a frame not yet on screen would count as hiding the edit, and the reason
            // would be emptied for that alone.
            if (QWidget *label = Controle(u"LabelMotifRecours"_s); label && motif) {
                label->setVisible(motif->isVisibleTo(this));
                if (!motif->isVisibleTo(this))
                    motif->SetCode(QString());
            }
        };
    // This callback only shows the complement. Hiding it is left to ChargerChamps, which does so
    // when the contract loaded has neither a profession nor a complement.
    if (auto *pcs = qobject_cast<TQELEditChoixListe *>(Controle(u"QELEditChoixListePCS"_s)))
        pcs->OnCodeChanged = [this](TQELEditChoixListe *) {
            // A profession code may take its complement.
            for (const QString &nom : {u"QELEditChoixListeFpPCS"_s, u"LabelCpltPCS"_s})
                if (QWidget *w = Controle(nom))
                    w->show();
        };
    if (auto *caisse = qobject_cast<TQELEditChoixListe *>(Controle(u"QELEditChoixListeCaisseCP"_s)))
        caisse->OnCodeChanged = [this](TQELEditChoixListe *) {
            LabelNumAdhCp->hide();
            EditNumAdhCp->hide();
        };
}

// The adapters are deleted in the destructor's body, while the blocks and the frame's child
// widgets still exist; the members and the base class, which deletes the children, go only
// afterwards. An adapter belongs to its block here, so nothing else may delete it.
TFrameContrat::~TFrameContrat()
{
    for (TBlocListe *b : std::as_const(FBlocs))
        delete b->Adapter;
}

// Runs at each resize but does nothing beyond the base class unless Echelle125 says the scale
// applies. The sizes are constants, so repeated runs set the same minimums again. A name that
// finds no control is passed over.
void TFrameContrat::resizeEvent(QResizeEvent *Event)
{
    TFrameDsn::resizeEvent(Event);
    if (!Echelle125(this))
        return;
    // At 125 % the two-line captions need these heights (minimum sizes, so that nothing is cut).
    const auto hauteur = [this](const QStringList &Noms, int Pixels) {
        for (const QString &nom : Noms)
            if (QWidget *w = Controle(nom))
                w->setMinimumHeight(Pixels);
    };
    hauteur({u"LabelFpMaintTrtOriContratTit"_s, u"LabelFpIndiceBrutOriSpp"_s, u"LabelNumLabel"_s,
             u"LabelAmenagementTpsTvlActPart"_s},
            40);
    hauteur({u"LabelFpTpsTvlRef"_s, u"LabelFpComplPcs"_s, u"LabelFpIndiceBrutCotisEmploiSup"_s,
             u"LabelFpIndiceBrutOriAncEmployeur"_s, u"LabelStatutRetraite"_s},
            45);
    hauteur({u"LabelFinessGeo"_s, u"LabelCatClassementFinale"_s}, 20);
    if (QWidget *w = Controle(u"LabelCodeConvColl"_s))
        w->setMinimumWidth(260);
}

// Finds a control by its object name. The methods that walk the table use the result without a
// test, relying on the constructor having made a control for each row; resizeEvent and the
// code-change callbacks do test for null.
QWidget *TFrameContrat::Controle(const QString &Nom) const
{
    return TrouverControle(Nom);
}

// Opens a contract in the frame. The three checks come before any member changes, so a refused
// call leaves the frame on the contract it had. A DSN with Id 12 and a contract whose DsnId is 15,
// for instance, throw the message with both numbers. Afterwards the tabs are shown or hidden, then
// the fields and lists loaded.
void TFrameContrat::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, TDeclarationContrat *Contrat,
                                 TExclureContratEvent OnChangementExclure)
{
    if (!Contrat)
        throw Exception(u"Le contrat n'est pas renseigné."_s);
    if (!Dsn || !Cache)
        throw Exception(u"La dsn n'est pas renseignée."_s);
    if (Contrat->DsnId() != Dsn->Id())
        throw Exception(
            u"La DSN (Id:%1) et le contrat (Id Dsn:%2) ne correspondent pas."_s.arg(Dsn->Id()).arg(
                Contrat->DsnId()));
    // While this is true, CheckBoxExclureContratClick does not report to the caller. The rollback
    // puts the former value back on every way out, including an exception from one of the loaders
    // below.
    const QScopedValueRollback chargement(FChargementEnCours, true);
    // The loaders below read the frame's members and not these arguments, so the DSN, the cache
    // and the contract have to be in place before the first of them runs.
    ChargerDeclaration(Cache, Dsn);
    FDeclarationContrat = Contrat;
    FOnChangementExclure = std::move(OnChangementExclure);
    // Disabling a group box disables all the controls in it, so read-only mode needs no pass over
    // the single fields. Valider also returns at once in that mode.
    for (QGroupBox *g : std::as_const(FGroupes))
        g->setEnabled(!FLectureSeule);
    // A block may have no group box, hence the test. The panels of the seniority and service-line
    // blocks and the one for earlier declared data are dealt with just below.
    for (TBlocListe *b : std::as_const(FBlocs))
        if (b->Groupe)
            b->Groupe->setEnabled(!FLectureSeule);
    for (QWidget *w : {PanelDonneesPreceDecl, Anciennete.Panel, LigneService.Panel})
        w->setEnabled(!FLectureSeule);
    CheckBoxExclureContrat->setEnabled(!FLectureSeule);
    const QString nature = Dsn->Nature();
    // True if the declaration's nature is one of the codes given. The codes are compared as text,
    // so "01" with its leading zero is not the same as "1".
    const auto est = [&nature](std::initializer_list<const char16_t *> Natures) {
        for (const char16_t *n : Natures)
            if (nature == QString::fromUtf16(n))
                return true;
        return false;
    };
    XPBitBtnLieuTravail->setVisible(est({u"01", u"06"}));
    const bool phase3 = Dsn->Phase() >= 3;
    // Asks for both conditions: phase 3 or later, and one of the three natures. Nature "07" in
    // phase 2 therefore hides the Divers and Ancienneté tabs, while the suspension tab, which has
    // no phase condition, still shows.
    const bool anciennete = phase3 && est({u"01", u"07", u"08"});
    MontrerOnglet(TabSheetSuspension, est({u"01", u"07", u"08"}));
    const bool preavis = MontrerOnglet(TabSheetPreavis, est({u"02", u"07"}));
    // MontrerOnglet returns the visibility it was given, so one condition both sets the tab and
    // decides whether its content is loaded. The sub-frame is loaded for nature "01" only, the
    // same nature for which Valider and the cancel button call it.
    if (MontrerOnglet(TabSheetModifContrat, est({u"01"})))
        FFrameModifCt->ChargerFrame(Cache, Contrat, Dsn);
    MontrerOnglet(TabSheetDivers, anciennete);
    MontrerOnglet(TabSheetAnciennete, anciennete);
    MontrerOnglet(TabSheetDonneesPreceDecl, est({u"07"}));
    ChargerListesValeurs();
    // When the tab does not apply, its adapter is switched off rather than left on the rows of an
    // earlier contract. Valider skips inactive adapters, so such rows are neither checked nor
    // stored. The notice tab is treated the same way further down.
    if (MontrerOnglet(TabSheetLigneService, phase3 && est({u"01", u"08"})))
        ChargerLignesService();
    else
        LigneService.Adapter->SetActive(false);
    ChargerChamps();
    ChargerSuspension();
    if (preavis)
        ChargerPreavis();
    else
        Preavis.Adapter->SetActive(false);
    ChargerAnciennete();
    // Goes back to a tab that none of the visibility rules hides, whichever tab was open for the
    // previous contract.
    PageControlContrat->setCurrentWidget(TabSheetSignaletique);
    CheckBoxExclureContrat->setVisible(nature == u"01"_s);
    // The complementary retirement, wrong affiliation and provident groups belong to these
    // natures; for others they are hidden and their rows not loaded here.
    const bool organismes = est({u"01", u"02", u"07", u"08"});
    for (TBlocListe *b : {&RetraiteComp, &AffilRetraiteATort, &Prev})
        b->Groupe->setVisible(organismes);
    if (organismes) {
        ConstruireMenuRetraite();
        ChargerRetraiteComp();
        ChargerPrevoyances();
    }
    // The employer's membership reference left the norm after 2024.
    const bool reference = DateSerial::ToQDate(Dsn->DateMois()).year() <= 2024;
    AffilRetraiteATort.Adapter->SetLargeurColonne(1, reference ? 100 : -1);
}

// Hides the tab without removing it, so the page keeps its place and its widgets and can be shown
// again for the next contract. The returned value is the argument, which lets callers test and set
// in one step.
bool TFrameContrat::MontrerOnglet(QWidget *Onglet, bool Visible)
{
    PageControlContrat->setTabVisible(PageControlContrat->indexOf(Onglet), Visible);
    return Visible;
}

// Loads the same contract again with the members of the last load. The callback goes in by value,
// so the move inside ChargerFrame empties the copy and not the member. With no contract loaded,
// ChargerFrame's own check throws.
void TFrameContrat::Recharger()
{
    ChargerFrame(FCache, FDsn, FDeclarationContrat, FOnChangementExclure);
}

// Field edits live only in the controls until Valider, so reading the contract again is enough to
// drop them. For nature "01" the sub-frame cancels its modifications first, so that the fields
// then show the contract as that step leaves it.
void TFrameContrat::XPBitBtnAnnulerSaisieClick()
{
    if (!FDeclarationContrat || !FDsn)
        return;
    if (FDsn->Nature() == u"01"_s)
        FFrameModifCt->AnnulerModifications();
    const QScopedValueRollback chargement(FChargementEnCours, true);
    ChargerChamps();
}

// Decides whether the end-of-contract tab shows. Natures "02" and "07" show it whatever the date.
// Nature "01" needs an end date no later than the end of the DSN's period, and other natures do
// not show it.
void TFrameContrat::EditDateFinChange()
{
    const QString nature = FDsn->Nature();
    bool visible = nature == u"02"_s || nature == u"07"_s;
    if (nature == u"01"_s) {
        const TDateTime fin = static_cast<TEditDate *>(Controle(u"EditDateFin"_s))->Date();
        if (!DateSerial::IsZeroDate(fin)) {
            try {
                // int() drops the time of day, so whole days are compared. With a period ending on
                // 31 January, an end date of 31 January shows the tab and 1 February hides it. If
                // the period cannot be worked out, the exception is caught and the tab stays
                // hidden, so typing a date is not interrupted.
                visible = int(fin) <= int(FonctionsDsn::PeriodeDsn(*FCache, *FDsn).Fin);
            } catch (const Exception &) {
                visible = false;
            }
        }
    }
    MontrerOnglet(TabSheetFinContrat, visible);
}

// Refills both workplace combos from the cache and selects what the contract holds. It stands
// apart from the table's loop so that it can also run alone, after the workplace window has been
// used.
void TFrameContrat::ChargerLieux()
{
    for (QComboBox *combo : {ComboBoxLieuTvl, ComboBoxEtabUtil}) {
        const qint64 id = combo == ComboBoxLieuTvl ? FDeclarationContrat->LieuTravailId()
                                                   : FDeclarationContrat->EtablissementUtilId();
        combo->clear();
        // The empty first item carries the id 0, which lets the user clear the workplace. Valider
        // stores 0 both for this item and for no selection at all.
        combo->addItem(QString(), qint64(0));
        int index = -1;
        for (const TLieuTravail *l : *FCache->LieuxTravail()) {
            combo->addItem(l->LibAffichage(), l->Id());
            if (l->Id() == id && id != 0)
                index = combo->count() - 1;
        }
        // Still -1 when the contract has no workplace or its id is not in the list. Setting it
        // explicitly matters, because a combo selects its first item by itself once one is added
        // to it.
        combo->setCurrentIndex(index);
    }
}

// Copies the contract into the controls, row by row, reading each property by name and converting
// it by the row's kind. What depends on several fields comes after the loop: the profession's
// complement, the end-of-contract tab, the workplaces and the exclusion state. ChargerFrame and
// the cancel button both go through here.
void TFrameContrat::ChargerChamps()
{
    TDeclarationContrat *ct = FDeclarationContrat;
    const TClasseEntite &classe = ct->ClasseEntite();
    const int phase = FDsn->Phase();
    LabelEnteteContrat->setText(ct->LibAffichage());
    auto *dateFin = static_cast<TEditDate *>(Controle(u"EditDateFin"_s));
    // The end date's rule runs once, after the fields are in.
    const QSignalBlocker sansRegle(dateFin);
    for (const TChamp &c : Champs) {
        QWidget *w = Controle(S(c.Controle));
        const QVariant valeur = classe.Propriete(S(c.Propriete)).Lire(*ct);
        switch (c.Genre) {
        case gcTexte:
            static_cast<QLineEdit *>(w)->setText(valeur.toString());
            break;
        case gcDate:
            static_cast<TEditDate *>(w)->SetDate(valeur.toDouble());
            break;
        case gcChoix: {
            auto *choix = static_cast<TQELEditChoixListe *>(w);
            ChargerListeEditChoixListe(choix, *FCache, S(c.Rubrique));
            choix->SetCode(valeur.toString());
            break;
        }
        case gcListe:
        case gcListeVide: {
            auto *combo = static_cast<QComboBox *>(w);
            // Rows marked Phase3 ask for the list of phase 3 even in an earlier phase: phase 2
            // becomes 3, while phase 4 stays 4. Other rows use the declaration's own phase.
            ChargerComboBox(*FCache, S(c.Rubrique), combo, c.Phase3 ? qMax(phase, 3) : phase);
            // A list without empty choice loses its first item only when that item's text is
            // empty, so a list that starts with a real value keeps it.
            if (c.Genre == gcListe && combo->count() > 0 && combo->itemText(0).isEmpty())
                combo->removeItem(0);
            // A code the list of this phase lacks is kept as it stands, not lost at the next save.
            SelectionnerEnGardant(combo, valeur.toString());
            break;
        }
        case gcMontant:
        case gcMontant4:
        case gcEntier:
            static_cast<TEditMonnaie *>(w)->SetMontant(Currency::FromDouble(valeur.toDouble()));
            break;
        // An invalid value means that the property holds no amount, and it shows as empty rather
        // than as 0. Valider keeps the distinction by leaving the value invalid when the text is
        // blank.
        case gcMontantVide:
            static_cast<TEditMonnaie *>(w)->SetMontant(
                valeur.isValid() ? Currency::FromDouble(valeur.toDouble()) : TEditMonnaie::MontantVide);
            break;
        case gcCoche:
            static_cast<QCheckBox *>(w)->setChecked(valeur.toBool());
            break;
        // Nothing to do in the loop: ChargerLieux fills and selects both workplace combos further
        // down.
        case gcLieu:
            break;
        }
    }
    // The profession's complement shows with a profession or a complement.
    const bool complement = !ct->Pcs().isEmpty() || !ct->ComplPcs().isEmpty();
    for (const QString &nom : {u"QELEditChoixListeFpPCS"_s, u"LabelCpltPCS"_s})
        Controle(nom)->setVisible(complement);
    LabelNumAdhCp->hide();
    EditNumAdhCp->hide();
    EditDateFinChange();
    ChargerLieux();
    // setChecked does not emit clicked, so CheckBoxExclureContratClick does not run from here. The
    // visibility of the tabs is therefore set by hand on the next line.
    CheckBoxExclureContrat->setChecked(!ct->Inclure());
    PageControlContrat->setVisible(ct->Inclure());
    ChargerPenibilite();
    if (FDsn->Nature() == u"07"_s)
        ChargerDonneesPreceDecl();
}

// Stores the contract in two passes: the first reads and checks the controls into a local map, the
// second writes inside the transaction. Without a contract, without a cache or in read-only mode
// it returns without a word. A refusal reaches the caller as an exception.
void TFrameContrat::Valider()
{
    TDeclarationContrat *ct = FDeclarationContrat;
    if (!ct || !FCache || FLectureSeule)
        return;
    // The row still being edited is posted now, ahead of SauverPenibilites in the transaction, so
    // that the last thing typed is not left behind in the editor.
    if (Penibilite.Adapter->Active())
        Penibilite.Adapter->PosChanging();
    if (FDsn->Nature() == u"01"_s)
        FFrameModifCt->Valider();
    const TClasseEntite &classe = ct->ClasseEntite();
    // Every amount read before anything is written: one that does not read stores nothing.
    QHash<QString, QVariant> valeurs;
    for (const TChamp &c : Champs) {
        QWidget *w = Controle(S(c.Controle));
        QVariant v;
        switch (c.Genre) {
        case gcTexte:
            v = static_cast<QLineEdit *>(w)->text();
            break;
        case gcDate: {
            auto *d = static_cast<TEditDate *>(w);
            // A date that does not validate ends the method here. The values read so far are only
            // in the local map, so none of them has reached the contract.
            if (!d->Valider())
                throw Exception(u"Date incorrecte !"_s);
            v = d->Date();
            break;
        }
        case gcChoix:
            v = static_cast<TQELEditChoixListe *>(w)->Code();
            break;
        case gcListe:
        case gcListeVide:
            v = ValeurGardee(static_cast<QComboBox *>(w));
            break;
        case gcMontant:
        case gcMontant4:
        case gcEntier: {
            auto *m = static_cast<TEditMonnaie *>(w);
            m->Valider();
            const double montant = m->Montant().ToDouble();
            // An integer property gets the amount cut towards zero, not rounded: 12.75 gives 12.
            v = c.Genre == gcEntier ? QVariant(int(std::trunc(montant))) : QVariant(montant);
            break;
        }
        case gcMontantVide: {
            auto *m = static_cast<TEditMonnaie *>(w);
            // A blank text leaves the value invalid, meaning no amount. Without this test, none
            // could not be told from a typed 0.
            if (!m->text().trimmed().isEmpty()) {
                m->Valider();
                v = m->Montant().ToDouble();
            }
            break;
        }
        case gcCoche:
            v = static_cast<QCheckBox *>(w)->isChecked();
            break;
        case gcLieu: {
            auto *combo = static_cast<QComboBox *>(w);
            // The item's data is the workplace's id, put there by ChargerLieux. No selection gives
            // 0, the same as the empty first item.
            v = combo->currentIndex() < 0 ? qint64(0) : combo->currentData().toLongLong();
            break;
        }
        }
        valeurs.insert(S(c.Propriete), v);
    }
    // The map has no fixed order, so the properties are written in any order and no setter may
    // count on another having run before it. Contract, penibility, earlier declared data and list
    // rows share this one block, so that an exception from a list also ends the storing of the
    // contract.
    EnTransaction([&] {
        for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it)
            classe.Propriete(it.key()).Ecrire(*ct, it.value());
        ct->SetInclure(!CheckBoxExclureContrat->isChecked());
        // No row of the table edits this code; each validation empties it, whatever the contract
        // held.
        ct->SetCodeMetier(QString());
        if (ct->EstModifie())
            FCache->Service()->SauverDeclarationContrat(*ct);
        SauverPenibilites();
        if (FDsn->Nature() == u"07"_s)
            SauverDonneesPreceDecl();
        // Every line typed is stored; one that lacks its code refuses the whole validation.
        for (TBlocListe *b :
             {&Prev, &AffilRetraiteATort, &RetraiteComp, &Preavis, &Suspension, &LigneService, &Anciennete}) {
            TAdapterListeEntites *a = b->Adapter;
            if (!a->Active())
                continue;
            try {
                a->ValiderLignesEnAttente(a->property("Message").toString());
            } catch (const Exception &) {
                // Brings the faulty line in front of the user: its tab is opened, found through
                // the adapter's "Onglet" property, then an editor. An adapter without that
                // property leaves the current tab as it is. The bare "throw" passes on the same
                // exception, so the transaction and the caller still learn of the refusal.
                if (QWidget *onglet = a->property("Onglet").value<QWidget *>())
                    PageControlContrat->setCurrentWidget(onglet);
                a->OuvrirEditeur(0);
                throw;
            }
        }
    });
    // Reached only when the whole block has gone through; an exception leaves the method before
    // this line. Clearing the mark earlier would make a second attempt skip saving the contract,
    // since the save depends on EstModifie.
    ct->SetEstModifie(false);
}

// Tells the caller of the change and hides or shows the tabs. The contract itself is not touched:
// its inclusion is written by Valider, from the state of the box.
void TFrameContrat::CheckBoxExclureContratClick()
{
    const bool exclu = CheckBoxExclureContrat->isChecked();
    if (!FChargementEnCours && FOnChangementExclure)
        FOnChangementExclure(exclu);
    PageControlContrat->setVisible(!exclu);
}

void TFrameContrat::XPBitBtnLsLieuTravailClick()
{
    // The combos hold copies made at the last load, so they are filled again once the window call
    // returns, and the value lists with them. The selection comes from the contract, as at
    // loading.
    OuvrirFenetreLieux(FFenetreLieux, SurFenetreLieux);
    ChargerLieux();
    ChargerListesValeurs();
}
