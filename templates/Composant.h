#pragma once

#include "platform/report/Canvas.h"
#include "templates/MoteurImpression.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstdint>

class QIODevice;
class TCBande;
class TCChampDynamique;
class TImpressionMQT;

// An element's style anchor: an anchored element is dressed by the element of the same anchor in a
// style file. Stored as one byte.
enum class TEltStyle : std::uint8_t {
    esAucun,
    esFDP,
    esTitre,
    esTitre1,
    esTitre2,
    esTitre3,
    esTitre4,
    esTitre5,
    esTexte1,
    esTexte2,
    esTexte3,
    esTexte4,
    esTexte5,
    esNombre1,
    esNombre2,
    esNombre3,
    esNombre4,
    esNombre5,
    esForme1,
    esForme2,
    esForme3,
    esForme4,
    esForme5,
    esCommentaire
};
inline constexpr int kNbAncres = 24;
// The tag drawn on an anchored element in design mode ("(tx1)"), empty for esAucun.
QString EtiquetteAncre(TEltStyle Ancre);

// A record's type byte.
enum class TTypeEnreg : std::uint8_t {
    teIndefini,
    teLabel,
    teShape,
    teImage,
    teXLabel,
    teBande,
    teRubrique,
    teRupture,
    teCalcul,
    teChart,
    teSysteme,
    teLabelCourt,
    teCalculDyna,
    teDyna,
    teCommentaire,
    teLigneDer,
    teBouton,
    teOle
};

// The versions of the template format.
inline constexpr int kVersionCourante = 13;
inline constexpr int kVersionMinimale = 4;

// What a template file holds, read from memory: reads never go past its end.
class TFluxMQT
{
public:
    explicit TFluxMQT(QByteArray Donnees);
    bool Fin() const { return FPosition >= FDonnees.size(); }
    qsizetype Position() const { return FPosition; }
    qsizetype Reste() const { return FDonnees.size() - FPosition; }
    // The next N bytes, or nullptr (nothing consumed) when fewer remain.
    const char *Prendre(qsizetype N);

private:
    QByteArray FDonnees;
    qsizetype FPosition = 0;
};

// A record block being written: zero-filled, fields placed at their offsets.
class TBlocEcriture
{
public:
    explicit TBlocEcriture(int Taille);
    QByteArray Octets;
    void Octet(int Position, std::uint8_t Valeur) { Octets.data()[Position] = static_cast<char>(Valeur); }
    void Booleen(int Position, bool Valeur) { Octet(Position, Valeur ? 1 : 0); }
    void Entier(int Position, std::int32_t Valeur)
    {
        qToLittleEndian<std::int32_t>(Valeur, Octets.data() + Position);
    }
    void Couleur(int Position, TColor Valeur) { Entier(Position, Valeur); }
    void Bornes(int Position, const TRect &Valeur);
    // A length byte and at most Max ANSI characters; a longer text is cut, one of more than 255
    // characters cannot be stored at all (EQELException).
    void Chaine(int Position, int Max, const QString &Valeur);
    void Fonte(int Position, const TFont &Valeur);
    void Brut(int Position, const QByteArray &Valeur);
};

// A record block being read.
class TBlocLecture
{
public:
    TBlocLecture(const char *Donnees, int Taille);
    int Taille() const { return FTaille; }
    std::uint8_t Octet(int Position) const;
    bool Booleen(int Position) const { return Octet(Position) != 0; }
    std::int32_t Entier(int Position) const;
    TColor Couleur(int Position) const { return Entier(Position); }
    TRect Bornes(int Position) const;
    QString Chaine(int Position, int Max) const;
    TFont Fonte(int Position) const;
    QByteArray Brut(int Position, int Taille) const;

private:
    const unsigned char *FDonnees;
    int FTaille;
};

// The font block every text record embeds (42 bytes).
inline constexpr int kTailleFonte = 42;
void EcrireFonte(const TFont &Police, TBlocEcriture &Bloc, int Position);
TFont LireFonte(const TBlocLecture &Bloc, int Position);

// The base of every template element: a window-less label with bounds, caption, font, colours and
// alignment, stored in a template file as one fixed-size record per class.
class TCComposant
{
public:
    TCComposant();
    virtual ~TCComposant();
    TCComposant(const TCComposant &) = delete;
    TCComposant &operator=(const TCComposant &) = delete;

