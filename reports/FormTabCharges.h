/*
 * Ties one report form to three layouts of the charges table. TFormTabCharges holds the layout
 * type and serves all three; TIQRTabCharges fixes that type as a template argument and sets it on
 * its form before loading. The generator classes then pair the form with the matching registration
 * and give the name and plan class code of the layout.
 */
#pragma once

#include "reports/EditionTabCharges.h"
#include "reports/GenererEdition.h"

// "Tableau des charges": per establishment, the contributions of the period per organisation, in the
// detailed, global or bordereau layout (A4 landscape).
class TFormTabCharges : public TFormQRBase
{
public:
    TFormTabCharges();
    QString ClassName() const override { return QStringLiteral("TFormTabCharges"); }
    static QString GetNom() { return QStringLiteral("Tableau des charges"); }
    QString Nom() const override { return GetNom(); }
    // The name and the layout: " détaillé", " global" or " bordereau".
    QString GetNomAvecType() const;

    TEditionTabCharges::TTypeEdition TypeEdition() const { return FTypeEdition; }
    void SetTypeEdition(TEditionTabCharges::TTypeEdition Valeur) { FTypeEdition = Valeur; }
    // Reads the layout type, so SetTypeEdition has to come first.
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

private:
    void Construire();

    TEditionTabCharges::TTypeEdition FTypeEdition = TEditionTabCharges::teIndeterminee;
    // Obtained while loading and printed later in the title band.
    QString FLibFiltreEtTri;
    // These four point to elements that belong to the bands of FEtat. Construire sets them,
    // QuickRepBeforePrint writes their texts, and they must not be deleted here.
    TElementEtat *FCodeDossier = nullptr;
    TElementEtat *FTitrePeriode = nullptr;
    TElementEtat *FTitreFiltreTri = nullptr;
    TElementEtat *FCabinet = nullptr;
};

// Registration of the form for one layout.
template<TEditionTabCharges::TTypeEdition Type>
class TIQRTabCharges : public TIntegQRBase<TFormTabCharges>
{
public:
    QString NomClasse() const override
    {
        // The last branch takes whatever is neither detailed nor global, so a new layout needs its
        // own branch here.
        return Type == TEditionTabCharges::teDetaillee ? QStringLiteral("TIQRTabChargesDetaille")
               : Type == TEditionTabCharges::teGlobale ? QStringLiteral("TIQRTabChargesGlobal")
                                                       : QStringLiteral("TIQRTabChargesBordereau");
    }
    void Charger(TParamsEdition *Params, const TBanqueEditions &Banques, TDataSet *KbmMemTable) override
    {
        // Set before the inherited call, so that the form already knows its layout when it is
        // loaded.
        FFiche->SetTypeEdition(Type);
        TIntegQRBase<TFormTabCharges>::Charger(Params, Banques, KbmMemTable);
    }
};
using TIQRTabChargesDetaille = TIQRTabCharges<TEditionTabCharges::teDetaillee>;
using TIQRTabChargesGlobal = TIQRTabCharges<TEditionTabCharges::teGlobale>;
using TIQRTabChargesBordereau = TIQRTabCharges<TEditionTabCharges::teBordereau>;

class TGenererEditionTabChargesDetaille
    : public TGenererEditionQRBase<TFormTabCharges, TIQRTabChargesDetaille>
{
public:
    // The suffix repeats the one in GetNomAvecType; change both together, here and in the two
    // classes below, or the generator and the printed title will differ.
    QString GetNom() const override { return TFormTabCharges::GetNom() + QStringLiteral(" détaillé"); }
    QString GetPlanClassCode() const override { return QStringLiteral("PECD"); }
};

class TGenererEditionTabChargesGlobal : public TGenererEditionQRBase<TFormTabCharges, TIQRTabChargesGlobal>
{
public:
    QString GetNom() const override { return TFormTabCharges::GetNom() + QStringLiteral(" global"); }
    QString GetPlanClassCode() const override { return QStringLiteral("PECG"); }
};

class TGenererEditionTabChargesBordereau
    : public TGenererEditionQRBase<TFormTabCharges, TIQRTabChargesBordereau>
{
public:
    QString GetNom() const override { return TFormTabCharges::GetNom() + QStringLiteral(" bordereau"); }
    QString GetPlanClassCode() const override { return QStringLiteral("PECB"); }
};
