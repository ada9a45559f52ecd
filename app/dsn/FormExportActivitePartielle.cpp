/*
 * Turns a month's payslips into partial-activity lines and hands them to the entry window.
 * Preparer stores the dossier's context and fills both lists, and has to run before Calculer,
 * which reads the chosen establishment and month back from them. Calculer goes through the
 * contracts present in the month, evaluates payslip expressions and variable 33, and leaves out a
 * contract without an arrangement form. The OK handler runs it under a wait window, asks for
 * agreement when no line came out, then calls Transmettre. Databases, messages and hand-over go
 * through replaceable callbacks.
 */
#include "app/dsn/FormExportActivitePartielle.h"

#include "app/dsn/GestionDsnCom.h"
#include "base/QELChemin.h"
#include "base/QELException.h"
#include "core/ServeurQELPaie.h"
#include "dal/Attente.h"
#include "dal/QELQuery.h"
#include "documents/FichierBulletin.h"
#include "documents/InfosVariable.h"
#include "reports/calcul/CalculRegroupementPaie.h"
#include "ui/messages/QelMessageDlg.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const char16_t *const Mois[] = {u"Janvier", u"Février", u"Mars",      u"Avril",   u"Mai",      u"Juin",
                                u"Juillet", u"Août",    u"Septembre", u"Octobre", u"Novembre", u"Décembre"};

QString FormaterMois(int M)
{
    return u"%1"_s.arg(M, 2, 10, QLatin1Char('0'));
}

// Whether the contract has a payslip in the month, lines or not.
bool AuMoinsUnBulletin(TQELPaieDatabase &Base, qint64 CttId, const QString &Debut, const QString &Fin)
{
    // Two date ranges overlap when each starts no later than the other ends. For March 2024, a
    // payslip from 20240225 to 20240305 counts, since 20240225 <= 20240331 and 20240305 >=
    // 20240301.
    const auto q = Base.CreerQuery(u"SELECT COUNT(*) AS N FROM BULLETIN WHERE CTT_ID = :CTT AND "
                                   "BUL_DATE_DEB <= :FIN AND BUL_DATE_FIN >= :DEB"_s,
                                   {{u"CTT"_s, CttId}, {u"DEB"_s, Debut}, {u"FIN"_s, Fin}});
    return q->FieldByName(u"N"_s)->AsInteger() > 0;
}

// The month's rows of payroll variable 33 of the establishment's contracts, handed to the variables
// module as the variable's first amount (the monthly hours); a contract's first row counts.
void ChargerHeures(TQELPaieDatabase &Base, TQelModuleInfosVariables &Module, qint64 EtabId, int Annee,
                   int Mois)
{
    // The period is compared as six digits, for example "202403" for March 2024. Ordering by
    // VAR_ID decides which row is a contract's first, hence which value is kept when there are
    // several.
    const auto q = Base.CreerQuery(
        u"SELECT V.CTT_ID, V.VAR_R_VALEUR FROM VARIABLE V JOIN CONTRAT C ON C.CTT_ID = V.CTT_ID WHERE "
        "C.ETAB_ID = :ETAB AND V.VAR_PERIODE = :PER AND V.VAR_I_CODE = 33 ORDER BY V.VAR_ID"_s,
        {{u"ETAB"_s, EtabId},
         {u"PER"_s, u"%1%2"_s.arg(Annee, 4, 10, QLatin1Char('0')).arg(FormaterMois(Mois))}});
    QSet<qint64> vus;
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 ctt = q->FieldByName(u"CTT_ID"_s)->AsLargeInt();
        if (vus.contains(ctt))
            continue;
        vus.insert(ctt);
        TInfosVariable v;
        v.VarCode = 33;
        v.Montants[1] = Currency::FromDouble(q->FieldByName(u"VAR_R_VALEUR"_s)->AsFloat());
        v.ZeroNull[1] = false;
        Module.AjouterVariableActivite(v, int(ctt), Annee, Mois);
    }
}

