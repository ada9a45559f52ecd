#pragma once

#include <QList>

class TCComposant;
class TListeBandes;

// The bands (when AvecBandes) and elements of a template in the order they are written: each band,
// then its children but calculated fields and charts; then the calculated fields, then the charts, so
// that calculated fields follow the fields they compute from. Data fields on a break band become
// display-only.
QList<TCComposant *> OrdreEcriture(TListeBandes &Bandes, bool AvecBandes);
