/*
 * Fills a code edit's chooser or one grid column's value list with the lines of ListeCodes, which
 * keeps the model's headers out of here.
 */
#include "dsn/ihm/ListeValeurDsn.h"

#include "ui/grids/EditChoixListe.h"
#include "ui/grids/QELLiveGrid.h"

namespace ListeValeurDsn {

void ChargerListeEditChoixListe(TQELEditChoixListe *Btn, TCacheQelPaie &Cache, const QString &BlocDSN)
{
    Btn->SetListe(ListeCodes(Cache, BlocDSN));
}

void ChargerListeLiveGrid(TQELLiveGrid *Grid, int Colonne, TCacheQelPaie &Cache, const QString &BlocDSN)
{
    Grid->Colonnes().Items(Colonne)->SetListeValeurs(ListeCodes(Cache, BlocDSN));
}

} // namespace ListeValeurDsn
