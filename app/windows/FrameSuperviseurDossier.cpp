/*
 * Drives the working view of one opened dossier: a period bar above an employees grid and a
 * declarations grid, with the data coming from the ISourceTableauBord it is given and from the
 * dossier's base. The constructor prepares the bases, builds the widgets and selects the current
 * period, but loads no rows; ChargerGrilles does that. Changing period, validating it or
 * refreshing the dossier ends in ChargerGrilles, which updates the period's state, fills both
 * grids and starts or stops the timer that watches production. The displayed period is the entry
 * of FListePeriode at FIndexPeriode, so the two must stay consistent. FBase may be null: the
 * period bar still works then, and the grids are left unloaded.
 */
#include "app/windows/FrameSuperviseurDossier.h"

#include "app/windows/ChampsLus.h"
#include "app/windows/ControleJeiJeu.h"
#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/Hooks.h"
#include "base/RegistreIni.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/Contexte.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/FormErreurs.h"
#include "ui/messages/QelMessageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Keeps a splitter's part at least as tall as its layout needs, whatever the fonts: a part whose size
// policy is Ignored (so that the stretch factors, not the grids' hints, share the height) may otherwise
// be squeezed below it, its filters' row cut in half.
class THauteurMinimale : public QObject
{
public:
    // The filter is a child of the widget it watches, so it dies with it and the caller keeps no
    // pointer. Ajuster runs at once because a layout request may not come before the part is first
    // shown.
    explicit THauteurMinimale(QWidget *Partie)
        : QObject(Partie)
    {
        Partie->installEventFilter(this);
        Ajuster(Partie);
    }

    // Qt sends LayoutRequest when the contents of the layout change their needs, for instance
    // after a font change or when a hidden button appears. Returning false lets the part handle
    // the event as usual.
    bool eventFilter(QObject *Objet, QEvent *Evenement) override
    {
        if (Evenement->type() == QEvent::LayoutRequest)
            Ajuster(static_cast<QWidget *>(Objet));
        return false;
    }

private:
    static void Ajuster(QWidget *Partie)
    {
        // A part without a layout keeps its minimum. Setting a height that is already the minimum
        // does nothing in Qt, so the request this may cause settles instead of looping.
        if (Partie->layout())
            Partie->setMinimumHeight(Partie->layout()->totalMinimumSize().height());
    }
};

// The identity columns of an establishment, in the order of TDossierComplet's values below.
const QStringList ChampsIdentite = {u"ETAB_LIBELLE"_s, u"ETAB_CODE_POSTAL"_s, u"ETAB_VILLE"_s,
                                    u"ETAB_TEL1"_s,    u"ETAB_TEL2"_s,        u"ETAB_FAX"_s,
                                    u"ETAB_EMAIL"_s,   u"ETAB_PAYS"_s,        u"ETAB_NUM_LIB_VOIE"_s,
                                    u"ETAB_TITRE"_s,   u"ETAB_SIREN"_s,       u"ETAB_NIC"_s};

QStringList ValeursIdentite(const TDossierComplet &D)
{
    // Position links each value to its column in ChampsIdentite, so a change to one list needs the
    // same change in the other. The SIRET is cut in two: "12345678900012" gives "123456789" for
    // ETAB_SIREN and "00012" for ETAB_NIC; a shorter one yields a short or empty part, not an
    // error.
    return {D.Nom,   D.CodePostal, D.Ville,    D.Telephone1, D.Telephone2,    D.Fax,
            D.Email, D.LibPays,    D.Adresse1, D.LibTitre,   D.Siret.left(9), D.Siret.mid(9, 5)};
}

// The button has no parent yet: the layout it is added to gives it one, and with it an owner. A
// button made here and put in no layout would have to be freed by its maker.
TXPBitBtn *Bouton(const QString &Nom, const QString &Texte, const QString &Aide)
{
    auto *b = new TXPBitBtn(Texte);
    b->setObjectName(Nom);
    b->setToolTip(Aide);
    return b;
}

} // namespace

