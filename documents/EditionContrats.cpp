// The employment contract document: its merge data read from the dossier's payroll base (the
// contract, its employee, establishment, base salary, weekly schedule and social organisms) and the
// common payroll base (job categories, qualifications, agreements, the DSN value lists, the common
// organisms). Every statement binds its values.
#include "documents/EditionContrats.h"

#include "base/Currency.h"
#include "base/UtilsGeneraux.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/DocumentsSortie.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A column missing from the result and a NULL value both read as an empty text, so a misspelt
// column name raises no error here and only shows as a blank.
QString Champ(TDataSet *D, const QString &Nom)
{
    TField *f = D->FindField(Nom);
    return !f || f->IsNull() ? QString() : f->AsString();
}

// Same rule as Champ for numbers: a missing column or a NULL gives 0.0, which callers can compare
// exactly with 0.
double Nombre(TDataSet *D, const QString &Nom)
{
    TField *f = D->FindField(Nom);
    return !f || f->IsNull() ? 0.0 : f->AsFloat();
}

} // namespace

namespace EditionContrats {

QString Civilite(const QString &Titre)
{
    return DocumentsSortie::Civilite(Titre);
}

// Turns eight characters in year, month, day order into the French form: "20240315" gives
// "15/03/2024". Any other length, empty included, comes back trimmed but otherwise unchanged. The
// characters are not checked to be digits.
QString DateAffichee(const QString &Date)
{
    const QString d = Date.trimmed();
    if (d.size() != 8)
        return d;
    return d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4);
}

// Expects hours as four digits without a separator: "0830" and "1200" give "08:30-12:00". The
// result is blank only when both ends are empty, as for a half-day not worked.
QString Plage(const QString &Debut, const QString &Fin)
{
    if (Debut.isEmpty() && Fin.isEmpty())
        return {};
    const auto heure = [](const QString &H) { return H.left(2) + u':' + H.mid(2, 2); };
    return heure(Debut) + u'-' + heure(Fin);
}

// The birth name stands in when the usage name is blank, and the exit date is added only if there
// is one. Dates are shown as received: "20240101" and "20241231" end the label with
// "(20240101-20241231)".
QString LibelleGroupe(const QString &EtabMatricule, const QString &SalMatricule, const QString &NomUsage,
                      const QString &NomNaissance, const QString &Prenom, const QString &DateEntree,
                      const QString &DateSortie)
{
    const QString nom = NomUsage.trimmed().isEmpty() ? NomNaissance : NomUsage;
    QString dates = DateEntree;
    if (!DateSortie.trimmed().isEmpty())
        dates += u'-' + DateSortie;
    // Filling the five places in a single arg() call keeps a percent sign inside a name from being
    // taken for a place marker.
    return u"%1 - %2 - %3 %4 (%5)"_s.arg(EtabMatricule, SalMatricule, nom, Prenom, dates);
}

// The inner joins need the employee and the establishment as well as the contract. If one of them
// is not found, the label falls back to the contract's id as text.
QString LibelleContrat(TQELPaieDatabase &BaseDossier, int IdContrat)
{
    auto q = RequeteDocuments::Ouvrir(
        BaseDossier.Base(),
        u"SELECT E.ETAB_MATRICULE, S.SAL_MATRICULE, S.SAL_NOM_USAGE, S.SAL_NOM_NAISSANCE, S.SAL_PRENOM, "
        "C.CTT_DATE_ENTREE, C.CTT_DATE_SORTIE FROM CONTRAT C INNER JOIN SALARIE S ON S.SAL_ID = C.SAL_ID "
        "INNER JOIN ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID WHERE C.CTT_ID = :CTT"_s,
        {{u"CTT"_s, IdContrat}});
    if (q->IsEmpty())
        return QString::number(IdContrat);
    TDataSet *d = q.get();
    return LibelleGroupe(Champ(d, u"ETAB_MATRICULE"_s), Champ(d, u"SAL_MATRICULE"_s),
                         Champ(d, u"SAL_NOM_USAGE"_s), Champ(d, u"SAL_NOM_NAISSANCE"_s),
                         Champ(d, u"SAL_PRENOM"_s), Champ(d, u"CTT_DATE_ENTREE"_s),
                         Champ(d, u"CTT_DATE_SORTIE"_s));
}

