/*
 * Keeps the dossier's DSN tracking records: finds them, creates or replaces them, moves them
 * through their states and deletes them with their declarations. Replacements form a chain in
 * which DSN_LIEE_ID of the new record names the DSN_ID of the old one, and the latest record is
 * the one no other points to. Requests for calculation or validation write the state together with
 * the dossier's progress row. Deletion of a declaration goes through a callback shared by the
 * whole process, which must be registered first; what could not be deleted is noted in
 * PARAM_DOSSIER and settled later.
 */
#include "core/GestionDSD.h"

#include "base/Conversions.h"
#include "base/Hooks.h"
#include "base/QELException.h"
#include "core/GestionPeriode.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace TGestionDSD {

namespace {

const QString Introuvable = u"L'enregistrement est introuvable"_s;
// Serves both to write the control lines and to recognise them on the next control, so a change of
// wording would leave older comments unrecognised.
const QString MarqueControleur = u"Le contrôleur DSN a remonté "_s;
// Its presence in a comment is what stops a second summary from being appended.
const QString MarqueSynthese = u"Synthèse des versements OPS :"_s;

// The one callback shared by registration, the availability test and the deletion. As a local
// static it is built on first use, so registration works however early it is called.
TSuppressionDsn &SuppressionDsn()
{
    static TSuppressionDsn suppression;
    return suppression;
}

TQELPaieDossier *Dossier(const QString &CodeDossier)
{
    return GetServeurQELPaie()->GetDossier(CodeDossier);
}

// A declaration whose record is deleted and which the DSN module still has to delete: a dossier setting
// of this prefix and the declaration's id, valued "<address id>;<period>".
const QString PrefixeSuppressionDue = u"DSN_SUPPR_DU_"_s;

// The module deletes the declaration (nothing when it is gone already), then the debt goes.
void SolderSuppressionDue(const QString &CodeDossier, qint64 IdDsn, qint64 IdAdr, const QString &Periode)
{
    // The module runs before the debt is erased: if it raises, the row stays in PARAM_DOSSIER and
    // the deletion can be tried again.
    SupprimerDeclarationDsn(CodeDossier, Periode, IdAdr, IdDsn);
    Dossier(CodeDossier)
        ->ExecuterSQL(u"delete from PARAM_DOSSIER where PD_CLE = :K"_s,
                      {{u"K"_s, PrefixeSuppressionDue + QString::number(IdDsn)}});
}

// The raising form of GetEnt, for methods that cannot go on without the record. Methode names the
// caller in the exception.
std::unique_ptr<TEntDSD> Charger(const QString &CodeDossier, qint64 Id, const char *Methode)
{
    std::unique_ptr<TEntDSD> entite = GetEnt(CodeDossier, Id);
    if (!entite)
        throw EQELException(u"TGestionDSD.%1()"_s.arg(QLatin1StringView(Methode)), Introuvable, 0);
    return entite;
}

// The columns a record's insertion and update write, each with its value (its parameter bears the
// column's name); the triggering event and the SIRET are written only at insertion.
TValeursSQL Colonnes(const TEntDSD &Entite, bool BloquerCalcul)
{
    // InsererEnreg and MettreAJourEnreg both build their SQL from this list, so a column added
    // here reaches both. Booleans are passed as -1 or 0.
    return {{u"ETAB_ID"_s, Entite.IdEtab()},
            {u"CTT_ID"_s, Entite.IdCtt()},
            {u"EVTS_ID"_s, Entite.IdEvt()},
            {u"DSN_ID"_s, Entite.IdDsn()},
            {u"DSD_I_ETAT"_s, Entite.Etat()},
            {u"DSD_PERIODE"_s, Entite.PeriodeDsn()},
            {u"DSD_NATURE"_s, Entite.CodeNatureDsn()},
            {u"DSD_CHAMP"_s, Entite.CodeChampDsn()},
            {u"DSD_TYPE"_s, Entite.CodeTypeDsn()},
            {u"DSN_LIEE_ID"_s, Entite.IdDsnLiee()},
            {u"DSD_MEMO_COMMENTAIRE"_s, Entite.Commentaire()},
            {u"DSD_DEPOT"_s, Entite.CodePointDepot()},
            {u"DSD_B_VISUALISEE"_s, Entite.Visualisee() ? -1 : 0},
            {u"DSD_B_BLOQUER_CALCUL"_s, BloquerCalcul ? -1 : 0}};
}

// Flags the dossier's progress row of the record's period and sets the record's state.
void DemanderEtat(const QString &CodeDossier, qint64 AdrId, qint64 Id, TDsdEtat Etat,
                  TGestionPeriode::TAvancementDu::TGenre Demande)
{
    const QString rien =
        (Demande == TGestionPeriode::TAvancementDu::CalculDsn
             ? u"La demande de calcul de la déclaration n'a pas abouti : rien n'a été modifié."_s
             : u"La validation de la déclaration n'a pas abouti : rien n'a été modifié."_s);
    // Runs before the record is read or changed, with the same "nothing modified" text, so a
    // failure at this stage leaves the requested state unwritten.
    TGestionPeriode::SolderAvancementDu(CodeDossier, rien);
    TQELPaieDossier *dossier = Dossier(CodeDossier);
    QString periode;
    try {
        const auto query = dossier->CreerQuery(
            u"select DSD_PERIODE from donnees_superviseur_dsn where DSD_ID = :ID"_s, {{u"ID"_s, Id}});
        // A record that no longer exists ends the request silently; neither the state nor the
        // progress row is written.
        if (query->IsEmpty())
            return;
        periode = query->FieldByName(u"DSD_PERIODE"_s)->AsString();
    } catch (const std::exception &e) {
        TGestionPeriode::Echec(rien, e);
    }
    // The state change is a closure so that it can run either alone in a dossier transaction or
    // inside the joint write with the progress row.
    const auto ecrire = [&](TQELPaieDossier &) { SetEtatDSN(CodeDossier, Id, Etat); };
    try {
        TGestionPeriode::VerifierPeriode(periode);
    } catch (const EConvertError &) {
        // A record without a month has no progress row to flag.
        dossier->EnTransaction([&] { ecrire(*dossier); });
        return;
    }
    // The last text covers the case where the dossier's part is written but the progress row is
    // not, which can occur when the two bases cannot share one transaction.
    TGestionPeriode::EcrireDossierEtAvancement(CodeDossier, {Demande, AdrId, periode}, ecrire, rien,
                                               u"L'état de la déclaration est enregistré dans le dossier"_s);
}

} // namespace

