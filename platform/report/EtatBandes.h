#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TRapport;

// The banded report engine the payroll reports are written in: a page layout in millimetres (A4
// portrait or landscape, margins), bands (title, page header and footer, group headers and footers,
// detail, child and summary bands) holding labels, data texts with display masks, computed texts, sums
// and counts, system data and rules, and before-print hooks on the report, its bands and its texts.
// Running it walks a data source once and records the pages into a TRapport, which the preview, the
// printer and the PDF export of this library take as they are.

// The records a report walks, one after the other from the first.
class ISourceEtat
{
public:
    virtual ~ISourceEtat() = default;
    virtual int NbLignes() = 0;
    // Makes Ligne (from 0) current; the engine only ever goes forward, one line at a time, after the
    // first call with 0.
    virtual void Positionner(int Ligne) = 0;
    // The value of a field of the current record (null when absent).
    virtual QVariant Valeur(const QString &Champ) = 0;
};

namespace EtatBandes {

// Value formatted with a display mask of the "#,##0.00" kind: up to three sections separated by ";"
// (positive, negative, zero); "0" a digit always shown, "#" a digit shown when significant, "," a
// thousands separator anywhere in the integer part, "." the decimal point; any other character is
// copied. With a negative section the value is shown without its sign (as the mask says); with one
// section a negative value gets "-". Separators are the program's (a decimal comma, a blank between
// thousands). An empty mask gives the number's shortest text.
QString FormaterMasque(double Valeur, const QString &Masque);

} // namespace EtatBandes

enum class TGenreBande { Titre, EnteteDePage, PiedDePage, EnteteGroupe, PiedGroupe, Detail, Enfant, Resume };

class TEtatBandes;
class TBandeEtat;

// One thing a band prints. Positions and sizes are in millimetres from the band's top-left corner.
class TElementEtat
{
public:
    enum TGenre {
        Libelle,    // Texte as it stands
        Donnee,     // the current record's field Champ, through Masque for numbers
        Expression, // the text Calcul gives for the current record
        Somme,      // the sum of Champ over the records since its last printing, through Masque
        Compte,     // the number of records since its last printing
        Date,       // the run's date "dd/MM/yyyy"
        Heure,      // the run's time "hh:mm:ss"
        NumeroPage, // the page number
        TitreEtat,  // the report's title
        Trait,      // a horizontal rule across Largeur, Hauteur thick, in Couleur
    };

    TGenre Genre = Libelle;
    double X = 0;
    double Y = 0;
    double Largeur = 0;
    double Hauteur = 4;
    QString Texte;
    QString Champ;
    QString Masque;
    QString Prefixe;
    std::function<QString()> Calcul;
    Qt::Alignment Alignement = Qt::AlignLeft;
    QFont Police;
    QColor Couleur = Qt::black;
    bool Actif = true;
    // A sum or count starts again at 0 once it has printed.
    bool RemiseAZeroApresImpression = true;
    // Called with the text about to print: may change it, the colour or the font.
    std::function<void(TElementEtat &Element, QString &Texte)> AvantImpression;

    // The text the element prints now (before its hook).
    QString TexteCourant(TEtatBandes &Etat, ISourceEtat &Source) const;
    // Sums are kept exact in ten-thousandths.
    double Total() const { return double(FTotal) / 10000.0; }
    int NbCompte() const { return FCompte; }

private:
    friend class TEtatBandes;
    qint64 FTotal = 0;
    int FCompte = 0;
};

class TBandeEtat
{
public:
    explicit TBandeEtat(TGenreBande Type)
        : FType(Type)
    {}

    TGenreBande Type() const { return FType; }
    double Hauteur = 5;
    // The band's fill (none when invalid) and the rules along its top and bottom (none when invalid).
    QColor Couleur;
    QColor TraitHaut;
    QColor TraitBas;
    bool Actif = true;
    // Called before the band prints, with the current record; may change the band and its elements,
    // or stop it printing this time.
    std::function<void(TBandeEtat &Bande, bool &Imprimer)> AvantImpression;

    TElementEtat &Ajouter(TElementEtat::TGenre Genre, double X, double Y, double Largeur, const QFont &Police,
                          Qt::Alignment Alignement = Qt::AlignLeft);
    TElementEtat &AjouterLibelle(const QString &Texte, double X, double Y, double Largeur,
                                 const QFont &Police, Qt::Alignment Alignement = Qt::AlignLeft);
    TElementEtat &AjouterDonnee(const QString &Champ, double X, double Y, double Largeur, const QFont &Police,
                                Qt::Alignment Alignement = Qt::AlignLeft, const QString &Masque = QString());
    TElementEtat &AjouterExpression(std::function<QString()> Calcul, double X, double Y, double Largeur,
                                    const QFont &Police, Qt::Alignment Alignement = Qt::AlignLeft);
    TElementEtat &AjouterSomme(const QString &Champ, double X, double Y, double Largeur, const QFont &Police,
                               const QString &Masque, Qt::Alignment Alignement = Qt::AlignRight);
    TElementEtat &AjouterTrait(double X, double Y, double Largeur, const QColor &Couleur,
                               double Epaisseur = 0.3);
    const std::vector<std::unique_ptr<TElementEtat>> &Elements() const { return FElements; }

