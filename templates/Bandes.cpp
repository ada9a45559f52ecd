/*
 * Builds the bands of a page template: their default sizes and captions, their stored records, and
 * the list that stacks them. A band is written and read as a block with fixed offsets, which a
 * break band extends with its own fields; ConvertirFormat reads the shorter blocks of versions up
 * to 12. The list keeps the bands one under the other and hands each page element to the band
 * under its top-left corner. After bands or elements move, the stacking must be worked out before
 * the elements are assigned, since the assignment relies on the bands' bounds.
 */
#include "templates/Bandes.h"

using namespace Qt::StringLiterals;

int HauteurParDefaut(TTypeBande Type)
{
    switch (Type) {
    case TTypeBande::tbFDP:
        return 1078;
    case TTypeBande::tbHautDePage:
    case TTypeBande::tbBasDePage:
        return 128;
    case TTypeBande::tbDetail:
        return 64;
    case TTypeBande::tbDebutRupture:
    case TTypeBande::tbFinRupture:
        return 96;
    default:
        return -1;
    }
}

QString LibelleBande(TTypeBande Type)
{
    switch (Type) {
    case TTypeBande::tbHautDePage:
        return u"Haut de page"_s;
    case TTypeBande::tbDetail:
        return u"Détail"_s;
    case TTypeBande::tbBasDePage:
        return u"Bas de page"_s;
    case TTypeBande::tbDebutRupture:
        // LegendeBande replaces "%s" with the break field, or removes it when the band isn't a
        // TCRupture.
        return u"Début de rupture %s"_s;
    case TTypeBande::tbFinRupture:
        return u"Fin de rupture"_s;
    case TTypeBande::tbEnfant:
        return u"Bande enfant"_s;
    default:
        return QString();
    }
}

QString LegendeBande(const TCBande &Bande)
{
    QString texte = LibelleBande(Bande.TypeBande());
    if (const auto *rupture = dynamic_cast<const TCRupture *>(&Bande))
        texte.replace(u"%s"_s, rupture->Champ);
    else
        texte.remove(u"%s"_s);
    texte = texte.trimmed();
    if (Bande.Nom.isEmpty())
        return texte;
    // A band of kind tbDetail named "Lignes" gives "Détail (Lignes)". Kinds without a caption show
    // the name alone.
    return texte.isEmpty() ? Bande.Nom : u"%1 (%2)"_s.arg(texte, Bande.Nom);
}

TCBande::TCBande()
{
    Brush = TBrush{clWhite, TBrushStyle::bsSolid};
    Color = clWhite;
    Font.Name = u"Arial"_s;
    Left = 20;
    Top = 20;
    Width = 748;
    SetTypeBande(TTypeBande::tbFDP);
}

// Changing the kind also resets the height when the kind has a default, so a height of one's own
// must be set afterwards.
void TCBande::SetTypeBande(TTypeBande Valeur)
{
    FTypeBande = Valeur;
    const int hauteur = HauteurParDefaut(Valeur);
    if (hauteur > 0)
        Height = hauteur;
}

void TCBande::SetActive(bool Valeur)
{
    // A tbFDP band is never made active, nor can it be switched here.
    if (SurFeuilleModification || Valeur == FActive || FTypeBande == TTypeBande::tbFDP)
        return;
    FActive = Valeur;
}

// The offsets are the stored format and must match LireBande. TCRupture puts its own fields from
// offset 90, right after this block.
void TCBande::EcrireBande(TBlocEcriture &Bloc) const
{
    Bloc.Bornes(0, BoundsRect());
    Bloc.Couleur(16, Brush.Color);
    Bloc.Octet(20, static_cast<std::uint8_t>(FTypeBande));
    Bloc.Entier(21, CodeEnreg);
    Bloc.Chaine(25, 64, Nom);
}

void TCBande::LireBande(const TBlocLecture &Bloc, bool AvecNom)
{
    // The kind comes before the bounds because it resets the height: a tbDetail band stored 200
    // high would otherwise come back at 64.
    SetTypeBande(static_cast<TTypeBande>(Bloc.Octet(20)));
    SetBoundsRect(Bloc.Bornes(0));
    SetColor(Bloc.Couleur(16));
    CodeEnreg = Bloc.Entier(21);
    Nom = AvecNom ? Bloc.Chaine(25, 64) : QString();
}

QByteArray TCBande::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    EcrireBande(bloc);
    return bloc.Octets;
}

void TCBande::Coller(const TBlocLecture &Bloc)
{
    LireBande(Bloc, true);
}

bool TCBande::ConvertirFormat(int Version, TFluxMQT &Flux)
{
    // Nothing is read from the stream for a newer version, so the caller can still read the block
    // in its current layout.
    if (Version > 12)
        return false;
    LireBande(LireBloc(Flux, 25), false);
    return true;
}

TRect TCBande::Imprime(TDestinationImpression Destination)
{
    const int contour = Contour();
    SetContour(0);
    TRect r;
    try {
        // A white band goes through TCComposant's printing and skips TCShape's; any other colour
        // needs the latter.
        if (Brush.Color == clWhite)
            r = TCComposant::Imprime(Destination);
        else
            r = TCShape::Imprime(Destination);
    } catch (...) {
        SetContour(contour == 0 ? 1 : contour);
        throw;
    }
    SetContour(1);
    return r;
}

TCRupture::TCRupture()
{
    SetTypeBande(TTypeBande::tbDebutRupture);
}