// Replaces any earlier callback. Until a non-empty one is set, ModuleDsnDisponible is false and
// deleting a declaration raises.
void DefinirSuppressionDsn(TSuppressionDsn Suppression)
{
    SuppressionDsn() = std::move(Suppression);
}

std::unique_ptr<TEntDSD> GetEnt(const QString &CodeDossier, qint64 Id)
{
    const auto query =
        Dossier(CodeDossier)
            ->CreerQuery(u"select * from donnees_superviseur_dsn where DSD_ID = :ID"_s, {{u"ID"_s, Id}});
    if (query->IsEmpty())
        return nullptr;
    // The object copies the row's fields while the query is alive, so nothing in it depends on the
    // query after the return.
    return std::make_unique<TEntDSD>(query.get());
}

// Hands the open query to the caller, who owns it, or null instead of an empty one. A null test is
// therefore needed before reading a field.
std::unique_ptr<TQELQuery> GetEnregDepuisDSN(const QString &CodeDossier, qint64 IdDsn)
{
    auto query =
        Dossier(CodeDossier)
            ->CreerQuery(u"select * from donnees_superviseur_dsn where DSN_ID = :DSN"_s, {{u"DSN"_s, IdDsn}});
    if (query->IsEmpty())
        return nullptr;
    return query;
}

// Returns the period's records that match the given filters, replaced ones included, since
// DSN_LIEE_ID is not tested. An id of -1 means no filter, because 0 is a stored value; for nature,
// field and type, 0 means no filter. The query may be empty but is not turned into null.
std::unique_ptr<TQELQuery> GetEnregsDernieresDSNs(const QString &CodeDossier, const QString &Periode,
                                                  qint64 IdEtab, qint64 IdCtt, qint64 IdEvts,
                                                  TDsdNature Nature, TDsdChamp Champ, TDsdType TypeDsn)
{
    QString sql = u"select * from donnees_superviseur_dsn where DSD_PERIODE = :P"_s;
    TValeursSQL valeurs{{u"P"_s, Periode}};
    if (IdEtab != -1) {
        sql += u" and ETAB_ID = :ETAB"_s;
        valeurs.append({u"ETAB"_s, IdEtab});
    }
    if (IdCtt != -1) {
        // Records tied to no contract come along with those of the contract asked for: 12 selects
        // CTT_ID 0 and 12.
        sql += u" and (CTT_ID = 0 or CTT_ID = :CTT)"_s;
        valeurs.append({u"CTT"_s, IdCtt});
    }
    if (IdEvts != -1) {
        sql += u" and EVTS_ID = :EVT"_s;
        valeurs.append({u"EVT"_s, IdEvts});
    }
    if (Nature != 0) {
        sql += u" and DSD_NATURE = :NATURE"_s;
        valeurs.append({u"NATURE"_s, TEntDSD::GetCodeDepuisNature(Nature)});
    }
    if (Champ != dsdcNonDefini) {
        sql += u" and DSD_CHAMP = :CHAMP"_s;
        valeurs.append({u"CHAMP"_s, TEntDSD::GetCodeDepuisChamp(Champ)});
    }
    if (TypeDsn != dsdtNonDefini) {
        sql += u" and DSD_TYPE = :TYPE"_s;
        valeurs.append({u"TYPE"_s, TEntDSD::GetCodeDepuisType(TypeDsn)});
    }
    return Dossier(CodeDossier)->CreerQuery(sql, valeurs);
}

