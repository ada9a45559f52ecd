/*
 * Carries the inputs of one report request, turns the user's selections into SQL conditions with
 * bound values, and works out paid-leave periods as months, years and text. Construction checks
 * the folders and reads the establishments at once, while categories and services only receive a
 * reader that runs at first use. Ids ticked in the check lists end up in the selections, from
 * which ObtenirClauseWhereFiltre and ObtenirMoisCloture build their queries. DSN labels are kept
 * in a table filled by the first lookup. For paid leave, the bounds from RecupererPeriodeRefCP go
 * to ConstruireTexteDetailEdition, which words them.
 */
#include "reports/ParamsEdition.h"

#include "base/DateSerial.h"
#include "base/QELException.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"
#include "ui/grids/QELCheckBoxList.h"

#include <QDate>
#include <QDir>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

// Parameters :PREFIXE_1, :PREFIXE_2... for the values, joined by ",".
QString Parametres(const QString &Prefixe, const QStringList &Valeurs, TValeursEdition &Sortie)
{
    // The returned text carries the colon, the entry in Sortie does not. Prefix FILTRE_CATEG with
    // two values gives ":FILTRE_CATEG_1,:FILTRE_CATEG_2". Sortie is appended to, so several lists
    // can share one statement as long as their prefixes differ.
    QStringList noms;
    for (int i = 0; i < Valeurs.size(); ++i) {
        const QString nom = u"%1_%2"_s.arg(Prefixe).arg(i + 1);
        noms << u":"_s + nom;
        Sortie.append({nom, Valeurs.at(i)});
    }
    return noms.join(u","_s);
}

// Ids as numbers: a list entry is always the text of a key read from the base.
QVariantList Nombres(const QStringList &Ids)
{
    QVariantList v;
    // toLongLong gives 0 for text that is not a number, so this must only receive numeric keys;
    // category codes go through Parametres as text.
    for (const QString &id : Ids)
        v << id.toLongLong();
    return v;
}

// Same naming as Parametres, but the values are bound as 64-bit numbers, to compare with numeric
// id columns.
QString ParametresNombres(const QString &Prefixe, const QStringList &Ids, TValeursEdition &Sortie)
{
    QStringList noms;
    const QVariantList valeurs = Nombres(Ids);
    for (int i = 0; i < valeurs.size(); ++i) {
        const QString nom = u"%1_%2"_s.arg(Prefixe).arg(i + 1);
        noms << u":"_s + nom;
        Sortie.append({nom, valeurs.at(i)});
    }
    return noms.join(u","_s);
}

} // namespace

// --- TElems

QString TParamsEditionGen::TElems::Libelle(const QString &Id) const
{
    // A label lookup may be the first use of the list, so the pending read has to run before the
    // search.
    Lire();
    for (const auto &[id, libelle] : FElems)
        if (id == Id)
            return libelle;
    return QString();
}

// Keeps FIdsSel free of duplicates and in order of selection. The id is not checked against the
// pairs, which lets a selection be made before the list is read.
void TParamsEditionGen::TElems::Selectionner(const QString &Id)
{
    if (!FIdsSel.contains(Id))
        FIdsSel.append(Id);
}

void TParamsEditionGen::TElems::ChargerCheckListBox(TQELCheckBoxList &Liste) const
{
    // Rows are added in the order of FElems, and SauverCheckListBox relies on this because it
    // matches rows to ids by position.
    Lire();
    Liste.clear();
    for (const auto &[id, libelle] : FElems)
        Liste.Ajouter(libelle)->setCheckState(FIdsSel.contains(id) ? Qt::Checked : Qt::Unchecked);
}

void TParamsEditionGen::TElems::SauverCheckListBox(const TQELCheckBoxList &Liste)
{
    Lire();
    const QString fonction = u"TParamsEditionGen.TElems.SauverCheckListBox()"_s;
    // Both checks finish before any selection changes, so an exception leaves the selected ids as
    // they were. Labels are compared too, since an equal count alone would accept a box filled
    // from another list.
    if (Liste.count() != FElems.size())
        throw EQELException(
            fonction, u"La CheckBoxList ne comporte pas le même nombre d'éléments que la liste concernée"_s);
    for (int i = 0; i < Liste.count(); ++i)
        if (Liste.item(i)->text() != FElems.at(i).second)
            throw EQELException(
                fonction, u"La CheckBoxList ne comporte pas le même nom d'élément que la liste concernée"_s);
    // A ticked id that was already selected stays where it is and a new one goes to the end: with
    // 7,3 selected and 3, 5 and 7 ticked, the result is 7,3,5.
    for (int i = 0; i < Liste.count(); ++i) {
        const QString &id = FElems.at(i).first;
        if (Liste.Checked(i))
            Selectionner(id);
        else
            Deselectionner(id);
    }
}

