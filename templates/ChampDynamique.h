#pragma once

#include "templates/Elements.h"

// Part a data field plays on the fill-in sheet.
enum class TNiveauTab : std::uint8_t { ntDispo, ntInter, ntModif };

// The base of the data, calculated, system and program fields: a text label whose caption is the
// field's value, or "[" code "]" when it shows its code.
class TCChampDynamique : public TCLabel
{
public:
    TCChampDynamique *ChampDynamique() override { return this; }
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teDyna; }
    int TailleEnreg() const override { return 486; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    bool ConvertirFormat(int Version, TFluxMQT &Flux) override;
    // Display kinds of older versions moved to their current numbers.
    void ConvertirDonnees(int Version) override;
    // Computes the field's value for the current record.
    virtual void Evaluer() {}

    // A stored display kind as the current versions number it; false when the version had no such kind.
    static bool ConvertirTypeChamp(int Version, std::uint8_t &Type);

    QString Code;
    // Display kind, and the kind as loaded.
    std::uint8_t TypeChamp = 0;
    std::uint8_t TypeChampOrg = 0;
    QString FormatPerso;
    TNiveauTab NiveauTab = TNiveauTab::ntDispo;
    QString Valeur;

protected:
    // The dynamic-field block: text block, code, kind, format and tab level.
    void EcrireDynamique(TBlocEcriture &Bloc) const;
    void LireDynamique(const TBlocLecture &Bloc);
    // The older block (453 bytes): no custom format.
    void LireDynamiqueAncien(const TBlocLecture &Bloc);
    void AppliquerLibelle();
};

class TCDyna : public TCChampDynamique
{};

class TCSysteme : public TCChampDynamique
{
public:
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teSysteme; }
};

// A data field of the data source (record type 6).
class TCRubrique : public TCChampDynamique
{
public:
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teRubrique; }
    int TailleEnreg() const override { return 487; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    bool ConvertirFormat(int Version, TFluxMQT &Flux) override;

    std::uint8_t TailleChamp = 0;
};

// A calculated field (record type 8): a formula of at most 512 characters.
class TCCalcul : public TCChampDynamique
{
public:
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teCalcul; }
    int TailleEnreg() const override { return 999; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    bool ConvertirFormat(int Version, TFluxMQT &Flux) override;
    // Forgets the computed result.
    void InvaliderResultat() { FResultatValide = false; }
    bool ResultatValide() const { return FResultatValide; }

    std::uint8_t TypeCalcul = 0;
    QString Formule;

protected:
    void EcrireCalcul(TBlocEcriture &Bloc) const;
    // Offset of the calculation mode: 486 now, 453 in the older layout.
    void LireCalcul(const TBlocLecture &Bloc, int Position);

    bool FResultatValide = false;
};

// A calculated field whose result goes to a merge field (record type 12).
class TCCalculDyna : public TCCalcul
{
public:
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teCalculDyna; }
    int TailleEnreg() const override { return 1064; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    bool ConvertirFormat(int Version, TFluxMQT &Flux) override;

    QString ChampFusion;
};
