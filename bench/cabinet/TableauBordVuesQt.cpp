/*
 * Rebuilds a payroll dashboard with stock Qt widgets and fills its employees grid from the server.
 * The constructor lays out the ribbon, the period bar and the two grids, and reads the
 * establishments for the filter. Charger reads the contracts of the chosen period, gathers them by
 * establishment, joins successive contracts into one row, sorts each group and appends it to the
 * model under a header row. The titles table, the column enumeration of TGrilleSalaries and the
 * list of cells built in Charger must agree position by position. Charger empties the model before
 * filling it, so it can be called again.
 */
#include "bench/cabinet/TableauBordVuesQt.h"

#include "app/windows/GrilleSalaries.h"
#include "base/theme/DataModuleTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The employees grid's columns (title, width; 0: hidden) and the declarations', as the dashboard's.
struct TColonne
{
    // Points to a literal that lives as long as the program; nothing to free.
    const char16_t *Titre;
    int Largeur;
};

// Twenty-one columns, one for each cell Charger builds. The last ten are hidden and carry ids and
// states as text beside the visible cells, so they must not be dropped or moved alone.
const TColonne ColonnesSalaries[] = {
    {u"", 20},
    {u"Code", 98},
    {u"Nom", 154},
    {u"Emploi", 154},
    {u"Date d'entrée", 80},
    {u"Date de sortie", 80},
    {u"Bulletins calculés", 120},
    {u"Voir", 120},
    {u"Bulletins validés", 110},
    {u"Virements générés", 120},
    {u"Informations", 120},
    {u"", 0},
    {u"", 0},
    {u"", 0},
    {u"", 0},
    {u"", 0},
    {u"", 0},
    {u"", 0},
    {u"", 0},
    {u"", 0},
    {u"", 0},
};

// The employees grid's columns are the dashboard's, in its order.
using enum TGrilleSalaries::TColonneSalarie;

// Six columns shown and eight hidden; Vue takes the count from the size of the array.
const TColonne ColonnesDsn[] = {
    {u" ", 20},      {u"Nature", 300}, {u"Etablissements / Salariés / Contrats", 400},
    {u"Calcul", 54}, {u"Statut", 54},  {u"Informations", 193},
    {u"", 0},        {u"", 0},         {u"", 0},
    {u"", 0},        {u"", 0},         {u"", 0},
    {u"", 0},        {u"", 0},
};

// The theme's icons the grids show, made once for the process as an application keeps its icons.
QIcon Icone(const char16_t *Nom)
{
    // Keyed by icon name and shared without a lock. QPixmap belongs to the GUI thread, and so does
    // this function.
    static QHash<QString, QIcon> icones;
    const QString nom = QString::fromUtf16(Nom);
    // The first call for a name renders the SVG at 20 by 20; later calls return the stored icon,
    // which matters as the grid asks for the same few icons on row after row.
    auto i = icones.constFind(nom);
    if (i == icones.cend())
        i = icones.insert(
            nom, QIcon(QPixmap::fromImage(DataModuleTheme()->SVGIconImageCollection().Image(nom, 20, 20))));
    return *i;
}

// "yyyymmdd" (or a longer stamp) as "dd/MM/yyyy"; anything shorter as nothing.
QString Date(const QString &Stockee)
{
    // Exactly 8 or 14 characters pass, any other length gives an empty text. "20250214" becomes
    // "14/02/2025"; in a stamp of 14 characters the time is ignored.
    if (Stockee.size() != 8 && Stockee.size() != 14)
        return {};
    return Stockee.mid(6, 2) + u'/' + Stockee.mid(4, 2) + u'/' + Stockee.left(4);
}

// A cell's item; none for an empty cell without icon.
QStandardItem *Cellule(const QString &Texte, const char16_t *Icone_ = nullptr)
{
    // The model accepts null items, so an empty cell costs no allocation. Whoever reads a cell
    // back has to test for null. The item returned belongs to the caller until a model takes it.
    if (Texte.isEmpty() && !Icone_)
        return nullptr;
    auto *item = new QStandardItem(Texte);
    if (Icone_)
        item->setIcon(Icone(Icone_));
    return item;
}

