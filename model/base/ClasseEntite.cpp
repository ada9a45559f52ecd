/*
 * Reads and writes the properties of an entity by name, checking the type of a value before a
 * setter sees it. A TClasseEntite copies its parent's property table and appends its own; a caller
 * finds a TProprieteEntite there and goes through the function pointers it holds. Ecrire and
 * EcrireStocke check the entity's class and the value, while EcrireVerifie skips both checks when
 * it has the setter it needs. FClasse is null until a property sits in a class's table, so it
 * can't be used before.
 */
#include "model/base/ClasseEntite.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "model/base/EntiteBase.h"

using namespace Qt::StringLiterals;

TProprieteEntite::TProprieteEntite(const QString &Nom, TTypeProprieteEntite Type, int FormatDate,
                                   bool Calculee, TLire Lire, TEcrire Ecrire, TLire LireStocke,
                                   TEcrire EcrireStocke, TEcrireNatif EcrireNatif,
                                   TEcrireNatif EcrireStockeNatif)
    : FNom(Nom)
    , FType(Type)
    , FFormatDate(FormatDate)
    , FCalculee(Calculee)
    , FLire(Lire)
    , FEcrire(Ecrire)
    , FLireStocke(LireStocke)
    , FEcrireStocke(EcrireStocke)
    , FEcrireNatif(EcrireNatif)
    , FEcrireStockeNatif(EcrireStockeNatif)
{}

void TProprieteEntite::VerifierEntite(const TEntiteBase &Entite) const
{
    // The accessors in the table cast the entity without a check of their own, so one of another
    // class has to be stopped here.
    if (!Entite.ClasseEntite().HeriteDe(*FClasse))
        throw EArgumentException(
            u"%1 n'a pas de propriété %2.%3"_s.arg(Entite.ClassName(), FClasse->Nom(), FNom));
}

