/*
 * Turns a report model into lines of text and builds a model back from such lines. A line is a
 * kind followed by name=value pairs: an entete line for the header, then each band with its child
 * elements indented under it. Going out, Decrire gathers ordered pairs and Ligne joins them;
 * coming in, Construire cuts a line with Decouper, creates the element with Nouveau and fills it
 * with Remplir. TValeurs gives out a pair once, so whatever is left at the end is an unknown name
 * and an error. Kinds and names are spelled separately in each direction, so a new property must
 * be added to both to survive the round trip.
 */
#include "tools/modele/Description.h"

#include "base/Exception.h"
#include "templates/ChampDynamique.h"
#include "templates/UtilsEditeur.h"

#include <QFile>
#include <QMap>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace DescriptionModele {

namespace {

using TPaires = QList<std::pair<QString, QString>>;

// Quotes a string so that Decouper gives the same characters back. Backslashes are doubled first:
// done later, the ones put before quotes and line breaks would be doubled too. For instance a"b
// becomes "a\"b", and a line feed becomes a backslash and an n, which keeps the element on one
// line.
QString Texte(const QString &Valeur)
{
    QString s = Valeur;
    s.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s);
    return u'"' + s + u'"';
}

// The top byte picks the notation. With 0, the low byte is red and the third one blue, so
// 0x000080FF gives #ff8000; with 0xFF, the low byte is a system colour's index, so 0xFF000005
// gives sys:5; other values are kept whole as eight hexadecimal digits. TValeurs::Couleur reads
// all three forms.
QString Couleur(TColor Valeur)
{
    const auto v = static_cast<std::uint32_t>(Valeur);
    if ((v >> 24) == 0)
        return u"#%1%2%3"_s.arg(v & 0xFF, 2, 16, QChar(u'0'))
            .arg((v >> 8) & 0xFF, 2, 16, QChar(u'0'))
            .arg((v >> 16) & 0xFF, 2, 16, QChar(u'0'));
    if ((v >> 24) == 0xFF)
        return u"sys:%1"_s.arg(v & 0xFF);
    return u"0x%1"_s.arg(v, 8, 16, QChar(u'0'));
}

QString Entier(qint64 Valeur)
{
    return QString::number(Valeur);
}

void Bornes(TPaires &P, const TCComposant &C)
{
    P << std::pair{u"x"_s, Entier(C.Left)} << std::pair{u"y"_s, Entier(C.Top)}
      << std::pair{u"l"_s, Entier(C.Width)} << std::pair{u"h"_s, Entier(C.Height)};
}

// A style without letters is written as a dash, so that the pair still shows a value. The letters
// are not quoted, so on reading they would end at the first blank.
QString Style(std::uint8_t Style)
{
    QString lettres;
    UtilsEditeur::StyleEnLettres(Style, lettres);
    return lettres.isEmpty() ? u"-"_s : lettres;
}

void Police(TPaires &P, const TFont &F)
{
    P << std::pair{u"police"_s, Texte(F.Name)} << std::pair{u"taille"_s, Entier(F.Size)}
      << std::pair{u"style"_s, Style(F.Style)} << std::pair{u"couleur"_s, Couleur(F.Color)};
}

// Without AvecAlignement the alignment is left off the line, as for an xlabel; LireLabel then
// keeps the one the new element already has.
void Label(TPaires &P, const TCLabel &L, bool AvecAlignement = true)
{
    P << std::pair{u"texte"_s, Texte(L.Caption)} << std::pair{u"transparent"_s, Entier(L.Transparent)}
      << std::pair{u"auto"_s, Entier(L.AutoSize)} << std::pair{u"fond"_s, Couleur(L.Color)};
    Police(P, L.Font);
    if (AvecAlignement)
        P << std::pair{u"alignement"_s, Entier(L.Alignment)};
}

void Figure(TPaires &P, const TCShape &F)
{
    P << std::pair{u"forme"_s, Entier(int(F.Shape()))} << std::pair{u"contour"_s, Entier(F.Contour())}
      << std::pair{u"pinceau"_s, Entier(int(F.Brush.Style))} << std::pair{u"fond"_s, Couleur(F.Brush.Color)}
      << std::pair{u"stylo"_s, Couleur(F.Pen.Color)};
}

