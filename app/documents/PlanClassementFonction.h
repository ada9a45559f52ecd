#pragma once

#include <QList>
#include <QString>

#include <utility>

class TQELPaieDatabase;

// One document function as the settings window shows it: its code and label from the common base,
// its effective mask, and the cabinet's filing plan (id -1 and an empty label when none).
struct TLignePlanClassement
{
    QString Fonction;
    QString Libelle;
    QString Masque;
    QString PlanClassement;
    qint64 ArbogedId = -1;

    bool operator==(const TLignePlanClassement &) const = default;
};

// The cabinet's filing plan and document mask per function: the functions and their default masks
// come from PLAN_CLASSEMENT of the common payroll base, the cabinet's choices live in PLAN_CLASSEMENT of
// the supervisor base. Every value reaches the statements as a bound parameter.
namespace PlanClassementFonction {

// Every function of the common base in code order, with the cabinet's choices laid over it.
QList<TLignePlanClassement> Charger(TQELPaieDatabase &Commun, TQELPaieDatabase &Superviseur);

// Writes the cabinet's choices back: a mask equal to the function's default is not kept, and a
// function left with neither mask nor plan loses its row. Functions the lines do not name are left
// as they are.
void Ecrire(TQELPaieDatabase &Commun, TQELPaieDatabase &Superviseur,
            const QList<TLignePlanClassement> &Lignes);
// The same, counting in Ecrites the lines stored so far: each line is stored on its own, so after a
// failure the lines from index Ecrites on are those the bases did not take.
void Ecrire(TQELPaieDatabase &Commun, TQELPaieDatabase &Superviseur,
            const QList<TLignePlanClassement> &Lignes, qsizetype &Ecrites);

// The function's default mask; empty when the common base does not know the function.
QString MasqueParDefaut(TQELPaieDatabase &Commun, const QString &Fonction);

// The cabinet's filing plan of a function (id and label); id -1 when it has none.
std::pair<qint64, QString> PlanDeFonction(TQELPaieDatabase &Superviseur, const QString &Fonction);

} // namespace PlanClassementFonction