// Works in two passes: the first reads the establishments of the address and notes which differ,
// the second writes the chosen ones. The choice needs the whole list, since an unflagged
// establishment counts as head office only when it is alone.
bool MettreAJourIdentiteEtablissements(TQELDataBase &Base, const TDossierComplet &Dossier)
{
    const QStringList valeurs = ValeursIdentite(Dossier);
    TQELQuery lecture;
    lecture.SetDataBase(&Base);
    lecture.SetSQL(u"SELECT ETAB_ID, ETAB_B_ENTREPRISE, "_s + ChampsIdentite.join(u", "_s) +
                   u" FROM ETABLISSEMENT WHERE ADR_ID = :ADR_ID ORDER BY ETAB_ID"_s);
    lecture.ParamByName(u"ADR_ID"_s).SetAsInteger(Dossier.AdresseId);
    lecture.Open();
    // The dossier's identity is its head office's: the establishment flagged as the company's, or the
    // dossier's only establishment when none is flagged. Another establishment keeps its own SIRET,
    // name and address, whatever address id it carries.
    struct TEtab
    {
        int Id = 0;
        bool Siege = false;
        bool Different = false;
    };
    QList<TEtab> etabs;
    for (lecture.First(); !lecture.Eof(); lecture.Next()) {
        TEtab e{ChampsLus::Entier(lecture, u"ETAB_ID"_s),
                ChampsLus::Entier(lecture, u"ETAB_B_ENTREPRISE"_s) != 0};
        // One difference is enough, because the update rewrites all the identity columns of the
        // row; the loop therefore stops at the first.
        for (int i = 0; i < ChampsIdentite.size() && !e.Different; ++i)
            e.Different = ChampsLus::Texte(lecture, ChampsIdentite.at(i)) != valeurs.at(i).trimmed();
        etabs << e;
    }
    // With three establishments and none flagged, nothing is written; with a single unflagged one,
    // that one is a candidate; with two of which one is flagged, only the flagged one is. Should
    // several be flagged, each that differs is written.
    const bool unSiege = std::any_of(etabs.cbegin(), etabs.cend(), [](const TEtab &e) { return e.Siege; });
    QList<int> aEcrire;
    for (const TEtab &e : etabs)
        if ((e.Siege || (!unSiege && etabs.size() == 1)) && e.Different)
            aEcrire << e.Id;
    if (aEcrire.isEmpty())
        return false;
    QStringList affectations;
    // Each parameter bears its column's name, as in "ETAB_VILLE = :ETAB_VILLE", so that the
    // binding loop below can walk the same list.
    for (const QString &champ : ChampsIdentite)
        affectations << champ + u" = :"_s + champ;
    TQELQuery ecriture;
    ecriture.SetDataBase(&Base);
    ecriture.SetSQL(u"UPDATE ETABLISSEMENT SET "_s + affectations.join(u", "_s) +
                    u" WHERE ETAB_ID = :ETAB_ID AND ADR_ID = :ADR_ID"_s);
    // The same query runs once per establishment, with its parameters bound again at each turn. An
    // exception on one leaves the loop, and the following ones are not written by this call.
    for (int id : aEcrire) {
        for (int i = 0; i < ChampsIdentite.size(); ++i)
            ecriture.ParamByName(ChampsIdentite.at(i)).SetAsString(valeurs.at(i));
        ecriture.ParamByName(u"ETAB_ID"_s).SetAsInteger(id);
        ecriture.ParamByName(u"ADR_ID"_s).SetAsInteger(Dossier.AdresseId);
        ecriture.ExecSQL();
    }
    return true;
}

