#include "documents/GestionBulletins.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "core/ControlesDSD.h"
#include "core/EntDSD.h"
#include "core/GestionDSD.h"
#include "core/GestionPeriode.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELBdd.h"
#include "dal/QELDAL.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "documents/ClientGed.h"
#include "documents/EditionBulletins.h"
#include "platform/dataset/Field.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Payslip states and contract states the validation moves between.
constexpr int EtatBulletinValide = 5;
constexpr int EtatCalculeCourant = 40;
constexpr int EtatCalculeSuivant = 140;
constexpr int PasValidation = 60;

QString Aujourdhui()
{
    return QDate::currentDate().toString(u"yyyyMMdd"_s);
}

// The filter appended to the date-setting statements: rows not validated, or validated.
QString FiltreValidation(bool Valide)
{
    return Valide ? u" and ((DSB_DATE_BUL_VALIDATION <> '') )"_s
                  : u" and ((DSB_DATE_BUL_VALIDATION = '') or isnull(DSB_DATE_BUL_VALIDATION))"_s;
}

TQELPaieDatabase &Dossier(const QString &CodeDossier)
{
    return *GetServeurQELPaie()->GetDossier(CodeDossier);
}

QString Texte(TQELPaieDatabase &Base, const QString &Sql, const TValeursSQL &Valeurs)
{
    auto q = Base.CreerQuery(Sql, Valeurs);
    return q->IsEmpty() || q->Fields(0)->IsNull() ? QString() : q->Fields(0)->AsString();
}

// The contract leaves in the period: its exit date falls in the period's month.
bool SortDansPeriode(const QString &DateSortie, const QString &Periode)
{
    return !DateSortie.isEmpty() && DateSortie.left(4) == Periode.left(4) &&
           DateSortie.mid(4, 2) == Periode.mid(4, 2);
}

// Whether a payslip row of the contracts (a comma list) is validated in the period.
bool LigneValidee(TQELPaieDatabase &Dossier, const QString &Periode, const QString &Chaine)
{
    return Dossier.NbEnreg(u"select DSB_ID from DONNEES_SUPERVISEUR_BULLETIN where CTT_ID in (%1) and "
                           "DSB_PERIODE = :PERIODE and DSB_DATE_BUL_VALIDATION <> ''"_s.arg(Chaine),
                           {{u"PERIODE"_s, Periode}}) > 0;
}

// Why a contract's payslip of the period does not take the step (Action: "Validation du bulletin"...):
// only the current period's and the next one's move, from the contract state the step starts from
// (Etat, read; Attendu, that of the period).
QString Refus(const QString &Action, const QString &Periode, const QString &Courante, int Etat, int Attendu)
{
    const auto mois = [](const QString &P) { return P.mid(4, 2) + u'/' + P.left(4); };
    if (Courante.isEmpty())
        return u"%1 impossible : la période en cours du dossier est inconnue."_s.arg(Action);
    if (Periode != Courante && Periode != TGestionPeriode::PeriodeSuivante(Courante))
        return u"%1 impossible : seuls les bulletins de la période en cours (%2) et de la suivante le "
               "permettent, pas ceux de %3."_s.arg(Action, mois(Courante), mois(Periode));
    return u"%1 impossible : le contrat est à l'état %2 au lieu de %3 pour la période %4."_s.arg(Action)
        .arg(Etat)
        .arg(Attendu)
        .arg(mois(Periode));
}

qint64 Noeud(const TContexteEditionBulletin &C, const QString &Message)
{
    const qint64 noeud = TGestionEditionBulletin::RecupArbogedIdDocuments(
        C.Modeles.BaseSuperviseur, TEditionBulletin::GetPlanClassCode());
    if (noeud == -1)
        throw Exception(Message);
    return noeud;
}

// A validation lists the documents it filed in the dossier, under a key of its own, before its
// transaction, and that transaction deletes the list: a list left behind names documents whose payslips
// were never written (a session or a program killed inside the transaction). The run holds a named lock
// of the key's name for as long as its list may be deleted, so that a run still going keeps its
// documents; the lock goes with its session.
const QString PrefixeClassementsDus = u"GED_DU_"_s;

// The lock is counted on the base's engine while held: the engine then keeps its session, and raises
// rather than open another one where the session is lost, so that a run never goes on without it.
bool PrendreVerrou(TQELPaieDatabase &Base, const QString &Nom)
{
    if (Texte(Base, u"SELECT GET_LOCK(:NOM, 0)"_s, {{u"NOM"_s, Nom}}) != u"1"_s)
        return false;
    Base.Base()->Moteur()->VerrouSessionPris();
    return true;
}

void RendreVerrou(TQELPaieDatabase &Base, const QString &Nom)
{
    // Counted off whatever the server answers: a session that lost the lock holds nothing more.
    const auto rendu = qScopeGuard([&Base] { Base.Base()->Moteur()->VerrouSessionRendu(); });
    Texte(Base, u"SELECT RELEASE_LOCK(:NOM)"_s, {{u"NOM"_s, Nom}});
}

// One validation's way through the store and the bases. The payslips' documents are filed first, their
// ids written back with the states in one transaction (Enregistrer), then the DSN tracking records are
// asked for (Declarer). Whatever fails leaves the payslips and the DSN tracking rows as they were: a
// failed filing or transaction takes the run's documents out of the store; a failure once the
// transaction is committed puts back the rows read before it (Filtre selects the contracts) and deletes
// the tracking records made since. What cannot be undone is named in the message.
class TValidation
{
public:
    TValidation(const TContexteModeles &C, const QString &Periode, int IdEtablissement, const QString &Filtre)
        : FC(C)
        , FPeriode(Periode)
        , FEtab(IdEtablissement)
        , FFiltre(Filtre)
    {}
    // A run left between its filing and its transaction (the caller raised): its documents go, and so
    // do its list and its lock.
    ~TValidation()
    {
        if (FCle.isEmpty())
            return;
        try {
            Abandonner();
        } catch (...) {
        }
    }
    TValidation(const TValidation &) = delete;
    TValidation &operator=(const TValidation &) = delete;

    std::unique_ptr<TGestionEditionBulletin>
    Classer(const std::function<std::unique_ptr<TGestionEditionBulletin>(TClassementsDifferes *)> &Generer)
    {
        TGestionBulletin::SolderClassementsDus(FC);
        std::unique_ptr<TGestionEditionBulletin> edition;
        try {
            // The run's list is written before its first document is filed, and each document is added
            // as it is filed: a run killed while filing leaves every document it filed listed.
            Devoir();
            FClasses.Classe = [this](const TClassementGED &) { Lister(); };
            edition = Generer(&FClasses);
            // A payslip that could not be produced is not filed: validating it would leave it without
            // its stored document.
            if (edition && !edition->BulletinsNonProduits().isEmpty()) {
                QStringList lignes;
                for (const TBulletinNonProduit &n : edition->BulletinsNonProduits())
                    lignes << u"%1 : %2"_s.arg(n.Salarie, n.Raison);
                throw Exception(u"Validation du bulletin impossible :\r\n"_s + lignes.join(u"\r\n"_s));
            }
        } catch (const std::exception &e) {
            throw Exception(Message(e) + Abandonner());
        }
        FClasses.Classe = nullptr;
        return edition;
    }

    void Enregistrer(const std::function<void()> &Etats)
    {
        TQELPaieDatabase &dossier = *FC.BaseDossier;
        try {
            Lire();
            dossier.EnTransaction([&] {
                if (!FCle.isEmpty())
                    dossier.ExecuterSQL(u"DELETE FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s,
                                        {{u"CLE"_s, FCle}});
                TGestionEditionBulletin::EcrireClassements(FC, FClasses.Liste);
                Etats();
            });
        } catch (const std::exception &e) {
            throw Exception(Message(e) + Abandonner());
        }
        Liberer();
    }

    bool Declarer(const std::function<bool()> &Dsn)
    {
        if (TGestionBulletin::ApresValidationEnregistree)
            TGestionBulletin::ApresValidationEnregistree();
        try {
            return Dsn();
        } catch (const std::exception &e) {
            QString reste;
            try {
                Remettre();
            } catch (const std::exception &r) {
                reste = u"\r\nLa validation n'a pas pu être annulée : "_s + Message(r);
            }
            throw Exception(Message(e) + reste + Retirer());
        }
    }

private:
    static QString Message(const std::exception &e)
    {
        if (const auto *x = dynamic_cast<const Exception *>(&e))
            return x->Message();
        return QString::fromUtf8(e.what());
    }

    // Takes the run's documents out of the store; the text naming those left there.
    QString Retirer()
    {
        const QStringList restes = TGestionEditionBulletin::RetirerClassements(FC, FClasses.Liste);
        FClasses.Liste.clear();
        return restes.isEmpty() ? QString()
                                : u"\r\nCes documents sont restés dans la GED : "_s + restes.join(u", "_s);
    }

    // A failed run: its documents out of the store and, all gone, its list with them (those the store
    // kept stay listed for the next run); the text naming those left there.
    QString Abandonner()
    {
        FClasses.Classe = nullptr;
        const QString restes = Retirer();
        if (restes.isEmpty())
            Acquitter();
        Liberer();
        return restes;
    }

