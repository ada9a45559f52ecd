/*
 * Turns the rubric code of a result into the screen control that shows it, and into the
 * declaration entities it concerns. The two halves share no state: TrouverComposantRC is a lookup
 * in a constant table, while TInfosResultatCtrl fills pointer fields from the lists of FCache.
 * TrouverEntiteSegment leads into the second half: it reads the block of the code, picks the list
 * in which the target id is to be sought, and lets the helpers climb from the entity found to its
 * parents, for instance from remuneration to payment, contract, employee and establishment. A
 * lookup that finds nothing leaves null in its field, and the climb usually stops there.
 */
#include "dsn/cache/ResultatCtrl.h"

#include "base/Conversions.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// A row holds bare pointers to string literals, which live as long as the program, so nothing has
// to be freed and no QString is built until TrouverComposantRC converts the rows.
struct TSegmentComposant
{
    // The lookup key, compared as exact text. It is normally a full rubric code such as
    // S21.G00.30.001; a bare block such as S21.G93.40 serves as the fallback for the rubrics of
    // that block.
    const char16_t *Segment;
    // Several rubrics may name the same control, so a control cannot be traced back to one rubric:
    // EditNumContrat, for instance, serves S21.G00.40.009 and S21.G00.51.010.
    const char16_t *Composant;
    // Carries one of two things, to be told apart by the reader of the result: the name of a
    // label, as LabelSIREN, or a number written as text, which for a grid is a column, as "3" for
    // S21.G00.15.001.
    const char16_t *LabelComp;
};

