#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class TCacheQelPaie;
class TQELEditChoixListe;
class TQELLiveGrid;

namespace ListeValeurDsn {

// Empties Combo, adds an empty first item when AvecVide, then one item per allowed value of the
// rubric in Phase that passes Cdt, sorted by value: "value - label", the value item attached.
// Raises EListError "Les valeurs de la rubrique \"<segment>\" sont introuvables" when the rubric has
// no control in that phase (what was added stays).
void ChargerComboBox(TCacheQelPaie &Cache, const QString &Segment, QComboBox *Combo, int Phase, bool AvecVide,
                     const QString &Cdt);
// The index of the item of value Code (exact); with an empty Code, the first item without a value;
// -1 when none.
int IndexValeurComboBox(const QString &Code, const QComboBox *Combo);
// The value of the selected item; empty when nothing or an item without value is selected.
QString ValeurComboBox(const QComboBox *Combo);

// The code list of a rubric (phase 3, every value) into a code edit with chooser, or into a grid
// column's value list.
void ChargerListeEditChoixListe(TQELEditChoixListe *Btn, TCacheQelPaie &Cache, const QString &BlocDSN);
void ChargerListeLiveGrid(TQELLiveGrid *Grid, int Colonne, TCacheQelPaie &Cache, const QString &BlocDSN);
// The "code=label" lines both take. The model's and the grids' headers cannot meet in one file (their
// enumerations share member names), hence this step between them.
QStringList ListeCodes(TCacheQelPaie &Cache, const QString &BlocDSN);

} // namespace ListeValeurDsn