// Finds the end of the replacement chain for the entity's period, establishment, contract, event,
// nature and field; type and deposit point are not compared. On success every loaded field is
// overwritten, and on failure the entity is unchanged.
bool ChargerDerniereDSN(const QString &CodeDossier, TEntDSD &Entite)
{
    // With A (DSN_ID 40) and B (DSN_ID 0, DSN_LIEE_ID 40), A is dropped because 40 is linked, and
    // B is kept because it has no declaration yet. Unlinked records must hold 0 and not null: a
    // null in the subquery would keep NOT IN from being true for any row.
    const QString sql =
        u"select * from donnees_superviseur_dsn where DSD_PERIODE = :P and ETAB_ID = :ETAB "
        "and CTT_ID = :CTT and EVTS_ID = :EVT and DSD_NATURE = :NATURE and DSD_CHAMP = :CHAMP "
        "and (DSN_ID = 0 or DSN_ID not in (select DSN_LIEE_ID from donnees_superviseur_dsn))"_s;
    const auto query = Dossier(CodeDossier)
                           ->CreerQuery(sql, {{u"P"_s, Entite.PeriodeDsn()},
                                              {u"ETAB"_s, Entite.IdEtab()},
                                              {u"CTT"_s, Entite.IdCtt()},
                                              {u"EVT"_s, Entite.IdEvt()},
                                              {u"NATURE"_s, Entite.CodeNatureDsn()},
                                              {u"CHAMP"_s, Entite.CodeChampDsn()}});
    if (query->IsEmpty())
        return false;
    Entite.ChargerPropsDepuisEnreg(query.get());
    return true;
}

std::unique_ptr<TEntDSD> GetEntDerniereDSN(const QString &CodeDossier, qint64 IdEtab, qint64 IdCtt,
                                           qint64 IdEvt, const QString &Periode, TDsdNature Nature,
                                           TDsdChamp Champ)
{
    // This object is only a search key: the placeholders for type, deposit point, event and SIRET
    // are overwritten by the row that is found.
    auto entite = std::make_unique<TEntDSD>(IdEtab, IdCtt, IdEvt, Periode, Nature, Champ, dsdtNonDefini,
                                            dsdpdNonDefini, dsdevNonDefini, QString(), 0);
    if (!ChargerDerniereDSN(CodeDossier, *entite))
        return nullptr;
    return entite;
}

// Follows the links forward from the entity's declaration and leaves the last record reached in
// it. From 40, a row linked to 40 with declaration 52 is loaded, then a row linked to 52. It
// returns false, with the entity untouched, when nothing links to the starting declaration.
bool GetEntDerniereDSNLiee(const QString &CodeDossier, TEntDSD &Entite)
{
    const auto query =
        Dossier(CodeDossier)->CreerQuery(u"select * from donnees_superviseur_dsn where DSN_LIEE_ID <> 0"_s);
    // A start of 0 matches nothing, as the query excludes rows whose link is 0. For the same
    // reason the walk ends after a record that has no declaration yet.
    qint64 courant = Entite.IdDsn();
    bool suivi = false;
    // A chain written wrong could loop; each declaration is visited once.
    QSet<qint64> vus{courant};
    for (bool avance = true; avance;) {
        avance = false;
        // Each step rescans from the first row, because a replacement can stand before the record
        // it replaces in the query's order.
        for (query->First(); !query->Eof(); query->Next()) {
            if (query->FieldByName(u"DSN_LIEE_ID"_s)->AsLargeInt() != courant)
                continue;
            Entite.ChargerPropsDepuisEnreg(query.get());
            suivi = true;
            courant = Entite.IdDsn();
            if (!vus.contains(courant)) {
                vus.insert(courant);
                avance = true;
            }
            break;
        }
    }
    return suivi;
}

// Tells whether some record replaces or cancels this declaration; no id is returned. IdDsn must
// not be 0, since every unlinked record stores 0 and would match.
bool GetDerniereIdDsnLiee(const QString &CodeDossier, qint64 IdDsn)
{
    return Dossier(CodeDossier)
               ->NbEnreg(u"select DSD_ID from donnees_superviseur_dsn where DSN_LIEE_ID = :DSN"_s,
                         {{u"DSN"_s, IdDsn}}) > 0;
}

// On success the entity is reloaded from the stored row, so its id is set for the caller.
// BloquerCalcul is not a field of the entity and has to be passed at each write.
bool InsererEnreg(const QString &CodeDossier, TEntDSD &Entite, bool BloquerCalcul)
{
    TValeursSQL valeurs = Colonnes(Entite, BloquerCalcul);
    valeurs.append({u"DSD_EVT_DECLENCHEUR"_s, Entite.CodeEvtDecl()});
    valeurs.append({u"DSD_DERNIER_SIRET_CONNU"_s, Entite.DernierSiretConnu()});
    QStringList noms, parametres;
    // Names and parameters are built in one loop so that each column faces its own value, whatever
    // the order of the list.
    for (const auto &[colonne, valeur] : valeurs) {
        noms << colonne;
        parametres << u':' + colonne;
    }
    const qint64 id = Dossier(CodeDossier)
                          ->ExecuterInsertion(u"insert into donnees_superviseur_dsn (%1) values (%2)"_s.arg(
                                                  noms.join(u", "_s), parametres.join(u", "_s)),
                                              valeurs);
    // The new row is the one the server numbered, not "the last" row found by its key.
    const std::unique_ptr<TEntDSD> stockee = GetEnt(CodeDossier, id);
    if (!stockee)
        return false;
    Entite = *stockee;
    return true;
}

// Writes the whole set of shared columns, not just the changed ones, so an entity loaded earlier
// overwrites what was stored since. The blocking flag is rewritten too: passing false clears it.
void MettreAJourEnreg(const QString &CodeDossier, const TEntDSD &Entite, bool BloquerCalcul)
{
    TValeursSQL valeurs = Colonnes(Entite, BloquerCalcul);
    QStringList affectations;
    for (const auto &[colonne, valeur] : valeurs)
        affectations << colonne + u" = :"_s + colonne;
    // Added after the assignments are built, so that the key appears only in the where clause.
    valeurs.append({u"ID"_s, Entite.Id()});
    Dossier(CodeDossier)
        ->ExecuterSQL(
            u"update donnees_superviseur_dsn set %1 where DSD_ID = :ID"_s.arg(affectations.join(u", "_s)),
            valeurs);
}

