#include "dsn/cadres/FrameContrat.h"

#include "base/Exception.h"
#include "dsn/cadres/ControlesCadre.h"
#include "dsn/cadres/FormGestionLieuxTravail.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/Employeur.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditDate.h"
#include "ui/grids/EditMonnaie.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ControlesCadre;

// The kinds of controls of the contract's fields.
enum TGenreChamp {
    gcTexte,
    gcDate,
    gcChoix,     // code edit with chooser
    gcListe,     // list without empty item
    gcListeVide, // list with an empty first item
    gcMontant,
    gcMontant4, // four decimals
    gcEntier,   // amount edit without decimals, an integer property
    gcLieu,     // a workplace of the dossier
};

struct TFrameContrat::TChamp
{
    const char16_t *Onglet;
    const char16_t *Groupe;
    const char16_t *Controle;
    const char16_t *Label;
    const char16_t *Texte;
    const char16_t *Propriete;
    const char16_t *Rubrique;
    TGenreChamp Genre;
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

QString S(const char16_t *Texte)
{
    return Texte ? QString::fromUtf16(Texte) : QString();
}

} // namespace

TFrameContrat::TFrameContrat(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameContrat"_s);
    auto *disposition = new QVBoxLayout(this);
    QWidget *panel = nullptr;
    LabelEnteteContrat = CreerEntete(disposition, u"Contrat"_s, &panel);
    LabelEnteteContrat->setObjectName(u"LabelEnteteContrat"_s);
    XPBitBtnAnnulerSaisie = CreerBoutonAnnuler(panel, u"Annuler l'ensemble des saisies du contrat"_s);
    panel->layout()->addWidget(XPBitBtnAnnulerSaisie);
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
    TabSheetRisques = onglet(u"TabSheetRisques"_s, u"Risques"_s);
    TabSheetDivers = onglet(u"TabSheetDivers"_s, u"Divers"_s);
    const QHash<QString, QWidget *> onglets = {{u"S"_s, TabSheetSignaletique},
                                               {u"F"_s, TabSheetFonctionPublique},
                                               {u"O"_s, TabSheetOrganisme},
                                               {u"R"_s, TabSheetRisques},
                                               {u"D"_s, TabSheetDivers}};
    const QHash<QString, QString> titres = {{u"GroupBoxSignal"_s, u"Contrat"_s},
                                            {u"GroupBoxFP"_s, u"Fonction publique"_s},
                                            {u"GroupBoxAssur"_s, u" Assurance chômage - Régime public "_s},
                                            {u"GroupBoxVieillesse"_s, u" Vieillesse "_s},
                                            {u"GroupBoxMaladie"_s, u" Maladie "_s},
                                            {u"GroupBoxAT"_s, u" Accident de travail "_s},
                                            {u"GroupBoxSpectacle"_s, u"Spectacle"_s}};
    QHash<QString, QGroupBox *> groupes;
    for (const TChamp &c : Champs) {
        const QString nomGroupe = S(c.Groupe);
        QGroupBox *groupe = groupes.value(nomGroupe);
        if (!groupe) {
            QWidget *page = onglets.value(S(c.Onglet));
            groupe = new QGroupBox(titres.value(nomGroupe), page);
            groupe->setObjectName(nomGroupe);
            new QGridLayout(groupe);
            page->layout()->addWidget(groupe);
            groupes.insert(nomGroupe, groupe);
            FGroupes.append(groupe);
        }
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
        case gcMontant:
        case gcMontant4:
        case gcEntier: {
            auto *m = new TEditMonnaie(groupe);
            m->setObjectName(S(c.Controle));
            m->setToolTip(u"Appuyez sur F12 pour activer le mode calculatrice"_s);
            if (c.Longueur > 0)
                m->setMaxLength(c.Longueur);
            m->SetAffCentimes(c.Genre != gcEntier);
            m->SetQuatreDecimales(c.Genre == gcMontant4);
            controle = m;
            break;
        }
        }
        Placer(qobject_cast<QGridLayout *>(groupe->layout()), Libelle(groupe, S(c.Label), S(c.Texte)),
               controle);
    }
    for (QWidget *page : onglets)
        qobject_cast<QVBoxLayout *>(page->layout())->addStretch();
    ComboBoxLieuTvl = qobject_cast<QComboBox *>(Controle(u"ComboBoxLieuTvl"_s));
    ComboBoxEtabUtil = qobject_cast<QComboBox *>(Controle(u"ComboBoxEtabUtil"_s));
    XPBitBtnLieuTravail = new TXPBitBtn(u"..."_s, ComboBoxLieuTvl->parentWidget());
    XPBitBtnLieuTravail->setObjectName(u"XPBitBtnLieuTravail"_s);
    XPBitBtnLieuTravail->setToolTip(u"Gestion des lieux de travail ..."_s);
    {
        auto *grille = qobject_cast<QGridLayout *>(ComboBoxLieuTvl->parentWidget()->layout());
        const int index = grille->indexOf(ComboBoxLieuTvl);
        int ligne = 0, colonne = 0, h = 0, l = 0;
        grille->getItemPosition(index, &ligne, &colonne, &h, &l);
        grille->addWidget(XPBitBtnLieuTravail, ligne, colonne + 1);
    }
    connect(XPBitBtnLieuTravail, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnLsLieuTravailClick(); }); });
    connect(CheckBoxExclureContrat, &QAbstractButton::clicked, this,
            [this] { Executer([this] { CheckBoxExclureContratClick(); }); });
    if (auto *nature = qobject_cast<TQELEditChoixListe *>(Controle(u"QELEditChoixListeNatureContrat"_s)))
        nature->OnCodeChanged = [this](TQELEditChoixListe *) {
            // The reason for recourse follows the visibility of its edit.
            auto *motif = qobject_cast<TQELEditChoixListe *>(Controle(u"QELEditChoixListeMotifRecours"_s));
            if (QWidget *label = Controle(u"LabelMotifRecours"_s); label && motif)
                label->setVisible(motif->isVisibleTo(this));
        };
}

