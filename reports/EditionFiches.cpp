/*
 * Lays out and fills two landscape payroll sheets, one block per contract and year or one per
 * establishment, each row holding a label, a total and twelve months. The constructors build the
 * bands once, with closures that keep the in-memory table and read its current row at print time.
 * Loading comes later: it declares the fields, lets TCalculFiscIndiv fill the rows and goes back
 * to the first one. The parameters must be set before loading, which dereferences them; the step
 * before printing tests them, then writes the dossier and cabinet names into labels left empty
 * until then. Both sheets share the column, group and detail builders and differ in cell text,
 * year and row styling.
 */
#include "reports/EditionFiches.h"

#include "base/DateSerial.h"
#include "base/QELFormater.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/CalculFiscIndiv.h"
#include "reports/StyleEditions.h"

#include <QDate>
#include <QDir>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace DateSerial;
using namespace StyleEditions;

namespace {

// The label column, the total and the twelve months, in millimetres.
constexpr double LargeurLibelle = 41;
constexpr double LargeurTotal = 21;
// The three widths add up to 41 + 21 + 12 x 17.9 = 276.8 mm, just under the 277 mm that A4
// landscape leaves between 10 mm margins, so widening one column means narrowing another.
constexpr double LargeurMois = 17.9;

// Left edge of month 1 to 12: January starts at 41 + 21 = 62, December at 62 + 11 x 17.9 = 258.9.
double XMois(int Mois)
{
    return LargeurLibelle + LargeurTotal + (Mois - 1) * LargeurMois;
}

// A field that is absent counts as zero, like a null one, so a misspelt name gives 0 rather than
// an error.
double Valeur(TDataSet &T, const QString &Champ)
{
    TField *f = T.FindField(Champ);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Tells a blank cell from a true zero, which Valeur cannot do since it returns 0 for both.
bool Nul(TDataSet &T, const QString &Champ)
{
    TField *f = T.FindField(Champ);
    return !f || f->IsNull();
}

QString Texte(TDataSet &T, const QString &Champ)
{
    TField *f = T.FindField(Champ);
    return f ? f->AsString() : QString();
}

// Month padded to two digits, with a trailing space: 3 and 2024 give "03/2024 ".
QString EnteteMois(int Mois, int Annee)
{
    return u"%1/%2 "_s.arg(Mois, 2, 10, QLatin1Char('0')).arg(Annee);
}

// The rows whose label changes the individual sheet's look, by position.
int PositionLibelle(const QString &Libelle)
{
    // The match is exact, trailing spaces included ("BRUT " but "NET A PAYER"). Callers rely on
    // the order: 0 is the payslip count, 1 to 5 take the blue label, 4 is the net row, and any
    // other label gives -1. Inserting an entry shifts these numbers.
    static const QStringList liste{u"Nbrs. Bulletins"_s, u"BRUT "_s,       u"BASES "_s,
                                   u"RETENUES "_s,       u"NET A PAYER"_s, u"NET IMP."_s};
    return int(liste.indexOf(Libelle));
}

// The column headings at Y: "Total" and the twelve months of the year Annee gives.
void AjouterEntetesColonnes(TBandeEtat &Entete, double Y, const std::function<int()> &Annee,
                            const QFont &Police)
{
    Entete.AjouterLibelle(u"Total"_s, LargeurLibelle, Y, LargeurTotal - 1, Police, Qt::AlignRight).Couleur =
        Bleu;
    // Annee is called when the heading is printed, not here, so the same band can show another
    // year on a later page. The month is captured by value because the loop ends long before that.
    // The width less 1 mm keeps neighbouring columns apart.
    for (int m = 1; m <= 12; ++m)
        Entete
            .AjouterExpression([Annee, m] { return EnteteMois(m, Annee()); }, XMois(m), Y, LargeurMois - 1,
                               Police, Qt::AlignRight)
            .Couleur = Bleu;
    Entete.TraitBas = Filet;
}

// A block's group, a new page each, closed by a rule.
void AjouterGroupeBloc(TEtatBandes &Etat, const QString &Nom, std::function<QVariant(ISourceEtat &)> Cle)
{
    TGroupeEtat &groupe = Etat.AjouterGroupe(Nom, std::move(Cle));
    groupe.NouvellePage = true;
    groupe.Entete.Hauteur = 0;
    groupe.Pied.Hauteur = 2;
    groupe.Pied.AjouterTrait(0, 1, Etat.LargeurImprimable(), Bleu);
}

// The detail band: the row's label, then the total and the twelve months, an empty cell left blank and
// the others written by Ecrire (label, value, total or not). The label's element first.
std::vector<TElementEtat *> AjouterDetail(TEtatBandes &Etat, TDataSet *Table, const QFont &PoliceLibelle,
                                          const QFont &Corps,
                                          std::function<QString(const QString &, double, bool)> Ecrire)
{
    // The returned vector holds the label at 0, the total at 1 and month m at m + 1, so callers
    // style the figures by starting at index 1.
    TBandeEtat &detail = Etat.Detail();
    detail.Hauteur = 3.6;
    std::vector<TElementEtat *> elements{
        &detail.AjouterDonnee(u"LIBELLE"_s, 1, 0.1, LargeurLibelle - 1, PoliceLibelle)};
    // Column 0 stands for the total and reads TOTAL; 1 to 12 read P1 to P12, names that must match
    // the fields both loadings declare.
    for (int c = 0; c <= 12; ++c) {
        const QString champ = c == 0 ? u"TOTAL"_s : u"P%1"_s.arg(c);
        const double x = c == 0 ? LargeurLibelle : XMois(c);
        const double largeur = (c == 0 ? LargeurTotal : LargeurMois) - 1;
        elements.push_back(&detail.AjouterExpression(
            [Table, champ, c, Ecrire] {
                // Null is tested before the conversion, otherwise an empty cell would reach Ecrire
                // as 0 and its text would depend on each sheet's format.
                if (Nul(*Table, champ))
                    return QString();
                return Ecrire(Texte(*Table, u"LIBELLE"_s), Valeur(*Table, champ), c == 0);
            },
            x, 0.1, largeur, Corps, Qt::AlignRight));
    }
    for (TElementEtat *e : elements)
        e->Hauteur = 3.4;
    return elements;
}

} // namespace

QString TexteCelluleFicheIndividuelle(const QString &Libelle, double Valeur, bool Total)
{
    // The test is on the value rounded to a whole unit: 0.49 or -0.3 leaves the cell blank, while
    // 0.5 rounds to 1 and is written.
    if (std::round(Valeur) == 0)
        return QString();
    const int pos = PositionLibelle(Libelle);
    // The payslip count is a number of documents, so it takes a whole-number mask instead of the
    // amount format.
    if (pos == 0)
        return EtatBandes::FormaterMasque(Valeur, u"0"_s);
    // Amounts, months and totals alike, with their thousands grouped and two decimals ("13 269,38",
    // never "13269,38" nor "2268").
    Q_UNUSED(Total);
    return QELFormater::Nombre(Valeur, atcMonnetaire);
}

QString TexteCelluleFicheFiscale(const QString &Libelle, double Valeur)
{
    // Only the payslip count takes the format without cents; a label unknown to the sheet is
    // treated as an amount.
    return QELFormater::Nombre(Valeur, Libelle == u"Nbrs. Bulletins"_s ? atcMonnetaireSansZeroEtCts
                                                                       : atcMonnetaireSansZero);
}

// --- individual sheet

TFormFicheIndividuelle::TFormFicheIndividuelle()
{
    Construire();
}

void TFormFicheIndividuelle::Charger()
{
    // The names declared here are those the closures of Construire look up. Renaming one on a
    // single side raises nothing in Texte or Valeur: the cell just prints empty or as zero.
    std::vector<TDefChamp> def{
        {u"CODE"_s, ftInteger, 0, false, u"Code"_s, QString(), false},
        {u"ETAB_ID"_s, ftInteger, 0, false, u"Id étab."_s, QString(), true},
        {u"ETAB_MATRICULE"_s, ftString, 10, false, u"Matricule étab."_s, QString(), false},
        {u"ETAB_LIBELLE"_s, ftString, 50, false, u"Libellé étab."_s, QString(), false},
        {u"SAL_ID"_s, ftInteger, 0, false, u"Id salarié"_s, QString(), true},
        {u"SAL_MATRICULE"_s, ftString, 30, false, u"Matricule salarié"_s, QString(), false},
        {u"SAL_NOM"_s, ftString, 80, false, u"Nom salarié"_s, QString(), false},
        {u"SAL_PRENOM"_s, ftString, 80, false, u"Prénom salarié"_s, QString(), false},
        {u"SAL_DATE_NAISSANCE"_s, ftString, 10, false, u"Date naissance salarié"_s, QString(), false},
        {u"SAL_NIR"_s, ftString, 15, false, u"NIR salarié"_s, QString(), false},
        {u"CTT_ID"_s, ftInteger, 0, false, u"Id contrat"_s, QString(), true},
        {u"CTT_DATE_ENTREE"_s, ftString, 10, false, u"Date entrée"_s, QString(), false},
        {u"CTT_DATE_SORTIE"_s, ftString, 10, false, u"Date sortie"_s, QString(), false},
        {u"CTT_QUALIFICATION"_s, ftString, 20, false, u"Qualification"_s, QString(), false},
        {u"CTT_CATEG"_s, ftString, 100, false, u"Catégorie"_s, QString(), true},
        {u"CTT_SERVICE"_s, ftString, 33, false, u"Service / équipe"_s, QString(), true},
        {u"LIBELLE"_s, ftString, 30, false, u"Libellé"_s, QString(), false},
        {u"TOTAL"_s, ftFloat, 0, false, u"Total"_s, QString(), false},
    };
    for (int m = 1; m <= 12; ++m)
        def.push_back({u"P%1"_s.arg(m), ftFloat, 0, false, u"Pér. %1"_s.arg(m), QString(), false});
    // The calendar year of a block: a period over two years gives a contract a block for each.
    def.push_back({u"ANNEE"_s, ftInteger, 0, false, u"Année"_s, QString(), true});
    ChargerStructure(def);
    TParamsEdition &p = *FParams;
    TDataSet &t = *GetKbmMemTable();
    {
        // The calculation starts from the year in which the period begins; the rows it adds carry
        // their own ANNEE, which the headings and the group key use. The inner block destroys the
        // calculator before the table is tested and rewound.
        TCalculFiscIndiv calcul(t, ToQDate(p.PeriodeDeb()).year(), p.BaseCPaie(), p.BaseDossier());
        calcul.RenseignerKbmEditionPourFicheIndividuelle(p, ttContrat);
    }
    // An empty table stops the printing through the exception, with no message text of its own.
    if (t.IsEmpty())
        throw ERienAImprimerException(QString());
    t.First();
}

void TFormFicheIndividuelle::QuickRepBeforePrint(bool &PrintReport)
{
    TFormQRBase::QuickRepBeforePrint(PrintReport);
    if (FParams) {
        FDossier->Texte =
            FParams->Infos().Dossier.Code + u" - "_s + FParams->Infos().Dossier.RaisonSociale + u" "_s;
        FCabinet->Texte = FParams->Infos().Cabinet.RaisonSociale;
    }
}

void TFormFicheIndividuelle::Construire()
{
    TEtatBandes &e = FEtat;
    e.SetPaysage(true);
    e.SetMarge(10);
    e.ImprimerSiVide = false;
    const double l = e.LargeurImprimable();
    // The table pointer is taken once, at construction, and copied into the closures, so loading
    // must refill this same table rather than replace it.
    TDataSet *table = GetKbmMemTable();
    const auto texte = [table](const QString &Champ) { return Texte(*table, Champ); };
    const auto annee = [table] { return int(Valeur(*table, u"ANNEE"_s)); };
    const QFont corps = Police(8);
    const QFont gras = Police(8, true);

    TBandeEtat &entete = e.EnteteDePage();
    // The header is stacked by hand: the tinted box runs from 18 to 40.5 mm, that is five identity
    // lines of 4.5 mm, and the column headings follow at 41.5. An extra line means moving the
    // headings and the band height too.
    entete.Hauteur = 46;
    FDossier = &entete.AjouterLibelle(QString(), 0, 0, 150, Police(10));
    FDossier->Couleur = Bleu;
    entete.AjouterLibelle(u"Fiche Individuelle"_s, 0, 5, l, Police(14), Qt::AlignHCenter).Couleur = Orange;
    entete
        .AjouterExpression([annee] { return u"Année "_s + QString::number(annee()); }, 0, 12, l, Police(10),
                           Qt::AlignHCenter)
        .Couleur = Bleu;
    entete.AjouterTrait(0, 18, l, FondEntete, 22.5);
    // Captures by reference, which holds because it is only called while Construire runs; the
    // calculations it stores capture their own copy of texte. Each pair takes 30 + 95 mm, so the
    // left column ends at 127, clear of the right one at 140. Corps is a colour here, corps the
    // font.
    const auto identite = [&](const QString &Legende, std::function<QString()> Calcul, double X, double Y) {
        entete.AjouterLibelle(Legende, X, Y, 30, gras).Couleur = Bleu;
        entete.AjouterExpression(std::move(Calcul), X + 30, Y, 95, corps).Couleur = Corps;
    };
    identite(
        u"Etablissement "_s,
        [texte] { return texte(u"ETAB_MATRICULE"_s) + u" "_s + texte(u"ETAB_LIBELLE"_s); }, 2, 18.5);
    identite(
        u"Matricule :"_s, [texte] { return texte(u"SAL_MATRICULE"_s); }, 2, 23);
    identite(
        u"Nom :"_s, [texte] { return texte(u"SAL_NOM"_s); }, 2, 27.5);
    identite(
        u"Prénom :"_s, [texte] { return texte(u"SAL_PRENOM"_s); }, 2, 32);
    identite(
        u"Date de naissance :"_s, [texte] { return texte(u"SAL_DATE_NAISSANCE"_s); }, 2, 36.5);
    identite(
        u"Date Entrée :"_s, [texte] { return texte(u"CTT_DATE_ENTREE"_s); }, 140, 18.5);
    identite(
        u"Date Sortie :"_s, [texte] { return texte(u"CTT_DATE_SORTIE"_s); }, 140, 23);
    identite(
        u"Numéro S.S. :"_s, [texte] { return texte(u"SAL_NIR"_s); }, 140, 27.5);
    identite(
        u"Emploi :"_s, [texte] { return texte(u"CTT_QUALIFICATION"_s); }, 140, 32);
    // The months of the block's own year: a period over two years prints a block for each.
    AjouterEntetesColonnes(entete, 41.5, annee, gras);

    AjouterGroupeBloc(e, u"QRGroupContrat"_s, [](ISourceEtat &S) {
        // The separators keep keys distinct: establishment 1 with contract 23 gives "1\|23\|2024",
        // establishment 12 with contract 3 gives "12\|3\|2024". The year splits a contract paid
        // over two years into two blocks.
        return QVariant(S.Valeur(u"ETAB_ID"_s).toString() + u"|"_s + S.Valeur(u"CTT_ID"_s).toString() +
                        u"|"_s + S.Valeur(u"ANNEE"_s).toString());
    });
    const std::vector<TElementEtat *> elements =
        AjouterDetail(e, table, corps, corps, [](const QString &Libelle, double V, bool Total) {
            return TexteCelluleFicheIndividuelle(Libelle, V, Total);
        });
    // The same elements serve every row, so each property is set in both cases; otherwise the
    // bold, blue and tint of a net row would stay on the rows after it.
    e.Detail().AvantImpression = [texte, elements, corps, gras](TBandeEtat &B, bool &) {
        const int pos = PositionLibelle(texte(u"LIBELLE"_s));
        const bool net = pos == 4;
        elements[0]->Couleur = pos >= 1 && pos <= 5 ? Bleu : Corps;
        B.Couleur = net ? FondLigne : QColor(Qt::white);
        B.TraitHaut = net ? Filet : QColor();
        for (size_t i = 1; i < elements.size(); ++i) {
            elements[i]->Alignement = pos == 0 ? Qt::AlignHCenter : Qt::AlignRight;
            elements[i]->Police = net ? gras : corps;
            elements[i]->Couleur = net ? Bleu : Corps;
        }
    };

    FCabinet = &AjouterPiedDePage(e, 0, 9);
}

QString TGenererEditionFicheIndividuelle::GetTextePeriode() const
{
    return TextePeriodeExport(*FParams) + u" - "_s + QString::number(ToQDate(FParams->PeriodeFin()).year());
}

QString TGenererEditionFicheIndividuelle::GetNomFicExport()
{
    // Joins the export folder, the sheet's name and the period in brackets, so exports of
    // different periods do not overwrite each other. The folder is not created here, and the
    // period text must be valid in a file name.
    return QDir(FParams->CheminExport()).filePath(GetNom() + u" ("_s + GetTextePeriode() + u").csv"_s);
}

// --- tax sheet

TFormFicheFiscale::TFormFicheFiscale()
{
    Construire();
}

void TFormFicheFiscale::Charger()
{
    // Unlike the individual sheet, ETAB_ID is text here, hence its conversion to a number in the
    // header's query, and no field holds the year.
    std::vector<TDefChamp> def{
        {u"CODE"_s, ftInteger, 0, false, u"Id étab."_s, QString(), true},
        {u"ETAB_ID"_s, ftString, 10, false, u"Id étab."_s, QString(), false},
        {u"LIBELLE"_s, ftString, 30, false, u"Libellé"_s, QString(), false},
        {u"TOTAL"_s, ftCurrency, 0, false, u"TOTAL"_s, QString(), false},
    };
    for (int m = 1; m <= 12; ++m)
        def.push_back({u"P%1"_s.arg(m), ftCurrency, 0, false, u"P%1"_s.arg(m), QString(), false});
    ChargerStructure(def);
    TParamsEdition &p = *FParams;
    // One year for the whole sheet, that of the period's start: the title and the month headings
    // read FAnnee at print time, so it must be set before printing.
    FAnnee = ToQDate(p.PeriodeDeb()).year();
    TDataSet &t = *GetKbmMemTable();
    {
        TCalculFiscIndiv calcul(t, FAnnee, p.BaseCPaie(), p.BaseDossier());
        // Only the selected establishments are passed on; the months come from the year given to
        // the constructor.
        calcul.RenseignerKbmEditionPourFicheFiscale(p.Etabs().IdsSel());
    }
    if (t.IsEmpty())
        throw ERienAImprimerException(QString());
    t.First();
}

void TFormFicheFiscale::QuickRepBeforePrint(bool &PrintReport)
{
    TFormQRBase::QuickRepBeforePrint(PrintReport);
    if (FParams) {
        FDossier->Texte =
            u"%1 - %2 "_s.arg(FParams->Infos().Dossier.Code, FParams->Infos().Dossier.RaisonSociale);
        FCabinet->Texte = FParams->Infos().Cabinet.RaisonSociale;
    }
}

void TFormFicheFiscale::Construire()
{
    TEtatBandes &e = FEtat;
    e.SetPaysage(true);
    e.SetMarge(10);
    e.ImprimerSiVide = false;
    const double l = e.LargeurImprimable();
    TDataSet *table = GetKbmMemTable();
    const QFont corps = Police(8);
    const QFont gras = Police(8, true);

    TBandeEtat &entete = e.EnteteDePage();
    entete.Hauteur = 32;
    FDossier = &entete.AjouterLibelle(QString(), 0, 0, 150, Police(10));
    FDossier->Couleur = Bleu;
    entete.AjouterLibelle(u"Fiche fiscale"_s, 0, 5, l, Police(14), Qt::AlignHCenter).Couleur = Orange;
    entete
        .AjouterExpression([this] { return u"Année "_s + QString::number(FAnnee); }, 0, 12, l, Police(10),
                           Qt::AlignHCenter)
        .Couleur = Bleu;
    entete.AjouterTrait(0, 18, l, FondEntete, 13);
    entete.AjouterLibelle(u"Etablissement "_s, 2, 19, 30, gras).Couleur = Bleu;
    // Reads the two members that the band's AvantImpression fills, so that handler has to run
    // before this text is evaluated.
    entete.AjouterExpression([this] { return FEtabMatricule + u" "_s + FEtabLibelle; }, 32, 19, 150, corps)
        .Couleur = Corps;
    AjouterEntetesColonnes(
        entete, 27, [this] { return FAnnee; }, gras);
    // The establishment's number and name, read when its page starts (the page header prints first).
    entete.AvantImpression = [this, table](TBandeEtat &, bool &) {
        if (!FParams)
            return;
        // Runs each time the page header prints, for the establishment of the current row. Text
        // that is not a number converts to 0.
        auto q = RequeteDocuments::Ouvrir(
            FParams->BaseDossier(),
            u"SELECT ETAB_MATRICULE, ETAB_LIBELLE FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB"_s,
            {{u"ETAB"_s, Texte(*table, u"ETAB_ID"_s).toLongLong()}});
        // Without a matching row both names are emptied, so the previous establishment's are not
        // printed over another's figures.
        FEtabMatricule = q->Eof() ? QString() : q->FieldByName(u"ETAB_MATRICULE"_s)->AsString();
        FEtabLibelle = q->Eof() ? QString() : q->FieldByName(u"ETAB_LIBELLE"_s)->AsString();
    };

    // The establishment alone is the key, since this sheet covers a single year.
    AjouterGroupeBloc(e, u"QRGroupEtab"_s, [](ISourceEtat &S) { return S.Valeur(u"ETAB_ID"_s); });
    const std::vector<TElementEtat *> elements =
        AjouterDetail(e, table, gras, corps, [](const QString &Libelle, double V, bool) {
            return TexteCelluleFicheFiscale(Libelle, V);
        });
    // An establishment's month reaches seven digits ("1 000 000,00") where a contract's seldom does.
    for (size_t i = 1; i < elements.size(); ++i)
        ReduireALaLargeur(*elements[i]);
    // As on the individual sheet, each property is set for every row so that no styling carries
    // over. Labels are compared with their trailing spaces, and only "NET A PAYER" gets the tint,
    // the rule above and bold figures.
    e.Detail().AvantImpression = [table, elements, corps, gras](TBandeEtat &B, bool &) {
        const QString lib = Texte(*table, u"LIBELLE"_s);
        const bool net = lib == u"NET A PAYER"_s;
        const bool titre =
            lib == u"BRUT "_s || lib == u"BASES "_s || lib == u"RETENUES "_s || lib == u"NET IMP."_s;
        elements[0]->Couleur = net || titre ? Bleu : QColor(Qt::black);
        B.Couleur = net ? FondLigne : QColor(Qt::white);
        B.TraitHaut = net ? Filet : QColor();
        for (size_t i = 1; i < elements.size(); ++i) {
            elements[i]->Alignement = lib == u"Nbrs. Bulletins"_s ? Qt::AlignHCenter : Qt::AlignRight;
            elements[i]->Police = net ? gras : corps;
            elements[i]->Couleur = net ? Bleu : QColor(Qt::black);
        }
    };

    FCabinet = &AjouterPiedDePage(e, 0, 9);
}
