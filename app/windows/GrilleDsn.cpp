/*
 * Fills the dashboard's grid of DSN declarations and answers its tips, cursor and clicks. Charger
 * filters the records, opens four dossier tables when the first one passes, builds each row in
 * memory and hands the rows to the grid together. The label code works through dataset cursors:
 * Placer moves a table to a record and the reads that follow take their values there, so placing
 * must come before reading. The state and ids go into zero-width columns, from which the tips,
 * clicks and reselection read them back once the tables are released.
 */
#include "app/windows/GrilleDsn.h"

#include "app/windows/ChampsLus.h"
#include "app/windows/GrilleSalaries.h"
#include "base/Exception.h"
#include "base/QELDateHeure.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <algorithm>

#include <QComboBox>
#include <QCursor>
#include <QDir>

using namespace Qt::StringLiterals;

const QString TGrilleDsn::TexteSiege =
    u"Le dossier comporte plusieurs établissements et les cotisations établissements sont portées sur la DSN "
    u"de "
    u"l’établissement siège : la DSN de l’établissement siège sera donc automatiquement calculée après "
    u"validation "
    u"des DSN des établissements secondaires. Une fois la DSN du siège calculée, en cas de recalcul de la "
    u"DSN d’un "
    u"établissement secondaire, vous devrez recalculer la DSN de l’établissement siège en dernier si les "
    u"modifications apportées impactent les cotisations établissement."_s;

using ChampsLus::Entier;
using ChampsLus::Texte;

namespace {

QString DateAffichee(const QString &Stockee)
{
    // Only an eight-character value is taken for a stored date. Anything else, an empty string
    // included, is returned unchanged.
    return Stockee.size() == 8 ? QELDateHeure::ConvertirChaineBaseEnChaineDate(Stockee) : Stockee;
}

std::unique_ptr<TQELQuery> Requete(TQELDataBase &Base, const QString &Sql)
{
    // Returned unopened, so that a caller can bind its parameters before Open.
    auto q = std::make_unique<TQELQuery>();
    q->SetDataBase(&Base);
    q->SetSQL(Sql);
    return q;
}

// Places the dataset on the record of that id; false when none.
bool Placer(TDataSet &Ds, const QHash<int, int> &Index, int Id)
{
    // The index holds a place, not a cursor position: an id at place 3 is reached by First and
    // three Next. The dataset must therefore keep the order it had when Indexer walked it. On an
    // unknown id the cursor does not move.
    const auto i = Index.constFind(Id);
    if (i == Index.constEnd())
        return false;
    Ds.First();
    for (int k = 0; k < *i; ++k)
        Ds.Next();
    return true;
}

// The first record of each key, by its place. The key's field is found once, not twice a record.
QHash<int, int> Indexer(TDataSet &Ds, const QString &Cle)
{
    // The place advances on every record, repeated keys included, because Placer counts records
    // and not keys: keys 4, 4, 9 give 4 at place 0 and 9 at place 2. The walk leaves the dataset
    // at its end, so nothing may be read from it before a Placer.
    QHash<int, int> index;
    const TField *cle = Ds.FindField(Cle);
    int n = 0;
    for (Ds.First(); !Ds.Eof(); Ds.Next(), ++n)
        if (const int k = Entier(cle); !index.contains(k))
            index.insert(k, n);
    return index;
}

QString NomUsuel(const TDataSet &Salaries)
{
    // The birth name stands in when no name in use is recorded.
    const QString usage = Texte(Salaries, u"SAL_NOM_USAGE"_s);
    return usage.isEmpty() ? Texte(Salaries, u"SAL_NOM_NAISSANCE"_s) : usage;
}

} // namespace

bool TFiltreDsn::NatureAffichee(int Nature) const
{
    switch (Nature) {
    case 1:
        return Mensuelle;
    // Natures 2 and 7 share one check box. Nature 8 has its own, although LibelleChamp labels all
    // three the same way.
    case 2:
    case 7:
        return FinContrat;
    case 4:
    case 5:
        return ArretTravail;
    case 8:
        return Amorcage;
    // Among the natures 0 to 8, this lets 0, 3 and 6 through whatever is ticked.
    default:
        return true;
    }
}

