/*
 * Lists the employees to pay for a period and turns the ticked rows into bank transfers, for
 * salaries or for advances. Preparer must come first: it stores the base, period and banks that
 * the later queries read, then fills the grid through ChargerEtablissements, ChargerSalaries and
 * AfficherMontants. XPBitBtnGenererClick collects the payable lines in FTable, writes AFB160
 * files, converts them to SEPA, files them, and only then marks the payslips, prints and passes
 * the accounting entries. FTable is the shared source of the marking, the report and the entries.
 * Callbacks that are set replace the window's own dialogs; Classer and Comptabiliser have no
 * substitute and raise an exception when unset.
 */
#include "paytools/ihm/FormGenerationVirements.h"

#include "base/Conversions.h"
#include "base/PrivateTemp.h"
#include "base/QELException.h"
#include "base/QELFormater.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "paytools/Etebac.h"
#include "paytools/ihm/EditionTransfertComptable.h"
#include "paytools/ihm/FormParametreSEPA.h"
#include "reports/AppelMoteurEdition.h"
#include "reports/ihm/FormsEditions.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Column indexes of the grid, in the order of the header labels given in the constructor. A column
// added here also needs its label and a larger column count there.
enum { cNom, cGenerer, cMontant, cDejaVire };

// Establishment ids as bound numbers of a statement; an entry that is none matches no establishment.
QString ListeIds(const QStringList &Ids, TValeursSQL &Valeurs)
{
    // Two ids give the text ":ETAB_1, :ETAB_2" and append two values with the matching names. The
    // names are numbered from 1 at each call, so two lists built for the same statement would
    // collide.
    QStringList r;
    for (const QString &id : Ids) {
        bool ok = false;
        // The empty entry that ChargerEtablissements may leave in the list fails this conversion
        // and is bound as -1.
        const qint64 n = id.toLongLong(&ok);
        const QString nom = u"ETAB_%1"_s.arg(r.size() + 1);
        Valeurs.append({nom, ok ? n : qint64(-1)});
        r << u":"_s + nom;
    }
    return r.join(u", "_s);
}

// The window's base as the dossier the reports print from.
TQELPaieDossier &DossierOuvert(TQELPaieDatabase *Base, const QString &Code)
{
    // The cast also gives null for a null Base, so both cases end in the exception and the
    // returned reference is always to a real dossier.
    auto *dossier = dynamic_cast<TQELPaieDossier *>(Base);
    if (!dossier)
        throw EQELException(u"TFormGenerationVirements"_s, u"Le dossier %1 n'est pas ouvert."_s.arg(Code));
    return *dossier;
}

// The period as "yyyymm", zero-filled: 2024 and 3 give "202403". The queries compare their period
// columns with this text, so the width must stay fixed.
QString TextePeriode(int Millesime, int Periode)
{
    return u"%1%2"_s.arg(Millesime, 4, 10, QLatin1Char('0')).arg(Periode, 2, 10, QLatin1Char('0'));
}

// The state of a payslip whose calculation failed: its net is not calculated.
constexpr int EtatBulletinEnErreur = 3;

// The ticked employees the transfer table leaves out, each named with the reason: bank details missing,
// a payslip of the period in error, or no net pay (salaries) or advance of the period to pay.
QStringList SalariesNonPayes(TQELPaieDatabase &Dossier, const QList<qint64> &Choisis,
                             const TTableVirements &Table, TModeGenerationVirements Mode,
                             const QString &Periode)
{
    // Works by difference: the ids present in Table are paid, and whatever is in Choisis beyond
    // them needs an explanation.
    QSet<qint64> payes;
    for (const TLigneVirement &l : Table)
        payes.insert(l.sal_id);
    TValeursSQL valeurs;
    QStringList ids;
    for (const qint64 id : Choisis)
        if (!payes.contains(id)) {
            // Numbered before the id is added, so the first name is SAL_1. An employee ticked on
            // two establishment rows is bound twice, but IN still returns that employee once.
            const QString nom = u"SAL_%1"_s.arg(ids.size() + 1);
            valeurs.append({nom, id});
            ids << u":"_s + nom;
        }
    // Nobody was left out. Stopping here also avoids an empty "IN ()", which is not valid SQL.
    if (ids.isEmpty())
        return {};
    valeurs.append({u"PERIODE"_s, Periode});
    valeurs.append({u"ERREUR"_s, EtatBulletinEnErreur});
    QStringList r;
    // The subquery counts the payslips in error over all the contracts of the employee for the
    // period, whatever the establishment. The name shown is the usage name when there is one,
    // otherwise the birth name.
    const auto q = Dossier.CreerQuery(
        u"SELECT CONCAT(SAL_PRENOM, ' ', IF(SAL_NOM_USAGE <> '', SAL_NOM_USAGE, SAL_NOM_NAISSANCE)) AS NOM, "
        "SAL_IBAN, SAL_BIC, (SELECT COUNT(*) FROM CONTRAT C INNER JOIN DONNEES_SUPERVISEUR_BULLETIN D ON "
        "D.CTT_ID = C.CTT_ID WHERE C.SAL_ID = SALARIE.SAL_ID AND D.DSB_PERIODE = :PERIODE AND "
        "D.DSB_I_BUL_ETAT = :ERREUR) AS EN_ERREUR FROM SALARIE WHERE SAL_ID IN (%1) ORDER BY SAL_ID"_s.arg(
            ids.join(u", "_s)),
        valeurs);
    for (q->First(); !q->Eof(); q->Next()) {
        // Both the IBAN and the BIC are needed; blanks alone count as missing.
        const bool banque = !q->FieldByName(u"SAL_IBAN"_s)->AsString().trimmed().isEmpty() &&
                            !q->FieldByName(u"SAL_BIC"_s)->AsString().trimmed().isEmpty();
        // The reasons are tested in order and the first that applies is given: bank details, then,
        // for salaries, a payslip in error, then nothing to pay. An employee without IBAN whose
        // payslip is also in error is therefore reported for the bank details only.
        r << u"- %1 : %2"_s.arg(q->FieldByName(u"NOM"_s)->AsString().trimmed(),
                                !banque ? u"IBAN ou BIC non renseigné"_s
                                : Mode == tmgvSalaires && q->FieldByName(u"EN_ERREUR"_s)->AsInteger() > 0
                                    ? u"bulletin en erreur, son net n'est pas calculé"_s
                                : Mode == tmgvSalaires
                                    ? u"aucun bulletin calculé avec un net à payer sur la période"_s
                                    : u"aucun acompte sur la période"_s);
    }
    return r;
}