// The widgets are created without a parent and get one from the layouts that receive them. The
// order of the body matters: bases prepared before they are fetched, filters filled before their
// signals are connected, period chosen last among the data so that the first load finds it ready.
TFrameSuperviseurDossier::TFrameSuperviseurDossier(ISourceTableauBord &Source,
                                                   const QString &RacineBaseRegistre,
                                                   const QString &CodeDossier, QWidget *Parent)
    : TVueDossier(Parent)
    , FSource(Source)
    , FRacineBaseRegistre(RacineBaseRegistre)
    , FCodeDossier(CodeDossier)
    , FRegistre(std::make_unique<TRegistreIni>(RacineBaseRegistre))
    , FSuiviProduction(new QTimer(this))
    , FPanelOutils(new QGroupBox)
    , FPremier(Bouton(u"XPBitBtnPremier"_s, u"|<"_s, u"Premiére période"_s))
    , FPrecedent(Bouton(u"XPBitBtnPrecedent"_s, u"<"_s, u"Période précédente"_s))
    , FSuivant(Bouton(u"XPBitBtnSuivant"_s, u">"_s, u"Période suivante"_s))
    , FDernier(Bouton(u"XPBitBtnDernier"_s, u">|"_s, u"Dernière période"_s))
    , FOuverturePeriode(Bouton(u"XPBitBtnOuverturePeriode"_s, u"Validation de la période"_s, QString()))
    , FGenererAmorcage(Bouton(u"btnGenererDsnAmorcage"_s, u"Générer les DSN ADV"_s, QString()))
    , FEditPeriode(new QLineEdit)
    , FRechercheSalarie(new QLineEdit)
    , FComboBul(new QComboBox)
    , FFiltreEtab(new QComboBox)
    , FMensuelle(new QCheckBox(u"Mensuelle"_s))
    , FFCT(new QCheckBox(u"Fin de contrat unique"_s))
    , FAmorcage(new QCheckBox(u"Amorçage des données variables"_s))
    , FART(new QCheckBox(u"Arrêt / Reprise de travail"_s))
    , FContexteAmorcage(new TContexte)
    , FSalaries(new TGrilleSalaries)
    , FDsn(new TGrilleDsn)
{
    setObjectName(u"FrameSuperviseurDossier"_s);
    FSuiviProduction->setObjectName(u"TimerSuiviProduction"_s);
    FSuiviProduction->setInterval(cIntervalleSuiviProduction);
    connect(FSuiviProduction, &QTimer::timeout, this, [this] {
        // Not while a treatment holds the dossier's base behind the wait window; a base that fails says
        // so once, and the watch stops until the next load.
        if (Hooks::TraitementEnCours())
            return;
        // Stopped before the question is asked, so that no further tick fires while an error
        // message is on screen. Work still pending starts it again for one more interval; finished
        // work goes through ChargerGrilles, which decides anew whether to watch.
        FSuiviProduction->stop();
        Proteger([this] {
            if (FSource.TravailProductionDemande(FDossier.AdresseId, PeriodeAffichee()))
                FSuiviProduction->start();
            else
                ChargerGrilles();
        });
    });
    // Comes before the two calls below, since it may create or upgrade the base that BaseDossier
    // returns. Its text is kept until the layout exists to show it.
    const QString basesIndisponibles = FSource.CreerOuMajBasePaie(CodeDossier);
    FDossier = FSource.RecupererDossierComplet(CodeDossier);
    FBase = FSource.BaseDossier(CodeDossier);
    FPanelOutils->setObjectName(u"PanelOutils"_s);
    FPanelOutils->setTitle(FDossier.Nom);
    FEditPeriode->setObjectName(u"AdvEditPeriode"_s);
    FEditPeriode->setReadOnly(true);
    FEditPeriode->setToolTip(u"Période en cours"_s);
    auto *barre = new QHBoxLayout(FPanelOutils);
    barre->setObjectName(u"PanelNavFiltre"_s);
    TXPBitBtn *quitter = Bouton(u"QELMenuBoutonQuitter"_s, u"Fermer"_s, u"Fermer la vue"_s);
    connect(quitter, &QPushButton::clicked, this, [this] { Proteger([this] { Fermer(); }); });
    barre->addWidget(quitter);
    for (QWidget *w : std::initializer_list<QWidget *>{FPremier, FPrecedent, FEditPeriode, FSuivant, FDernier,
                                                       FOuverturePeriode})
        barre->addWidget(w);
    barre->addStretch();

    FRechercheSalarie->setObjectName(u"AdvEditRechercheSalarie"_s);
    FComboBul->setObjectName(u"AdvComboBoxBulCalc"_s);
    // These captions are also values: ChargerGrilles passes the current text to ChargerContrats as
    // the payslip filter, so a reworded caption must be changed on that side too.
    FComboBul->addItems({u"Tous"_s, u"En erreur"_s, u"Calculés"_s, u"Validés"_s});
    auto *salaries = new QGroupBox(u" Liste des salariés  "_s);
    auto *dispoSal = new QVBoxLayout(salaries);
    auto *recherche = new QHBoxLayout;
    recherche->addWidget(new QLabel(u"Recherche d'un salarié "_s));
    recherche->addWidget(FRechercheSalarie);
    recherche->addWidget(new QLabel(u"Bulletin(s)"_s));
    recherche->addWidget(FComboBul);
    recherche->addStretch();
    dispoSal->addLayout(recherche);
    dispoSal->addWidget(FSalaries);

    FFiltreEtab->setObjectName(u"AdvComboBoxFiltreDSNEtab"_s);
    FFiltreEtab->setMaxVisibleItems(5);
    FMensuelle->setObjectName(u"CheckBoxFiltreDSNMensuelle"_s);
    FFCT->setObjectName(u"CheckBoxFiltreDSNFCT"_s);
    FAmorcage->setObjectName(u"CheckBoxFiltreDSNAmorcage"_s);
    FART->setObjectName(u"CheckBoxFiltreDSNART"_s);
    auto *dsn = new QGroupBox(u" Gestion des DSN "_s);
    auto *dispoDsn = new QVBoxLayout(dsn);
    auto *filtres = new QGroupBox(u"Filtres"_s);
    auto *ligneFiltres = new QHBoxLayout(filtres);
    ligneFiltres->addWidget(new QLabel(u"Établissement"_s));
    ligneFiltres->addWidget(FFiltreEtab);
    ligneFiltres->addWidget(new QLabel(u"Nature"_s));
    // The clicked signal answers the user alone; a setChecked from code, as here, reloads nothing.
    for (QCheckBox *c : {FMensuelle, FFCT, FAmorcage, FART}) {
        c->setChecked(true);
        ligneFiltres->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] { Proteger([this] { ChargerGrilleDsn(); }); });
    }
    // What a variable-data seeding declaration is for: shown on a click on the marker only.
    FContexteAmorcage->setObjectName(u"ContexteAmorcage"_s);
    FContexteAmorcage->SetAffichageAutomatique(false);
    FContexteAmorcage->setToolTip(
        QStringList{
            u"Cette DSN permet :"_s, u"• De récupérer les taux de Prélèvement à la Source (PAS)"_s,
            u"• Initialiser le processus d’affiliation ou modifier les paramètres pour les contrats des "
            u"organismes complémentaires (OC), de gérer ses ayants-droit."_s,
            u"• Obtenir en anticipation le Bilan d’Identification du Salarié (BIS),"_s,
            u"• Récupérer le numéro de contrat de travail précédemment déclaré lorsque le déclarant "
            u"n’a pas accès à cette information."_s}
            .join(u"\r\n"_s) +
        u"\rCela permet d’assurer un chainage correct lors d’une mutation, d’un changement de tiers "
        u"déclarant "
        u"ou d’un changement de logiciel déclaratif."_s);
    ligneFiltres->addWidget(FContexteAmorcage);
    // Hidden until MajEtatPeriode finds seeding declarations that call for it.
    FGenererAmorcage->hide();
    ligneFiltres->addWidget(FGenererAmorcage);
    ligneFiltres->addStretch();
    dispoDsn->addWidget(filtres);
    dispoDsn->addWidget(FDsn);
    FDsn->setEnabled(false);

    auto *separateur = new QSplitter(Qt::Vertical);
    separateur->setObjectName(u"SplitterSalariesDsn"_s);
    separateur->addWidget(salaries);
    separateur->addWidget(dsn);
    // The employees are what the dashboard is opened for; the declarations' grid is often empty. The
    // grids' own size hints are ignored, or the declarations' took half the height and left the
    // employees about eight rows: the height goes three quarters to the employees. Neither part goes
    // below what its layout needs, its search line or filters' row whole.
    for (QWidget *partie : {static_cast<QWidget *>(salaries), static_cast<QWidget *>(dsn)}) {
        // Only the vertical policy changes; the horizontal one is kept as the group box had it.
        partie->setSizePolicy(partie->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        new THauteurMinimale(partie);
    }
    // Of a height of 800, about 600 goes to the employees and 200 to the declarations, unless a
    // part's minimum height asks for more.
    separateur->setStretchFactor(0, 3);
    separateur->setStretchFactor(1, 1);
    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(FPanelOutils);
    // Bases the component could not prepare: said above the grids, which would otherwise look as
    // usual while what reads those bases fails.
    if (!basesIndisponibles.isEmpty()) {
        auto *avertissement = new QLabel(basesIndisponibles);
        avertissement->setObjectName(u"LabelBasesIndisponibles"_s);
        avertissement->setWordWrap(true);
        // Plain text shows the message as it is written, where a label left to guess could take
        // angle brackets for markup.
        avertissement->setTextFormat(Qt::PlainText);
        avertissement->setFrameShape(QFrame::StyledPanel);
        avertissement->setMargin(6);
        QFont gras = avertissement->font();
        gras.setBold(true);
        avertissement->setFont(gras);
        disposition->addWidget(avertissement);
    }
    // The stretch of 1 gives the splitter the spare height; the bar and the warning keep the
    // height they ask for.
    disposition->addWidget(separateur, 1);

    // The grid gets a bare pointer while the frame owns the object. FRegistre goes with the
    // frame's members, before Qt deletes the child widgets, so the grid must not use it while
    // being destroyed.
    FSalaries->SetRegistre(FRegistre.get());
    FSalaries->SurInformations = [this](const QString &Cle, const QString &Texte, const QString &Titre) {
        FListeMemoSal.Montrer(Cle, this, Texte, Titre);
    };
    FDsn->SetBase(FBase);
    FDsn->SurInformations = [this](const QString &Cle, const QString &Texte, const QString &Titre) {
        FListeMemoDSN.Montrer(Cle, this, Texte, Titre);
    };
    FDsn->EstVisualisee = [this](int Id) { return FSource.EstVisualisee(FCodeDossier, Id); };
    FDsn->AjouterSyntheseVersements = [this](int Id) { FSource.AjouterSyntheseVersements(FCodeDossier, Id); };
    // The period is read when the grid calls, not captured here, so the check follows the user
    // from month to month.
    FDsn->VerifierArretTravail = [this](const TLigneSuiviDsn &S, const TDataSet &Evenement) {
        return FSource.VerifierArretTravail(FCodeDossier, FDossier.AdresseId, PeriodeAffichee(), S,
                                            Evenement);
    };

    connect(FRechercheSalarie, &QLineEdit::textChanged, this,
            [this](const QString &T) { FSalaries->RechercherSalarie(T); });
    connect(FComboBul, &QComboBox::currentIndexChanged, this,
            [this] { Proteger([this] { ChargerGrilles(); }); });
    connect(FPremier, &QPushButton::clicked, this, [this] { Proteger([this] { PeriodePremiere(); }); });
    connect(FPrecedent, &QPushButton::clicked, this, [this] { Proteger([this] { PeriodePrecedente(); }); });
    connect(FSuivant, &QPushButton::clicked, this, [this] { Proteger([this] { PeriodeSuivante(); }); });
    connect(FDernier, &QPushButton::clicked, this, [this] { Proteger([this] { PeriodeDerniere(); }); });
    connect(FOuverturePeriode, &QPushButton::clicked, this,
            [this] { Proteger([this] { ValiderPeriodeAffichee(); }); });

    RevenirPeriodeEnCours();
    // Without a base the establishment filter stays empty, and FiltreDsn then answers -1 for it.
    if (FBase) {
        auto etabs = TGrilleSalaries::ChargerEtablissements(*FBase);
        TGrilleDsn::RemplirFiltreEtablissements(FFiltreEtab, *etabs);
    }
    // Connected after the filling: the first item added to an empty combo box changes its current
    // index and would start a load from within the constructor.
    connect(FFiltreEtab, &QComboBox::currentIndexChanged, this,
            [this] { Proteger([this] { ChargerGrilleDsn(); }); });
    CreerCommandesPlateforme();
}