// Returns the record to calculate for this key: a new one, the latest one reset in place, or a
// replacement of it. TypeDsn, PointDepot, EvtDecl and DernierSiretConnu count only when no record
// exists; otherwise the stored values are kept.
std::unique_ptr<TEntDSD> AjouterOuMettreAJourEnreg(const QString &CodeDossier, const QString &Periode,
                                                   qint64 IdEtab, qint64 IdCtt, qint64 IdEvt,
                                                   TDsdNature Nature, TDsdChamp Champ, TDsdType TypeDsn,
                                                   TDsdPointDepot PointDepot, bool BloquerCalcul,
                                                   TDsdEvtDecl EvtDecl, const QString &DernierSiretConnu)
{
    TGestionPeriode::VerifierPeriode(Periode);
    std::unique_ptr<TEntDSD> entite =
        GetEntDerniereDSN(CodeDossier, IdEtab, IdCtt, IdEvt, Periode, Nature, Champ);
    if (!entite) {
        entite = std::make_unique<TEntDSD>(IdEtab, IdCtt, IdEvt, Periode, Nature, Champ, TypeDsn, PointDepot,
                                           EvtDecl, DernierSiretConnu, 0);
    }
    entite->SetEtat(dsdeAttenteCalcul);
    if (entite->IdDsn() > 0) {
        // A declaration that exists is never reset in place: a new record replaces it.
        entite->SetId(0);
        // Only the two normal types change; a record that is already a replacement keeps its type
        // when it is replaced in turn. With record 5, type "01" and declaration 40, the new row
        // has type "03", DSN_LIEE_ID 40 and DSN_ID 0.
        if (entite->TypeDsn() == dsdtNormale)
            entite->SetTypeDsn(dsdtAnnuleEtRemplace);
        else if (entite->TypeDsn() == dsdtNormaleSansIndiv)
            entite->SetTypeDsn(dsdtAnnuleEtRemplaceSansIndiv);
        // The link must be taken before the next line clears the declaration id, or the chain
        // would be lost.
        entite->SetIdDsnLiee(entite->IdDsn());
        entite->SetIdDsn(0);
        entite->SetCommentaire(QString());
        entite->SetVisualisee(false);
    }
    // The id is 0 for a fresh record and for a replacement, so both are inserted; only a record
    // without a declaration is updated.
    if (entite->Id() != 0) {
        MettreAJourEnreg(CodeDossier, *entite, BloquerCalcul);
    } else if (!InsererEnreg(CodeDossier, *entite, BloquerCalcul)) {
        throw EQELException(u"TGestionDSDAjouterOuMettreAJourEnreg()"_s,
                            u"Echec d'ajout de l'enregistrement "_s, 0);
    }
    return entite;
}

// Sets the state without looking at the current one and without touching the progress row.
// DemanderEtat is the path that keeps both in step.
void SetEtatDSN(const QString &CodeDossier, qint64 Id, TDsdEtat Etat)
{
    Dossier(CodeDossier)
        ->ExecuterSQL(u"update donnees_superviseur_dsn set DSD_I_ETAT = :ETAT where DSD_ID = :ID"_s,
                      {{u"ETAT"_s, Etat}, {u"ID"_s, Id}});
}

void DemanderCalcul(const QString &CodeDossier, qint64 AdrId, qint64 Id)
{
    DemanderEtat(CodeDossier, AdrId, Id, dsdeAttenteCalcul, TGestionPeriode::TAvancementDu::CalculDsn);
}

void Valider(const QString &CodeDossier, qint64 AdrId, qint64 Id)
{
    DemanderEtat(CodeDossier, AdrId, Id, dsdeValideeAGenerer, TGestionPeriode::TAvancementDu::GenerationDsn);
}

// Acts only on a record in state 60 and brings it back to 30; any other state returns without a
// write. The update also clears the calculation block, as false is passed.
void AnnulerValidation(const QString &CodeDossier, qint64 Id)
{
    std::unique_ptr<TEntDSD> entite = Charger(CodeDossier, Id, "AnnulerValidation");
    if (entite->Etat() != dsdeValideeAGenerer)
        return;
    entite->SetEtat(dsdeCalculee);
    MettreAJourEnreg(CodeDossier, *entite, false);
}

void MarquerVisualisee(const QString &CodeDossier, qint64 Id)
{
    Dossier(CodeDossier)
        ->ExecuterSQL(u"update donnees_superviseur_dsn set DSD_B_VISUALISEE = true where DSD_ID = :ID"_s,
                      {{u"ID"_s, Id}});
}

// A record without a declaration counts as not viewed, even when its flag is set.
bool EstVisualisee(const QString &CodeDossier, qint64 Id)
{
    return Dossier(CodeDossier)
               ->NbEnreg(
                   u"select DSN_ID, DSD_B_VISUALISEE from donnees_superviseur_dsn where DSD_ID = :ID and "
                   "DSN_ID <> 0 and DSD_B_VISUALISEE"_s,
                   {{u"ID"_s, Id}}) > 0;
}