// The width the transfer file gives the transfer's text.
constexpr int LargeurLibelleVirement = 31;

// The transfer's text, which the bank shows each employee: the establishment's label, followed by the
// month it pays ("mm/yyyy") when the label does not name it, within the file's width; without label,
// the kind of payment and the month. A label set once for every month ("Salaire du mois") would
// otherwise leave the transfer without its month.
QString LibelleVirement(const QString &Libelle, TModeGenerationVirements Mode, int Mois, int Annee)
{
    const QString periode = u"%1/%2"_s.arg(Mois, 2, 10, QLatin1Char('0')).arg(Annee, 4, 10, QLatin1Char('0'));
    QString texte = Libelle.trimmed();
    if (texte.isEmpty())
        return (Mode == tmgvSalaires ? u"Salaire "_s : u"Acompte "_s) + periode;
    // The label and the French month name go through the same conversion, so that they are
    // compared in the same form.
    const QString simple = TETEBAC::MajusculesSansAccents(texte);
    const QString nomMois = TETEBAC::MajusculesSansAccents(
        QLocale(QLocale::French, QLocale::France).monthName(Mois, QLocale::LongFormat));
    // The month's name counts only together with the year. For March 2024, "Salaire mars 2024" is
    // kept as it is, whereas "Salaire mars" becomes "Salaire mars 03/2024".
    if (simple.contains(periode) || (simple.contains(nomMois) && simple.contains(QString::number(Annee))))
        return texte;
    // Room left for the label: 31 less one space and the 7 characters of "03/2024", that is 23.
    const qsizetype place = LargeurLibelleVirement - 1 - periode.size();
    // Reading the character at this position is valid because the text is longer than that. If it
    // is a space, the first 23 characters already end on a whole word.
    if (texte.size() > place) {
        // Cut between words: half a word reads as a mistake on the employee's statement.
        const bool motCoupe = texte.at(place) != u' ';
        texte.truncate(place);
        // "Virement des salaires du mois" is first cut to "Virement des salaires d", then back to
        // "Virement des salaires", which gives "Virement des salaires 03/2024", 29 characters. A
        // single long word has no blank to go back to and stays cut at 23.
        if (const qsizetype blanc = texte.lastIndexOf(u' '); motCoupe && blanc > 0)
            texte.truncate(blanc);
        texte = texte.trimmed();
    }
    return texte + u' ' + periode;
}

} // namespace