    // The band printed right after this one (child band), created on first use.
    TBandeEtat &Enfant();
    TBandeEtat *EnfantSiPresent() const { return FEnfant.get(); }

private:
    TGenreBande FType;
    std::vector<std::unique_ptr<TElementEtat>> FElements;
    std::unique_ptr<TBandeEtat> FEnfant;
};

// A group: its header prints when its key changes (and at the start), its footer before a change
// (and at the end), on the last record of the group. Groups nest in the order they were added.
class TGroupeEtat
{
public:
    TGroupeEtat(const QString &Nom, std::function<QVariant(ISourceEtat &)> Cle)
        : FNom(Nom)
        , FCle(std::move(Cle))
    {}
    const QString &Nom() const { return FNom; }
    QVariant Cle(ISourceEtat &Source) const { return FCle(Source); }
    bool NouvellePage = false;
    // The header is printed again at the top of each new page the group goes on to.
    bool RepeterEntete = false;
    TBandeEtat Entete{TGenreBande::EnteteGroupe};
    TBandeEtat Pied{TGenreBande::PiedGroupe};

private:
    QString FNom;
    std::function<QVariant(ISourceEtat &)> FCle;
};

class TEtatBandes
{
public:
    // A4 paper, portrait or landscape, the four margins in millimetres.
    explicit TEtatBandes(const QString &Titre = QString(), bool Paysage = false, double Marge = 10);
    ~TEtatBandes();
    TEtatBandes(const TEtatBandes &) = delete;
    TEtatBandes &operator=(const TEtatBandes &) = delete;

    QString Titre;
    bool Paysage() const { return FPaysage; }
    void SetPaysage(bool Valeur) { FPaysage = Valeur; }
    double Marge() const { return FMarge; }
    void SetMarge(double Valeur) { FMarge = Valeur; }
    double LargeurPapier() const { return FPaysage ? 297 : 210; }
    double HauteurPapier() const { return FPaysage ? 210 : 297; }
    double LargeurImprimable() const { return LargeurPapier() - 2 * FMarge; }
    // The page header is printed on the first page too; the page footer on the last page too.
    bool EnteteSurPremierePage = true;
    bool PiedSurDernierePage = true;
    // Prints the bands without detail (title, headers, summary) even when the source is empty.
    bool ImprimerSiVide = true;
    QFont PoliceParDefaut{QStringLiteral("Arial"), 10};

    TBandeEtat &BandeTitre() { return FTitre; }
    TBandeEtat &EnteteDePage() { return FEnteteDePage; }
    TBandeEtat &PiedDePage() { return FPiedDePage; }
    TBandeEtat &Detail() { return FDetail; }
    TBandeEtat &Resume() { return FResume; }
    // A group keyed by a field's value, or by what Cle gives for the current record.
    TGroupeEtat &AjouterGroupe(const QString &Nom, const QString &Champ);
    // A group keyed by several fields together: two records share the group only when every field
    // agrees. Never key on a sum or a run of the values, which different records can share.
    TGroupeEtat &AjouterGroupe(const QString &Nom, const QStringList &Champs);
    TGroupeEtat &AjouterGroupe(const QString &Nom, std::function<QVariant(ISourceEtat &)> Cle);
    TGroupeEtat *Groupe(const QString &Nom) const;

    // Called once before the run; Imprimer false records no page.
    std::function<void(TEtatBandes &Etat, bool &Imprimer)> AvantImpression;

    // Walks the source and records the pages into Sortie (emptied first; its paper and title set).
    void Executer(ISourceEtat &Source, TRapport &Sortie);

    // During a run: the page being printed (from 1), the run's date and time, the current source.
    int PageCourante() const { return FPage; }
    const QDateTime &Moment() const;
    ISourceEtat *Source() const { return FSource; }

private:
    struct TExecution;
    void ImprimerBande(TBandeEtat &Bande);
    void ImprimerBandeSeule(TBandeEtat &Bande);
    void NouvellePage(bool Premiere);
    void TerminerPage();
    double BasUtile() const;
    double HauteurAvecEnfants(TBandeEtat &Bande) const;
    void Cumuler();
    void RemettreAZero(TBandeEtat &Bande);

    bool FPaysage;
    double FMarge;
    TBandeEtat FTitre{TGenreBande::Titre};
    TBandeEtat FEnteteDePage{TGenreBande::EnteteDePage};
    TBandeEtat FPiedDePage{TGenreBande::PiedDePage};
    TBandeEtat FDetail{TGenreBande::Detail};
    TBandeEtat FResume{TGenreBande::Resume};
    std::vector<std::unique_ptr<TGroupeEtat>> FGroupes;

    // Run state.
    std::unique_ptr<TExecution> FExecution;
    ISourceEtat *FSource = nullptr;
    TRapport *FSortie = nullptr;
    int FPage = 0;
    double FY = 0;
    bool FDernierePage = false;
};