// Changes the entity only; saving is left to the caller. With 2 errors and 3 warnings, the error
// line comes first, the warning line second, and the state becomes 40.
void AppliquerResultatCtrl(TEntDSD &Entite, int NbErreurs, int NbAverts)
{
    // Splitting an empty text would give one empty line, which would then trail after the control
    // lines.
    QStringList lignes =
        Entite.Commentaire().isEmpty() ? QStringList() : Entite.Commentaire().split(u"\r\n"_s);
    // A comment that opens with a control line is dropped whole, so counts do not pile up from one
    // control to the next. A payment summary placed after it goes too, and can then be appended
    // again.
    if (!lignes.isEmpty() && lignes.first().startsWith(MarqueControleur))
        lignes.clear();
    if (NbAverts != 0)
        lignes.prepend(MarqueControleur + QString::number(NbAverts) + u" avertissement(s) non bloquant(s)"_s);
    // Prepended after the warnings so that errors end up on top.
    if (NbErreurs != 0)
        lignes.prepend(MarqueControleur + QString::number(NbErreurs) + u" erreur(s)"_s);
    Entite.SetCommentaire(lignes.join(u"\r\n"_s));
    // Only the states 30, 40 and 50 follow the result. A record already validated, generated or
    // waiting for calculation keeps its state while its comment still changes.
    if (Entite.Etat() == dsdeCalculee || Entite.Etat() == dsdeControleeErreurs ||
        Entite.Etat() == dsdeControleeAvertissements)
        Entite.SetEtat(NbErreurs != 0  ? dsdeControleeErreurs
                       : NbAverts != 0 ? dsdeControleeAvertissements
                                       : dsdeCalculee);
}

void MettreAJourResultatCtrl(const QString &CodeDossier, qint64 Id, int NbErreurs, int NbAverts)
{
    std::unique_ptr<TEntDSD> entite = Charger(CodeDossier, Id, "MettreAJourResultatCtrl");
    try {
        AppliquerResultatCtrl(*entite, NbErreurs, NbAverts);
    } catch (...) {
        // Whatever the entity holds at that point is saved before the exception goes on to the
        // caller.
        MettreAJourEnreg(CodeDossier, *entite, false);
        throw;
    }
    MettreAJourEnreg(CodeDossier, *entite, false);
}

// Appends to the record's comment one line per fund with the amounts paid for the dossier's
// current period. It does nothing when a summary is already there or when the DSN base has no
// matching payment.
void AjouterSyntheseVersementsOPS(const QString &CodeDossier, qint64 Id)
{
    std::unique_ptr<TEntDSD> entite = Charger(CodeDossier, Id, "AjouterSyntheseVersementsOPS");
    if (entite->Id() == 0 || entite->Commentaire().contains(MarqueSynthese))
        return;
    const QString periode = TGestionAD::PeriodeEnCoursDossier(CodeDossier);
    TGestionPeriode::VerifierPeriode(periode);
    // The bounds are passed as text: 202402 gives 20240201 and 20240231, and the second sorts
    // after every real day of that month.
    const QString fin = periode + u"31"_s;
    const QString debut = periode + u"01"_s;
    // The DSN base is the data-access component's (one table per record kind, a column per property):
    // an entered amount is kept as the text the user typed, empty when none.
    const QString sql =
        u"SELECT DECLARATIONCAISSE.LIBELLE AS DC_LIBELLE, "
        "SUM(CAST(NULLIF(REPLACE(VERSEMENTOPS.MONTANTSAISI, ',', '.'), '') AS DECIMAL(18,4))) "
        "AS MONTANT_SAISI, SUM(VERSEMENTOPS.MONTANTCALC) AS MONTANT_CALC "
        "FROM VERSEMENTOPS LEFT JOIN DECLARATIONCAISSE "
        "ON VERSEMENTOPS.DECLARATIONCAISSEID = DECLARATIONCAISSE.ID "
        "WHERE ((VERSEMENTOPS.DATEDEB <= :FIN1) AND (VERSEMENTOPS.DATEFIN >= :DEB1)) "
        "OR ((VERSEMENTOPS.DATEPAIMENT <= :FIN2) AND (VERSEMENTOPS.DATEPAIMENT >= :DEB2)) "
        "GROUP BY VERSEMENTOPS.DECLARATIONCAISSEID, DECLARATIONCAISSE.LIBELLE"_s;
    // Payments are read from the dossier's DSN base, while the comment is written in the dossier
    // base. A payment counts if its period overlaps the month or its payment date falls in it. A
    // typed "12,50" is summed as 12.5000, and an empty text becomes null, which SUM ignores.
    const auto query =
        GetServeurQELPaie()
            ->GetDossierDsn(CodeDossier)
            ->CreerQuery(sql, {{u"FIN1"_s, fin}, {u"DEB1"_s, debut}, {u"FIN2"_s, fin}, {u"DEB2"_s, debut}});
    if (query->IsEmpty())
        return;
    QString synthese = MarqueSynthese;
    for (; !query->Eof(); query->Next()) {
        const double saisi = query->FieldByName(u"MONTANT_SAISI"_s)->AsFloat();
        const double calcule = query->FieldByName(u"MONTANT_CALC"_s)->AsFloat();
        // The typed total takes precedence for the whole fund: 100 typed and 350.5 calculated
        // gives 100, while 0 typed gives 350.5. A fund at zero on both sides gets no line.
        const double montant = saisi != 0 ? saisi : calcule;
        if (montant == 0)
            continue;
        // Both values go in one arg call, so a percent sequence inside the fund's label is not
        // taken for a placeholder.
        synthese += u"\r\n"_s + u"%1 : %2 €"_s.arg(query->FieldByName(u"DC_LIBELLE"_s)->AsString(),
                                                   Conversions::Format(u"%.2f"_s, {montant}));
    }
    if (!entite->Commentaire().isEmpty())
        entite->SetCommentaire(entite->Commentaire() + u"\r\n"_s);
    entite->SetCommentaire(entite->Commentaire() + synthese);
    MettreAJourEnreg(CodeDossier, *entite, false);
}