TFormGenerationVirements::TFormGenerationVirements(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(u"FormGenerationVirements"_s);
    resize(560, 520);
    auto *principal = new QVBoxLayout(this);
    auto *haut = new QFormLayout;
    FComboBanque = new QComboBox(this);
    FComboBanque->setObjectName(u"ComboBoxBanque"_s);
    haut->addRow(u"Banque à utiliser"_s, FComboBanque);
    FEditLib = new QLineEdit(this);
    FEditLib->setObjectName(u"EditLib"_s);
    FLabelLib = new QLabel(u"Libellé du virement des salaires"_s, this);
    haut->addRow(FLabelLib, FEditLib);
    FDateVir = new QLineEdit(this);
    FDateVir->setObjectName(u"MaskEditDateVir"_s);
    // The mask accepts digits only and keeps the slashes, but does not check that the day exists.
    // An empty field reads as "//". XPBitBtnGenererClick does the real check by converting the
    // text to a date.
    FDateVir->setInputMask(u"99/99/9999;_"_s);
    haut->addRow(u"Date d'exécution des virements"_s, FDateVir);
    principal->addLayout(haut);

    FGrille = new QTableWidget(0, 4, this);
    FGrille->setObjectName(u"DBAdvGridSal"_s);
    // The amount each transfer will carry, seen before "Générer", and what a file of the period already paid.
    FGrille->setHorizontalHeaderLabels({u"Nom"_s, u"Générer"_s, u"Montant"_s, u"Déjà viré"_s});
    FGrille->horizontalHeader()->setSectionResizeMode(cNom, QHeaderView::Stretch);
    FGrille->verticalHeader()->hide();
    FGrille->setSelectionBehavior(QAbstractItemView::SelectRows);
    principal->addWidget(FGrille, 1);

    // The accounting choice has its own frame so that AdapterAuMode can hide it, explanation
    // included, when advances are paid.
    FPanelEcritures = new QFrame(this);
    FPanelEcritures->setObjectName(u"PanelEcritures"_s);
    auto *ecritures = new QVBoxLayout(FPanelEcritures);
    FEcritures = new QCheckBox(u"Générer les écritures"_s, FPanelEcritures);
    FEcritures->setObjectName(u"CheckBoxTransfertEcrituresCompta"_s);
    auto *aide = new QLabel(u"Après l'affichage de l'édition de virement les écritures seront générées et "
                            "transmises directement dans le dossier QEL Compta"_s,
                            FPanelEcritures);
    aide->setWordWrap(true);
    ecritures->addWidget(FEcritures);
    ecritures->addWidget(aide);
    principal->addWidget(FPanelEcritures);

    auto *boutons = new QHBoxLayout;
    FFiltres = new QPushButton(u"Tris && filtres"_s, this);
    FFiltres->setObjectName(u"XPBitBtnFiltres"_s);
    boutons->addWidget(FFiltres);
    boutons->addStretch();
    FGenerer = new QPushButton(u"Générer"_s, this);
    FGenerer->setObjectName(u"XPBitBtnGenerer"_s);
    auto *annuler = new QPushButton(u"Annuler"_s, this);
    annuler->setObjectName(u"XPBitBtnAnnuler"_s);
    boutons->addWidget(FGenerer);
    boutons->addWidget(annuler);
    principal->addLayout(boutons);
    // The handlers return whether they succeeded, which a direct caller can use; the lambdas drop
    // that result for the button signals.
    connect(FGenerer, &QPushButton::clicked, this, [this] { XPBitBtnGenererClick(); });
    connect(FFiltres, &QPushButton::clicked, this, [this] { XPBitBtnFiltresClick(); });
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    // ComboBoxBanqueChange does nothing while FDossier is null, so a change of index before
    // Preparer is harmless.
    connect(FComboBanque, &QComboBox::currentIndexChanged, this,
            &TFormGenerationVirements::ComboBoxBanqueChange);
    // Folder where the generated files are written before they are filed. XPBitBtnGenererClick
    // removes them from it at the end of a run.
    DossierTravail = PrivateTemp::Folder();
}

TFormGenerationVirements::~TFormGenerationVirements() = default;

// When the Message callback is set, it receives the text and no message box opens.
void TFormGenerationVirements::Informer(const QString &Texte, bool Avertissement)
{
    if (Message)
        Message(Texte, Avertissement);
    else
        QelMessageDlg::Afficher(Texte, Avertissement ? mtWarning : mtInformation, {mbOK}, 0, mrOk);
}

int TFormGenerationVirements::AfficherFeuille(TModeGenerationVirements ModeGeneration,
                                              TQELPaieDatabase *Dossier, const QString &CodeDossier,
                                              int Periode, int Millesime, const QString &EtabNIC, int IdEtab)
{
    // 3 tells the caller that the window was not shown, because Preparer found no bank and has
    // already said so.
    if (!Preparer(ModeGeneration, Dossier, CodeDossier, Periode, Millesime, EtabNIC, IdEtab))
        return 3;
    // XPBitBtnGenererClick accepts the dialog at the end of a run even if the generation failed,
    // so mrOk means that a run was completed, not that transfers were produced.
    const int resultat = exec() == QDialog::Accepted ? mrOk : mrCancel;
    // The filter belongs to one opening of the window; Preparer builds a new one for the next
    // period or establishment.
    LibererParametresFiltre();
    return resultat;
}

bool TFormGenerationVirements::Preparer(TModeGenerationVirements ModeGeneration, TQELPaieDatabase *Dossier,
                                        const QString &CodeDossier, int Periode, int Millesime,
                                        const QString &EtabNIC, int IdEtab)
{
    // These members are set before anything is loaded, because the methods called below take the
    // mode, base and period from them and not from parameters.
    FIdEtab = IdEtab;
    FModeGen = ModeGeneration;
    FDossier = Dossier;
    FCodeDossier = CodeDossier;
    FPeriode = Periode;
    FMillesime = Millesime;
    FEtabNIC = EtabNIC;
    // Without the Banques callback the list is empty, which leads to the same refusal as a dossier
    // without banks.
    FListeBanques = Banques ? Banques(CodeDossier) : NET::QELVeyClientCOM::TArrayOfQelTypeBanque();
    // The rest of the window relies on at least one bank: the selected one is read with at(),
    // which needs a valid index.
    if (FListeBanques.isEmpty()) {
        Informer(u"Impossible de faire les virements car aucune banque n'est sélectionnée sur le dossier."_s,
                 false);
        return false;
    }
    // The order matters: the establishments are read from the selected bank, the employees use the
    // filter parameters, and AdapterAuMode enables the grid according to the rows loaded.
    ChargerBanques();
    CreerParametresFiltre(IdEtab);
    ChargerEtablissements(true, true);
    InitialiserDateEtLibelle();
    AdapterAuMode();
    return true;
}

