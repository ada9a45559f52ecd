/*
 * Prints the records of a source as a paged report built from bands: title, page header and
 * footer, nested group headers and footers, detail and summary. Executer drives the run: it
 * collects the aggregates, reads the group keys of the whole source, then goes through the records
 * again, accumulating and printing. ImprimerBande decides on page breaks, while ImprimerBandeSeule
 * draws at FY, the shared vertical position in millimetres, and moves it down. FExecution, FSource
 * and FSortie are set for the length of one run, and the printing methods rely on them.
 * FormaterMasque turns numbers into text for data and sum elements.
 */
#include "platform/report/EtatBandes.h"

#include "base/FormatSettings.h"
#include "base/Rounding.h"
#include "platform/report/Rapport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPicture>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Millimetres to the tenths the recorded pages count in, and to their pixels.
double Dixiemes(double Mm)
{
    return Mm * 10;
}
double Pixels(double Mm)
{
    return Rapport::VersPixels(Mm * 10);
}

// Brings a measured width back to the millimetres in which elements are laid out: kDpi pixels give
// 25.4.
double PixelsVersMm(double Pixels)
{
    return Pixels * 25.4 / Rapport::kDpi;
}

// Text widths as the recorded pages measure them: on a picture, with the recording font.
double LargeurTexteMm(const QFont &Police, const QString &Texte)
{
    static const QPicture appareil;
    const QFontMetricsF mesures(Rapport::PoliceEnregistrement(Police), &appareil);
    return PixelsVersMm(mesures.horizontalAdvance(Texte));
}

// The text cut to the width, with an ellipsis, so that a long value never runs over its neighbour.
QString Ajuster(const QFont &Police, const QString &Texte, double Largeur)
{
    // A width of zero or less means no limit. Otherwise characters go one at a time from the end,
    // and the ellipsis is measured with the rest; if nothing fits, the ellipsis alone remains.
    if (Largeur <= 0 || LargeurTexteMm(Police, Texte) <= Largeur)
        return Texte;
    QString t = Texte;
    while (!t.isEmpty() && LargeurTexteMm(Police, t + u'…') > Largeur)
        t.chop(1);
    return t + u'…';
}

