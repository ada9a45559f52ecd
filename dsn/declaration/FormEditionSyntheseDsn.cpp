/*
 * Runs a window where reports of one monthly declaration are ticked, produced by the payroll
 * service, then previewed or mailed. Ouvrir must come first: it stores the declaration and fills
 * the two month lists, on which the date methods, the production and the mail text depend. Both
 * action buttons follow the same path: check the selection, fill the two result lists, then hand
 * them to a replaceable function. Ticks pass through one refresh that keeps the group masters and
 * the action buttons in step with the boxes. Failures travel as exceptions up to the button
 * handlers, which show them in a message box.
 */
#include "dsn/declaration/FormEditionSyntheseDsn.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "bridge/service/ServiceQelPaie.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/declaration/ApercuEdition.h"
#include "platform/mail/QELMail.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using TC = TCaisse::TTypeCaisse;

// One ticked box yields one report for each of these 17 types. The values are cast from plain
// numbers, so renumbering TTypeCaisse would silently change which reports come out.
const TC TypesAutresTotaux[] = {TC(2),  TC(3),  TC(4),  TC(5),  TC(6),  TC(7),  TC(8),  TC(11), TC(13),
                                TC(15), TC(16), TC(17), TC(18), TC(19), TC(20), TC(21), TC(22)};
// Shares no value with TypesAutresDetails, so ticking both boxes never asks for the same
// per-employee report twice. Keep the two lists disjoint when a type is added.
const TC TypesRetraite[] = {TC(1), TC(16), TC(17), TC(18), TC(19), TC(20), TC(21)};
const TC TypesAutresDetails[] = {TC(2), TC(3),  TC(4),  TC(5),  TC(6),  TC(7), TC(8),
                                 TC(9), TC(10), TC(11), TC(13), TC(15), TC(22)};

// The first day of the month Mois months after 1 December of the year before Date.
double MoisDepuisDecembre(double Date, int Mois)
{
    int annee = 0, mois = 0, jour = 0;
    DateSerial::DecodeDate(Date, annee, mois, jour);
    // For any day of March 2024 the base is 1 December 2023: Mois 0 gives that day, 1 gives 1
    // January 2024 and 3 gives 1 March 2024. An offset from 1 to 12 is therefore also the calendar
    // month number in the declaration's year, which Ouvrir uses to preselect a month.
    return DateSerial::FromQDate(QDate(annee - 1, 12, 1).addMonths(Mois));
}

} // namespace