void TFormGenerationVirements::ChargerBanques()
{
    // Clearing and refilling the list changes its index, which would run ComboBoxBanqueChange and
    // load the employees before the filter parameters of this opening exist. Preparer does that
    // loading itself afterwards.
    FComboBanque->blockSignals(true);
    FComboBanque->clear();
    for (const auto &b : std::as_const(FListeBanques))
        FComboBanque->addItem(b.Libelle);
    FComboBanque->setCurrentIndex(0);
    FComboBanque->blockSignals(false);
}

void TFormGenerationVirements::CreerParametresFiltre(int IdEtab)
{
    // Drops the form and parameters of a previous opening before new ones are made.
    LibererParametresFiltre();
    if (!BaseCPaie)
        throw EQELException(u"TFormGenerationVirements.CreerParametresFiltre()"_s,
                            u"La base commune de paie n'est pas ouverte."_s);
    // The parameters start from the window's own period and establishment. ChargerSalaries later
    // asks them for the where clause that the user's choices produce.
    FParamsFiltre = TAppelMoteurEdition::RecupererParamsPourEtab(
        DossierOuvert(FDossier, FCodeDossier), BaseCPaie,
        TAppelMoteurEdition::ObtenirPeriode(TextePeriode(FMillesime, FPeriode)), IdEtab);
    FFormFiltre = new TFormFiltreEdition(this);
}

void TFormGenerationVirements::LibererParametresFiltre()
{
    // Deleting a null form is harmless, so this can be called before any filter exists. The form
    // goes before the parameters it was shown with.
    delete FFormFiltre.data();
    FParamsFiltre.reset();
}

bool TFormGenerationVirements::XPBitBtnFiltresClick()
{
    if (!FFormFiltre || !FParamsFiltre)
        return false;
    // A false result leaves the grid and its ticks untouched. Otherwise the employees are reloaded
    // and ticks changed by hand are lost, since ChargerSalaries computes them again.
    if (!FFormFiltre->AfficherFeuille(*FParamsFiltre,
                                      TMoteurEditions::TEditions{TMoteurEditions::eVirements}))
        return false;
    ChargerSalaries();
    AdapterAuMode();
    return true;
}

void TFormGenerationVirements::ComboBoxBanqueChange()
{
    if (!FDossier)
        return;
    // Starts from every establishment of the new bank; ChargerSalaries then narrows the list again
    // if no filter is set. The date and label typed for the previous bank are replaced too.
    ChargerEtablissements(false, true);
    InitialiserDateEtLibelle();
    AdapterAuMode();
}

void TFormGenerationVirements::ChargerEtablissements(bool Restreindre, bool Recharger)
{
    FListeEtabs.clear();
    // currentIndex() is -1 when nothing is selected; the first bank is then used.
    const auto &banque = FListeBanques.at(std::max(0, FComboBanque->currentIndex()));
    const auto q = FDossier->CreerQuery(
        u"SELECT ETAB_ID FROM BANQUE_ETABLISSEMENT WHERE BQ_CLT_ID = :B ORDER BY BE_ID"_s,
        {{u"B"_s, banque.RelationId}});
    for (q->First(); !q->Eof(); q->Next())
        FListeEtabs << q->FieldByName(u"ETAB_ID"_s)->AsString();
    if (Restreindre) {
        // FEtabNIC is the establishment for which the window was opened, found here by its NIC. An
        // unknown NIC gives an empty id.
        const auto e = FDossier->CreerQuery(u"SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_NIC = :NIC"_s,
                                            {{u"NIC"_s, FEtabNIC}});
        const QString id = e->IsEmpty() ? QString() : e->FieldByName(u"ETAB_ID"_s)->AsString();
        // When the bank does not pay this establishment, the list keeps one empty entry, which
        // ListeIds binds as -1, so no employee is listed. An empty list would instead remove the
        // establishment condition from the query.
        FListeEtabs = QStringList{FListeEtabs.contains(id) ? id : QString()};
    }
    if (Recharger)
        ChargerSalaries();
}