// The declaration screens' control of each rubric (one row keyed by a block). The organism of a
// payment or of a slip is shown by the payment's or the slip's own grid, on the node the result leads
// to.
const TSegmentComposant TableComposants[] = {
    // clang-format off
    {u"S20.G00.07.001", u"QELLiveGridContact", u"0"},
    {u"S20.G00.07.002", u"QELLiveGridContact", u"0"},
    {u"S20.G00.07.003", u"QELLiveGridContact", u"0"},
    {u"S20.G00.08.001", u"QELLiveGridDeclarationDestinataire", u"0"},
    {u"S21.G00.06.001", u"EditSIREN", u"LabelSIREN"},
    {u"S21.G00.06.002", u"EditNIC", u"LabelNIC"},
    {u"S21.G00.06.003", u"QELEditChoixListeAPE", u"LabelAPE"},
    {u"S21.G00.06.004", u"EditVoie", u"LabelVoie"},
    {u"S21.G00.06.005", u"EditCP", u"LabelCP"},
    {u"S21.G00.06.006", u"EditVille", u"LabelVille"},
    {u"S21.G00.06.008", u"EditDistrib", u"LabelDistrib"},
    {u"S21.G00.06.009", u"EditEff", u"0"},
    {u"S21.G00.06.010", u"QELEditChoixListePays", u"LabelPays"},
    {u"S21.G00.06.011", u"EditDistributionEtranger", u"LabelCodeDistributionEtranger"},
    {u"S21.G00.06.012", u"ComboBoxImplantation", u"LabelImplantation"},
    {u"S21.G00.06.013", u"QelEditDateDebCVAE", u"LabelDebCVAE"},
    {u"S21.G00.06.014", u"QelEditDateFinCVAE", u"LabelFinCVAE"},
    {u"S21.G00.06.015", u"QELEditChoixCodeConv", u"LabelConvColl"},
    {u"S21.G00.11.001", u"EditNIC", u"LabelNIC"},
    {u"S21.G00.11.002", u"QELEditChoixListeAPE", u"LabelAPE"},
    {u"S21.G00.11.003", u"EditVoie", u"LabelVoie"},
    {u"S21.G00.11.004", u"EditCP", u"LabelCP"},
    {u"S21.G00.11.005", u"EditVille", u"LabelVille"},
    {u"S21.G00.11.007", u"EditDistrib", u"LabelDistrib"},
    {u"S21.G00.11.008", u"EditMonnaieEffFinPeriode", u"LabelEffectif"},
    {u"S21.G00.11.009", u"ComboBoxAssChom", u"LabelAssChom"},
    {u"S21.G00.11.015", u"QELEditChoixListePays", u"LabelPays"},
    {u"S21.G00.11.016", u"TMSFMXEditDistributionEtranger", u"LabelCodeDistributionEtranger"},
    {u"S21.G00.11.017", u"ComboBoxNatJur", u"LabelNatureJur"},
    {u"S21.G00.11.019", u"", u""},
    {u"S21.G00.11.020", u"", u""},
    {u"S21.G00.11.022", u"QELEditChoixListeConvColl", u"LabelConvColl"},
    {u"S21.G00.11.023", u"QELEditChoixListeOPCO", u"LabelOPCO"},
    {u"S21.G00.11.024", u"ComboBoxDemandeDeSortieDSN", u"LabelDeDemandeSortieDSN"},
    {u"S21.G00.12.001", u"QELLiveGridCoordsBancairesSpec", u"0"},
    {u"S21.G00.12.002", u"QELLiveGridCoordsBancairesSpec", u"1"},
    {u"S21.G00.12.003", u"QELLiveGridCoordsBancairesSpec", u"2"},
    {u"S21.G00.13.001", u"QELLiveGridCpltOeth", u"0"},
    {u"S21.G00.13.002", u"QELLiveGridCpltOeth", u"1"},
    {u"S21.G00.13.003", u"QELLiveGridCpltOeth", u"2"},
    {u"S21.G00.13.004", u"QELLiveGridCpltOeth", u"3"},
    // The complementary organisms' grid: reference, organism code, delegate and covered staff columns.
    {u"S21.G00.15.001", u"QELLiveGridDeclarationsContratsCaisse", u"3"},
    {u"S21.G00.15.002", u"QELLiveGridDeclarationsContratsCaisse", u"2"},
    {u"S21.G00.15.003", u"QELLiveGridDeclarationsContratsCaisse", u"4"},
    {u"S21.G00.15.004", u"QELLiveGridDeclarationsContratsCaisse", u"5"},
    {u"S21.G00.15.005", u"QELLiveGridDeclarationsContratsCaisse", u"0"},
    {u"S21.G00.20.001", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.002", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.003", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.004", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.005", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.006", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.007", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.008", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.010", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.011", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.012", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.20.013", u"QELLiveGridVersementOPS", u"0"},
    {u"S21.G00.22.001", u"QELLiveGridBordereaux", u"0"},
    {u"S21.G00.22.002", u"QELLiveGridBordereaux", u"0"},
    {u"S21.G00.22.003", u"QELLiveGridBordereaux", u"0"},
    {u"S21.G00.22.004", u"QELLiveGridBordereaux", u"0"},
    {u"S21.G00.22.005", u"QELLiveGridBordereaux", u"0"},
    {u"S21.G00.22.006", u"QELLiveGridBordereaux", u"0"},
    {u"S21.G00.23.001", u"QELLiveGridCotisAgregees", u"0"},
    {u"S21.G00.23.002", u"QELLiveGridCotisAgregees", u"0"},
    {u"S21.G00.23.003", u"QELLiveGridCotisAgregees", u"0"},
    {u"S21.G00.23.004", u"QELLiveGridCotisAgregees", u"0"},
    {u"S21.G00.23.005", u"QELLiveGridCotisAgregees", u"0"},
    {u"S21.G00.23.006", u"QELLiveGridCotisAgregees", u"0"},
    {u"S21.G00.23.007", u"QELLiveGridCotisAgregees", u"0"},
    {u"S21.G00.30.001", u"EditNIR", u"LabelNIR"},
    {u"S21.G00.30.002", u"EditNom", u"LabelNom"},
    {u"S21.G00.30.003", u"EditNomUsage", u"LabelNomUsage"},
    {u"S21.G00.30.004", u"EditPrenom", u"LabelPrenom"},
    {u"S21.G00.30.005", u"ComboBoxCivilite", u"LabelSexe"},
    {u"S21.G00.30.006", u"QelEditDateNaissance", u"LabelDate"},
    {u"S21.G00.30.007", u"EditLieu", u"LabelLieu"},
    {u"S21.G00.30.008", u"EditVoie", u"LabelNum"},
    {u"S21.G00.30.009", u"EditCP", u"LabelCP"},
    {u"S21.G00.30.010", u"EditVille", u"LabelVille"},
    {u"S21.G00.30.011", u"QELEditChoixListePays", u"LabelPays"},
    {u"S21.G00.30.012", u"EditDistributionEtranger", u"LabelCodeDistributionEtranger"},
    {u"S21.G00.30.013", u"ComboBoxCodeUE", u"LabelCodeUE"},
    {u"S21.G00.30.014", u"EditNaissanceDep", u"LabelNaissanceDep"},
    {u"S21.G00.30.015", u"QELEditChoixListePaysNaiss", u"LabelNaissancePays"},
    {u"S21.G00.30.017", u"EditDistrib", u"LabelService"},
    {u"S21.G00.30.018", u"EditEMail", u"LabelMail"},
    {u"S21.G00.30.019", u"EditCode", u"LabelCode"},
    {u"S21.G00.30.020", u"EditNTT", u"LabelNTT"},
    {u"S21.G00.30.022", u"ComboBoxStatutEtr", u"LabelStatutEtranger"},
    {u"S21.G00.30.023", u"ComboBoxEmbauche", u"LabelEmbauche"},
    {u"S21.G00.30.024", u"QELEditChoixListeNivFormation", u"LabelNivFormation"},
    {u"S21.G00.30.025", u"QELEditChoixListeNivDiplome", u"LabelNivDiplome"},
    {u"S21.G00.30.029", u"EditLibPaysNaissance", u"LabelLibPaysNaissance"},
    {u"S21.G00.31.001", u"QELLiveGridModif", u"0"},
    {u"S21.G00.31.008", u"QELLiveGridModif", u"1"},
    {u"S21.G00.31.009", u"QELLiveGridModif", u"2"},
    {u"S21.G00.31.010", u"QELLiveGridModif", u"3"},
    {u"S21.G00.31.011", u"QELLiveGridModif", u"4"},
    {u"S21.G00.34.001", u"QELLiveGridPenibilite", u"1"},
    {u"S21.G00.40.001", u"EditDateDebut", u"LabelDateDeb"},
    {u"S21.G00.40.002", u"QELEditChoixListeStatutSalarie", u"LabelStatutSalarie"},
    {u"S21.G00.40.003", u"ComboBoxStatutRetraite", u"LabelStatutRetraite"},
    {u"S21.G00.40.004", u"QELEditChoixListePCS", u"LabelPCS"},
    {u"S21.G00.40.005", u"QELEditChoixListeFpPCS", u"LabelCpltPCS"},
    {u"S21.G00.40.006", u"EditEmploi", u"LabelEmploi"},
    {u"S21.G00.40.007", u"QELEditChoixListeNatureContrat", u"LabelNatureContrat"},
    {u"S21.G00.40.008", u"EditDispositifPolitique", u"LabelDispositifPolitique"},
    {u"S21.G00.40.009", u"EditNumContrat", u"LabelNumContrat"},
    {u"S21.G00.40.010", u"EditDateFinPrev", u"LabelDatePrevision"},
    {u"S21.G00.40.011", u"ComboBoxUniteMesure", u"LabelUniteMesure"},
    {u"S21.G00.40.012", u"EditMonnaieQuotiteRef", u"LabelQuotiteTravailRef"},
    {u"S21.G00.40.013", u"EditMonnaieQuotite", u"LabelQuotiteTravail"},
    {u"S21.G00.40.014", u"ComboBoxModaliteExercice", u"LabelModaliteExercice"},
    {u"S21.G00.40.015", u"EditMonnaieSalaireReference", u"LabelSalaireReference"},
    {u"S21.G00.40.016", u"ComboBoxAlsMos", u"LabelCpltMal"},
    {u"S21.G00.40.017", u"QELEditChoixListeCodeConvColl", u"LabelCodeConvColl"},
    {u"S21.G00.40.018", u"EditRegimeMaladie", u"LabelRegimeMaladie"},
    {u"S21.G00.40.019", u"ComboBoxLieuTvl", u"LabelLieuTvl"},
    {u"S21.G00.40.020", u"EditRegimeVieillesse", u"LabelRegimeVieillesse"},
    {u"S21.G00.40.021", u"QELEditChoixListeMotifRecours", u"LabelMotifRecours"},
    {u"S21.G00.40.022", u"QELEditChoixListeCaisseCP", u"LabelCodeCaisseCP"},
    {u"S21.G00.40.023", u"EditMonnaieTauxForfaitaire", u"LabelTauxForfaitaire"},
    {u"S21.G00.40.024", u"ComboBoxStatutEtranger", u"LabelStatutEtranger"},
    {u"S21.G00.40.025", u"QELEditChoixListeMotifExlus", u"LabelMotifExclusion"},
    {u"S21.G00.40.026", u"ComboBoxStatutEmploi", u"LabelStatutEmploi"},
    {u"S21.G00.40.027", u"EditAffectationAC", u"LabelAffectationAC"},
    {u"S21.G00.40.028", u"EditNumIntEmpl", u"LabelNumIntEmpl"},
    {u"S21.G00.40.029", u"ComboBoxTypeGestionAC", u"LabelTypeGestionAC"},
    {u"S21.G00.40.030", u"EditDateAdhConvGest", u"LabelDateAdh"},
    {u"S21.G00.40.031", u"EditDateDenConvGest", u"LabelDateDenonciation"},
    {u"S21.G00.40.032", u"EditDateEffetConvGest", u"LabelDateEffetCG"},
    {u"S21.G00.40.033", u"EditNumConvGestion", u"LabelNumeroCG"},
    {u"S21.G00.40.034", u"ComboBoxStatutEtranger", u"LabelStatutEtranger"},
    {u"S21.G00.40.035", u"EditCodeDeleg", u"LabelCodeDeleg"},
    {u"S21.G00.40.036", u"ComboBoxCodeEmploisMult", u"LabelCodeEmploisMult"},
    {u"S21.G00.40.037", u"ComboBoxCodeEmployeursMult", u"LabelCodeEmployeursMult"},
    {u"S21.G00.40.038", u"EditCodeMetier", u"LabelCodeMetier"},
    {u"S21.G00.40.039", u"EditCodeRegimeAcc", u"LabelCodeRegimeAcc"},
    {u"S21.G00.40.040", u"EditCodeRisque", u"LabelCodeRisque"},
    {u"S21.G00.40.041", u"EditPositionConv", u"LabelPositionConv"},
    {u"S21.G00.40.042", u"EditAPECITA", u"LabelAPECITA"},
    {u"S21.G00.40.043", u"EditMonnaieTxCot", u"LabelTxCot"},
    {u"S21.G00.40.044", u"ComboBoxSalTP", u"LabelSalTP"},
    {u"S21.G00.40.045", u"ComboBoxRemPourboire", u"LabelRemPourboire"},
    {u"S21.G00.40.046", u"ComboBoxEtabUtil", u"LabelSIRETUtil"},
    {u"S21.G00.40.047", u"EditNumCertif", u"LabelNumCertif"},
    {u"S21.G00.40.048", u"EditNumLabel", u"LabelNumLabel"},
    {u"S21.G00.40.049", u"EditNumLicence", u"LabelNumLicence"},
    {u"S21.G00.40.050", u"EditNumObjet", u"LabelNumObjet"},
    {u"S21.G00.40.051", u"EditStatutOrg", u"LabelStatutOrg"},
    {u"S21.G00.40.080", u"QELEditChoixListeFinesseGeo", u"LabelFinessGeo"},
    {u"S21.G00.42.001", u"QELLiveGridAffectationFiscale", u"0"},
    {u"S21.G00.42.003", u"QELLiveGridAffectationFiscale", u"0"},
    {u"S21.G00.42.004", u"QELLiveGridAffectationFiscale", u"0"},
    {u"S21.G00.42.005", u"QELLiveGridAffectationFiscale", u"0"},
    {u"S21.G00.42.006", u"QELLiveGridAffectationFiscale", u"0"},
    {u"S21.G00.44.001", u"QELLiveGridAssujettissement", u"0"},
    {u"S21.G00.44.002", u"QELLiveGridAssujettissement", u"0"},
    {u"S21.G00.44.003", u"QELLiveGridAssujettissement", u"0"},
    {u"S21.G00.45.001", u"EditSIRETContratPrec", u"LabelSIRETContratPrec"},
    {u"S21.G00.45.002", u"EditNumContratDeclPrec", u"LabelNumContratDeclPrec"},
    {u"S21.G00.50.001", u"EditDateVersement", u"LabelDateVersement"},
    {u"S21.G00.50.002", u"EditMonnaieFiscal", u"LabelFiscal"},
    {u"S21.G00.50.003", u"EditNumero", u"LabelNumero"},
    {u"S21.G00.50.004", u"EditMonnaieVerse", u"LabelVerse"},
    {u"S21.G00.50.005", u"EditMonnaieRemNetFiscalPot", u"LabelNetFiscalPotentiel"},
    {u"S21.G00.50.006", u"EditMonnaieTauxPas", u"LabelTauxPas"},
    {u"S21.G00.50.007", u"EditTypeTauxPas", u"LabelTypeTauxPas"},
    {u"S21.G00.50.008", u"EditIdTauxPas", u"LabelIdTauxPas"},
    {u"S21.G00.50.009", u"EditMonnaieMttPas", u"LabelMttPas"},
    {u"S21.G00.51.001", u"QELLiveGridRem", u"2"},
    {u"S21.G00.51.002", u"QELLiveGridRem", u"3"},
    {u"S21.G00.51.009", u"EditDateDebut", u"LabelDateDeb"},
    {u"S21.G00.51.010", u"EditNumContrat", u"LabelNumContrat"},
    {u"S21.G00.51.011", u"QELLiveGridRem", u"1"},
    {u"S21.G00.51.012", u"QELLiveGridRem", u"4"},
    {u"S21.G00.51.013", u"QELLiveGridRem", u"5"},
    {u"S21.G00.51.014", u"QELLiveGridRem", u"0"},
    {u"S21.G00.51.015", u"QELLiveGridRem", u"0"},
    {u"S21.G00.51.016", u"QELLiveGridRem", u"0"},
    {u"S21.G00.51.019", u"QELLiveGridRem", u"0"},
    {u"S21.G00.52.001", u"QELLiveGridPrime", u"1"},
    {u"S21.G00.52.002", u"QELLiveGridPrime", u"5"},
    {u"S21.G00.52.003", u"QELLiveGridPrime", u"2"},
    {u"S21.G00.52.004", u"QELLiveGridPrime", u"3"},
    {u"S21.G00.52.005", u"EditDateDebut", u"LabelDateDeb"},
    {u"S21.G00.52.006", u"EditNumContrat", u"LabelNumContrat"},
    {u"S21.G00.52.007", u"QELLiveGridPrime", u"4"},
    {u"S21.G00.53.001", u"QELLiveGridActivite", u"1"},
    {u"S21.G00.53.002", u"QELLiveGridActivite", u"3"},
    {u"S21.G00.53.003", u"QELLiveGridActivite", u"2"},
    {u"S21.G00.54.001", u"QELLiveGridRevenu", u"1"},
    {u"S21.G00.54.002", u"QELLiveGridRevenu", u"4"},
    {u"S21.G00.54.003", u"QELLiveGridRevenu", u"2"},
    {u"S21.G00.54.004", u"QELLiveGridRevenu", u"3"},
    {u"S21.G00.55.001", u"QELLiveGridComposantsVersement", u"0"},
    {u"S21.G00.55.002", u"QELLiveGridComposantsVersement", u"0"},
    {u"S21.G00.55.003", u"QELLiveGridComposantsVersement", u"0"},
    {u"S21.G00.55.004", u"QELLiveGridComposantsVersement", u"0"},
    {u"S21.G00.55.005", u"QELLiveGridComposantsVersement", u"0"},
    {u"S21.G00.56.001", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.002", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.003", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.004", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.005", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.006", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.007", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.009", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.010", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.013", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.014", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.56.015", u"QELLiveGridRegularisationPas", u"0"},
    {u"S21.G00.58.001", u"QELLiveGridRevenuNet", u"0"},
    {u"S21.G00.58.002", u"QELLiveGridRevenuNet", u"0"},
    {u"S21.G00.58.003", u"QELLiveGridRevenuNet", u"0"},
    {u"S21.G00.58.004", u"QELLiveGridRevenuNet", u"0"},
    {u"S21.G00.60.001", u"ComboBoxMotifDebut", u"LabelMotifDebut"},
    {u"S21.G00.60.002", u"EditDateDjtp", u"LabelDateDJTP"},
    {u"S21.G00.60.003", u"EditDateFinPrev", u"LabelDateFinPrev"},
    {u"S21.G00.60.004", u"CheckBoxSubro", u"0"},
    {u"S21.G00.60.005", u"EditDateDebutSubro", u"LabelDateDebutSubro"},
    {u"S21.G00.60.006", u"EditDateFinSubro", u"LabelDateFinSubro"},
    {u"S21.G00.60.007", u"QELEditChoixListeBanque", u"LabelBanque"},
    {u"S21.G00.60.008", u"QELEditChoixListeBanque", u"LabelBanque"},
    {u"S21.G00.60.010", u"EditDateReprise", u"LabelDateReprise"},
    {u"S21.G00.60.011", u"ComboBoxMotifReprise", u"LabelMotifReprise"},
    {u"S21.G00.60.012", u"EditDateAccident", u"LabelAccident"},
    {u"S21.G00.60.600", u"EditSiretCent", u"LabelSiretCent"},
    {u"S21.G00.62.001", u"EditDateFin", u"LabelDateFin"},
    {u"S21.G00.62.002", u"EditMotifRupture", u"LabelMotifRupture"},
    {u"S21.G00.62.003", u"EditDateNotifRupture", u"LabelDateNotification"},
    {u"S21.G00.62.004", u"EditDateSignRupture", u"LabelDateSignature"},
    {u"S21.G00.62.005", u"EditDateEngagement", u"LabelDateEngagement"},
    {u"S21.G00.62.006", u"EditDateDjtp", u"LabelDernierJour"},
    {u"S21.G00.62.008", u"CheckBoxTransaction", u"0"},
    {u"S21.G00.62.009", u"CheckBoxPortabilite", u"0"},
    {u"S21.G00.62.011", u"EditMonnaieNbMoisPreavisCSP", u"LabelNbMoisPreavis"},
    {u"S21.G00.62.013", u"EditMonnaieMontantPreavis", u"LabelMontantIndemnite"},
    {u"S21.G00.62.014", u"EditStatutPart", u"LabelStatutParticulier"},
    {u"S21.G00.62.016", u"EditMaintienAffiliation", u"LabelMaintienAffiliation"},
    {u"S21.G00.62.017", u"EditModaliteFinUsage", u"LabelModaliteFinUsage"},
    {u"S21.G00.63.001", u"QELLiveGridPreavis", u"1"},
    {u"S21.G00.63.002", u"QELLiveGridPreavis", u"2"},
    {u"S21.G00.63.003", u"QELLiveGridPreavis", u"3"},
    {u"S21.G00.65.001", u"QELLiveGridSuspension", u"1"},
    {u"S21.G00.65.002", u"QELLiveGridSuspension", u"2"},
    {u"S21.G00.65.003", u"QELLiveGridSuspension", u"3"},
    {u"S21.G00.65.004", u"QELLiveGridSuspension", u"0"},
    {u"S21.G00.65.005", u"QELLiveGridSuspension", u"0"},
    {u"S21.G00.66.001", u"QELLiveGridTpsPartielTherapeutique", u"1"},
    {u"S21.G00.66.002", u"QELLiveGridTpsPartielTherapeutique", u"2"},
    {u"S21.G00.66.003", u"QELLiveGridTpsPartielTherapeutique", u"3"},
    {u"S21.G00.70.001", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.002", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.003", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.004", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.005", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.006", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.007", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.008", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.009", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.010", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.011", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.012", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.70.013", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.71.002", u"QELLiveGridIRC", u"0"},
    {u"S21.G00.71.003", u"QELliveGridDeclarationsContratsCaisse", u"0"},
    {u"S21.G00.78.001", u"QELLiveGridBaseAssujettie", u"1"},
    {u"S21.G00.78.002", u"QELLiveGridBaseAssujettie", u"2"},
    {u"S21.G00.78.003", u"QELLiveGridBaseAssujettie", u"3"},
    {u"S21.G00.78.004", u"QELLiveGridBaseAssujettie", u"4"},
    {u"S21.G00.78.005", u"QELLiveGridPrev", u"0"},
    {u"S21.G00.78.006", u"", u""},
    {u"S21.G00.78.007", u"QELLiveGridBaseAssujettie", u"5"},
    {u"S21.G00.79.001", u"QELLiveGridCpltBA", u"0"},
    {u"S21.G00.79.004", u"QELLiveGridCpltBA", u"0"},
    {u"S21.G00.79.005", u"QELLiveGridCpltBA", u"0"},
    {u"S21.G00.81.001", u"QELLiveGridCotPro", u"1"},
    {u"S21.G00.81.002", u"QELLiveGridCotPro", u"2"},
    {u"S21.G00.81.003", u"QELLiveGridCotPro", u"3"},
    {u"S21.G00.81.004", u"QELLiveGridCotPro", u"4"},
    {u"S21.G00.81.005", u"QELLiveGridCotPro", u"0"},
    {u"S21.G00.81.006", u"QELLiveGridCotPro", u"0"},
    {u"S21.G00.81.007", u"QELLiveGridCotPro", u"0"},
    {u"S21.G00.82.001", u"QELLiveGridCotisEtab", u"1"},
    {u"S21.G00.82.002", u"QELLiveGridCotisEtab", u"2"},
    {u"S21.G00.82.003", u"QELLiveGridCotisEtab", u"3"},
    {u"S21.G00.82.004", u"QELLiveGridCotisEtab", u"4"},
    {u"S21.G00.82.005", u"QELLiveGridCotisEtab", u"5"},
    {u"S21.G00.82.006", u"QELLiveGridCotisEtab", u"0"},
    {u"S21.G00.85.001", u"EditCode", u"LabelCode"},
    {u"S21.G00.85.002", u"EditAPE", u"LabelAPE"},
    {u"S21.G00.85.003", u"EditVoie", u"LabelNumVoie"},
    {u"S21.G00.85.004", u"EditCP", u"LabelCP"},
    {u"S21.G00.85.005", u"EditVille", u"LabelVille"},
    {u"S21.G00.85.006", u"EditPays", u"LabelPays"},
    {u"S21.G00.85.007", u"EditDistributionEtranger", u"LabelCodeDistributionEtranger"},
    {u"S21.G00.85.009", u"EditDistrib", u"LabelDistrib"},
    {u"S21.G00.85.010", u"ComboBoxNature", u"LabelNature"},
    {u"S21.G00.85.011", u"EditINSEE", u"LabelINSEE"},
    {u"S21.G00.86.001", u"QELLiveGridAnc", u"1"},
    {u"S21.G00.86.002", u"QELLiveGridAnc", u"2"},
    {u"S21.G00.86.003", u"QELLiveGridAnc", u"3"},
    {u"S21.G00.86.004", u"EditNumContrat", u"LabelNumContrat"},
    {u"S21.G93.40", u"QELLiveGridLigneService", u"0"},
    // clang-format on
};

// Looks up one entity by its own id and stops there, for the callers that have no parent to follow
// or that choose the next step themselves. Liste is dereferenced without a test, so it must not be
// null; the result can be null and is to be tested before use.
template<class L>
auto ParId(L *Liste, qint64 Id)
{
    // The pointer is handed on as the list gives it. The fields that receive it only refer to the
    // entity, and nothing in these methods deletes it.
    return Liste->Trouver(Id);
}

// Finds the entity of Id in Liste into Champ, then, when found, goes on with Suite.
template<class T, class L, class F>
void Chercher(T *&Champ, L *Liste, qint64 Id, F &&Suite)
{
    // Champ is a reference to the caller's pointer, so the field is overwritten even on a miss: a
    // former value gives way to null.
    Champ = Liste->Trouver(Id);
    // Suite receives a reference and therefore runs only for an entity that was found. This test
    // is what ends a climb cleanly when a parent id leads nowhere, with the fields further up left
    // as they were.
    if (Champ)
        Suite(*Champ);
}

} // namespace

// Tries the exact code first and its block second, so a row for a rubric takes precedence over a
// row for its whole block. The answer is returned by value, and an unknown code gives a default
// TComposantRC rather than an error.
TComposantRC TrouverComposantRC(const QString &Rubrique)
{
    // Built on first use, never changed afterwards.
    static const QHash<QString, TComposantRC> table = [] {
        // Filled in a local hash and then moved into the constant static. The language guarantees
        // that this initialisation runs once, even when several threads make the first call
        // together.
        QHash<QString, TComposantRC> t;
        // The loop takes its bounds from the array itself, so a row can be added to the table
        // without adjusting a count.
        for (const TSegmentComposant &s : TableComposants) {
            // fromUtf16 is given no length and reads up to the terminating zero, which the u""
            // literals supply.
            const QString cle = QString::fromUtf16(s.Segment);
            // The first row of a segment wins. QHash::insert alone would replace the earlier
            // value, so without this test a repeated segment would take the control of its last
            // row.
            if (!t.contains(cle))
                t.insert(cle, TComposantRC{QString::fromUtf16(s.Composant), QString::fromUtf16(s.LabelComp)});
        }
        // Once returned, the hash is reached only through the const table, which is why the
        // lookups below use constFind and compare with constEnd.
        return t;
    }();
    // S21.G00.30.001, for example, is found here and gives EditNIR with LabelNIR, without a
    // TRubriqueDsn being built.
    if (const auto r = table.constFind(Rubrique); r != table.constEnd())
        return *r;
    // Reached only when the exact code has no row. Building a TRubriqueDsn can throw on text that
    // is not a rubric code, and the handler turns this into the same answer as an unknown rubric.
    try {
        // A rubric of block S21.G93.40 has no row of its own, so its block is looked up instead
        // and gives QELLiveGridLigneService with "0". The fallback works only for blocks that have
        // such a row: an unlisted rubric of S21.G00.30 still finds nothing.
        const auto b = table.constFind(TRubriqueDsn(Rubrique).Bloc());
        if (b != table.constEnd())
            return *b;
    } catch (const std::exception &) {
        // Not a rubric code: no control.
    }
    // Shared end of both failures: a valid code whose block has no row, and text that could not be
    // read as a code.
    return {};
}

// End point of a climb: it sets FEtab and follows no further parent. SuiteCT comes here with the
// establishment of a contract, and TrouverEntiteSegment with a target id or with the establishment
// of the declaration.
void TInfosResultatCtrl::TrouverEtab(qint64 Id)
{
    // Unlike the declaration lists, this one is asked for without a DSN id.
    FEtab = ParId(FCache->Etablissements(), Id);
}

// Top of the organism side. Payments to organisms reach it directly, and slips reach it through
// TrouverDeclarationContratCaisse.
void TInfosResultatCtrl::TrouverDeclarationCaisse(qint64 Id)
{
    // FDeclarationCaisse becomes null when the id is not in the list of the current DSN.
    FDeclarationCaisse = ParId(FCache->GetDeclarationsCaisses(DsnId()), Id);
}

// Middle step of the organism side, between a slip or an establishment contribution below and the
// organism's declaration above.
void TInfosResultatCtrl::TrouverDeclarationContratCaisse(qint64 Id)
{
    // On success two fields are set, FDeclarationContratCaisse and then FDeclarationCaisse; on a
    // miss the first is null and the second is not touched.
    Chercher(FDeclarationContratCaisse, FCache->GetDeclarationsContratsCaisses(DsnId()), Id,
             [this](const auto &E) { TrouverDeclarationCaisse(E.DeclarationCaisseId()); });
}

// Also the parent step for payment components, which pass their VersementOpsId.
void TInfosResultatCtrl::TrouverVersOps(qint64 Id)
{
    // A payment refers straight to the organism's declaration, so FDeclarationContratCaisse is not
    // set on this path.
    Chercher(FVersOPS, FCache->GetVersementsOps(DsnId()), Id,
             [this](const auto &E) { TrouverDeclarationCaisse(E.DeclarationCaisseId()); });
}

// Also the parent step for aggregated contributions, which pass their BordereauCotisationId.
void TInfosResultatCtrl::TrouverBdx(qint64 Id)
{
    // The climb has two more levels from here: the slip gives the contract with the organism, and
    // that contract gives the organism's declaration.
    Chercher(FBdx, FCache->GetBordereauxCotisations(DsnId()), Id,
             [this](const auto &E) { TrouverDeclarationContratCaisse(E.DeclarationContratCaisseId()); });
}

// Expects the id of the employee's declaration, not the id of the employee. Callers that hold the
// latter must use TrouverBlocSalarie.
void TInfosResultatCtrl::TrouverSal(qint64 Id)
{
    // Sets FSal alone: neither a contract nor an establishment is derived from an employee, so FCT
    // and FEtab keep their values.
    FSal = ParId(FCache->GetDeclarationsSalaries(DsnId()), Id);
}

// For entities that know their employee by the pair of DSN and employee id rather than by the id
// of the employee's declaration. Both parts are needed, since SalarieId identifies the employee
// and DsnId the declaration in which he appears.
void TInfosResultatCtrl::TrouverBlocSalarie(qint64 Dsn, qint64 SalarieId)
{
    // The list is chosen with DsnId(), but the match is made on the Dsn argument, so the two
    // should designate the same DSN for a record to be found. Without a match FSal becomes null.
    FSal = FCache->GetDeclarationsSalaries(DsnId())->Trouver(
        [&](TDeclarationSalarie *s) { return s->SalarieId() == SalarieId && s->DsnId() == Dsn; });
}

// Common continuation of the two ways of finding a contract, by declaration id in TrouverCT and by
// contract id in TrouverBlocContrat. FCT must have been assigned just before the call.
void TInfosResultatCtrl::SuiteCT()
{
    // Without a contract there is nothing to read the parents from; FSal and FEtab then keep the
    // values they had.
    if (!FCT)
        return;
    // The DSN id is taken from the contract's declaration itself, so the employee found belongs to
    // the same DSN as the contract.
    TrouverBlocSalarie(FCT->DsnId(), FCT->SalarieId());
    // The employee and the establishment are looked up independently: a missing employee does not
    // prevent FEtab from being set.
    TrouverEtab(FCT->EtablissementId());
}

// Expects the id of the contract's declaration. It is the meeting point of the paths that hold
// this id, such as seniority, hardship and affiliation records.
void TInfosResultatCtrl::TrouverCT(qint64 Id)
{
    // The field is assigned before SuiteCT, which takes no argument and works from FCT.
    FCT = ParId(FCache->GetDeclarationsContrats(DsnId()), Id);
    // Called even after a miss, because SuiteCT tests FCT itself.
    SuiteCT();
}

// Counterpart of TrouverCT for entities that hold the contract's own id, such as payments, notices
// and suspensions. Passing a ContratId to TrouverCT would compare it with declaration ids and
// could pick another contract.
void TInfosResultatCtrl::TrouverBlocContrat(qint64 Dsn, qint64 ContratId)
{
    // The predicate captures the arguments by reference, so it is valid only during this call to
    // Trouver.
    FCT = FCache->GetDeclarationsContrats(DsnId())->Trouver(
        [&](TDeclarationContrat *c) { return c->DsnId() == Dsn && c->ContratId() == ContratId; });
    // Completes FSal and FEtab exactly as TrouverCT does, so later code need not know which way
    // the contract was found.
    SuiteCT();
}

// Gathering point for what hangs on a payment: remunerations, bonuses, gross income, withholding
// adjustments and contribution bases come through here.
void TInfosResultatCtrl::TrouverVers(qint64 Id)
{
    // The payment gives the contract as a DSN and contract pair, hence TrouverBlocContrat; a full
    // climb sets FVers, FCT, FSal and FEtab.
    Chercher(FVers, FCache->GetVersements(DsnId()), Id,
             [this](const auto &E) { TrouverBlocContrat(E.DsnId(), E.ContratId()); });
}

// Used for a remuneration itself and as the parent step of an activity.
void TInfosResultatCtrl::TrouverRem(qint64 Id)
{
    // The contract is not read from the remuneration but reached through its payment, so a payment
    // that is not found leaves FCT unset by this path.
    Chercher(FRem, FCache->GetRemunerations(DsnId()), Id,
             [this](const auto &E) { TrouverVers(E.VersementId()); });
}

// Used for a work stoppage itself and as the parent step of a therapeutic part-time record.
void TInfosResultatCtrl::TrouverDeclAT(qint64 Id)
{
    // A stoppage leads to the employee and not to a contract, so this path sets neither FCT nor
    // FEtab.
    Chercher(FDeclAT, FCache->GetDeclarationsArrets(DsnId()), Id,
             [this](const auto &E) { TrouverBlocSalarie(E.DsnId(), E.SalarieId()); });
}

// Accepts two kinds of id: that of a contribution base or, failing that, that of a contract's
// declaration. The base is tried first, so it wins when the same number exists in both lists.
void TInfosResultatCtrl::TrouverBA(qint64 Id)
{
    // With a base found, the contract comes through its payment: FBA, FVers, then FCT, FSal and
    // FEtab.
    Chercher(FBA, FCache->GetBasesAssujetties(DsnId()), Id,
             [this](const auto &E) { TrouverVers(E.VersementId()); });
    // The test must follow the search, which has just set FBA or cleared it. On this path FVers is
    // not touched, as the contract is reached directly.
    if (!FBA)
        TrouverCT(Id);
}

// Climbs in the opposite direction to the other helpers: the workplace holds no parent id here, so
// a contract that refers to it is sought instead.
void TInfosResultatCtrl::TrouverBlocLieu(qint64 Id)
{
    // The workplace list is asked for without a DSN id, and the contract search below does not
    // depend on this result.
    FLieu = ParId(FCache->LieuxTravail(), Id);
    // Several contracts may share a workplace. Only the one returned by Trouver is used, so FCT
    // then stands for an example of the contracts concerned and not for the full set.
    const TDeclarationContrat *ct = FCache->GetDeclarationsContrats(DsnId())->Trouver(
        [&](TDeclarationContrat *c) { return c->LieuTravailId() == Id && c->DsnId() == DsnId(); });
    // Going through TrouverCT, although the contract is already in hand, also sets FSal and FEtab.
    if (ct)
        TrouverCT(ct->Id());
}

// Segment is the rubric code, Cible the id of the entity concerned, whose kind depends on the
// block, and Decl the declaration, which may be null. At most one branch runs. Fields outside its
// path are not reset, so an object used again keeps earlier values in them.
void TInfosResultatCtrl::TrouverEntiteSegment(const QString &Segment, qint64 Cible, TDsnDossier *Decl)
{
    // A blank code returns before anything is assigned, FDecl included.
    if (Segment.trimmed().isEmpty())
        return;
    FDecl = Decl;
    // Segment must be a code that TRubriqueDsn accepts: there is no handler here, so an exception
    // from its constructor goes on to the caller.
    FRubrique = TRubriqueDsn(Segment);
    const QString bloc = FRubrique.Bloc();
    // Takes the text after the last dot: S21.G00.30 gives "30", hence 30. Were there no dot,
    // lastIndexOf would return -1 and mid(0) would keep the whole text.
    FBlocInt = Conversions::StrToInt(bloc.mid(bloc.lastIndexOf(u'.') + 1));
    const QString b = bloc;
    // Serves the lists fetched directly in the branches; the helpers call DsnId() themselves.
    const qint64 id = DsnId();
    // The whole block text is compared because its number is ambiguous: S21.G00.40 and S21.G93.40
    // both end in 40 but use different lists. Blocks S21.G00.40 and S21.G00.62 share a branch, as
    // both target the contract's declaration. A block without a branch, such as S21.G00.06, sets
    // only FDecl, FRubrique and FBlocInt.
    if (b == u"S20.G00.07"_s)
        FContact = ParId(FCache->GetContactsDsn(id), Cible);
    else if (b == u"S21.G00.11"_s)
        TrouverEtab(Cible);
    else if (b == u"S21.G00.12"_s)
        FCoordsBancairesSpec = ParId(FCache->GetCoordsBancairesSpecs(id), Cible);
    else if (b == u"S21.G00.13"_s)
        FCpltOeth = ParId(FCache->GetCpltOeths(id), Cible);
    else if (b == u"S21.G00.15"_s)
        TrouverDeclarationContratCaisse(Cible);
    else if (b == u"S21.G00.20"_s)
        TrouverVersOps(Cible);
    else if (b == u"S21.G00.22"_s)
        TrouverBdx(Cible);
    else if (b == u"S21.G00.23"_s) {
        // Longest climb on the organism side: FCA, FBdx, FDeclarationContratCaisse, then
        // FDeclarationCaisse.
        Chercher(FCA, FCache->GetCotisationsAgregees(id), Cible,
                 [this](const auto &E) { TrouverBdx(E.BordereauCotisationId()); });
    } else if (b == u"S21.G00.30"_s)
        TrouverSal(Cible);
    else if (b == u"S21.G00.31"_s) {
        FModifSal = ParId(FCache->GetDeclarationsModifsSalaries(id), Cible);
        // A change record names its employee by DSN and employee id, so the search is made by pair
        // and FCT is not involved.
        if (FModifSal)
            TrouverBlocSalarie(FModifSal->DsnId(), FModifSal->SalarieId());
    } else if (b == u"S21.G00.34"_s) {
        // Holds the id of the contract's declaration, so TrouverCT applies and the payment level
        // is skipped.
        Chercher(FPen, FCache->GetPenibilites(id), Cible,
                 [this](const auto &E) { TrouverCT(E.DeclarationContratId()); });
    } else if (b == u"S21.G00.40"_s || b == u"S21.G00.62"_s)
        TrouverCT(Cible);
    else if (b == u"S21.G00.50"_s)
        TrouverVers(Cible);
    else if (b == u"S21.G00.51"_s)
        TrouverRem(Cible);
    else if (b == u"S21.G00.52"_s) {
        // A bonus hangs on the payment directly, so FRem is not set on this path.
        Chercher(FPrime, FCache->GetPrimes(id), Cible,
                 [this](const auto &E) { TrouverVers(E.VersementId()); });
    } else if (b == u"S21.G00.53"_s) {
        // Longest climb on the employee side: an activity sets FAct, FRem, FVers, FCT, FSal and
        // FEtab when each level is found.
        Chercher(FAct, FCache->GetActivites(id), Cible,
                 [this](const auto &E) { TrouverRem(E.RemunerationId()); });
    } else if (b == u"S21.G00.54"_s) {
        // Same level as a bonus: its parent is the payment, not a remuneration.
        Chercher(FRB, FCache->GetRevenusBruts(id), Cible,
                 [this](const auto &E) { TrouverVers(E.VersementId()); });
    } else if (b == u"S21.G00.55"_s) {
        // Belongs to the organism side despite its neighbours: the parent is a payment to an
        // organism, held in FVersOPS and not in FVers.
        Chercher(FCompVers, FCache->GetComposantsVersements(id), Cible,
                 [this](const auto &E) { TrouverVersOps(E.VersementOpsId()); });
    } else if (b == u"S21.G00.56"_s) {
        // Attached to an employee's payment, from which the contract, the employee and the
        // establishment follow.
        Chercher(FRegularisationPas, FCache->GetRegularisationPass(id), Cible,
                 [this](const auto &E) { TrouverVers(E.VersementId()); });
    } else if (b == u"S21.G00.60"_s)
        TrouverDeclAT(Cible);
    else if (b == u"S21.G00.63"_s) {
        FPreavis = ParId(FCache->GetPreavis(id), Cible);
        // The notice supplies only the contract id; the DSN half of the pair is the current id,
        // whereas the suspension below gives its own.
        if (FPreavis)
            TrouverBlocContrat(id, FPreavis->ContratId());
    } else if (b == u"S21.G00.65"_s) {
        FST = ParId(FCache->GetDeclarationsSuspensions(id), Cible);
        // Both halves of the pair come from the suspension, so they must be read only once it is
        // known to exist.
        if (FST)
            TrouverBlocContrat(FST->DsnId(), FST->ContratId());
    } else if (b == u"S21.G00.66"_s) {
        // Climbs through the stoppage to the employee, so FCT and FEtab are not set here either.
        Chercher(FTPT, FCache->GetTempsPartielsTheras(id), Cible,
                 [this](const auto &E) { TrouverDeclAT(E.DeclarationArretId()); });
    } else if (b == u"S21.G00.70"_s || (b == u"S21.G00.71"_s && Segment != u"S21.G00.71.003"_s)) {
        // S21.G00.71 is split by rubric: S21.G00.71.002 comes here with an affiliation id, while
        // S21.G00.71.003 goes to the next branch, where Cible is the id of an organism contract.
        // The exception is compared with the whole Segment, as the block alone cannot tell them
        // apart.
        Chercher(FAffCaisse, FCache->GetAffiliationsPrevs(id), Cible,
                 [this](const auto &E) { TrouverCT(E.DeclarationContratId()); });
    } else if (b == u"S21.G00.71"_s)
        TrouverDeclarationContratCaisse(Cible);
    else if (b == u"S21.G00.78"_s)
        TrouverBA(Cible);
    else if (b == u"S21.G00.79"_s) {
        // Kept in a separate step instead of Chercher, because the climb must continue even when
        // the complement is not found.
        FCBA = ParId(FCache->GetCpltsBasesAssujetties(id), Cible);
        // Cible can thus be read in three ways, in this order: id of a complement, id of a base,
        // then, through TrouverBA, id of a contract's declaration.
        TrouverBA(FCBA ? FCBA->BaseAssujettieId() : Cible);
    } else if (b == u"S21.G00.81"_s) {
        // The contribution always supplies a base id, but TrouverBA may still try that id as a
        // contract's declaration when no such base exists.
        Chercher(FCotPro, FCache->GetCotisationsProportionnelles(id), Cible,
                 [this](const auto &E) { TrouverBA(E.BaseAssujettieId()); });
    } else if (b == u"S21.G00.82"_s) {
        FCotEtab = ParId(FCache->GetCotisationsEtablissements(id), Cible);
        // Guards both steps below: without the contribution, neither the organism nor the
        // establishment is looked up.
        if (FCotEtab) {
            // Sets the organism contract and then, if it is found, the organism's declaration.
            TrouverDeclarationContratCaisse(FCotEtab->DeclarationContratCaisseId());
            // No contract lies on this path to lead to the establishment, so it is taken from the
            // declaration being examined; with a null Decl the id passed is 0.
            TrouverEtab(FDecl ? FDecl->EtablissementId() : 0);
        }
    } else if (b == u"S21.G00.85"_s)
        TrouverBlocLieu(Cible);
    else if (b == u"S21.G00.86"_s) {
        // Seniority is attached to the contract's declaration, so FCT, FSal and FEtab follow
        // without a payment.
        Chercher(FAnc, FCache->GetAnciennetes(id), Cible,
                 [this](const auto &E) { TrouverCT(E.DeclarationContratId()); });
    } else if (b == u"S21.G93.40"_s) {
        // The only S21 block here outside G00; its rubrics also depend on the block row of the
        // control table.
        Chercher(FLigneService, FCache->GetLigneServices(id), Cible,
                 [this](const auto &E) { TrouverCT(E.DeclarationContratId()); });
    } else if (b == u"S89.G00.32"_s)
        FBeneficiaireHonoraire = ParId(FCache->GetBeneficiairesHonoraires(id), Cible);
    else if (b == u"S89.G00.87"_s || b == u"S89.G00.88"_s || b == u"S89.G00.89"_s) {
        // Three blocks share one list and one field; FBlocInt, which is 87, 88 or 89, still tells
        // which of them was asked for. The parent is given by the id of the employee's
        // declaration, so TrouverSal is used and not the search by pair.
        Chercher(FTitre, FCache->GetTitres(id), Cible,
                 [this](const auto &E) { TrouverSal(E.DeclarationSalarieId()); });
    }
}