// Gives the kind and the pairs of one element. The order of the tests matters, as a dynamic_cast
// to a base class succeeds for its descendants too: a break is also a band, and dynamic fields,
// xlabel and labelcourt are also labels, so the most derived class has to be tried first.
std::pair<QString, TPaires> Decrire(const TCComposant &C)
{
    TPaires p;
    Bornes(p, C);
    QString genre;
    if (auto *r = dynamic_cast<const TCRupture *>(&C)) {
        genre = u"rupture"_s;
        p << std::pair{u"type"_s, Entier(int(r->TypeBande()))}
          << std::pair{u"fond"_s, Couleur(r->Brush.Color)} << std::pair{u"code"_s, Entier(r->CodeEnreg)}
          << std::pair{u"nom"_s, Texte(r->Nom)} << std::pair{u"champ"_s, Texte(r->Champ)}
          << std::pair{u"nouvellepage"_s, Entier(r->NouvellePage)}
          << std::pair{u"lecture"_s, Entier(r->Lecture)};
        // Breaks and bands return here, before the anchor is added, so their lines carry no ancre
        // and Remplir gives them 0.
        return {genre, p};
    }
    if (auto *b = dynamic_cast<const TCBande *>(&C)) {
        p << std::pair{u"type"_s, Entier(int(b->TypeBande()))}
          << std::pair{u"fond"_s, Couleur(b->Brush.Color)} << std::pair{u"code"_s, Entier(b->CodeEnreg)}
          << std::pair{u"nom"_s, Texte(b->Nom)};
        return {u"bande"_s, p};
    }
    if (auto *d = dynamic_cast<const TCChampDynamique *>(&C)) {
        Label(p, *d);
        p << std::pair{u"code"_s, Texte(d->Code)} << std::pair{u"typechamp"_s, Entier(d->TypeChamp)}
          << std::pair{u"format"_s, Texte(d->FormatPerso)}
          << std::pair{u"niveau"_s, Entier(int(d->NiveauTab))};
        if (auto *r = dynamic_cast<const TCRubrique *>(d)) {
            genre = u"rubrique"_s;
            p << std::pair{u"taillechamp"_s, Entier(r->TailleChamp)};
        } else if (auto *c = dynamic_cast<const TCCalcul *>(d)) {
            genre = u"calcul"_s;
            p << std::pair{u"mode"_s, Entier(c->TypeCalcul)} << std::pair{u"formule"_s, Texte(c->Formule)};
            // A calculdyna is a calcul as well: it gets mode and formule first, then its own kind
            // replaces the one just set and fusion is added.
            if (auto *cd = dynamic_cast<const TCCalculDyna *>(d)) {
                genre = u"calculdyna"_s;
                p << std::pair{u"fusion"_s, Texte(cd->ChampFusion)};
            }
        } else {
            // A dynamic field that is neither rubrique, calcul nor systeme is written as a plain
            // dyna.
            genre = dynamic_cast<const TCSysteme *>(d) ? u"systeme"_s : u"dyna"_s;
        }
    } else if (auto *x = dynamic_cast<const TCXLabel *>(&C)) {
        genre = u"xlabel"_s;
        Label(p, *x, false);
        p << std::pair{u"angle"_s, Entier(x->Angle())};
    } else if (auto *lc = dynamic_cast<const TCLabelCourt *>(&C)) {
        genre = u"labelcourt"_s;
        Label(p, *lc);
    } else if (auto *l = dynamic_cast<const TCLabel *>(&C)) {
        genre = u"label"_s;
        Label(p, *l);
    } else if (auto *cm = dynamic_cast<const TCCommentaire *>(&C)) {
        // Tested before TCShape, which it is too; as a plain shape it would lose its font, its
        // file and its alignment.
        genre = u"commentaire"_s;
        Figure(p, *cm);
        Police(p, cm->Font);
        p << std::pair{u"chemin"_s, Texte(cm->Chemin)} << std::pair{u"fichier"_s, Texte(cm->Fichier)}
          << std::pair{u"alignement"_s, Entier(cm->AlignementTexte)};
    } else if (auto *f = dynamic_cast<const TCShape *>(&C)) {
        genre = dynamic_cast<const TCLigneDer *>(&C) ? u"lignefin"_s : u"forme"_s;
        Figure(p, *f);
    } else if (auto *i = dynamic_cast<const TCImage *>(&C)) {
        genre = u"image"_s;
        p << std::pair{u"fichier"_s, Texte(i->FichierImage)}
          << std::pair{u"transparent"_s, Entier(i->Transparent)};
    } else if (auto *o = dynamic_cast<const TCOle *>(&C)) {
        genre = u"ole"_s;
        p << std::pair{u"fichier"_s, Texte(o->FichierDocument)} << std::pair{u"auto"_s, Entier(o->AutoSize)};
    } else if (auto *bt = dynamic_cast<const TCBouton *>(&C)) {
        genre = u"bouton"_s;
        p << std::pair{u"texte"_s, Texte(bt->Caption)}
          << std::pair{u"instructions"_s, Texte(bt->Instructions)};
    } else if (auto *g = dynamic_cast<const TCChart *>(&C)) {
        genre = u"graphe"_s;
        QByteArray series = g->Series;
        // Only the zeros at the end are dropped, as Remplir pads the data back to 4096 bytes;
        // zeros between other bytes stay. Data of 01 00 02 followed by zeros is written 010002,
        // and data made of zeros alone becomes a dash.
        while (!series.isEmpty() && series.endsWith('\0'))
            series.chop(1);
        p << std::pair{u"relief"_s, Entier(g->Pourcentage3D)} << std::pair{u"fond"_s, Couleur(g->CouleurFond)}
          << std::pair{u"couleur"_s, Couleur(g->CouleurGraphe)} << std::pair{u"titre"_s, Texte(g->Titre)}
          << std::pair{u"legende"_s, Entier(g->Legende)}
          << std::pair{u"series"_s, series.isEmpty() ? u"-"_s : QString::fromLatin1(series.toHex())};
    }
    p << std::pair{u"ancre"_s, Entier(int(C.AncreStyle))};
    return {genre, p};
}