void TFormGenerationVirements::ChargerSalaries()
{
    // A filter may reach every establishment the bank pays; without one, the current establishment only.
    const TClauseEdition filtre =
        FParamsFiltre ? FParamsFiltre->ObtenirClauseWhereFiltre(true) : TClauseEdition{};
    // Recharger is false here because ChargerEtablissements calls this method when it is true;
    // passing true would make the two call each other without end.
    ChargerEtablissements(filtre.Texte.isEmpty(), false);
    const bool salaires = FModeGen == tmgvSalaires;
    const QString periode = TextePeriode(FMillesime, FPeriode);
    // One value bound under the name P serves each place in the statement that compares a period.
    TValeursSQL valeurs{{u"P"_s, periode}};
    const QString etabs = FListeEtabs.isEmpty()
                              ? QString()
                              : u" and (contrat.etab_id in (%1))"_s.arg(ListeIds(FListeEtabs, valeurs));
    // The filter names its columns unqualified; applied to the contract alone, they cannot clash with
    // the other tables of the join.
    QString clauseFiltre;
    if (!filtre.Texte.isEmpty()) {
        // "1 = 1" lets the filter's text follow directly with its own "and". Its bound values are
        // added with it, as the statement needs both.
        clauseFiltre = u" and (contrat.ctt_id in (select filtre.ctt_id from contrat as filtre where 1 = 1"_s +
                       filtre.Texte + u"))"_s;
        valeurs << filtre.Valeurs;
    }
    // What the period's transfer files already paid the employee in the establishment: kept apart from
    // the payslips' marks, which a devalidation clears, so that a net is never paid twice unseen.
    const QString dejaVire =
        salaires ? u"(select coalesce(sum(v.ve_r_montant), 0) from virement_effectue v inner join contrat "
                   "c2 on c2.ctt_id = v.ctt_id where v.ve_periode = :P and c2.sal_id = salarie.sal_id and "
                   "c2.etab_id = contrat.etab_id)"_s
                 : u"0"_s;
    // Salary rows start ticked only if the payslip has no transfer date, nothing was paid for the
    // period and it is not in error; the others stay listed, unticked. Advance rows all start
    // ticked, with 0 as already paid. The pieces are inserted in a single arg() call, so a percent
    // sign inside the filter's text is not taken for a place to fill.
    const QString sql =
        u"select distinct salarie.sal_id, contrat.etab_id, concat(sal_prenom, ' ', if(sal_nom_usage <> '', "
        "sal_nom_usage, sal_nom_naissance)) as sal_nom, %1 as sal_b_sel, %5 as deja_vire from salarie inner "
        "join contrat on "
        "contrat.sal_id = salarie.sal_id inner join donnees_superviseur_bulletin on "
        "donnees_superviseur_bulletin.ctt_id = contrat.ctt_id where dsb_periode = :P%2%3%4 and "
        "(sal_reglement = 01) "
        "order by sal_nom, salarie.sal_id"_s.arg(
            // A payslip in error has no net yet: its employee is not offered for payment.
            salaires ? u"if(coalesce(dsb_date_bul_virement, '') = '' and %1 = 0 and "
                       "coalesce(dsb_i_bul_etat, 0) <> %2, 1, 0)"_s.arg(dejaVire)
                           .arg(EtatBulletinEnErreur)
                     : u"1"_s,
            etabs,
            salaires ? QString()
                     : u" and (contrat.ctt_id in (select ctt_id from valeur_reference where ref_id = 141 and "
                       "vr_periode = :P))"_s,
            clauseFiltre, dejaVire);
    const auto q = FDossier->CreerQuery(sql, valeurs);
    FGrille->setRowCount(0);
    for (q->First(); !q->Eof(); q->Next()) {
        const int l = FGrille->rowCount();
        FGrille->insertRow(l);
        auto *nom = new QTableWidgetItem(q->FieldByName(u"sal_nom"_s)->AsString());
        nom->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The name cell carries the employee's id, which AfficherMontants and XPBitBtnGenererClick
        // read back; the displayed name may not be unique.
        nom->setData(Qt::UserRole, q->FieldByName(u"sal_id"_s)->AsLargeInt());
        nom->setData(Qt::UserRole + 1, q->FieldByName(u"etab_id"_s)->AsLargeInt());
        auto *generer = new QTableWidgetItem;
        // Checkable but not editable: the user changes the tick, never a text.
        generer->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        generer->setCheckState(q->FieldByName(u"sal_b_sel"_s)->AsInteger() == 1 ? Qt::Checked
                                                                                : Qt::Unchecked);
        const double vire = q->FieldByName(u"deja_vire"_s)->AsFloat();
        // Nothing paid yet shows as a blank cell, not as 0,00. The number itself is kept in the
        // cell's data, so that XPBitBtnGenererClick tests it without reading back a formatted
        // text.
        auto *deja = new QTableWidgetItem(vire != 0 ? Conversions::Format(u"%n"_s, {vire}) : QString());
        deja->setFlags(Qt::ItemIsEnabled);
        deja->setData(Qt::UserRole, vire);
        deja->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FGrille->setItem(l, cNom, nom);
        FGrille->setItem(l, cGenerer, generer);
        FGrille->setItem(l, cDejaVire, deja);
    }
    AfficherMontants();
}