// Creates the month's records for an establishment and asks for their calculation. False means
// that no calculation was requested: either no regime was found and nothing was created, or
// DsdBloquer is set and the records exist but are blocked.
bool CreerDSNMensuelle(const QString &CodeDossier, qint64 IdEtablissement, const QString &Periode,
                       qint64 IdAdresse, bool DsdBloquer, bool DsnNeant, QString *Avertissement)
{
    TGestionPeriode::VerifierPeriode(Periode);
    const TDsdType type = DsnNeant ? dsdtNormaleSansIndiv : dsdtNormale;
    TQELPaieDossier *dossier = Dossier(CodeDossier);
    bool agricole = false, general = false;
    const auto regimes =
        dossier->CreerQuery(u"SELECT DISTINCT CTT_RISQUE_REGIME_MAL FROM contrat where ETAB_ID = :ETAB"_s,
                            {{u"ETAB"_s, IdEtablissement}});
    for (; !regimes->Eof(); regimes->Next()) {
        // The value "300" marks the agricultural side; every other value, an empty one included,
        // counts as general. Contracts of both kinds set both flags.
        if (regimes->FieldByName(u"CTT_RISQUE_REGIME_MAL"_s)->AsString() == u"300"_s)
            agricole = true;
        else
            general = true;
    }
    // Reached when the establishment has no contract: the organisations it adheres to then decide,
    // type "12" for agricultural and "14" for general.
    if (!agricole && !general) {
        const auto organismes = dossier->CreerQuery(
            u"SELECT ORG_ID FROM ADHESION A LEFT JOIN ADHESION_ETAB AE ON A.ADH_ID = AE.ADH_ID WHERE AE.ETAB_ID = :ETAB"_s,
            {{u"ETAB"_s, IdEtablissement}});
        for (; !organismes->Eof(); organismes->Next()) {
            const TValeursSQL org{{u"ORG"_s, organismes->FieldByName(u"ORG_ID"_s)->AsLargeInt()}};
            const QString sql = u"SELECT ORG_TYPE FROM ORGANISME WHERE ORG_ID = :ORG"_s;
            // This variable is a query and hides the outer declaration type inside the loop; the
            // closure below still uses the outer one.
            auto type = dossier->CreerQuery(sql, org);
            // An organisation absent from the dossier is looked up in the common base when that
            // base is available.
            if (type->IsEmpty() && GetServeurQELPaie()->BaseCPaieQEL())
                type = GetServeurQELPaie()->BaseCPaieQEL()->CreerQuery(sql, org);
            // Exactly one row is required; an organisation found in neither base is skipped and
            // sets no flag.
            if (type->RecordCount() != 1)
                continue;
            const QString code = type->FieldByName(u"ORG_TYPE"_s)->AsString();
            agricole = agricole || code == u"12"_s;
            general = general || code == u"14"_s;
        }
    }
    std::vector<std::unique_ptr<TEntDSD>> enregistrements;
    const auto creer = [&](TDsdChamp Champ, TDsdPointDepot Depot) {
        // Contract and event are 0 because a monthly declaration covers the establishment, and 1
        // is the monthly nature.
        enregistrements.push_back(AjouterOuMettreAJourEnreg(CodeDossier, Periode, IdEtablissement, 0, 0, 1,
                                                            Champ, type, Depot, DsdBloquer, dsdevNonDefini,
                                                            QString()));
    };
    // Mixed regimes need two partial declarations, one for each deposit point. A single regime
    // gets one total declaration.
    if (agricole && general) {
        creer(dsdcPartielleGene, dsdpdURSSAF);
        creer(dsdcPartielleAgri, dsdpdMSA);
    } else if (agricole) {
        creer(dsdcTotale, dsdpdMSA);
    } else if (general) {
        creer(dsdcTotale, dsdpdURSSAF);
    } else {
        return false;
    }
    if (DsdBloquer) {
        const QString attente =
            u"L'ensemble des établissements doivent être calculés pour calculer l'établissement siège"_s;
        // A caller that supplies the pointer receives the text and no dialog appears, which suits
        // runs without a user at the screen.
        if (Avertissement)
            *Avertissement = attente;
        else
            Hooks::MessageOK(attente, mtWarning);
        return false;
    }
    for (const auto &e : enregistrements) {
        if (!e)
            throw Exception(enregistrements.size() > 1
                                ? u"Echec de création de l'enregistrement des DSN mensuelles"_s
                                : u"Echec de création de l'enregistrement de la DSN mensuelle"_s);
        // Reached only after all the records have been created, so no calculation is requested
        // when the second creation raises.
        DemanderCalcul(CodeDossier, IdAdresse, e->Id());
    }
    return true;
}