// Joins the pairs in the order they were added. Values are not escaped here: a text must already
// have gone through Texte, or a blank in it would end the value on reading.
QString Ligne(const QString &Genre, const TPaires &Paires)
{
    QString ligne = Genre;
    for (const auto &[nom, valeur] : Paires)
        ligne += u' ' + nom + u'=' + valeur;
    return ligne;
}

// --- reading

class TValeurs
{
public:
    // Holds the pairs of one line with its number, counted from 1, for the error messages. Reading
    // a value removes it from the map, so a second read of the same name gives the default.
    TValeurs(int Numero, QMap<QString, QString> Valeurs)
        : FNumero(Numero)
        , FValeurs(std::move(Valeurs))
    {}
    [[noreturn]] void Erreur(const QString &Texte) const
    {
        // The number goes in first and the text last, so that a %1 inside a value quoted in the
        // message is not taken for a placeholder.
        throw Exception(u"Ligne %1 : %2"_s.arg(FNumero).arg(Texte));
    }
    // Tells whether a name is still there. It has to be asked before the value is read, since
    // reading removes it.
    bool A(const QString &Nom) const { return FValeurs.contains(Nom); }
    QString Texte(const QString &Nom, const QString &Defaut = QString())
    {
        return FValeurs.contains(Nom) ? FValeurs.take(Nom) : Defaut;
    }
    // A name left out gives Defaut, but one given with something other than an integer is an error
    // rather than the default.
    qint64 Entier(const QString &Nom, qint64 Defaut = 0)
    {
        if (!A(Nom))
            return Defaut;
        bool ok = false;
        const QString texte = FValeurs.take(Nom);
        // Base 0 lets the prefix choose the base: 0x1F reads as 31, and a leading zero means
        // octal, so 010 reads as 8.
        const qint64 valeur = texte.toLongLong(&ok, 0);
        if (!ok)
            Erreur(u"valeur entière attendue pour %1 : %2"_s.arg(Nom, texte));
        return valeur;
    }
    // Reads the three notations that the free function Couleur writes. A value with a known prefix
    // but bad digits, or an index outside 0 to 255 such as sys:300, falls through to the error at
    // the end, which does not return.
    TColor Couleur(const QString &Nom, TColor Defaut)
    {
        if (!A(Nom))
            return Defaut;
        const QString texte = FValeurs.take(Nom);
        bool ok = false;
        if (texte.startsWith(u'#') && texte.size() == 7) {
            const uint rgb = texte.mid(1).toUInt(&ok, 16);
            if (ok)
                return CouleursPage::RGB(int(rgb >> 16), int(rgb >> 8), int(rgb));
        } else if (texte.startsWith(u"sys:"_s)) {
            const int index = texte.mid(4).toInt(&ok);
            if (ok && index >= 0 && index < 256)
                return CouleursPage::clSysteme(index);
        } else if (texte.startsWith(u"0x"_s)) {
            const uint valeur = texte.toUInt(&ok, 16);
            if (ok)
                return static_cast<TColor>(valeur);
        }
        Erreur(u"couleur attendue pour %1 (#RRGGBB, sys:N ou 0x...) : %2"_s.arg(Nom, texte));
    }
    // To be called once everything the kind knows has been read: a misspelt or misplaced name is
    // then still in the map and stops the build. With several left, the message names the first in
    // sorted order, not the first on the line.
    void Fin() const
    {
        if (!FValeurs.isEmpty())
            Erreur(u"nom inconnu : %1"_s.arg(FValeurs.firstKey()));
    }

private:
    int FNumero;
    QMap<QString, QString> FValeurs;
};

