/*
 * Entries stay sorted by identifier, ignoring case. One binary search therefore serves both
 * registration and recall. A registered form's destroyed signal removes its entry until the
 * destructor cuts that connection.
 */
#include "ui/windows/FormList.h"

TFormList::TFormList()
    : FContexte(std::make_unique<QObject>())
{}

TFormList::~TFormList()
{
    // Cut first, so that the deletions below do not call Retirer during teardown.
    FContexte.reset();
    const QList<TEntree> entrees = std::exchange(FFormList, {});
    // A form already freed along with its parent reads null here, and deleting null does nothing.
    for (auto it = entrees.crbegin(); it != entrees.crend(); ++it)
        delete it->Form.data();
}

qsizetype TFormList::Position(const QString &Identifiant, bool &Trouve) const
{
    // With "a" and "C" stored, "B" gives 1 and not found, while "c" gives 1 and found.
    const auto it = std::lower_bound(FFormList.cbegin(), FFormList.cend(), Identifiant,
                                     [](const TEntree &e, const QString &id) {
                                         return e.Identifiant.compare(id, Qt::CaseInsensitive) < 0;
                                     });
    Trouve = it != FFormList.cend() && it->Identifiant.compare(Identifiant, Qt::CaseInsensitive) == 0;
    return it - FFormList.cbegin();
}

void TFormList::Ajouter(const QString &Identifiant, QWidget *Form)
{
    bool trouve = false;
    const qsizetype i = Position(Identifiant, trouve);
    if (trouve || !Form)
        return;
    FFormList.insert(i, {Identifiant, Form});
    QObject::connect(Form, &QObject::destroyed, FContexte.get(), [this](QObject *f) { Retirer(f); });
}

void TFormList::Retirer(QObject *Form)
{
    // The pointer is already null in the entry of a form being destroyed.
    FFormList.removeIf([Form](const TEntree &e) { return e.Form.isNull() || e.Form.data() == Form; });
}

bool TFormList::Afficher(const QString &Identifiant)
{
    bool trouve = false;
    const qsizetype i = Position(Identifiant, trouve);
    if (!trouve || FFormList.at(i).Form.isNull())
        return false;
    QWidget *form = FFormList.at(i).Form;
    // Raising alone would leave a minimised window minimised.
    if (form->isMinimized())
        form->showNormal();
    form->raise();
    return true;
}
