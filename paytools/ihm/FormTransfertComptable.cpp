/*
 * Lets the user choose kinds of accounting entries, establishments and a span of whole months,
 * then preview, transfer or withdraw the matching entries. Preparer has to run first: it stores
 * the dossier, fills the establishment list and sets the dates. The three action buttons then
 * share ExecuterTraitement, which checks the selection, puts the button's question if it has one,
 * runs the button's treatment and hands its results to a report. The accounting work itself is
 * done by callables held in the form, and others, when set, take the place of the message boxes
 * and the report.
 */
#include "paytools/ihm/FormTransfertComptable.h"

#include "base/QELException.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "paytools/ihm/EditionTransfertComptable.h"
#include "ui/grids/QELCheckBoxList.h"
#include "ui/messages/Contexte.h"
#include "ui/messages/QelMessageDlg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Only builds and connects the widgets; no dossier is read here, so the list stays empty until
// Preparer. The widgets have the dialog or one of its group boxes as Qt parent, which frees them
// with it.
TFormTransfertComptable::TFormTransfertComptable(QWidget *Parent)
    : TQELForm(Parent, Qt::Dialog)
{
    setObjectName(u"FormTransfertComptable"_s);
    setWindowTitle(u"Transfert Comptable"_s);
    resize(460, 520);
    auto *principal = new QVBoxLayout(this);

    auto *infos = new QGroupBox(u"Informations à générer"_s, this);
    auto *li = new QHBoxLayout(infos);
    FODSalaire = new QCheckBox(u"OD de salaires"_s, infos);
    FODSalaire->setObjectName(u"CheckBoxODSalaire"_s);
    FODSalaire->setChecked(true);
    FODCharge = new QCheckBox(u"OD de charges"_s, infos);
    FODCharge->setObjectName(u"CheckBoxODCharge"_s);
    FODCharge->setChecked(true);
    li->addWidget(FODSalaire);
    li->addWidget(FODCharge);
    li->addStretch();
    principal->addWidget(infos);

    auto *etabs = new QGroupBox(u"Établissements"_s, this);
    auto *le = new QVBoxLayout(etabs);
    FEtabs = new TQELCheckBoxList(etabs);
    FEtabs->setObjectName(u"CheckBoxListEtabs"_s);
    // The list takes the theme's colours: its fixed light face would hide the dark theme's light text.
    FEtabs->setPalette(QPalette());
    FEtabs->setContextMenuPolicy(Qt::CustomContextMenu);
    FMenu = new QMenu(this);
    FMenu->setObjectName(u"PopupMenuEtabs"_s);
    connect(FMenu->addAction(u"Tout sélectionner"_s), &QAction::triggered, this,
            &TFormTransfertComptable::MenuItemToutSelectionnerClick);
    connect(FMenu->addAction(u"Tout désélectionner"_s), &QAction::triggered, this,
            &TFormTransfertComptable::MenuItemToutDeselectionnerClick);
    // The position arrives in the coordinates of the list's viewport, since the list is a scroll
    // area, and popup() wants screen coordinates.
    connect(FEtabs, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { FMenu->popup(FEtabs->viewport()->mapToGlobal(P)); });
    le->addWidget(FEtabs);
    principal->addWidget(etabs, 1);

    auto *periode = new QGroupBox(u"Période"_s, this);
    auto *lp = new QVBoxLayout(periode);
    FEnCours = new QRadioButton(u"Période en cours"_s, periode);
    FEnCours->setObjectName(u"RadioButtonPeriodeEnCours"_s);
    FEnCours->setChecked(true);
    FDebutAnnee = new QRadioButton(u"Depuis le début de l'année"_s, periode);
    FDebutAnnee->setObjectName(u"RadioButtonDebutAnnee"_s);
    FManuelle = new QRadioButton(u"Sélection manuelle de la période"_s, periode);
    FManuelle->setObjectName(u"RadioButtonManuelle"_s);
    // clicked is emitted by a user's click, not by setChecked(), so the default choice made above
    // fills no dates. Preparer calls the handler itself for that reason.
    for (QRadioButton *r : {FEnCours, FDebutAnnee, FManuelle}) {
        lp->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TFormTransfertComptable::RadioButtonPeriodeClick);
    }
    auto *dates = new QHBoxLayout;
    const auto picker = [&](const QString &Nom) {
        auto *d = new QDateEdit(periode);
        d->setObjectName(Nom);
        // Fixes the month names in French whatever the system's locale is.
        d->setLocale(QLocale(QLocale::French, QLocale::France));
        // Only month and year are shown, yet the editor still holds a day. DateDebut and DateFin
        // replace it, so read the period through them and not from the editors.
        d->setDisplayFormat(u"MMMM yyyy"_s);
        d->setCalendarPopup(true);
        return d;
    };
    FPerDeb = picker(u"DateTimePickerPerDeb"_s);
    FPerFin = picker(u"DateTimePickerPerFin"_s);
    dates->addWidget(new QLabel(u"De"_s, periode));
    dates->addWidget(FPerDeb, 1);
    dates->addWidget(new QLabel(u"à"_s, periode));
    dates->addWidget(FPerFin, 1);
    lp->addLayout(dates);
    principal->addWidget(periode);

    auto *boutons = new QHBoxLayout;
    auto *aide = new TContexte(this);
    aide->setObjectName(u"ContexteApercu"_s);
    aide->setToolTip(u"L'aperçu ne tient pas compte du dossier comptable : il ne peut garantir que les "
                     "écritures seront acceptées par le dossier QEL Compta lors du transfert, et la "
                     "longueur des comptes peut y être différente."_s);
    boutons->addWidget(aide);
    boutons->addStretch();
    auto *apercu = new QPushButton(u"Aperçu"_s, this);
    apercu->setObjectName(u"ButtonApercu"_s);
    auto *transferer = new QPushButton(u"Transférer"_s, this);
    transferer->setObjectName(u"ButtonTransferer"_s);
    FAnnulerTransfert = new QPushButton(u"Annuler le transfert"_s, this);
    FAnnulerTransfert->setObjectName(u"ButtonAnnulerTransfert"_s);
    FAnnulerTransfert->setToolTip(
        u"Retire du dossier QEL Compta les écritures transférées des établissements "
        "et de la période choisis, pour pouvoir les transférer à nouveau."_s);
    auto *fermer = new QPushButton(u"Fermer"_s, this);
    fermer->setObjectName(u"ButtonFermer"_s);
    boutons->addWidget(apercu);
    boutons->addWidget(transferer);
    boutons->addWidget(FAnnulerTransfert);
    boutons->addWidget(fermer);
    principal->addLayout(boutons);
    connect(apercu, &QPushButton::clicked, this, &TFormTransfertComptable::ButtonApercuClick);
    connect(transferer, &QPushButton::clicked, this, &TFormTransfertComptable::ButtonTransfererClick);
    connect(FAnnulerTransfert, &QPushButton::clicked, this,
            &TFormTransfertComptable::ButtonAnnulerTransfertClick);
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
}

