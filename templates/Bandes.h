#pragma once

#include "templates/Elements.h"

// Band kinds, as stored.
enum class TTypeBande : std::uint8_t {
    tbFDP,
    tbHautDePage,
    tbDetail,
    tbBasDePage,
    tbDebutRupture,
    tbFinRupture,
    tbComplementaire,
    tbEnfant
};
// The height a band gets when it takes the kind; -1 keeps its height.
int HauteurParDefaut(TTypeBande Type);
// The kind's caption in the designer ("Haut de page", "Détail"...); a break start's holds "%s" for
// its break field.
QString LibelleBande(TTypeBande Type);

// A horizontal zone of the page holding elements (record type 5).
class TCBande : public TCShape
{
public:
    TCBande();
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teBande; }
    int TailleEnreg() const override { return 90; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    bool ConvertirFormat(int Version, TFluxMQT &Flux) override;
    TRect Imprime(TDestinationImpression Destination) override;

    TTypeBande TypeBande() const { return FTypeBande; }
    void SetTypeBande(TTypeBande Valeur);
    bool Active() const { return FActive; }
    void SetActive(bool Valeur);
    bool Grille = false;
    bool Modifie = false;
    bool Masquer = false;
    std::int32_t CodeEnreg = 0;
    QString Nom;
    // The band lies on a fill-in sheet: it is never made active.
    bool SurFeuilleModification = false;

    TListeComposants &ComposantsEnfants() { return FComposantsEnfants; }
    const TListeComposants &ComposantsEnfants() const { return FComposantsEnfants; }

protected:
    void EcrireBande(TBlocEcriture &Bloc) const;
    // The band block; without name in the older layout (25 bytes).
    void LireBande(const TBlocLecture &Bloc, bool AvecNom);

private:
    TListeComposants FComposantsEnfants;
    TTypeBande FTypeBande = TTypeBande::tbFDP;
    bool FActive = false;
};

// A band that opens or closes a group of records (record type 7).
class TCRupture : public TCBande
{
public:
    TCRupture();
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teRupture; }
    int TailleEnreg() const override { return 221; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    bool ConvertirFormat(int Version, TFluxMQT &Flux) override;

    QString Champ = QStringLiteral("RIEN");
    bool Lecture = false;
    bool NouvellePage = false;
};

// The caption drawn on a band in the designer: the kind's caption (a break start's filled with its
// break field), then the band's name in brackets when it has one.
QString LegendeBande(const TCBande &Bande);

// The bands of a template in page order, 1-based, stacked one under the other.
class TListeBandes : public TListeComposants
{
public:
    ~TListeBandes() override;
    TCBande *LComposant(int Position) const;
    // Left and top of band 1; 20 and 20 when there is none.
    int DebutX() const;
    int DebutY() const;

    void Ajoute(TCBande *Bande, bool Recalculer);
    void Insere(int Position, TCBande *Bande, bool Recalculer);
    TCBande *Supprime(int Position, bool Recalculer);
    void DetruireComposants() override;
    // Band 1 stays where it is; every later band goes under the one above, with its width.
    void RecalculerHauteurBandes();
    // The band whose bounds hold the element's top-left corner (left and top edges included).
    TCBande *TrouverBandeMere(const TCComposant &Composant) const;
    // Assigns every element of the list to its band.
    void TrouverComposantsEnfants(TListeComposants &Composants);
    // First band of that kind at or after the position, or -1.
    int RechercherBande(TTypeBande Type, int Premiere) const;
    TCBande *TrouverBande(const QString &Nom) const;
};
