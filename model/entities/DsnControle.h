#pragma once

#include "model/base/EntiteQelPaie.h"

// Kind of value of a DSN rubric, its ordinal being the character code of its letter. Only four
// letters mean something to the screens; any other single character passes through unchanged (hence
// 16 bits: a letter beyond one byte must not turn into another nature).
enum TNatureControle : quint16 {
    ncAlphanumerique = 'A', // free text
    ncDate = 'D',
    ncEnumeration = 'E', // a code of the rubric's value list
    ncNumerique = 'N',   // an amount
};

// The nature whose letter is the single character of Texte; raises for any other length.
TNatureControle StringToNatureControle(const QString &Texte);
QString NatureControleToString(TNatureControle Nature);

// clang-format off
#define QEL_PROPRIETES_TDsnControle(P) \
    P(Texte, Segment)                  \
    P(Texte, Lib)                      \
    P(Entier, LgMax)                   \
    P(Entier, LgMin)                   \
    P(Texte, Usage)                    \
    P(Entier, PageCdc)                 \
    P(Texte, Datatype)                 \
    P(Entier, Phase)                   \
    P(NatureControle, Nature)
// clang-format on

// The enumerations of these classes cross by name in the form in which they travel: the nature as its
// letter, the personnel-type format as its three-character code, the message kind as its ordinal.
#define QEL_ACCESSEURS_NatureControle(Nom)                                                                   \
    TNatureControle Nom() const                                                                              \
    {                                                                                                        \
        return StringToNatureControle(F##Nom);                                                               \
    }                                                                                                        \
    void Set##Nom(TNatureControle Value)                                                                     \
    {                                                                                                        \
        Affecter(F##Nom, NatureControleToString(Value));                                                     \
    }
#define QEL_CHAMP_NatureControle(Nom) QString F##Nom;
#define QEL_PROPRIETE_NatureControle(Nom)                                                                    \
    TProprieteEntite(                                                                                        \
        QStringLiteral(#Nom), tpeTexte, -1, false,                                                           \
        [](const TEntiteBase &e) -> QVariant { return static_cast<const C &>(e).F##Nom; },                   \
        [](TEntiteBase &e, const QVariant &v) {                                                              \
            static_cast<C &>(e).Set##Nom(StringToNatureControle(v.toString()));                              \
        })

// The control rule of one DSN rubric: how the declaration screens edit its value, and where the
// rubric stands in the norm's documentation.
class TDsnControle : public TEntiteQelPaie
{
    // Nature is kept as its one-letter text; reading it on a rule without nature raises.
    QEL_ENTITE(TDsnControle, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TCodeTypePers(P) \
    P(Texte, Code)                      \
    P(Texte, Libelle)                   \
    P(FormatCtp, Format)
// clang-format on

#define QEL_ACCESSEURS_FormatCtp(Nom)                                                                        \
    TFormatCtp Nom() const                                                                                   \
    {                                                                                                        \
        return F##Nom;                                                                                       \
    }                                                                                                        \
    void Set##Nom(TFormatCtp Value)                                                                          \
    {                                                                                                        \
        Affecter(F##Nom, Value);                                                                             \
    }
#define QEL_CHAMP_FormatCtp(Nom) TFormatCtp F##Nom = Reduction;
#define QEL_PROPRIETE_FormatCtp(Nom)                                                                         \
    TProprieteEntite(                                                                                        \
        QStringLiteral(#Nom), tpeTexte, -1, false,                                                           \
        [](const TEntiteBase &e) -> QVariant { return FormatCtpToString(static_cast<const C &>(e).Nom()); }, \
        [](TEntiteBase &e, const QVariant &v) {                                                              \
            static_cast<C &>(e).Set##Nom(StringToFormatCtp(v.toString()));                                   \
        })

// A personnel type code of the contribution tables.
class TCodeTypePers : public TEntiteQelPaie
{
public:
    // How the code is used; outside the entity each member travels as a three-character text.
    enum TFormatCtp : quint8 { Reduction, Exoneration, Cotisation, MontantDansAssiette, Cloture };

    QEL_ENTITE(TCodeTypePers, TEntiteQelPaie)

    // Code + " - " + Libelle.
    QString LibAffichage() const override;
};

// "DED", "EXO", "000", "MDA" or "CLO", compared upper-cased; raises for any other text.
TCodeTypePers::TFormatCtp StringToFormatCtp(const QString &Texte);
// "000" for Cotisation and for any ordinal outside the enumeration.
QString FormatCtpToString(TCodeTypePers::TFormatCtp Format);

// clang-format off
#define QEL_PROPRIETES_TResultatCtrl(P) \
    P(Id, DsnId)                        \
    P(Id, CibleId)                      \
    P(Texte, Segment)                   \
    P(Texte, SegmentCdc)                \
    P(Texte, Msg)                       \
    P(TypeMsg, TypeMsg)                 \
    P(TypeMsgInt, TypeMsgInt)
// clang-format on

#define QEL_ACCESSEURS_TypeMsg(Nom)                                                                          \
    TType Nom() const                                                                                        \
    {                                                                                                        \
        return F##Nom;                                                                                       \
    }                                                                                                        \
    void Set##Nom(TType Value)                                                                               \
    {                                                                                                        \
        Affecter(F##Nom, Value);                                                                             \
    }
#define QEL_CHAMP_TypeMsg(Nom) TType F##Nom = Erreur;
#define QEL_PROPRIETE_TypeMsg(Nom)                                                                           \
    TProprieteEntite(                                                                                        \
        QStringLiteral(#Nom), tpeEntier, -1, false,                                                          \
        [](const TEntiteBase &e) -> QVariant { return int(static_cast<const C &>(e).Nom()); },               \
        [](TEntiteBase &e, const QVariant &v) {                                                              \
            static_cast<C &>(e).Set##Nom(static_cast<C::TType>(v.toInt()));                                  \
        })
// The ordinal of TypeMsg, read only.
#define QEL_ACCESSEURS_TypeMsgInt(Nom)                                                                       \
    int Nom() const                                                                                          \
    {                                                                                                        \
        return TypeMsg();                                                                                    \
    }
#define QEL_CHAMP_TypeMsgInt(Nom)
#define QEL_PROPRIETE_TypeMsgInt(Nom)                                                                        \
    TProprieteEntite(                                                                                        \
        QStringLiteral(#Nom), tpeEntier, -1, false,                                                          \
        [](const TEntiteBase &e) -> QVariant { return static_cast<const C &>(e).Nom(); }, nullptr)

// One message of the control of a DSN.
class TResultatCtrl : public TEntiteQelPaie
{
public:
    enum TType : quint8 { Erreur, Avertissement, Information };

    QEL_ENTITE(TResultatCtrl, TEntiteQelPaie)
};
