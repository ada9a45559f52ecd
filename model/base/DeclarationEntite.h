/*
 * Turns one property list into three pieces of code by expanding it with three macros: QEL_ENTITE
 * makes the public accessors and the private fields, QEL_DEFINIR_ENTITE the rows of the property
 * table. Each pastes the kind onto its own prefix, so a new kind needs a macro in all three
 * families, even an empty one. Access by name goes through a row's lambda, which casts the entity
 * and calls the same getter or setter as direct code; stored forms reach the text field itself,
 * written through Affecter. The list must be defined before QEL_ENTITE is used, and QEL_ENTITE
 * leaves the class in its public section.
 */
#pragma once

// Compact declaration of entity classes. A class lists its properties once, one line each, in an
// X-macro named QEL_PROPRIETES_<class>:
//
//     #define QEL_PROPRIETES_TPreavis(P)  P(Texte, TypePreavis)  P(Date, DateDeb)  P(Id, ContratId)
//
//     class TPreavis : public TEntiteQelPaie
//     {
//         QEL_ENTITE(TPreavis, TEntiteQelPaie)
//     };
//
// (in the headers, one P(...) per line, continued by a backslash) and its .cpp says
// QEL_DEFINIR_ENTITE(TPreavis). From the list come the private fields FX, the getters X(), the setters SetX()
// with the common setter rule, the field-by-field copy that Assigner uses (the class's copy assignment), the
// class reference with its name (used by the display text) and the table of properties reached by name
// (TClasseEntite::Proprietes).
//
// Kinds of property:
//   Texte, Entier, Id, Double, Booleen   QString, int, qint64, double, bool kept as themselves
//   Date, DateHeure, Mois                TDateTime kept as DSN date text "YYYYMMDD",
//                                        "YYYYMMDDHHNNSS", "YYYYMM"
//   Nullable                             TDoubleNullable kept as amount text ("" for none)
//   Effectif                             the effective value of the pair XCalc (Double) and
//                                        XSaisi (Nullable), which the list must declare too:
//                                        reads XSaisi when it has a value, else XCalc; writing
//                                        the computed value clears the entry, any other value
//                                        is entered
//   EffectifLecture                      the same, read only
//
// A class that owns another object gives itself a copy assignment that copies it properly (or
// deletes it, and then overrides CopierDe).

