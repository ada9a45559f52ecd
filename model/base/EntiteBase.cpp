/*
 * Carries the behaviour entities share: class descriptions, checked copying and change tracking.
 * The Affecter helpers compare, store, then call SetEstModifie, which ignores them between
 * Initialiser(true) and Initialiser(false).
 */
#include "model/base/EntiteBase.h"

#include "base/Exception.h"

#include <typeinfo>

using namespace Qt::StringLiterals;

const TClasseEntite &TEntiteBase::ClasseStatique()
{
    static const TClasseEntite classe(u"TEntiteBase"_s, nullptr,
                                      []() -> TEntiteBase * { return new TEntiteBase; }, {});
    return classe;
}

QString TEntiteBase::LibAffichage() const
{
    return ClassName();
}

void TEntiteBase::SetEstModifie(bool Value)
{
    if (!FInitalisationEnCours)
        FModifie = Value;
}

void TEntiteBase::Assigner(const TEntiteBase *Entite)
{
    if (!Entite)
        throw EArgumentNilException(u"Impossible d'affecter une entité nil !"_s);
    // Compares the run-time classes, so a descendant is refused as well; the static_cast in the
    // CopierDe overrides relies on this.
    if (typeid(*Entite) != typeid(*this))
        throw EArgumentException(u"Impossible d'afecter %1 à %2"_s.arg(ClassName(), Entite->ClassName()));
    if (Entite != this)
        CopierDe(*Entite);
}

void TEntiteBase::Initialiser(bool B)
{
    if (B) {
        // Must come before the bracket opens, since SetEstModifie does nothing once it is open.
        SetEstModifie(false);
        FInitalisationEnCours = true;
    } else
        FInitalisationEnCours = false;
}

void TEntiteBase::AffecterDate(QString &Champ, int Format, TDateTime Value)
{
    // "202401" and "20240101" are the same date, so the stored text keeps its form and the object
    // stays unmodified.
    if (Value != StrDsnToDate(Champ)) {
        Champ = DateToStrDsn(Format, Value);
        SetEstModifie(true);
    }
}

void TEntiteBase::AffecterNullable(QString &Champ, const TDoubleNullable &Value)
{
    // A stored "1.50" equals 1.5 and is not rewritten.
    if (Value != TDoubleNullable(Champ)) {
        Champ = Value.Texte();
        SetEstModifie(true);
    }
}

const TClasseEntite &TEntiteId::ClasseStatique()
{
    using C = TEntiteId;
    static const TClasseEntite classe(
        u"TEntiteId"_s, &TEntiteBase::ClasseStatique(), []() -> TEntiteBase * { return new C; },
        {TProprieteEntite(
            u"Id"_s, tpeId, -1, false,
            [](const TEntiteBase &e) -> QVariant { return static_cast<const C &>(e).Id(); },
            [](TEntiteBase &e, const QVariant &v) { static_cast<C &>(e).SetId(v.toLongLong()); }, nullptr,
            nullptr,
            [](TEntiteBase &e, const void *v) {
                // The pointer must address a qint64, as it is read without conversion.
                static_cast<C &>(e).SetId(*static_cast<const qint64 *>(v));
            })});
    return classe;
}

QString TEntiteId::LibAffichage() const
{
    return ClassName() + u"(Id: %1)"_s.arg(Id());
}
