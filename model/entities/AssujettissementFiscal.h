#pragma once

#include "model/base/EntiteQelPaie.h"

// Fiscal items of a DSN.

// clang-format off
#define QEL_PROPRIETES_TAssujettissementFiscal(P) \
    P(Double, MontantCalc)                        \
    P(Nullable, MontantSaisi)                     \
    P(Effectif, Montant)                          \
    P(Booleen, Exclure)                           \
    P(Texte, Code)                                \
    P(Id, DsnId)                                  \
    P(Entier, Millesime)                          \
    P(Texte, MotifNonAssuj)
// clang-format on

// A tax the dossier is liable to for a year.
class TAssujettissementFiscal : public TEntiteQelPaie
{
    QEL_ENTITE(TAssujettissementFiscal, TEntiteQelPaie)

    bool OrigineProd() const { return MontantCalc() != 0.0; }
};

// clang-format off
#define QEL_PROPRIETES_TAffectationFiscale(P) \
    P(Entier, Effectif)                       \
    P(Booleen, Prod)                          \
    P(Booleen, Exclure)                       \
    P(Id, DsnId)                              \
    P(Texte, NicFiscal)                       \
    P(Texte, InseeCommune)                    \
    P(Texte, TypePersonnel)                   \
    P(Entier, Millesime)
// clang-format on

// The tax assignment of the dossier's staff for a year.
class TAffectationFiscale : public TEntiteQelPaie
{
    QEL_ENTITE(TAffectationFiscale, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TRegularisationPas(P) \
    P(Mois, DateMois)                        \
    P(Texte, TypeRegPas)                     \
    P(Double, NetFiscalEcart)                \
    P(Double, NetFiscalErreur)               \
    P(Double, TauxEcart)                     \
    P(Double, TauxErreur)                    \
    P(Double, Mtt)                           \
    P(Id, VersementId)                       \
    P(Double, MttNonImposable)               \
    P(Double, MttAbattementFiscal)           \
    P(Double, MttSoumisPas)                  \
    P(Double, MttNonImposableErr)            \
    P(Double, MttAbattementFiscalErr)        \
    P(Double, MttSoumisPasErr)
// clang-format on

// A regularisation of withholding tax on a payment: the names ending in Ecart hold gaps, those
// ending in Err or Erreur the erroneous values being corrected.
class TRegularisationPas : public TEntiteQelPaie
{
    QEL_ENTITE(TRegularisationPas, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TTitre(P) \
    P(Texte, CodeCtx)            \
    P(Entier, Nombre)            \
    P(Double, MontantUnitaire)   \
    P(Double, FractionGain)      \
    P(Date, DateAttribution)     \
    P(Date, DateAcquisition)     \
    P(Double, PrixSouscription)  \
    P(Entier, DureeExercice)     \
    P(Texte, TypeTitreStr)       \
    P(Id, DeclarationSalarieId)
// clang-format on

// A grant of shares or share options to a declared employee.
class TTitre : public TEntiteQelPaie
{
    QEL_ENTITE(TTitre, TEntiteQelPaie)

    // The kind of grant; its ordinal, the code text, is the number of the DSN block that declares it.
    enum TTypeTitre : quint8 {
        ttActionsGratuites = 87,
        ttStockOptions = 88,
        ttBspce = 89, // share warrants for company founders
    };

    // Exactly "87", "88" or "89"; raises for any other text, the empty one included.
    static TTypeTitre StringToTypeTitre(const QString &Texte);
    static QString TypeTitreToString(TTypeTitre Type);

    TTypeTitre TypeTitre() const { return StringToTypeTitre(TypeTitreStr()); }
    void SetTypeTitre(TTypeTitre Value) { SetTypeTitreStr(TypeTitreToString(Value)); }
};