// --- TParamsEditionGen

TParamsEditionGen::TParamsEditionGen(TQELDataBase *BaseDossier, TQELDataBase *BaseCPaie,
                                     TQELDataBase *BaseSuperviseur, const QString &RepTemp,
                                     const QString &RepCommun, const QString &RepBaseRef,
                                     const QString &CodeCabinet, const QString &RaisonSocCabinet,
                                     const QString &CodeDossier, const QString &RaisonSocDossier,
                                     const TPeriode &Periode, int IdEtabCourant)
    : FBaseDossier(BaseDossier)
    , FBaseCPaie(BaseCPaie)
    , FBaseSuperviseur(BaseSuperviseur)
    , FInfos{{RepTemp, RepCommun, RepBaseRef},
             {CodeCabinet, RaisonSocCabinet},
             {CodeDossier, RaisonSocDossier}}
    , FPeriode(DebutMois(Periode.Deb), FinMois(Periode.Fin))
{
    // The class name of the object being built is this one's: the derived classes add no check.
    const QString fonction = u"TParamsEdition.Create()"_s;
    // The empty test is needed because QDir treats an empty path as the current directory, which
    // would pass the existence test.
    const auto verifier = [&](const QString &Chemin, const QString &Debut) {
        if (Chemin.isEmpty() || !QDir(Chemin).exists())
            throw EQELException(fonction, Debut + Chemin + u") est inexistant ou introuvable"_s);
    };
    verifier(RepTemp, u"Le chemin temporaire donné ("_s);
    verifier(RepCommun, u"Le chemin des communs donné ("_s);
    verifier(RepBaseRef, u"Le chemin des bases de références donné ("_s);
    // Only this list is queried during construction, as a dossier without establishments must be
    // refused here. The two calls after it just install readers.
    ChargerListeEtabs(IdEtabCourant);
    ChargerListeCategories();
    ChargerListeServices();
}

TParamsEditionGen::~TParamsEditionGen() = default;

// The labels follow the order of TFormat, so a label's position is the value of its enumerator.
// Keep both in step when adding a format.
const QStringList &TParamsEditionGen::LibellesFormats()
{
    static const QStringList l{u"Aperçu avant impression"_s, u"Export Excel (format CSV)"_s};
    return l;
}

// Same order as TCritereTri, with "(Aucun)" at position 0 for ctAucun.
const QStringList &TParamsEditionGen::LibellesCriteresTri()
{
    static const QStringList l{u"(Aucun)"_s, u"Établissement"_s, u"Catégorie"_s, u"Service"_s};
    return l;
}

// Same order as TOrdreTri: 0 is ascending, 1 descending.
const QStringList &TParamsEditionGen::LibellesOrdresTri()
{
    static const QStringList l{u"Croissant"_s, u"Décroissant"_s};
    return l;
}

TDateTime TParamsEditionGen::DebutMois(TDateTime Date)
{
    int a, m, j;
    DecodeDate(Date, a, m, j);
    return EncodeDate(a, m, 1);
}

TDateTime TParamsEditionGen::FinMois(TDateTime Date)
{
    int a, m, j;
    DecodeDate(Date, a, m, j);
    // Going to the first of the next month and back one day copes with month lengths and leap
    // years: 15 February 2024 gives 1 February, 1 March, then 29 February. Starting from day 1
    // keeps addMonths from clipping the day.
    return FromQDate(QDate(a, m, 1).addMonths(1).addDays(-1));
}

void TParamsEditionGen::ChargerListeEtabs(int IdEtabCourant)
{
    auto q =
        RequeteDocuments::Ouvrir(FBaseDossier, u"select ETAB_ID, ETAB_MATRICULE from etablissement"_s, {});
    for (q->First(); !q->Eof(); q->Next())
        FEtabs.Ajouter(q->Fields(0)->AsString(), q->Fields(1)->AsString());
    // With 0 nothing is selected, which means no establishment filter rather than an empty result.
    if (IdEtabCourant != 0)
        FEtabs.Selectionner(QString::number(IdEtabCourant));
    if (FEtabs.Elems().isEmpty())
        throw EQELException(ClassName() + u"ChargerListeEtabs()"_s,
                            u"Aucun établissement n'est présent dans le dossier"_s);
}