// Tells which values go through FormaterMasque; the other types are printed with QVariant's own
// text.
bool EstNombre(const QVariant &V)
{
    switch (V.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Zeros are added before the separators go in, so padding is grouped too: 12 with four digits
// gives 0012, then 0, separator, 012. Separators are inserted from the right so that the positions
// still to visit do not shift. Expects a value that is not negative, as FormaterMasque takes the
// sign apart.
QString Chiffres(qint64 Entier, int MinChiffres, bool Milliers)
{
    QString t = QString::number(Entier);
    while (t.size() < MinChiffres)
        t.prepend(u'0');
    if (Milliers) {
        const QChar sep = FormatSettings().ThousandSeparator;
        for (qsizetype i = t.size() - 3; i > 0; i -= 3)
            t.insert(i, sep);
    }
    return t;
}

} // namespace

namespace EtatBandes {

// The mask holds up to three sections separated by semicolons: positive, negative, zero. In a
// section, 0 is a digit that must appear, # an optional one, a comma asks for thousands separators
// and a point starts the decimals. With #,##0.00, 1234.5 is scaled to 123450, split into 1234 and
// 50, and written with the separators of FormatSettings, whatever characters the mask uses.
QString FormaterMasque(double Valeur, const QString &Masque)
{
    const QChar virgule = FormatSettings().DecimalSeparator;
    // Without a mask, up to 15 significant digits, with just the decimal separator adapted.
    if (Masque.isEmpty()) {
        QString t = QString::number(Valeur, 'g', 15);
        return t.replace(u'.', virgule);
    }
    const QStringList sections = Masque.split(u';');
    QString section = sections.at(0);
    bool signe = Valeur < 0;
    // A section written for zero or for negatives carries its own marks, so the automatic minus is
    // dropped: -5 with 0;(0) gives (5). With a missing or empty negative section, the first one
    // serves and the minus is kept.
    if (Valeur == 0 && sections.size() >= 3) {
        section = sections.at(2);
        signe = false;
    } else if (Valeur < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        signe = false;
    }
    const auto estChiffre = [](QChar c) { return c == u'0' || c == u'#'; };
    // Finds the first and last placeholders. The text before and after them is copied as it
    // stands; what lies between them is read as the number's pattern.
    qsizetype premier = -1, dernier = -1;
    for (qsizetype i = 0; i < section.size(); ++i)
        if (estChiffre(section.at(i)) || section.at(i) == u'.' || section.at(i) == u',') {
            if (premier < 0)
                premier = i;
            dernier = i;
        }
    if (premier < 0)
        return section; // a section of literal text only
    const QString avant = section.left(premier);
    const QString apres = section.mid(dernier + 1);
    const QString motif = section.mid(premier, dernier - premier + 1);
    const qsizetype point = motif.indexOf(u'.');
    const QString partieEntiere = point < 0 ? motif : motif.left(point);
    const QString partieDecimale = point < 0 ? QString() : motif.mid(point + 1);
    const bool milliers = partieEntiere.contains(u',');
    const int minEntiers = int(partieEntiere.count(u'0'));
    const int maxDecimales = int(partieDecimale.count(u'0') + partieDecimale.count(u'#'));
    // Only the zeros directly after the point are compulsory decimals: 0.0# has one compulsory and
    // two at most, so 2.5 gives 50, cut back to 5, and 2.25 keeps both.
    int minDecimales = 0;
    for (QChar c : partieDecimale) {
        if (c != u'0')
            break;
        ++minDecimales;
    }
    qint64 echelle = 1;
    for (int i = 0; i < maxDecimales; ++i)
        echelle *= 10;
    // Works on a whole count of the last decimal, which has to fit in 64 bits. The small addition
    // makes up for binary fractions falling just under a half: 1.005 times 100 comes out slightly
    // below 100.5, and would otherwise give 1.00 instead of 1.01.
    const qint64 arrondi =
        Rounding::HalfAwayFromZero(std::fabs(Valeur) * double(echelle) + (Valeur == 0 ? 0 : 1e-9));
    const qint64 entier = arrondi / echelle;
    QString decimales =
        maxDecimales > 0 ? QString::number(arrondi % echelle).rightJustified(maxDecimales, u'0') : QString();
    while (decimales.size() > minDecimales && decimales.endsWith(u'0'))
        decimales.chop(1);
    // Without a 0 before the point, a null integer part is left out: 0.5 with #.00 starts at the
    // decimal separator.
    QString texte = entier == 0 && minEntiers == 0 ? QString() : Chiffres(entier, minEntiers, milliers);
    if (!decimales.isEmpty())
        texte += virgule + decimales;
    // A negative value that rounds to zero shows no minus: -0.001 with 0.00 prints as zero.
    if (signe && arrondi != 0)
        texte.prepend(u'-');
    return avant + texte + apres;
}

} // namespace EtatBandes

// --- elements and bands

QString TElementEtat::TexteCourant(TEtatBandes &Etat, ISourceEtat &Source) const
{
    // Fields are read from the record the source stands on, so the same element gives another text
    // after each Positionner. Lines have no text and fall through to the empty string.
    switch (Genre) {
    case Libelle:
        return Prefixe + Texte;
    case Donnee: {
        const QVariant v = Source.Valeur(Champ);
        // A null field leaves the prefix alone, which still prints if it is not empty.
        if (v.isNull())
            return Prefixe;
        return Prefixe + (EstNombre(v) && !Masque.isEmpty() ? EtatBandes::FormaterMasque(v.toDouble(), Masque)
                          : EstNombre(v) ? EtatBandes::FormaterMasque(v.toDouble(), QString())
                                         : v.toString());
    }
    case Expression:
        return Prefixe + (Calcul ? Calcul() : QString());
    case Somme:
        return Prefixe + EtatBandes::FormaterMasque(Total(), Masque);
    case Compte:
        return Prefixe + QString::number(FCompte);
    case Date:
        return Prefixe + Etat.Moment().toString(u"dd/MM/yyyy"_s);
    case Heure:
        return Prefixe + Etat.Moment().toString(u"hh:mm:ss"_s);
    case NumeroPage:
        return Prefixe + QString::number(Etat.PageCourante());
    case TitreEtat:
        return Prefixe + Etat.Titre;
    case Trait:
        break;
    }
    return QString();
}

// Positions and sizes are in millimetres from the band's corner. The height is the font size
// turned into millimetres plus a quarter: 10 points give about 4.41. It needs a font sized in
// points, as Qt returns -1 for one sized in pixels. The element is held by pointer, so the
// reference returned stays good when others are added.
TElementEtat &TBandeEtat::Ajouter(TElementEtat::TGenre Genre, double X, double Y, double Largeur,
                                  const QFont &Police, Qt::Alignment Alignement)
{
    auto e = std::make_unique<TElementEtat>();
    e->Genre = Genre;
    e->X = X;
    e->Y = Y;
    e->Largeur = Largeur;
    e->Police = Police;
    e->Alignement = Alignement;
    // The line's height follows the font.
    e->Hauteur = Police.pointSizeF() * 25.4 / 72 * 1.25;
    FElements.push_back(std::move(e));
    return *FElements.back();
}

TElementEtat &TBandeEtat::AjouterLibelle(const QString &Texte, double X, double Y, double Largeur,
                                         const QFont &Police, Qt::Alignment Alignement)
{
    TElementEtat &e = Ajouter(TElementEtat::Libelle, X, Y, Largeur, Police, Alignement);
    e.Texte = Texte;
    return e;
}

TElementEtat &TBandeEtat::AjouterDonnee(const QString &Champ, double X, double Y, double Largeur,
                                        const QFont &Police, Qt::Alignment Alignement, const QString &Masque)
{
    TElementEtat &e = Ajouter(TElementEtat::Donnee, X, Y, Largeur, Police, Alignement);
    e.Champ = Champ;
    e.Masque = Masque;
    return e;
}

TElementEtat &TBandeEtat::AjouterExpression(std::function<QString()> Calcul, double X, double Y,
                                            double Largeur, const QFont &Police, Qt::Alignment Alignement)
{
    TElementEtat &e = Ajouter(TElementEtat::Expression, X, Y, Largeur, Police, Alignement);
    e.Calcul = std::move(Calcul);
    return e;
}

TElementEtat &TBandeEtat::AjouterSomme(const QString &Champ, double X, double Y, double Largeur,
                                       const QFont &Police, const QString &Masque, Qt::Alignment Alignement)
{
    TElementEtat &e = Ajouter(TElementEtat::Somme, X, Y, Largeur, Police, Alignement);
    e.Champ = Champ;
    e.Masque = Masque;
    return e;
}

// A line has no use for the font; the height Ajouter derived from it is replaced by the thickness.
TElementEtat &TBandeEtat::AjouterTrait(double X, double Y, double Largeur, const QColor &Couleur,
                                       double Epaisseur)
{
    TElementEtat &e = Ajouter(TElementEtat::Trait, X, Y, Largeur, QFont());
    e.Couleur = Couleur;
    // Replaces the height Ajouter derived from the font, which a line does not use.
    e.Hauteur = Epaisseur;
    return e;
}

// Creates the child on the first call and returns the same one afterwards. A child can have its
// own child, which forms the chain that the printing and collecting loops follow.
TBandeEtat &TBandeEtat::Enfant()
{
    if (!FEnfant)
        FEnfant = std::make_unique<TBandeEtat>(TGenreBande::Enfant);
    return *FEnfant;
}

// --- the report

struct TEtatBandes::TExecution
{
    // Belongs to the current page; NouvellePage replaces it each time.
    QPainter *Painter = nullptr;
    QDateTime Moment;
    // Sum and count elements of all the bands, owned by those bands. Filled once at the start of
    // the run, so an element added later is not accumulated.
    std::vector<TElementEtat *> Agregats;
    // Groups whose header printed and whose footer has not yet.
    std::vector<bool> Ouverts;
};

TEtatBandes::TEtatBandes(const QString &Titre, bool Paysage, double Marge)
    : Titre(Titre)
    , FPaysage(Paysage)
    , FMarge(Marge)
{}

TEtatBandes::~TEtatBandes() = default;

TGroupeEtat &TEtatBandes::AjouterGroupe(const QString &Nom, const QString &Champ)
{
    return AjouterGroupe(Nom, [Champ](ISourceEtat &Source) { return Source.Valeur(Champ); });
}

// The key is the list of the fields' values, so a change in one of them is enough to start a new
// group. The field names are copied into the function, which outlives this call.
TGroupeEtat &TEtatBandes::AjouterGroupe(const QString &Nom, const QStringList &Champs)
{
    return AjouterGroupe(Nom, [Champs](ISourceEtat &Source) {
        QVariantList valeurs;
        for (const QString &c : Champs)
            valeurs << Source.Valeur(c);
        return QVariant(valeurs);
    });
}

// Groups nest in the order they are added, the first being the outermost.
TGroupeEtat &TEtatBandes::AjouterGroupe(const QString &Nom, std::function<QVariant(ISourceEtat &)> Cle)
{
    FGroupes.push_back(std::make_unique<TGroupeEtat>(Nom, std::move(Cle)));
    return *FGroupes.back();
}

TGroupeEtat *TEtatBandes::Groupe(const QString &Nom) const
{
    for (const auto &g : FGroupes)
        if (g->Nom() == Nom)
            return g.get();
    return nullptr;
}

// One moment for the whole run, so that date and time agree on all its pages. Outside a run it is
// an invalid date, whose text is empty.
const QDateTime &TEtatBandes::Moment() const
{
    static const QDateTime aucun;
    return FExecution ? FExecution->Moment : aucun;
}

void TEtatBandes::Executer(ISourceEtat &Source, TRapport &Sortie)
{
    Sortie.Vider();
    Sortie.SetPapier(qRound(Dixiemes(LargeurPapier())), qRound(Dixiemes(HauteurPapier())));
    Sortie.SetTitre(Titre);
    bool imprimer = true;
    // Called before the aggregates and keys are collected, so it can still change the bands and
    // groups; the title is set again below for the same reason. A refusal leaves the output
    // emptied, with its paper and title.
    if (AvantImpression)
        AvantImpression(*this, imprimer);
    Sortie.SetTitre(Titre);
    if (!imprimer)
        return;
    const int n = Source.NbLignes();
    if (n == 0 && !ImprimerSiVide)
        return;

    FExecution = std::make_unique<TExecution>();
    FExecution->Moment = QDateTime::currentDateTime();
    FSource = &Source;
    FSortie = &Sortie;
    FPage = 0;
    FDernierePage = false;
    // Follows the chain of children and clears what an earlier run left in the totals.
    const auto collecter = [this](TBandeEtat &Bande) {
        for (TBandeEtat *b = &Bande; b; b = b->EnfantSiPresent())
            for (const auto &e : b->Elements())
                if (e->Genre == TElementEtat::Somme || e->Genre == TElementEtat::Compte) {
                    e->FTotal = 0;
                    e->FCompte = 0;
                    FExecution->Agregats.push_back(e.get());
                }
    };
    for (TBandeEtat *b : {&FTitre, &FEnteteDePage, &FPiedDePage, &FDetail, &FResume})
        collecter(*b);
    for (const auto &g : FGroupes) {
        collecter(g->Entete);
        collecter(g->Pied);
    }
    const int nbGroupes = int(FGroupes.size());
    FExecution->Ouverts.assign(nbGroupes, false);

    // The keys of every record first: a footer prints on the last record of its group, which the
    // next record's keys tell.
    std::vector<QVariantList> cles(n);
    for (int i = 0; i < n; ++i) {
        Source.Positionner(i);
        for (const auto &g : FGroupes)
            cles[i].append(g->Cle(Source));
    }
    // The outermost group whose key differs between two records, or nbGroupes if none does. With
    // groups region and client, going from (N, 1) to (N, 2) gives 1 and renews the client alone;
    // from (N, 1) to (S, 1) gives 0 and renews both, although the client is the same.
    const auto rupture = [&](int A, int B) {
        for (int g = 0; g < nbGroupes; ++g)
            if (cles[A][g] != cles[B][g])
                return g;
        return nbGroupes;
    };

    try {
        if (n > 0)
            Source.Positionner(0);
        NouvellePage(true);
        ImprimerBande(FTitre);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                Source.Positionner(i);
            const int debut = i == 0 ? 0 : rupture(i - 1, i);
            for (int g = debut; g < nbGroupes; ++g) {
                TGroupeEtat &groupe = *FGroupes[g];
                if (groupe.NouvellePage && i > 0) {
                    TerminerPage();
                    NouvellePage(false);
                }
                ImprimerBande(groupe.Entete);
                // Marked after the header has printed: if the header itself had to move to a new
                // page, NouvellePage would otherwise repeat it just above.
                FExecution->Ouverts[g] = true;
            }
            // Before the detail band, so that a running total printed there includes the current
            // record.
            Cumuler();
            ImprimerBande(FDetail);
            // The last record closes all the groups. Footers run from the innermost outwards, and
            // a group stays open until its footer is printed, so that a footer pushed to a new
            // page gets its repeated header above it.
            const int fin = i == n - 1 ? 0 : rupture(i, i + 1);
            for (int g = nbGroupes - 1; g >= fin; --g) {
                ImprimerBande(FGroupes[g]->Pied);
                FExecution->Ouverts[g] = false;
            }
        }
        ImprimerBande(FResume);
        // Set before the last page ends, as TerminerPage looks at it to choose whether the footer
        // prints.
        FDernierePage = true;
        TerminerPage();
    } catch (...) {
        // Ends the page under way and drops the run's pointers before the error goes on to the
        // caller.
        Sortie.TerminerPage();
        FExecution.reset();
        FSource = nullptr;
        FSortie = nullptr;
        throw;
    }
    FExecution.reset();
    FSource = nullptr;
    FSortie = nullptr;
}