    // The run's list, empty and committed under the run's lock, before its first filing.
    void Devoir()
    {
        TQELPaieDatabase &dossier = *FC.BaseDossier;
        const QString cle = PrefixeClassementsDus + QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!PrendreVerrou(dossier, cle))
            throw Exception(u"Verrou des documents classés indisponible : %1"_s.arg(cle));
        FCle = cle;
        dossier.ExecuterSQL(u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES (:CLE, '')"_s,
                            {{u"CLE"_s, FCle}});
    }

    // A document just filed, added to the run's list (committed at once: no transaction is open while
    // the run files).
    void Lister()
    {
        QStringList ids;
        for (const TClassementGED &c : std::as_const(FClasses.Liste))
            ids << c.DaaId;
        FC.BaseDossier->ExecuterSQL(u"UPDATE PARAM_DOSSIER SET PD_VALEUR = :V WHERE PD_CLE = :CLE"_s,
                                    {{u"V"_s, ids.join(u';')}, {u"CLE"_s, FCle}});
    }

    void Acquitter()
    {
        if (FCle.isEmpty())
            return;
        try {
            FC.BaseDossier->ExecuterSQL(u"DELETE FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s,
                                        {{u"CLE"_s, FCle}});
        } catch (const std::exception &) {
            // Left listed: the next validation finds the documents gone and deletes the list.
        }
    }

    void Liberer()
    {
        if (FCle.isEmpty())
            return;
        try {
            RendreVerrou(*FC.BaseDossier, FCle);
        } catch (const std::exception &) {
            // A lost session has let its lock go.
        }
        FCle.clear();
    }

    void Lire()
    {
        TQELPaieDatabase &dossier = *FC.BaseDossier;
        for (auto q = dossier.CreerQuery(u"select CTT_ID, CTT_I_ETAT from CONTRAT where %1"_s.arg(FFiltre));
             !q->Eof(); q->Next())
            FContrats << qMakePair(q->Fields(0)->AsLargeInt(), q->Fields(1)->AsInteger());
        for (auto q = dossier.CreerQuery(
                 u"select DSB_ID, DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_DIFFUSION from "
                 "DONNEES_SUPERVISEUR_BULLETIN where DSB_PERIODE = :PERIODE and %1"_s.arg(FFiltre),
                 {{u"PERIODE"_s, FPeriode}});
             !q->Eof(); q->Next())
            FLignes << TLigne{q->Fields(0)->AsLargeInt(), q->Fields(1)->AsInteger(),
                              q->Fields(2)->IsNull() ? QVariant() : QVariant(q->Fields(2)->AsString()),
                              q->Fields(3)->IsNull() ? QVariant() : QVariant(q->Fields(3)->AsString())};
        for (const TClassementGED &c : std::as_const(FClasses.Liste))
            if (c.BulId != 0 && !FBulletins.contains(c.BulId)) {
                auto q = dossier.CreerQuery(
                    u"select DAA_ID, BUL_DAA_ID_BUL_CLARIFIE from BULLETIN where BUL_ID = :BUL"_s,
                    {{u"BUL"_s, c.BulId}});
                if (!q->IsEmpty())
                    FBulletins.insert(c.BulId,
                                      qMakePair(q->Fields(0)->AsLargeInt(), q->Fields(1)->AsLargeInt()));
            }
        FDernierDsd = Texte(dossier, u"select COALESCE(MAX(DSD_ID), 0) from DONNEES_SUPERVISEUR_DSN"_s, {})
                          .toLongLong();
    }

    void Remettre()
    {
        TQELPaieDatabase &dossier = *FC.BaseDossier;
        dossier.EnTransaction([&] {
            for (const auto &[ctt, etat] : std::as_const(FContrats))
                dossier.ExecuterSQL(u"update CONTRAT set CTT_I_ETAT = :ETAT where CTT_ID = :CTT"_s,
                                    {{u"ETAT"_s, etat}, {u"CTT"_s, ctt}});
            for (const TLigne &l : std::as_const(FLignes))
                dossier.ExecuterSQL(
                    u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_I_BUL_ETAT = :ETAT, "
                    "DSB_DATE_BUL_VALIDATION = :VALIDATION, DSB_DATE_BUL_DIFFUSION = :DIFFUSION "
                    "where DSB_ID = :DSB"_s,
                    {{u"ETAT"_s, l.Etat},
                     {u"VALIDATION"_s, l.Validation},
                     {u"DIFFUSION"_s, l.Diffusion},
                     {u"DSB"_s, l.Dsb}});
            // The documents leave the store: the payslips point to what they pointed to before.
            for (auto b = FBulletins.cbegin(); b != FBulletins.cend(); ++b)
                dossier.ExecuterSQL(
                    u"update BULLETIN set DAA_ID = :DAA, BUL_DAA_ID_BUL_CLARIFIE = :CLARIFIE "
                    "where BUL_ID = :BUL"_s,
                    {{u"DAA"_s, b.value().first}, {u"CLARIFIE"_s, b.value().second}, {u"BUL"_s, b.key()}});
            dossier.ExecuterSQL(u"delete from DONNEES_SUPERVISEUR_DSN where DSD_ID > :DERNIER and ETAB_ID = "
                                ":ETAB and DSD_PERIODE = :PERIODE"_s,
                                {{u"DERNIER"_s, FDernierDsd}, {u"ETAB"_s, FEtab}, {u"PERIODE"_s, FPeriode}});
        });
    }

    struct TLigne
    {
        qint64 Dsb;
        int Etat;
        QVariant Validation, Diffusion;
    };
    const TContexteModeles &FC;
    QString FPeriode;
    int FEtab;
    QString FFiltre;
    QString FCle; // the key listing the run's documents, while the run holds its lock
    TClassementsDifferes FClasses;
    QList<QPair<qint64, int>> FContrats;
    QList<TLigne> FLignes;
    QHash<qint64, QPair<qint64, qint64>> FBulletins; // BUL_ID: DAA_ID, BUL_DAA_ID_BUL_CLARIFIE
    qint64 FDernierDsd = 0;
};

// The establishment's monthly records of the period not replaced by a later one: state and declaration.
QList<QPair<int, qint64>> DsnMensuellesCourantes(TQELPaieDatabase &Dossier, const QString &Periode,
                                                 int IdEtablissement)
{
    QList<QPair<int, qint64>> etats;
    for (auto q = Dossier.CreerQuery(
             u"select DSD_I_ETAT, DSN_ID from donnees_superviseur_dsn where DSD_PERIODE = :P and ETAB_ID = "
             ":ETAB and CTT_ID = 0 and DSD_NATURE = :NATURE and (DSN_ID = 0 or DSN_ID not in (select "
             "DSN_LIEE_ID from donnees_superviseur_dsn))"_s,
             {{u"P"_s, Periode},
              {u"ETAB"_s, IdEtablissement},
              {u"NATURE"_s, TEntDSD::GetCodeDepuisNature(1)}});
         !q->Eof(); q->Next())
        etats << qMakePair(int(TEntDSD::GetEtatDepuisValeur(q->Fields(0)->AsInteger())),
                           q->Fields(1)->AsLargeInt());
    return etats;
}

// The validation runs behind a wait window, whose thread shows no message: what the user is to read
// joins its report.
void AjouterNote(QString &Note, const QString &Ligne)
{
    if (Ligne.isEmpty() || Note.contains(Ligne))
        return;
    Note += (Note.isEmpty() ? QString() : u"\r\n"_s) + Ligne;
}

bool Acceptee(const QList<QPair<int, qint64>> &Etats)
{
    return std::any_of(Etats.cbegin(), Etats.cend(), [](const auto &e) { return e.first == dsdeAcceptee; });
}

// The establishment's monthly DSN asked for once a validation has validated payslips. A declaration
// built but not generated, or refused, is built again from the payslips now validated (removed, then
// asked for anew); one on its way to the deposit is left as it is, which Note says; an accepted one is
// replaced by an "annule et remplace" only when the user agreed beforehand (Remplacer: the question is
// asked on the interface's thread, before the validation's wait window). CreerDSNMensuelle's answer, or
// true when the declaration is left as it is.
bool DemanderDsnMensuelle(const QString &CodeDossier, int IdEtablissement, const QString &Periode,
                          int IdAdresse, bool DsdBloquer, bool Remplacer, QString &Note)
{
    TQELPaieDatabase &dossier = Dossier(CodeDossier);
    auto etats = DsnMensuellesCourantes(dossier, Periode, IdEtablissement);
    for (const auto &[etat, dsn] : std::as_const(etats))
        if (etat >= dsdeValideeAGenerer && etat <= dsdeEnTraitement) {
            Note = u"La DSN mensuelle de l'établissement est en cours de traitement : elle n'est pas "
                   "recalculée avec les bulletins validés."_s;
            return true;
        }
    if (std::any_of(etats.cbegin(), etats.cend(),
                    [](const auto &e) { return e.second > 0 && e.first != dsdeAcceptee; })) {
        TGestionDSD::SupprimerDernieresDSNs(CodeDossier, Periode, IdAdresse, IdEtablissement, 0, 0, 1);
        etats = DsnMensuellesCourantes(dossier, Periode, IdEtablissement);
    }
    if (Acceptee(etats) && !Remplacer)
        return true;
    QString attente;
    const bool creee = TGestionDSD::CreerDSNMensuelle(CodeDossier, IdEtablissement, Periode, IdAdresse,
                                                      DsdBloquer, false, &attente);
    AjouterNote(Note, attente);
    return creee;
}

} // namespace