TGrilleDsn::TGrilleDsn(QWidget *Parent)
    : TGrilleSuperviseur(Parent)
{
    setObjectName(u"AdvColumnGridDSN"_s);
    SetImages(TGrilleSalaries::ImagesTableauBord);
    // The order must follow TColonneDsn, since cells are written by its numbers and read back by
    // these names. The unnamed first column is 0, so LibNature is 1 and the 14 entries match
    // cNbColonnes. A column added here needs its enum value at the same place.
    DefinirColonnes({
        {QString(), u" "_s, 20, false, taLeftJustify, false},
        {u"LibNature"_s, u"Nature"_s, 300, false, taLeftJustify, false},
        {u"LibEtabSalCtt"_s, u"Etablissements / Salariés / Contrats"_s, 400, false, taLeftJustify, false},
        {u"IconeValid"_s, u"Calcul"_s, 54, false, taLeftJustify, false},
        {u"IconeEnvoi"_s, u"Statut"_s, 54, false, taLeftJustify, false},
        {u"LibInfos"_s, u"Informations"_s, 193, false, taLeftJustify, false},
        {u"ID"_s, QString(), 0, true, taLeftJustify, false},
        {u"ETAT"_s, QString(), 0, true, taLeftJustify, false},
        {u"DSN_ID"_s, QString(), 0, true, taLeftJustify, false},
        {u"ETAB_ID"_s, QString(), 0, true, taLeftJustify, false},
        {u"CTT_ID"_s, QString(), 0, true, taLeftJustify, false},
        {u"EVTS_ID"_s, QString(), 0, true, taLeftJustify, false},
        {u"CHAMP"_s, QString(), 0, true, taLeftJustify, false},
        {u"TYPE"_s, QString(), 0, true, taLeftJustify, false},
    });
    Colonne(cLibInfos)->SetAfficherBouton(true);
    SurClicCellule = [this](int ACol, int ARow) { Clic(ACol, ARow); };
    // The cell's button and a click on its text both end in OuvrirInformations.
    SurCellBtnClic = [this](TQELCustomStringGrid *, int, int ARow, QString &) { OuvrirInformations(ARow); };
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &Index) {
        if (Index.column() == cIconeValid && LigneAffichee(Index.row()) && SurOuvrirDeclaration)
            SurOuvrirDeclaration(Index.row());
    });
}

// Defined here because the header only declares TQELQuery, and the unique_ptr members need the
// complete type to destroy it.
TGrilleDsn::~TGrilleDsn() = default;

void TGrilleDsn::RemplirFiltreEtablissements(QComboBox *Combo, TDataSet &Etablissements)
{
    // Clearing and refilling would otherwise emit index changes, and a connected slot would react
    // to a half-filled list.
    const QSignalBlocker blocage(Combo);
    Combo->clear();
    // -1 is the value for which Charger applies no establishment filter.
    Combo->addItem(u"Tous"_s, -1);
    for (Etablissements.First(); !Etablissements.Eof(); Etablissements.Next())
        Combo->addItem(Texte(Etablissements, u"ETAB_LIBELLE"_s) + u" ("_s +
                           Texte(Etablissements, u"ETAB_MATRICULE"_s) + u')',
                       Entier(Etablissements, u"ETAB_ID"_s));
    Combo->setCurrentIndex(0);
}

void TGrilleDsn::ChargerTables()
{
    FEtablissements = Requete(*FBase, u"select * from ETABLISSEMENT order by ETAB_ID"_s);
    FSalaries = Requete(*FBase, u"select * from SALARIE order by SAL_ID"_s);
    FContrats = Requete(*FBase, u"select * from CONTRAT order by CTT_ID"_s);
    FEvenements = Requete(*FBase, u"select * from evenements order by EVTS_ID"_s);
    for (TQELQuery *q : {FEtablissements.get(), FSalaries.get(), FContrats.get(), FEvenements.get()})
        q->Open();
    // The places are valid only for the datasets just opened, so the indexes are built after the
    // opening and dropped together with the queries in LibererTables.
    FIndexEtab = Indexer(*FEtablissements, u"ETAB_ID"_s);
    FIndexSal = Indexer(*FSalaries, u"SAL_ID"_s);
    FIndexCtt = Indexer(*FContrats, u"CTT_ID"_s);
    FIndexEvt = Indexer(*FEvenements, u"EVTS_ID"_s);
}

void TGrilleDsn::LibererTables()
{
    // The null pointer is also what tells the next Charger to read the tables again.
    FEtablissements.reset();
    FSalaries.reset();
    FContrats.reset();
    FEvenements.reset();
    FIndexEtab.clear();
    FIndexSal.clear();
    FIndexCtt.clear();
    FIndexEvt.clear();
}

