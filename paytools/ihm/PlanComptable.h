#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QMenu;
class QWidget;
class TAttente;
class TDataSet;
class TQELDbGrid;
class TQELPaieDatabase;

// What the chart-of-accounts settings share: the charts PLAN_COMPTABLE of the common payroll base, the
// supervisor base and the dossier base, read into memory and written back row by row, and the reset
// image of a label that is a level's own.
namespace PlanComptable {

struct TCompte
{
    QString Libelle;
    // PLC_I_AUTORISE_VENTILATION of the common chart, PLC_I_VENTILATION of the dossier's.
    int Ventilation = 0;
};
using TPlan = QHash<QString, TCompte>;

// The chart of a base; ColonneVentilation names the flag column read, none when empty.
TPlan Lire(TQELPaieDatabase &Base, const QString &ColonneVentilation = {});
// Writes an account's row (edited, or appended with its code).
void Ecrire(TQELPaieDatabase &Base, const QString &Code, const QString &Libelle,
            const QString &ColonneVentilation = {}, int Ventilation = 0);
void Supprimer(TQELPaieDatabase &Base, const QString &Code);

// The working table's fields PLC_CODE, PLC_LIBELLE and the reset column Reprise (no text), its index
// PLC_CODE; rows are the common chart's, so none is inserted or deleted but while Chargement is set.
void CreerTable(TDataSet &Table, const QString &Reprise, const bool &Chargement);
// The reset column (at Colonne of the grid): no text, the reset image, centred, where its value is above
// 0, and a click there opens the menu "Reprendre le libellé d'origine", which runs Reprendre. With
// LongueurCompte, the account column (ColonneCompte) shows each code right-padded with "0" to that length.
QMenu *BrancherReprise(TQELDbGrid *Grille, TDataSet &Table, const QString &Reprise, int Colonne,
                       const std::function<void()> &Reprendre, int ColonneCompte = -1,
                       const std::function<int()> &LongueurCompte = {});
// Runs the loading in the wait window titled "Patientez".
void Charger(const QString &Texte, const std::function<void(TAttente *Sender)> &Traitement);
// A loading step of the wait window (none off the window).
void Etape(TAttente *Sender, const QString &Texte, qsizetype Maximum);

} // namespace PlanComptable
