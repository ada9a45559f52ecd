/*
 * Turns the elements of a print template into fixed-size binary records and back, and gives them
 * their place and canvas on an output. TFluxMQT hands out the bytes of a template held in memory,
 * TBlocLecture decodes them and TBlocEcriture builds them at the same offsets, so a layout change
 * has to be made on both sides. TCComposant ties this together: Lire checks the version and passes
 * the record to the subclass's Coller, while Ecrire puts the type byte before what Copier returns.
 * TListeComposants keeps the elements in order, beside a hash of dynamic fields that insertions
 * and removals must keep up to date.
 */
#include "templates/Composant.h"

#include "base/CodePages.h"
#include "base/QELChaine.h"
#include "platform/report/Peripheriques.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/ImpressionMQT.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

QString EtiquetteAncre(TEltStyle Ancre)
{
    // The enum value is the index, so the entries follow the order of TEltStyle: esTexte1 is 8 and
    // gives "(tx1)".
    static const std::array<const char16_t *, kNbAncres> etiquettes = {
        u"",      u"(fdp)", u"(t)",   u"(t1)",  u"(t2)",  u"(t3)", u"(t4)", u"(t5)",
        u"(tx1)", u"(tx2)", u"(tx3)", u"(tx4)", u"(tx5)", u"(n1)", u"(n2)", u"(n3)",
        u"(n4)",  u"(n5)",  u"(f1)",  u"(f2)",  u"(f3)",  u"(f4)", u"(f5)", u"(comm)"};
    const auto index = static_cast<std::size_t>(Ancre);
    // An anchor is one byte and can hold values above 23; those give an empty text instead of a
    // read past the table.
    return index < etiquettes.size() ? QString::fromUtf16(etiquettes[index]) : QString();
}

// --- stream and blocks

TFluxMQT::TFluxMQT(QByteArray Donnees)
    : FDonnees(std::move(Donnees))
{}

const char *TFluxMQT::Prendre(qsizetype N)
{
    // Comparing with what remains, rather than adding N to the position, cannot overflow. Asking
    // for exactly the rest is allowed and leaves the stream at its end.
    if (N < 0 || N > Reste())
        return nullptr;
    // Points into FDonnees without copying, so the result is valid only as long as the stream is.
    const char *debut = FDonnees.constData() + FPosition;
    FPosition += N;
    return debut;
}

TBlocEcriture::TBlocEcriture(int Taille)
    : Octets(Taille, '\0')
{}

// Stores the four edges, not a width and height, as 16 bytes in little-endian order.
void TBlocEcriture::Bornes(int Position, const TRect &Valeur)
{
    Entier(Position, Valeur.Left);
    Entier(Position + 4, Valeur.Top);
    Entier(Position + 8, Valeur.Right);
    Entier(Position + 12, Valeur.Bottom);
}

void TBlocEcriture::Chaine(int Position, int Max, const QString &Valeur)
{
    if (Valeur.size() > 255) {
        // The base library's refusal of a text that no short string can hold.
        QByteArray refus;
        QELChaine::ConvertirEnShortString(Valeur, refus);
    }
    // The field takes Max + 1 bytes with its length byte. A 40-character font name in a
    // 32-character field is stored as length 32 and its first 32 characters; after a shorter text
    // the remaining bytes are left as they were, zero in a new block.
    const int longueur = std::min<int>(Max, static_cast<int>(Valeur.size()));
    Octet(Position, static_cast<std::uint8_t>(longueur));
    char *cible = Octets.data() + Position + 1;
    const QChar *source = Valeur.constData();
    for (int i = 0; i < longueur; ++i) {
        const char16_t u = source[i].unicode();
        // ASCII is itself in the ANSI code page; the table only for the others.
        uchar octet = static_cast<uchar>(u);
        // Each UTF-16 unit gives exactly one byte, '?' when the code page has none, so the length
        // byte written above stays right.
        if (u >= 0x80 && !CodePage::AnsiByte(source[i], octet))
            octet = '?';
        cible[i] = static_cast<char>(octet);
    }
}

// Copies the whole of Valeur; the caller makes sure that Position plus its size stays within the
// block.
void TBlocEcriture::Brut(int Position, const QByteArray &Valeur)
{
    std::memcpy(Octets.data() + Position, Valeur.constData(), static_cast<std::size_t>(Valeur.size()));
}