// The kind and the pairs of a line; quoted values take \" \\ \r \n.
std::pair<QString, QMap<QString, QString>> Decouper(const QString &Ligne, int Numero)
{
    // One cursor, i, moves through the whole line: the kind up to the first blank, then one pair
    // per turn of the loop.
    QMap<QString, QString> valeurs;
    qsizetype i = 0;
    auto blancs = [&] {
        while (i < Ligne.size() && Ligne.at(i).isSpace())
            ++i;
    };
    blancs();
    const qsizetype debut = i;
    while (i < Ligne.size() && !Ligne.at(i).isSpace())
        ++i;
    const QString genre = Ligne.mid(debut, i - debut);
    for (;;) {
        blancs();
        if (i >= Ligne.size())
            break;
        const qsizetype egal = Ligne.indexOf(u'=', i);
        if (egal < 0)
            throw Exception(u"Ligne %1 : nom=valeur attendu"_s.arg(Numero));
        // The name is everything up to the next equals sign, blanks included. With "x 10 y=3" the
        // name is "x 10 y", which no reader asks for, so Fin reports it.
        const QString nom = Ligne.mid(i, egal - i);
        i = egal + 1;
        QString valeur;
        if (i < Ligne.size() && Ligne.at(i) == u'"') {
            ++i;
            bool ferme = false;
            while (i < Ligne.size()) {
                const QChar c = Ligne.at(i++);
                if (c == u'"') {
                    ferme = true;
                    break;
                }
                if (c == u'\\' && i < Ligne.size()) {
                    const QChar suivant = Ligne.at(i++);
                    // After a backslash only n and r are translated; another character stands for
                    // itself, which covers the quote and the backslash but also turns \t into a
                    // plain t.
                    valeur += suivant == u'n' ? QChar(u'\n') : suivant == u'r' ? QChar(u'\r') : suivant;
                } else {
                    valeur += c;
                }
            }
            // Also reached when the closing quote was escaped by mistake, as in "C:\dir\", where
            // the last quote is taken as part of the value.
            if (!ferme)
                throw Exception(u"Ligne %1 : guillemet non fermé"_s.arg(Numero));
        } else {
            const qsizetype d = i;
            while (i < Ligne.size() && !Ligne.at(i).isSpace())
                ++i;
            // An unquoted value is taken as it stands, without escapes, and may be empty: "nom="
            // followed by a blank gives an empty string.
            valeur = Ligne.mid(d, i - d);
        }
        // A repeated name is refused here because the map holds one value per name, and the second
        // would silently replace the first.
        if (valeurs.contains(nom))
            throw Exception(u"Ligne %1 : %2 donné deux fois"_s.arg(Numero).arg(nom));
        valeurs.insert(nom, valeur);
    }
    return {genre, valeurs};
}

