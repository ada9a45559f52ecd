#include "ui/forms/InitialisationFenetres.h"

#include "ui/Interface.h"
#include "ui/forms/FicheQel.h"
#include "ui/grids/ControlesSaisie.h"

void InitialiserFenetres()
{
    InitialiserInterface();
    ControlesSaisie::Initialiser();
    // F2 may not reach a program shown through a remote desktop client: there the shortcut is F12.
    TFicheQel::InitialiserToucheCtrlF2(TFicheQel::EstSessionDistante());
}