namespace {

bool EstNombre(const QVariant &v)
{
    return Conversions::EstEntier(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

// Checks the type of a value and gives it in the property's canonical type.
QVariant TProprieteEntite::Verifier(const QVariant &Valeur, bool Stocke) const
{
    bool ok = false;
    QVariant resultat;
    // For a stored form only the QVariant's type is checked, not the text: "20240315" and "abc"
    // both pass for a date. The other kinds are checked as for a plain write.
    const bool texteStocke = Stocke && (FType == tpeDate || FType == tpeNullable) && !FCalculee;
    if (texteStocke || FType == tpeTexte) {
        ok = Valeur.typeId() == QMetaType::QString;
        resultat = Valeur;
    } else {
        switch (FType) {
        case tpeEntier:
            if (Conversions::EstEntier(Valeur)) {
                const qint64 n = Valeur.toLongLong(&ok);
                // Taken as 64 bits first, so that 2147483648 is found above the range of int and
                // refused instead of wrapping to -2147483648.
                ok = ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max() &&
                     !(Valeur.typeId() == QMetaType::ULongLong && Valeur.toULongLong() > quint64(n));
                resultat = int(n);
            }
            break;
        case tpeId:
            if (Conversions::EstEntier(Valeur)) {
                // A qint64 ends at 9223372036854775807; an unsigned value one higher would come
                // out negative, so it is refused.
                ok = !(Valeur.typeId() == QMetaType::ULongLong &&
                       Valeur.toULongLong() > quint64(std::numeric_limits<qint64>::max()));
                resultat = Valeur.toLongLong();
            }
            break;
        case tpeDouble:
        case tpeDate:
            ok = EstNombre(Valeur);
            resultat = Valeur.toDouble();
            break;
        case tpeBooleen:
            ok = Valeur.typeId() == QMetaType::Bool;
            resultat = Valeur;
            break;
        case tpeNullable:
            ok = !Valeur.isValid() || EstNombre(Valeur);
            resultat = Valeur.isValid() ? QVariant(Valeur.toDouble()) : QVariant();
            break;
        case tpeTexte:
            break;
        }
    }
    if (!ok)
        throw EConvertError(u"Valeur de type %1 refusée pour la propriété %2.%3"_s.arg(
            QString::fromLatin1(Valeur.typeName() ? Valeur.typeName() : "invalide"), FClasse->Nom(), FNom));
    return resultat;
}

QVariant TProprieteEntite::Lire(const TEntiteBase &Entite) const
{
    VerifierEntite(Entite);
    return FLire(Entite);
}

void TProprieteEntite::Ecrire(TEntiteBase &Entite, const QVariant &Valeur) const
{
    VerifierEntite(Entite);
    if (!FEcrire)
        throw EInvalidOperation(u"La propriété %1.%2 est en lecture seule"_s.arg(FClasse->Nom(), FNom));
    FEcrire(Entite, Verifier(Valeur, false));
}

QVariant TProprieteEntite::LireStocke(const TEntiteBase &Entite) const
{
    VerifierEntite(Entite);
    return FLireStocke ? FLireStocke(Entite) : FLire(Entite);
}

void TProprieteEntite::EcrireStocke(TEntiteBase &Entite, const QVariant &Valeur) const
{
    if (!FEcrireStocke) {
        Ecrire(Entite, Valeur);
        return;
    }
    VerifierEntite(Entite);
    FEcrireStocke(Entite, Verifier(Valeur, true));
}

void TProprieteEntite::EcrireVerifie(TEntiteBase &Entite, const QVariant &Valeur, bool Stocke) const
{
    // The last two branches serve a missing setter: a text property written with Stocke true goes
    // on through EcrireStocke to Ecrire, checks included, and a read-only property raises
    // EInvalidOperation.
    if (Stocke && FEcrireStocke)
        FEcrireStocke(Entite, Valeur);
    else if (!Stocke && FEcrire)
        FEcrire(Entite, Valeur);
    else if (Stocke)
        EcrireStocke(Entite, Valeur);
    else
        Ecrire(Entite, Valeur);
}

TClasseEntite::TClasseEntite(const QString &Nom, const TClasseEntite *Parent, TFabrique Fabrique,
                             std::initializer_list<TProprieteEntite> Proprietes)
    : FNom(Nom)
    , FParent(Parent)
    , FFabrique(Fabrique)
{
    if (FParent)
        FProprietes = FParent->FProprietes;
    for (const TProprieteEntite &propriete : Proprietes) {
        FProprietes.append(propriete);
        // Set on the table's copy, as the list's elements are const. Inherited rows keep the
        // ancestor in FClasse, so they accept entities of its other descendants too.
        FProprietes.last().FClasse = this;
    }
}

std::unique_ptr<TEntiteBase> TClasseEntite::Creer() const
{
    return std::unique_ptr<TEntiteBase>(FFabrique());
}

bool TClasseEntite::HeriteDe(const TClasseEntite &Classe) const
{
    // Compares addresses, not names, so a class must have one single TClasseEntite; a class counts
    // as its own descendant.
    for (const TClasseEntite *c = this; c; c = c->FParent)
        if (c == &Classe)
            return true;
    return false;
}

const TProprieteEntite *TClasseEntite::TrouverPropriete(QStringView Nom) const
{
    // Ancestors come first in the table, so an inherited property hides one declared again lower
    // down under the same name.
    for (const TProprieteEntite &propriete : FProprietes)
        if (Nom.compare(propriete.Nom(), Qt::CaseInsensitive) == 0)
            return &propriete;
    return nullptr;
}

const TProprieteEntite &TClasseEntite::Propriete(QStringView Nom) const
{
    const TProprieteEntite *propriete = TrouverPropriete(Nom);
    if (!propriete)
        throw EArgumentException(u"Propriété inconnue : %1.%2"_s.arg(FNom, Nom.toString()));
    return *propriete;
}