void TParamsEditionGen::ChargerListeCategories()
{
    // The lambda captures the base pointer, not this object. The base must still be alive when the
    // list is first used, which can be long after construction.
    FCategories.SetLecture([Base = FBaseCPaie] {
        TElems::TPaires paires;
        auto q = RequeteDocuments::Ouvrir(Base, u"select CE_CODE, CE_LIBELLE from categ_emploi"_s, {});
        for (q->First(); !q->Eof(); q->Next())
            paires.append({q->Fields(0)->AsString(), q->Fields(1)->AsString()});
        return paires;
    });
}

void TParamsEditionGen::ChargerListeServices()
{
    FServicesEquipes.SetLecture([Base = FBaseDossier] {
        TElems::TPaires paires;
        // The first sort key is true for lines with an empty or null team, and descending order
        // puts these ahead of all lines that have a team.
        auto q = RequeteDocuments::Ouvrir(
            Base,
            u"select SER_ID, SER_CODE_SERV, SER_CODE_EQUIPE from service order by (SER_CODE_EQUIPE = \"\" "
            "or SER_CODE_EQUIPE is null) desc, SER_CODE_SERV, SER_CODE_EQUIPE"_s,
            {});
        for (q->First(); !q->Eof(); q->Next()) {
            QString libelle = q->Fields(1)->AsString();
            // A line with a team reads "service - team"; one without shows the service code alone.
            if (!q->Fields(2)->AsString().isEmpty())
                libelle += u" - "_s + q->Fields(2)->AsString();
            paires.append({q->Fields(0)->AsString(), libelle});
        }
        return paires;
    });
}

QString TParamsEditionGen::IdsSelServicesEquipesComplet() const
{
    if (!FServicesEquipes.PossedeFiltre())
        return QString();
    TValeursEdition valeurs;
    const QString ids = ParametresNombres(u"SER"_s, FServicesEquipes.IdsSel(), valeurs);
    auto q = RequeteDocuments::Ouvrir(FBaseDossier,
                                      u"select SER_ID from service where SER_CODE_SERV in (select "
                                      u"SER_CODE_SERV from service where SER_ID in "
                                      "(%1)) order by SER_ID"_s.arg(ids),
                                      valeurs);
    QStringList resultat;
    for (q->First(); !q->Eof(); q->Next())
        resultat << q->Fields(0)->AsString();
    return resultat.join(u","_s);
}

TClauseEdition TParamsEditionGen::ObtenirClauseWhereFiltre(bool EstCpltClauseWhere) const
{
    // Establishments 3 and 7 with one category give "ETAB_ID in (:FILTRE_ETAB_1,:FILTRE_ETAB_2)
    // and CTT_CATEGORIE_QUALIF in (:FILTRE_CATEG_1)". Each list has its own prefix, so names stay
    // unique within the statement.
    TClauseEdition c;
    if (FEtabs.PossedeFiltre())
        c.Texte =
            u"ETAB_ID in ("_s + ParametresNombres(u"FILTRE_ETAB"_s, FEtabs.IdsSel(), c.Valeurs) + u")"_s;
    if (FCategories.PossedeFiltre()) {
        if (!c.Texte.isEmpty())
            c.Texte += u" and "_s;
        c.Texte += u"CTT_CATEGORIE_QUALIF in ("_s +
                   Parametres(u"FILTRE_CATEG"_s, FCategories.IdsSel(), c.Valeurs) + u")"_s;
    }
    // The filter uses the completed service lines, not the raw selection. The joined text is split
    // again so that each id gets its own parameter.
    const QString services = IdsSelServicesEquipesComplet();
    if (!services.isEmpty()) {
        if (!c.Texte.isEmpty())
            c.Texte += u" and "_s;
        c.Texte +=
            u"SER_ID in ("_s + ParametresNombres(u"FILTRE_SER"_s, services.split(u','), c.Valeurs) + u")"_s;
    }
    // Leaving before the wrapping avoids an empty " and () ", which would be invalid SQL.
    if (c.Texte.isEmpty())
        return c;
    c.Texte = EstCpltClauseWhere ? u" and ("_s + c.Texte + u") "_s : c.Texte + u" "_s;
    return c;
}