QString TGrilleDsn::InformationsAffichees(const QString &Commentaire)
{
    // Each line is judged alone. "C:\out\a.dsn; C:\out\b.dsn" becomes "Fichiers générés : a.dsn,
    // b.dsn", while a sentence beside it stays as written.
    QStringList lignes = Commentaire.split(u"\r\n"_s);
    for (QString &ligne : lignes) {
        QStringList fichiers = ligne.split(u';');
        // Every part must end in .dsn and contain a path. One part that does not, or an empty
        // line, leaves the whole line untouched.
        const bool chemins = std::all_of(fichiers.cbegin(), fichiers.cend(), [](const QString &F) {
            const QString f = F.trimmed();
            return f.endsWith(u".dsn"_s, Qt::CaseInsensitive) &&
                   (QDir::isAbsolutePath(f) || f.contains(u'/') || f.contains(u'\\'));
        });
        if (!chemins)
            continue;
        // Cutting at both separators handles paths written in either style, whatever system shows
        // them.
        for (QString &f : fichiers)
            f = f.trimmed().section(u'/', -1).section(u'\\', -1);
        ligne = (fichiers.size() == 1 ? u"Fichier généré : "_s : u"Fichiers générés : "_s) +
                fichiers.join(u", "_s);
    }
    return lignes.join(u"\r\n"_s);
}