void TFormGenerationVirements::AfficherMontants()
{
    // Every row is asked for, ticked or not, so that the amount is visible before the user
    // decides.
    QList<qint64> salaries;
    for (int l = 0; l < FGrille->rowCount(); ++l)
        salaries << FGrille->item(l, cNom)->data(Qt::UserRole).toLongLong();
    // The amounts as "Générer" will take them: an employee without bank details has none.
    QHash<qint64, Currency> montants;
    // Without a table no amount is known and the column stays blank. Each line is brought to the
    // cent before it is added, as it is for the entries. An employee with several lines gets their
    // sum, and that same total on each of the employee's rows.
    if (const auto table = TETEBAC::CreerKbmETEBAC(
            salaries, *FDossier,
            u"%1%201"_s.arg(FMillesime, 4, 10, QLatin1Char('0')).arg(FPeriode, 2, 10, QLatin1Char('0')),
            FModeGen))
        for (const TLigneVirement &v : *table)
            montants[v.sal_id] = montants.value(v.sal_id) + TETEBAC::MontantAuCentime(v.montant);
    for (int l = 0; l < FGrille->rowCount(); ++l) {
        const qint64 id = FGrille->item(l, cNom)->data(Qt::UserRole).toLongLong();
        auto *montant = new QTableWidgetItem(
            montants.contains(id) ? QELFormater::Nombre(montants.value(id).ToDouble(), atcMonnetaire)
                                  : QString());
        montant->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        montant->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FGrille->setItem(l, cMontant, montant);
    }
    FGrille->resizeColumnToContents(cMontant);
}

void TFormGenerationVirements::InitialiserDateEtLibelle()
{
    const auto &banque = FListeBanques.at(std::max(0, FComboBanque->currentIndex()));
    // The date and label come from the first establishment linked to the bank, by BE_ID, which is
    // not necessarily the one for which the window was opened.
    const auto q = FDossier->CreerQuery(
        u"SELECT e.ETAB_I_JOUR_REGLEMENT, e.ETAB_LIBELLE_VIREMENT FROM BANQUE_ETABLISSEMENT b INNER JOIN "
        "ETABLISSEMENT e ON e.ETAB_ID = b.ETAB_ID WHERE b.BQ_CLT_ID = :B ORDER BY b.BE_ID LIMIT 1"_s,
        {{u"B"_s, banque.RelationId}});
    // A bank without establishment has no default. The empty date must then be typed, as
    // XPBitBtnGenererClick refuses an invalid one.
    if (q->IsEmpty()) {
        FDateVir->clear();
        FEditLib->clear();
        return;
    }
    int jour = q->FieldByName(u"ETAB_I_JOUR_REGLEMENT"_s)->AsInteger();
    // A payment day of 0 stands for the last day of the month: February 2024 gives 29/02/2024. Any
    // other value is used as the day within the period's month.
    if (jour == 0)
        jour = QDate(FMillesime, FPeriode, 1).daysInMonth();
    FDateVir->setText(u"%1/%2/%3"_s.arg(jour, 2, 10, QLatin1Char('0'))
                          .arg(FPeriode, 2, 10, QLatin1Char('0'))
                          .arg(FMillesime, 4, 10, QLatin1Char('0')));
    FEditLib->setText(LibelleVirement(q->FieldByName(u"ETAB_LIBELLE_VIREMENT"_s)->AsString(), FModeGen,
                                      FPeriode, FMillesime));
}

void TFormGenerationVirements::AdapterAuMode()
{
    const bool salaires = FModeGen == tmgvSalaires;
    FPanelEcritures->setVisible(salaires);
    const QString mot = salaires ? u"salaires"_s : u"acomptes"_s;
    setWindowTitle(u"Génération des virements des "_s + mot);
    FLabelLib->setText(u"Libellé du virement des "_s + mot);
    // Depends on the rows present, so this must be called after ChargerSalaries.
    FGrille->setEnabled(FGrille->rowCount() > 0);
}

TParametresSEPA TFormGenerationVirements::ParametresParDefaut(bool Afficher, const TFichierAFB160 &Fichier)
{
    // The form is made once and kept, so what the user chose for the first file also serves the
    // following ones, for which Afficher is false.
    if (!FFormSEPA)
        FFormSEPA = new TFormParametreSEPA(this);
    // Refreshed at each call, since each file brings its own account and SIRET.
    FFormSEPA->FIbanSwift = Fichier.Iban + u" - "_s + Fichier.Bic;
    FFormSEPA->FSiretDossier = Fichier.Siret;
    FFormSEPA->FCheminFicBanque = DossierParametresSEPA;
    if (Afficher)
        FFormSEPA->AfficherFeuille();
    return FFormSEPA->Parametres();
}

QList<TDonneeVirementCompta> TFormGenerationVirements::PreparerDonneesVirement(const TTableVirements &Table,
                                                                               const QString &Date)
{
    // One entry per transfer line, so an employee paid by two lines gives two entries. The amount
    // is brought to the cent with the same function as the grid, so the entries agree with the
    // amounts displayed.
    QList<TDonneeVirementCompta> donnees;
    for (const TLigneVirement &l : Table)
        donnees << TDonneeVirementCompta{l.etab_id, l.sal_id, Date, TETEBAC::MontantAuCentime(l.montant)};
    return donnees;
}