TFormTransfertComptable::~TFormTransfertComptable() = default;

// Blocks in the modal loop until the dialog closes and returns its result code. Dossier must stay
// open for that long, as the form keeps the pointer and queries it on later clicks.
int TFormTransfertComptable::AfficherFeuille(TQELPaieDatabase *Dossier, const QString &CodeDossier)
{
    Preparer(Dossier, CodeDossier);
    return exec();
}

// Can be called again for another dossier: the ids and the rows are both cleared before being
// refilled. Dossier must not be null, since it is queried at once.
void TFormTransfertComptable::Preparer(TQELPaieDatabase *Dossier, const QString &CodeDossier)
{
    FCodeDossier = CodeDossier;
    FDossier = Dossier;
    FListeEtab.clear();
    FEtabs->clear();
    const auto q = Dossier->CreerQuery(
        u"SELECT ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE FROM ETABLISSEMENT ORDER BY ETAB_ID"_s);
    for (; !q->Eof(); q->Next()) {
        // FListeEtab and the rows of FEtabs grow together, so row i stands for id i.
        // ControlerSelection relies on this; sorting or filtering one without the other would
        // select the wrong establishments.
        FListeEtab << q->FieldByName(u"ETAB_ID"_s)->AsInteger();
        FEtabs->Ajouter(q->FieldByName(u"ETAB_MATRICULE"_s)->AsString() + u" - "_s +
                        q->FieldByName(u"ETAB_LIBELLE"_s)->AsString());
    }
    // With a single establishment there is nothing to choose, so it is ticked in advance.
    if (FEtabs->count() == 1)
        FEtabs->item(0)->setCheckState(Qt::Checked);
    // Comes after FCodeDossier is set, because the handler passes that code to PeriodeEnCours.
    RadioButtonPeriodeClick();
}