// Takes the pointer by reference, because a cell that was empty has no item yet and receives one
// here. An empty text leaves a null cell null, while an existing item loses its text but keeps its
// icon.
void Ecrire(QStandardItem *&Item, const QString &Texte)
{
    if (Item)
        Item->setText(Texte);
    else
        Item = Cellule(Texte);
}

QTableView *Vue(QStandardItemModel *Modele, const TColonne *Colonnes, int NbColonnes)
{
    auto *vue = new QTableView;
    // The view does not own its model; the dashboard is the model's parent.
    vue->setModel(Modele);
    vue->setSelectionBehavior(QAbstractItemView::SelectRows);
    vue->setSelectionMode(QAbstractItemView::SingleSelection);
    vue->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vue->setAlternatingRowColors(true);
    vue->setIconSize(QSize(20, 20));
    vue->verticalHeader()->hide();
    vue->verticalHeader()->setDefaultSectionSize(25);
    // Only the arrow is shown. Sorting is not enabled on the view, so rows stay in the order
    // Charger appended them, each header above its contracts.
    vue->horizontalHeader()->setSortIndicatorShown(true);
    vue->setContextMenuPolicy(Qt::CustomContextMenu);
    // The columns must exist before they can be hidden or given a width below.
    Modele->setColumnCount(NbColonnes);
    QStringList titres;
    for (int c = 0; c < NbColonnes; ++c)
        titres << QString::fromUtf16(Colonnes[c].Titre);
    Modele->setHorizontalHeaderLabels(titres);
    for (int c = 0; c < NbColonnes; ++c) {
        if (Colonnes[c].Largeur == 0)
            vue->setColumnHidden(c, true);
        else
            vue->setColumnWidth(c, Colonnes[c].Largeur);
    }
    return vue;
}

// One read: its rows as texts by column name.
struct TLignes
{
    // Keys are in upper case, as Lire stores them, so a lookup has to be in upper case too.
    QHash<QString, int> Colonnes;
    std::vector<QStringList> Lignes;
    QString Texte(size_t Ligne, const QString &Colonne) const
    {
        // An unknown column gives -1, for which value() returns an empty text rather than failing.
        // The row number is not checked and must be below Lignes.size().
        return Lignes[Ligne].value(Colonnes.value(Colonne, -1));
    }
};

TLignes Lire(TMariaDBConnexion &Base, const QString &Sql)
{
    TLignes l;
    TMariaDBResultat r(Base, Sql);
    // When two columns share a name the first one keeps it. Aliases count as they are written:
    // 'b.BUL_ID' is found under "B.BUL_ID", apart from "DSB.BUL_ID".
    for (int c = 0; c < r.NbColonnes(); ++c)
        if (!l.Colonnes.contains(r.Colonne(c).Nom.toUpper()))
            l.Colonnes.insert(r.Colonne(c).Nom.toUpper(), c);
    // Each row is copied out, so the result is finished with when the function returns and the
    // next read can use the connection.
    while (r.Suivant()) {
        QStringList ligne;
        ligne.reserve(r.NbColonnes());
        for (int c = 0; c < r.NbColonnes(); ++c)
            ligne << r.Texte(c);
        l.Lignes.push_back(std::move(ligne));
    }
    return l;
}

} // namespace