void TFormGenerationVirements::Imprimer(const TEnteteVirements &Entete)
{
    if (ImprimerVirements) {
        ImprimerVirements(FTable, Entete);
        return;
    }
    // New parameters are built for the window's establishment instead of reusing FParamsFiltre:
    // FTable already holds just the lines to print.
    const auto params = TAppelMoteurEdition::RecupererParamsPourEtab(
        DossierOuvert(FDossier, FCodeDossier), BaseCPaie,
        TAppelMoteurEdition::ObtenirPeriode(TextePeriode(FMillesime, FPeriode)), FIdEtab);
    EditionVirements::Imprimer(FTable, Entete, *params);
}

void TFormGenerationVirements::PasserEcritures(const QString &Date)
{
    // The exception is caught in XPBitBtnGenererClick and shown as a message. By then the files
    // are filed and the payslips marked, and that is not undone.
    if (!Comptabiliser)
        throw EQELException(u"TFormGenerationVirements.XPBitBtnGenererClick()"_s,
                            u"Aucun lien avec la comptabilité n'est disponible."_s);
    QList<TDonneeVirementCompta> donnees;
    TFormAttenteSansProgression::ExecuterAttendre([&] { donnees = PreparerDonneesVirement(FTable, Date); },
                                                  u"Traitement en cours"_s, u"Patientez..."_s);
    const TListeRetoursCompta resultats = Comptabiliser(FCodeDossier, donnees);
    // Date is the "yyyymmdd" text built in XPBitBtnGenererClick. The same day serves as both start
    // and end of the edition.
    const QDate jour = QDate::fromString(Date, u"yyyyMMdd"_s);
    const QString titre = u"Transfert de virement de salaire - "_s + FEditLib->text();
    if (AfficherResultats)
        AfficherResultats(FCodeDossier, jour, jour, resultats, titre);
    else
        TFormEditionTransfertComptable::Afficher(DossierOuvert(FDossier, FCodeDossier), BaseCPaie, jour, jour,
                                                 resultats, titre);
}