void TBlocEcriture::Fonte(int Position, const TFont &Valeur)
{
    EcrireFonte(Valeur, *this, Position);
}

// Keeps the pointer only: the bytes belong to the stream and must outlive the block.
TBlocLecture::TBlocLecture(const char *Donnees, int Taille)
    : FDonnees(reinterpret_cast<const unsigned char *>(Donnees))
    , FTaille(Taille)
{}

std::uint8_t TBlocLecture::Octet(int Position) const
{
    // Q_ASSERT vanishes from release builds, so keeping the offset within the record is up to the
    // caller.
    Q_ASSERT(Position < FTaille);
    return FDonnees[Position];
}

std::int32_t TBlocLecture::Entier(int Position) const
{
    Q_ASSERT(Position + 4 <= FTaille);
    return qFromLittleEndian<std::int32_t>(FDonnees + Position);
}

TRect TBlocLecture::Bornes(int Position) const
{
    return {Entier(Position), Entier(Position + 4), Entier(Position + 8), Entier(Position + 12)};
}

QString TBlocLecture::Chaine(int Position, int Max) const
{
    Q_ASSERT(Position + Max + 1 <= FTaille);
    // A length byte above the field's size is held to the field.
    const int longueur = std::min<int>(FDonnees[Position], Max);
    return CodePage::FromAnsi(QByteArray(reinterpret_cast<const char *>(FDonnees + Position + 1),
                                         static_cast<qsizetype>(longueur)));
}

TFont TBlocLecture::Fonte(int Position) const
{
    return LireFonte(*this, Position);
}

QByteArray TBlocLecture::Brut(int Position, int Taille) const
{
    Q_ASSERT(Position + Taille <= FTaille);
    return QByteArray(reinterpret_cast<const char *>(FDonnees + Position), Taille);
}

// Layout from Position: style at 0, name at 1 (length byte and 32 characters), size at 34, colour
// at 38, which makes 42 bytes. Only the four low bits of the style are kept. LireFonte mirrors
// these offsets.
void EcrireFonte(const TFont &Police, TBlocEcriture &Bloc, int Position)
{
    Bloc.Octet(Position, Police.Style & 0x0F);
    Bloc.Chaine(Position + 1, 32, Police.Name);
    Bloc.Entier(Position + 34, Police.Size);
    Bloc.Couleur(Position + 38, Police.Color);
}

TFont LireFonte(const TBlocLecture &Bloc, int Position)
{
    TFont police;
    police.Style = Bloc.Octet(Position) & 0x0F;
    police.Name = Bloc.Chaine(Position + 1, 32);
    police.Size = Bloc.Entier(Position + 34);
    police.Color = Bloc.Couleur(Position + 38);
    return police;
}

// --- element

TCComposant::TCComposant() = default;
TCComposant::~TCComposant() = default;

void TCComposant::SetBoundsRect(const TRect &R)
{
    Left = R.Left;
    Top = R.Top;
    Width = R.Width();
    Height = R.Height();
}

TBlocLecture TCComposant::LireBloc(TFluxMQT &Flux, int Taille)
{
    const char *donnees = Flux.Prendre(Taille);
    // A null pointer means the file ends inside the record; throwing here keeps Coller from ever
    // seeing a partial block.
    if (!donnees)
        throw EMoteurImpression(TCodeErreur::ceFichierEndommage, QString());
    return TBlocLecture(donnees, Taille);
}

void TCComposant::Lire(int Version, TFluxMQT &Flux)
{
    // Versions 4 to 13 pass; others are refused before a byte of the record is consumed.
    if (Version < kVersionMinimale || Version > kVersionCourante)
        throw EMoteurImpression(TCodeErreur::ceMauvaisFormat, QString());
    // The current version goes straight to Coller. An older one is offered to ConvertirFormat
    // first, and when that returns false Coller reads from the stream's present position, so an
    // override must consume nothing before returning false.
    if (Version == kVersionCourante || !ConvertirFormat(Version, Flux))
        Coller(LireBloc(Flux, TailleEnreg()));
    // A width or height below 5, zero and negative included, becomes 5. ConvertirDonnees runs
    // afterwards, so it sees the corrected size and what it sets itself is not checked again.
    Width = std::max(Width, 5);
    Height = std::max(Height, 5);
    ConvertirDonnees(Version);
}

