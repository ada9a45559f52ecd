/*
 * Decides, by asking the user where needed, whether a DSN may be recalculated or deleted and
 * whether payslips may be invalidated, and works out the chain of an employee's successive
 * contracts. Each check reads tracking records from the dossier's base, turns their state into a
 * message and ends in a refusal (false) or in the user's answer. The messages pass through a small
 * set of helpers that use a replaceable question hook or the program's box. The hooks are
 * process-wide state shared by the checks, so they have to be set before a check that depends on
 * them runs. The payslip checks share one query and one question, and the contract functions share
 * one chain builder that expects rows ordered newest entry first.
 */
#include "core/ControlesDSD.h"

#include "base/Hooks.h"
#include "base/QELException.h"
#include "core/GestionDSD.h"
#include "core/GestionPeriode.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"

using namespace Qt::StringLiterals;

namespace TGestionDSD {

namespace {

const QString CRLF = u"\r\n"_s;
// A payslip whose calculation failed (DONNEES_SUPERVISEUR_BULLETIN.DSB_I_BUL_ETAT).
constexpr int EtatBulletinEnErreur = 3;
const QString ImpossiblePourLeMoment = u"Impossible de poursuivre l'opération pour le moment."_s;
const QString SansStatut =
    u"La dévalidation des bulletins est impossible en l’absence du statut Acceptée ou Refusée de cette DSN."_s;
const QString AnnuleEtRemplace =
    u"Les modifications apportées aux bulletins devront être portées dans une DSN annule "
    u"et remplace au plus tard la veille de l’échéance."_s;
const QString SuppressionCalculees = u"Les DSN calculées seront supprimées."_s;
const QString SurDevalider = u"Êtes-vous sûr de vouloir dévalider ?"_s;

// The hook of each kind (each is a distinct function type), empty until set.
template<class F>
F &Crochet()
{
    // There is one static per type F, which is how the setters and the checks reach the same hook.
    // A new hook with the same signature as an existing one would be the same type and overwrite
    // it.
    static F crochet;
    return crochet;
}

int Demander(const QString &Message, TMsgDlgType Type, TMsgDlgButtons Boutons)
{
    // An empty std::function tests false, so setting an empty hook leads back to the program's box
    // below.
    if (Crochet<TQuestionDSD>())
        return Crochet<TQuestionDSD>()(Message, Type, Boutons);
    // The last argument matches a button on offer: mrNo for a Yes/No question, mrOk for a plain
    // notice.
    return Hooks::Question(Message, Type, Boutons, Boutons.Contains(mbYes) ? mrNo : mrOk);
}

// A question the user answers Yes or No: the question's icon unless the caller gives another.
bool Oui(const QString &Message, TMsgDlgType Type = mtConfirmation)
{
    // Whatever is not mrYes counts as No, including a box closed without a choice or an unexpected
    // value from the hook.
    return Demander(Message, Type, {mbYes, mbNo}) == mrYes;
}

// A Yes/No question whose Yes makes a replacement declaration: one made by mistake blocks the month until
// deleted by hand, so Enter in the program's box answers No (a question hook set answers as it will).
bool OuiPrudent(const QString &Message)
{
    // The hook has no parameter for a default button, so with a hook set this asks exactly as Oui
    // does; the difference lies in the box below.
    if (Crochet<TQuestionDSD>())
        return Crochet<TQuestionDSD>()(Message, mtConfirmation, {mbYes, mbNo}) == mrYes;
    return Hooks::QuestionPrudente(Message, mtConfirmation, {mbYes, mbNo}, mrNo) == mrYes;
}

// Returns false whatever the user clicks, so a check can show its reason and stop in one
// statement: return Refuser(...).
bool Refuser(const QString &Message, TMsgDlgType Type = mtInformation)
{
    Demander(Message, Type, {mbOK});
    return false;
}

bool EnTraitement(TDsdEtat Etat)
{
    // Being inside the bounds is not enough: the state must also be a multiple of ten, so a value
    // such as 75 would not count as being processed.
    return Etat >= dsdeValideeAGenerer && Etat <= dsdeEnTraitement && Etat % 10 == 0;
}

TQELPaieDossier *Base(const QString &CodeDossier)
{
    return GetServeurQELPaie()->GetDossier(CodeDossier);
}

// Contract natures for which VerifierFCTUEnAuto answers false whatever the other fields hold. They
// are compared as text, so the two-character form matters.
const QStringList NaturesSansFinContratAuto = {u"20"_s, u"21"_s, u"29"_s, u"32"_s, u"50"_s, u"70"_s, u"80"_s,
                                               u"81"_s, u"89"_s, u"90"_s, u"91"_s, u"92"_s, u"93"_s};

// Spaces around the number are accepted, so "12, 15" works once split. An empty element, as in
// "12,", fails the conversion and raises; the message quotes at most 40 characters of the bad
// text.
qint64 IdContratValide(const QString &Texte)
{
    bool ok = false;
    const qint64 id = Texte.trimmed().toLongLong(&ok);
    if (!ok)
        throw EQELException(u"TGestionDSD.RecupererChaineContrats()"_s,
                            u"L'identifiant de contrat \"%1\" n'est pas un nombre"_s.arg(Texte.left(40)));
    return id;
}

// The inner select finds the employee who owns the contract, the outer one reads all of that
// employee's contracts. An unknown Id gives no rows and so an empty list. The order newest entry
// first is what ChaineContrats relies on; changing it would break the chain.
QStringList ChaineUnContrat(const QString &CodeDossier, qint64 Id)
{
    QList<TLienContrat> lignes;
    const auto query = Base(CodeDossier)
                           ->CreerQuery(u"SELECT CTT_ID, CTT_I_ACT_PREC FROM contrat WHERE SAL_ID IN (SELECT "
                                        u"SAL_ID FROM contrat WHERE CTT_ID = :ID) "
                                        u"ORDER BY SAL_ID, CTT_DATE_ENTREE DESC"_s,
                                        {{u"ID"_s, Id}});
    for (query->First(); !query->Eof(); query->Next())
        lignes << TLienContrat{query->FieldByName(u"CTT_ID"_s)->AsLargeInt(),
                               query->FieldByName(u"CTT_I_ACT_PREC"_s)->AsLargeInt()};
    QStringList ids;
    for (qint64 id : ChaineContrats(lignes, Id))
        ids << QString::number(id);
    return ids;
}

QString DateContrat(const QString &CodeDossier, qint64 IdContrat, bool Sortie)
{
    // The chain comes newest first, so its first element carries the exit date and its last the
    // entry date. With the chain 30, 20, 10, the exit date is read from 30 and the entry date from
    // 10.
    const QStringList chaine = RecupererChaineContrats(CodeDossier, IdContrat);
    if (chaine.isEmpty())
        throw EQELException(Sortie ? u"TGestionDSD.RecupererDateSortieChaineContrats()"_s
                                   : u"TGestionDSD.RecupererDateEntreeChaineContrats()"_s,
                            u"Le contrat #%1 est introuvable"_s.arg(IdContrat));
    // Both variants name their column D, so the read below needs no case of its own.
    const auto query =
        Base(CodeDossier)
            ->CreerQuery(Sortie ? u"SELECT CTT_DATE_SORTIE AS D FROM CONTRAT WHERE CTT_ID = :ID"_s
                                : u"SELECT CTT_DATE_ENTREE AS D FROM CONTRAT WHERE CTT_ID = :ID"_s,
                         {{u"ID"_s, (Sortie ? chaine.first() : chaine.last()).toLongLong()}});
    // The result is an empty string when the contract's row is no longer found at this second
    // read.
    return query->IsEmpty() ? QString() : query->FieldByName(u"D"_s)->AsString();
}

} // namespace

void DefinirQuestion(TQuestionDSD Question_)
{
    // The hook stays in place until the next call, so whatever the function captures must live at
    // least that long.
    Crochet<TQuestionDSD>() = std::move(Question_);
}

void DefinirContratValide(TContratValide ContratValide_)
{
    Crochet<TContratValide>() = std::move(ContratValide_);
}

void DefinirDeclarationContrat(TDeclarationContrat DeclarationContrat_)
{
    Crochet<TDeclarationContrat>() = std::move(DeclarationContrat_);
}

void DefinirPeriodeCourante(TPeriodeCourante PeriodeCourante_)
{
    Crochet<TPeriodeCourante>() = std::move(PeriodeCourante_);
}

// Judges the first record that GetEnregsDernieresDSNs returns, in four steps: no record, in
// progress, accepted, anything else. The in-progress states are refused before the accepted case
// is looked at, and each remaining path ends with a question to the user.
bool ControlerDerniereDSNPourCalcul(const QString &CodeDossier, const QString &Periode, qint64 IdEtab,
                                    qint64 IdCtt, qint64 IdEvts, TDsdNature Nature)
{
    const QString nom = TEntDSD::GetNomNature(Nature);
    const QString question = u"Confirmez-vous le calcul de la DSN "_s + nom + u" ?"_s;
    const auto query = GetEnregsDernieresDSNs(CodeDossier, Periode, IdEtab, IdCtt, IdEvts, Nature,
                                              dsdcNonDefini, dsdtNonDefini);
    // Without an earlier DSN nothing gets replaced or deleted, so a plain confirmation is enough.
    if (query->IsEmpty())
        return Oui(question);
    query->First();
    TEntDSD entite(query.get());
    const TDsdEtat etat = entite.Etat();
    // A state of 0 is treated like a DSN waiting for its calculation.
    if (etat == 0 || etat == dsdeAttenteCalcul)
        return Refuser(u"La DSN "_s + nom + u" est en cours de calcul."_s + CRLF + ImpossiblePourLeMoment);
    if (etat == dsdeValideeAGenerer || etat == dsdeEnGeneration || etat == dsdeGeneree ||
        etat == dsdeEnTraitement)
        return Refuser(u"La DSN "_s + nom + u" est en cours de traitement."_s + CRLF +
                       ImpossiblePourLeMoment);
    // An accepted DSN is replaced, not deleted, which is why these branches ask through
    // OuiPrudent. When no linked DSN is found, the accepted record alone decides.
    if (etat == dsdeAcceptee) {
        if (!GetEntDerniereDSNLiee(CodeDossier, entite))
            return OuiPrudent(u"La DSN "_s + nom +
                              u" étant acceptée, une annule et remplace va être créée"_s + CRLF + question);
        // The state, nature and type are read again from entite after the call that was given it,
        // whereas etat still holds the state of the first record. The names therefore come from
        // entite and not from the Nature parameter.
        const QString noms =
            TEntDSD::GetNomNature(entite.NatureDsn()) + u" "_s + TEntDSD::GetNomType(entite.TypeDsn());
        if (entite.Etat() == dsdeAcceptee)
            return OuiPrudent(u"La DSN "_s + noms +
                              u" étant acceptée, une annule et remplace va être créée"_s + CRLF + question);
        // While that DSN is not accepted, no replacement can be started.
        return Refuser(u"La DSN "_s + noms + u" n'est pas acceptée."_s + CRLF + ImpossiblePourLeMoment);
    }
    // Reached by the states not handled above, a refused DSN among them: the existing one is to be
    // deleted first, and the question says so.
    return Oui(u"La DSN "_s + nom + u" présente sera préalablement supprimée."_s + CRLF + question);
}

namespace {

// The employees of the establishment (0: every one) whose tracking row of the period meets Condition,
// as "code name", in code order.
QStringList SalariesDesBulletins(const QString &CodeDossier, const QString &Periode, qint64 IdEtab,
                                 const QString &Condition, TValeursSQL Valeurs)
{
    // Valeurs is taken by value, so adding the bindings here leaves the caller's list alone. :ETAB
    // is bound only when the statement contains it, under the same IdEtab > 0 test as below; 0 or
    // a negative id covers every establishment.
    Valeurs.append({u"PERIODE"_s, Periode});
    if (IdEtab > 0)
        Valeurs.append({u"ETAB"_s, IdEtab});
    QStringList salaries;
    // Condition becomes part of the SQL text, so it must be a fixed fragment, with its values
    // passed through Valeurs. There is one line per tracking row: an employee with two matching
    // contracts is listed twice.
    for (auto q = Base(CodeDossier)
                      ->CreerQuery(
                          u"SELECT s.SAL_MATRICULE, s.SAL_NOM_NAISSANCE, s.SAL_PRENOM FROM "
                          u"DONNEES_SUPERVISEUR_BULLETIN d "
                          "JOIN CONTRAT c ON c.CTT_ID = d.CTT_ID JOIN SALARIE s ON s.SAL_ID = c.SAL_ID "
                          "WHERE d.DSB_PERIODE = :PERIODE AND %1%2 ORDER BY s.SAL_MATRICULE, c.CTT_ID"_s.arg(
                              Condition, IdEtab > 0 ? u" AND c.ETAB_ID = :ETAB"_s : QString()),
                          Valeurs);
         !q->Eof(); q->Next()) {
        // Blank parts are skipped so that a missing first name leaves no stray space in the line.
        QStringList parties;
        for (int i = 0; i < 3; ++i)
            if (const QString t = q->Fields(i)->AsString().trimmed(); !t.isEmpty())
                parties << t;
        salaries << parties.join(u' ');
    }
    return salaries;
}

bool DemanderPourSalaries(const QString &Debut, const QStringList &Salaries, const QString &Fin)
{
    // An empty list lets the caller go on without showing anything.
    if (Salaries.isEmpty())
        return true;
    return Demander(Debut + CRLF + u"- "_s + Salaries.join(CRLF + u"- "_s) + CRLF + Fin + CRLF +
                        u"Voulez-vous continuer ?"_s,
                    mtWarning, {mbYes, mbNo}) == mrYes;
}

} // namespace

QStringList BulletinsEnErreur(const QString &CodeDossier, const QString &Periode, qint64 IdEtab)
{
    // The state goes in as a bound value, which SalariesDesBulletins completes with the period and
    // the establishment.
    return SalariesDesBulletins(CodeDossier, Periode, IdEtab, u"d.DSB_I_BUL_ETAT = :ETAT"_s,
                                {{u"ETAT"_s, EtatBulletinEnErreur}});
}

QStringList BulletinsNonValides(const QString &CodeDossier, const QString &Periode, qint64 IdEtab)
{
    // The COALESCE makes a NULL validation date and an empty one count the same. Leaving out the
    // error state keeps this list and that of BulletinsEnErreur from naming the same row.
    return SalariesDesBulletins(
        CodeDossier, Periode, IdEtab,
        u"d.DSB_I_BUL_ETAT <> :ETAT AND COALESCE(d.DSB_DATE_BUL_VALIDATION, '') = ''"_s,
        {{u"ETAT"_s, EtatBulletinEnErreur}});
}

bool ControlerBulletinsEnErreurPourDsn(const QString &CodeDossier, const QString &Periode, qint64 IdEtab)
{
    // A Yes changes nothing in the payslips; it just lets the caller carry on with them still in
    // error.
    return DemanderPourSalaries(
        u"Les bulletins de %1 sont en erreur pour :"_s.arg(TGestionPeriode::DateFormatAffichage(Periode)),
        BulletinsEnErreur(CodeDossier, Periode, IdEtab),
        u"Leur paie serait déclarée à zéro dans la DSN tant qu'ils ne sont pas recalculés."_s);
}

bool ControlerBulletinsNonValidesPourDsn(const QString &CodeDossier, const QString &Periode, qint64 IdEtab)
{
    return DemanderPourSalaries(u"Les bulletins de %1 ne sont pas validés pour :"_s.arg(
                                    TGestionPeriode::DateFormatAffichage(Periode)),
                                BulletinsNonValides(CodeDossier, Periode, IdEtab),
                                u"La DSN déclarerait une paie qui peut encore changer."_s);
}

// The checks run in a fixed order, and the first that fails shows its message and stops: record
// found, current period, validated contract, state. The user is asked to confirm only once they
// have all passed.
bool ControlerDSNPourSuppression(const QString &CodeDossier, qint64 IdDsd)
{
    const auto entite = GetEnt(CodeDossier, IdDsd);
    if (!entite)
        throw EQELException(u"TGestionDSD"_s, u"La donnée de référénce #"_s + QString::number(IdDsd) +
                                                  u" vers la DSN est introuvable en base !"_s);
    const QString courante = Crochet<TPeriodeCourante>() ? Crochet<TPeriodeCourante>()(CodeDossier)
                                                         : TGestionAD::PeriodeEnCoursDossier(CodeDossier);
    if (entite->PeriodeDsn() != courante)
        return Refuser(u"La DSN n'est pas sur la période courante."_s + CRLF +
                           u"La suppression est impossible."_s,
                       mtWarning);
    // Without the hook the contract counts as validated, so a DSN of nature 4 or 5 cannot be
    // deleted until DefinirContratValide has been called. With it, the deletion goes on when the
    // hook answers false.
    if ((entite->NatureDsn() == 4 || entite->NatureDsn() == 5) &&
        (!Crochet<TContratValide>() || Crochet<TContratValide>()(CodeDossier, entite->IdCtt())))
        return Refuser(u"La suppression est impossible."_s + CRLF +
                           u"Pour supprimer cette DSN, vous devez"_s + CRLF +
                           u"préalablement dévalider le contrat."_s,
                       mtWarning);
    // The states that forbid deletion are tested from here on; a state that matches none of them,
    // such as refused, leads to the question.
    const TDsdEtat etat = entite->Etat();
    if (etat == dsdeAttenteCalcul)
        return Refuser(u"La DSN est en cours de calcul."_s + CRLF + u"La suppression est impossible."_s,
                       mtWarning);
    if (EnTraitement(etat))
        return Refuser(u"DSN en cours d'acceptation ou de refus : suppression impossible."_s, mtWarning);
    if (etat == dsdeAcceptee)
        return Refuser(u"La DSN est acceptée."_s + CRLF + u"La suppression est impossible."_s, mtWarning);
    return Oui(u"Souhaitez-vous supprimer la DSN ?"_s);
}

int ControlerDsnsContratPeriode(const QString &CodeDossier, const QString &Periode, qint64 IdEtab,
                                qint64 IdContrat, qint64 AdrId)
{
    // 0 is rejected because it names no contract, while -1 passes and means any contract, as the
    // establishment check uses it.
    if (IdContrat == 0)
        throw EQELException(u"TGestionDSDControlerDsnsContratPeriode()"_s,
                            u"Le contrat doit obligatoirement être renseigné"_s);
    const auto query =
        GetEnregsDernieresDSNs(CodeDossier, Periode, IdEtab, IdContrat, -1, 0, dsdcNonDefini, dsdtNonDefini);
    int resultat = 0;
    // Read once before the loop because the declaration hook needs it for each record.
    const QString schema = GetServeurQELPaie()->GetSchemaDsn(CodeDossier);
    for (query->First(); !query->Eof(); query->Next()) {
        const TEntDSD entite(query.get());
        // An AdrId of -1 leaves the hook out, and so does a hook that has not been set.
        if (AdrId != -1 && Crochet<TDeclarationContrat>() &&
            Crochet<TDeclarationContrat>()(schema, CodeDossier, entite.IdDsn(), AdrId, entite.IdCtt(),
                                           Periode))
            return 1;
        const TDsdEtat etat = entite.Etat();
        // Ranks the state so that the most restrictive one wins in the qMax below. One refused (2)
        // and one accepted (3) record give 3; if a third is waiting for calculation, the result is
        // 4.
        const int niveau = etat == dsdeAttenteCalcul ? 4
                           : EnTraitement(etat)      ? 5
                           : etat == dsdeRefusee     ? 2
                           : etat == dsdeAcceptee    ? 3
                                                     : 1;
        resultat = qMax(resultat, niveau);
    }
    return resultat;
}

bool ControlerDSNsContratPourDevalid(const QString &CodeDossier, const QString &Periode,
                                     const QString &NomSalarie, qint64 IdEtab, qint64 IdContrat, qint64 AdrId)
{
    Q_UNUSED(NomSalarie) // the messages hold no placeholder for it
    switch (ControlerDsnsContratPeriode(CodeDossier, Periode, IdEtab, IdContrat, AdrId)) {
    // Levels 1 and 2 may go on after a Yes, with the warning that calculated DSNs will be deleted.
    // Level 3 warns of a replacement DSN instead, 4 and 5 refuse, and 0 falls to the default with
    // the bare question.
    case 1:
        return Oui(u"Au moins une DSN est présente pour le salarié."_s + CRLF + SuppressionCalculees + CRLF +
                   SurDevalider);
    case 2:
        return Oui(u"Au moins une DSN est refusée pour le salarié."_s + CRLF + SuppressionCalculees + CRLF +
                   SurDevalider);
    case 3:
        return Oui(u"Au moins une DSN est acceptée pour le salarié."_s + CRLF + AnnuleEtRemplace + CRLF +
                   SurDevalider);
    case 4:
        return Refuser(u"Au moins une DSN est en cours de calcul pour le salarié."_s + CRLF + SansStatut,
                       mtWarning);
    case 5:
        return Refuser(u"Au moins une DSN est en cours de traitement pour le salarié."_s + CRLF + SansStatut,
                       mtWarning);
    default:
        return Oui(SurDevalider, mtConfirmation);
    }
}

bool ControlerDSNsEtabPourDevalid(const QString &CodeDossier, const QString &Periode, const QString &NomEtab,
                                  qint64 IdEtab)
{
    Q_UNUSED(NomEtab)
    const int e = ControlerDsnsContratPeriode(CodeDossier, Periode, IdEtab, -1, -1);
    // Indexed by the result of ControlerDsnsContratPeriode, so the order must follow its levels 0
    // to 5; a new level there needs an entry here.
    static const QString debuts[] = {QString(),
                                     u"Au moins une DSN événementielle est présente"_s,
                                     u"Au moins une DSN événementielle est refusée"_s,
                                     u"Au moins une DSN événementielle est acceptée"_s,
                                     u"Au moins une DSN événementielle est en cours de calcul"_s,
                                     u"Au moins une DSN événementielle est en cours de traitement"_s};
    QString message = debuts[e];
    const auto mensuelle = GetEntDerniereDSN(CodeDossier, IdEtab, 0, 0, Periode, 1, dsdcTotale);
    // No monthly record gives 0, which matches none of the cases below and leaves partie empty.
    const TDsdEtat s = mensuelle ? mensuelle->Etat() : 0;
    QString partie;
    if (s == dsdeAttenteCalcul)
        partie = u"une DSN mensuelle est en cours de calcul pour cet établissement"_s;
    else if (s == 30 || s == 40 || s == 50)
        partie = u"une DSN mensuelle est présente pour cet établissement"_s;
    else if (s >= 60 && s <= 100)
        partie = u"La DSN a été générée pour cet établissement"_s;
    else if (s == dsdeRefusee)
        partie = u"une DSN mensuelle est refusée pour cet établissement"_s;
    else if (s == dsdeAcceptee)
        partie = u"La DSN a été acceptée"_s;
    if (!partie.isEmpty() || !message.isEmpty()) {
        // Joins the two halves, or keeps the one that is filled. With e = 2 and s = 30 it gives
        // "Au moins une DSN événementielle est refusée et une DSN mensuelle est présente pour cet
        // établissement".
        message = message.isEmpty() ? partie : partie.isEmpty() ? message : message + u" et "_s + partie;
        // The capital is needed when the monthly half stands alone, since some of its texts start
        // in lower case: "une DSN" becomes "Une DSN".
        message = message.left(1).toUpper() + message.mid(1) + u"."_s;
    }
    if (message.isEmpty())
        return Oui(CRLF + SurDevalider, mtConfirmation);
    // Either side can block by itself: an accepted event DSN does not help while the monthly one
    // is still waiting for calculation.
    if (e == 4 || e == 5 || s == dsdeAttenteCalcul || (s >= 60 && s <= 100))
        return Refuser(message + CRLF + SansStatut, mtWarning);
    // An accepted DSN on either side gets its own question first, and a No ends the check there.
    if ((e == 3 || s == dsdeAcceptee) &&
        !Oui(message + CRLF + AnnuleEtRemplace + CRLF + SurDevalider, mtWarning))
        return false;
    // Reached after a Yes above when nothing else calls for a deletion. With e = 3 and s = 0 one
    // question is enough; with e = 3 and s = 30 the user is also asked below about the calculated
    // DSNs to be deleted.
    if (e != 1 && e != 2 && s != 30 && s != 40 && s != 50 && s != dsdeRefusee)
        return true;
    return Oui(message + CRLF + SuppressionCalculees + CRLF + SurDevalider, mtWarning);
}

bool VerifierDerniereDSNAccepte(const QString &CodeDossier, const QString &Periode, qint64 IdEtab,
                                qint64 IdCtt, qint64 IdEvts, TDsdNature Nature)
{
    const auto query = GetEnregsDernieresDSNs(CodeDossier, Periode, IdEtab, IdCtt, IdEvts, Nature,
                                              dsdcNonDefini, dsdtNonDefini);
    // No record means nothing was accepted. Otherwise the first record alone decides, as in
    // ControlerDerniereDSNPourCalcul.
    if (query->IsEmpty())
        return false;
    query->First();
    return TEntDSD(query.get()).Etat() == dsdeAcceptee;
}

bool VerifierFCTUEnAuto(const QString &CttModaliteFin, const QString &CttNatureContrat,
                        const QString &CttMotifFin, const QString &CttMotifExclusionDsn)
{
    // All conditions must hold together. Modality "02", nature "01", motive "011" and no exclusion
    // give true; changing the modality to "01", or using nature "03" with motive "032", gives
    // false. The codes are compared as text, so "1" is not "01".
    return CttModaliteFin != u"01"_s && !CttMotifFin.isEmpty() &&
           !(CttNatureContrat == u"03"_s && CttMotifFin == u"032"_s) &&
           !NaturesSansFinContratAuto.contains(CttNatureContrat) && CttMotifExclusionDsn.isEmpty();
}

QStringList RecupererChaineContrats(const QString &CodeDossier, const QString &IdsContrats)
{
    QStringList chaine;
    if (IdsContrats.trimmed().isEmpty())
        return chaine;
    // The chains are appended in the order of the ids given. Two ids of the same chain therefore
    // yield its contracts twice, and one bad id raises without returning a partial list.
    for (const QString &element : IdsContrats.split(u','))
        chaine << ChaineUnContrat(CodeDossier, IdContratValide(element));
    return chaine;
}

QList<qint64> ChaineContrats(const QList<TLienContrat> &Contrats, qint64 Id)
{
    QList<qint64> chaine;
    // Older contracts: from the asked one down its previous activities.
    qint64 attendu = -1;
    // Works in one pass because a previous contract comes later in the list. For rows 30 (previous
    // 20), 20 (previous 10), 10 (previous 0) and Id 20, row 30 is skipped, 20 is taken and sets
    // attendu to 10, then 10 is taken: the chain is 20, 10.
    for (const TLienContrat &l : Contrats) {
        if (l.Id == attendu || l.Id == Id) {
            if (!chaine.contains(l.Id))
                chaine << l.Id;
            attendu = l.Prec;
        }
    }
    // Newer contracts: those that follow it, walking back up.
    qsizetype pos = -1;
    for (qsizetype i = 0; i < Contrats.size(); ++i)
        if (Contrats.at(i).Id == Id)
            pos = i;
    // An Id missing from the rows leaves pos at -1 and the chain empty, which DateContrat turns
    // into an exception.
    if (pos >= 0) {
        qint64 valeur = Id;
        // Goes back towards the newer rows, looking for the one whose previous contract is the
        // last found. In the same example row 30 has 20 as its previous one, so it is put in front
        // and the chain becomes 30, 20, 10.
        for (qsizetype i = pos; i >= 0; --i) {
            // The contains test keeps a contract from entering twice when the links loop back on
            // themselves.
            if (Contrats.at(i).Prec == valeur && !chaine.contains(Contrats.at(i).Id)) {
                chaine.prepend(Contrats.at(i).Id);
                valeur = Contrats.at(i).Id;
            }
        }
    }
    return chaine;
}

QStringList RecupererChaineContrats(const QString &CodeDossier, qint64 IdContrat)
{
    return ChaineUnContrat(CodeDossier, IdContrat);
}

QString RecupererDateSortieChaineContrats(const QString &CodeDossier, qint64 IdContrat)
{
    return DateContrat(CodeDossier, IdContrat, true);
}

QString RecupererDateEntreeChaineContrats(const QString &CodeDossier, qint64 IdContrat)
{
    return DateContrat(CodeDossier, IdContrat, false);
}

} // namespace TGestionDSD