// Builds the path, in RepTemp, of the model copy tied to one contract. With dossier "D12" and
// contract 7, "/m/CDI_D12.cmt" is cut to "/m/CDI", reduced to "CDI", and gives "CDI_D12_7.cmt". It
// only computes the name; no file is created or copied.
QString FichierModeleLie(const QString &FichierCMT, const QString &CodeDossier, const QString &CodeCabinet,
                         int IdContrat, const QString &RepTemp)
{
    QString base = FichierCMT;
    // Cuts the name at the last underscore followed by the code, dropping all that comes after it,
    // and tells whether it did. An empty code is refused, since the search would then match the
    // last underscore of any name.
    const auto couper = [&base](const QString &Code) {
        if (Code.isEmpty())
            return false;
        const int i = base.lastIndexOf(u'_' + Code);
        if (i < 0)
            return false;
        base = base.left(i);
        return true;
    };
    // The cabinet's code is tried only when the dossier's was not found, so at most one ending is
    // removed.
    if (!couper(CodeDossier))
        couper(CodeCabinet);
    // The base may have lost its extension with its ending; the name keeps no folder either way.
    QString nom = QFileInfo(base).fileName();
    if (nom.contains(u'.'))
        nom = QFileInfo(nom).completeBaseName();
    return QDir(RepTemp).filePath(u"%1_%2_%3.cmt"_s.arg(nom, CodeDossier).arg(IdContrat));
}

// The order matters: ContratsEtablissement takes a position in this list as its Genre, the half
// giving the nature and the parity the working time. Reordering or inserting an entry must be
// matched there.
const QStringList &Genres()
{
    static const QStringList g{u"CDI temps plein"_s, u"CDI temps partiel"_s, u"CDD temps plein"_s,
                               u"CDD temps partiel"_s};
    return g;
}

// Lists, in ascending id order, the establishment's contracts of one kind. Genre 2, for instance,
// picks natures[1] and modalites[0], that is fixed-term and full time.
QList<int> ContratsEtablissement(TQELDataBase *BaseDossier, int Genre, qint64 EtabId)
{
    static const char16_t *const natures[] = {u"('01', '07', '09', '82', '91')", u"('02', '10', '60', '92')"};
    static const char16_t *const modalites[] = {u"('10', '99')", u"('20', '41', '42')"};
    // Must come before the arrays are indexed: a Genre outside 0 to 3 would read past their ends.
    // It gives an empty list, just like an establishment without such contracts.
    if (Genre < 0 || Genre > 3)
        return {};
    // The two code lists are constants of this function and are written into the statement's text;
    // the establishment's id, which comes from the caller, is bound.
    const QString sql =
        u"SELECT CTT_ID, C.ETAB_ID, CTT_NATURE_CONTRAT, CTT_MODALITE_EXERCICE FROM CONTRAT as C "
        "INNER JOIN ETABLISSEMENT as E on C.ETAB_ID = E.ETAB_ID WHERE CTT_NATURE_CONTRAT in %1 "
        "and CTT_MODALITE_EXERCICE in %2 and C.ETAB_ID = (:ETAB) ORDER BY CTT_ID"_s.arg(
            QString::fromUtf16(natures[Genre / 2]), QString::fromUtf16(modalites[Genre % 2]));
    auto q = RequeteDocuments::Ouvrir(BaseDossier, sql, {{u"ETAB"_s, EtabId}});
    QList<int> ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldByName(u"CTT_ID"_s)->AsInteger();
    return ids;
}

} // namespace EditionContrats