TTableauBordVuesQt::TTableauBordVuesQt(TMariaDBConnexion &Base, const QString &NomDossier,
                                       const QStringList &Periodes, int IndexPeriode,
                                       const QString &FichierReglages)
    : FBase(Base)
    , FPeriodes(Periodes)
    , FIndexPeriode(IndexPeriode)
    , FFichierReglages(FichierReglages)
    , FEditPeriode(new QLineEdit)
    , FFiltreEtab(new QComboBox)
    , FModeleSalaries(new QStandardItemModel(this))
    , FModeleDsn(new QStandardItemModel(this))
{
    // The ribbon: the dossier's commands, four of them with their menus.
    auto *ruban = new QWidget;
    auto *ligneRuban = new QHBoxLayout(ruban);
    ligneRuban->setContentsMargins(0, 0, 0, 0);
    // Adds one button to the ribbon, in the order of the calls.
    const auto bouton = [&](const QString &Texte, const char16_t *Image, QMenu *Menu) {
        auto *b = new QToolButton;
        b->setText(Texte);
        b->setIcon(Icone(Image));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The button does not take ownership of its menu, which is why the menus are created with
        // the dashboard as parent. In this mode the arrow opens the menu and the rest of the
        // button remains a command.
        if (Menu) {
            b->setMenu(Menu);
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        ligneRuban->addWidget(b, 0, Qt::AlignTop);
    };
    bouton(u"Sorbell"_s, u"Portail_salarie", nullptr);
    bouton(u"Éditions"_s, u"Commun\\Imprimer", new QMenu(this));
    bouton(u"Paramètres"_s, u"Commun\\Parametres", new QMenu(this));
    auto *exportation = new QMenu(this);
    exportation->addAction(u"Activité partielle..."_s);
    bouton(u"Exportation"_s, u"Commun\\Exporter", exportation);
    auto *importation = new QMenu(this);
    importation->addAction(u"Documents Ulmar..."_s);
    importation->addAction(u"Import signalétique DSN"_s);
    bouton(u"Importation"_s, u"Commun\\Importer", importation);
    ligneRuban->addStretch();

    // The period bar.
    auto *outils = new QGroupBox(NomDossier);
    auto *barre = new QHBoxLayout(outils);
    barre->addWidget(new QPushButton(u"Fermer"_s));
    auto *premier = new QPushButton(u"|<"_s);
    auto *precedent = new QPushButton(u"<"_s);
    auto *suivant = new QPushButton(u">"_s);
    auto *dernier = new QPushButton(u">|"_s);
    // The period is only displayed here, not typed.
    FEditPeriode->setReadOnly(true);
    // The order of this list is the order on the bar, with the period between the backward and
    // forward buttons.
    for (QWidget *w : std::initializer_list<QWidget *>{premier, precedent, FEditPeriode, suivant, dernier,
                                                       new QPushButton(u"Validation de la période"_s)})
        barre->addWidget(w);
    barre->addStretch();
    // At index 0 there is nothing earlier, at the last index nothing later. With 12 periods, index
    // 11 disables the two forward buttons. With an empty list and index 0 all four are disabled,
    // as 0 < -1 is false.
    premier->setEnabled(FIndexPeriode > 0);
    precedent->setEnabled(FIndexPeriode > 0);
    suivant->setEnabled(FIndexPeriode < FPeriodes.size() - 1);
    dernier->setEnabled(FIndexPeriode < FPeriodes.size() - 1);

    // The employees.
    auto *salaries = new QGroupBox(u" Liste des salariés  "_s);
    auto *dispoSal = new QVBoxLayout(salaries);
    auto *recherche = new QHBoxLayout;
    recherche->addWidget(new QLabel(u"Recherche d'un salarié "_s));
    recherche->addWidget(new QLineEdit);
    recherche->addWidget(new QLabel(u"Bulletin(s)"_s));
    auto *bulletins = new QComboBox;
    bulletins->addItems({u"Tous"_s, u"En erreur"_s, u"Calculés"_s, u"Validés"_s});
    recherche->addWidget(bulletins);
    recherche->addStretch();
    dispoSal->addLayout(recherche);
    // Both models were created in the initialiser list, so they exist when Vue sets their columns.
    FVueSalaries = Vue(FModeleSalaries, ColonnesSalaries, int(std::size(ColonnesSalaries)));
    dispoSal->addWidget(FVueSalaries);
    auto *menuSalarie = new QMenu(this);
    for (const QString &e : {u"Fiche établissement"_s, u"Fiche contrat"_s, u"Fiche salarié"_s,
                             u"Variables contrat"_s, u"Supprimer contrat"_s})
        menuSalarie->addAction(e);

    // The declarations.
    auto *dsn = new QGroupBox(u" Gestion des DSN "_s);
    auto *dispoDsn = new QVBoxLayout(dsn);
    auto *filtres = new QGroupBox(u"Filtres"_s);
    auto *ligneFiltres = new QHBoxLayout(filtres);
    ligneFiltres->addWidget(new QLabel(u"Établissement"_s));
    FFiltreEtab->setMaxVisibleItems(5);
    ligneFiltres->addWidget(FFiltreEtab);
    ligneFiltres->addWidget(new QLabel(u"Nature"_s));
    // All the natures start ticked.
    for (const QString &n : {u"Mensuelle"_s, u"Fin de contrat unique"_s, u"Amorçage des données variables"_s,
                             u"Arrêt / Reprise de travail"_s}) {
        auto *c = new QCheckBox(n);
        c->setChecked(true);
        ligneFiltres->addWidget(c);
    }
    auto *aide = new QLabel;
    aide->setPixmap(Icone(u"Infobulle").pixmap(16, 16));
    aide->setToolTip(u"Cette DSN permet :"_s);
    ligneFiltres->addWidget(aide);
    FGenererAmorcage = new QPushButton(u"Générer les DSN ADV"_s);
    // Hidden until Charger finds declarations that call for it.
    FGenererAmorcage->hide();
    ligneFiltres->addWidget(FGenererAmorcage);
    ligneFiltres->addStretch();
    dispoDsn->addWidget(filtres);
    FVueDsn = Vue(FModeleDsn, ColonnesDsn, int(std::size(ColonnesDsn)));
    dispoDsn->addWidget(FVueDsn);

    auto *separateur = new QSplitter(Qt::Vertical);
    separateur->addWidget(salaries);
    separateur->addWidget(dsn);
    // With the vertical policy ignored, the boxes' preferred heights do not count, and the
    // splitter shares the height by the stretch factors below: three quarters for the employees,
    // one quarter for the declarations.
    for (QWidget *partie : {static_cast<QWidget *>(salaries), static_cast<QWidget *>(dsn)})
        partie->setSizePolicy(partie->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    separateur->setStretchFactor(0, 3);
    separateur->setStretchFactor(1, 1);
    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(ruban);
    disposition->addWidget(outils);
    // The stretch of 1 gives the splitter all the height that the ribbon and the period bar do not
    // use.
    disposition->addWidget(separateur, 1);

    // The period shown, and the establishments of the declarations' filter.
    const QString p = FPeriodes.value(FIndexPeriode);
    // A period is "yyyyMM": "202502" gives the first of February 2025, shown as "février 2025".
    FEditPeriode->setText(
        QLocale(QLocale::French).toString(QDate(p.left(4).toInt(), p.mid(4).toInt(), 1), u"MMMM yyyy"_s));
    const TLignes etabs = Lire(FBase, u"select * from ETABLISSEMENT order by ETAB_ID"_s);
    // Each entry carries its ETAB_ID as data; -1 marks the entry for all the establishments.
    FFiltreEtab->addItem(u"Tous"_s, -1);
    for (size_t i = 0; i < etabs.Lignes.size(); ++i)
        FFiltreEtab->addItem(etabs.Texte(i, u"ETAB_LIBELLE"_s) + u" ("_s +
                                 etabs.Texte(i, u"ETAB_MATRICULE"_s) + u')',
                             etabs.Texte(i, u"ETAB_ID"_s).toInt());
}

// Reads everything first, builds the rows in memory, and only then replaces the contents of the
// grid.
void TTableauBordVuesQt::Charger()
{
    const QString P = FPeriodes.value(FIndexPeriode);
    // Escaped and quoted once for all the conditions below. MariaDB takes double quotes as text
    // delimiters unless ANSI_QUOTES is set.
    const QString periode = u'"' + FBase.Echapper(P) + u'"';

    // The seeding declarations waiting for validation show their button.
    FGenererAmorcage->setVisible(
        !Lire(FBase, u"SELECT * FROM donnees_superviseur_dsn WHERE DSD_NATURE=\"08\" and DSD_PERIODE="_s +
                         periode + u" and (DSD_I_ETAT = 30 or DSD_I_ETAT = 40 or DSD_I_ETAT = 50)"_s)
             .Lignes.empty());

    // One row per contract that has a supervisor row for the period and started no later than that
    // month. The left join keeps contracts without a payslip, whose b. columns are then null, and
    // HAVING drops negative states. The order matters beyond display: sorting by employee and then
    // entry date puts successive contracts next to each other, and the joining of rows below looks
    // only at the row just before.
    const TLignes contrats = Lire(
        FBase,
        u"SELECT ETAB_ID, c.CTT_ID, CTT_DATE_SORTIE, CTT_MOTIF_FIN,CTT_DATE_ENTREE, CTT_I_ACT_PREC, "
        u"s.SAL_ID, "
        u"DSB_ID, SAL_TITRE, SAL_MATRICULE as CODE, CTT_B_RAPPELE, concat(if(SAL_NOM_USAGE <> \"\", "
        u"SAL_NOM_USAGE, SAL_NOM_NAISSANCE), \" \", SAL_PRENOM) as NOM, CTT_LIBELLE_EMPLOI as EMPLOI, "
        u"DSB_I_BUL_ETAT as BUL_ETAT, CTT_I_ETAT, dsb.BUL_ID AS 'dsb.BUL_ID', DSB_DATE_BUL_VALIDATION, "
        u"DSB_DATE_BUL_VIREMENT, DSB_DATE_BUL_DIFFUSION, DSB_MEMO_COMMENTAIRE, DSB_B_BUL_VU, "
        u"sum(if(dsb.BUL_ID>0,1,0)) as NB_BUL, b.BUL_ID AS 'b.BUL_ID', b.BUL_DATE_DEB, b.BUL_DATE_FIN from "
        u"((DONNEES_SUPERVISEUR_BULLETIN as dsb join CONTRAT as c on dsb.CTT_ID = c.CTT_ID) join SALARIE as "
        u"s "
        u"on c.SAL_ID = s.SAL_ID left join BULLETIN as b on dsb.BUL_ID = b.BUL_ID) where DSB_PERIODE = "_s +
            periode + u" AND LEFT(CTT_DATE_ENTREE, 6) <= "_s + periode +
            u" group by CTT_ID having BUL_ETAT >= 0 order by ETAB_ID, NOM, SAL_ID, CTT_DATE_ENTREE ASC"_s);
    // This list drives the display: an establishment without contracts still gets its header row,
    // and the headers follow ETAB_ID.
    const TLignes etabs = Lire(FBase, u"select * from ETABLISSEMENT order by ETAB_ID"_s);

    // One header row per establishment, its contracts below it sorted on their code (the stored sort).
    QSettings reglages(FFichierReglages, QSettings::IniFormat);
    // Without a stored setting the sort is on column 1, the code, ascending. Only a stored order
    // of -1 turns it round.
    const int colonneTri = reglages.value(u"TFrameSuperviseurDossier/AdvColumnGridSalairesTri"_s, 1).toInt();
    const bool croissant =
        reglages.value(u"TFrameSuperviseurDossier/AdvColumnGridSalairesOrdreTri"_s, 1).toInt() != -1;
    struct TLigne
    {
        // One pointer per grid column, null where the cell is empty. The items have no owner until
        // appendRow hands them to the model.
        QList<QStandardItem *> Cellules;
        // The latest contract joined into the row, against which the next one is compared.
        int Ctt = 0;
        bool Calcule = false;
        bool Valide = false;
    };
    // By ETAB_ID; within a group the rows keep the order of the query until the sort.
    QHash<int, std::vector<TLigne>> parEtab;
    // For "202502" these are "01/02/2025" and "28/02/2025". Going a month forward and a day back
    // finds the length of the month, leap years included.
    const QString debutPeriode = u"01/"_s + P.mid(4, 2) + u'/' + P.left(4);
    const QString finPeriode =
        QDate(P.left(4).toInt(), P.mid(4, 2).toInt(), 1).addMonths(1).addDays(-1).toString(u"dd/MM/yyyy"_s);
    // The columns found by name once, then read by number.
    enum {
        // Positions in the names below: an entry added or moved here must be added or moved there
        // likewise.
        lETAB_ID,
        lBUL_ETAT,
        lCTT_ID,
        lCTT_I_ACT_PREC,
        lCTT_DATE_ENTREE,
        lCTT_DATE_SORTIE,
        lDSB_MEMO_COMMENTAIRE,
        lDSB_DATE_BUL_VALIDATION,
        lCTT_MOTIF_FIN,
        lB_BUL_ID,
        lBUL_DATE_DEB,
        lBUL_DATE_FIN,
        lEMPLOI,
        lCODE,
        lNOM,
        lDSB_DATE_BUL_VIREMENT,
        lDSB_ID,
        lDSB_B_BUL_VU,
        lSAL_ID,
        lNB_BUL,
        lCTT_B_RAPPELE
    };
    // In upper case because Lire stores the names that way. "B.BUL_ID" is the payslip actually
    // joined, not the id kept in the supervisor row.
    const char16_t *const noms[] = {u"ETAB_ID",
                                    u"BUL_ETAT",
                                    u"CTT_ID",
                                    u"CTT_I_ACT_PREC",
                                    u"CTT_DATE_ENTREE",
                                    u"CTT_DATE_SORTIE",
                                    u"DSB_MEMO_COMMENTAIRE",
                                    u"DSB_DATE_BUL_VALIDATION",
                                    u"CTT_MOTIF_FIN",
                                    u"B.BUL_ID",
                                    u"BUL_DATE_DEB",
                                    u"BUL_DATE_FIN",
                                    u"EMPLOI",
                                    u"CODE",
                                    u"NOM",
                                    u"DSB_DATE_BUL_VIREMENT",
                                    u"DSB_ID",
                                    u"DSB_B_BUL_VU",
                                    u"SAL_ID",
                                    u"NB_BUL",
                                    u"CTT_B_RAPPELE"};
    // Resolving the names once spares a hash lookup for each cell of each contract. A missing
    // column stays at -1 and reads as empty text.
    std::vector<int> index;
    for (const char16_t *n : noms)
        index.push_back(contrats.Colonnes.value(QString::fromUtf16(n), -1));
    for (size_t i = 0; i < contrats.Lignes.size(); ++i) {
        const QStringList &ligne = contrats.Lignes[i];
        const auto t = [&](int Colonne) { return ligne.value(index[size_t(Colonne)]); };
        // The first contract of an establishment creates its group. The reference holds for this
        // turn only, since a later insertion may move the groups.
        std::vector<TLigne> &lignes = parEtab[t(lETAB_ID).toInt()];
        // The payslip's state; the icons below tell 0, 3, 4 and 5 apart.
        const int S = t(lBUL_ETAT).toInt();
        const int ctt = t(lCTT_ID).toInt();
        const int actPrec = t(lCTT_I_ACT_PREC).toInt();
        const QString entree = t(lCTT_DATE_ENTREE);
        const QString sortie = t(lCTT_DATE_SORTIE);
        const QString commentaire = t(lDSB_MEMO_COMMENTAIRE);
        const QString validation = Date(t(lDSB_DATE_BUL_VALIDATION));
        // An exit shows only with a reason and once its month is reached. Texts in "yyyyMM"
        // compare like dates: for period 202502, an exit on 20250315 gives "202503" <= "202502",
        // false, so it stays hidden.
        const bool sortieAffichee = !sortie.isEmpty() && !t(lCTT_MOTIF_FIN).isEmpty() && sortie.left(6) <= P;
        QString note;
        // The dates are the payslip's own when there is one. Otherwise they run from the entry, if
        // it falls in this month, or from the first of the month, to the displayed exit or the
        // last day. An entry on 20250210 without payslip or exit gives "Bulletin du 10/02/2025 au
        // 28/02/2025".
        if (!commentaire.isEmpty())
            note = u"Bulletin du "_s +
                   (t(lB_BUL_ID).toInt() != 0 ? Date(t(lBUL_DATE_DEB))
                                              : (entree.left(6) != P ? debutPeriode : Date(entree))) +
                   u" au "_s +
                   (t(lB_BUL_ID).toInt() != 0 ? Date(t(lBUL_DATE_FIN))
                                              : (sortieAffichee ? Date(sortie) : finPeriode)) +
                   u' ' + commentaire + u"\r\n"_s;
        const char16_t *iconeCalcul = S == 3             ? u"Erreur_de_calcul"
                                      : S == 4 || S == 5 ? u"Valide"
                                      : S == 0           ? u"En_attente"
                                                         : nullptr;
        // A contract continuing the one of the row above goes into that row.
        if (actPrec != 0 && !lignes.empty() && lignes.back().Ctt == actPrec) {
            // The row keeps the first contract's code, entry date and icons, and takes the job and
            // contract number of the newest.
            TLigne &l = lignes.back();
            Ecrire(l.Cellules[cEMPLOI], t(lEMPLOI));
            Ecrire(l.Cellules[cCTT_ID], QString::number(ctt));
            if (sortieAffichee)
                Ecrire(l.Cellules[cDATE_SORTIE], Date(sortie));
            Ecrire(l.Cellules[cVALID_BUL], validation);
            // Notes add up, one line for each contract that has a comment, so the earlier text is
            // read back first.
            if (!note.isEmpty())
                Ecrire(l.Cellules[cINFORMATIONS],
                       (l.Cellules[cINFORMATIONS] ? l.Cellules[cINFORMATIONS]->text() : QString()) +
                           u"\r\n"_s + note);
            // Lets a chain go on: contract 10, then 11 following 10, then 12 following 11 end in
            // one row whose number is 12.
            l.Ctt = ctt;
            // Once one contract of the row is validated the row counts as validated, even if the
            // cell now shows the newest contract's empty date.
            l.Valide = l.Valide || !validation.isEmpty();
            continue;
        }
        TLigne l;
        l.Ctt = ctt;
        // States 4 and above count as calculated; 3, the calculation error, does not.
        l.Calcule = S > 3;
        l.Valide = !validation.isEmpty();
        // The entry date and its icon appear only in the month of entry; in later months the cell
        // stays empty.
        const bool entreeDuMois = entree.left(6) == P;
        // The position in this list is the grid column, so the order must stay that of
        // TColonneSalarie; Ecrire above and the sort below rely on it. The last ten cells fill the
        // hidden columns.
        l.Cellules = {
            Cellule(QString()),
            Cellule(t(lCODE),
                    entreeDuMois || sortie.left(6) == P ? u"Paie\\Salariee_presente" : u"Salarie_present"),
            Cellule(t(lNOM)),
            Cellule(t(lEMPLOI)),
            Cellule(entreeDuMois ? Date(entree) : QString(), entreeDuMois ? u"Sablier" : nullptr),
            Cellule(sortieAffichee ? Date(sortie) : QString()),
            Cellule(QString(), iconeCalcul),
            Cellule(QString(), S == 4 || S == 5 ? u"Mot_de_passe" : nullptr),
            Cellule(validation),
            Cellule(Date(t(lDSB_DATE_BUL_VIREMENT))),
            Cellule(note),
            Cellule(QString::number(ctt)),
            Cellule(QString::number(t(lB_BUL_ID).toInt())),
            Cellule(t(lETAB_ID)),
            Cellule(QString::number(S)),
            Cellule(t(lDSB_ID)),
            Cellule(t(lDSB_B_BUL_VU)),
            Cellule(t(lSAL_ID)),
            Cellule(t(lNB_BUL)),
            Cellule(t(lCTT_B_RAPPELE).toInt() != 0 ? u"-1"_s : u"0"_s),
            Cellule(entreeDuMois ? u"0"_s : QString()),
        };
        lignes.push_back(std::move(l));
    }

    // Removing the rows deletes their items. The spans belong to the view and not to the model, so
    // they are cleared separately before rows are numbered afresh.
    FModeleSalaries->removeRows(0, FModeleSalaries->rowCount());
    FVueSalaries->clearSpans();
    const QBrush fondEntete(QColor(0xFE, 0xEC, 0xCB));
    for (size_t e = 0; e < etabs.Lignes.size(); ++e) {
        const int id = etabs.Texte(e, u"ETAB_ID"_s).toInt();
        // Gives an empty group for an establishment without contracts, which then shows its header
        // alone.
        std::vector<TLigne> &lignes = parEtab[id];
        // A stable sort keeps equal texts in the order of the query, by name and then entry date.
        std::stable_sort(lignes.begin(), lignes.end(), [&](const TLigne &A, const TLigne &B) {
            const auto texte = [&](const TLigne &L) {
                // A stored column number out of range gives a null item, so each text is empty and
                // the order does not change.
                const QStandardItem *item = L.Cellules.value(colonneTri);
                return item ? item->text() : QString();
            };
            // Cells compare as text, whatever they hold: "10" comes before "9". Equal texts answer
            // false in both directions, as the sort requires.
            const int c = QString::compare(texte(A), texte(B), Qt::CaseInsensitive);
            return croissant ? c < 0 : c > 0;
        });
        const QString matricule = etabs.Texte(e, u"ETAB_MATRICULE"_s);
        QList<QStandardItem *> entete;
        bool calcule = false;
        bool valide = false;
        // Starts true, so it also holds for an empty group; it is read only when a payslip is
        // calculated, which needs at least one row.
        bool toutValide = true;
        for (const TLigne &l : lignes) {
            calcule = calcule || l.Calcule;
            valide = valide || l.Valide;
            toutValide = toutValide && l.Valide;
        }
        // The background is carried by the items, so a header row needs one in each column, even
        // where there is nothing to write.
        for (int c = 0; c < cNbColonnes; ++c) {
            auto *item = new QStandardItem;
            item->setBackground(fondEntete);
            entete << item;
        }
        // NIC 00011, code E1 and name Siège give "00011-(E1) Siège"; without a code the
        // parentheses are left out.
        entete[cMATRICULE]->setText(etabs.Texte(e, u"ETAB_NIC"_s) + u'-' +
                                    (matricule.isEmpty() ? QString() : u'(' + matricule + u')') + u' ' +
                                    etabs.Texte(e, u"ETAB_LIBELLE"_s));
        entete[cMATRICULE]->setIcon(Icone(u"Etablissement"));
        entete[cETA_ID]->setText(QString::number(id));
        entete[cID]->setText(u"0"_s);
        // One validated row is enough for this icon.
        if (valide)
            entete[cGENER_VIR]->setIcon(Icone(u"Paie\\Virement_salaire_effectue"));
        // One calculated row is enough to offer the payslips, and the validation icon stays while
        // any row remains to be validated. With three rows calculated and two validated, all three
        // icons show.
        if (calcule) {
            entete[cVOIR_BUL]->setIcon(Icone(u"Mot_de_passe"));
            if (!toutValide)
                entete[cVALID_BUL]->setIcon(Icone(u"Valider_les_bulletins"));
        }
        FModeleSalaries->appendRow(entete);
        // The span needs the row's number, so it comes after appendRow: the establishment's text
        // runs over three columns.
        FVueSalaries->setSpan(FModeleSalaries->rowCount() - 1, cMATRICULE, 1, 3);
        // From here the model owns the cells and will delete them.
        for (TLigne &l : lignes)
            FModeleSalaries->appendRow(l.Cellules);
    }
    // Row 0 is an establishment's header, so row 1 is preferred. A grid of a single row falls back
    // to row 0, and an empty one selects nothing.
    if (FModeleSalaries->rowCount() > 0)
        FVueSalaries->selectRow(qMin(1, FModeleSalaries->rowCount() - 1));

    // The period's declarations: the dashboard's source lists none here, and nothing is read for them.
    FModeleDsn->removeRows(0, FModeleDsn->rowCount());
}