// Defaulted here rather than in the header because unique_ptr needs the complete TRegistreIni to
// delete it, and this file includes it.
TFrameSuperviseurDossier::~TFrameSuperviseurDossier() = default;

QString TFrameSuperviseurDossier::Titre() const
{
    // Blank parts are left out rather than doubling the spaces; a past or future month is no
    // "period in progress".
    const QString nom = QStringList{FDossier.LibTitre.trimmed(), FDossier.Nom.trimmed()}
                            .filter(QRegularExpression(u"\\S"_s))
                            .join(u' ');
    // The month is taken from the period field, so NaviguerPeriode must have run for the current
    // index. A dossier "0042" without a title and named "Exemple" gives "0042 - Exemple", then the
    // period on a second line.
    return FCodeDossier + u" - "_s + nom +
           (FIndexPeriode == FIndexPeriodeEnCours ? u"\r\nPériode en cours "_s : u"\r\nPériode "_s) +
           FEditPeriode->text();
}

QString TFrameSuperviseurDossier::PeriodeAffichee() const
{
    // An index outside the list gives an empty string instead of failing, which is what callers
    // get when the dossier has no period.
    return FListePeriode.value(FIndexPeriode);
}

// Moves the index and refreshes the bar without loading any row. The index is clamped: with 12
// periods, 15 becomes 11 and -1 becomes 0; with an empty list it is 0, and the four arrows are
// disabled.
void TFrameSuperviseurDossier::NaviguerPeriode(int NumPeriode)
{
    FIndexPeriode = qBound(0, NumPeriode, qMax(0, int(FListePeriode.size()) - 1));
    const QString p = PeriodeAffichee();
    // "202403" is read as year 2024 and month 3, on the first day, and shown as a month name and a
    // year. A period that is not six characters long is shown unchanged.
    FEditPeriode->setText(
        p.size() == 6 ? Conversions::FormatDateTime(
                            u"mmmm yyyy"_s, DateSerial::EncodeDate(p.left(4).toInt(), p.mid(4).toInt(), 1))
                      : p);
    FSuivant->setEnabled(FIndexPeriode < FListePeriode.size() - 1);
    FDernier->setEnabled(FIndexPeriode < FListePeriode.size() - 1);
    FPremier->setEnabled(FIndexPeriode > 0);
    FPrecedent->setEnabled(FIndexPeriode > 0);
}