// Only stores what it is given, without testing the bases. Loading dereferences BddDossier and
// BaseCPaie directly, so both must be non-null and still alive at that time.
TParamEditionContrat::TParamEditionContrat(int IdCt, TQELPaieDatabase *BddDossier,
                                           TQELPaieDatabase *BaseCPaie, TQELPaieDatabase *BaseSuperviseur,
                                           const QString &CodeDossier, const QString &FichierMQT,
                                           const QString &FichierCMT, const QString &FichierCMTOrigine,
                                           const QString &CodeCollab, TClasseGed ClasseGed)
    : FIdCtt(IdCt)
    , FBaseDossier(BddDossier)
    , FBaseCPaie(BaseCPaie)
    , FBaseSuperviseur(BaseSuperviseur)
    , FCodeDossier(CodeDossier)
    , FFichierMQT(FichierMQT)
    , FFichierCMT(FichierCMT)
    , FFichierCMTOrigine(FichierCMTOrigine)
    , FCodeCollab(CodeCollab)
    , FClasseGed(std::move(ClasseGed))
{}

QString TEditionContrat::GetFichierEtat() const
{
    return GetParam()->FFichierMQT;
}

QString TEditionContrat::GetFichierCMT() const
{
    return GetParam()->FFichierCMT;
}

// A contract gives one row per base salary dated on or after its entry date, the latest first, so
// the first row holds the current salary. The date test sits in the outer join rather than in the
// WHERE clause, so a contract without a salary still gives a row, with empty salary columns.
std::unique_ptr<TQELQuery> TEditionContrat::RequeteSelectionElementContrat(const TParamEditionContrat &P)
{
    return RequeteDocuments::Ouvrir(
        P.FBaseDossier->Base(),
        u"SELECT C.ETAB_ID, ETAB_LIBELLE, ETAB_TITRE, ETAB_NUM_LIB_VOIE, ETAB_CODE_POSTAL, ETAB_VILLE, "
        "ETAB_SIREN, ETAB_NIC, SAL_TITRE, SAL_PRENOM, SAL_NOM_NAISSANCE, SAL_NUM_LIB_VOIE, "
        "SAL_CODE_POSTAL, SAL_VILLE, SAL_DATE_NAISSANCE, SAL_LIEU_NAISSANCE, SAL_NIR, "
        "CTT_I_PERIODE_ESSAI, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_LIBELLE_EMPLOI, CTT_QUALIFICATION, "
        "CTT_CATEGORIE_QUALIF, CTT_COEFF_QUALIF, CTT_R_NB_HEURES, CTT_MOTIF_RECOURS, CTT_R_BRUT_12_MOIS, "
        "CTT_CONV_COL, PC_CODE, SDB_R_MT_SAL, SDB_R_TX_SAL FROM CONTRAT as C INNER JOIN SALARIE as S on "
        "C.SAL_ID = S.SAL_ID INNER JOIN ETABLISSEMENT as E on C.ETAB_ID = E.ETAB_ID LEFT OUTER JOIN "
        "SALAIRE_DE_BASE as SDB on (C.CTT_ID = SDB.CTT_ID AND C.CTT_DATE_ENTREE <= SDB.SDB_DATE_PERIODE) "
        "WHERE (C.CTT_ID = :CTT) order by SDB.SDB_DATE_PERIODE DESC"_s,
        {{u"CTT"_s, P.FIdCtt}});
}

// The first value given for a code wins and later ones are ignored, so the order of calls decides
// what prints. An empty value counts as given too. ChargerOrganismes relies on this when several
// organisms would fill the same code.
void TEditionContrat::Texte(const QString &Code, const QString &Valeur)
{
    if (FCodes.contains(Code))
        return;
    FCodes << Code;
    AjouterTexte(Code, Valeur);
}

// Shares FCodes with Texte, so a code already given as text can't be given again as an amount, nor
// the reverse.
void TEditionContrat::Montant(const QString &Code, double Valeur)
{
    if (FCodes.contains(Code))
        return;
    FCodes << Code;
    AjouterMontant(Code, Currency::FromDouble(Valeur));
}