QStringList TGestionBulletin::RetirerDocumentsSansBulletin(const TContexteModeles &C)
{
    TQELPaieDatabase &dossier = *C.BaseDossier;
    if (!C.Ged)
        throw Exception(u"La GED n'est pas disponible."_s);
    // A validation under way lists what it files before its payslips point to it: that stays.
    QSet<QString> gardes;
    for (auto q = dossier.CreerQuery(u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE LIKE :P"_s,
                                     {{u"P"_s, PrefixeClassementsDus + u'%'}});
         !q->Eof(); q->Next())
        for (const QString &id : q->Fields(0)->AsString().split(u';', Qt::SkipEmptyParts))
            gardes.insert(id);
    for (auto q = dossier.CreerQuery(u"SELECT DAA_ID, BUL_DAA_ID_BUL_CLARIFIE FROM BULLETIN WHERE "
                                     "COALESCE(DAA_ID, 0) > 0 OR COALESCE(BUL_DAA_ID_BUL_CLARIFIE, 0) > 0"_s);
         !q->Eof(); q->Next())
        for (int i : {0, 1})
            if (!q->Fields(i)->IsNull() && q->Fields(i)->AsLargeInt() > 0)
                gardes.insert(QString::number(q->Fields(i)->AsLargeInt()));
    QStringList retires;
    for (const QString &id : C.Ged->DocumentsBulletins(C.CodeDossier))
        if (!gardes.contains(id))
            retires << id;
    // A summary whose period and establishment cannot be read is left alone.
    for (const IClientGed::TRecapitulatif &r : C.Ged->RecapitulatifsEtab(C.CodeDossier))
        if (!gardes.contains(r.Id) && r.Periode.size() == 6 && r.Etab > 0 &&
            !(PossedeEnregValider(dossier, r.Periode, int(r.Etab)) &&
              EstEtabValide(dossier, r.Periode, int(r.Etab))))
            retires << r.Id;
    QStringList laisses;
    for (const QString &id : std::as_const(retires))
        try {
            C.Ged->SupprimerDocument(C.CodeDossier, id);
        } catch (const std::exception &) {
            laisses << id;
        }
    return laisses;
}