QString TGrilleDsn::LibelleChamp(const TLigneSuiviDsn &R, QString &Commentaire)
{
    QString L;
    switch (R.Nature) {
    case 1:
        // An exception here leaves through Charger, which first shows the rows already built and
        // then passes it on.
        if (!Placer(*FEtablissements, FIndexEtab, R.IdEtab))
            throw Exception(u"L'établissement #%1 référencé par la DSN est introuvable"_s.arg(R.IdEtab));
        return Texte(*FEtablissements, u"ETAB_LIBELLE"_s) + u" ("_s +
               Texte(*FEtablissements, u"ETAB_MATRICULE"_s) + u") "_s + R.LibChamp;
    case 4:
    case 5: {
        // A missing event is not fatal, unlike a missing contract, establishment or employee: the
        // label says so. The flag then prevents the check below from reading a cursor that was not
        // placed.
        bool evenementTrouve = false;
        if (Placer(*FEvenements, FIndexEvt, R.IdEvt)) {
            const QString dernierJour = Texte(*FEvenements, u"EVTS_DATE_DERNIER_JOUR_TRAVAIL"_s);
            L = dernierJour.isEmpty() ? u"date non renseignée"_s : DateAffichee(dernierJour);
            // The end date of a follow-up row with ES_I_TYPE 1 takes precedence over the event's
            // own end date, which serves when there is no such row.
            auto suivi = Requete(
                *FBase,
                u"SELECT ES_DATE_FIN FROM EVT_SUIVI WHERE (EVTS_ID = :EVTS_ID) AND (ES_I_TYPE = 1)"_s);
            suivi->ParamByName(u"EVTS_ID"_s).SetAsInteger(R.IdEvt);
            suivi->Open();
            const QString fin =
                suivi->Eof() ? Texte(*FEvenements, u"EVTS_DATE_FIN"_s) : Texte(*suivi, u"ES_DATE_FIN"_s);
            L += u" - "_s + DateAffichee(fin);
            const QString reprise = Texte(*FEvenements, u"EVTS_DATE_REPRISE"_s);
            // Only nature 5 shows the return date, and only when one is recorded.
            if (R.Nature == 5 && !reprise.isEmpty())
                L += u" - Reprise : "_s + DateAffichee(reprise);
            evenementTrouve = true;
        } else {
            L = u"événement introuvable"_s;
        }
        // L already holds the event's dates at this point, so the message can tell the user which
        // event refers to the contract.
        if (!Placer(*FContrats, FIndexCtt, R.IdCtt))
            throw Exception(
                u"Le contrat #%1 référencé par l'événement du \"%2\" est introuvable"_s.arg(R.IdCtt).arg(L));
        // Used only in the two messages below; the returned label does not contain it.
        const QString contrat = u"\"%1 (%2 - %3)\""_s.arg(Texte(*FContrats, u"CTT_LIBELLE_EMPLOI"_s),
                                                          Texte(*FContrats, u"CTT_DATE_ENTREE"_s),
                                                          Texte(*FContrats, u"CTT_DATE_SORTIE"_s));
        if (!Placer(*FEtablissements, FIndexEtab, R.IdEtab))
            throw Exception(
                u"L'établissement #%1 référencé par le contrat %2 est introuvable"_s.arg(R.IdEtab).arg(
                    contrat));
        // The employee is reached through the contract, so FContrats must still stand on the
        // record placed above.
        const int salarie = Entier(*FContrats, u"SAL_ID"_s);
        if (!Placer(*FSalaries, FIndexSal, salarie))
            throw Exception(
                u"Le salarié #%1 référencé pour le contrat %2 est introuvable"_s.arg(salarie).arg(contrat));
        // The dates built so far move into the brackets, giving "name first-name (last day -
        // end)". The three values go through one arg call, so a percent sign in a name is not
        // taken for a placeholder.
        L = u"%1 %2 (%3)"_s.arg(NomUsuel(*FSalaries), Texte(*FSalaries, u"SAL_PRENOM"_s), L);
        // States 0 and 10 skip the comparison. The rule reads the event through the cursor, which
        // must not have moved since its Placer. The warning starts with a line break, so it stays
        // on its own line below the record's comment.
        if (R.Etat != 0 && R.Etat != 10 && evenementTrouve && VerifierArretTravail &&
            !VerifierArretTravail(R, *FEvenements))
            Commentaire +=
                u"\r\nDes éléments diffèrent entre la déclaration évènementielle arrêt de travail de la DSN "
                u"et l'évènement dossier. Veuillez recalculer la DSN ou effectuer une A/R."_s;
        return L;
    }
    case 2:
    case 7:
    case 8: {
        if (!Placer(*FContrats, FIndexCtt, R.IdCtt))
            throw Exception(
                u"Le contrat #%1 référencé par la DSN #%2 est introuvable"_s.arg(R.IdCtt).arg(R.IdDsn));
        // Gives "job (entry - exit) / name first-name". A contract still running has no exit date
        // and shows nothing after the dash.
        const QString sortie = Texte(*FContrats, u"CTT_DATE_SORTIE"_s);
        L = u"%1 (%2 - %3)"_s.arg(Texte(*FContrats, u"CTT_LIBELLE_EMPLOI"_s),
                                  DateAffichee(Texte(*FContrats, u"CTT_DATE_ENTREE"_s)),
                                  sortie.isEmpty() ? QString() : DateAffichee(sortie));
        if (!Placer(*FEtablissements, FIndexEtab, R.IdEtab))
            throw Exception(
                u"L'établissement #%1 référencé par le contrat \"%2\" est introuvable"_s.arg(R.IdEtab).arg(
                    L));
        const int salarie = Entier(*FContrats, u"SAL_ID"_s);
        if (!Placer(*FSalaries, FIndexSal, salarie))
            throw Exception(
                u"Le salarié #%1 référencé pour le contrat \"%2\" est introuvable"_s.arg(salarie).arg(L));
        return u"%1 / %2 %3"_s.arg(L, NomUsuel(*FSalaries), Texte(*FSalaries, u"SAL_PRENOM"_s));
    }
    // Other natures get an empty scope and look up no table.
    default:
        return {};
    }
}

int TGrilleDsn::IconeValidation(int Etat, bool Visualisee)
{
    // The results are positions in the grid's image list, and -1 means no icon, which also makes
    // Hint return nothing. State 30 is the only one whose icon depends on whether the record was
    // viewed.
    switch (Etat) {
    case 10:
        return 6;
    case 20:
    case 40:
    case 50:
    case 80:
        return 4;
    case 30:
        return Visualisee ? 14 : 13;
    case 60:
    case 70:
    case 90:
    case 110:
    case 120:
        return 5;
    default:
        return -1;
    }
}

int TGrilleDsn::IconeEnvoi(int Etat)
{
    // States below 60 have no icon here, so their "Statut" cell stays blank and has no tip.
    switch (Etat) {
    case 60:
    case 70:
        return 21;
    case 90:
        return 6;
    case 110:
        return 4;
    case 120:
        return 5;
    default:
        return -1;
    }
}