// Reads the contract's row first, since its codes are the keys for the labels searched in the
// common base and its establishment is needed for the schedule and the organisms. Each value goes
// through Texte or Montant.
void TEditionContrat::ChargerDonnees()
{
    const TParamEditionContrat &p = *GetParam();
    TQELDataBase *commune = p.FBaseCPaie->Base();
    auto q = RequeteSelectionElementContrat(p);
    // Without a contract row no code is supplied at all, not even a blank one.
    if (q->IsEmpty())
        return;
    q->First();
    TDataSet *c = q.get();
    // Reads from the query's current row, which stays on the first one, the row with the latest
    // salary, for the whole method.
    const auto v = [c](const QString &Nom) { return Champ(c, Nom); };
    const qint64 etabId = c->FieldByName(u"ETAB_ID"_s)->AsLargeInt();

    Texte(u"ETAB_RAISON_SOCIAL"_s, v(u"ETAB_LIBELLE"_s));
    Texte(u"ETAB_ADRESSE"_s, v(u"ETAB_NUM_LIB_VOIE"_s));
    Texte(u"ETAB_CP"_s, v(u"ETAB_CODE_POSTAL"_s));
    Texte(u"ETAB_COMMUNE"_s, v(u"ETAB_VILLE"_s));
    Texte(u"ETAB_VILLE"_s, v(u"ETAB_VILLE"_s));
    // The models print it as the place of signature ("Fait à ..."): the establishment's town, whatever
    // title its record carries.
    Texte(u"ETAB_CIV"_s, v(u"ETAB_VILLE"_s));
    // A SIRET is the nine-digit SIREN followed by the five-digit NIC, hence the plain joining.
    Texte(u"ETAB_SIRET"_s, v(u"ETAB_SIREN"_s) + v(u"ETAB_NIC"_s));
    const QString civilite = EditionContrats::Civilite(v(u"SAL_TITRE"_s));
    Texte(u"SAL_CIVILITE"_s, civilite);
    Texte(u"SAL_PRENOM"_s, v(u"SAL_PRENOM"_s));
    Texte(u"SAL_NOM"_s, v(u"SAL_NOM_NAISSANCE"_s));
    Texte(u"SAL_CIVNOMPRENOM"_s, civilite + u' ' + v(u"SAL_PRENOM"_s) + u' ' + v(u"SAL_NOM_NAISSANCE"_s));
    Texte(u"SAL_ADRESSE"_s, v(u"SAL_NUM_LIB_VOIE"_s));
    Texte(u"SAL_CP"_s, v(u"SAL_CODE_POSTAL"_s));
    Texte(u"SAL_COMMUNE"_s, v(u"SAL_VILLE"_s));
    Texte(u"SAL_DATE_NAISSANCE"_s, EditionContrats::DateAffichee(v(u"SAL_DATE_NAISSANCE"_s)));
    Texte(u"SAL_COMMUNE_NAISSANCE"_s, v(u"SAL_LIEU_NAISSANCE"_s));
    Texte(u"SAL_NUM_ID_NATIONAL"_s, v(u"SAL_NIR"_s));
    // Going through a number makes an empty trial period print "0" rather than a blank, and drops
    // any decimals.
    Texte(u"SAL_TEMPS_PERIODE_ESSAI"_s, QString::number(qint64(Nombre(c, u"CTT_I_PERIODE_ESSAI"_s))));
    Texte(u"SAL_DATE_EMBAUCHE"_s, EditionContrats::DateAffichee(v(u"CTT_DATE_ENTREE"_s)));
    Texte(u"SAL_DATE_SORTIE"_s, EditionContrats::DateAffichee(v(u"CTT_DATE_SORTIE"_s)));
    Texte(u"SAL_NOMSAL"_s, v(u"SAL_PRENOM"_s) + u' ' + v(u"SAL_NOM_NAISSANCE"_s));
    Texte(u"DATE_DEB_CONT"_s, EditionContrats::DateAffichee(v(u"CTT_DATE_ENTREE"_s)));

    Texte(u"CONTRAT_CAT"_s,
          RequeteDocuments::Lire(commune, u"SELECT CE_LIBELLE FROM CATEG_EMPLOI WHERE CE_CODE = :C"_s,
                                 {{u"C"_s, v(u"CTT_CATEGORIE_QUALIF"_s)}})
              .toLower());
    // The qualification is searched by both PC_CODE and its own code; with either one missing from
    // the contract's row, the search has an empty key.
    Texte(u"CONTRAT_QUALIF"_s,
          RequeteDocuments::Lire(
              commune, u"SELECT QUAL_LIB FROM QUALIFICATION WHERE PC_CODE = :PC AND QUAL_CODE = :Q"_s,
              {{u"PC"_s, v(u"PC_CODE"_s)}, {u"Q"_s, v(u"CTT_QUALIFICATION"_s)}}));
    Texte(u"CONTRAT_LIB_EMPLOI"_s, v(u"CTT_LIBELLE_EMPLOI"_s));
    Texte(u"CONTRAT_COEF"_s, v(u"CTT_COEFF_QUALIF"_s));
    const double heures = Nombre(c, u"CTT_R_NB_HEURES"_s);
    double mensuel = Nombre(c, u"SDB_R_MT_SAL"_s);
    // A stored monthly amount has priority; otherwise the rate is multiplied by the contract's
    // hours: 12 at 150 hours gives 1800. With no salary record both are 0, and so is the pay.
    if (mensuel == 0)
        mensuel = Nombre(c, u"SDB_R_TX_SAL"_s) * heures;
    Montant(u"CONTRAT_REM_MEN"_s, mensuel);
    Montant(u"CONTRAT_HORAIRE_MENSUEL"_s, heures);
    Texte(u"CONTRAT_CATEG_QUALIF"_s, v(u"CTT_CATEGORIE_QUALIF"_s));
    // Uses the same figure as CONTRAT_REM_MEN, so the amount in words and the one in digits agree,
    // including when it was worked out from the rate.
    Texte(u"SALAIRE_MENSUEL_LETTRES"_s,
          MontantEnLettres(u"euros"_s, u"centimes"_s, Currency::FromDouble(mensuel)));
    Texte(u"CONTRAT_CONVENTION"_s,
          RequeteDocuments::Lire(commune, u"SELECT CC_MEMO_INTITULE FROM CONV_COL WHERE CC_CODE = :C"_s,
                                 {{u"C"_s, v(u"CTT_CONV_COL"_s)}})
              .toLower());
    // The label of the recourse reason in the DSN value list of its data item.
    Texte(u"CONTRAT_MOTIF_RECOURS"_s,
          RequeteDocuments::Lire(commune,
                                 u"SELECT LD_LIB FROM LISTE_DSN WHERE LD_DATATYPE = (SELECT DC_DATATYPE FROM "
                                 "DSN_CONTROLE WHERE DC_SEGMENT = 'S21.G00.40.021' and DC_I_PHASE = 3) and "
                                 "LD_I_PHASE = 3 AND LD_VALEUR = :V"_s,
                                 {{u"V"_s, v(u"CTT_MOTIF_RECOURS"_s)}})
              .toLower());
    // Both loaders add to the same set of codes, so they can't replace a value supplied above.
    ChargerHoraires(etabId);
    ChargerOrganismes(etabId);
}

