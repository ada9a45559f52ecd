/*
 * Combines two tables of the same name: the common base lists the functions with their labels and
 * default masks, the other holds what the cabinet chose. Charger lays the choices over the
 * defaults, and Ecrire does the reverse, storing only what departs from them. Both rest on the
 * same convention: an empty mask in the cabinet's table means the default mask, and an id of -1
 * with an empty label means no plan.
 */
#include "app/documents/PlanClassementFonction.h"

#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace PlanClassementFonction {

namespace {

// One record of the cabinet, as stored: an empty Masque has not yet been replaced by the default.
struct TChoixCabinet
{
    QString Masque;
    qint64 ArbogedId = -1;
    QString Plan;
};

QHash<QString, TChoixCabinet> ChoixCabinet(TQELPaieDatabase &Superviseur)
{
    QHash<QString, TChoixCabinet> choix;
    const auto query = Superviseur.CreerQuery(
        u"SELECT PLANC_CODE, PLANC_MASQUE, ARBOGED_ID, ARBOGED_CH FROM PLAN_CLASSEMENT"_s);
    // Keyed by function code; if a code came twice, the last record read would win.
    for (; !query->Eof(); query->Next())
        choix.insert(query->FieldByName(u"PLANC_CODE"_s)->AsString(),
                     {query->FieldByName(u"PLANC_MASQUE"_s)->AsString(),
                      query->FieldByName(u"ARBOGED_ID"_s)->AsLargeInt(),
                      query->FieldByName(u"ARBOGED_CH"_s)->AsString()});
    return choix;
}

} // namespace

QList<TLignePlanClassement> Charger(TQELPaieDatabase &Commun, TQELPaieDatabase &Superviseur)
{
    const QHash<QString, TChoixCabinet> choix = ChoixCabinet(Superviseur);
    QList<TLignePlanClassement> lignes;
    // The common base decides which functions exist: a cabinet record whose code is not listed
    // there is not shown, and so is neither rewritten nor deleted later.
    const auto query = Commun.CreerQuery(
        u"SELECT PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE FROM PLAN_CLASSEMENT ORDER BY PLANC_CODE"_s);
    for (; !query->Eof(); query->Next()) {
        TLignePlanClassement ligne;
        ligne.Fonction = query->FieldByName(u"PLANC_CODE"_s)->AsString();
        ligne.Libelle = query->FieldByName(u"PLANC_LIBELLE"_s)->AsString();
        ligne.Masque = query->FieldByName(u"PLANC_MASQUE"_s)->AsString();
        const auto it = choix.constFind(ligne.Fonction);
        if (it != choix.cend()) {
            // Only a mask that was filled in replaces the default: "[SAL_NOM]" in the common base
            // and an empty mask here give "[SAL_NOM]". The plan has no default and is taken as it
            // stands.
            if (!it->Masque.isEmpty())
                ligne.Masque = it->Masque;
            ligne.ArbogedId = it->ArbogedId;
            ligne.PlanClassement = it->Plan;
        }
        lignes << ligne;
    }
    return lignes;
}

QString MasqueParDefaut(TQELPaieDatabase &Commun, const QString &Fonction)
{
    const auto query = Commun.CreerQuery(
        u"SELECT PLANC_MASQUE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s, {{u"CODE"_s, Fonction}});
    // An unknown function gives an empty mask, not an error.
    return query->IsEmpty() ? QString() : query->FieldByName(u"PLANC_MASQUE"_s)->AsString();
}

std::pair<qint64, QString> PlanDeFonction(TQELPaieDatabase &Superviseur, const QString &Fonction)
{
    const auto query = Superviseur.CreerQuery(
        u"SELECT ARBOGED_ID, ARBOGED_CH FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s,
        {{u"CODE"_s, Fonction}});
    // Same answer as for a record that holds a mask but no plan, since Ecrire stores -1 and an
    // empty label there.
    if (query->IsEmpty())
        return {-1, QString()};
    return {query->FieldByName(u"ARBOGED_ID"_s)->AsLargeInt(),
            query->FieldByName(u"ARBOGED_CH"_s)->AsString()};
}

void Ecrire(TQELPaieDatabase &Commun, TQELPaieDatabase &Superviseur,
            const QList<TLignePlanClassement> &Lignes)
{
    qsizetype ecrites = 0;
    Ecrire(Commun, Superviseur, Lignes, ecrites);
}

void Ecrire(TQELPaieDatabase &Commun, TQELPaieDatabase &Superviseur,
            const QList<TLignePlanClassement> &Lignes, qsizetype &Ecrites)
{
    // Reset before the first query, so that a failure while reading reports no row as written.
    Ecrites = 0;
    QHash<QString, QString> defauts;
    {
        const auto query = Commun.CreerQuery(u"SELECT PLANC_CODE, PLANC_MASQUE FROM PLAN_CLASSEMENT"_s);
        for (; !query->Eof(); query->Next())
            defauts.insert(query->FieldByName(u"PLANC_CODE"_s)->AsString(),
                           query->FieldByName(u"PLANC_MASQUE"_s)->AsString());
    }
    const QHash<QString, TChoixCabinet> existants = ChoixCabinet(Superviseur);
    // The caller's variable is the loop counter and moves on only after a row went through,
    // "continue" included. When a statement raises an exception it holds the index of the refused
    // row: 2 means rows 0 and 1 passed.
    for (; Ecrites < Lignes.size(); ++Ecrites) {
        const TLignePlanClassement &ligne = Lignes.at(Ecrites);
        QString masque = ligne.Masque;
        const auto defaut = defauts.constFind(ligne.Fonction);
        // A mask equal to the default is stored as empty, so the function keeps following the
        // common base if its mask changes there.
        if (defaut != defauts.cend() && *defaut == masque)
            masque.clear();
        const bool existe = existants.contains(ligne.Fonction);
        // Nothing departs from the defaults: the record is removed if there is one, and none is
        // created.
        if (masque.isEmpty() && ligne.PlanClassement.isEmpty() && ligne.ArbogedId == -1) {
            if (existe)
                Superviseur.ExecuterSQL(u"DELETE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s,
                                        {{u"CODE"_s, ligne.Fonction}});
            continue;
        }
        const TValeursSQL valeurs{{u"CODE"_s, ligne.Fonction},
                                  {u"CH"_s, ligne.PlanClassement},
                                  {u"MASQUE"_s, masque},
                                  {u"ID"_s, ligne.ArbogedId}};
        // The existing codes were read before the loop and are not updated, so a function must
        // appear only once in Lignes; a new one given twice would be inserted twice.
        if (existe)
            Superviseur.ExecuterSQL(u"UPDATE PLAN_CLASSEMENT SET PLANC_LIBELLE = '', ARBOGED_CH = :CH, "
                                    "PLANC_MASQUE = :MASQUE, ARBOGED_ID = :ID WHERE PLANC_CODE = :CODE"_s,
                                    valeurs);
        else
            Superviseur.ExecuterSQL(u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, ARBOGED_CH, "
                                    "PLANC_MASQUE, ARBOGED_ID) VALUES (:CODE, '', :CH, :MASQUE, :ID)"_s,
                                    valeurs);
    }
}

} // namespace PlanClassementFonction
