#pragma once

#include "model/base/EntiteBase.h"
#include "model/base/QelListe.h"

#include <functional>
#include <memory>

// Valeur is a text that refuses the separator of the change list's text.
#define QEL_ACCESSEURS_ValeurDatee(Nom)                                                                      \
    QEL_LECTEUR_TEXTE_(Nom)                                                                                  \
    void Set##Nom(const QString &Value)                                                                      \
    {                                                                                                        \
        VerifierValeur(Value);                                                                               \
        Affecter(F##Nom, Value);                                                                             \
    }
#define QEL_CHAMP_ValeurDatee(Nom) QString F##Nom;
#define QEL_PROPRIETE_ValeurDatee(Nom) QEL_PROPRIETE_Texte(Nom)

// clang-format off
#define QEL_PROPRIETES_TDateValeur(P) \
    P(Double, Date)                   \
    P(ValeurDatee, Valeur)
// clang-format on

// One dated value of a contract change list: from Date on, the rubric holds Valeur. Declared here
// rather than inside the change list so that it gets its class reference like any entity; the change
// list names it TListeDeclarationModifContrat::TDateValeur.
class TDateValeur : public TEntiteBase
{
    QEL_ENTITE(TDateValeur, TEntiteBase)

    using TSurModification = std::function<void(TDateValeur *Sender)>;

    TDateValeur() = default;
    // Sets the three without marking the item modified. Raises EConvertError for a value that
    // holds ";", as Valeur's setter does.
    TDateValeur(TDateTime D, const QString &V, const TSurModification &E);

    // The change list's text separates its entries with ";" and escapes nothing: a value holding
    // one could not be read back, so it is refused (EConvertError) before it is stored.
    static void VerifierValeur(const QString &Valeur);

    // Called with the item whenever the modified rule leaves it modified, so that its change list
    // can rewrite its text.
    TSurModification OnSetModifie;

    void SetEstModifie(bool Value) override;
};

// DateValeurs is a text whose setter also drops the built list of dated values.
#define QEL_ACCESSEURS_TexteDateValeurs(Nom)                                                                 \
    QEL_LECTEUR_TEXTE_(Nom)                                                                                  \
    void Set##Nom(const QString &Value)                                                                      \
    {                                                                                                        \
        AffecterTexteDateValeurs(Value, true);                                                               \
    }
#define QEL_CHAMP_TexteDateValeurs(Nom) QString F##Nom;
#define QEL_PROPRIETE_TexteDateValeurs(Nom) QEL_PROPRIETE_Texte(Nom)

// clang-format off
#define QEL_PROPRIETES_TListeDeclarationModifContrat(P) \
    P(Texte, Rubrique)                                  \
    P(Id, DeclarationContratId)                         \
    P(Date, DateProfondeurRecalcul)                     \
    P(TexteDateValeurs, DateValeurs)
// clang-format on

// The successive dated values of one DSN rubric of a declared contract, identified by the contract
// and the rubric. They live as one text, DateValeurs, in which the change list travels to and from
// the payroll service, and as a list of items built from it on first use, which the screens edit;
// every change of the list or of an item rewrites the text at once.
//
// The text is "YYYYMMDD=value" entries separated by ";", which other components read as it stands:
// nothing is escaped. The values of the free-text rubric are texts; those of the other rubrics are DSN
// dates (shown in the items in the short date format) when they read as dates, and are kept as they
// stand otherwise (codes, workplaces, amounts), so that no value typed is lost. A value never holds ";" (the
// items refuse it); an "=" in it reads back, since an entry is split at its first "="; a value without date
// keeps its "=" ("=X"), so that it reads back as a value.
class TListeDeclarationModifContrat : public TEntiteBase
{
    QEL_ENTITE(TListeDeclarationModifContrat, TEntiteBase)

    using TDateValeur = ::TDateValeur;
    using TListeDateValeurs = TQelListe<TDateValeur>;

    // The rubric whose values are free texts; every other rubric holds dates.
    static constexpr QStringView RubriqueTexteLibre = u"S21.G00.41.021";

    // The list of dated values, owned by the change list, built from DateValeurs on first read.
    // Writing a different DateValeurs frees it: read it again afterwards. Raises the DSN date errors
    // for a malformed date in the text, and then keeps no list.
    TListeDateValeurs *DictionnaireDateValeurs();

    // Stores a different text and marks the change list modified; LibererListe drops the built list,
    // which the next read rebuilds from the text. An equal text changes nothing.
    void AffecterTexteDateValeurs(const QString &Texte, bool LibererListe);
    // The text of the current items.
    QString ConstruireTexteDateValeurs();
    // The change notification of the built list.
    void NotifierDictionnaire(TDateValeur *Item, TCollectionNotification Action);
    // The notification each item of the built list calls when it changes.
    void SurDateValeurModifiee(TDateValeur *Sender);

    // A new change list with the same rubric, contract, recalculation date and dated values, written
    // through the setters (so it reads as modified), with a list of its own.
    std::unique_ptr<TListeDeclarationModifContrat> Cloner() const;

private:
    // The built list belongs to one change list alone: a copy (Assigner) starts without one and
    // builds its own from the copied text.
    class TDictionnaire
    {
    public:
        TDictionnaire() = default;
        TDictionnaire(const TDictionnaire &) {}
        TDictionnaire &operator=(const TDictionnaire &)
        {
            Liberer();
            return *this;
        }
        ~TDictionnaire() { Liberer(); }

        void Liberer()
        {
            // Freeing the items must not rewrite the text.
            if (Liste)
                Liste->OnNotify = nullptr;
            Liste.reset();
        }

        std::unique_ptr<TListeDateValeurs> Liste;
    };

    bool EstTexteLibre() const { return Rubrique() == RubriqueTexteLibre; }

    TDictionnaire FDictionnaire;
};