void CreerDSNFinContrat(const QString &CodeDossier, qint64 IdEtablissement, qint64 IdContrat,
                        const QString &Periode, qint64 IdAdresse, TDsdType TypeDsn)
{
    // Nature 7 is the single end-of-contract declaration, tied to the contract and to no event.
    // TypeDsn serves only if the contract has no such record for the period.
    const std::unique_ptr<TEntDSD> entite =
        AjouterOuMettreAJourEnreg(CodeDossier, Periode, IdEtablissement, IdContrat, 0, 7, dsdcTotale, TypeDsn,
                                  dsdpdURSSAF, false, dsdevNonDefini, QString());
    if (!entite)
        throw Exception(u"Echec de création de l'enregistrement de la DSN fin de contrat"_s);
    DemanderCalcul(CodeDossier, IdAdresse, entite->Id());
}

void CreerDSNAmorcageAnnule(const QString &CodeDossier, qint64 IdAdresse, const TEntDSD &DSNAmorcage)
{
    // The cancellation copies the original's key and deposit point, and links to its declaration
    // through the last argument. It is inserted directly because AjouterOuMettreAJourEnreg would
    // find the original and turn it into a replacement.
    TEntDSD annule(DSNAmorcage.IdEtab(), DSNAmorcage.IdCtt(), DSNAmorcage.IdEvt(), DSNAmorcage.PeriodeDsn(),
                   DSNAmorcage.NatureDsn(), DSNAmorcage.ChampDsn(), dsdtAnnule, DSNAmorcage.PointDepot(),
                   DSNAmorcage.EvtDecl(), DSNAmorcage.DernierSiretConnu(), DSNAmorcage.IdDsn());
    InsererEnreg(CodeDossier, annule, false);
    // InsererEnreg has put the new row's id in annule, which the request needs. Without a stored
    // original, the cancellation stays in state 0.
    if (DSNAmorcage.Id() != 0)
        DemanderCalcul(CodeDossier, IdAdresse, annule.Id());
}

void SupprimerDsn(const QString &CodeDossier, const QString &Periode, qint64 IdAdr, qint64 IdDsd,
                  qint64 IdDsn, qint64 IdEvt)
{
    // Refused before any write, so a missing module leaves the record and the event as they were.
    // A record without a declaration can be deleted without the module.
    if (IdDsn != 0 && !ModuleDsnDisponible())
        throw EQELException(
            u"TGestionDSD.SupprimerDsn()"_s,
            u"Le module DSN n'est pas disponible : la déclaration %1 ne peut pas être supprimée"_s.arg(IdDsn),
            0);
    TQELPaieDossier *dossier = Dossier(CodeDossier);
    // The DSN module deletes the declaration on a session of its own, which no transaction of the
    // dossier holds: the record goes first, with the declaration written down as owed in the same
    // commit, so that a failure in the module leaves no record pointing at a deleted declaration and
    // the next opening (or this deletion asked again) deletes the declaration.
    try {
        // The helpers called here fetch the dossier again by its code, so their writes belong to
        // this transaction only if GetDossier returns the same connection.
        dossier->EnTransaction([&] {
            if (IdEvt != 0)
                MarquerEvenementTraite(CodeDossier, IdEvt);
            SupprimerEnregDossier(CodeDossier, IdDsd);
            if (IdDsn != 0) {
                const QString cle = PrefixeSuppressionDue + QString::number(IdDsn);
                // Removing the key first keeps a single row per declaration when the deletion is
                // asked again. Declaration 40 at address 12 for 202403 is stored as
                // DSN_SUPPR_DU_40 with "12;202403".
                dossier->ExecuterSQL(u"delete from PARAM_DOSSIER where PD_CLE = :K"_s, {{u"K"_s, cle}});
                dossier->ExecuterSQL(u"insert into PARAM_DOSSIER (PD_CLE, PD_VALEUR) values (:K, :V)"_s,
                                     {{u"K"_s, cle}, {u"V"_s, QString::number(IdAdr) + u';' + Periode}});
            }
        });
    } catch (const std::exception &e) {
        TGestionPeriode::Echec(u"La suppression de la DSN n'a pas abouti : rien n'a été modifié."_s, e);
    }
    if (IdDsn == 0)
        return;
    // Runs after the commit, so an error here can no longer bring the record back; the message
    // therefore announces a deletion still to be completed.
    try {
        SolderSuppressionDue(CodeDossier, IdDsn, IdAdr, Periode);
    } catch (const std::exception &e) {
        TGestionPeriode::Echec(
            u"La DSN est supprimée du suivi, mais la suppression de sa déclaration n'a pas "
            "pu être achevée : elle le sera à la prochaine ouverture du dossier."_s,
            e);
    }
}