QByteArray TCRupture::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    EcrireBande(bloc);
    bloc.Booleen(90, NouvellePage);
    bloc.Booleen(91, Lecture);
    bloc.Chaine(92, 128, Champ);
    return bloc.Octets;
}

void TCRupture::Coller(const TBlocLecture &Bloc)
{
    LireBande(Bloc, true);
    NouvellePage = Bloc.Booleen(90);
    Lecture = Bloc.Booleen(91);
    Champ = Bloc.Chaine(92, 128);
}

bool TCRupture::ConvertirFormat(int Version, TFluxMQT &Flux)
{
    if (Version > 12)
        return false;
    // The older block has no name, so the break fields start at 25 instead of 90; their order is
    // the same.
    const TBlocLecture bloc = LireBloc(Flux, 156);
    LireBande(bloc, false);
    NouvellePage = bloc.Booleen(25);
    Lecture = bloc.Booleen(26);
    Champ = bloc.Chaine(27, 128);
    return true;
}

// --- list

TListeBandes::~TListeBandes() = default;

TCBande *TListeBandes::LComposant(int Position) const
{
    // The cast holds because Ajoute and Insere accept only bands; code that reaches the list
    // through its base class must respect this too.
    return static_cast<TCBande *>(TListeComposants::LComposant(Position));
}

int TListeBandes::DebutX() const
{
    return FListe.isEmpty() ? 20 : FListe.first()->Left;
}

int TListeBandes::DebutY() const
{
    return FListe.isEmpty() ? 20 : FListe.first()->Top;
}

// Pass false for Recalculer when adding several bands, then call RecalculerHauteurBandes once;
// until then the positions aren't up to date.
void TListeBandes::Ajoute(TCBande *Bande, bool Recalculer)
{
    TListeComposants::Ajoute(Bande);
    if (Recalculer)
        RecalculerHauteurBandes();
}

void TListeBandes::Insere(int Position, TCBande *Bande, bool Recalculer)
{
    TListeComposants::Insere(Position, Bande);
    if (Recalculer)
        RecalculerHauteurBandes();
}

TCBande *TListeBandes::Supprime(int Position, bool Recalculer)
{
    auto *bande = static_cast<TCBande *>(TListeComposants::Supprime(Position));
    if (Recalculer)
        RecalculerHauteurBandes();
    return bande;
}

void TListeBandes::DetruireComposants()
{
    // The list is copied before ToutEffacer empties it. Each band's elements are destroyed before
    // the band, which holds the only list used here to reach them.
    const QList<TCComposant *> bandes = FListe;
    ToutEffacer();
    for (TCComposant *composant : bandes) {
        auto *bande = static_cast<TCBande *>(composant);
        bande->ComposantsEnfants().DetruireComposants();
    }
    qDeleteAll(bandes);
}

void TListeBandes::RecalculerHauteurBandes()
{
    // Starts at the second band, so a list of none or one is left alone. With a first band at 20
    // and 128 high, the second goes to 148; if that one is 64 high, the third goes to 212.
    for (int i = 1; i < NbComposants(); ++i) {
        TCComposant *dessus = FListe.at(i - 1);
        TCComposant *bande = FListe.at(i);
        bande->Left = dessus->Left;
        bande->Top = AjouterCoordonnees(dessus->Top, dessus->Height);
        bande->Width = dessus->Width;
    }
}

TCBande *TListeBandes::TrouverBandeMere(const TCComposant &Composant) const
{
    for (TCComposant *element : FListe) {
        // Right and bottom edges are excluded, so an element at 148, where one band ends and the
        // next starts, belongs to the lower one. The sums are made in 64 bits so that large
        // coordinates can't overflow.
        if (Composant.Left >= element->Left && Composant.Left < qint64(element->Left) + element->Width &&
            Composant.Top >= element->Top && Composant.Top < qint64(element->Top) + element->Height)
            return static_cast<TCBande *>(element);
    }
    return nullptr;
}

void TListeBandes::TrouverComposantsEnfants(TListeComposants &Composants)
{
    // Emptied first, otherwise a second call would list the elements twice.
    for (TCComposant *bande : std::as_const(FListe))
        static_cast<TCBande *>(bande)->ComposantsEnfants().ToutEffacer();
    for (TCComposant *composant : Composants.Elements()) {
        TCBande *mere = TrouverBandeMere(*composant);
        // An anchored element that lies outside the bands goes to band 1; one without an anchor
        // gets no band.
        if (!mere && composant->AncreStyle != TEltStyle::esAucun && !FListe.isEmpty())
            mere = LComposant(1);
        composant->SetBandeMere(mere);
        if (mere)
            mere->ComposantsEnfants().Ajoute(composant);
    }
}

int TListeBandes::RechercherBande(TTypeBande Type, int Premiere) const
{
    // A position under 1 counts as 1. To go through all bands of a kind, call again with the last
    // result plus one until -1 comes back.
    for (int i = std::max(1, Premiere); i <= NbComposants(); ++i)
        if (LComposant(i)->TypeBande() == Type)
            return i;
    return -1;
}

TCBande *TListeBandes::TrouverBande(const QString &Nom) const
{
    // The comparison is case-sensitive and the first match wins; an empty name finds the first
    // unnamed band.
    for (TCComposant *bande : FListe)
        if (static_cast<TCBande *>(bande)->Nom == Nom)
            return static_cast<TCBande *>(bande);
    return nullptr;
}