// Unlike NaviguerPeriode, refuses an index out of range instead of clamping it, so "previous" on
// the first period, or "last" on an empty list (index -1), does nothing and reloads nothing.
void TFrameSuperviseurDossier::ChangerPeriode(int Index)
{
    if (Index == FIndexPeriode || Index < 0 || Index >= FListePeriode.size())
        return;
    // The selection returns near the top before the rows are replaced. Row 2 is taken only when it
    // exists, that is with at least three rows; otherwise row 1.
    FSalaries->SetRow(FSalaries->RowCount() >= 3 ? 2 : 1);
    NaviguerPeriode(Index);
    // Called between the move and the load: the listener already reads the new period and title,
    // while the grids still hold the rows of the old one.
    if (OnChangementPeriode)
        OnChangementPeriode(this);
    ChargerGrilles();
}

void TFrameSuperviseurDossier::PeriodePremiere()
{
    ChangerPeriode(0);
}

void TFrameSuperviseurDossier::PeriodePrecedente()
{
    ChangerPeriode(FIndexPeriode - 1);
}

void TFrameSuperviseurDossier::PeriodeSuivante()
{
    ChangerPeriode(FIndexPeriode + 1);
}

void TFrameSuperviseurDossier::PeriodeDerniere()
{
    ChangerPeriode(int(FListePeriode.size()) - 1);
}