TFrameContrat::~TFrameContrat() = default;

QWidget *TFrameContrat::Controle(const QString &Nom) const
{
    return TrouverControle(Nom);
}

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
    const QScopedValueRollback chargement(FChargementEnCours, true);
    ChargerDeclaration(Cache, Dsn);
    FDeclarationContrat = Contrat;
    FOnChangementExclure = std::move(OnChangementExclure);
    for (QGroupBox *g : std::as_const(FGroupes))
        g->setEnabled(!FLectureSeule);
    CheckBoxExclureContrat->setEnabled(!FLectureSeule);
    const QString nature = Dsn->Nature();
    XPBitBtnLieuTravail->setVisible(nature == u"01"_s || nature == u"06"_s);
    const bool anciennete = Dsn->Phase() >= 3 && QStringList{u"01"_s, u"07"_s, u"08"_s}.contains(nature);
    PageControlContrat->setTabVisible(PageControlContrat->indexOf(TabSheetDivers), anciennete);
    ChargerChamps();
    PageControlContrat->setCurrentWidget(TabSheetSignaletique);
    CheckBoxExclureContrat->setVisible(nature == u"01"_s);
}

void TFrameContrat::Recharger()
{
    ChargerFrame(FCache, FDsn, FDeclarationContrat, FOnChangementExclure);
}

void TFrameContrat::ChargerLieux()
{
    for (QComboBox *combo : {ComboBoxLieuTvl, ComboBoxEtabUtil}) {
        const qint64 id = combo == ComboBoxLieuTvl ? FDeclarationContrat->LieuTravailId()
                                                   : FDeclarationContrat->EtablissementUtilId();
        combo->clear();
        combo->addItem(QString(), qint64(0));
        int index = -1;
        for (const TLieuTravail *l : *FCache->LieuxTravail()) {
            combo->addItem(l->LibAffichage(), l->Id());
            if (l->Id() == id && id != 0)
                index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
    }
}

void TFrameContrat::ChargerChamps()
{
    TDeclarationContrat *ct = FDeclarationContrat;
    const TClasseEntite &classe = ct->ClasseEntite();
    const int phase = FDsn->Phase();
    LabelEnteteContrat->setText(ct->LibAffichage());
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
            ChargerComboBox(*FCache, S(c.Rubrique), combo, c.Phase3 ? qMax(phase, 3) : phase);
            if (c.Genre == gcListe && combo->count() > 0 && combo->itemText(0).isEmpty())
                combo->removeItem(0);
            Selectionner(combo, valeur.toString());
            break;
        }
        case gcMontant:
        case gcMontant4:
        case gcEntier:
            static_cast<TEditMonnaie *>(w)->SetMontant(Currency::FromDouble(valeur.toDouble()));
            break;
        case gcLieu:
            break;
        }
    }
    ChargerLieux();
    CheckBoxExclureContrat->setChecked(!ct->Inclure());
    PageControlContrat->setVisible(ct->Inclure());
}

void TFrameContrat::Valider()
{
    TDeclarationContrat *ct = FDeclarationContrat;
    if (!ct || !FCache || FLectureSeule)
        return;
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
            v = ListeValeurDsn::ValeurComboBox(static_cast<QComboBox *>(w));
            break;
        case gcMontant:
        case gcMontant4:
        case gcEntier: {
            auto *m = static_cast<TEditMonnaie *>(w);
            m->Valider();
            const double montant = m->Montant().ToDouble();
            v = c.Genre == gcEntier ? QVariant(int(std::trunc(montant))) : QVariant(montant);
            break;
        }
        case gcLieu: {
            auto *combo = static_cast<QComboBox *>(w);
            v = combo->currentIndex() < 0 ? qint64(0) : combo->currentData().toLongLong();
            break;
        }
        }
        valeurs.insert(S(c.Propriete), v);
    }
    for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it)
        classe.Propriete(it.key()).Ecrire(*ct, it.value());
    ct->SetInclure(!CheckBoxExclureContrat->isChecked());
    ct->SetCodeMetier(QString());
    if (ct->EstModifie()) {
        EnTransaction([&] { FCache->Service()->SauverDeclarationContrat(*ct); });
        ct->SetEstModifie(false);
    }
}

void TFrameContrat::CheckBoxExclureContratClick()
{
    const bool exclu = CheckBoxExclureContrat->isChecked();
    if (!FChargementEnCours && FOnChangementExclure)
        FOnChangementExclure(exclu);
    PageControlContrat->setVisible(!exclu);
}

void TFrameContrat::XPBitBtnLsLieuTravailClick()
{
    if (!FFenetreLieux)
        FFenetreLieux = new TFormGestionLieuxTravail(this);
    if (SurFenetreLieux) {
        FFenetreLieux->AfficherFeuille(FCache, FDsn, false);
        SurFenetreLieux(*FFenetreLieux);
        FFenetreLieux->hide();
    } else {
        FFenetreLieux->AfficherFeuille(FCache, FDsn);
    }
    ChargerLieux();
}
