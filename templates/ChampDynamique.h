#pragma once

#include "base/Exception.h"
#include "templates/Elements.h"

#include <memory>

class TDataSet;
class TEvaluateur;

// A calculated field asked for its own value while it is being computed: the fields' formulas refer
// to each other in a cycle, which has no value.
QEL_DECLARE_EXCEPTION(ECalculCirculaire, Exception);

// Part a data field plays on the fill-in sheet.
enum class TNiveauTab : std::uint8_t { ntDispo, ntInter, ntModif };

// The base of the data, calculated, system and program fields: a text label whose caption is the
// field's value, or "[" code "]" when it shows its code.
class TCChampDynamique : public TCLabel
{
public:
    // Numeric display, value "0", code "AUCUN_CODE".
    TCChampDynamique();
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
    // SurAvantImpression, the text label's printing of the formatted value (the code in size 6 in
    // design mode), SurApresImpression.
    TRect Imprime(TDestinationImpression Destination) override;

    const QString &EnChaine() const { return Valeur; }
    // Stores the raw value and shows it formatted.
    void SetEnChaine(const QString &Texte);
    // The value through its display kind; "#VALEUR" when it cannot be formatted.
    QString EnChaineFormatee() const;
    // EZeroDivide for "#DPZ", ECalculCirculaire for "#CYCLE", EConvertError for a value that is no
    // number.
    double EnDecimal() const;
    void SetEnDecimal(double Nombre);
    // At most 128 characters, shown between brackets.
    void SetCode(const QString &Texte);

    TComposantEvnt SurAvantImpression;
    TComposantEvnt SurApresImpression;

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

// The part before (0) or after (1) the first ";" of a code.
QString PartieCode(const QString &Code, int Partie);
// The field, ";" and the key, or the field alone without key.
QString ComposerCode(const QString &Champ, const QString &Cle);
// Positions a table on its key; false when no record has it. A query cannot be positioned
// (EDatabaseError "Objet d'accès aux données non reconnu").
bool RechercherCle(TDataSet &Donnees, const QString &Cle);

// A value the program gives through SurEvaluer.
class TCDyna : public TCChampDynamique
{
public:
    void Evaluer() override;
    TComposantEvnt SurEvaluer;
};

// Date, time or page number: "DATE", "HEURE", "PAGE(L)", "PAGE(G)".
class TCSysteme : public TCChampDynamique
{
public:
    TCSysteme();
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teSysteme; }
    void Evaluer() override;
    std::int32_t NbPagesAvant = 0;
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
    void Evaluer() override { Fusion(); }

    QString ChampDeFusion() const { return PartieCode(Code, 0).left(64); }
    QString CleDeFusion() const { return PartieCode(Code, 1).left(64); }
    void SetChampDeFusion(const QString &Champ);
    void SetCleDeFusion(const QString &Cle);
    // The value of the merge field at the record of the key; a failure is logged and shows "#CHAMP".
    void Fusion();
    // Writes the value back into the merge field; a refused write is cancelled.
    void MAJDonnees();
    bool Modifie() const { return FModifie; }
    void SetModifie(bool Valeur);
    // Clears an entry: "0" for an integer value, empty otherwise; the band stays marked changed.
    void AnnulerSaisie();

    std::uint8_t TailleChamp = 0;
    TDataSet *Donnees = nullptr;
    // Background of a changed field; -1 = no highlighting.
    TColor CouleurModif = -1;

private:
    bool FModifie = false;
};

// How a calculated field combines its result with its value.
enum TTypeCalcul : std::uint8_t { tcAucun, tcSomme, tcDifference };

// A calculated field (record type 8): a formula of at most 512 characters whose operands are the
// bracketed codes of other fields.
class TCCalcul : public TCChampDynamique
{
public:
    TCCalcul();
    ~TCCalcul() override;
    void SetBandeMere(TCBande *Bande) override;
    void Evaluer() override { Calculer(false); }
    // Computes the formula (once until invalidated): "#DPZ" for a division by zero, "#CYCLE" when the
    // field's value depends on itself (directly or through other calculated fields) or on such a
    // field, "#CALCUL" for any other failure; the failure is logged. The fields it uses are computed
    // first, one at a time, so that a long chain of fields each using the next never nests as deep as
    // the chain.
    void Calculer(bool Forcer);
    double ValeurOperande(const QString &CodeOperande);

    TListeComposants *ListeComposants = nullptr;
    std::function<double(const QString &)> SurRefNonTrouvee;
    TComposantEvnt SurCalculer;
    bool OperandeObligatoire = true;

    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teCalcul; }
    int TailleEnreg() const override { return 999; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    bool ConvertirFormat(int Version, TFluxMQT &Flux) override;
    // Forgets the computed result.
    void InvaliderResultat()
    {
        FResultatValide = false;
        FTente = false;
    }
    // Takes a value as the computed result (a running field corrected from outside).
    void FixerResultat(double Nombre);
    bool ResultatValide() const { return FResultatValide; }

    std::uint8_t TypeCalcul = 0;
    QString Formule;

protected:
    double ConvertirReference(const QString &Jeton);
    std::unique_ptr<TEvaluateur> FCalculateur;
    // Ten-thousandths of the last result.
    qint64 FResultat = 0;

    void EcrireCalcul(TBlocEcriture &Bloc) const;
    // Offset of the calculation mode: 486 now, 453 in the older layout.
    void LireCalcul(const TBlocLecture &Bloc, int Position);

    bool FResultatValide = false;
    // Computed, or tried in vain, since the result was last forgotten: the look-ahead leaves it to the
    // computation itself.
    bool FTente = false;

private:
    // Computes first, from the deepest up and with a stack of its own, the calculated fields that
    // this one's formula reaches and that have no result yet.
    void CalculerOperandes();
};

// The codes by which the calculated field would depend on itself if its formula were Formule: its
// own code first and last ("A", "B", "A"); empty when there is no such cycle. Operands are looked up
// as the computation looks them up, each field's in its own element list.
QStringList CycleDeCalcul(const TCCalcul &Champ, const QString &Formule);

// A calculated field whose result goes to a merge field (record type 12).
class TCCalculDyna : public TCCalcul
{
public:
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teCalculDyna; }
    int TailleEnreg() const override { return 1064; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    bool ConvertirFormat(int Version, TFluxMQT &Flux) override;
    TCCalculDyna();
    // The formula read from the data source; "#CHAMP" on failure.
    void Fusion();
    void Evaluer() override;
    // Writes the value back into the response field.
    void MAJDonnees();
    QString ChampDeReponse() const { return PartieCode(Code, 0).left(64); }
    QString CleDeFusion() const { return PartieCode(Code, 1).left(64); }

    // The data-source field holding the formula.
    QString ChampFusion;
    TDataSet *Donnees = nullptr;
};