#define QEL_ENTITE(Classe, Base)                                                                             \
public:                                                                                                      \
    using Ancetre = Base;                                                                                    \
    static const TClasseEntite &ClasseStatique();                                                            \
    const TClasseEntite &ClasseEntite() const override                                                       \
    {                                                                                                        \
        return ClasseStatique();                                                                             \
    }                                                                                                        \
    QEL_PROPRIETES_##Classe(QEL_ACCESSEURS_)                                                                 \
                                                                                                             \
        protected : void                                                                                     \
                    CopierDe(const TEntiteBase &Source) override                                             \
    {                                                                                                        \
        *this = static_cast<const Classe &>(Source);                                                         \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    QEL_PROPRIETES_##Classe(QEL_CHAMP_)                                                                      \
                                                                                                             \
        public:

// The class reference is a local static, built on the first call. Its construction calls the
// ancestor's ClasseStatique first, so the parent's table is complete when it is copied, whatever
// the order in which the source files are initialised. There is one object per class, which
// HeriteDe relies on when it compares addresses. The rows are expanded inside a member function,
// so their lambdas may reach the private fields, and C gives them the class. The factory needs a
// class that is not abstract and has a default constructor.
#define QEL_DEFINIR_ENTITE(Classe)                                                                           \
    const TClasseEntite &Classe::ClasseStatique()                                                            \
    {                                                                                                        \
        using C = Classe;                                                                                    \
        static const TClasseEntite classe(QStringLiteral(#Classe), &Ancetre::ClasseStatique(),               \
                                          []() -> TEntiteBase * { return new C; },                           \
                                          {QEL_PROPRIETES_##Classe(QEL_PROPRIETE_)});                        \
        return classe;                                                                                       \
    }

// Getters and setters.
#define QEL_ACCESSEURS_(Genre, Nom) QEL_ACCESSEURS_##Genre(Nom)
// For P(Entier, Rang) this gives int Rang() const and SetRang(int), which hands FRang and the new
// value to Affecter. A setter does not assign the field itself: doing so would bypass the modified
// rule that Affecter applies.
#define QEL_ACCESSEURS_VALEUR_(Type, Nom)                                                                    \
    Type Nom() const                                                                                         \
    {                                                                                                        \
        return F##Nom;                                                                                       \
    }                                                                                                        \
    void Set##Nom(Type Value)                                                                                \
    {                                                                                                        \
        Affecter(F##Nom, Value);                                                                             \
    }
// The getter of a text property; classes with a text of their own kind reuse it.
#define QEL_LECTEUR_TEXTE_(Nom)                                                                              \
    const QString &Nom() const                                                                               \
    {                                                                                                        \
        return F##Nom;                                                                                       \
    }
// The getter returns a reference to the field, not a copy: it must not outlive the entity, and it
// shows the new text after the next SetX. A caller that needs the old value across a write has to
// copy it first.
#define QEL_ACCESSEURS_Texte(Nom)                                                                            \
    QEL_LECTEUR_TEXTE_(Nom)                                                                                  \
    void Set##Nom(const QString &Value)                                                                      \
    {                                                                                                        \
        Affecter(F##Nom, Value);                                                                             \
    }
// The C++ type here has to match the one QEL_CHAMP_ gives the field and the one in the property's
// row. With int accessors over a qint64 field, for instance, the identifier 5000000000 would be
// read back as 705032704.
#define QEL_ACCESSEURS_Entier(Nom) QEL_ACCESSEURS_VALEUR_(int, Nom)
#define QEL_ACCESSEURS_Id(Nom) QEL_ACCESSEURS_VALEUR_(qint64, Nom)
#define QEL_ACCESSEURS_Double(Nom) QEL_ACCESSEURS_VALEUR_(double, Nom)
#define QEL_ACCESSEURS_Booleen(Nom) QEL_ACCESSEURS_VALEUR_(bool, Nom)
// The field holds the text, so each read parses it again; a loop that needs the date many times
// does better to keep it in a variable. Format is used for writing only: StrDsnToDate gets nothing
// but the text, for the three kinds alike.
#define QEL_ACCESSEURS_DATE_(Nom, Format)                                                                    \
    TDateTime Nom() const                                                                                    \
    {                                                                                                        \
        return StrDsnToDate(F##Nom);                                                                         \
    }                                                                                                        \
    void Set##Nom(TDateTime Value)                                                                           \
    {                                                                                                        \
        AffecterDate(F##Nom, Format, Value);                                                                 \
    }
// The three kinds differ in how much of the date the text keeps. For 15 March 2024 at 10:30, Date
// keeps "20240315", DateHeure "20240315103000" and Mois "202403", so a Mois property does not give
// back the day that was set.
#define QEL_ACCESSEURS_Date(Nom) QEL_ACCESSEURS_DATE_(Nom, FormatDsnDate)
#define QEL_ACCESSEURS_DateHeure(Nom) QEL_ACCESSEURS_DATE_(Nom, FormatDsnDateHeure)
#define QEL_ACCESSEURS_Mois(Nom) QEL_ACCESSEURS_DATE_(Nom, FormatDsnMois)
// The getter builds a new TDoubleNullable from the text on each call, so changing the returned
// object leaves the entity as it was; only SetX writes to the field.
#define QEL_ACCESSEURS_Nullable(Nom)                                                                         \
    TDoubleNullable Nom() const                                                                              \
    {                                                                                                        \
        return TDoubleNullable(F##Nom);                                                                      \
    }                                                                                                        \
    void Set##Nom(const TDoubleNullable &Value)                                                              \
    {                                                                                                        \
        AffecterNullable(F##Nom, Value);                                                                     \
    }
// Nom##Saisi and Nom##Calc are pasted names: Montant reads MontantSaisi() and MontantCalc(), and a
// list lacking either does not compile. Their place in the list is free, since the bodies of
// member functions see the whole class.
#define QEL_ACCESSEURS_EffectifLecture(Nom)                                                                  \
    double Nom() const                                                                                       \
    {                                                                                                        \
        return ValeurEffective(Nom##Saisi(), Nom##Calc());                                                   \
    }
// Only the entry is written, never XCalc, and the comparison is exact. With MontantCalc at 100,
// SetMontant(100) clears the entry and Montant follows later changes of the computed value;
// SetMontant(120) enters 120, which stays when MontantCalc becomes 130. The computed value must
// therefore be set first: with MontantCalc still at 0, SetMontant(100) enters 100, and a later
// SetMontantCalc(100) does not remove that entry.
#define QEL_ACCESSEURS_Effectif(Nom)                                                                         \
    QEL_ACCESSEURS_EffectifLecture(Nom) void Set##Nom(double Value)                                          \
    {                                                                                                        \
        Set##Nom##Saisi(Value == Nom##Calc() ? TDoubleNullable() : TDoubleNullable(Value));                  \
    }

// Fields.
#define QEL_CHAMP_(Genre, Nom) QEL_CHAMP_##Genre(Nom)
#define QEL_CHAMP_Texte(Nom) QString F##Nom;
// The numbers and the boolean need their initial values, as built-in types would otherwise start
// undefined in a new entity; a QString starts empty by itself.
#define QEL_CHAMP_Entier(Nom) int F##Nom = 0;
#define QEL_CHAMP_Id(Nom) qint64 F##Nom = 0;
#define QEL_CHAMP_Double(Nom) double F##Nom = 0.0;
#define QEL_CHAMP_Booleen(Nom) bool F##Nom = false;
// Dates and optional amounts are fields of text, so the copy assignment carries their stored form
// over unchanged, with no parsing or formatting on the way.
#define QEL_CHAMP_Date(Nom) QString F##Nom;
#define QEL_CHAMP_DateHeure(Nom) QString F##Nom;
#define QEL_CHAMP_Mois(Nom) QString F##Nom;
#define QEL_CHAMP_Nullable(Nom) QString F##Nom;
// An effective amount has no field of its own. The empty macros must stay, because QEL_ENTITE
// expands the list for every kind; a copied entity gets the amount through its XCalc and XSaisi
// fields.
#define QEL_CHAMP_Effectif(Nom)
#define QEL_CHAMP_EffectifLecture(Nom)

// Rows of the property table (inside QEL_DEFINIR_ENTITE, where C names the class).
#define QEL_PROPRIETE_(Genre, Nom) QEL_PROPRIETE_##Genre(Nom),
// The cast is unchecked and holds because TProprieteEntite verifies the entity's class before it
// calls a reader. The lambda captures nothing, which lets it convert to the plain function pointer
// TLire; a capture would not compile.
#define QEL_LIRE_(Nom)                                                                                       \
    [](const TEntiteBase &e) -> QVariant { return QVariant::fromValue(static_cast<const C &>(e).Nom()); }
// Gives two writers to the same setter, one from a QVariant and one from the address of a TypeCpp.
// The two nulls between them say that there is no separate stored form, so LireStocke and
// EcrireStocke fall back to the plain value.
#define QEL_PROPRIETE_VALEUR_(Nom, Type, TypeCpp)                                                            \
    TProprieteEntite(                                                                                        \
        QStringLiteral(#Nom), Type, -1, false, QEL_LIRE_(Nom),                                               \
        [](TEntiteBase &e, const QVariant &v) { static_cast<C &>(e).Set##Nom(v.value<TypeCpp>()); },         \
        nullptr, nullptr,                                                                                    \
        [](TEntiteBase &e, const void *v) {                                                                  \
            static_cast<C &>(e).Set##Nom(*static_cast<const TypeCpp *>(v));                                  \
        })
// The kind and the C++ type must stay paired as in TProprieteEntite::TypeNatif, the only check
// made before the native writer reads through its untyped pointer. If the Entier row named qint64
// here, an int passed by EcrireNatif would be read as eight bytes instead of four.
#define QEL_PROPRIETE_Texte(Nom) QEL_PROPRIETE_VALEUR_(Nom, tpeTexte, QString)
#define QEL_PROPRIETE_Entier(Nom) QEL_PROPRIETE_VALEUR_(Nom, tpeEntier, int)
#define QEL_PROPRIETE_Id(Nom) QEL_PROPRIETE_VALEUR_(Nom, tpeId, qint64)
#define QEL_PROPRIETE_Double(Nom) QEL_PROPRIETE_VALEUR_(Nom, tpeDouble, double)
#define QEL_PROPRIETE_Booleen(Nom) QEL_PROPRIETE_VALEUR_(Nom, tpeBooleen, bool)
// Stored forms are written as text, compared as text.
#define QEL_PROPRIETE_STOCKE_(Nom)                                                                           \
    [](const TEntiteBase &e) -> QVariant { return static_cast<const C &>(e).F##Nom; },                       \
        [](TEntiteBase &e, const QVariant &v) {                                                              \
            C &c = static_cast<C &>(e);                                                                      \
            c.Affecter(c.F##Nom, v.toString());                                                              \
        },                                                                                                   \
        nullptr, [](TEntiteBase &e, const void *v) {                                                         \
            C &c = static_cast<C &>(e);                                                                      \
            c.Affecter(c.F##Nom, *static_cast<const QString *>(v));                                          \
        }
// QEL_PROPRIETE_STOCKE_ supplies the last four arguments: the stored reader and writer, a null
// native writer for the date itself, and a native writer for its text. A double given to
// EcrireNatif for a date thus takes the checked way through Ecrire. The stored writers put the
// text into the field without looking at its format, so the caller must supply the one that
// FormatDate() reports.
#define QEL_PROPRIETE_DATE_(Nom, Format)                                                                     \
    TProprieteEntite(                                                                                        \
        QStringLiteral(#Nom), tpeDate, Format, false, QEL_LIRE_(Nom),                                        \
        [](TEntiteBase &e, const QVariant &v) { static_cast<C &>(e).Set##Nom(v.toDouble()); },               \
        QEL_PROPRIETE_STOCKE_(Nom))
// The format must be the same as in the accessors of this kind. The row's one is what FormatDate()
// tells a caller, the accessor's one is what SetX writes with; if they differed, the field would
// hold text of two shapes.
#define QEL_PROPRIETE_Date(Nom) QEL_PROPRIETE_DATE_(Nom, FormatDsnDate)
#define QEL_PROPRIETE_DateHeure(Nom) QEL_PROPRIETE_DATE_(Nom, FormatDsnDateHeure)
#define QEL_PROPRIETE_Mois(Nom) QEL_PROPRIETE_DATE_(Nom, FormatDsnMois)
// No amount and zero stay distinct in both directions: a property without a value reads as an
// invalid QVariant and one holding 0 as a valid 0.0, and writing an invalid QVariant empties the
// property where writing 0.0 sets it to zero.
#define QEL_PROPRIETE_Nullable(Nom)                                                                          \
    TProprieteEntite(                                                                                        \
        QStringLiteral(#Nom), tpeNullable, -1, false,                                                        \
        [](const TEntiteBase &e) -> QVariant {                                                               \
            const TDoubleNullable n = static_cast<const C &>(e).Nom();                                       \
            return n.ContientValeur() ? QVariant(n.Valeur()) : QVariant();                                   \
        },                                                                                                   \
        [](TEntiteBase &e, const QVariant &v) {                                                              \
            static_cast<C &>(e).Set##Nom(v.isValid() ? TDoubleNullable(v.toDouble()) : TDoubleNullable());   \
        },                                                                                                   \
        QEL_PROPRIETE_STOCKE_(Nom))
// Calculee is true and no stored form is given, so LireStocke returns the effective value and
// EcrireStocke ends in SetX, that is in XSaisi. Code that loads the pair has to leave this
// property out: writing 120 here while XCalc is still 0 would create an entry of 120. With no
// native setter, EcrireNatif passes a double on as a QVariant.
#define QEL_PROPRIETE_Effectif(Nom)                                                                          \
    TProprieteEntite(QStringLiteral(#Nom), tpeDouble, -1, true, QEL_LIRE_(Nom),                              \
                     [](TEntiteBase &e, const QVariant &v) { static_cast<C &>(e).Set##Nom(v.toDouble()); })
// The null writer is what makes LectureSeule() true and has Ecrire raise EInvalidOperation;
// EcrireStocke ends the same way, since it falls back to Ecrire.
#define QEL_PROPRIETE_EffectifLecture(Nom)                                                                   \
    TProprieteEntite(QStringLiteral(#Nom), tpeDouble, -1, true, QEL_LIRE_(Nom), nullptr)