bool TFormGenerationVirements::XPBitBtnGenererClick()
{
    // Emptied first, so that a run that stops early leaves no files or lines of an earlier one
    // behind.
    FFichiersSEPA.clear();
    FTable.clear();
    if (FGrille->rowCount() == 0 || FGrille->item(0, cNom)->text().isEmpty()) {
        Informer(
            u"Aucun salariés avec virement ou banque dans l'établissement n'est renseigné dans sorbell."_s,
            true);
        return false;
    }
    QList<qint64> choisis;
    QStringList dejaPayes;
    for (int l = 0; l < FGrille->rowCount(); ++l)
        if (FGrille->item(l, cGenerer)->checkState() == Qt::Checked) {
            choisis << FGrille->item(l, cNom)->data(Qt::UserRole).toLongLong();
            // The numeric value kept by ChargerSalaries decides; the cell's text is only quoted in
            // the question.
            if (FGrille->item(l, cDejaVire)->data(Qt::UserRole).toDouble() != 0)
                dejaPayes << u"- %1 : %2"_s.arg(FGrille->item(l, cNom)->text(),
                                                FGrille->item(l, cDejaVire)->text());
        }
    // A net a file of the period already paid goes again only as a correction the user confirms.
    if (!dejaPayes.isEmpty()) {
        const QString question = u"Un virement de la période a déjà payé les salariés suivants :\r\n"_s +
                                 dejaPayes.join(u"\r\n"_s) + u"\r\nLes payer à nouveau ?"_s;
        // The message box is given "No" as its default answer, and anything but "Yes" leaves the
        // window open with nothing generated.
        const bool oui = Question ? Question(question)
                                  : QelMessageDlg::Afficher(question, mtConfirmation, {mbYes, mbNo}, 0, mrNo,
                                                            this) == mrYes;
        if (!oui)
            return false;
    }
    const QString dateTexte = FDateVir->text();
    // Converted here but tested after the table is built, so a missing selection is reported
    // before a wrong date.
    const QDate date = QDate::fromString(dateTexte, u"dd/MM/yyyy"_s);
    const auto &banque = FListeBanques.at(std::max(0, FComboBanque->currentIndex()));
    QStringList fichiers;
    // Becomes true once the payslips are marked. It decides both whether the SEPA files are
    // removed as unfinished and what the method returns.
    bool fini = false;
    try {
        const auto table = TETEBAC::CreerKbmETEBAC(
            choisis, *FDossier,
            u"%1%201"_s.arg(FMillesime, 4, 10, QLatin1Char('0')).arg(FPeriode, 2, 10, QLatin1Char('0')),
            FModeGen);
        // This return and the one for the date leave the window open, so that the user can correct
        // the entry and try again.
        if (!table) {
            Informer(u"Merci de sélectionner au moins un salarié."_s, true);
            return false;
        }
        if (!date.isValid()) {
            Informer(u"Merci de renseigner une date d'éxécution des virements correcte."_s, true);
            return false;
        }
        // Nothing is paid that is not a positive amount: a payslip in error or a net of zero has nothing
        // to transfer, and a bank refuses a transfer of 0,00.
        for (const TLigneVirement &l : *table)
            if (TETEBAC::MontantAuCentime(l.montant) > Currency())
                FTable << l;
        // Whoever was ticked and is not paid is named, with the reason, before anything is written.
        if (const QStringList ecartes =
                SalariesNonPayes(*FDossier, choisis, FTable, FModeGen, TextePeriode(FMillesime, FPeriode));
            !ecartes.isEmpty())
            Informer(u"Les salariés suivants ne seront pas payés :\r\n"_s + ecartes.join(u"\r\n"_s), true);
        const QString prefixe = DossierTravail + u"/Virement"_s + FCodeDossier;
        // Day, month and the last digit of the year: "28/03/2024" gives "28034".
        const QString dateAfb = dateTexte.mid(0, 2) + dateTexte.mid(3, 2) + dateTexte.mid(9, 1);
        // The same date as "yyyymmdd", here "20240328", used for marking the payslips and for the
        // accounting entries.
        const QString dateDsb = dateTexte.mid(6, 4) + dateTexte.mid(3, 2) + dateTexte.mid(0, 2);
        // The payslips are marked below, once every SEPA file exists and is filed.
        fichiers = TETEBAC::GenererFichierETEBAC(prefixe, FTable, dateAfb, dateDsb, FEditLib->text(), banque,
                                                 *FDossier, false);
        if (fichiers.isEmpty()) {
            Informer(
                u"Aucun virement à générer. \r\nMerci de vérifier que les bulletins sont calculés et que les "
                "données bancaires des salariés sont renseignées."_s,
                false);
        } else {
            TSEPA::TOptions options;
            options.CodeDossier = FCodeDossier;
            TEnteteVirements entete;
            entete.Banque = banque.Libelle;
            entete.DateExec = dateTexte;
            bool complet = true;
            for (int i = 0; i < fichiers.size(); ++i) {
                QString sepa = fichiers[i];
                // The SEPA file takes the name of its source file with the other extension, so
                // both lie side by side in the working folder.
                sepa.replace(u".ETEBAC"_s, u".SEPA"_s);
                const QStringList ecrits = TSEPA::GenerationFichierSEPA(
                    fichiers[i], sepa, options,
                    [&](const TFichierAFB160 &F) {
                        // The report has a single heading, so the account printed on it is that of
                        // the first file.
                        if (i == 0)
                            entete.IbanSwift = F.Iban + u" - "_s + F.Bic;
                        // The first argument is true for the first file only: the parameters
                        // window is shown once, and the next files take the parameters without
                        // asking again.
                        FParametresUtilises =
                            ParametresSEPA ? ParametresSEPA(i == 0, F) : ParametresParDefaut(i == 0, F);
                        return FParametresUtilises;
                    },
                    true);
                // Printed by the transfer report; the public treasury's debtor name of the next files.
                FParametresUtilises.FLibBqe = banque.Libelle;
                if (FFormSEPA)
                    FFormSEPA->FLibBqe = banque.Libelle;
                // One file without SEPA output is enough to stop the whole run: nothing is filed
                // or marked, and what the other files produced is removed below.
                if (ecrits.isEmpty())
                    complet = false;
                FFichiersSEPA << ecrits;
            }
            if (complet) {
                for (const QString &sepa : std::as_const(FFichiersSEPA)) {
                    if (!Classer)
                        throw EQELException(u"TFormGenerationVirements.XPBitBtnGenererClick()"_s,
                                            u"Aucun classement des documents n'est disponible."_s);
                    Classer(FCodeDossier, sepa, FEditLib->text(), u"PVIR"_s);
                    // The working copy goes as soon as Classer has returned without an exception.
                    QFile::remove(sepa);
                }
                // Comes after the filing loop, so an exception while filing leaves the payslips
                // unmarked and still to be paid.
                TETEBAC::MarquerBulletinsVires(FTable, dateDsb, *FDossier);
                // Set before printing and accounting: if one of them fails, the message is shown,
                // but the method still returns true because the transfers exist.
                fini = true;
                entete.Format = FParametresUtilises.FFormatSepa;
                // The form exists only if ParametresParDefaut was used. With the ParametresSEPA
                // callback there may be none, and the format code is printed instead.
                entete.TypeVirement =
                    FFormSEPA ? FFormSEPA->ComboBoxFormat()->currentText() : FParametresUtilises.FFormatSepa;
                Imprimer(entete);
                // The mode is tested as well as the box, because the box keeps its state while its
                // panel is hidden for advances.
                if (FModeGen == tmgvSalaires && FEcritures->isChecked())
                    PasserEcritures(dateDsb);
            }
        }
    } catch (const Exception &e) {
        Informer(u"Impossible de générer le fichier de virement !\r\n"_s + TSEPA::TexteErreur(e), false);
    }
    // Nothing of an unfinished run stays on disk.
    for (const QString &f : std::as_const(fichiers))
        QFile::remove(f);
    // After a failure, FFichiersSEPA may name files already removed in the filing loop; removing
    // them again simply does nothing.
    if (!fini)
        for (const QString &f : std::as_const(FFichiersSEPA))
            QFile::remove(f);
    // Reached after a success, an empty result or an exception alike: the window closes and the
    // return value tells them apart.
    accept();
    return fini;
}
