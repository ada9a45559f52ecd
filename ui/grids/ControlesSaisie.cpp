#include "ui/grids/ControlesSaisie.h"

#include "ui/ActionsMacro.h"
#include "ui/grids/EditChoixListe.h"
#include "ui/grids/EditDate.h"

namespace ControlesSaisie {

void EnregistrerActionsMacro()
{
    ActionsMacro::EnregistrerAction(amSaisir, TQELEditChoixListe::staticMetaObject,
                                    [](QObject *Composant, const QString &Argument) {
                                        static_cast<TQELEditChoixListe *>(Composant)->SetCode(Argument);
                                    });
    ActionsMacro::EnregistrerAction(amSaisir, TEditDate::staticMetaObject,
                                    [](QObject *Composant, const QString &Argument) {
                                        static_cast<TEditDate *>(Composant)->SetText(Argument);
                                    });
}

} // namespace ControlesSaisie