// The choice between the two schedules is made as a whole: a single line for the contract is
// enough to set aside the establishment's, and missing days are not filled in from it.
void TEditionContrat::ChargerHoraires(qint64 EtabId)
{
    const TParamEditionContrat &p = *GetParam();
    TQELDataBase *base = p.FBaseDossier->Base();
    const QString colonnes = u"SELECT HTHEO_HEURE_AM_DEB, HTHEO_HEURE_AM_FIN, HTHEO_HEURE_PM_DEB, "
                             "HTHEO_HEURE_PM_FIN, HTHEO_I_JOUR, HTHEO_R_HEURES FROM HEURES_THEORIQUE as H "_s;
    auto h = RequeteDocuments::Ouvrir(base,
                                      colonnes + u"INNER JOIN CONTRAT as C on H.CTT_ID = C.CTT_ID WHERE "
                                                 "(H.CTT_ID = :CTT) ORDER BY HTHEO_I_JOUR"_s,
                                      {{u"CTT"_s, p.FIdCtt}});
    // Without a schedule of its own the contract follows its establishment's.
    if (h->IsEmpty())
        h = RequeteDocuments::Ouvrir(
            base, colonnes + u"WHERE (H.CTT_ID = 0) AND (H.ETAB_ID = :ETAB) ORDER BY HTHEO_I_JOUR"_s,
            {{u"ETAB"_s, EtabId}});
    // Stored days run from 1 for Monday to 7 for Sunday, hence the shift by one. The names are
    // parts of the merge codes, as in HEURE_LUNDI_MAT, and must match the models.
    static const char16_t *const Jours[] = {u"LUNDI",    u"MARDI",  u"MERCREDI", u"JEUDI",
                                            u"VENDREDI", u"SAMEDI", u"DIMANCHE"};
    double hebdo = 0;
    for (h->First(); !h->Eof(); h->Next()) {
        TDataSet *d = h.get();
        const int jour = d->FieldByName(u"HTHEO_I_JOUR"_s)->AsInteger();
        // Guards the array access. A day number outside 1 to 7 gives no times, but its hours still
        // count in the weekly total below.
        if (jour >= 1 && jour <= 7) {
            const QString nom = QString::fromUtf16(Jours[jour - 1]);
            Texte(u"HEURE_%1_MAT"_s.arg(nom), EditionContrats::Plage(Champ(d, u"HTHEO_HEURE_AM_DEB"_s),
                                                                     Champ(d, u"HTHEO_HEURE_AM_FIN"_s)));
            Texte(u"HEURE_%1_APREM"_s.arg(nom), EditionContrats::Plage(Champ(d, u"HTHEO_HEURE_PM_DEB"_s),
                                                                       Champ(d, u"HTHEO_HEURE_PM_FIN"_s)));
        }
        // The day's hours as stored: a day of 7.5 hours counts 7.5 in the week.
        hebdo += Nombre(d, u"HTHEO_R_HEURES"_s);
    }
    // Five days of 7 hours give 35. The code is supplied even when neither schedule has a line,
    // with 0.
    Montant(u"CONTRAT_HORAIRE_HEBDO"_s, hebdo);
}