int TGestionBulletin::SolderClassementsDus(const TContexteModeles &C)
{
    TQELPaieDatabase &dossier = *C.BaseDossier;
    QList<QPair<QString, QString>> listes;
    for (auto q = dossier.CreerQuery(u"SELECT PD_CLE, PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE LIKE :P"_s,
                                     {{u"P"_s, PrefixeClassementsDus + u'%'}});
         !q->Eof(); q->Next())
        listes << qMakePair(q->Fields(0)->AsString(), q->Fields(1)->AsString());
    int retires = 0;
    for (const auto &liste : std::as_const(listes)) {
        const QString &cle = liste.first;
        // Held: the run that wrote the list is still going.
        if (!PrendreVerrou(dossier, cle))
            continue;
        const auto rendre = qScopeGuard([&] {
            try {
                RendreVerrou(dossier, cle);
            } catch (const std::exception &) {
            }
        });
        QStringList restes;
        for (const QString &id : liste.second.split(u';', Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 n = id.toLongLong(&ok);
            // Only the ids this program wrote, and only those no payslip came to point to.
            if (!ok ||
                Texte(dossier,
                      u"SELECT COUNT(*) FROM BULLETIN WHERE DAA_ID = :ID OR BUL_DAA_ID_BUL_CLARIFIE = :ID2"_s,
                      {{u"ID"_s, n}, {u"ID2"_s, n}})
                        .toInt() != 0)
                continue;
            try {
                if (!C.Ged)
                    throw Exception(u"la GED n'est pas disponible"_s);
                C.Ged->SupprimerDocument(C.CodeDossier, id);
                ++retires;
            } catch (const std::exception &) {
                restes << id;
            }
        }
        if (restes.isEmpty())
            dossier.ExecuterSQL(u"DELETE FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s, {{u"CLE"_s, cle}});
        else
            dossier.ExecuterSQL(u"UPDATE PARAM_DOSSIER SET PD_VALEUR = :V WHERE PD_CLE = :CLE"_s,
                                {{u"V"_s, restes.join(u';')}, {u"CLE"_s, cle}});
    }
    return retires;
}

QString TGestionBulletin::ListeChaine(const QString &CodeDossier, const QString &IdContrat)
{
    QStringList ids;
    for (const QString &id : TGestionDSD::RecupererChaineContrats(CodeDossier, IdContrat)) {
        bool ok = false;
        const qint64 n = id.trimmed().toLongLong(&ok);
        if (!ok)
            throw Exception(u"Identifiant de contrat invalide : \"%1\""_s.arg(id));
        ids << QString::number(n);
    }
    // A contract without chain still names itself; the list is never empty, so "in ()" never runs.
    if (ids.isEmpty())
        for (const QString &id : IdContrat.split(u','))
            ids << QString::number(id.trimmed().toLongLong());
    return ids.join(u',');
}

QString TGestionBulletin::ValiderContrat(const TContexteEditionBulletin &C, int IdAdresse,
                                         int IdEtablissement, int IdContrat, const QString &Periode,
                                         bool DsdBloquer, bool RemplacerDsnAcceptee)
{
    QString note;
    const QString &code = C.Modeles.CodeDossier;
    TQELPaieDatabase &dossier = *C.Modeles.BaseDossier;
    Noeud(C, u"Validation du bulletin impossible: Veuillez paramétrer un plan de classement GED."_s);
    const QString chaine = ListeChaine(code, QString::number(IdContrat));
    auto reference =
        dossier.CreerQuery(u"select CTT_I_ETAT, CTT_MODALITE_FIN, CTT_NATURE_CONTRAT, CTT_MOTIF_FIN, "
                           "CTT_MOTIF_EXCLUSION_DSN from CONTRAT where CTT_ID in (%1) ;"_s.arg(chaine));
    const int etat = reference->IsEmpty() ? -1 : reference->FieldByName(u"CTT_I_ETAT"_s)->AsInteger();
    const auto champ = [&](const QString &Nom) {
        return reference->IsEmpty() ? QString() : reference->FieldByName(Nom)->AsString();
    };
    const QString courante = TGestionAD::PeriodeEnCoursDossier(qint64(IdAdresse));
    const bool permise =
        !courante.isEmpty() &&
        ((Periode == courante && etat == EtatCalculeCourant) ||
         (Periode == TGestionPeriode::PeriodeSuivante(courante) && etat == EtatCalculeSuivant));
    if (permise) {
        // The statements of a transaction reach the server together at its end: what the establishment
        // check reads is the state the validation date leaves, every row of the chain then validated. Read
        // before the documents are filed: a read failing between the filing and the transaction would
        // leave the documents in the store.
        const bool etablissementValide = EstEtabValide(dossier, Periode, IdEtablissement, chaine);
        const QString sortie = Texte(dossier, u"select CTT_DATE_SORTIE from CONTRAT where CTT_ID = :CTT;"_s,
                                     {{u"CTT"_s, IdContrat}});
        TValidation validation(C.Modeles, Periode, IdEtablissement, u"CTT_ID in (%1)"_s.arg(chaine));
        auto edition = validation.Classer([&](TClassementsDifferes *Differes) {
            return TGestionEditionBulletin::GenererBulletins(C, IdAdresse, IdEtablissement, Periode,
                                                             IdContrat, 0, true, Differes);
        });
        if (!edition)
            throw Exception(u"Validation du bulletin impossible : le bulletin n'a pas pu être produit."_s);
        const QString jour = Aujourdhui();
        validation.Enregistrer([&] {
            dossier.ExecuterSQL(
                u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_DATE_BUL_VALIDATION = :JOUR where "
                "((CTT_ID in (%1)) AND (DSB_PERIODE = :PERIODE))%2;"_s.arg(chaine, FiltreValidation(false)),
                {{u"JOUR"_s, jour}, {u"PERIODE"_s, Periode.left(6)}});
            dossier.ExecuterSQL(
                u"update CONTRAT set CTT_I_ETAT = CTT_I_ETAT + %1 where CTT_ID in ( %2);"_s.arg(PasValidation)
                    .arg(chaine));
            dossier.ExecuterSQL(
                u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = :ETAT WHERE CTT_ID in (%1) "
                "AND DSB_PERIODE = :PERIODE"_s.arg(chaine),
                {{u"ETAT"_s, EtatBulletinValide}, {u"PERIODE"_s, Periode}});
        });
        validation.Declarer([&] {
            if (etablissementValide)
                DemanderDsnMensuelle(code, IdEtablissement, Periode, IdAdresse, DsdBloquer,
                                     RemplacerDsnAcceptee, note);
            if (SortDansPeriode(sortie, Periode) &&
                TGestionDSD::VerifierFCTUEnAuto(champ(u"CTT_MODALITE_FIN"_s), champ(u"CTT_NATURE_CONTRAT"_s),
                                                champ(u"CTT_MOTIF_FIN"_s),
                                                champ(u"CTT_MOTIF_EXCLUSION_DSN"_s)))
                TGestionDSD::CreerDSNFinContrat(code, IdEtablissement, IdContrat, Periode, IdAdresse,
                                                dsdtNormale);
            return true;
        });
    } else if (LigneValidee(dossier, Periode, chaine)) {
        // Validated already: a validation stopped before its DSN tracking records is completed.
        CompleterSuivisDsn(code, IdAdresse, Periode, IdEtablissement, &note);
    } else {
        throw Exception(Refus(u"Validation du bulletin"_s, Periode, courante, etat,
                              Periode == courante ? EtatCalculeCourant : EtatCalculeSuivant));
    }
    ClasserBulletinsEtab(C, Periode, IdEtablissement, nullptr, IdAdresse);
    return note;
}

bool TGestionBulletin::ConfirmerRemplacementDsn(TQELPaieDatabase &Dossier, const QString &CodeDossier,
                                                const QString &Periode, int IdEtablissement, int IdContrat)
{
    if (!Acceptee(DsnMensuellesCourantes(Dossier, Periode, IdEtablissement)))
        return false;
    // A contract's validation asks for the monthly DSN only when it completes the establishment.
    if (IdContrat > 0 && !EstEtabValide(Dossier, Periode, IdEtablissement,
                                        ListeChaine(CodeDossier, QString::number(IdContrat))))
        return false;
    // A replacement made by mistake blocks the month until deleted by hand: Enter answers No.
    return Hooks::QuestionPrudente(
               u"La DSN mensuelle étant acceptée, une annule et remplace va être créée\r\n"
               "Confirmez-vous le calcul de la DSN mensuelle ?"_s,
               mtConfirmation, {mbYes, mbNo}, mrNo) == mrYes;
}

int TGestionBulletin::CompleterSuivisDsn(const QString &CodeDossier, int IdAdresse, const QString &Periode,
                                         int IdEtablissement, QString *Note)
{
    TGestionPeriode::VerifierPeriode(Periode);
    TQELPaieDatabase &dossier = Dossier(CodeDossier);
    struct TValide
    {
        qint64 Etab, Ctt;
        QString Sortie, Modalite, Nature, Motif, Exclusion;
    };
    QList<TValide> valides;
    QList<qint64> etabs;
    TValeursSQL valeurs{{u"PERIODE"_s, Periode}, {u"ETAT"_s, EtatBulletinValide}};
    if (IdEtablissement > 0)
        valeurs.append({u"ETAB"_s, IdEtablissement});
    for (auto q = dossier.CreerQuery(
             u"select c.ETAB_ID, c.CTT_ID, c.CTT_DATE_SORTIE, c.CTT_MODALITE_FIN, c.CTT_NATURE_CONTRAT, "
             "c.CTT_MOTIF_FIN, c.CTT_MOTIF_EXCLUSION_DSN from DONNEES_SUPERVISEUR_BULLETIN d join CONTRAT c "
             "on "
             "c.CTT_ID = d.CTT_ID where d.DSB_PERIODE = :PERIODE and d.DSB_I_BUL_ETAT = :ETAT and "
             "d.DSB_DATE_BUL_VALIDATION <> ''%1 order by c.ETAB_ID, c.CTT_ID"_s.arg(
                 IdEtablissement > 0 ? u" and c.ETAB_ID = :ETAB"_s : QString()),
             valeurs);
         !q->Eof(); q->Next()) {
        const auto texte = [&](int Colonne) { return q->Fields(Colonne)->AsString(); };
        valides << TValide{q->Fields(0)->AsLargeInt(),
                           q->Fields(1)->AsLargeInt(),
                           texte(2),
                           texte(3),
                           texte(4),
                           texte(5),
                           texte(6)};
        if (!etabs.contains(valides.last().Etab))
            etabs << valides.last().Etab;
    }
    const auto existe = [&](qint64 Etab, qint64 Ctt, TDsdNature Nature) {
        return dossier.NbEnreg(
                   u"select DSD_ID from DONNEES_SUPERVISEUR_DSN where ETAB_ID = :ETAB and CTT_ID = "
                   ":CTT and DSD_PERIODE = :PERIODE and DSD_NATURE = :NATURE"_s,
                   {{u"ETAB"_s, Etab},
                    {u"CTT"_s, Ctt},
                    {u"PERIODE"_s, Periode},
                    {u"NATURE"_s, TEntDSD::GetCodeDepuisNature(Nature)}}) > 0;
    };
    int demandes = 0;
    for (const TValide &v : std::as_const(valides))
        if (SortDansPeriode(v.Sortie, Periode) &&
            TGestionDSD::VerifierFCTUEnAuto(v.Modalite, v.Nature, v.Motif, v.Exclusion) &&
            !existe(v.Etab, v.Ctt, 7)) {
            TGestionDSD::CreerDSNFinContrat(CodeDossier, v.Etab, v.Ctt, Periode, IdAdresse, dsdtNormale);
            ++demandes;
        }
    for (const qint64 etab : std::as_const(etabs))
        if (EstEtabValide(dossier, Periode, int(etab)) && !existe(etab, 0, 1)) {
            const bool bloquer = TGestionEditionBulletin::BloquerDSNEtab(
                &dossier, GetServeurQELPaie()->BaseCSuperviseur(), Periode, IdAdresse, int(etab));
            QString attente;
            TGestionDSD::CreerDSNMensuelle(CodeDossier, etab, Periode, IdAdresse, bloquer, false,
                                           Note ? &attente : nullptr);
            if (Note)
                AjouterNote(*Note, attente);
            ++demandes;
        }
    return demandes;
}

void TGestionBulletin::ClasserBulletinsEtab(const TContexteEditionBulletin &C, const QString &Periode,
                                            int IdEtablissement, TGestionEditionBulletin *Edition,
                                            int IdAdresse)
{
    TQELPaieDatabase &dossier = *C.Modeles.BaseDossier;
    // Nothing to sum up while a payslip is left to validate, nor when no payslip was validated at all.
    if (!EstEtabValide(dossier, Periode, IdEtablissement) ||
        !PossedeEnregValider(dossier, Periode, IdEtablissement))
        return;
    const QString affichage = Periode.mid(4, 2) + u'/' + Periode.left(4);
    const QString matricule =
        Texte(dossier, u"select ETAB_MATRICULE from etablissement where (ETAB_ID = :ETAB);"_s,
              {{u"ETAB"_s, IdEtablissement}});
    std::unique_ptr<TGestionEditionBulletin> propre;
    if (!Edition) {
        propre =
            TGestionEditionBulletin::GenererBulletins(C, IdAdresse, IdEtablissement, Periode, 0, 0, false);
        Edition = propre.get();
    }
    const qint64 noeud =
        Noeud(C, u"Diffusion des bulletins impossible: Veuillez paramétrer un plan de classement GED."_s);
    if (!C.Modeles.Ged)
        throw Exception(u"Diffusion des bulletins impossible: la GED n'est pas disponible."_s);
    const QString fichier =
        QDir(PrivateTemp::Folder())
            .filePath(u"etab-%1.pdf"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    Edition->ImprimerUnPDF(fichier);
    try {
        C.Modeles.Ged->FichierDansGED(
            C.Modeles.CodeDossier, fichier, QString::number(noeud),
            u"%1 (%2) - Bulletins établissement.pdf"_s.arg(matricule, affichage), u"PAIE"_s, Periode.left(6),
            u"ETAB=%1;TYPEDOC=BULLETINS ETAB;PERIODE=%2;"_s.arg(IdEtablissement).arg(affichage));
    } catch (...) {
        QFile::remove(fichier);
        throw;
    }
    QFile::remove(fichier);
}

QString TGestionBulletin::ValiderEtab(const TContexteEditionBulletin &C, const QString &Periode,
                                      int IdEtablissement, int IdAdresse, bool DsdBloquer,
                                      bool RemplacerDsnAcceptee)
{
    const QString &code = C.Modeles.CodeDossier;
    TQELPaieDatabase &dossier = *C.Modeles.BaseDossier;
    Noeud(C, u"Validation des bulletins impossible: Veuillez paramétrer un plan de classement GED."_s);
    struct TSortant
    {
        qint64 Ctt;
        QString Modalite, Nature, Motif, Exclusion;
    };
    QList<TSortant> sortants;
    const TValeursSQL valeurs{{u"ETAB"_s, IdEtablissement}, {u"PERIODE"_s, Periode}};
    // The calculated payslips not validated yet: those whose contract is not where a validation starts
    // from (a payslip of another period, or its contract to calculate or at entry) are left out of the
    // run, documents included, and named with the reason once it is done.
    const QString courante = TGestionAD::PeriodeEnCoursDossier(qint64(IdAdresse));
    const bool periodePermise =
        !courante.isEmpty() && (Periode == courante || Periode == TGestionPeriode::PeriodeSuivante(courante));
    // A contract's state tells which period its payslip in progress belongs to: the current period's
    // payslip is validated from 40, the next period's from 140. A contract at the other state has its
    // payslip of the other month in progress, which this run does not validate.
    const int attendu = Periode == courante ? EtatCalculeCourant : EtatCalculeSuivant;
    QList<qint64> exclus;
    QStringList valides;
    QStringList refus;
    for (auto q = dossier.CreerQuery(
             u"select c.CTT_ID, c.CTT_I_ETAT, s.SAL_MATRICULE, s.SAL_NOM_NAISSANCE, s.SAL_PRENOM from "
             "DONNEES_SUPERVISEUR_BULLETIN d join CONTRAT c on c.CTT_ID = d.CTT_ID left join SALARIE s on "
             "s.SAL_ID = c.SAL_ID where d.DSB_PERIODE = :PERIODE and d.BUL_ID <> 0 and c.ETAB_ID = :ETAB%1 "
             "order by s.SAL_MATRICULE, c.CTT_ID"_s.arg(FiltreValidation(false)),
             valeurs);
         !q->Eof(); q->Next()) {
        const int etat = q->Fields(1)->AsInteger();
        if (periodePermise && etat == attendu) {
            valides << QString::number(q->Fields(0)->AsLargeInt());
            continue;
        }
        exclus << q->Fields(0)->AsLargeInt();
        const QString salarie =
            QStringList{q->Fields(2)->AsString(), q->Fields(3)->AsString(), q->Fields(4)->AsString()}
                .join(u' ')
                .simplified();
        refus << salarie + u" : "_s + Refus(u"Validation du bulletin"_s, Periode, courante, etat, attendu);
    }
    QString note;
    const auto compteRendu = [&] {
        QStringList lignes;
        if (!refus.isEmpty())
            lignes << u"%1 bulletin(s) de l'établissement non validé(s) :"_s.arg(refus.size()) << refus;
        if (!note.isEmpty())
            lignes << note;
        return lignes.join(u"\r\n"_s);
    };
    if (valides.isEmpty()) {
        // Nothing left to validate: a validation stopped before its DSN tracking records is completed,
        // and no document is filed again.
        CompleterSuivisDsn(code, IdAdresse, Periode, IdEtablissement, &note);
        return compteRendu();
    }
    QString sauf;
    if (!exclus.isEmpty()) {
        QStringList ids;
        for (const qint64 id : std::as_const(exclus))
            ids << QString::number(id);
        sauf = u" and CTT_ID not in (%1)"_s.arg(ids.join(u','));
    }
    // Read before the documents are made: whether the establishment had validated payslips already.
    const int dejaValides =
        Texte(
            *C.Modeles.BaseSuperviseur,
            u"SELECT AD_NB_BUL_VALIDER FROM AVANCEMENT_DOSSIER WHERE (ADR_ID = :ADR) AND (AD_PERIODE = :PERIODE)"_s,
            {{u"ADR"_s, IdAdresse}, {u"PERIODE"_s, Periode}})
            .toInt();
    TValidation validation(
        C.Modeles, Periode, IdEtablissement,
        u"CTT_ID in (select CTT_ID from CONTRAT where ETAB_ID = %1)"_s.arg(IdEtablissement));
    // The documents are filed first and written back with the states, in one transaction: a filing or a
    // transaction that fails leaves every payslip as it was and the store without the run's documents.
    auto edition = validation.Classer([&](TClassementsDifferes *Differes) {
        return TGestionEditionBulletin::GenererBulletins(C, IdAdresse, IdEtablissement, Periode, 0, 0, true,
                                                         Differes, exclus);
    });
    // Only the contracts whose payslip of the period this run validates move: another contract of the
    // establishment may have its payslip of the other month in progress (calculated for the next month,
    // or not yet validated for the current one), which keeps its state. The ids were read from the base.
    const QString parmi = u" and CTT_ID in (%1)"_s.arg(valides.join(u','));
    validation.Enregistrer([&] {
        // The payslip rows first: the contracts are chosen by their state, which the next statement raises.
        dossier.ExecuterSQL(
            u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_I_BUL_ETAT = %1, DSB_DATE_BUL_VALIDATION = :JOUR "
            "where (DSB_PERIODE = :PERIODE) and (BUL_ID <> 0) and (CTT_ID in (select CTT_ID from CONTRAT "
            "where ETAB_ID = :ETAB and CTT_I_ETAT = %2%4))%3;"_s.arg(EtatBulletinValide)
                .arg(attendu)
                .arg(FiltreValidation(false), parmi),
            {{u"JOUR"_s, Aujourdhui()}, {u"PERIODE"_s, Periode}, {u"ETAB"_s, IdEtablissement}});
        dossier.ExecuterSQL(
            u"update CONTRAT set CTT_I_ETAT = CTT_I_ETAT + %1 where ETAB_ID = :ETAB and CTT_I_ETAT = %2%3;"_s
                .arg(PasValidation)
                .arg(attendu)
                .arg(parmi),
            {{u"ETAB"_s, IdEtablissement}});
        auto q = dossier.CreerQuery(
            u"select CTT_ID, CTT_DATE_SORTIE, CTT_MODALITE_FIN, CTT_NATURE_CONTRAT, CTT_MOTIF_FIN, "
            "CTT_MOTIF_EXCLUSION_DSN from DONNEES_SUPERVISEUR_BULLETIN natural join CONTRAT where "
            "DSB_PERIODE = "
            ":PERIODE and ETAB_ID = :ETAB%1;"_s.arg(sauf),
            valeurs);
        for (; !q->Eof(); q->Next())
            if (SortDansPeriode(q->FieldByName(u"CTT_DATE_SORTIE"_s)->AsString(), Periode))
                sortants << TSortant{q->FieldByName(u"CTT_ID"_s)->AsLargeInt(),
                                     q->FieldByName(u"CTT_MODALITE_FIN"_s)->AsString(),
                                     q->FieldByName(u"CTT_NATURE_CONTRAT"_s)->AsString(),
                                     q->FieldByName(u"CTT_MOTIF_FIN"_s)->AsString(),
                                     q->FieldByName(u"CTT_MOTIF_EXCLUSION_DSN"_s)->AsString()};
    });
    const bool mensuelle = validation.Declarer([&] {
        for (const TSortant &s : sortants)
            if (!TGestionDSD::GetEntDerniereDSN(code, IdEtablissement, s.Ctt, 0, Periode, 7, dsdcTotale) &&
                TGestionDSD::VerifierFCTUEnAuto(s.Modalite, s.Nature, s.Motif, s.Exclusion))
                TGestionDSD::CreerDSNFinContrat(code, IdEtablissement, s.Ctt, Periode, IdAdresse,
                                                dsdtNormale);
        return DemanderDsnMensuelle(code, IdEtablissement, Periode, IdAdresse, DsdBloquer,
                                    RemplacerDsnAcceptee, note);
    });
    if (mensuelle)
        ClasserBulletinsEtab(C, Periode, IdEtablissement, dejaValides == 0 ? edition.get() : nullptr,
                             IdAdresse);
    return compteRendu();
}

QStringList TGestionBulletin::ReclasserDocumentsManquants(const TContexteEditionBulletin &C, int IdAdresse)
{
    const TContexteModeles &m = C.Modeles;
    TQELPaieDatabase &dossier = *m.BaseDossier;
    if (!m.Ged)
        throw Exception(u"La GED n'est pas disponible."_s);
    const QStringList laisses = RetirerDocumentsSansBulletin(m);
    struct TBulletinValide
    {
        qint64 Ctt;
        QStringList Documents; // the ids the payslip points to
        QString Salarie;
    };
    // Validated payslips by period and establishment, those whose documents are missing apart.
    QMap<QPair<QString, qint64>, QList<TBulletinValide>> manquants;
    QList<QPair<QString, qint64>> etablissements;
    for (auto q = dossier.CreerQuery(
             u"select d.DSB_PERIODE, c.ETAB_ID, c.CTT_ID, b.DAA_ID, b.BUL_DAA_ID_BUL_CLARIFIE, "
             u"s.SAL_MATRICULE, "
             "s.SAL_NOM_NAISSANCE, s.SAL_PRENOM from DONNEES_SUPERVISEUR_BULLETIN d join CONTRAT c on "
             "c.CTT_ID "
             "= d.CTT_ID join BULLETIN b on b.BUL_ID = d.BUL_ID left join SALARIE s on s.SAL_ID = c.SAL_ID "
             "where d.DSB_I_BUL_ETAT = :ETAT and d.DSB_DATE_BUL_VALIDATION <> '' and d.BUL_ID <> 0 order by "
             "d.DSB_PERIODE, c.ETAB_ID, s.SAL_MATRICULE, c.CTT_ID"_s,
             {{u"ETAT"_s, EtatBulletinValide}});
         !q->Eof(); q->Next()) {
        const QPair<QString, qint64> cle{q->Fields(0)->AsString(), q->Fields(1)->AsLargeInt()};
        TBulletinValide b{
            q->Fields(2)->AsLargeInt(),
            {},
            QStringList{q->Fields(5)->AsString(), q->Fields(6)->AsString(), q->Fields(7)->AsString()}
                .join(u' ')
                .simplified()};
        for (int i : {3, 4})
            if (!q->Fields(i)->IsNull() && q->Fields(i)->AsLargeInt() > 0)
                b.Documents << QString::number(q->Fields(i)->AsLargeInt());
        // A payslip that was never filed (validated before the store kept its documents) has none to
        // get back.
        if (b.Documents.isEmpty())
            continue;
        if (!etablissements.contains(cle))
            etablissements << cle;
        if (!std::all_of(b.Documents.cbegin(), b.Documents.cend(),
                         [&](const QString &Id) { return m.Ged->DocumentPresent(m.CodeDossier, Id); }))
            manquants[cle] << b;
    }
    const auto mois = [](const QString &P) { return P.mid(4, 2) + u'/' + P.left(4); };
    QStringList restes;
    for (auto g = manquants.cbegin(); g != manquants.cend(); ++g) {
        const QString &periode = g.key().first;
        const qint64 etab = g.key().second;
        QList<qint64> contrats;
        for (const TBulletinValide &b : g.value())
            if (!contrats.contains(b.Ctt))
                contrats << b.Ctt;
        // The establishment's other contracts are left out of the run.
        QList<qint64> sauf;
        QStringList ids;
        for (auto q = dossier.CreerQuery(u"select CTT_ID from CONTRAT where ETAB_ID = :ETAB"_s,
                                         {{u"ETAB"_s, etab}});
             !q->Eof(); q->Next())
            if (!contrats.contains(q->Fields(0)->AsLargeInt()))
                sauf << q->Fields(0)->AsLargeInt();
        for (const qint64 ctt : std::as_const(contrats))
            ids << QString::number(ctt);
        try {
            TValidation reclassement(m, periode, int(etab), u"CTT_ID in (%1)"_s.arg(ids.join(u',')));
            reclassement.Classer([&](TClassementsDifferes *Differes) {
                return TGestionEditionBulletin::GenererBulletins(C, IdAdresse, int(etab), periode, 0, 0, true,
                                                                 Differes, sauf, true);
            });
            // The documents are written back as a validation writes them; the states stay as they are.
            reclassement.Enregistrer([] {});
        } catch (const std::exception &e) {
            const auto *x = dynamic_cast<const Exception *>(&e);
            const QString raison = x ? x->Message() : QString::fromUtf8(e.what());
            for (const TBulletinValide &b : g.value())
                restes << u"%1 (%2) : %3"_s.arg(b.Salarie, mois(periode), raison);
            continue;
        }
        // What the payslips pointed to before is left over now (a row without its file, or the other
        // document of a payslip that had lost one): it goes, where the store still holds it.
        for (const TBulletinValide &b : g.value())
            for (const QString &id : b.Documents)
                try {
                    m.Ged->SupprimerDocument(m.CodeDossier, id);
                } catch (const std::exception &) {
                }
    }
    for (const auto &[periode, etab] : std::as_const(etablissements)) {
        if (!EstEtabValide(dossier, periode, int(etab)))
            continue;
        const QStringList recapitulatifs = m.Ged->BulletinsEtab(m.CodeDossier, periode, etab);
        if (std::any_of(recapitulatifs.cbegin(), recapitulatifs.cend(),
                        [&](const QString &Id) { return m.Ged->DocumentPresent(m.CodeDossier, Id); }))
            continue;
        try {
            // Rows whose file is gone are replaced.
            for (const QString &id : recapitulatifs)
                try {
                    m.Ged->SupprimerDocument(m.CodeDossier, id);
                } catch (const std::exception &) {
                }
            ClasserBulletinsEtab(C, periode, int(etab), nullptr, IdAdresse);
        } catch (const std::exception &e) {
            const auto *x = dynamic_cast<const Exception *>(&e);
            restes << u"Bulletins de l'établissement %1 (%2) : %3"_s.arg(
                Texte(dossier, u"select ETAB_MATRICULE from ETABLISSEMENT where ETAB_ID = :ETAB"_s,
                      {{u"ETAB"_s, etab}}),
                mois(periode), x ? x->Message() : QString::fromUtf8(e.what()));
        }
    }
    // Still owed: the store is asked again at the dossier's next opening.
    if (!laisses.isEmpty())
        throw Exception(u"Ces documents de bulletins que le dossier n'a plus sont restés dans la GED : "_s +
                        laisses.join(u", "_s));
    return restes;
}

void TGestionBulletin::BulletinVu(const QString &CodeDossier, const QString &Periode, int IdContrat)
{
    Dossier(CodeDossier)
        .ExecuterSQL(
            u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_B_BUL_VU = 1 where DSB_PERIODE = :PERIODE and CTT_ID in ( %1);"_s
                .arg(ListeChaine(CodeDossier, QString::number(IdContrat))),
            {{u"PERIODE"_s, Periode}});
}

void TGestionBulletin::BulletinNonVu(const QString &CodeDossier, const QString &Periode,
                                     const QString &IdContrat)
{
    Dossier(CodeDossier)
        .ExecuterSQL(
            u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_B_BUL_VU = 0 WHERE DSB_PERIODE = :PERIODE and CTT_ID IN (%1)"_s
                .arg(ListeChaine(CodeDossier, IdContrat)),
            {{u"PERIODE"_s, Periode}});
}

void TGestionBulletin::BulletinEtabVu(const QString &CodeDossier, const QString &Periode, int IdEtablissement)
{
    Dossier(CodeDossier)
        .ExecuterSQL(u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_B_BUL_VU = 1 where DSB_PERIODE = :PERIODE "
                     u"and CTT_ID IN "
                     "(select CTT_ID from CONTRAT where ETAB_ID = :ETAB) and BUL_ID > 0;"_s,
                     {{u"PERIODE"_s, Periode}, {u"ETAB"_s, IdEtablissement}});
}

void TGestionBulletin::BulletinEtabNonVu(const QString &CodeDossier, const QString &Periode,
                                         int IdEtablissement)
{
    Dossier(CodeDossier)
        .ExecuterSQL(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_B_BUL_VU = 0 WHERE DSB_PERIODE = :PERIODE "
                     u"AND CTT_ID IN "
                     "(SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = :ETAB)"_s,
                     {{u"PERIODE"_s, Periode}, {u"ETAB"_s, IdEtablissement}});
}

void TGestionBulletin::Diffuser(const TContexteModeles &C, int IdBulletin, bool VerifValidation,
                                bool bulDetaille)
{
    Diffuser(C, IdBulletin, VerifValidation, bulDetaille, nullptr);
}

void TGestionBulletin::Diffuser(const TContexteModeles &C, int IdBulletin, bool VerifValidation,
                                bool bulDetaille, const QString *DaaId)
{
    TQELPaieDatabase &dossier = *C.BaseDossier;
    dossier.ExecuterSQL(
        u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_DATE_BUL_DIFFUSION = :JOUR where (BUL_ID = "
        ":BUL)%1;"_s.arg(FiltreValidation(VerifValidation)),
        {{u"JOUR"_s, Aujourdhui()}, {u"BUL"_s, IdBulletin}});
    // The simplified payslip's stored document is in DAA_ID, the detailed one's in BUL_DAA_ID_BUL_CLARIFIE.
    const QString colonne = bulDetaille ? u"DAA_ID"_s : u"BUL_DAA_ID_BUL_CLARIFIE"_s;
    const QString id = DaaId
                           ? *DaaId
                           : Texte(dossier, u"select %1 from BULLETIN where (BUL_ID = :BUL);"_s.arg(colonne),
                                   {{u"BUL"_s, IdBulletin}});
    // A payslip without stored document has nothing to make distributable.
    if (id.isEmpty() || id == u"0"_s)
        return;
    if (!C.Ged)
        throw Exception(u"Diffusion du bulletin impossible: la GED n'est pas disponible."_s);
    C.Ged->ModifierDiffusibiliteDocument(C.CodeDossier, id, true);
}

void TGestionBulletin::VirerListe(const QString &CodeDossier, const QList<int> &ListeSal)
{
    // The 0 closes the list: an empty list selects no row.
    QString liste;
    for (int id : ListeSal)
        liste += QString::number(id) + u',';
    Dossier(CodeDossier)
        .ExecuterSQL(
            u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_DATE_BUL_VIREMENT = :JOUR where DSB_ID in ("_s +
                liste + u"0);"_s,
            {{u"JOUR"_s, Aujourdhui()}});
}

bool TGestionBulletin::EstContratValide(const QString &CodeDossier, int IdContrat)
{
    const QString etat = Texte(Dossier(CodeDossier), u"select CTT_I_ETAT from contrat where CTT_ID = :CTT"_s,
                               {{u"CTT"_s, IdContrat}});
    return !etat.isEmpty() && etat.toInt() != 0;
}

bool TGestionBulletin::EstEtabValide(const QString &CodeDossier, const QString &Periode, int IdEtablissement)
{
    return EstEtabValide(Dossier(CodeDossier), Periode, IdEtablissement);
}

bool TGestionBulletin::EstEtabValide(TQELPaieDatabase &Base, const QString &Periode, int IdEtablissement,
                                     const QString &SaufContrats)
{
    const QString sauf = SaufContrats.isEmpty() ? QString() : u" and CTT_ID not in (%1)"_s.arg(SaufContrats);
    return Base.NbEnreg(
               u"select DSB_ID from DONNEES_SUPERVISEUR_BULLETIN where CTT_ID in (select CTT_ID from "
               "CONTRAT where ETAB_ID = :ETAB) and DSB_PERIODE = :PERIODE and (DSB_DATE_BUL_VALIDATION = '' "
               "or (DSB_DATE_BUL_VALIDATION is null))%1;"_s.arg(sauf),
               {{u"ETAB"_s, IdEtablissement}, {u"PERIODE"_s, Periode}}) == 0;
}

bool TGestionBulletin::PossedeEnregValider(const QString &CodeDossier, const QString &Periode,
                                           int IdEtablissement)
{
    return PossedeEnregValider(Dossier(CodeDossier), Periode, IdEtablissement);
}

bool TGestionBulletin::PossedeEnregValider(TQELPaieDatabase &Base, const QString &Periode,
                                           int IdEtablissement)
{
    return Base.NbEnreg(
               u"select DSB_ID from DONNEES_SUPERVISEUR_BULLETIN where CTT_ID in(select CTT_ID from "
               "CONTRAT where ETAB_ID = :ETAB) and DSB_PERIODE = :PERIODE and DSB_DATE_BUL_VALIDATION <> '';"_s,
               {{u"ETAB"_s, IdEtablissement}, {u"PERIODE"_s, Periode}}) > 0;
}

int TGestionBulletin::VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString &PeriodeSuivante)
{
    return Texte(*GetServeurQELPaie()->BaseCSuperviseur(),
                 u"SELECT COUNT(*) as NB_LIGNE FROM AVANCEMENT_DOSSIER WHERE (ADR_ID = :ADR) AND "
                 "(AD_NB_BUL_CALCULER > 0) AND (AD_PERIODE = :PERIODE)"_s,
                 {{u"ADR"_s, IdAdresse}, {u"PERIODE"_s, PeriodeSuivante}})
        .toInt();
}

// --- the ways back ----------------------------------------------------------------------------------

namespace {

constexpr int EtatACalculer = 0;
constexpr int EtatBulletinCalcule = 4;
constexpr int EtatValideCourant = 100;
constexpr int EtatValideSuivant = 200;

// One id or a comma list, each id checked as a number: the text goes into IN ( ) lists.
QString ListeIds(const QString &Liste)
{
    QStringList ids;
    for (const QString &id : Liste.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = id.trimmed().toLongLong(&ok);
        if (!ok)
            throw Exception(u"Identifiant de contrat invalide : \"%1\""_s.arg(id));
        ids << QString::number(n);
    }
    return ids.join(u',');
}

// The contracts of the establishment whose payslip row of the period is in the state, as a comma list.
QString ContratsEtab(TQELPaieDatabase &Dossier, int Etat, const QString &Periode, int IdEtablissement)
{
    std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(
        Dossier.Base(),
        u"SELECT DONNEES_SUPERVISEUR_BULLETIN.CTT_ID FROM DONNEES_SUPERVISEUR_BULLETIN INNER JOIN CONTRAT ON "
        "DONNEES_SUPERVISEUR_BULLETIN.CTT_ID = CONTRAT.CTT_ID WHERE "
        "DONNEES_SUPERVISEUR_BULLETIN.DSB_I_BUL_ETAT = "
        ":ETAT AND DSB_PERIODE = :PERIODE AND CONTRAT.ETAB_ID = :ETAB"_s,
        false));
    q->ParamByName(u"ETAT"_s).SetValue(Etat);
    q->ParamByName(u"PERIODE"_s).SetValue(Periode);
    q->ParamByName(u"ETAB"_s).SetValue(IdEtablissement);
    return TGestionBulletin::CreationListeCttID(*q);
}

// The payslips of the month of the contracts thrown away: the advance repayments they carried given
// back to their advances, their lines, the payslips, and, unless GarderHeures, the month's effective
// hours the user did not change. Statements of the caller's transaction.
void SupprimerBulletinsMois(TQELPaieDatabase &Dossier, const QString &Periode, bool GarderHeures,
                            const QString &Chaine)
{
    const QDate debut = QDate::fromString(Periode + u"01"_s, u"yyyyMMdd"_s);
    if (!debut.isValid())
        throw Exception(u"Période invalide : \"%1\""_s.arg(Periode));
    const QString premier = Periode + u"01"_s;
    const QString dernier = Periode + QString::number(debut.daysInMonth());
    const TValeursSQL bornes{{u"DEBUT"_s, premier}, {u"FIN"_s, dernier}};
    // Each advance gets back the sum of its repayment lines on the payslips removed, once: a payslip
    // without regularisation period may hold NULL as well as "", and an advance repaid on two payslips
    // of the month has two lines.
    Dossier.ExecuterSQL(
        u"update avance_saisie_salaire set ASS_R_MTT_REMBOURSE = ASS_R_MTT_REMBOURSE + (select "
        "COALESCE(SUM(LB_R_MT_3), 0) from LIGNE_BULLETIN where BUL_ID in (select BUL_ID from BULLETIN where "
        "CTT_ID IN (%1) and (BUL_PERIODE_REGUL = '' or BUL_PERIODE_REGUL is null) AND BUL_DATE_DEB >= :DEBUT "
        "and BUL_DATE_FIN <= :FIN) and LB_I_TABLE_LIEE = 1 and LB_I_ID_TABLE_LIEE = ASS_ID) where ASS_ID in "
        "(select LB_I_ID_TABLE_LIEE from ligne_bulletin where LB_I_TABLE_LIEE = 1 and BUL_ID in (select "
        "BUL_ID from BULLETIN where CTT_ID IN(%1) and BUL_DATE_DEB >= :DEBUT and BUL_DATE_FIN <= :FIN));"_s
            .arg(Chaine),
        bornes);
    Dossier.ExecuterSQL(
        u"delete from LIGNE_BULLETIN where BUL_ID in (select BUL_ID from BULLETIN where CTT_ID "
        "IN (%1) and BUL_DATE_DEB >= :DEBUT and BUL_DATE_FIN <= :FIN);"_s.arg(Chaine),
        bornes);
    Dossier.ExecuterSQL(
        u"delete from BULLETIN where CTT_ID IN (%1) and BUL_DATE_DEB >= :DEBUT and BUL_DATE_FIN <= :FIN"_s
            .arg(Chaine),
        bornes);
    if (!GarderHeures)
        Dossier.ExecuterSQL(
            u"delete from HEURES_EFFECTIVES where CTT_ID IN (%1) and HEFF_DATE like :MOIS and "
            "HEFF_B_MODIFIER = False;"_s.arg(Chaine),
            {{u"MOIS"_s, Periode + u'%'}});
}

// The regularisation rows of the period.
void SupprimerRegularisations(TQELPaieDatabase &Dossier, const QString &Periode, const QString &Chaine)
{
    Dossier.ExecuterSQL(
        u"delete from DONNEES_SUPERVISEUR_BULLETIN where (CTT_ID IN (%1)) AND (DSB_PERIODE = "
        ":PERIODE) AND (DSB_PERIODE_REGUL <> '') AND (DSB_PERIODE_REGUL IS NOT NULL);"_s.arg(Chaine),
        {{u"PERIODE"_s, Periode}});
}

// The rows back to "to be calculated": no payslip, no date, not seen.
void RemettreACalculer(TQELPaieDatabase &Dossier, const QString &Periode, const QString &Chaine)
{
    Dossier.ExecuterSQL(
        u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = :ETAT, DSB_DATE_BUL_VALIDATION = '', "
        "DSB_DATE_BUL_DIFFUSION = '', BUL_ID = 0, DSB_B_BUL_VU = 0, DSB_DATE_BUL_VIREMENT = '' WHERE "
        "(CTT_ID IN "
        "(%1)) AND (DSB_PERIODE = :PERIODE)"_s.arg(Chaine),
        {{u"ETAT"_s, EtatACalculer}, {u"PERIODE"_s, Periode}});
}

// The processed events from the previous period on and the RTT follow-up of the period, for the
// contracts given (not their chain).
void NettoyerEvenements(TQELPaieDatabase &Dossier, const QString &Periode, const QString &Contrats)
{
    Dossier.ExecuterSQL(
        u"DELETE FROM EVENEMENT_TRAITE WHERE ETR_DATE_DEB >= concat(:PRECEDENTE, '01') AND "
        "ETR_I_PERIODE = :MOIS AND EVTS_ID IN (SELECT EVTS_ID FROM EVENEMENTS WHERE CTT_ID IN "
        "(%1)) "_s.arg(Contrats),
        {{u"PRECEDENTE"_s, TGestionPeriode::PeriodePrecedente(Periode)}, {u"MOIS"_s, Periode.mid(4, 2)}});
    Dossier.ExecuterSQL(
        u"DELETE FROM RTT_SUIVI WHERE CTT_ID IN (%1) AND RS_PERIODE = :PERIODE"_s.arg(Contrats),
        {{u"PERIODE"_s, Periode}});
}

// The payslip documents of every contract of the chain and the summary of the establishment (that of
// the chain's first contract unless given) leave the document store. Without store nothing was filed.
void NettoyerGed(const TContexteModeles &C, const QString &Periode, const QString &Chaine, qint64 Etab = -1)
{
    if (!C.Ged)
        return;
    const QStringList ids = Chaine.split(u',', Qt::SkipEmptyParts);
    for (const QString &id : ids)
        C.Ged->SupprimerBulletins(C.CodeDossier, Periode, id.toLongLong());
    if (Etab < 0)
        Etab = Texte(*C.BaseDossier, u"select ETAB_ID from contrat where (CTT_ID = :CTT);"_s,
                     {{u"CTT"_s, ids.value(0).toLongLong()}})
                   .toLongLong();
    C.Ged->SupprimerBulletinsEtab(C.CodeDossier, Periode, Etab);
}

// The month's payslips of the contracts' chain thrown away in one transaction, in this order: the purge,
// the regularisation rows, the contract states Etats writes, the rows back to be calculated, the events
// of the contracts given. The chain list.
// With Demande, the progress row's request is written with them as one (one transaction where the
// supervisor base shares the dossier's server and account).
QString JeterBulletins(const TContexteModeles &C, const QString &Periode, const QString &Contrats,
                       bool GarderHeures,
                       const std::function<void(TQELPaieDatabase &Dossier, const QString &Chaine)> &Etats,
                       const std::optional<TGestionPeriode::TAvancementDu> &Demande = std::nullopt)
{
    TQELPaieDatabase &dossier = *C.BaseDossier;
    const QString chaine = TGestionBulletin::ListeChaine(C.CodeDossier, Contrats);
    const auto jeter = [&] {
        SupprimerBulletinsMois(dossier, Periode, GarderHeures, chaine);
        SupprimerRegularisations(dossier, Periode, chaine);
        Etats(dossier, chaine);
        RemettreACalculer(dossier, Periode, chaine);
        NettoyerEvenements(dossier, Periode, Contrats);
    };
    if (!Demande) {
        dossier.EnTransaction(jeter);
        return chaine;
    }
    const QString mois = TGestionPeriode::DateFormatAffichage(Periode);
    const QString rien =
        u"Le recalcul des bulletins de %1 n'a pas abouti : rien n'a été modifié."_s.arg(mois);
    TGestionPeriode::SolderAvancementDu(*C.BaseSuperviseur, dossier, rien);
    TGestionPeriode::EcrireDossierEtAvancement(*C.BaseSuperviseur, dossier, *Demande, jeter, rien,
                                               u"Les bulletins de %1 sont à recalculer"_s.arg(mois));
    return chaine;
}

// The payslips of the chain taken back to calculated, in one transaction.
void Devalider(TQELPaieDatabase &dossier, const QString &Periode, const QString &chaine,
               const QString &contrats)
{
    dossier.EnTransaction([&] {
        dossier.ExecuterSQL(u"update CONTRAT set CTT_I_ETAT = if(CTT_I_ETAT > %1, %2, %3) where CTT_ID IN "
                            "(%4);"_s.arg(EtatValideCourant)
                                .arg(EtatCalculeSuivant)
                                .arg(EtatCalculeCourant)
                                .arg(chaine));
        dossier.ExecuterSQL(
            u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = :ETAT, DSB_DATE_BUL_VALIDATION = '', "
            "DSB_DATE_BUL_DIFFUSION = '', DSB_DATE_BUL_VIREMENT = '' WHERE (CTT_ID IN (%1)) AND "
            "(DSB_PERIODE "
            "= :PERIODE)"_s.arg(chaine),
            {{u"ETAT"_s, EtatBulletinCalcule}, {u"PERIODE"_s, Periode}});
        NettoyerEvenements(dossier, Periode, contrats);
    });
}

} // namespace

QString TGestionBulletin::CreationListeCttID(TQELQuery &QueryContrat)
{
    QueryContrat.Open();
    QStringList ids;
    for (QueryContrat.First(); !QueryContrat.Eof(); QueryContrat.Next())
        ids << QueryContrat.FieldByName(u"CTT_ID"_s)->AsString();
    QueryContrat.Close();
    return ids.join(u',');
}

void TGestionBulletin::DevaliderContrat(const TContexteModeles &C, int IdAdresse, const QString &Periode,
                                        const QString &IdContrat)
{
    const QString contrats = ListeIds(IdContrat);
    if (contrats.isEmpty())
        return;
    TQELPaieDatabase &dossier = *C.BaseDossier;
    const QString chaine = ListeChaine(C.CodeDossier, contrats);
    auto reference =
        dossier.CreerQuery(u"select CTT_I_ETAT, ETAB_ID FROM CONTRAT where CTT_ID IN (%1);"_s.arg(chaine));
    if (reference->IsEmpty())
        return;
    const int etat = reference->FieldByName(u"CTT_I_ETAT"_s)->AsInteger();
    const qint64 etab = reference->FieldByName(u"ETAB_ID"_s)->AsLargeInt();
    const QString courante = TGestionAD::PeriodeEnCoursDossier(qint64(IdAdresse));
    const bool permise =
        !courante.isEmpty() &&
        ((Periode == courante && etat == EtatValideCourant) ||
         (Periode == TGestionPeriode::PeriodeSuivante(courante) && etat == EtatValideSuivant));
    // Nothing validated, nothing to take back; a validated payslip that stays so is said why.
    if (!permise && LigneValidee(dossier, Periode, chaine))
        throw Exception(Refus(u"Dévalidation du bulletin"_s, Periode, courante, etat,
                              Periode == courante ? EtatValideCourant : EtatValideSuivant));
    if (!permise)
        return;
    // The store's documents go first: a payslip still validated whose documents are gone is taken back
    // by the next devalidation, while one devalidated with documents left behind would keep them for good
    // (nothing validated, nothing to take back).
    NettoyerGed(C, Periode, chaine, etab);
    try {
        Devalider(dossier, Periode, chaine, contrats);
    } catch (const std::exception &e) {
        const auto *x = dynamic_cast<const Exception *>(&e);
        throw Exception(
            (x ? x->Message() : QString::fromUtf8(e.what())) +
            u"\r\nLes documents du bulletin sont déjà retirés de la GED : relancez la dévalidation."_s);
    }
}

void TGestionBulletin::DevaliderEtab(const TContexteModeles &C, int IdAdresse, const QString &Periode,
                                     int IdEtablissement)
{
    DevaliderContrat(C, IdAdresse, Periode,
                     ContratsEtab(*C.BaseDossier, EtatBulletinValide, Periode, IdEtablissement));
}

void TGestionBulletin::RecalculContrat(const TContexteModeles &C, const QString &Periode,
                                       const QString &ListeIdContrat, int AdresseId)
{
    const QString contrats = ListeIds(ListeIdContrat);
    if (contrats.isEmpty()) {
        Hooks::MessageOK(u"Aucun bulletin à recalculer"_s, mtWarning);
        return;
    }
    const QString chaine = JeterBulletins(
        C, Periode, contrats, true,
        [&](TQELPaieDatabase &Dossier, const QString &Chaine) {
            // Only the contracts present in the month go back to be calculated.
            Dossier.ExecuterSQL(
                u"update CONTRAT set CTT_I_ETAT = if(CTT_I_ETAT > %1, %2, %3) where CTT_ID IN (%4)AND "
                "CTT_DATE_ENTREE <= :DERNIER AND ((CTT_DATE_SORTIE is null) OR (CTT_DATE_SORTIE = '') OR "
                "(CTT_DATE_SORTIE >= :PREMIER) or CTT_ID in (select CTT_ID from BULLETINS_ANNULES_OU_OUBLIES "
                "where BAO_PERIODE_BULLETIN_ANNULATION = :PERIODE));"_s.arg(EtatValideCourant)
                    .arg(110)
                    .arg(10)
                    .arg(Chaine),
                {{u"DERNIER"_s, Periode + u"31"_s},
                 {u"PREMIER"_s, Periode + u"01"_s},
                 {u"PERIODE"_s, Periode}});
        },
        // The progress row asks the production for a calculation of the period.
        TGestionPeriode::TAvancementDu{TGestionPeriode::TAvancementDu::CalculBulletins, AdresseId, Periode});
    NettoyerGed(C, Periode, chaine);
}

void TGestionBulletin::RecalculerEtab(const TContexteModeles &C, const QString &Periode, int IdEtablissement,
                                      int AdresseId)
{
    RecalculContrat(C, Periode, ContratsEtab(*C.BaseDossier, EtatBulletinCalcule, Periode, IdEtablissement),
                    AdresseId);
}

void TGestionBulletin::InvaliderContrat(const TContexteModeles &C, const QString &Periode,
                                        const QString &ListeIdContrat)
{
    const QString contrats = ListeIds(ListeIdContrat);
    if (contrats.isEmpty())
        return;
    const QString chaine =
        JeterBulletins(C, Periode, contrats, false, [&](TQELPaieDatabase &Dossier, const QString &Chaine) {
            Dossier.ExecuterSQL(
                u"update CONTRAT set CTT_I_ETAT = if(CTT_I_ETAT > %1, %1, %2) where CTT_ID IN "
                "(%3);"_s.arg(EtatValideCourant)
                    .arg(EtatACalculer)
                    .arg(Chaine));
        });
    NettoyerGed(C, Periode, chaine);
}

void TGestionBulletin::InvaliderEtab(const TContexteModeles &C, const QString &Periode, int IdEtablissement)
{
    InvaliderContrat(C, Periode, ContratsEtab(*C.BaseDossier, EtatBulletinCalcule, Periode, IdEtablissement));
}