QString TParamsEditionGen::ObtenirLibCodeSegDsn(const QString &SegDsn, const QString &Code)
{
    if (Code.isEmpty())
        return QString();
    if (!FCodesDsn) {
        // Counted before the query, so a read that fails counts as well.
        ++FNbLecturesCodesDsn;
        auto codes = std::make_unique<QHash<QString, QString>>();
        auto q = RequeteDocuments::Ouvrir(FBaseCPaie,
                                          u"select DC_SEGMENT, LD_VALEUR, LD_LIB, LD_I_PHASE from liste_dsn "
                                          u"as ld inner join dsn_controle as "
                                          "dc on dc.dc_datatype = ld.ld_datatype and dc.DC_I_PHASE = "
                                          "ld.LD_I_PHASE order by DC_SEGMENT asc, "
                                          "LD_VALEUR asc, LD_I_PHASE desc"_s,
                                          {});
        // The latest phase first: the first label of a key is kept.
        for (q->First(); !q->Eof(); q->Next()) {
            // Upper case makes the lookup ignore case. The separator keeps segment and code apart:
            // without it "AB" with "C" and "A" with "BC" would share a key.
            const QString cle =
                q->Fields(0)->AsString().toUpper() + u'\x1f' + q->Fields(1)->AsString().toUpper();
            if (!codes->contains(cle))
                codes->insert(cle, q->Fields(2)->AsString());
        }
        // Stored only once the table is complete; if the read throws, FCodesDsn stays null and the
        // next call reads again.
        FCodesDsn = std::move(codes);
    }
    const auto it = FCodesDsn->constFind(SegDsn.toUpper() + u'\x1f' + Code.toUpper());
    if (it == FCodesDsn->cend())
        throw EQELException(u"TQELQuery.ObtenirLibCodeSegDsn()"_s,
                            u"Le code "_s + Code + u" du segment "_s + SegDsn + u" est introuvable"_s);
    return *it;
}

// --- TParamsEditionCp

int TParamsEditionCp::ObtenirMoisCloture(bool &EstMoisClotureDifferent) const
{
    // The return value is 0 here and the flag is left untouched. The flag is only ever set to
    // true, so the caller must start it at false.
    if (!Etabs().PossedeFiltre())
        return 0;
    TValeursEdition valeurs;
    const QString ids = ParametresNombres(u"ETAB"_s, Etabs().IdsSel(), valeurs);
    // One closing month per row, in the order of the first establishment that has it.
    auto q =
        RequeteDocuments::Ouvrir(BaseDossier(),
                                 u"SELECT PE_I_MOIS_CLOTURE, MIN(ETAB_ID) AS PREMIER FROM param_evenement "
                                 "WHERE ET_CODE = 1 AND ETAB_ID IN (%1) GROUP BY PE_I_MOIS_CLOTURE "
                                 "ORDER BY PREMIER ASC"_s.arg(ids),
                                 valeurs);
    // Two rows or more mean different closing months, and the month of the lowest establishment id
    // wins. If 3 and 9 close in month 5 and 7 in month 12, the rows are 5 then 12, and 5 is
    // returned with the flag set.
    if (q->RecordCount() >= 2) {
        q->First();
        EstMoisClotureDifferent = true;
        return q->Fields(0)->AsInteger();
    }
    if (q->RecordCount() == 1) {
        q->First();
        return q->Fields(0)->AsInteger();
    }
    // None of the selected establishments has a row, so the row stored under establishment 0 is
    // used. Text that is not a number becomes 0.
    const QString general = RequeteDocuments::Lire(
        BaseDossier(),
        u"SELECT PE_I_MOIS_CLOTURE FROM param_evenement WHERE ET_CODE = 1 AND ETAB_ID = 0 GROUP BY "
        "PE_I_MOIS_CLOTURE"_s,
        {});
    return general.toInt();
}

bool TParamsEditionCp::VerifierSiAnneeMoins1Existe(int Annee, qint64 AdresseDossier) const
{
    // AD_PERIODE is matched on its leading year: for Annee 2024 the pattern is "2023%".
    auto q = RequeteDocuments::Ouvrir(
        BaseSuperviseur(),
        u"SELECT * FROM avancement_dossier WHERE ADR_ID = :ADR AND AD_PERIODE LIKE :ANNEE"_s,
        {{u"ADR"_s, AdresseDossier}, {u"ANNEE"_s, QString::number(Annee - 1) + u"%"_s}});
    return !q->IsEmpty();
}