// Adds the current record to every aggregate, whatever its band; a total per group comes from
// RemiseAZeroApresImpression, which clears it once the footer has printed. A null value adds
// nothing to a sum, but the record is counted.
void TEtatBandes::Cumuler()
{
    for (TElementEtat *e : FExecution->Agregats) {
        ++e->FCompte;
        if (e->Genre == TElementEtat::Somme) {
            const QVariant v = FSource->Valeur(e->Champ);
            if (!v.isNull())
                e->FTotal += Rounding::HalfAwayFromZero(v.toDouble() * 10000.0);
        }
    }
}

// The footer's room is kept on all pages while it is active, even where it ends up not printing. A
// 297 mm sheet with a 10 mm margin and an 8 mm footer leaves the body down to 279.
double TEtatBandes::BasUtile() const
{
    return HauteurPapier() - FMarge - (FPiedDePage.Actif ? FPiedDePage.Hauteur : 0);
}

double TEtatBandes::HauteurAvecEnfants(TBandeEtat &Bande) const
{
    double h = 0;
    // Stops at the first inactive band, as ImprimerBande does: what hangs below it does not print
    // either.
    for (TBandeEtat *b = &Bande; b && b->Actif; b = b->EnfantSiPresent())
        h += b->Hauteur;
    return h;
}