// Takes the adhesions the contract is affiliated to, plus some that have no affiliation to any
// contract, such as those of type 0 linked to the establishment. An adhesion affiliated only to
// other contracts is left out. Grouping leaves one row per organism and ADH_I_TYPE_OPS.
void TEditionContrat::ChargerOrganismes(qint64 EtabId)
{
    const TParamEditionContrat &p = *GetParam();
    TQELDataBase *base = p.FBaseDossier->Base();
    auto adh = RequeteDocuments::Ouvrir(
        base,
        u"SELECT ADH.ADH_ID, ADH_REFERENCE_CONTRAT, ADH_I_TYPE_OPS, ADH.ORG_ID FROM ADHESION AS ADH LEFT "
        "JOIN AFFILIATION AS AFFIL ON AFFIL.ADH_ID = ADH.ADH_ID LEFT JOIN ADHESION_LIGNE AS AL ON AL.ADH_ID "
        "= ADH.ADH_ID LEFT JOIN CONTRAT_ADHESION_LIGNE AS CAL ON CAL.AL_ID = AL.AL_ID WHERE AFFIL.CTT_ID = "
        ":CTT OR (AFFIL.CTT_ID IS NULL AND ((ADH.ADH_ID IN (SELECT ADH_ID FROM ADHESION_ETAB WHERE ETAB_ID = "
        ":ETAB) AND (ADH_I_TYPE_OPS = 0)) OR ADH.ADH_ID IN (SELECT ADH_ID FROM ADHESION_LIGNE AL INNER JOIN "
        "CONTRAT_ADHESION_LIGNE CAL ON CAL.AL_ID = AL.AL_ID))) GROUP BY ADH.ORG_ID, ADH_I_TYPE_OPS"_s,
        {{u"CTT"_s, p.FIdCtt}, {u"ETAB"_s, EtabId}});
    // The same statement runs against the common base and the dossier's, so ORGANISME must keep
    // these columns in both.
    const QString organisme = u"SELECT ORG_TYPE, ORG_LIBELLE, ORG_ADRESSE_1, ORG_ADRESSE_2, ORG_CODE_POSTAL, "
                              "ORG_VILLE FROM ORGANISME WHERE ORG_ID = :ORG"_s;
    for (adh->First(); !adh->Eof(); adh->Next()) {
        const qint64 orgId = adh->FieldByName(u"ORG_ID"_s)->AsLargeInt();
        // The common organisms first, then the dossier's own.
        auto org = RequeteDocuments::Ouvrir(p.FBaseCPaie->Base(), organisme, {{u"ORG"_s, orgId}});
        if (org->IsEmpty())
            org = RequeteDocuments::Ouvrir(base, organisme, {{u"ORG"_s, orgId}});
        // An organism found in neither base is passed over without stopping the others.
        if (org->IsEmpty())
            continue;
        TDataSet *o = org.get();
        const QString type = Champ(o, u"ORG_TYPE"_s);
        const QString libelle = Champ(o, u"ORG_LIBELLE"_s);
        // An organism of type "09" with another ADH_I_TYPE_OPS matches none of the later branches
        // either, so it supplies nothing.
        if (type == u"09"_s && adh->FieldByName(u"ADH_I_TYPE_OPS"_s)->AsInteger() == 1) {
            Texte(u"ORGA_PREV_NOM"_s, libelle);
        } else if (type == u"01"_s) {
            // The selection also returns adhesions without any affiliation, so this count checks
            // that the contract itself is affiliated before the organism is named. A text that is
            // not a number reads as 0 and names nothing.
            const QString n = RequeteDocuments::Lire(
                base, u"SELECT COUNT(*) AS NB_ENREG FROM AFFILIATION WHERE CTT_ID = :CTT AND ADH_ID = :ADH"_s,
                {{u"CTT"_s, p.FIdCtt}, {u"ADH"_s, adh->FieldByName(u"ADH_ID"_s)->AsLargeInt()}});
            if (n.toInt() > 0)
                Texte(u"CONTRAT_ORGA_AGIRC_ARRCO"_s, libelle);
        } else if (type == u"14"_s) {
            // The reference comes from the adhesion, the name and address from the organism. The
            // three codes are supplied together and nowhere else, so they describe the same
            // organism even if a second one of type "14" follows.
            Texte(u"CONTRAT_NUM_AFFIL"_s, Champ(adh.get(), u"ADH_REFERENCE_CONTRAT"_s));
            Texte(u"CONTRAT_CAISSE_URSSAF"_s, libelle);
            Texte(u"ORGA_ADRESSE_URSSAF_MSA"_s,
                  QStringList{libelle, Champ(o, u"ORG_ADRESSE_1"_s), Champ(o, u"ORG_ADRESSE_2"_s),
                              Champ(o, u"ORG_CODE_POSTAL"_s), Champ(o, u"ORG_VILLE"_s)}
                      .join(u", "_s));
        }
    }
}

// Creates the edition and adds it to the group in one step, passing P and the flag on unchanged.
// The edition finds its bases and file names through its parameters, so they must be complete
// before this call.
TEditionContrat *TGroupeEditionContrat::Ajouter(TParamEditionContrat *P, bool DoitLibererP)
{
    return AjouterEdition(TEditionContrat::Creer(P, DoitLibererP));
}
