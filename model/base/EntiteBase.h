#pragma once

#include "model/base/ClasseEntite.h"
#include "model/base/DoubleNullable.h"
#include "model/base/QelDates.h"

#include <QString>

// The root of every payroll entity: a modified flag that setters raise and loading does not, an
// initialisation bracket that keeps the flag still while an object is filled, a copy of another
// object of the same class, a display text and a free tag. Entities are plain in-memory data:
// they never read or write a file, a database or a stream.
class TEntiteBase
{
public:
    TEntiteBase() = default;
    virtual ~TEntiteBase() = default;

    static const TClasseEntite &ClasseStatique();
    // The class reference of the object's own class.
    virtual const TClasseEntite &ClasseEntite() const { return ClasseStatique(); }
    QString ClassName() const { return ClasseEntite().Nom(); }

    // The text shown for the object in lists and combo boxes; the class name here.
    virtual QString LibAffichage() const;
    virtual bool EstModifie() const { return FModifie; }
    // Does nothing while an initialisation is in progress.
    virtual void SetEstModifie(bool Value);
    // Free for callers; writing it marks nothing.
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }

    // Makes this object a copy of Entite, which must be of exactly the same class: every field,
    // the modified flag, the initialisation flag, Tag and Id included; no setter runs. Raises
    // EArgumentNilException for nullptr and EArgumentException for another class, leaving this
    // object unchanged.
    virtual void Assigner(const TEntiteBase *Entite);
    // True clears the modified flag and opens an initialisation; false closes it and keeps the
    // flag as it is. Setters called in between leave the object not modified.
    virtual void Initialiser(bool B);

protected:
    // Copies stay within the class: Assigner checks the class, then copies.
    TEntiteBase(const TEntiteBase &) = default;
    TEntiteBase &operator=(const TEntiteBase &) = default;
    // Copies every field of Source, of exactly this object's class (QEL_ENTITE generates it).
    virtual void CopierDe(const TEntiteBase &Source) { *this = Source; }

    // The common setter rule: store only a different value, then mark the object modified.
    template<class T>
    void Affecter(T &Champ, const T &Value)
    {
        if (Champ != Value) {
            Champ = Value;
            SetEstModifie(true);
        }
    }
    // A date kept as DSN date text: compared as a date, stored as the text of Format.
    void AffecterDate(QString &Champ, int Format, TDateTime Value);
    // An optional amount kept as text: compared as an optional amount, stored as its text.
    void AffecterNullable(QString &Champ, const TDoubleNullable &Value);

private:
    bool FModifie = false;
    bool FInitalisationEnCours = false;
    int FTag = 0;
};

// An entity with a 64-bit identifier: 0 until the service stores it.
class TEntiteId : public TEntiteBase
{
public:
    static const TClasseEntite &ClasseStatique();
    const TClasseEntite &ClasseEntite() const override { return ClasseStatique(); }

    // The class name followed by "(Id: n)".
    QString LibAffichage() const override;
    virtual qint64 Id() const { return FId; }
    // Never marks the object modified.
    virtual void SetId(qint64 Value) { FId = Value; }

protected:
    void CopierDe(const TEntiteBase &Source) override { *this = static_cast<const TEntiteId &>(Source); }

    qint64 FId = 0;
};

// The effective value of a computed/entered pair: the entered value when there is one.
inline double ValeurEffective(const TDoubleNullable &Saisi, double Calc)
{
    return Saisi.ContientValeur() ? Saisi.Valeur() : Calc;
}

#include "model/base/DeclarationEntite.h"