void TFrameSuperviseurDossier::MajEtatPeriode()
{
    // Read before the list is replaced, so that the whole method speaks of the period that was on
    // screen when it began.
    const QString P = PeriodeAffichee();
    int courant = 0;
    const QStringList periodes = FSource.Periodes(FDossier.AdresseId, courant);
    // An empty answer keeps the list already held. The current index returned with it is not used
    // here: RevenirPeriodeEnCours is what moves FIndexPeriodeEnCours.
    if (!periodes.isEmpty())
        FListePeriode = periodes;
    // Precedes the question about obstacles, so that the answer can rest on counts already brought
    // up to date.
    FSource.MajEtatPeriode(FCodeDossier, FDossier.AdresseId, P);
    const bool enCours = P == FSource.PeriodeEnCoursDossier(FDossier.AdresseId);
    FOuverturePeriode->setVisible(enCours);
    // A greyed validation says what it waits for.
    const QString obstacle = FSource.ObstacleValidationPeriode(FCodeDossier, FDossier.AdresseId, P);
    FOuverturePeriode->setEnabled(obstacle.isEmpty());
    FOuverturePeriode->setToolTip(obstacle.isEmpty() ? u"Valider la période et ouvrir la suivante"_s
                                                     : obstacle);
    // Same index, possibly another list: this clamps it again and resets the arrows, for instance
    // enabling "next" when a later period has been added.
    NaviguerPeriode(FIndexPeriode);
    if (FBase) {
        TQELQuery amorcage;
        amorcage.SetDataBase(FBase);
        amorcage.SetSQL(
            u"SELECT * FROM donnees_superviseur_dsn WHERE DSD_NATURE=\"08\" and DSD_PERIODE=:PERIODE and "
            u"(DSD_I_ETAT = 30 or DSD_I_ETAT = 40 or DSD_I_ETAT = 50)"_s);
        amorcage.ParamByName(u"PERIODE"_s).SetAsString(P);
        amorcage.Open();
        // One matching row is enough to show the button. Without a base the query is skipped and
        // the button stays as it was.
        FGenererAmorcage->setVisible(!amorcage.Eof());
    }
}