// The bounds given on the line; those left out keep the element's.
struct TBornesLues
{
    // The flags, not the numbers, tell what was given: LireBornes puts 0 in a bound that is
    // missing, and 0 is also a valid position.
    qint64 X = -1, Y = -1, L = -1, H = -1;
    bool AX = false, AY = false, AL = false, AH = false;
    void Appliquer(TCComposant &C) const
    {
        if (AX)
            C.Left = static_cast<int>(X);
        if (AY)
            C.Top = static_cast<int>(Y);
        if (AL)
            C.Width = static_cast<int>(L);
        if (AH)
            C.Height = static_cast<int>(H);
    }
};

TBornesLues LireBornes(TValeurs &V)
{
    TBornesLues b;
    // The four presence flags are taken before the four reads below, which remove the names from
    // V.
    b.AX = V.A(u"x"_s);
    b.AY = V.A(u"y"_s);
    b.AL = V.A(u"l"_s);
    b.AH = V.A(u"h"_s);
    b.X = V.Entier(u"x"_s);
    b.Y = V.Entier(u"y"_s);
    b.L = V.Entier(u"l"_s);
    b.H = V.Entier(u"h"_s);
    return b;
}

// Each property left out keeps the value the font already has, so a line needs to name only what
// differs from a new element.
void LirePolice(TValeurs &V, TFont &F)
{
    F.Name = V.Texte(u"police"_s, F.Name);
    F.Size = static_cast<int>(V.Entier(u"taille"_s, F.Size));
    if (V.A(u"style"_s))
        F.Style = UtilsEditeur::LettresEnStyle(V.Texte(u"style"_s));
    F.Color = V.Couleur(u"couleur"_s, F.Color);
}

void LireLabel(TValeurs &V, TCLabel &L)
{
    L.Caption = V.Texte(u"texte"_s, L.Caption);
    L.Transparent = V.Entier(u"transparent"_s, L.Transparent);
    L.AutoSize = V.Entier(u"auto"_s, L.AutoSize);
    L.Color = V.Couleur(u"fond"_s, L.Color);
    LirePolice(V, L.Font);
    L.Alignment = static_cast<std::uint8_t>(V.Entier(u"alignement"_s, L.Alignment));
}

void LireFigure(TValeurs &V, TCShape &F)
{
    F.SetShape(static_cast<TCShapeType>(V.Entier(u"forme"_s, int(F.Shape()))));
    F.SetContour(static_cast<int>(V.Entier(u"contour"_s, F.Contour())));
    F.Brush.Style = static_cast<TBrushStyle>(V.Entier(u"pinceau"_s, int(F.Brush.Style)));
    F.SetColor(V.Couleur(u"fond"_s, F.Brush.Color));
    F.Pen.Color = V.Couleur(u"stylo"_s, F.Pen.Color);
}

// Creates an empty element of a kind, owned by the caller, or gives nullptr for a kind that is not
// in the table. Kinds are compared with their case, so "Label" is unknown. The table has to hold
// each kind that Decrire writes.
TCComposant *Nouveau(const QString &Genre)
{
    static const QMap<QString, std::function<TCComposant *()>> fabriques = {
        {u"label"_s, [] { return new TCLabel; }},
        {u"labelcourt"_s, [] { return new TCLabelCourt; }},
        {u"xlabel"_s, [] { return new TCXLabel; }},
        {u"forme"_s, [] { return new TCShape; }},
        {u"lignefin"_s, [] { return new TCLigneDer; }},
        {u"commentaire"_s, [] { return new TCCommentaire; }},
        {u"image"_s, [] { return new TCImage; }},
        {u"ole"_s, [] { return new TCOle; }},
        {u"bouton"_s, [] { return new TCBouton; }},
        {u"graphe"_s, [] { return new TCChart; }},
        {u"dyna"_s, [] { return new TCDyna; }},
        {u"systeme"_s, [] { return new TCSysteme; }},
        {u"rubrique"_s, [] { return new TCRubrique; }},
        {u"calcul"_s, [] { return new TCCalcul; }},
        {u"calculdyna"_s, [] { return new TCCalculDyna; }},
        {u"bande"_s, [] { return new TCBande; }},
        {u"rupture"_s, [] { return new TCRupture; }},
    };
    const auto fabrique = fabriques.constFind(Genre);
    return fabrique == fabriques.constEnd() ? nullptr : (*fabrique)();
}