// --- paid-leave periods

namespace TUtilsEditionsCP {

// Returns a reference, so a month outside 1..12 yields a static empty string rather than a
// temporary.
const QString &NomMois(int Mois)
{
    static const QStringList noms{u"Janvier"_s,   u"Février"_s, u"Mars"_s,     u"Avril"_s,
                                  u"Mai"_s,       u"Juin"_s,    u"Juillet"_s,  u"Août"_s,
                                  u"Septembre"_s, u"Octobre"_s, u"Novembre"_s, u"Décembre"_s};
    static const QString aucun;
    return Mois >= 1 && Mois <= 12 ? noms.at(Mois - 1) : aucun;
}

TPeriodeRefCP RecupererPeriodeRefCP(TDateTime PeriodeDeb, TDateTime PeriodeFin)
{
    int yd, md, jd, yf, mf, jf;
    DecodeDate(PeriodeDeb, yd, md, jd);
    DecodeDate(PeriodeFin, yf, mf, jf);
    TPeriodeRefCP p;
    p.PeriodeDebEnCours = md;
    p.PeriodeFinEnCours = mf;
    p.PeriodeDebPost = md;
    // An end month before the start month means the period crosses a new year. June 2023 to May
    // 2024 gives a previous period of June 2022 to May 2023. Here md is at least 2, so md - 1 is a
    // valid month.
    if (mf < md) {
        p.MillesimeDebEnCours = yd;
        p.MillesimeFinEnCours = yf;
        p.MillesimeDebPost = yd - 1;
        p.PeriodeFinPost = md - 1;
        p.MillesimeFinPost = yf - 1;
    } else {
        // The period stays within one calendar year and may be partial. June to October 2024 gives
        // a previous period of June 2023 to May 2024, a full twelve months ending just before the
        // current start.
        p.MillesimeDebEnCours = yf;
        p.MillesimeFinEnCours = yf;
        p.MillesimeDebPost = yf - 1;
        // A January start has no month 0 before it, so the previous period ends in December of the
        // year before: January to March 2024 gives January to December 2023.
        if (md == 1) {
            p.PeriodeFinPost = 12;
            p.MillesimeFinPost = yf - 1;
        } else {
            p.PeriodeFinPost = md - 1;
            p.MillesimeFinPost = yf;
        }
    }
    return p;
}

QString ConstruireTextePeriode(int PeriodeDeb, int MillesimeDeb, int PeriodeFin, int MillesimeFin,
                               bool EstPeriodeNM1)
{
    // Only the years move back, the months stay: 6, 2022, 5, 2023 with the flag set gives "Juin
    // 2021 / Mai 2022".
    if (EstPeriodeNM1) {
        --MillesimeDeb;
        --MillesimeFin;
    }
    return NomMois(PeriodeDeb) + u" "_s + QString::number(MillesimeDeb) + u" / "_s + NomMois(PeriodeFin) +
           u" "_s + QString::number(MillesimeFin);
}

void ConstruireTexteDetailEdition(const TPeriodeRefCP &P, QString &TextePeriodeEnCours,
                                  QString &TextePeriodeN, QString &TextePeriodeNM1)
{
    // For June 2023 to May 2024 the three texts are "Juin 2023 / Mai 2024", "Juin 2022 / Mai 2023"
    // and "Juin 2021 / Mai 2022".
    TextePeriodeEnCours = ConstruireTextePeriode(P.PeriodeDebEnCours, P.MillesimeDebEnCours,
                                                 P.PeriodeFinEnCours, P.MillesimeFinEnCours, false);
    TextePeriodeN = ConstruireTextePeriode(P.PeriodeDebPost, P.MillesimeDebPost, P.PeriodeFinPost,
                                           P.MillesimeFinPost, false);
    // Takes the same bounds as the N text and lets the flag shift them by a year, so the two
    // always cover the same months.
    TextePeriodeNM1 = ConstruireTextePeriode(P.PeriodeDebPost, P.MillesimeDebPost, P.PeriodeFinPost,
                                             P.MillesimeFinPost, true);
}

} // namespace TUtilsEditionsCP