QString TFrameSuperviseurDossier::QuestionValidationPeriode(const QString &CodeDossier,
                                                            const QString &Periode)
{
    // "202412" becomes 1 December 2024, the day defaulting to the first; adding a month to it
    // gives January 2025, so the change of year needs no special case.
    const QDate debut = QDate::fromString(Periode, u"yyyyMM"_s);
    const auto mois = [](const QDate &D) {
        return Conversions::FormatDateTime(u"mmmm yyyy"_s, DateSerial::FromQDate(D));
    };
    // Giving the three texts to a single arg call replaces them in one pass: a dossier code that
    // contained "%3" would be shown as typed, not filled in.
    return u"Voulez-vous valider la période de %1 du dossier %2 ?\r\nLa période sera close et %3 deviendra "
           "la période en cours : ses bulletins seront à calculer."_s.arg(mois(debut), CodeDossier,
                                                                          mois(debut.addMonths(1)));
}

void TFrameSuperviseurDossier::ValiderPeriodeAffichee()
{
    // Kept for the whole method, so that the month named in the question is the one checked and
    // closed.
    const QString P = PeriodeAffichee();
    const QString question = QuestionValidationPeriode(FCodeDossier, P);
    const bool oui = ConfirmerValidationPeriode
                         ? ConfirmerValidationPeriode(question)
                         : QelMessageDlg::Afficher(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0,
                                                   mrNo, this) == mrYes;
    if (!oui)
        return;
    TQELDataBase *commune = FSource.BaseCommune();
    // The check compares the dossier's base with the common one, so it is skipped when either is
    // missing; the validation goes on in both cases.
    if (FBase && commune) {
        const QString constat = ControlerLimiteJeiJeu(*FBase, *commune, P);
        if (!constat.isEmpty())
            AfficherListeErreurs({constat}, false, QString(), QString(), u"Contrôles"_s);
    }
    // An exception here leaves the method before the view moves: the old period stays displayed,
    // and the button's slot shows the error.
    FSource.ValiderPeriode(FCodeDossier, FDossier.AdresseId, P);
    // Closing a month changes which period is current, so the list and both indexes are read again
    // before the listener is told and the grids are loaded.
    RevenirPeriodeEnCours();
    if (OnChangementPeriode)
        OnChangementPeriode(this);
    ChargerGrilles();
}