TLigneGrille TGrilleDsn::Ligne(const TLigneSuiviDsn &R, const QString &Libelle, const QString &Commentaire)
{
    // Callable only during a load, since the establishment is read from the tables that
    // LibererTables closes.
    TLigneGrille l;
    l.Dimensionner(cNbColonnes);
    // The default icon, replaced by 17 below when the establishment has ETAB_B_ENTREPRISE set and
    // at least one payment row marked as reported.
    l.Icones[cLibEtabSalCtt] = 2;
    l.Cellules[cLibNature] = R.LibNature + u" | "_s + R.LibType;
    l.Cellules[cLibEtabSalCtt] = Libelle;
    // The establishment that carries the company's contributions, when its payments are reported.
    if (Placer(*FEtablissements, FIndexEtab, R.IdEtab) &&
        Entier(*FEtablissements, u"ETAB_B_ENTREPRISE"_s) != 0) {
        // Run for each such row, but not for the other establishments, whose flag is already known
        // from the loaded table.
        auto q = Requete(*FBase, u"SELECT COUNT(IP_I_REMONTEE_DSN) AS NB_REMONTEE FROM INFO_PAIEMENT WHERE "
                                 u"IP_I_REMONTEE_DSN = 1 AND ETAB_ID = :ETAB_ID"_s);
        q->ParamByName(u"ETAB_ID"_s).SetAsInteger(R.IdEtab);
        q->Open();
        if (Entier(*q, u"NB_REMONTEE"_s) > 0)
            l.Icones[cLibEtabSalCtt] = 17;
    }
    l.Icones[cIconeValid] = IconeValidation(R.Etat, R.Visualisee);
    l.Icones[cIconeEnvoi] = IconeEnvoi(R.Etat);
    l.Cellules[cLibInfos] = Commentaire;
    // Kept as text in the zero-width columns: Hint, EtablissementSiege and the reselection convert
    // them back.
    l.Cellules[cID] = QString::number(R.Id);
    l.Cellules[cETAT] = QString::number(R.Etat);
    l.Cellules[cDSN_ID] = QString::number(R.IdDsn);
    l.Cellules[cETAB_ID] = QString::number(R.IdEtab);
    l.Cellules[cCTT_ID] = QString::number(R.IdCtt);
    l.Cellules[cEVTS_ID] = QString::number(R.IdEvt);
    l.Cellules[cCHAMP] = R.CodeChamp;
    l.Cellules[cTYPE] = R.CodeType;
    return l;
}

void TGrilleDsn::Charger(const QList<TLigneSuiviDsn> &Suivis, const TFiltreDsn &Filtre)
{
    // FChargement turns away a call that arrives while a load is running, which would otherwise
    // release the tables under it.
    if (FChargement || !FBase)
        return;
    bool ok = false;
    // The selection is remembered by DSN id, because row numbers change with the filter. It must
    // be read before SetLignes replaces the rows; -1 means there is nothing to restore.
    const int dsnCourante = Valeur(u"DSN_ID"_s, Row()).toInt(&ok);
    const int garde = ok && LigneAffichee(Row()) ? dsnCourante : -1;
    FChargement = true;
    setEnabled(false);
    std::vector<TLigneGrille> lignes;
    FVisualisees.clear();
    // Shared by the normal end and the failure, so both release the tables, show the rows built so
    // far and clear the loading flag.
    const auto terminer = [&] {
        LibererTables();
        SetLignes(std::move(lignes));
        if (garde != -1)
            for (int r = FixedRows(); r < FixedRows() + NbLignesAffichees(); ++r)
                if (Valeur(u"DSN_ID"_s, r).toInt() == garde) {
                    // Several rows may carry the same DSN id; the first one is selected.
                    SetRow(r);
                    break;
                }
        FChargement = false;
    };
    try {
        for (const TLigneSuiviDsn &R : Suivis) {
            if (Filtre.Etablissement != -1 && R.IdEtab != Filtre.Etablissement)
                continue;
            if (!Filtre.NatureAffichee(R.Nature))
                continue;
            // The labels' tables are read for the first record shown: a period without declarations,
            // or whose declarations the filter hides, reads none of them.
            if (!FEtablissements)
                ChargerTables();
            // Shortened before LibelleChamp runs, because that call may append its warning to the
            // same text.
            QString commentaire = InformationsAffichees(R.Commentaire);
            const QString libelle = LibelleChamp(R, commentaire);
            if (R.Etat >= 30 && AjouterSyntheseVersements)
                AjouterSyntheseVersements(R.Id);
            // The viewed state as it was at load time, which Hint uses when no EstVisualisee is
            // set.
            FVisualisees.insert(R.Id, R.Visualisee);
            lignes.push_back(Ligne(R, libelle, commentaire));
        }
    } catch (...) {
        // The grid must be usable again before the exception leaves, or it would stay disabled
        // with its loading flag set.
        terminer();
        setEnabled(true);
        throw;
    }
    terminer();
    // The first data row is selected when nothing was selected before, or when the earlier
    // declaration is no longer listed.
    if (garde == -1 || Valeur(u"DSN_ID"_s, Row()).toInt() != garde)
        SetRow(FixedRows());
    setEnabled(true);
}

