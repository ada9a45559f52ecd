#include "ui/forms/InitialisationFenetres.h"

#include "ui/Interface.h"
#include "ui/grids/ControlesSaisie.h"

void InitialiserFenetres()
{
    InitialiserInterface();
    ControlesSaisie::Initialiser();
}