void TEtatBandes::ImprimerBande(TBandeEtat &Bande)
{
    if (!Bande.Actif)
        return;
    bool imprimer = true;
    if (Bande.AvantImpression)
        Bande.AvantImpression(Bande, imprimer);
    // The callback may also have switched the band off. Its refusal holds back the children too,
    // since they are printed from here.
    if (!imprimer || !Bande.Actif)
        return;
    // A band keeps its children with it on the page.
    if (FY + HauteurAvecEnfants(Bande) > BasUtile() + 1e-6 && FY > FMarge + 1e-6) {
        TerminerPage();
        NouvellePage(false);
    }
    ImprimerBandeSeule(Bande);
    if (TBandeEtat *enfant = Bande.EnfantSiPresent())
        ImprimerBande(*enfant);
}

// Draws one band at FY without looking at the room left or at its children. The background goes
// first, as the rest is painted over it.
void TEtatBandes::ImprimerBandeSeule(TBandeEtat &Bande)
{
    QPainter &p = *FExecution->Painter;
    const double largeur = LargeurImprimable();
    if (Bande.Couleur.isValid())
        FSortie->RemplirRectangle(QRectF(Pixels(FMarge), Pixels(FY), Pixels(largeur), Pixels(Bande.Hauteur)),
                                  Bande.Couleur);
    const auto trait = [&](double Y, const QColor &Couleur) {
        FSortie->RemplirRectangle(QRectF(Pixels(FMarge), Pixels(Y), Pixels(largeur), qMax(1.0, Pixels(0.25))),
                                  Couleur);
    };
    if (Bande.TraitHaut.isValid())
        trait(FY, Bande.TraitHaut);
    for (const auto &e : Bande.Elements()) {
        if (!e->Actif)
            continue;
        const double x = FMarge + e->X;
        const double y = FY + e->Y;
        if (e->Genre == TElementEtat::Trait) {
            FSortie->RemplirRectangle(
                QRectF(Pixels(x), Pixels(y), Pixels(e->Largeur), qMax(1.0, Pixels(e->Hauteur))), e->Couleur);
            continue;
        }
        QString texte = e->TexteCourant(*this, *FSource);
        if (e->AvantImpression)
            e->AvantImpression(*e, texte);
        // Tested again because the callback may have switched the element off or emptied its text.
        if (!e->Actif || texte.isEmpty())
            continue;
        // Shaped once: the same glyphs give the width that decides the cut and are what the page
        // draws.
        Rapport::TTexteForme forme = Rapport::FormerTexte(e->Police, texte);
        if (e->Largeur > 0 && PixelsVersMm(forme.Largeur) > e->Largeur)
            forme = Rapport::FormerTexte(e->Police, Ajuster(e->Police, texte, e->Largeur));
        // The anchor depends on the alignment: with x at 20 and a width of 30, the text starts at
        // 20, ends at 50 or is centred on 35.
        double xTexte = x;
        if (e->Alignement & Qt::AlignRight)
            xTexte = x + e->Largeur;
        else if (e->Alignement & Qt::AlignHCenter)
            xTexte = x + e->Largeur / 2;
        p.setPen(e->Couleur);
        FSortie->EcrireTexte(Dixiemes(xTexte), Dixiemes(y), e->Police, std::move(forme), e->Alignement);
    }
    // Raised by its own thickness to stay inside the band.
    if (Bande.TraitBas.isValid())
        trait(FY + Bande.Hauteur - 0.25, Bande.TraitBas);
    FY += Bande.Hauteur;
    // After drawing, so the value printed is the full one. A band that does not print keeps its
    // totals running.
    for (const auto &e : Bande.Elements())
        if ((e->Genre == TElementEtat::Somme || e->Genre == TElementEtat::Compte) &&
            e->RemiseAZeroApresImpression) {
            e->FTotal = 0;
            e->FCompte = 0;
        }
}