// First day of the chosen month, whatever day the editor holds: 17/03/2024 gives 01/03/2024.
QDate TFormTransfertComptable::DateDebut() const
{
    const QDate d = FPerDeb->date();
    return QDate(d.year(), d.month(), 1);
}

// Last day of the chosen month, found by stepping to the next month's first day and back one day.
// This copes with month lengths and the year's end: 10/02/2024 gives 29/02/2024, and 15/12/2024
// gives 31/12/2024.
QDate TFormTransfertComptable::DateFin() const
{
    const QDate d = FPerFin->date();
    return QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1);
}

void TFormTransfertComptable::RadioButtonPeriodeClick()
{
    const bool manuelle = FManuelle->isChecked();
    FPerDeb->setEnabled(manuelle);
    FPerFin->setEnabled(manuelle);
    // The manual choice starts from the dates already shown.
    if (manuelle)
        return;
    const QString periode = PeriodeEnCours ? PeriodeEnCours(FCodeDossier) : QString();
    // The period is read as four digits of year followed by the month: "202403" gives 2024 and 3.
    // Text that is missing or not a number gives 0, which makes the date below invalid.
    const int annee = periode.left(4).toInt();
    const int mois = periode.mid(4).toInt();
    const QDate debutMois(annee, mois, 1);
    // A dossier without a readable current period keeps the dates shown.
    if (!debutMois.isValid())
        return;
    // With "202403", the current period runs from 01/03/2024 to 31/03/2024, and the choice since
    // the start of the year from 01/01/2024 to the same end.
    FPerDeb->setDate(FEnCours->isChecked() ? debutMois : QDate(annee, 1, 1));
    FPerFin->setDate(debutMois.addMonths(1).addDays(-1));
}

void TFormTransfertComptable::MenuItemToutSelectionnerClick()
{
    for (int i = 0; i < FEtabs->count(); ++i)
        FEtabs->item(i)->setCheckState(Qt::Checked);
}

void TFormTransfertComptable::MenuItemToutDeselectionnerClick()
{
    for (int i = 0; i < FEtabs->count(); ++i)
        FEtabs->item(i)->setCheckState(Qt::Unchecked);
}

void TFormTransfertComptable::Erreur(const QString &Texte)
{
    if (Message)
        Message(Texte);
    else
        QelMessageDlg::Afficher(Texte, mtError, {mbOK}, 0, mrOk);
}

// Fills both output parameters from the boxes and returns false after reporting the first thing
// missing, so the caller has only to stop. Their contents are meant for use only when it returns
// true.
bool TFormTransfertComptable::ControlerSelection(int &TypeOD, QList<int> &Etablissements)
{
    // The two kinds are combined as bit flags in one integer; 0 means neither box is ticked.
    TypeOD = (FODSalaire->isChecked() ? odSalaires : 0) | (FODCharge->isChecked() ? odCharges : 0);
    Etablissements.clear();
    if (TypeOD == 0) {
        Erreur(u"Il faut sélectionner au moins une information à générer."_s);
        return false;
    }
    // Bounded by both lists, so that at() stays in range even if their lengths differ.
    for (int i = 0; i < FEtabs->count() && i < FListeEtab.size(); ++i)
        if (FEtabs->Checked(i))
            Etablissements << FListeEtab.at(i);
    if (Etablissements.isEmpty()) {
        Erreur(u"Il faut sélectionner au moins un établissement"_s);
        return false;
    }
    return true;
}