// Fills a new element from the pairs of its line, asking V only for the names its kind knows; the
// caller then runs Fin to refuse the others. The classes are tested from the most derived to the
// base, as in Decrire.
void Remplir(TValeurs &V, TCComposant &C)
{
    const TBornesLues bornes = LireBornes(V);
    if (auto *b = dynamic_cast<TCBande *>(&C)) {
        b->SetTypeBande(static_cast<TTypeBande>(V.Entier(u"type"_s, int(b->TypeBande()))));
        // A starting position only: x and y, when the line gives them, replace these zeros at the
        // end of the method.
        b->Left = 0;
        b->Top = 0;
        b->SetColor(V.Couleur(u"fond"_s, b->Brush.Color));
        b->CodeEnreg = static_cast<std::int32_t>(V.Entier(u"code"_s, 0));
        b->Nom = V.Texte(u"nom"_s);
        if (auto *r = dynamic_cast<TCRupture *>(b)) {
            r->Champ = V.Texte(u"champ"_s, r->Champ);
            r->NouvellePage = V.Entier(u"nouvellepage"_s, 0);
            r->Lecture = V.Entier(u"lecture"_s, 0);
        }
    }
    if (auto *d = dynamic_cast<TCChampDynamique *>(&C)) {
        // Noted now because LireLabel takes the text out of V, after which a missing text and one
        // already read look the same.
        const bool libelle = V.A(u"texte"_s);
        LireLabel(V, *d);
        d->Code = V.Texte(u"code"_s);
        // Without a text of its own a field shows its code, as the designer's code setter gives it.
        if (!libelle)
            d->SetCode(d->Code);
        d->TypeChamp = static_cast<std::uint8_t>(V.Entier(u"typechamp"_s, 0));
        d->TypeChampOrg = d->TypeChamp;
        d->FormatPerso = V.Texte(u"format"_s);
        d->NiveauTab = static_cast<TNiveauTab>(V.Entier(u"niveau"_s, 0));
        // A caption starting with a bracket is not copied as the field's value: "Total" becomes
        // the value, while "[NOM]" leaves Valeur as it was.
        if (!d->Caption.startsWith(u'['))
            d->Valeur = d->Caption;
        if (auto *r = dynamic_cast<TCRubrique *>(d))
            r->TailleChamp = static_cast<std::uint8_t>(V.Entier(u"taillechamp"_s, 0));
        // Separate tests rather than an else chain, since a calculdyna is also a calcul and needs
        // mode and formule as well as fusion.
        if (auto *c = dynamic_cast<TCCalcul *>(d)) {
            c->TypeCalcul = static_cast<std::uint8_t>(V.Entier(u"mode"_s, 0));
            // The whole formula is put in capitals, so one typed in lower case is described in
            // capitals afterwards.
            c->Formule = V.Texte(u"formule"_s).toUpper();
        }
        if (auto *cd = dynamic_cast<TCCalculDyna *>(d))
            cd->ChampFusion = V.Texte(u"fusion"_s);
    } else if (auto *x = dynamic_cast<TCXLabel *>(&C)) {
        LireLabel(V, *x);
        x->SetAngle(static_cast<int>(V.Entier(u"angle"_s, 0)));
    } else if (auto *l = dynamic_cast<TCLabel *>(&C)) {
        LireLabel(V, *l);
    } else if (auto *cm = dynamic_cast<TCCommentaire *>(&C)) {
        LireFigure(V, *cm);
        LirePolice(V, cm->Font);
        cm->Chemin = V.Texte(u"chemin"_s);
        cm->Fichier = V.Texte(u"fichier"_s);
        cm->AlignementTexte = static_cast<std::uint8_t>(V.Entier(u"alignement"_s, 0));
    } else if (auto *f = dynamic_cast<TCShape *>(&C); f && !dynamic_cast<TCBande *>(&C)) {
        LireFigure(V, *f);
    } else if (auto *i = dynamic_cast<TCImage *>(&C)) {
        i->FichierImage = V.Texte(u"fichier"_s);
        i->Transparent = V.Entier(u"transparent"_s, 0);
    } else if (auto *o = dynamic_cast<TCOle *>(&C)) {
        o->ChargerOle(V.Texte(u"fichier"_s));
        o->AutoSize = V.Entier(u"auto"_s, 0);
    } else if (auto *bt = dynamic_cast<TCBouton *>(&C)) {
        bt->Caption = V.Texte(u"texte"_s);
        bt->Instructions = V.Texte(u"instructions"_s);
    } else if (auto *g = dynamic_cast<TCChart *>(&C)) {
        g->Pourcentage3D = static_cast<std::int32_t>(V.Entier(u"relief"_s, 0));
        g->CouleurFond = V.Couleur(u"fond"_s, clWhite);
        g->CouleurGraphe = V.Couleur(u"couleur"_s, clWhite);
        g->Titre = V.Texte(u"titre"_s);
        g->Legende = V.Entier(u"legende"_s, 0);
        const QString series = V.Texte(u"series"_s, u"-"_s);
        g->Series = series == u"-"_s ? QByteArray() : QByteArray::fromHex(series.toLatin1());
        // Checked before the padding, whose length, 4096 less the size read, would otherwise be
        // negative. With 010002 three bytes are read and 4093 zeros added.
        if (g->Series.size() > 4096)
            V.Erreur(u"series de plus de 4096 octets"_s);
        g->Series.append(QByteArray(4096 - g->Series.size(), '\0'));
    }
    // The bounds last, as a record applies them: they win over a kind's own size.
    bornes.Appliquer(C);
    C.AncreStyle = static_cast<TEltStyle>(V.Entier(u"ancre"_s, 0));
}

} // namespace