// Builds the widgets and their connections only; no declaration is known until Ouvrir. The widgets
// have Qt parents, which delete them.
TFormEditionSyntheseDsn::TFormEditionSyntheseDsn(QWidget *Parent)
    : TFicheQel(Parent)
{
    setObjectName(u"FormEditionSyntheseDsn"_s);
    setWindowTitle(u"Editions DSN"_s);
    auto *principal = new QVBoxLayout(this);

    GroupBoxPeriode = new QGroupBox(u"Période"_s, this);
    GroupBoxPeriode->setObjectName(u"GroupBoxPeriode"_s);
    auto *dispPeriode = new QHBoxLayout(GroupBoxPeriode);
    auto *labelDebut = new QLabel(u"Début"_s, GroupBoxPeriode);
    labelDebut->setObjectName(u"LabelDebut"_s);
    ComboBoxDebut = new QComboBox(GroupBoxPeriode);
    ComboBoxDebut->setObjectName(u"ComboBoxDebut"_s);
    auto *labelFin = new QLabel(u"Fin"_s, GroupBoxPeriode);
    labelFin->setObjectName(u"LabelFin"_s);
    ComboBoxFin = new QComboBox(GroupBoxPeriode);
    ComboBoxFin->setObjectName(u"ComboBoxFin"_s);
    dispPeriode->addWidget(labelDebut);
    dispPeriode->addWidget(ComboBoxDebut, 1);
    dispPeriode->addWidget(labelFin);
    dispPeriode->addWidget(ComboBoxFin, 1);
    principal->addWidget(GroupBoxPeriode);

    // Makes a group with a grid whose row 0 is kept for the master box. Maitre is the address of
    // the member to fill; with nullptr the group has no master and row 0 stays empty, because Case
    // places its boxes from row 1 on.
    const auto groupe = [this](const QString &Nom, QCheckBox **Maitre, const QString &TexteMaitre,
                               const QString &Titre) {
        auto *g = new QGroupBox(Titre, this);
        g->setObjectName(Nom);
        auto *grille = new QGridLayout(g);
        if (Maitre) {
            // The master sits in a panel and not directly in the group. Searches limited to direct
            // children therefore miss it: Cases would otherwise have to tell it apart, and the
            // connection loop below would wire it a second time.
            auto *panel = new QWidget(g);
            // Dropping the 8 characters of "GroupBox" leaves the suffix: "GroupBoxDetail" gives
            // "PanelDetail" here and "CheckBoxDetail" for the master. A group name must keep that
            // prefix.
            panel->setObjectName(u"Panel"_s + Nom.mid(8));
            auto *disp = new QHBoxLayout(panel);
            disp->setContentsMargins(0, 0, 0, 0);
            *Maitre = new QCheckBox(TexteMaitre, panel);
            (*Maitre)->setObjectName(u"CheckBox"_s + Nom.mid(8));
            QFont police = (*Maitre)->font();
            police.setBold(true);
            (*Maitre)->setFont(police);
            disp->addWidget(*Maitre);
            grille->addWidget(panel, 0, 0, 1, 2);
        }
        return g;
    };
    GroupBoxTotalisation = groupe(u"GroupBoxTotalisation"_s, &CheckBoxTotalisation,
                                  u"Cotisations agrégées - détail des versements OPS"_s, {});
    CheckBoxTotalisationURSSAFCumul =
        Case(GroupBoxTotalisation, u"CheckBoxTotalisationURSSAFCumul"_s, u"URSSAF (Totalisation)"_s);
    CheckBoxTotalisationURSSAFDetail =
        Case(GroupBoxTotalisation, u"CheckBoxTotalisationURSSAFDetail"_s, u"URSSAF (Détail par période)"_s);
    CheckBoxTotalisationMsa = Case(GroupBoxTotalisation, u"CheckBoxTotalisationMsa"_s, u"MSA"_s);
    CheckBoxTotalisationOC =
        Case(GroupBoxTotalisation, u"CheckBoxTotalisationOC"_s, u"Organismes complémentaires"_s);
    CheckBoxTotalisationAA = Case(GroupBoxTotalisation, u"CheckBoxTotalisationAA"_s, u"Agirc Arrco"_s);
    CheckBoxTotalisationDGFiP = Case(GroupBoxTotalisation, u"CheckBoxTotalisationDGFiP"_s, u"DGFiP"_s);
    CheckBoxTotalisationAutre =
        Case(GroupBoxTotalisation, u"CheckBoxTotalisationAutre"_s, u"Autres organismes"_s);
    // Its reports are per employee over the months chosen: a heading of its own, not the synthesis's.
    GroupBoxDetail =
        groupe(u"GroupBoxDetail"_s, &CheckBoxDetail, u"Cotisations par salarié sur la période"_s, {});
    CheckBoxDetailAutres = Case(GroupBoxDetail, u"CheckBoxDetailAutres"_s, u"Autres"_s);
    CheckBoxEditionPas = Case(GroupBoxDetail, u"CheckBoxEditionPas"_s, u"Prélèvement à la source"_s);
    CheckBoxDetailRetraite = Case(GroupBoxDetail, u"CheckBoxDetailRetraite"_s, u"Retraite complémentaire"_s);
    CheckBoxDetailMSA = Case(GroupBoxDetail, u"CheckBoxDetailMSA"_s, u"MSA"_s);
    GroupBoxSynthese = groupe(u"GroupBoxSynthese"_s, &CheckBoxSynthese,
                              u"Editions de synthèse de la déclaration en cours"_s, {});
    CheckBoxVersement = Case(GroupBoxSynthese, u"CheckBoxVersement"_s, u"Versements individu"_s);
    CheckBoxRemuneration = Case(GroupBoxSynthese, u"CheckBoxRemuneration"_s, u"Rémunérations"_s);
    CheckBoxPrime = Case(GroupBoxSynthese, u"CheckBoxPrime"_s, u"Primes, gratifications et indemnités"_s);
    CheckBoxChangContrat = Case(GroupBoxSynthese, u"CheckBoxChangContrat"_s, u"Changements contrat"_s);
    CheckBoxChangIndiv = Case(GroupBoxSynthese, u"CheckBoxChangIndiv"_s, u"Changements individu"_s);
    CheckBoxSortie = Case(GroupBoxSynthese, u"CheckBoxSortie"_s, u"Sorties"_s);
    CheckBoxEntree = Case(GroupBoxSynthese, u"CheckBoxEntree"_s, u"Entrées"_s);
    CheckBoxAutreSuspContrat = Case(GroupBoxSynthese, u"CheckBoxAutreSuspContrat"_s,
                                    u"Autres suspensions de l'exécution du contrat"_s);
    CheckBoxDeclarationAT = Case(GroupBoxSynthese, u"CheckBoxDeclarationAT"_s, u"Arrêts de travail"_s);
    CheckBoxCotisationIndiv =
        Case(GroupBoxSynthese, u"CheckBoxCotisationIndiv"_s, u"Cotisations individuelles"_s);
    CheckBoxCompltBaseAssujettie =
        Case(GroupBoxSynthese, u"CheckBoxCompltBaseAssujettie"_s, u"Composants de base assujettie"_s);
    CheckBoxBaseAssujettie = Case(GroupBoxSynthese, u"CheckBoxBaseAssujettie"_s, u"Bases assujetties"_s);
    CheckBoxAutreRevenu =
        Case(GroupBoxSynthese, u"CheckBoxAutreRevenu"_s, u"Autres éléments de revenu brut"_s);
    CheckBoxActivite = Case(GroupBoxSynthese, u"CheckBoxActivite"_s, u"Activités"_s);
    CheckBoxRevenuNet =
        Case(GroupBoxSynthese, u"CheckBoxRevenuNet"_s, u"Éléments de revenus calculés en net"_s);
    // Both boxes are created before either loses its tag. Case counts tagged boxes to find the
    // next cell, so clearing the first tag earlier would put the second box in the same cell.
    GroupBoxVersementOPS = groupe(u"GroupBoxVersementOPS"_s, nullptr, {}, {});
    CheckBoxVersementsOPS = Case(GroupBoxVersementOPS, u"CheckBoxVersementsOPS"_s,
                                 u"Avis des paiements de la déclaration en cours"_s);
    CheckBoxHonoraires = Case(GroupBoxVersementOPS, u"CheckBoxHonoraires"_s, u"Honoraires"_s);
    // The notices are no group's reports: no master follows them.
    CheckBoxVersementsOPS->setProperty("Tag", 0);
    CheckBoxHonoraires->setProperty("Tag", 0);
    for (QGroupBox *g : {GroupBoxTotalisation, GroupBoxDetail, GroupBoxSynthese, GroupBoxVersementOPS})
        principal->addWidget(g);

    auto *panelBas = new QWidget(this);
    panelBas->setObjectName(u"PanelBas"_s);
    auto *dispBas = new QHBoxLayout(panelBas);
    dispBas->addStretch();
    XpBitBtnImprimer = new TXPBitBtn(u"Aperçu"_s, panelBas);
    XpBitBtnImprimer->setObjectName(u"XpBitBtnImprimer"_s);
    XpBitBtnEnvoiMail = new TXPBitBtn(u"Envoi par mail"_s, panelBas);
    XpBitBtnEnvoiMail->setObjectName(u"XpBitBtnEnvoiMail"_s);
    XpBitBtnAnnuler = new TXPBitBtn(u"Fermer"_s, panelBas);
    XpBitBtnAnnuler->setObjectName(u"XpBitBtnAnnuler"_s);
    dispBas->addWidget(XpBitBtnImprimer);
    dispBas->addWidget(XpBitBtnEnvoiMail);
    dispBas->addWidget(XpBitBtnAnnuler);
    principal->addWidget(panelBas);

    // The masters are wired to clicked, which setChecked does not emit, so CheckBoxClick can
    // change a master from code without starting CaseMaitreClic.
    connect(CheckBoxTotalisation, &QCheckBox::clicked, this,
            [this] { CaseMaitreClic(CheckBoxTotalisation, GroupBoxTotalisation); });
    connect(CheckBoxDetail, &QCheckBox::clicked, this,
            [this] { CaseMaitreClic(CheckBoxDetail, GroupBoxDetail); });
    connect(CheckBoxSynthese, &QCheckBox::clicked, this,
            [this] { CaseMaitreClic(CheckBoxSynthese, GroupBoxSynthese); });
    // Goes through the direct children and not through Cases, so that the two untagged boxes of
    // the last group refresh the buttons too.
    for (QGroupBox *g : {GroupBoxTotalisation, GroupBoxDetail, GroupBoxSynthese, GroupBoxVersementOPS})
        for (QCheckBox *c : g->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
            connect(c, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
    // Only this button closes the window; previewing and mailing leave it open, so several sets
    // can be produced in a row.
    connect(XpBitBtnAnnuler, &QAbstractButton::clicked, this, &QDialog::reject);
    // Wraps both action buttons because their methods report problems by throwing, and an
    // exception must not leave a slot and enter Qt's event loop. Code that calls the methods
    // directly gets the exceptions itself.
    const auto executer = [this](void (TFormEditionSyntheseDsn::*Action)()) {
        try {
            (this->*Action)();
        } catch (const Exception &e) {
            QelMessageDlg::Afficher(e.Message(), mtError, {mbOK}, 0, mrOk, this);
        } catch (const std::exception &e) {
            QelMessageDlg::Afficher(QString::fromUtf8(e.what()), mtError, {mbOK}, 0, mrOk, this);
        }
    };
    connect(XpBitBtnImprimer, &QAbstractButton::clicked, this,
            [executer] { executer(&TFormEditionSyntheseDsn::XpBitBtnImprimerClick); });
    connect(XpBitBtnEnvoiMail, &QAbstractButton::clicked, this,
            [executer] { executer(&TFormEditionSyntheseDsn::XpBitBtnEnvoiMailClick); });
    // Default actions, held in public function members so that a caller can replace them after
    // construction. The preview is called once per report, in list order.
    AfficherEditions = [this](const QList<TEdition> &Editions) {
        for (const TEdition &e : Editions)
            ApercuEdition::Afficher(e.Nom, e.Fichier, this);
    };
    EnvoyerMail = [](const QString &Destinataire, const QString &Sujet, const QString &Texte,
                     const QStringList &Fichiers) {
        return TQELMail::EnvoyerMAPI(Destinataire, Sujet, Texte, Fichiers);
    };
}

// The cache, the declaration and the establishment are borrowed pointers and are not deleted here.
// They must outlive their use by the window.
TFormEditionSyntheseDsn::~TFormEditionSyntheseDsn() = default;

// Creates a report box and places it in the next free cell, two per row, in creation order. The
// order of the calls in the constructor is thus the order on screen.
QCheckBox *TFormEditionSyntheseDsn::Case(QGroupBox *Groupe, const QString &Nom, const QString &Texte)
{
    auto *c = new QCheckBox(Texte, Groupe);
    c->setObjectName(Nom);
    // Tag 2 marks a box that follows its group's master. It must be set before Cases is called
    // below, because the new box has to be in the count.
    c->setProperty("Tag", 2);
    // The cast is unchecked and relies on the group coming from the constructor's groupe helper,
    // which installs a grid.
    auto *grille = static_cast<QGridLayout *>(Groupe->layout());
    // The count includes the new box, hence the -1. The fifth box has n = 4 and lands in row 3,
    // column 0; the sixth has n = 5 and lands in row 3, column 1.
    const int n = int(Cases(Groupe).size()) - 1;
    grille->addWidget(c, 1 + n / 2, n % 2);
    return c;
}

// Returns the boxes governed by the group's master: direct children with tag 2. A box without the
// tag reads as 0 and is left out.
QList<QCheckBox *> TFormEditionSyntheseDsn::Cases(QGroupBox *Groupe) const
{
    QList<QCheckBox *> cases;
    for (QCheckBox *c : Groupe->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
        if (c->property("Tag").toInt() == 2)
            cases.append(c);
    return cases;
}

// Copies the master's state to its boxes. setChecked emits no clicked signal, so the boxes do not
// refresh anything themselves and one explicit call at the end does it for the whole group.
void TFormEditionSyntheseDsn::CaseMaitreClic(QCheckBox *Maitre, QGroupBox *Groupe)
{
    for (QCheckBox *c : Cases(Groupe))
        c->setChecked(Maitre->isChecked());
    CheckBoxClick();
}

// Recomputes the masters and the buttons from the boxes. A master is ticked as soon as one of its
// boxes is, so clicking the master of a partly ticked group unticks the whole group.
void TFormEditionSyntheseDsn::CheckBoxClick()
{
    const std::pair<QCheckBox *, QGroupBox *> maitres[] = {
        {CheckBoxTotalisation, GroupBoxTotalisation},
        {CheckBoxDetail, GroupBoxDetail},
        {CheckBoxSynthese, GroupBoxSynthese},
    };
    for (const auto &[maitre, g] : maitres) {
        bool coche = false;
        for (QCheckBox *c : Cases(g))
            coche = coche || c->isChecked();
        // Keeps the master silent while its state is derived from the boxes, so that nothing
        // listening to it takes this for a user's action.
        const QSignalBlocker bloqueur(maitre);
        maitre->setChecked(coche);
    }
    // Same condition as the first test of VerifierSelection; a new box outside the three master
    // groups has to be added to both. The month range plays no part here, so a reversed range
    // leaves the buttons enabled and is refused on click.
    const bool actif = CheckBoxTotalisation->isChecked() || CheckBoxDetail->isChecked() ||
                       CheckBoxSynthese->isChecked() || CheckBoxVersementsOPS->isChecked() ||
                       CheckBoxHonoraires->isChecked();
    XpBitBtnEnvoiMail->setEnabled(actif);
    XpBitBtnImprimer->setEnabled(actif);
}

void TFormEditionSyntheseDsn::Ouvrir(TCacheQelPaie *Cache, TDsnDossier *Dsn, const QString &DestinataireMail,
                                     bool TriParNom)
{
    // A missing cache is refused like a missing declaration. The test precedes every assignment,
    // so a refused call leaves the window as it was.
    if (!Dsn || !Cache)
        throw Exception(u"Impossible d'éditer la DSN"_s);
    FCache = Cache;
    FDsn = Dsn;
    FEtablissement = Cache->Etablissements()->Trouver(Dsn->EtablissementId());
    FDestinataireMail = DestinataireMail;
    FTriParNom = TriParNom;
    FEditionsPeriode.clear();
    FEditionsMensuelles.clear();
    // The window can be opened again for another declaration. Without clearing, months would pile
    // up and a list index would no longer be the offset that DateDebut and DateFin expect.
    ComboBoxDebut->clear();
    ComboBoxFin->clear();
    int annee = 0, mois = 0, jour = 0;
    DateSerial::DecodeDate(Dsn->DateMois(), annee, mois, jour);
    // The bound is inclusive, giving mois + 1 entries: a March 2024 declaration lists December
    // 2023 to March 2024 at indexes 0 to 3.
    for (int i = 0; i <= mois; ++i) {
        const QString texte =
            Conversions::FormatDateTime(u"mmmm yyyy"_s, MoisDepuisDecembre(Dsn->DateMois(), i));
        ComboBoxDebut->addItem(texte);
        ComboBoxFin->addItem(texte);
    }
    // Index mois is the declaration's own month, so the range starts as that single month.
    ComboBoxDebut->setCurrentIndex(mois);
    ComboBoxFin->setCurrentIndex(mois);
    for (auto [maitre, g] :
         {std::pair{CheckBoxTotalisation, GroupBoxTotalisation}, std::pair{CheckBoxDetail, GroupBoxDetail},
          std::pair{CheckBoxSynthese, GroupBoxSynthese}}) {
        // Each master is cleared just before its boxes. Clearing the three masters beforehand
        // would not do: CaseMaitreClic ends in CheckBoxClick, which would tick a later master
        // again from boxes still ticked since the previous opening.
        maitre->setChecked(false);
        CaseMaitreClic(maitre, g);
    }
    CheckBoxVersementsOPS->setChecked(false);
    CheckBoxEditionPas->setChecked(false);
    CheckBoxHonoraires->setChecked(false);
    // Needed after the two boxes that no master governs are cleared; the refreshes in the loop may
    // have run while one was still ticked. It leaves both action buttons disabled.
    CheckBoxClick();
}

int TFormEditionSyntheseDsn::AfficherFeuille(TCacheQelPaie *Cache, TDsnDossier *Dsn,
                                             const QString &DestinataireMail, bool TriParNom)
{
    Ouvrir(Cache, Dsn, DestinataireMail, TriParNom);
    return exec();
}

// The list index is the month offset itself. Needs Ouvrir first, since FDsn is dereferenced
// without a test.
double TFormEditionSyntheseDsn::DateDebut() const
{
    return MoisDepuisDecembre(FDsn->DateMois(), ComboBoxDebut->currentIndex());
}

double TFormEditionSyntheseDsn::DateFin() const
{
    return MoisDepuisDecembre(FDsn->DateMois(), ComboBoxFin->currentIndex());
}

void TFormEditionSyntheseDsn::VerifierSelection() const
{
    if (!CheckBoxTotalisation->isChecked() && !CheckBoxDetail->isChecked() &&
        !CheckBoxSynthese->isChecked() && !CheckBoxVersementsOPS->isChecked() &&
        !CheckBoxHonoraires->isChecked())
        throw Exception(u"Au moins une édition doit être sélectionnée."_s);
    // Only these two groups use the month range; the other reports are requested by the
    // declaration's id, so a reversed range does not stop them. The same month at both ends is
    // accepted.
    if ((CheckBoxTotalisation->isChecked() || CheckBoxDetail->isChecked()) &&
        ComboBoxFin->currentIndex() < ComboBoxDebut->currentIndex())
        throw Exception(u"Le mois de début doit être inférieur au mois de fin."_s);
}

// Lists the candidate reports with the function that produces each, copies the ticks and dates,
// runs the ticked ones behind a waiting window, then stores the results. The declaration's own
// reports are produced before the month-range ones, into separate lists.
void TFormEditionSyntheseDsn::CreerLesEditions()
{
    if (!FCache || !FDsn)
        throw Exception(u"Impossible d'éditer la DSN"_s);
    // What the user ticked is read here, on the window's thread; the work only reads these copies.
    struct TPeriode
    {
        // Read only while the ticks are copied, before the work starts; the work itself looks at
        // Coche.
        QCheckBox *Case;
        std::function<QString(TServiceQelPaieAbstrait &, const TEtablissement &, double, double,
                              const QString &)>
            Creer;
        QString Nom;
        bool Coche = false;
    };
    // Returns a producer bound to one type. Type is captured by value because the producer runs
    // long after this call and the loops that supply the type have ended.
    const auto total = [](TC Type) {
        return [Type](TServiceQelPaieAbstrait &S, const TEtablissement &E, double D, double F,
                      const QString &C) { return S.CreerEditionTotalCotisations(E, D, F, C, Type); };
    };
    // A local copy lets the producers capture the sort choice by value and not reach back into the
    // window.
    const bool tri = FTriParNom;
    const auto parSalarie = [tri](TC Type) {
        return [Type, tri](TServiceQelPaieAbstrait &S, const TEtablissement &E, double D, double F,
                           const QString &C) {
            return S.CreerEditionCotisationsParSalarie(E, D, F, C, Type, tri);
        };
    };
    QList<TPeriode> periode;
    periode.append({CheckBoxTotalisationURSSAFCumul, total(TCaisse::tcUrssaf), u"Bordereau URSSAF cumulé"_s});
    periode.append(
        {CheckBoxTotalisationURSSAFDetail,
         [](TServiceQelPaieAbstrait &S, const TEtablissement &E, double D, double F, const QString &C) {
             return S.CreerEditionDetailCotisations(E, D, F, C, TCaisse::tcUrssaf);
         },
         u"Bordereau URSSAF détaillé"_s});
    periode.append({CheckBoxTotalisationOC, total(TCaisse::tcOrganismeComplementaire),
                    u"Totalisation de cotisations - Organismes complémentaires"_s});
    periode.append({CheckBoxTotalisationMsa, total(TCaisse::tcMsa), u"Totalisation de cotisations - MSA"_s});
    periode.append({CheckBoxTotalisationAA, total(TCaisse::tcAgircArrco),
                    u"Totalisation de cotisations - AGIRC-ARRCO"_s});
    periode.append(
        {CheckBoxTotalisationDGFiP, total(TCaisse::tcDgfip), u"Totalisation de cotisations - DGFiP"_s});
    // Several entries share one box here, so a single tick is copied to all of them and each gets
    // its own report, named after its type.
    for (TC type : TypesAutresTotaux)
        periode.append({CheckBoxTotalisationAutre, total(type),
                        u"Totalisation de cotisations - "_s + TCaisse::TypeCaisseToLibelle(type)});
    periode.append({CheckBoxDetailMSA, parSalarie(TCaisse::tcMsa), u"Cotisations par salarié - MSA"_s});
    for (TC type : TypesRetraite)
        periode.append({CheckBoxDetailRetraite, parSalarie(type),
                        u"Cotisations par salarié - "_s + TCaisse::TypeCaisseToLibelle(type)});
    periode.append({CheckBoxEditionPas,
                    [tri](TServiceQelPaieAbstrait &S, const TEtablissement &E, double D, double F,
                          const QString &C) { return S.CreerEditionPrelevementALaSource(E, D, F, C, tri); },
                    u"Prélèvement à la source"_s});
    for (TC type : TypesAutresDetails)
        periode.append({CheckBoxDetailAutres, parSalarie(type),
                        u"Cotisations par salarié - "_s + TCaisse::TypeCaisseToLibelle(type)});
    for (TPeriode &p : periode)
        p.Coche = p.Case->isChecked();

    const double debut = DateDebut();
    const double fin = DateFin();
    // Used only in report names. fin is the first day of the end month, so the label adds a month
    // and removes a day: 1 March 2024 becomes 31/03/2024. The service still receives the first
    // day.
    const QString suffixe =
        u" du "_s + Conversions::FormatDateTime(u"dd/mm/yyyy"_s, debut) + u" au "_s +
        Conversions::FormatDateTime(u"dd/mm/yyyy"_s,
                                    DateSerial::FromQDate(DateSerial::ToQDate(fin).addMonths(1).addDays(-1)));
    const QString mois = Conversions::FormatDateTime(u"mm/yyyy"_s, FDsn->DateMois());
    const int dsnId = int(FDsn->Id());
    const bool versementsOps = CheckBoxVersementsOPS->isChecked();
    const bool honoraires = CheckBoxHonoraires->isChecked();
    bool sections[15];
    // This order is that of the arguments passed to CreerEditionSyntheseDsn, not that of the
    // window: CheckBoxRevenuNet is created last but stands at index 2. Swapping two entries would
    // silently print the wrong section.
    const QCheckBox *casesSections[15] = {CheckBoxVersement,        CheckBoxRemuneration,
                                          CheckBoxRevenuNet,        CheckBoxPrime,
                                          CheckBoxActivite,         CheckBoxAutreRevenu,
                                          CheckBoxBaseAssujettie,   CheckBoxCompltBaseAssujettie,
                                          CheckBoxCotisationIndiv,  CheckBoxDeclarationAT,
                                          CheckBoxAutreSuspContrat, CheckBoxEntree,
                                          CheckBoxSortie,           CheckBoxChangIndiv,
                                          CheckBoxChangContrat};
    bool synthese = false;
    // The assignment stands to the left of || so that it runs on each pass. With synthese first,
    // the first ticked box would end the evaluation there and leave the later sections
    // uninitialised.
    for (int i = 0; i < 15; ++i)
        synthese = (sections[i] = casesSections[i]->isChecked()) || synthese;
    // The declaration's values are copied out before the work starts. The service and the
    // establishment stay pointers used during the work, so they must remain valid until it ends.
    const QString champ = FDsn->Champ();
    TServiceQelPaieAbstrait *service = FCache->Service();
    const TEtablissement *etab = FEtablissement;
    QList<TEdition> mensuelles, editionsPeriode;
    // One report that fails is left out: the others still come.
    const auto essayer = [](QList<TEdition> &Liste, const QString &Nom,
                            const std::function<QString()> &Creer) {
        try {
            // Creer runs before the append, so a throwing report leaves no entry, and its error is
            // not shown. If all the requested reports fail, the user sees only the final "Aucune
            // information à imprimer.".
            Liste.append({Nom, Creer()});
        } catch (...) {
        }
    };
    // The work fills local lists captured by reference, which are read right after the call. It
    // therefore relies on the call returning only once the work is finished.
    TFormAttenteSansProgression::ExecuterAttendre(
        [&] {
            if (versementsOps)
                essayer(mensuelles, u"Avis de paiements - "_s + mois,
                        [&] { return service->CreerEditionVersementsOPS(dsnId); });
            if (honoraires)
                essayer(mensuelles, u"Honoraires - "_s + mois,
                        [&] { return service->CreerEditionHonoraires(dsnId); });
            if (synthese)
                essayer(mensuelles, u"Synthèse de la DSN - "_s + mois, [&] {
                    return service->CreerEditionSyntheseDsn(
                        dsnId, sections[0], sections[1], sections[2], sections[3], sections[4], sections[5],
                        sections[6], sections[7], sections[8], sections[9], sections[10], sections[11],
                        sections[12], sections[13], sections[14]);
                });
            // The month-range producers dereference the establishment, so they are skipped when
            // none was found. The reports above need only the declaration's id and are kept.
            if (!etab)
                return;
            for (const TPeriode &p : periode)
                if (p.Coche)
                    essayer(editionsPeriode, p.Nom + suffixe,
                            [&] { return p.Creer(*service, *etab, debut, fin, champ); });
        },
        u"Création des éditions"_s, u"Patientez..."_s);
    // The lists are replaced even when empty, so after the exception below no report of an earlier
    // run remains.
    FEditionsMensuelles = mensuelles;
    FEditionsPeriode = editionsPeriode;
    if (FEditionsMensuelles.isEmpty() && FEditionsPeriode.isEmpty())
        throw Exception(u"Aucune information à imprimer."_s);
}

// Describes the stored reports but reads the month range from the lists on screen, so it has to be
// called before the selection changes again after CreerLesEditions.
QString TFormEditionSyntheseDsn::CorpsMail() const
{
    QString corps = u"Madame, Monsieur,\r\n\r\nNous vous prions de bien vouloir trouver ci-joint, "_s;
    QString introPeriode;
    if (!FEditionsPeriode.isEmpty()) {
        introPeriode = u"les éditions suivantes relatives "_s;
        if (ComboBoxDebut->currentIndex() == ComboBoxFin->currentIndex())
            introPeriode += u"au mois de "_s + ComboBoxDebut->currentText();
        else
            introPeriode +=
                u"à la période de "_s + ComboBoxDebut->currentText() + u" à "_s + ComboBoxFin->currentText();
        introPeriode += u" : "_s + u"\r\n"_s;
        corps += introPeriode;
        for (const TEdition &e : FEditionsPeriode)
            corps += u"  - "_s + e.Nom + u"\r\n"_s;
    }
    if (!FEditionsMensuelles.isEmpty()) {
        const QString intro = u"les éditions suivantes relatives au mois de "_s +
                              Conversions::FormatDateTime(u"mmmm yyyy"_s, FDsn->DateMois()) + u" : "_s +
                              u"\r\n"_s;
        // When the range is just the declaration's month, both headings are the same text and the
        // second is dropped, so the reports form one list. This works only while the two sentences
        // and the "mmmm yyyy" format stay identical to those used above and in Ouvrir. With no
        // month-range report introPeriode is empty, so the heading is written, without "Ainsi
        // que".
        if (intro != introPeriode)
            corps += (FEditionsPeriode.isEmpty() ? QString() : u"\r\n"_s + u"Ainsi que "_s) + intro;
        for (const TEdition &e : FEditionsMensuelles)
            corps += u"  - "_s + e.Nom + u"\r\n"_s;
    }
    corps += u"\r\n"_s + u"En vous souhaitant bonne réception,"_s + u"\r\n"_s + u"Cordialement."_s;
    return corps;
}

void TFormEditionSyntheseDsn::XpBitBtnImprimerClick()
{
    VerifierSelection();
    CreerLesEditions();
    AfficherEditions(FEditionsPeriode + FEditionsMensuelles);
}

// Attaches the files in the order in which CorpsMail names them: month-range reports first, then
// the declaration's. CorpsMail must run after CreerLesEditions, or it would describe the previous
// results.
void TFormEditionSyntheseDsn::XpBitBtnEnvoiMailClick()
{
    VerifierSelection();
    CreerLesEditions();
    QStringList fichiers;
    for (const TEdition &e : FEditionsPeriode + FEditionsMensuelles)
        fichiers.append(e.Fichier);
    // A false return is turned into an exception so that the button handler shows it like any
    // other failure. The reports stay in the two lists.
    if (!EnvoyerMail(FDestinataireMail, u"Editions DSN"_s, CorpsMail(), fichiers))
        throw Exception(
            u"Le programme de messagerie n'a pas pris le message : les éditions ne sont pas envoyées."_s);
}