// Returns one display line per payslip of the chosen months that has no validation date, in order
// of start date. The period comes from the date editors, not from a parameter, so it matches what
// ExecuterTraitement reads in the same click. The empty-list test also avoids an "IN ()" clause,
// which is not valid SQL.
QStringList TFormTransfertComptable::BulletinsNonValides(const QList<int> &Etablissements) const
{
    QStringList bulletins;
    if (!FDossier || Etablissements.isEmpty())
        return bulletins;
    QStringList ids;
    for (const int e : Etablissements)
        ids << QString::number(e);
    // A payslip counts as validated when its progress row of the month carries the validation's date,
    // as the accounting link reads it.
    const auto q = FDossier->CreerQuery(
        u"SELECT E.ETAB_MATRICULE, B.BUL_DATE_DEB, S.SAL_MATRICULE, S.SAL_NOM_NAISSANCE, S.SAL_NOM_USAGE, "
        "S.SAL_PRENOM FROM BULLETIN B JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID JOIN ETABLISSEMENT E ON "
        "E.ETAB_ID = C.ETAB_ID LEFT JOIN SALARIE S ON S.SAL_ID = C.SAL_ID WHERE C.ETAB_ID IN (%1) AND "
        "B.BUL_DATE_DEB >= :DEBUT AND B.BUL_DATE_DEB <= :FIN AND NOT EXISTS (SELECT 1 FROM "
        "DONNEES_SUPERVISEUR_BULLETIN D WHERE D.CTT_ID = B.CTT_ID AND D.DSB_PERIODE = LEFT(B.BUL_DATE_DEB, "
        "6) "
        "AND COALESCE(D.DSB_DATE_BUL_VALIDATION, '') <> '') ORDER BY B.BUL_DATE_DEB, E.ETAB_MATRICULE, "
        "S.SAL_MATRICULE, B.BUL_ID"_s.arg(ids.join(u", "_s)),
        {{u"DEBUT"_s, DateDebut().toString(u"yyyyMMdd"_s)}, {u"FIN"_s, DateFin().toString(u"yyyyMMdd"_s)}});
    for (; !q->Eof(); q->Next()) {
        // The name in use comes first; the birth name stands in when it is blank.
        QString nom = q->FieldByName(u"SAL_NOM_USAGE"_s)->AsString().trimmed();
        if (nom.isEmpty())
            nom = q->FieldByName(u"SAL_NOM_NAISSANCE"_s)->AsString().trimmed();
        const QString debut = q->FieldByName(u"BUL_DATE_DEB"_s)->AsString();
        // The start date is turned into month and year: "20240301" gives "03/2024".
        QStringList parties{q->FieldByName(u"ETAB_MATRICULE"_s)->AsString().trimmed(),
                            debut.mid(4, 2) + u'/' + debut.left(4),
                            q->FieldByName(u"SAL_MATRICULE"_s)->AsString().trimmed(), nom,
                            q->FieldByName(u"SAL_PRENOM"_s)->AsString().trimmed()};
        // Blank parts are removed before joining, so a missing name or number leaves no double
        // space in the line.
        parties.removeAll(QString());
        bulletins << parties.join(u' ');
    }
    return bulletins;
}

// Only an explicit Yes lets the action go on; any other result of the box counts as a refusal.
bool TFormTransfertComptable::Demander(const QString &Texte)
{
    return Question ? Question(Texte)
                    : QelMessageDlg::Afficher(Texte, mtConfirmation, {mbYes, mbNo}, 0, mrNo, this) == mrYes;
}

// Common path of the three buttons. A missing selection, an unset Traitement, a refused question
// or a failed treatment each end it before the report. Avant receives the period and
// establishments and returns the question to put; an empty text means going on without asking.
void TFormTransfertComptable::ExecuterTraitement(const QString &Titre, const TTraitement &Traitement,
                                                 const TQuestion &Avant)
{
    int typeOD = 0;
    QList<int> etabs;
    if (!ControlerSelection(typeOD, etabs) || !Traitement)
        return;
    // Read once, so that the question, the treatment and the report all speak of the same period.
    const QDate debut = DateDebut();
    const QDate fin = DateFin();
    if (Avant) {
        const QString question = Avant(debut, fin, etabs);
        if (!question.isEmpty() && !Demander(question))
            return;
    }
    TListeRetoursCompta resultats;
    try {
        resultats = Traitement(FCodeDossier, etabs, debut.toString(u"yyyyMMdd"_s),
                               fin.toString(u"yyyyMMdd"_s), typeOD);
    } catch (const std::exception &e) {
        // A connection or dossier the accounting link refuses: said, nothing shown.
        Erreur(QString::fromUtf8(e.what()));
        return;
    }
    // Kept apart from the treatment's own try block: by now the treatment has returned, so an
    // error here concerns the report and does not mean that the transfer or cancellation failed.
    try {
        // When set, Afficher replaces the built-in report, and the dossier's concrete type is then
        // not needed.
        if (Afficher) {
            Afficher(FCodeDossier, debut, fin, resultats, Titre);
            return;
        }
        // The built-in report needs a TQELPaieDossier, while the form holds the base type. The
        // cast gives null for another kind of database as well as for a null pointer.
        auto *dossier = dynamic_cast<TQELPaieDossier *>(FDossier);
        if (!dossier)
            throw EQELException(u"TFormTransfertComptable.ExecuterTraitement()"_s,
                                u"Le dossier %1 n'est pas ouvert."_s.arg(FCodeDossier));
        TFormEditionTransfertComptable::Afficher(*dossier, BaseCPaie, debut, fin, resultats, Titre, Message);
    } catch (const std::exception &e) {
        // A report that cannot be made is said; the dialog stays usable.
        Erreur(QString::fromUtf8(e.what()));
    }
}

