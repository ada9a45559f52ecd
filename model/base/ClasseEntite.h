#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <type_traits>

class TEntiteBase;
class TClasseEntite;

// What a property holds, as the conversions and the storage need to know it.
enum TTypeProprieteEntite {
    tpeTexte,
    tpeEntier, // 32-bit signed
    tpeId,     // 64-bit identifier or link
    tpeDouble,
    tpeBooleen,
    tpeDate,     // a TDateTime kept as DSN date text
    tpeNullable, // a TDoubleNullable kept as amount text
};

// One declared property of an entity class, reached by name. Values cross as QVariant: QString,
// int, qint64, double (a date as its day serial), bool; an optional amount is a double, or an
// invalid QVariant for no amount. A value of another type is refused with EConvertError, never
// converted by guess.
class TProprieteEntite
{
public:
    using TLire = QVariant (*)(const TEntiteBase &);
    using TEcrire = void (*)(TEntiteBase &, const QVariant &);
    // A setter of the value in its own C++ type (see EcrireNatif), given by its address.
    using TEcrireNatif = void (*)(TEntiteBase &, const void *);

    // LireStocke and EcrireStocke may be null when the stored form is the value itself; Ecrire is
    // null for a read-only property. EcrireNatif and EcrireStockeNatif, when given, run the same
    // setters as Ecrire and EcrireStocke.
    TProprieteEntite(const QString &Nom, TTypeProprieteEntite Type, int FormatDate, bool Calculee, TLire Lire,
                     TEcrire Ecrire, TLire LireStocke = nullptr, TEcrire EcrireStocke = nullptr,
                     TEcrireNatif EcrireNatif = nullptr, TEcrireNatif EcrireStockeNatif = nullptr);

    const QString &Nom() const { return FNom; }
    TTypeProprieteEntite Type() const { return FType; }
    // For tpeDate: the DSN format kind of the stored text (FormatDsnDate...); -1 otherwise.
    int FormatDate() const { return FFormatDate; }
    // An effective amount: computed from its Calc and Saisi pair, stored nowhere.
    bool Calculee() const { return FCalculee; }
    bool LectureSeule() const { return FEcrire == nullptr; }
    const TClasseEntite &Classe() const { return *FClasse; }

    // The value in the property's own type.
    QVariant Lire(const TEntiteBase &Entite) const;
    // Writes through the setter, so the modified rule applies.
    void Ecrire(TEntiteBase &Entite, const QVariant &Valeur) const;
    // The stored form: the DSN date text of a date, the amount text of an optional amount, the
    // value itself otherwise. Writing it follows the modified rule on the stored form.
    QVariant LireStocke(const TEntiteBase &Entite) const;
    void EcrireStocke(TEntiteBase &Entite, const QVariant &Valeur) const;
    // For a filler that has checked once, for the whole class, that each value it writes is of the
    // property's own type (its stored form when Stocke) and that the entity is of this class, as the
    // records' conversions do when they load a list: writes through the setter without checking the
    // class and the value again. Anything else goes through the checked writers above.
    void EcrireVerifie(TEntiteBase &Entite, const QVariant &Valeur, bool Stocke) const;
    // The same for a value already in the property's C++ type: QString for a text and for any stored
    // form, int, qint64, double, bool. It goes to the same setter without a QVariant made and read for
    // it (a list's conversion writes some 400,000 values); a property declared without such a setter
    // takes the QVariant way, and a value of another type the checked writers, which convert or refuse it.
    template<class T>
    void EcrireNatif(TEntiteBase &Entite, const T &Valeur, bool Stocke) const
    {
        const bool sonType = Stocke ? std::is_same_v<T, QString> : FType == TypeNatif<T>();
        const TEcrireNatif ecrire = Stocke ? FEcrireStockeNatif : FEcrireNatif;
        if (sonType && ecrire)
            ecrire(Entite, &Valeur);
        else if (sonType)
            EcrireVerifie(Entite, QVariant::fromValue(Valeur), Stocke);
        else if (Stocke)
            EcrireStocke(Entite, QVariant::fromValue(Valeur));
        else
            Ecrire(Entite, QVariant::fromValue(Valeur));
    }
    // Whether EcrireVerifie can take the stored form directly (the property has a writer of its own
    // for it).
    bool EcritStocke() const { return FEcrireStocke != nullptr; }

private:
    friend class TClasseEntite;
    // The kind whose values are kept in the C++ type T (-1: none).
    template<class T>
    static constexpr int TypeNatif()
    {
        if constexpr (std::is_same_v<T, QString>)
            return tpeTexte;
        else if constexpr (std::is_same_v<T, int>)
            return tpeEntier;
        else if constexpr (std::is_same_v<T, qint64>)
            return tpeId;
        else if constexpr (std::is_same_v<T, double>)
            return tpeDouble;
        else if constexpr (std::is_same_v<T, bool>)
            return tpeBooleen;
        else
            return -1;
    }
    void VerifierEntite(const TEntiteBase &Entite) const;
    QVariant Verifier(const QVariant &Valeur, bool Stocke) const;

    QString FNom;
    TTypeProprieteEntite FType;
    int FFormatDate;
    bool FCalculee;
    TLire FLire;
    TEcrire FEcrire;
    TLire FLireStocke;
    TEcrire FEcrireStocke;
    TEcrireNatif FEcrireNatif;
    TEcrireNatif FEcrireStockeNatif;
    const TClasseEntite *FClasse = nullptr;
};

// The class reference of an entity kind: its name, its virtual constructor and its properties.
class TClasseEntite
{
public:
    using TFabrique = TEntiteBase *(*)();

    TClasseEntite(const QString &Nom, const TClasseEntite *Parent, TFabrique Fabrique,
                  std::initializer_list<TProprieteEntite> Proprietes);
    TClasseEntite(const TClasseEntite &) = delete;
    TClasseEntite &operator=(const TClasseEntite &) = delete;

    const QString &Nom() const { return FNom; }
    const TClasseEntite *Parent() const { return FParent; }
    // A new empty object of this class (both flags false, Tag 0, Id 0).
    std::unique_ptr<TEntiteBase> Creer() const;
    bool HeriteDe(const TClasseEntite &Classe) const;

    // The ancestors' properties first, then the class's own, each in declared order.
    const QList<TProprieteEntite> &Proprietes() const { return FProprietes; }
    // Names are matched without regard to case; nullptr when the class has no such property.
    const TProprieteEntite *TrouverPropriete(QStringView Nom) const;
    // The same; raises EArgumentException for a name the class does not have.
    const TProprieteEntite &Propriete(QStringView Nom) const;

private:
    QString FNom;
    const TClasseEntite *FParent;
    TFabrique FFabrique;
    QList<TProprieteEntite> FProprietes;
};