    // Bounds in page (or sheet) pixels.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    TRect BoundsRect() const { return TRect::DeTaille(Left, Top, Width, Height); }
    void SetBoundsRect(const TRect &R);

    QString Caption;
    TFont Font;
    TColor Color = clWhite;
    // 0 left, 1 right, 2 centred.
    std::uint8_t Alignment = 0;
    bool AutoSize = false;
    bool Transparent = false;

    TEltStyle AncreStyle = TEltStyle::esAucun;
    bool ModeConception() const { return FModeConception; }
    virtual void SetModeConception(bool Valeur) { FModeConception = Valeur; }
    virtual TCBande *GetBandeMere() const { return FBandeMere; }
    virtual void SetBandeMere(TCBande *Bande) { FBandeMere = Bande; }
    TImpressionMQT *ImpressionMQT = nullptr;
    std::int32_t NumeroDePageLocal = 0;
    std::int32_t Tag2 = 0;
    bool ComposantStyle = false;
    // The folder of the template file the element was read from; stored paths resolve within it.
    QString DossierModele;

    // The element as a dynamic field, or nullptr: the lists index fields by code for every element
    // they take, where a dynamic_cast would cost more than the record's decode.
    virtual TCChampDynamique *ChampDynamique() { return nullptr; }
    virtual TTypeEnreg TypeEnreg() const = 0;
    virtual int TailleEnreg() const = 0;
    // The element's current record (TailleEnreg bytes).
    virtual QByteArray Copier() const = 0;
    // Applies a record block of TailleEnreg bytes.
    virtual void Coller(const TBlocLecture &Bloc) = 0;
    // The element's rectangle on the destination; subclasses draw there after calling the base.
    virtual TRect Imprime(TDestinationImpression Destination);

    // Reads the record that follows the type byte, in the layout of the file's version.
    virtual void Lire(int Version, TFluxMQT &Flux);
    // Writes the type byte and the record.
    virtual void Ecrire(QIODevice &Fichier) const;
    // Reads a record of an older layout; false when the class has none for that version.
    virtual bool ConvertirFormat(int Version, TFluxMQT &Flux);
    // Adapts values read from an older version.
    virtual void ConvertirDonnees(int Version);

    // The canvas the element draws on for a destination.
    TCanvas *CanvasImpression(TDestinationImpression Destination) const;
    // Design aid: the anchor tag, top right, in design mode.
    void DessinerAncreStyle(TCanvas &Canvas) const;

protected:
    // Reads Taille bytes from the stream into a block (ceFichierEndommage when the file ends first).
    static TBlocLecture LireBloc(TFluxMQT &Flux, int Taille);

private:
    bool FModeConception = false;
    TCBande *FBandeMere = nullptr;
};

// The element's type byte and record appended to Contenu, its bounds moved by Decalage on every side
// (the designer's sheet shows the page 20 pixels right and down).
void AjouterEnreg(const TCComposant &Composant, QByteArray &Contenu, int Decalage);

// The elements of a template, 1-based, never owned unless told to free them, with an index from the
// code of a dynamic field (case ignored) to the field.
class TListeComposants
{
public:
    TListeComposants();
    virtual ~TListeComposants();
    TListeComposants(const TListeComposants &) = delete;
    TListeComposants &operator=(const TListeComposants &) = delete;

    int NbComposants() const { return static_cast<int>(FListe.size()); }
    TCComposant *LComposant(int Position) const;
    int RechercherComposant(const TCComposant *Composant) const;
    void Ajoute(TCComposant *Composant);
    void Insere(int Position, TCComposant *Composant);
    TCComposant *Supprime(int Position);
    void Echange(int Position1, int Position2);
    void ToutEffacer();
    virtual void DetruireComposants();
    TCChampDynamique *Champ(const QString &Code);
    void InvaliderChampsdeCalcul();

    const QList<TCComposant *> &Elements() const { return FListe; }

protected:
    void IndexerChamp(TCComposant *Composant);
    QList<TCComposant *> FListe;

private:
    QHash<QString, TCChampDynamique *> FIndexChamp;
};