namespace {

// Puts each line on its own row behind a dash, the first included, so the result can directly
// follow a sentence. An empty list would still give a lone dash, which is why callers test for it
// first.
QString ListeBulletins(const QStringList &Bulletins)
{
    return u"\r\n- "_s + Bulletins.join(u"\r\n- "_s);
}

} // namespace

void TFormTransfertComptable::ButtonApercuClick()
{
    // The preview shows what a transfer would post: the payslips not validated are left out, and said.
    ExecuterTraitement(
        u"Aperçu des écritures comptables"_s, Calculer,
        [this](const QDate &, const QDate &, const QList<int> &Etabs) {
            const QStringList bulletins = BulletinsNonValides(Etabs);
            if (!bulletins.isEmpty()) {
                const QString texte =
                    u"Les bulletins suivants ne sont pas validés : l'aperçu ne les reprend pas, "
                    "le transfert non plus."_s +
                    ListeBulletins(bulletins);
                // Information is preferred, then Message, then the box, so a caller that sets only
                // Message still receives this notice.
                if (Information)
                    Information(texte);
                else if (Message)
                    Message(texte);
                else
                    QelMessageDlg::Afficher(texte, mtInformation, {mbOK}, 0, mrOk, this);
            }
            // Empty, so ExecuterTraitement goes straight on to the calculation: the notice above
            // informs and does not ask.
            return QString();
        });
}

void TFormTransfertComptable::ButtonTransfererClick()
{
    // Posted entries go into another product's books: the user says yes first, told of the payslips
    // that will not be posted because nobody validated them.
    ExecuterTraitement(
        u"Transfert comptable"_s, Transferer,
        [this](const QDate &Debut, const QDate &Fin, const QList<int> &Etabs) {
            const QStringList bulletins = BulletinsNonValides(Etabs);
            // The three texts are passed in a single arg() call, which replaces the markers in one
            // pass: a "%1" inside a payslip line would stay as it is. The third text is empty when
            // every payslip is validated, leaving just the period and the question.
            return u"Les écritures du %1 au %2 vont être transférées dans le dossier QEL "
                   "Compta.%3\r\nVoulez-vous continuer ?"_s.arg(
                       Debut.toString(u"dd/MM/yyyy"_s), Fin.toString(u"dd/MM/yyyy"_s),
                       bulletins.isEmpty()
                           ? QString()
                           : u"\r\nLes bulletins suivants ne sont pas validés et ne seront pas "
                             "transférés :"_s +
                                 ListeBulletins(bulletins));
        });
}

void TFormTransfertComptable::ButtonAnnulerTransfertClick()
{
    // The question is never empty, so a cancellation is always confirmed first. Unvalidated
    // payslips are not looked up here, as it concerns entries already transferred. The kinds of
    // entries ticked are passed to Annuler too, so at least one must be chosen.
    ExecuterTraitement(
        u"Annulation du transfert comptable"_s, Annuler,
        [](const QDate &Debut, const QDate &Fin, const QList<int> &) {
            return u"Les écritures transférées du %1 au %2 pour les établissements cochés vont "
                   "être retirées du dossier QEL Compta, pour pouvoir être transférées à "
                   "nouveau.\r\nVoulez-vous continuer ?"_s.arg(Debut.toString(u"dd/MM/yyyy"_s),
                                                               Fin.toString(u"dd/MM/yyyy"_s));
        });
}