// The establishment's code in the proposed file name, by the dossier codes' rule (letters, digits and
// "_"): any other character becomes "_", so that a code holding "/" or ".." cannot send the file out
// of the desktop folder.
QString PartieNomFichier(QString Code)
{
    // For example, "A/1.2" becomes "A_1_2". Calculer applies this to the file name alone and
    // searches the database with the unchanged code.
    for (QChar &c : Code)
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'))
            c = u'_';
    return Code;
}

// A code without a case, such as 3, gives an empty form. Calculer still adds a line for such a
// contract, but with its hours left at -1, because neither conversion applies.
QString Forme(qint64 F)
{
    switch (F) {
    case 1:
        return u"FHEBD"_s;
    case 2:
        return u"HORSAM"_s;
    case 4:
        return u"FMENS"_s;
    case 5:
        return u"FHJOURS"_s;
    case 6:
        return u"FHANNUEL"_s;
    default:
        return {};
    }
}

// Codes are compared as text, so the leading zero matters: "03" gives "03", while "3" matches
// nothing. A code outside the groups gives an empty category and the line is kept.
QString Categorie(const QString &Dispositif)
{
    if (Dispositif == u"61"_s)
        return u"05"_s;
    if (QStringList{u"31"_s, u"32"_s, u"64"_s, u"65"_s}.contains(Dispositif))
        return u"04"_s;
    if (Dispositif == u"03"_s || Dispositif == u"04"_s)
        return u"03"_s;
    if (Dispositif == u"05"_s || Dispositif == u"06"_s)
        return u"02"_s;
    if (Dispositif == u"07"_s)
        return u"01"_s;
    return {};
}

} // namespace