void TCComposant::Ecrire(QIODevice &Fichier) const
{
    // The record is built before anything is written, so an exception from Copier leaves the file
    // untouched.
    const QByteArray bloc = Copier();
    const char type = static_cast<char>(TypeEnreg());
    if (Fichier.write(&type, 1) != 1 || Fichier.write(bloc) != bloc.size())
        throw EInOutError(u"Écriture impossible : %1"_s.arg(Fichier.errorString()));
}

bool TCComposant::ConvertirFormat(int, TFluxMQT &)
{
    return false;
}

void TCComposant::ConvertirDonnees(int) {}

TRect TCComposant::Imprime(TDestinationImpression Destination)
{
    TRect r = BoundsRect();
    // The right and bottom edges come back by one to the last pixel covered: an element at 10 with
    // a width of 100 ends at 109, not 110.
    r.Right = SoustraireCoordonnees(r.Right, 1);
    r.Bottom = SoustraireCoordonnees(r.Bottom, 1);
    switch (Destination) {
    case TDestinationImpression::diImprimante: {
        const TImprimante &imprimante = Peripheriques::Imprimante();
        r = imprimante.VersPage(r);
        break;
    }
    case TDestinationImpression::diPDF: {
        if (!ImpressionMQT)
            throw EMoteurImpression(TCodeErreur::ceAutreErreur, u"\"ImpressionMQT\" non assigné !"_s);
        // An engine with its own PDF device takes precedence over the program-wide one, as in
        // CanvasImpression; the margin must come from the device that is drawn on.
        const TPeripheriquePDF *pdf =
            ImpressionMQT->PeripheriquePDF ? ImpressionMQT->PeripheriquePDF : &Peripheriques::PDF();
        const int marge = pdf->Marge();
        r = r.Decale(marge);
        break;
    }
    default:
        break;
    }
    return r;
}

TCanvas *TCComposant::CanvasImpression(TDestinationImpression Destination) const
{
    // A trace canvas, when set, replaces the canvas of every destination.
    if (ImpressionMQT && ImpressionMQT->CanvasTrace)
        return ImpressionMQT->CanvasTrace;
    if (Destination == TDestinationImpression::diPDF && ImpressionMQT && ImpressionMQT->PeripheriquePDF)
        return ImpressionMQT->PeripheriquePDF->Canvas();
    return Peripheriques::CanvasDestination(Destination);
}

void TCComposant::DessinerAncreStyle(TCanvas &Canvas) const
{
    if (!FModeConception || AncreStyle == TEltStyle::esAucun)
        return;
    const TFont avant = Canvas.Font;
    const TBrush pinceau = Canvas.Brush;
    // The font is set before the tag is measured, since its width decides where the text starts.
    // Font and brush are put back at the end for whatever is drawn next.
    Canvas.Font = TFont{u"Verdana"_s, 6, 0, clGreen, 0};
    Canvas.Brush.Style = TBrushStyle::bsClear;
    const QString etiquette = EtiquetteAncre(AncreStyle);
    // The sum is made in 64 bits so that Left + Width cannot overflow. With Left 100, Width 80 and
    // a tag 20 wide, the text starts at 158, two pixels short of the right edge.
    Canvas.TextOut(static_cast<int>(qint64(Left) + Width - Canvas.TextWidth(etiquette) - 2), Top + 2,
                   etiquette);
    Canvas.Font = avant;
    Canvas.Brush = pinceau;
}

void AjouterEnreg(const TCComposant &Composant, QByteArray &Contenu, int Decalage)
{
    QByteArray bloc;
    if (Decalage == 0) {
        bloc = Composant.Copier();
    } else {
        // Copier has no offset parameter, so the element itself is moved for the time of the copy
        // and then put back, also when Copier throws. The element is therefore briefly modified
        // despite the const reference.
        auto &element = const_cast<TCComposant &>(Composant);
        const TRect avant = element.BoundsRect();
        element.SetBoundsRect(
            {avant.Left + Decalage, avant.Top + Decalage, avant.Right + Decalage, avant.Bottom + Decalage});
        try {
            bloc = element.Copier();
        } catch (...) {
            element.SetBoundsRect(avant);
            throw;
        }
        element.SetBoundsRect(avant);
    }
    Contenu.append(static_cast<char>(Composant.TypeEnreg()));
    Contenu.append(bloc);
}