// Writes the header's line, then each band followed by its children. The indentation is for the
// human reader: Construire trims it and does not use it to find an element's band.
QStringList Decrire(const TEnregHeader &Header, const TListeBandes &Bandes)
{
    QStringList lignes;
    TPaires entete = {
        {u"acces"_s, Entier(int(Header.TypeAcces))},
        {u"motdepasse"_s, Entier(Header.UtiliserMDP)},
        {u"titre"_s, Texte(Header.NomEtat)},
        {u"auteur"_s, Texte(Header.Auteur)},
        {u"mdp"_s, Texte(Header.MDP)},
        {u"commentaires"_s, Texte(Header.Commentaires)},
        {u"alias"_s, Texte(Header.Alias)},
        {u"table"_s, Texte(Header.Table)},
        {u"cheminfichiercom"_s, Texte(Header.CheminCom)},
        {u"fichiercom"_s, Texte(Header.FichierCom)},
        {u"orientation"_s, Entier(Header.Orientation)},
        {u"grille"_s, Entier(Header.TailleGrille)},
    };
    // The 42 reserved bytes appear only when one of them is set or their number differs; without
    // reserve on the line, the header keeps those of a new one.
    if (Header.Filler != QByteArray(42, '\0'))
        entete << std::pair{u"reserve"_s, QString::fromLatin1(Header.Filler.toHex())};
    lignes << Ligne(u"entete"_s, entete);
    // The bands are numbered from 1, so the last index is the count itself.
    for (int i = 1; i <= Bandes.NbComposants(); ++i) {
        const TCBande *bande = Bandes.LComposant(i);
        const auto [genre, paires] = Decrire(*bande);
        lignes << Ligne(genre, paires);
        for (const TCComposant *enfant : bande->ComposantsEnfants().Elements()) {
            const auto [g, p] = Decrire(*enfant);
            lignes << u"  "_s + Ligne(g, p);
        }
    }
    return lignes;
}

