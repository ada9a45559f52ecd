#include "dsn/ihm/ListeValeurDsn.h"

#include "base/Exception.h"
#include "dsn/cache/FonctionsDsn.h"

#include <QComboBox>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The value of a combo box item: its code, kept in the item itself (null for the empty item). The
// norm's lists the items came from belong to the cache, which may let them go while the box is open.
QVariant Valeur(const QComboBox *Combo, int Index)
{
    return Combo->itemData(Index);
}

} // namespace

namespace ListeValeurDsn {

void ChargerComboBox(TCacheQelPaie &Cache, const QString &Segment, QComboBox *Combo, int Phase, bool AvecVide,
                     const QString &Cdt)
{
    Combo->clear();
    if (AvecVide)
        Combo->addItem(QString());
    const auto valeurs = FonctionsDsn::ListeValeurDSN(Cache, Segment, Phase, Cdt);
    if (!valeurs)
        throw EListError(u"Les valeurs de la rubrique \"%1\" sont introuvables"_s.arg(Segment));
    std::vector<TListeDsn *> tries(valeurs->begin(), valeurs->end());
    std::stable_sort(tries.begin(), tries.end(),
                     [](const TListeDsn *a, const TListeDsn *b) { return a->Valeur() < b->Valeur(); });
    for (TListeDsn *v : tries)
        Combo->addItem(v->Valeur() + u" - "_s + v->Lib(), v->Valeur());
}

int IndexValeurComboBox(const QString &Code, const QComboBox *Combo)
{
    for (int i = 0; i < Combo->count(); ++i) {
        const QVariant v = Valeur(Combo, i);
        if (Code.isEmpty() ? !v.isValid() : (v.isValid() && v.toString() == Code))
            return i;
    }
    return -1;
}

QString ValeurComboBox(const QComboBox *Combo)
{
    const int index = Combo->currentIndex();
    return index < 0 ? QString() : Valeur(Combo, index).toString();
}

QStringList ListeCodes(TCacheQelPaie &Cache, const QString &BlocDSN)
{
    return FonctionsDsn::StringListeValeurDSN(Cache, BlocDSN, 3, QString());
}

} // namespace ListeValeurDsn