bool TGrilleDsn::EtablissementSiege(int ARow)
{
    if (!FBase || !LigneAffichee(ARow))
        return false;
    // Queries the base itself, because the load's tables are already released when the user
    // clicks.
    auto q = Requete(*FBase, u"SELECT ETAB_B_ENTREPRISE FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB_ID"_s);
    q->ParamByName(u"ETAB_ID"_s).SetAsInteger(Valeur(u"ETAB_ID"_s, ARow).toInt());
    q->Open();
    return !q->Eof() && Entier(*q, u"ETAB_B_ENTREPRISE"_s) != 0;
}

QString TGrilleDsn::Hint(int ACol, int ARow) const
{
    // A cell without an icon has no tip, so the texts below matter only for states that the two
    // icon methods draw.
    if (ARow < FixedRows() || IconeCellule(ACol, ARow) < 0)
        return {};
    const int etat = Valeur(u"ETAT"_s, ARow).toInt();
    if (ACol == cIconeValid) {
        QString texte;
        switch (etat) {
        case 10:
            texte = u"En attente de calcul"_s;
            break;
        case 20:
            texte = u"Erreur de calcul"_s;
            break;
        case 30:
            texte = u"Calculée"_s;
            break;
        case 40:
            texte = u"Calculée et contrôlée avec erreur(s)"_s;
            break;
        case 50:
            texte = u"Calculée et contrôlée avec avertissment(s)"_s;
            break;
        case 60:
        case 80:
        case 90:
        case 110:
        case 120:
            texte = u"Validée"_s;
            break;
        case 70:
            texte = u"En cours de génération"_s;
            break;
        default:
            return {};
        }
        // The mention covers states 30, 40 and 50, whereas the icon marks an unviewed record for
        // 30 only.
        if (etat == 30 || etat == 40 || etat == 50) {
            const int id = Valeur(u"ID"_s, ARow).toInt();
            // The rule is asked at each tip, so a record viewed since the load is no longer
            // marked. Without it the load's copy answers, and an unknown id counts as not viewed.
            const bool vue = EstVisualisee ? EstVisualisee(id) : FVisualisees.value(id);
            if (!vue)
                texte += u" (non visualisée)"_s;
        }
        return texte;
    }
    if (ACol == cIconeEnvoi) {
        switch (etat) {
        case 60:
        case 70:
            return u"Validée, en cours de génération"_s;
        case 90:
            return u"Générée, en attente de statut (acceptée ou refusée)"_s;
        case 110:
            return u"DSN refusée"_s;
        case 120:
            return u"DSN acceptée"_s;
        default:
            return {};
        }
    }
    return {};
}

bool TGrilleDsn::CurseurMain(int ACol, int ARow) const
{
    // Must keep the same condition as Clic, so that the hand appears where a click opens the text.
    return ARow >= FixedRows() && ACol == cLibInfos && !Valeur(u"LibInfos"_s, ARow).isEmpty();
}

void TGrilleDsn::Clic(int ACol, int ARow)
{
    if (ACol == cLibInfos && !Valeur(u"LibInfos"_s, ARow).isEmpty()) {
        OuvrirInformations(ARow);
    } else if (ACol == cLibEtabSalCtt && ARow > 1 && IconeCellule(ACol, ARow) >= 0 &&
               EtablissementSiege(ARow)) {
        if (SurInformationSiege)
            SurInformationSiege(TexteSiege);
    }
}

void TGrilleDsn::OuvrirInformations(int ARow)
{
    // The row is checked here too, as the cell's button comes without passing through Clic. The
    // key is the DSN id, not the tracking record's own id.
    if (SurInformations && LigneAffichee(ARow))
        SurInformations(Valeur(u"DSN_ID"_s, ARow), Valeur(u"LibInfos"_s, ARow),
                        u"DSN - "_s + Valeur(u"LibEtabSalCtt"_s, ARow));
}