// Rebuilds the header and the two lists from the lines. The header starts as a new one, so an
// entete line is optional. The lists are not emptied first: elements are added to what they
// already hold.
void Construire(const QStringList &Lignes, TEnregHeader &Header, TListeBandes &Bandes,
                TListeComposants &Composants)
{
    Header = TEnregHeader::Nouveau();
    for (qsizetype n = 0; n < Lignes.size(); ++n) {
        // Trimming removes the children's indentation and the carriage return left by Windows line
        // ends. Blank lines and those starting with # are skipped but still counted, so the
        // numbers in errors match the text's lines.
        const QString ligne = Lignes.at(n).trimmed();
        if (ligne.isEmpty() || ligne.startsWith(u'#'))
            continue;
        auto [genre, valeurs] = Decouper(ligne, static_cast<int>(n + 1));
        TValeurs v(static_cast<int>(n + 1), valeurs);
        if (genre == u"entete"_s) {
            Header.TypeAcces = static_cast<TTypeAcces>(v.Entier(u"acces"_s, int(Header.TypeAcces)));
            // Names left out do not all behave alike: acces, titre, auteur and grille keep the new
            // header's value, while this one and the other plain fields go to 0 or empty.
            Header.UtiliserMDP = v.Entier(u"motdepasse"_s, 0);
            Header.NomEtat = v.Texte(u"titre"_s, Header.NomEtat);
            Header.Auteur = v.Texte(u"auteur"_s, Header.Auteur);
            Header.MDP = v.Texte(u"mdp"_s);
            Header.Commentaires = v.Texte(u"commentaires"_s);
            Header.Alias = v.Texte(u"alias"_s);
            Header.Table = v.Texte(u"table"_s);
            Header.CheminCom = v.Texte(u"cheminfichiercom"_s);
            Header.FichierCom = v.Texte(u"fichiercom"_s);
            Header.Orientation = static_cast<std::uint8_t>(v.Entier(u"orientation"_s, 0));
            Header.TailleGrille = static_cast<std::uint16_t>(v.Entier(u"grille"_s, Header.TailleGrille));
            if (v.A(u"reserve"_s))
                Header.Filler =
                    QByteArray::fromHex(v.Texte(u"reserve"_s).toLatin1()).leftJustified(42, '\0', true);
            v.Fin();
            continue;
        }
        // The pointer owns the element until a list takes it, so an exception from Remplir or Fin
        // frees it. Erreur does not return, so a null element never reaches Remplir.
        std::unique_ptr<TCComposant> composant(Nouveau(genre));
        if (!composant)
            v.Erreur(u"genre inconnu : %1"_s.arg(genre));
        Remplir(v, *composant);
        v.Fin();
        if (auto *bande = dynamic_cast<TCBande *>(composant.get())) {
            // Bands are stacked as the reader stacks them: only the first keeps its place.
            Bandes.Ajoute(bande, true);
            // Given up only once the list holds the band, as the element must not be deleted when
            // composant goes out of scope.
            composant.release();
        } else {
            Composants.Ajoute(composant.release());
        }
    }
    // Done after the last line, when both lists are complete: no parent was recorded while
    // reading, so an element's line may even come before its band's.
    Bandes.TrouverComposantsEnfants(Composants);
}

// Reads a UTF-8 description and saves the model it describes under the path Modele. A description
// that cannot be opened or has a faulty line throws before anything is saved.
void EcrireModele(const QString &Description, const QString &Modele)
{
    QFile fichier(Description);
    if (!fichier.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Description \"%1\" illisible").arg(Description));
    TEnregHeader entete;
    TListeBandes bandes;
    TListeComposants composants;
    Construire(QString::fromUtf8(fichier.readAll()).split(u'\n'), entete, bandes, composants);
    EnregistrerModele(Modele, entete, bandes, {});
    // Comes after the save, which still needs the bands and the children attached to them.
    LibererModele(bandes, composants);
}

} // namespace DescriptionModele