TFiltreDsn TFrameSuperviseurDossier::FiltreDsn() const
{
    TFiltreDsn f;
    // -1 stands for no establishment chosen: the combo box is empty, or its current item carries
    // no data.
    f.Etablissement = FFiltreEtab->currentData().isValid() ? FFiltreEtab->currentData().toInt() : -1;
    f.Mensuelle = FMensuelle->isChecked();
    f.FinContrat = FFCT->isChecked();
    f.Amorcage = FAmorcage->isChecked();
    f.ArretTravail = FART->isChecked();
    return f;
}

// Reloads the declarations alone, for the filters that do not touch the employees; it is also a
// step of ChargerGrilles.
void TFrameSuperviseurDossier::ChargerGrilleDsn()
{
    if (FBase)
        FDsn->Charger(FSource.SuivisDsn(FCodeDossier, PeriodeAffichee()), FiltreDsn());
}

void TFrameSuperviseurDossier::ChargerGrilles()
{
    MajEtatPeriode();
    if (!FBase)
        return;
    // Read after MajEtatPeriode, which may have replaced the list and clamped the index.
    const QString P = PeriodeAffichee();
    auto contrats = TGrilleSalaries::ChargerContrats(*FBase, P, FComboBul->currentText());
    auto etabs = TGrilleSalaries::ChargerEtablissements(*FBase);
    // The stored sort taken before the first load, which then shows its rows sorted once rather than
    // shown, then sorted and shown again by AfficherFrameColonneTrie.
    if (FTriStocke == TTriStocke::ALire) {
        FSalaries->AfficherColonneTrie(*FRegistre);
        FTriStocke = TTriStocke::Pose;
    }
    FSalaries->Charger(
        *contrats, *etabs,
        {P, P == FSource.PeriodeEnCoursDossier(FDossier.AdresseId), FSource.ContratsGeneres(FCodeDossier)});
    ChargerGrilleDsn();
    // Starting a timer that already runs restarts its interval, so the next look comes a full
    // interval after this load.
    if (FSource.TravailProductionDemande(FDossier.AdresseId, P))
        FSuiviProduction->start();
    else
        FSuiviProduction->stop();
}

void TFrameSuperviseurDossier::AfficherFrameColonneTrie()
{
    // After the first load, which took the stored sort already: nothing to show again.
    if (std::exchange(FTriStocke, TTriStocke::Applique) == TTriStocke::Pose)
        return;
    FSalaries->AfficherColonneTrie(*FRegistre);
}

void TFrameSuperviseurDossier::Rafraichir()
{
    // The identity is read again and copied to the head office before the load, so that the
    // establishments ChargerGrilles then reads carry it. Whether anything was written does not
    // matter, as the grids are reloaded either way.
    FDossier = FSource.RecupererDossierComplet(FCodeDossier);
    if (FBase)
        MettreAJourIdentiteEtablissements(*FBase, FDossier);
    ChargerGrilles();
}

// Takes the source's list as it is, even empty, and returns to its current period without loading
// rows; ValiderPeriodeAffichee, for one, follows it with ChargerGrilles.
void TFrameSuperviseurDossier::RevenirPeriodeEnCours()
{
    int courant = 0;
    FListePeriode = FSource.Periodes(FDossier.AdresseId, courant);
    FIndexPeriodeEnCours = courant;
    NaviguerPeriode(courant);
}

bool TFrameSuperviseurDossier::Proteger(const std::function<void()> &Action)
{
    // Qt does not support exceptions passing from a slot through its event loop, hence this
    // wrapper around the slots' work.
    return ErreurProgramme::Proteger(this, Action);
}

void TFrameSuperviseurDossier::Fermer()
{
    // The view closes even when the dossier's progress cannot be recorded: the error says what failed.
    Proteger([this] { FSource.FermerDossier(FCodeDossier, FDossier.AdresseId); });
    // Kept last: the listener may dispose of the view, so nothing after this call may touch a
    // member.
    if (OnCliqueBoutonFermer)
        OnCliqueBoutonFermer(this);
}