// --- list

TListeComposants::TListeComposants() = default;

TListeComposants::~TListeComposants()
{
    // Only the list is emptied here; the elements survive unless DetruireComposants was called
    // before.
    ToutEffacer();
}

TCComposant *TListeComposants::LComposant(int Position) const
{
    if (Position < 1 || Position > NbComposants())
        throw EListError(u"Indice de liste hors limites (%1)"_s.arg(Position));
    return FListe.at(Position - 1);
}

// Compares addresses and returns a 1-based position, or -1 when the element is absent.
int TListeComposants::RechercherComposant(const TCComposant *Composant) const
{
    const qsizetype index = FListe.indexOf(const_cast<TCComposant *>(Composant));
    return index < 0 ? -1 : static_cast<int>(index) + 1;
}

void TListeComposants::Ajoute(TCComposant *Composant)
{
    FListe.append(Composant);
    IndexerChamp(Composant);
}

void TListeComposants::Insere(int Position, TCComposant *Composant)
{
    // One past the last position is accepted and appends: with 3 elements, 4 is valid and 5
    // throws.
    if (Position < 1 || Position > NbComposants() + 1)
        throw EListError(u"Indice de liste hors limites (%1)"_s.arg(Position));
    FListe.insert(Position - 1, Composant);
    IndexerChamp(Composant);
}

TCComposant *TListeComposants::Supprime(int Position)
{
    TCComposant *composant = LComposant(Position);
    FListe.removeAt(Position - 1);
    // The code's entry is dropped from the index. If another field has the same code in the same
    // spelling, Champ finds it by its scan and indexes it again. The removed element is not freed
    // but handed to the caller.
    if (TCChampDynamique *champ = composant->ChampDynamique())
        FIndexChamp.remove(champ->Code.toUpper());
    return composant;
}

void TListeComposants::Echange(int Position1, int Position2)
{
    // Called for their range check alone, so a bad position throws before anything moves. The
    // index holds pointers, not positions, and needs no update.
    LComposant(Position1);
    LComposant(Position2);
    FListe.swapItemsAt(Position1 - 1, Position2 - 1);
}

void TListeComposants::ToutEffacer()
{
    FIndexChamp.clear();
    FListe.clear();
}

void TListeComposants::DetruireComposants()
{
    // The list and index are emptied before the elements are deleted, so a destructor that
    // consults the list meets no freed pointer.
    const QList<TCComposant *> elements = FListe;
    ToutEffacer();
    qDeleteAll(elements);
}

void TListeComposants::IndexerChamp(TCComposant *Composant)
{
    TCChampDynamique *champ = Composant->ChampDynamique();
    if (!champ || champ->Code.isEmpty())
        return;
    // The first field of a code keeps it; one lookup.
    TCChampDynamique *&entree = FIndexChamp[champ->Code.toUpper()];
    if (!entree)
        entree = champ;
}

TCChampDynamique *TListeComposants::Champ(const QString &Code)
{
    // The code is cut to 128 characters, then looked up whatever its case. The scan below serves
    // fields missing from the index, such as one whose code was still empty when it was added; it
    // compares case exactly and indexes what it finds.
    const QString code = Code.left(128);
    const auto trouve = FIndexChamp.constFind(code.toUpper());
    if (trouve != FIndexChamp.constEnd())
        return trouve.value();
    for (TCComposant *composant : std::as_const(FListe)) {
        TCChampDynamique *champ = composant->ChampDynamique();
        if (champ && champ->Code == code) {
            IndexerChamp(champ);
            return champ;
        }
    }
    return nullptr;
}

void TListeComposants::InvaliderChampsdeCalcul()
{
    // The cast also matches classes derived from TCCalcul; other elements are passed over.
    for (TCComposant *composant : std::as_const(FListe))
        if (auto *calcul = dynamic_cast<TCCalcul *>(composant))
            calcul->InvaliderResultat();
}