// Settles the deletions left by earlier failures and returns how many were handled. Without the
// module it returns 0 and keeps the debts. An exception stops the loop; the debts not yet settled
// stay for another call.
int SolderSuppressionsDues(const QString &CodeDossier)
{
    if (!ModuleDsnDisponible())
        return 0;
    // The debts are copied to a list first, because settling one deletes a row from the table this
    // query reads.
    QList<QPair<qint64, QString>> dues;
    for (const auto q =
             Dossier(CodeDossier)
                 ->CreerQuery(u"select PD_CLE, PD_VALEUR from PARAM_DOSSIER where PD_CLE like :P"_s,
                              {{u"P"_s, PrefixeSuppressionDue + u'%'}});
         !q->Eof(); q->Next())
        dues << qMakePair(q->Fields(0)->AsString().mid(PrefixeSuppressionDue.size()).toLongLong(),
                          q->Fields(1)->AsString());
    // The text before the first semicolon is the address and the rest is the period: "12;202403"
    // gives 12 and "202403".
    for (const auto &[idDsn, valeur] : std::as_const(dues))
        SolderSuppressionDue(CodeDossier, idDsn, valeur.section(u';', 0, 0).toLongLong(),
                             valeur.section(u';', 1));
    return int(dues.size());
}

// Puts a new address id in the pending deletions and keeps their period: with 15, "12;202403"
// becomes "15;202403". Rows already at that address are not written. The parameter is the database
// itself and hides the helper function of the same name.
void ReadresserSuppressionsDues(TQELPaieDatabase &Dossier, qint64 IdAdresse)
{
    QList<QPair<QString, QString>> dues;
    for (const auto q =
             Dossier.CreerQuery(u"select PD_CLE, PD_VALEUR from PARAM_DOSSIER where PD_CLE like :P"_s,
                                {{u"P"_s, PrefixeSuppressionDue + u'%'}});
         !q->Eof(); q->Next())
        dues << qMakePair(q->Fields(0)->AsString(), q->Fields(1)->AsString());
    const QString adresse = QString::number(IdAdresse);
    for (const auto &[cle, valeur] : std::as_const(dues))
        if (valeur.section(u';', 0, 0) != adresse)
            Dossier.ExecuterSQL(u"update PARAM_DOSSIER set PD_VALEUR = :V where PD_CLE = :K"_s,
                                {{u"V"_s, adresse + u';' + valeur.section(u';', 1)}, {u"K"_s, cle}});
}

// True once a callback has been registered; it says nothing of whether a deletion will succeed.
bool ModuleDsnDisponible()
{
    return bool(SuppressionDsn());
}

void SupprimerDeclarationDsn(const QString &CodeDossier, const QString &Periode, qint64 IdAdr, qint64 IdDsn)
{
    if (!SuppressionDsn())
        throw EQELException(
            u"TGestionDSD.SupprimerDsn()"_s,
            u"Le module DSN n'est pas disponible : la déclaration %1 ne peut pas être supprimée"_s.arg(IdDsn),
            0);
    // The callback takes the declaration id before the address id and the period last, unlike this
    // method's own order. The two ids have the same type, so swapping them would compile.
    SuppressionDsn()(GetServeurQELPaie()->GetSchemaDsn(CodeDossier), CodeDossier, IdDsn, IdAdr, Periode);
}

// Deletes the tracking row alone. The declaration, if there is one, must be handled by the caller,
// as SupprimerDsn does by noting the debt in the same transaction.
void SupprimerEnregDossier(const QString &CodeDossier, qint64 Id)
{
    Dossier(CodeDossier)
        ->ExecuterSQL(u"delete from donnees_superviseur_dsn where DSD_ID = :ID"_s, {{u"ID"_s, Id}});
}

// Deletes the matching records of the period, except those in state 120. The ids follow the filter
// rules of GetEnregsDernieresDSNs, so -1 widens the deletion and a contract also brings in the
// records of contract 0.
void SupprimerDernieresDSNs(const QString &CodeDossier, const QString &Periode, qint64 IdAdr, qint64 IdEtab,
                            qint64 IdCtt, qint64 IdEvts, TDsdNature Nature)
{
    const auto query = GetEnregsDernieresDSNs(CodeDossier, Periode, IdEtab, IdCtt, IdEvts, Nature,
                                              dsdcNonDefini, dsdtNonDefini);
    query->SortOn(u"CTT_ID:D"_s);
    // The ids are gathered before any deletion, since SupprimerDsn removes rows from the table
    // being read.
    QList<std::array<qint64, 2>> aSupprimer;
    for (query->First(); !query->Eof(); query->Next())
        if (TEntDSD::GetEtatDepuisValeur(query->FieldByName(u"DSD_I_ETAT"_s)->AsInteger()) != dsdeAcceptee)
            aSupprimer.append({query->FieldByName(u"DSD_ID"_s)->AsLargeInt(),
                               query->FieldByName(u"DSN_ID"_s)->AsLargeInt()});
    // Each record is deleted in its own transaction, so an exception midway leaves the earlier
    // deletions done. The final 0 means that no event is marked as handled.
    for (const auto &[dsd, dsn] : aSupprimer)
        SupprimerDsn(CodeDossier, Periode, IdAdr, dsd, dsn, 0);
}

// Opens no transaction itself; in SupprimerDsn it is called within the one that deletes the
// record, so that the event is not marked if that deletion fails.
void MarquerEvenementTraite(const QString &CodeDossier, qint64 IdEvt)
{
    Dossier(CodeDossier)
        ->ExecuterSQL(u"update evenements set EVTS_I_ETAT = 2 where EVTS_ID = :EVT"_s, {{u"EVT"_s, IdEvt}});
}

} // namespace TGestionDSD