TFormExportActivitePartielle::TFormExportActivitePartielle(QWidget *Parent)
    : TFicheBDD(Parent)
{
    setObjectName(u"FormExportActivitePartielle"_s);
    setWindowTitle(u"Export activité partielle"_s);
    // These callbacks are defaults that a caller can replace before Preparer. They look up the
    // server when called, not when the window is built.
    BaseDossier = [](const QString &Code) -> TQELPaieDatabase * {
        return GetServeurQELPaie()->GetDossier(Code);
    };
    BaseCommune = []() -> TQELPaieDatabase * { return GetServeurQELPaie()->BaseCPaieQEL(); };
    Message = [this](const QString &Texte, int Type, bool Question) {
        return QelMessageDlg::Afficher(Texte, TMsgDlgType(Type),
                                       Question ? TMsgDlgButtons{mbYes, mbNo} : TMsgDlgButtons{mbOK}, 0,
                                       Question ? mrNo : mrOk, this);
    };
    // The dossier code, period and address are read from the window's fields at the time of the
    // call, so Preparer must have set them first.
    Transmettre = [this](const TListeLigneActivitePartielle &Liste, const QString &NomFichier) {
        TGestionDsnCom::GetInstance()->AfficherActivitePartielle(
            Liste, NomFichier, GetServeurQELPaie()->GetSchemaDsn(FCodeDossier), FCodeDossier, FPeriodeTexte,
            FAdrId);
    };

    auto *disposition = new QVBoxLayout(this);
    auto *groupeEtab = new QGroupBox(u"Etablissement "_s, this);
    auto *l1 = new QVBoxLayout(groupeEtab);
    FEtab = new QComboBox(groupeEtab);
    FEtab->setObjectName(u"ComboBoxEtab"_s);
    l1->addWidget(FEtab);
    disposition->addWidget(groupeEtab);
    auto *groupePeriode = new QGroupBox(u"Période "_s, this);
    auto *l2 = new QVBoxLayout(groupePeriode);
    FPeriode = new QComboBox(groupePeriode);
    FPeriode->setObjectName(u"ComboBoxPeriode"_s);
    l2->addWidget(FPeriode);
    disposition->addWidget(groupePeriode);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    FOk = new QPushButton(u"&OK"_s, this);
    FOk->setObjectName(u"BitBtnOK"_s);
    FOk->setDefault(true);
    auto *fermer = new QPushButton(u"&Fermer"_s, this);
    fermer->setObjectName(u"BitBtnFermer"_s);
    boutons->addWidget(FOk);
    boutons->addWidget(fermer);
    disposition->addLayout(boutons);
    resize(380, 200);
    connect(FOk, &QPushButton::clicked, this, [this] { BitBtnOKClick(); });
    connect(fermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormExportActivitePartielle::~TFormExportActivitePartielle() = default;

bool TFormExportActivitePartielle::Preparer(const QString &CodeDossier, const QString &Periode,
                                            int MillesimeEnCours, int AdrId)
{
    FCodeDossier = CodeDossier;
    FPeriodeTexte = Periode;
    FMillesimeEnCours = MillesimeEnCours;
    FAdrId = AdrId;
    // The establishments are read before the lists are touched. With none, the user is warned and
    // the caller gets false, so that no window opens on an empty choice.
    const auto q =
        BaseDossier(CodeDossier)->CreerQuery(u"SELECT ETAB_MATRICULE, ETAB_NOM FROM ETABLISSEMENT"_s);
    if (q->IsEmpty()) {
        Message(u"Aucun établissement dans le dossier."_s, mtWarning, false);
        return false;
    }
    FPeriode->clear();
    for (const char16_t *m : Mois)
        FPeriode->addItem(QString::fromUtf16(m));
    // The dossier's displayed month is the one usually declared: chosen at once.
    const int mois = Periode.size() == 6 ? Periode.mid(4, 2).toInt() : 0;
    // List positions start at 0, so "202403" selects position 2. A period that is not six
    // characters long, or whose month is outside 1 to 12, leaves nothing selected, and Calculer
    // refuses that until the user picks a month.
    FPeriode->setCurrentIndex(mois >= 1 && mois <= 12 ? mois - 1 : -1);
    FEtab->clear();
    // Calculer recovers the establishment's code from the text before the first " - ", so this
    // label and that split must change together.
    for (q->First(); !q->Eof(); q->Next())
        FEtab->addItem(u"%1 - %2"_s.arg(q->FieldByName(u"ETAB_MATRICULE"_s)->AsString(),
                                        q->FieldByName(u"ETAB_NOM"_s)->AsString()));
    FEtab->setCurrentIndex(0);
    return true;
}

bool TFormExportActivitePartielle::AfficherFeuille(const QString &CodeDossier, const QString &Periode,
                                                   int MillesimeEnCours, int AdrId)
{
    if (!Preparer(CodeDossier, Periode, MillesimeEnCours, AdrId))
        return false;
    // The dialog's result is not looked at: true tells that the window was shown, not that lines
    // were handed on. BitBtnOKClick does the hand-over while the window is open.
    exec();
    return true;
}

void TFormExportActivitePartielle::Calculer(int M, TListeLigneActivitePartielle &Liste, TAttente *Attente)
{
    // Cleared before the month is checked, so that a refused or repeated computation does not keep
    // the previous answer.
    FAuMoins1Bulletin = false;
    if (M < 1 || M > 12)
        throw Exception(u"Choisissez le mois de l'activité partielle."_s);
    // "E1 - Atelier" gives back "E1". With dossier D01 and March, the proposed name on the desktop
    // is then "D01_E1_03.xml".
    const QString code = FEtab->currentText().section(u" - "_s, 0, 0);
    FNomFichier = QDir(QELChemin::CheminBureau())
                      .filePath(u"%1_%2_%3.xml"_s.arg(FCodeDossier, PartieNomFichier(code), FormaterMois(M)));
    TQELPaieDatabase &base = *BaseDossier(FCodeDossier);
    TQELPaieDatabase &commune = *BaseCommune();
    const auto etab = base.CreerQuery(u"SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_MATRICULE = :CODE"_s,
                                      {{u"CODE"_s, code}});
    const qint64 etabId = etab->IsEmpty() ? 0 : etab->FieldByName(u"ETAB_ID"_s)->AsLargeInt();
    const int annee = FMillesimeEnCours;
    // The last day is found by going to the next month's first day and back one, which follows
    // leap years: February 2024 gives 20240201 to 20240229.
    const QDate premier(annee, M, 1);
    const QString debut = premier.toString(u"yyyyMMdd"_s),
                  fin = premier.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s);
    // A contract belongs to the month when it started by the last day and had not ended before the
    // first. An end date of '0', an empty one or a null one counts as no end. Ordering by contract
    // id keeps the lines in a stable order.
    const auto contrats = base.CreerQuery(
        u"SELECT SALARIE.SAL_NIR, SALARIE.SAL_TITRE, ETABLISSEMENT.ETAB_SIREN, SALARIE.SAL_ID, "
        "SALARIE.SAL_NOM_NAISSANCE, SALARIE.SAL_PRENOM, SALARIE.SAL_MATRICULE, "
        "CONTRAT.CTT_DISPOSITIF_PUBLIC, "
        "CONTRAT.PC_CODE, CONTRAT.CTT_STATUT_CATEGORIEL, CONTRAT.CTT_ID, CONTRAT.CTT_R_COEFF FROM (CONTRAT "
        "INNER "
        "JOIN SALARIE ON CONTRAT.SAL_ID = SALARIE.SAL_ID) INNER JOIN ETABLISSEMENT ON CONTRAT.ETAB_ID = "
        "ETABLISSEMENT.ETAB_ID WHERE (CONTRAT.ETAB_ID = :ETAB) AND (CTT_DATE_ENTREE <= :FIN) AND "
        "((CTT_DATE_SORTIE >= :DEB) OR (CTT_DATE_SORTIE = '0') OR (CTT_DATE_SORTIE = '') OR (CTT_DATE_SORTIE "
        "IS "
        "NULL)) ORDER BY CONTRAT.CTT_ID"_s,
        {{u"ETAB"_s, etabId}, {u"FIN"_s, fin}, {u"DEB"_s, debut}});
    // The month's payslip lines of each contract and the payroll variables, through the payslip reader
    // and the variables module; the figures are the payslip amount expressions of the reports.
    TFichierBulletin fichier(base.Base(), commune.Base());
    TQelModuleInfosVariables module(commune.Base());
    // Has to come before the loop, which asks the module for each contract's variable 33 and would
    // otherwise miss the monthly hours read here.
    ChargerHeures(base, module, etabId, annee, M);
    const TPeriode periode = UtilsDate::DatePeriode(M, annee);
    if (Attente) {
        Attente->SetValeurMax(contrats->RecordCount());
        Attente->SetPosition(0);
    }
    for (contrats->First(); !contrats->Eof(); contrats->Next()) {
        if (Attente)
            Attente->Avancer();
        const auto texte = [&](const QString &Champ) {
            return contrats->FieldByName(Champ)->AsString().trimmed();
        };
        const int ctt = int(contrats->FieldByName(u"CTT_ID"_s)->AsLargeInt());
        // One payslip in the month is enough, so the query stops being made once a contract has
        // one. The test comes before the form is examined, because the flag must also count
        // payslips without partial activity.
        if (!FAuMoins1Bulletin)
            FAuMoins1Bulletin = AuMoinsUnBulletin(base, ctt, debut, fin);
        const auto lignes = fichier.CreerKbmContrat(ctt, annee, M, annee, M, false, rlAucun);
        // In ten-thousandths.
        const auto valeur = [&](const QString &Expression) {
            return TQelCalculRegroupementPaie::CalculExpression(lignes.get(), Expression, ctt, periode,
                                                                &module)
                .Raw();
        };
        // The division turns the raw amount back into a whole code: 40000 gives 4, which Forme
        // names FMENS. The second expression is tried when the first gives zero.
        qint64 f = valeur(u"F7[5030]"_s) / 10000;
        QString expressionTaux = u"F2[5031]"_s;
        if (f == 0) {
            f = valeur(u"F7[5031]"_s) / 10000;
            expressionTaux = u"F2[5030]"_s;
        }
        // No arrangement form on either side means no partial activity for this contract, so it
        // gets no line. This is how the list can stay empty although payslips exist.
        if (f == 0)
            continue;
        const QString forme = Forme(f);
        // Variable 33: the weekly hours as its second amount, else the monthly ones as its first.
        const TInfosVariable heures33 =
            module.InfosVariableActiviteHorsRegul(33, annee, M, ctt, false, int(etabId), texte(u"PC_CODE"_s));
        const qint64 m1 = heures33.Montants[1].Raw(), m2 = heures33.Montants[2].Raw();
        // Raw -10000 becomes -1 once divided for the line, and stays there when no hours are found
        // or the form is neither weekly nor monthly.
        qint64 heures = -10000;
        if (forme == u"FHEBD"_s || forme == u"HORSAM"_s) {
            // The weekly amount is taken as it is, and otherwise worked out from the monthly one
            // over 52 weeks: 151.67 hours, raw 1516700, times 12 / 52 rounds to 350008, so 35.0008
            // hours.
            if (m2 != 0)
                heures = m2;
            else if (m1 != 0)
                heures = std::llround(double(m1) * 12 / 52);
        } else if (forme == u"FMENS"_s) {
            // The reverse conversion for a monthly form: 35 weekly hours, raw 350000, times 52 /
            // 12 rounds to 1516667, so 151.6667 hours.
            if (m1 != 0)
                heures = m1;
            else if (m2 != 0)
                heures = std::llround(double(m2) * 52 / 12);
        }
        // A missing number, or one of the two placeholder values, is replaced by a built one: 1
        // for the title "M." and 2 for any other, then the SIREN and the employee number. "M.",
        // 123456789 and 42 give "112345678942".
        QString nir = texte(u"SAL_NIR"_s);
        if (nir.isEmpty() || nir == u"1999999999999"_s || nir == u"2999999999999"_s)
            nir = (texte(u"SAL_TITRE"_s) == u"M."_s ? u"1"_s : u"2"_s) + texte(u"ETAB_SIREN"_s) +
                  texte(u"SAL_MATRICULE"_s);
        // A zero rate is passed as -1, like hours that were not found, so the line does not show a
        // rate of 0.
        qint64 tx = valeur(expressionTaux);
        if (tx == 0)
            tx = -10000;
        // The third and last figures, Duree and Quot, are fixed at -1, as nothing here works them
        // out. The rate and the hours are divided by 10000 to leave the raw scale.
        Liste.Ajouter(nir, texte(u"SAL_NOM_NAISSANCE"_s), texte(u"SAL_PRENOM"_s),
                      Categorie(texte(u"CTT_DISPOSITIF_PUBLIC"_s)), double(tx) / 10000, -1,
                      double(heures) / 10000, -1, forme);
    }
}

void TFormExportActivitePartielle::BitBtnOKClick()
{
    TListeLigneActivitePartielle lignes;
    try {
        TAttente attente(u"Traitement en cours..."_s);
        attente.SetTitre(u"Patientez"_s);
        attente.SurTraitement = [&](TAttente *Sender) {
            // Position 0 is January, hence the added 1. Without a selection the position is -1, so
            // Calculer receives month 0 and raises its request to choose one.
            Calculer(FPeriode->currentIndex() + 1, lignes, Sender);
        };
        attente.Executer();
    } catch (const EAbort &) {
        return; // the wait window has shown the error
    } catch (const std::exception &e) {
        Message(MessageException(e), mtError, false);
        return;
    }
    // Payslips in the month but none with an arrangement form is told apart from a month without any.
    const QString question =
        FAuMoins1Bulletin
            ? u"La forme d'aménagement de l'activité partielle n'est renseignée sur aucun "
              u"bulletin.\r\nAucune information ne sera calculée automatiquement.\r\nVoulez-vous "
              u"continuer ? "_s
            : u"Aucun bulletin sur la période.\r\nAucune information ne sera "
              u"calculée automatiquement.\r\nVoulez-vous continuer ? "_s;
    // The question is put only when the list is empty, since the count is tested first. An answer
    // other than Yes stops before the hand-over, while Yes opens the entry window without lines.
    if (lignes.Count() == 0 && Message(question, mtConfirmation, true) != mrYes)
        return;
    Transmettre(lignes, FNomFichier);
}