// The page number goes up before the header prints, so the header shows the new one. Bands are
// drawn here with ImprimerBandeSeule, because ImprimerBande could break the page and come back to
// this method.
void TEtatBandes::NouvellePage(bool Premiere)
{
    ++FPage;
    FExecution->Painter = &FSortie->CommencerPage();
    FY = FMarge;
    if ((!Premiere || EnteteSurPremierePage) && FEnteteDePage.Actif) {
        bool imprimer = true;
        if (FEnteteDePage.AvantImpression)
            FEnteteDePage.AvantImpression(FEnteteDePage, imprimer);
        if (imprimer)
            ImprimerBandeSeule(FEnteteDePage);
    }
    if (Premiere)
        return;
    // From the outermost group inwards, and only those still open; on the first page none is.
    for (std::size_t g = 0; g < FGroupes.size(); ++g)
        if (FExecution->Ouverts[g] && FGroupes[g]->RepeterEntete)
            for (TBandeEtat *b = &FGroupes[g]->Entete; b && b->Actif; b = b->EnfantSiPresent())
                ImprimerBandeSeule(*b);
}

void TEtatBandes::TerminerPage()
{
    if (FPiedDePage.Actif && (!FDernierePage || PiedSurDernierePage)) {
        bool imprimer = true;
        if (FPiedDePage.AvantImpression)
            FPiedDePage.AvantImpression(FPiedDePage, imprimer);
        if (imprimer) {
            // The footer sits at a fixed place above the margin, wherever the body stopped.
            FY = HauteurPapier() - FMarge - FPiedDePage.Hauteur;
            ImprimerBandeSeule(FPiedDePage);
        }
    }
    FSortie->TerminerPage();
}
