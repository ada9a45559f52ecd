/*
 * Fills and drives a two-level grid: establishment headers with their contract rows beneath. The
 * caller opens both queries through the static loaders and passes them to Charger, which builds
 * the rows in memory, sets node states and icons, and hands the result to the base grid in one go.
 * Columns of width 0 carry ids and states in each row; hints, colours, search and clicks read them
 * back later instead of going to the database. Icon numbers also act as state: Charger sets them
 * and Clic decides from them which callback to raise.
 */
#include "app/windows/GrilleSalaries.h"

#include "app/windows/ChampsLus.h"
#include "base/QELDateHeure.h"
#include "base/RegistreIni.h"
#include "base/theme/Couleurs.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <QDate>
#include <QHash>
#include <QPainter>

using namespace Qt::StringLiterals;

const QString TGrilleSalaries::SectionRegistre = u"TFrameSuperviseurDossier"_s;

// Names of the theme's collection, by the index the grids use.
const QStringList TGrilleSalaries::ImagesTableauBord = {
    u"Previsualisation_bulletin_pdf"_s,
    u"Etablissement"_s,
    u"Paie\\DSN"_s,
    u"Salarie_present"_s,
    u"Erreur_de_calcul"_s,
    u"Valide"_s,
    u"En_attente"_s,
    u"Valider_les_bulletins"_s,
    u"Paie\\Virement_salaire_effectue"_s,
    u"Diffuser_les_bulletins"_s,
    u"Portail_salarie"_s,
    u"Commun\\Noeud_moins"_s,
    u"Commun\\Noeud_plus"_s,
    u"Paie\\DSN_creee"_s,
    u"Paie\\DSN_visualisee"_s,
    u"Paie\\Salariee_presente"_s,
    u"Paie\\Salarie_sorti"_s,
    u"Infobulle"_s,
    u"A_propos_de"_s,
    u"Document"_s,
    u"Commun\\Informations_du_dossier"_s,
    u"Sablier"_s,
    u"Service_partenaire"_s,
    u"MiseAJour"_s,
    u"Mot_de_passe"_s,
};

using ChampsLus::Entier;
using ChampsLus::Texte;

namespace {

// Header rows of the establishments and viewed payslips.
constexpr TColor CouleurEntete = 0x00CBECFE;
constexpr TColor CouleurBulletinVu = 0x00FFD3AD;

// A missing field, a null, an empty text, "0" and "false" in whatever case count as false. Other
// texts are true, so both "1" and "-1" pass.
bool Vrai(const TField *F)
{
    if (!F)
        return false;
    const QVariant v = F->Value();
    if (v.isNull())
        return false;
    const QString t = v.toString().trimmed();
    return t != u"0"_s && t.compare(u"false"_s, Qt::CaseInsensitive) != 0 && !t.isEmpty();
}

// A stored "yyyymmdd", or a "yyyymmddhhmmss" stamp (the tracking columns hold both), shown as
// "dd/mm/yyyy"; empty stays empty. A stamp read as no date hid a validation the counts did see.
QString DateFormatee(const QString &Stockee)
{
    // A stamp "20240315093000" is cut to "20240315" before conversion. Other lengths give an empty
    // text, and Charger takes an empty validation date to mean not validated.
    return Stockee.size() == 8 || Stockee.size() == 14
               ? QELDateHeure::ConvertirChaineBaseEnChaineDate(Stockee.left(8))
               : QString();
}

// The text of a small number (states, flags, counts) shared by every row that shows it.
QString Nombre(int N)
{
    // Built once, on the first call, for 0 to 15. Returning one of these strings shares its data
    // instead of allocating a new one; 16 and above, or a negative number, is converted on each
    // call.
    static const QStringList petits = [] {
        QStringList l;
        for (int i = 0; i < 16; ++i)
            l.append(QString::number(i));
        return l;
    }();
    return N >= 0 && N < petits.size() ? petits.at(N) : QString::number(N);
}

// The cell of the row shown at ARow in column ACol (the columns stand in the enum's order). Painting
// and searching ask for cells by the hundred: a search of the column by its name each time was waste.
QString CelluleAffichee(const TGrilleSuperviseur &Grille, int ACol, int ARow)
{
    // Without a row the text is empty. Callers that convert it get 0, while a comparison with "0",
    // the header mark, fails, so a position without a row is not taken for a header.
    const TLigneGrille *l = Grille.LigneAffichee(ARow);
    return l ? l->Cellule(ACol) : QString();
}

// Goes to the first of the next month and back one day, so month lengths and leap years come out
// right: "202402" gives 01/02, then 01/03, then "29/02/2024".
QString DernierJour(const QString &Periode)
{
    const QDate d = QDate(Periode.left(4).toInt(), Periode.mid(4, 2).toInt(), 1).addMonths(1).addDays(-1);
    return d.toString(u"dd/MM/yyyy"_s);
}

} // namespace

TGrilleSalaries::TGrilleSalaries(QWidget *Parent)
    : TGrilleSuperviseur(Parent)
{
    setObjectName(u"AdvColumnGridSalaries"_s);
    SetImages(ImagesTableauBord);
    // The order must match TColonneSalarie, because cells are reached by number. The unnamed first
    // entry is column 0, which is why the enum starts at 1; a column added here needs its enum
    // value at the same place. From CTT_ID on the widths are 0: these cells hold data for the
    // code.
    DefinirColonnes({
        {QString(), QString(), 20, false, taLeftJustify, false},
        {u"MATRICULE"_s, u"Code"_s, 98},
        {u"SALARIE"_s, u"Nom"_s, 154},
        {u"EMPLOI"_s, u"Emploi"_s, 154},
        {u"DATE_ENTREE"_s, u"Date d'entrée"_s, 80},
        {u"DATE_SORTIE"_s, u"Date de sortie"_s, 80},
        {u"CALCUL_BUL"_s, u"Bulletins calculés"_s, 84},
        {u"VOIR_BUL"_s, u"Voir"_s, 120, false, taLeftJustify, false},
        {u"VALID_BUL"_s, u"Bulletins validés"_s, 74},
        {u"GENER_VIR"_s, u"Virements générés"_s, 120},
        {u"INFORMATIONS"_s, u"Informations"_s, 120, false, taLeftJustify, false},
        {u"CTT_ID"_s, QString(), 0, true, taLeftJustify, false},
        {u"BUL_ID"_s, QString(), 0, true, taLeftJustify, false},
        {u"ETA_ID"_s, QString(), 0, true, taLeftJustify, false},
        {u"BUL_ETAT"_s, QString(), 0, true, taLeftJustify, false},
        {u"ID"_s, QString(), 0, true, taLeftJustify, false},
        {u"BUL_VU"_s, QString(), 0, true, taLeftJustify, false},
        {u"SAL_ID"_s, QString(), 0, true, taLeftJustify, false},
        {u"NB_BUL"_s, QString(), 0, true, taLeftJustify, false},
        {u"RAPPELE"_s, QString(), 0, true, taLeftJustify, false},
        {u"ETAT_CONTRAT"_s, QString(), 0, true, taLeftJustify, false},
    });
    Colonne(cINFORMATIONS)->SetAfficherBouton(true);
    // Image 11 goes with FTag at 0, the state in which the next corner click collapses the nodes.
    SetIconeCoin(11);
    SurClicCellule = [this](int ACol, int ARow) { Clic(ACol, ARow); };
    SurCellBtnClic = [this](TQELCustomStringGrid *, int, int ARow, QString &) { OuvrirInformations(ARow); };
    SurTri = [this](int) {
        if (FRegistre)
            EcrireTri(*FRegistre);
    };
    // Keeps one entry per node: a second toggle updates the entry found, a first one appends it.
    // The key is the row number from LigneReelle, the same count Charger makes when it puts the
    // states back, so the two must change together.
    SurNoeud = [this](int IndexHaut, bool Etendu) {
        const int ligne = LigneReelle(IndexHaut);
        for (TEtatNoeudsGrille &e : FEtatNoeuds)
            if (e.Ligne == ligne) {
                e.Etendu = Etendu;
                return;
            }
        FEtatNoeuds.append({ligne, Etendu});
    };
}

// Gives the end of the "having BUL_ETAT" clause. The choice's own text never enters the SQL: an
// unknown one falls through to ">= 0", like "Tous".
QString TGrilleSalaries::FiltreBulletins(const QString &Choix)
{
    if (Choix == u"En erreur"_s)
        return u"= 3"_s;
    if (Choix == u"Calculés"_s)
        return u"= 4"_s;
    if (Choix == u"Validés"_s)
        return u">= 5"_s;
    return u">= 0"_s;
}

QString TGrilleSalaries::Requete(const QString &ChoixBulletins)
{
    // Grouping leaves one record per contract, and NB_BUL counts its tracking rows that have a
    // payslip; the left join keeps those without one. The entry month bound drops later contracts:
    // an entry on 20240315 is kept for 202403 and left out for 202402. Charger depends on the
    // final order, since it merges a continuing contract only when it directly follows the one it
    // continues.
    return u"select ETAB_ID, c.CTT_ID, CTT_DATE_SORTIE, CTT_MOTIF_FIN,CTT_DATE_ENTREE, CTT_I_ACT_PREC, "
           u"s.SAL_ID, DSB_ID, "
           u"SAL_TITRE, SAL_MATRICULE as CODE, CTT_B_RAPPELE, concat(if(SAL_NOM_USAGE <> \"\", "
           u"SAL_NOM_USAGE, "
           u"SAL_NOM_NAISSANCE), \" \", SAL_PRENOM) as NOM, CTT_LIBELLE_EMPLOI as EMPLOI, DSB_I_BUL_ETAT as "
           u"BUL_ETAT, "
           u"CTT_I_ETAT, dsb.BUL_ID, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_VIREMENT, DSB_DATE_BUL_DIFFUSION, "
           u"DSB_MEMO_COMMENTAIRE, DSB_B_BUL_VU, sum(if(dsb.BUL_ID>0,1,0)) as NB_BUL, b.BUL_ID, "
           u"b.BUL_DATE_DEB, "
           u"b.BUL_DATE_FIN from ((DONNEES_SUPERVISEUR_BULLETIN as dsb join CONTRAT as c on dsb.CTT_ID = "
           u"c.CTT_ID) "
           u"join SALARIE as s on c.SAL_ID = s.SAL_ID left join BULLETIN as b on dsb.BUL_ID = b.BUL_ID) "
           u"where "
           u"DSB_PERIODE = :PERIODE  AND LEFT(CTT_DATE_ENTREE, 6) <= :PERIODE_ENTREE group by CTT_ID having BUL_ETAT "_s +
           FiltreBulletins(ChoixBulletins) + u" order by ETAB_ID, NOM, SAL_ID, CTT_DATE_ENTREE ASC;"_s;
}

std::unique_ptr<TQELQuery> TGrilleSalaries::ChargerContrats(TQELDataBase &Base, const QString &Periode,
                                                            const QString &ChoixBulletins)
{
    auto q = std::make_unique<TQELQuery>();
    q->SetDataBase(&Base);
    q->SetSQL(Requete(ChoixBulletins));
    q->ParamByName(u"PERIODE"_s).SetAsString(Periode);
    // The same period serves twice: as the exact DSB_PERIODE and as the upper bound of the entry
    // month.
    q->ParamByName(u"PERIODE_ENTREE"_s).SetAsString(Periode);
    q->Open();
    return q;
}

// Each record read here becomes a header in Charger, in this order, even when no contract falls
// under it.
std::unique_ptr<TQELQuery> TGrilleSalaries::ChargerEtablissements(TQELDataBase &Base)
{
    auto q = std::make_unique<TQELQuery>();
    q->SetDataBase(&Base);
    q->SetSQL(u"select * from ETABLISSEMENT order by ETAB_ID"_s);
    q->Open();
    return q;
}

// Both datasets must be open; each is read from its first record to its end. The steps depend on
// each other: headers come first so that contracts find their place, header icons wait until the
// contracts are counted, node states need the Noeud flags, and the current row is looked up after
// the sort. Contexte.Periode must be six digits, as it is compared with the first six characters
// of the dates.
void TGrilleSalaries::Charger(TDataSet &Contrats, TDataSet &Etablissements, const TContexteSalaries &Contexte)
{
    const QString P = Contexte.Periode;
    const int courante = Row();
    // The current row by what it shows, so that a reload (the production's work done, a command's end)
    // does not move it onto another row, where a menu or a key would then act.
    const TLigneGrille *avant = LigneAffichee(courante);
    // Copied out now because SetLignesTriees replaces the rows; after that, the pointer is only
    // tested for null and must not be followed.
    const qint64 etabCourant = avant ? avant->Cellule(cETA_ID).toLongLong() : 0;
    const qint64 idCourant = avant ? avant->Cellule(cID).toLongLong() : 0;
    FAfficheDateEntree = false;
    FAfficheDateSortie = false;
    std::vector<TLigneGrille> lignes;

    // The payslip icon of a row, and the header's when the contract waits for its first payslip.
    const auto iconeBulletin = [](TLigneGrille &L, TLigneGrille &H, int S, int EtatContrat) {
        if (S == 3)
            L.Icones[cCALCUL_BUL] = 4;
        else if (S == 4 || S == 5)
            L.Icones[cCALCUL_BUL] = 5;
        else if (S == 0) {
            // In state 0, a contract state from 20 to 39 gives image 23 and marks the header too;
            // 19 or 40 gives image 6. Nothing here takes 23 off the header again, so one such
            // contract is enough.
            if (EtatContrat < 20 || EtatContrat >= 40) {
                L.Icones[cCALCUL_BUL] = 6;
            } else {
                L.Icones[cCALCUL_BUL] = 23;
                if (H.Icones[cCALCUL_BUL] < 0)
                    H.Icones[cCALCUL_BUL] = 23;
            }
        } else {
            // Needed for merged rows: the row may still carry the icon of the contract before it.
            L.Icones[cCALCUL_BUL] = -1;
        }
    };

    // One header per establishment, then one pass over the contracts: each goes under the headers
    // of its establishment, in the query's order.
    struct TEtatEtab
    {
        // Starts true because each contract is combined with "and": one contract without a
        // validation date turns it false for good. An establishment without contracts stays true,
        // but the header pass skips it.
        bool ToutValider = true;
        bool UnCalcule = false;
        bool UnValide = false;
        // The id of the contract last placed under this header, compared with the next one's
        // CTT_I_ACT_PREC.
        int Precedent = -1;
    };
    // Runs parallel to lignes: etats[i] belongs to lignes[i], so both must grow together.
    std::vector<TEtatEtab> etats;
    QHash<int, QList<int>> parEtab;
    // Fields are looked up by name once, before the loop, and then give the value of whichever
    // record is current.
    const TField *fEtabId = Etablissements.FindField(u"ETAB_ID"_s);
    const TField *fEtabMatricule = Etablissements.FindField(u"ETAB_MATRICULE"_s);
    const TField *fEtabNic = Etablissements.FindField(u"ETAB_NIC"_s);
    const TField *fEtabLibelle = Etablissements.FindField(u"ETAB_LIBELLE"_s);
    for (Etablissements.First(); !Etablissements.Eof(); Etablissements.Next()) {
        const int etab = Entier(fEtabId);
        TLigneGrille H;
        H.Dimensionner(cNbColonnes);
        H.Cellules[cETA_ID] = QString::number(etab);
        // An id of "0" is what marks a header row. LigneDe, Libelle, RechercherSalarie and
        // CouleurCellule all tell headers from contracts by it.
        H.Cellules[cID] = u"0"_s;
        const QString matriculeEtab = Texte(fEtabMatricule);
        // With NIC "00012", code "E1" and label "Atelier" the title is "00012-(E1) Atelier";
        // without a code it is "00012- Atelier".
        H.Cellules[cMATRICULE] = Texte(fEtabNic) + u'-' +
                                 (matriculeEtab.isEmpty() ? QString() : u'(' + matriculeEtab + u')') + u' ' +
                                 Texte(fEtabLibelle);
        H.Icones[cMATRICULE] = 1;
        H.FusionCol = cMATRICULE;
        H.FusionNb = 3;
        // Taken before the push, the size is the index this header will get. Indexes are kept
        // rather than pointers, because the vector moves its rows as it grows.
        parEtab[etab].append(int(lignes.size()));
        lignes.push_back(std::move(H));
        etats.emplace_back();
    }

    const auto champ = [&Contrats](const QString &Nom) { return Contrats.FindField(Nom); };
    const TField *fEtab = champ(u"ETAB_ID"_s);
    const TField *fEtat = champ(u"BUL_ETAT"_s);
    const TField *fCtt = champ(u"CTT_ID"_s);
    const TField *fActPrec = champ(u"CTT_I_ACT_PREC"_s);
    const TField *fEntree = champ(u"CTT_DATE_ENTREE"_s);
    const TField *fSortie = champ(u"CTT_DATE_SORTIE"_s);
    const TField *fMotifFin = champ(u"CTT_MOTIF_FIN"_s);
    const TField *fCommentaire = champ(u"DSB_MEMO_COMMENTAIRE"_s);
    const TField *fValidation = champ(u"DSB_DATE_BUL_VALIDATION"_s);
    const TField *fBulId = champ(u"BUL_ID"_s);
    const TField *fBulDebut = champ(u"BUL_DATE_DEB"_s);
    const TField *fBulFin = champ(u"BUL_DATE_FIN"_s);
    const TField *fEmploi = champ(u"EMPLOI"_s);
    const TField *fNbBul = champ(u"NB_BUL"_s);
    const TField *fBulVu = champ(u"DSB_B_BUL_VU"_s);
    const TField *fEtatContrat = champ(u"CTT_I_ETAT"_s);
    const TField *fRappele = champ(u"CTT_B_RAPPELE"_s);
    const TField *fCode = champ(u"CODE"_s);
    const TField *fNom = champ(u"NOM"_s);
    const TField *fVirement = champ(u"DSB_DATE_BUL_VIREMENT"_s);
    const TField *fDsbId = champ(u"DSB_ID"_s);
    const TField *fSalId = champ(u"SAL_ID"_s);
    // Constant over the load.
    const QString debutPeriode = DateFormatee(P + u"01"_s);
    const QString finPeriode = DernierJour(P);

    for (Contrats.First(); !Contrats.Eof(); Contrats.Next()) {
        const int etab = Entier(fEtab);
        // A contract whose establishment has no header is skipped.
        const auto cibles = parEtab.constFind(etab);
        if (cibles == parEtab.cend())
            continue;
        const int S = Entier(fEtat);
        const int ctt = Entier(fCtt);
        const int actPrec = Entier(fActPrec);
        const QString entree = Texte(fEntree);
        const QString sortie = Texte(fSortie);
        const QString motifFin = Texte(fMotifFin);
        const QString commentaire = Texte(fCommentaire);
        const QString validation = DateFormatee(Texte(fValidation));
        const int bulId = Entier(fBulId);
        const QStringView moisEntree = QStringView(entree).left(6);
        // These views point into entree and sortie without copying. As "yyyymm" text they sort
        // like dates, so <= on them compares months.
        const QStringView moisSortie = QStringView(sortie).left(6);
        // The comment's note, made only for the rows that have a comment: the payslip's dates, else
        // the contract's within the period.
        QString note;
        if (!commentaire.isEmpty()) {
            // For period 202403, an entry on 20240315 without an exit gives 15/03/2024 to
            // 31/03/2024. An exit on 20240320 ends it that day, while one on 20240410 leaves the
            // end of the month. When there is a payslip, its own dates replace both.
            QString debut = moisEntree != P ? debutPeriode : DateFormatee(entree);
            QString fin = !sortie.isEmpty() && moisSortie <= P ? DateFormatee(sortie) : finPeriode;
            if (bulId != 0) {
                debut = DateFormatee(Texte(fBulDebut));
                fin = DateFormatee(Texte(fBulFin));
            }
            note = u"Bulletin du "_s + debut + u" au "_s + fin + u' ' + commentaire + u"\r\n"_s;
        }
        const QString emploi = Texte(fEmploi);
        const int nbBul = Entier(fNbBul);
        const int bulVu = Entier(fBulVu);
        const int etatContrat = Entier(fEtatContrat);

        for (const int i : *cibles) {
            TLigneGrille &H = lignes[size_t(i)];
            TEtatEtab &E = etats[size_t(i)];
            // A contract continuing the one of the row above is merged into that row; a chain never
            // reaches into the establishment's header row.
            if (actPrec != 0 && actPrec == E.Precedent && !H.Enfants.empty()) {
                // Contracts 10, 11 (after 10) and 12 (after 11) end up on one row, since Precedent
                // moves on with each merge. The row takes the job and contract id of the latest,
                // but keeps the code, name and tracking id of the first, and LigneDe finds it by
                // that tracking id.
                TLigneGrille &L = H.Enfants.back();
                L.Cellules[cEMPLOI] = emploi;
                // The cell itself holds the running total: "1" plus one more payslip becomes "2",
                // and from 2 up DessinerSupplement paints the number.
                L.Cellules[cNB_BUL] = Nombre(L.Cellules[cNB_BUL].toInt() + nbBul);
                L.Cellules[cCTT_ID] = QString::number(ctt);
                if (!sortie.isEmpty() && !motifFin.isEmpty()) {
                    L.Cellules[cDATE_SORTIE] = DateFormatee(sortie);
                    FAfficheDateSortie = true;
                }
                L.Cellules[cBUL_VU] = Nombre(bulVu);
                L.Cellules[cVALID_BUL] = validation;
                E.ToutValider = E.ToutValider && !validation.isEmpty();
                E.UnValide = E.UnValide || !validation.isEmpty();
                if (!commentaire.isEmpty()) {
                    L.Cellules[cBUL_ETAT] = Nombre(S);
                    iconeBulletin(L, H, S, etatContrat);
                    // Each note already ends with a line break, so the one added here leaves a
                    // blank line between two notes.
                    L.Cellules[cINFORMATIONS] = L.Cellules[cINFORMATIONS] + u"\r\n"_s + note;
                }
                if (S == 4 || S == 5)
                    L.Icones[cVOIR_BUL] = 24;
                E.Precedent = ctt;
                continue;
            }

            TLigneGrille L;
            L.Dimensionner(cNbColonnes);
            const bool rappele = Vrai(fRappele);
            // The order of the tests decides. With CTT_B_RAPPELE set, image 16 wins in the current
            // period even if the contract starts that month; in another period the same contract
            // falls to 15 for an entry or exit in the month, else to 3.
            if (rappele && Contexte.PeriodeEnCours)
                L.Icones[cMATRICULE] = 16;
            else if (moisSortie == P || moisEntree == P)
                L.Icones[cMATRICULE] = 15;
            else
                L.Icones[cMATRICULE] = 3;
            L.Cellules[cMATRICULE] = Texte(fCode);
            L.Cellules[cSALARIE] = Texte(fNom);
            L.Cellules[cEMPLOI] = emploi;
            L.Cellules[cBUL_ETAT] = Nombre(S);
            iconeBulletin(L, H, S, etatContrat);
            // States from 4 up count as calculated; a payslip in error, state 3, does not.
            E.UnCalcule = E.UnCalcule || S > 3;
            L.Cellules[cBUL_VU] = Nombre(bulVu);
            L.Cellules[cVALID_BUL] = validation;
            E.ToutValider = E.ToutValider && !validation.isEmpty();
            E.UnValide = E.UnValide || !validation.isEmpty();
            L.Cellules[cGENER_VIR] = DateFormatee(Texte(fVirement));
            if (!commentaire.isEmpty())
                L.Cellules[cINFORMATIONS] = note;
            L.Cellules[cCTT_ID] = QString::number(ctt);
            L.Cellules[cBUL_ID] = QString::number(bulId);
            L.Cellules[cID] = QString::number(Entier(fDsbId));
            L.Cellules[cSAL_ID] = QString::number(Entier(fSalId));
            L.Cellules[cETA_ID] = H.Cellules[cETA_ID];
            L.Cellules[cNB_BUL] = Nombre(nbBul);
            L.Cellules[cRAPPELE] = rappele ? u"-1"_s : u"0"_s;
            // An exit is shown only with a reason and once its month is reached: in period 202403,
            // an exit on 20240405 leaves the cell empty. One filled cell is enough to make the
            // column visible after the load.
            if (!sortie.isEmpty() && !motifFin.isEmpty() && moisSortie <= P) {
                L.Cellules[cDATE_SORTIE] = DateFormatee(sortie);
                FAfficheDateSortie = true;
            }
            if (moisEntree == P) {
                L.Cellules[cDATE_ENTREE] = DateFormatee(entree);
                FAfficheDateEntree = true;
                // The icon and cETAT_CONTRAT are set together, as Hint reads the cell to word what
                // the icon shows.
                const bool genere = Contexte.ContratsGeneres.contains(ctt);
                L.Icones[cDATE_ENTREE] = genere ? 5 : 21;
                L.Cellules[cETAT_CONTRAT] = genere ? u"1"_s : u"0"_s;
            }
            if (S == 4 || S == 5)
                L.Icones[cVOIR_BUL] = 24;
            E.Precedent = ctt;
            H.Enfants.push_back(std::move(L));
        }
    }

    // Header icons depend on all the contracts beneath, hence this second pass. With one contract
    // in state 5 validated and one in state 4 without a validation date, the header gets 8, 24 and
    // 7; once both are validated, 7 is no longer set. A header without contracts is no node and
    // gets none of these.
    for (size_t i = 0; i < lignes.size(); ++i) {
        TLigneGrille &H = lignes[i];
        const TEtatEtab &E = etats[i];
        if (!H.Enfants.empty()) {
            H.Noeud = true;
            if (E.UnValide)
                H.Icones[cGENER_VIR] = 8;
            if (E.UnCalcule) {
                H.Icones[cVOIR_BUL] = 24;
                if (!E.ToutValider)
                    H.Icones[cVALID_BUL] = 7;
            }
        }
    }

    // The remembered node states, by the node's row with every node expanded.
    int reelle = FixedRows();
    // Must follow the pass that sets Noeud and precede the handover, since the state travels in
    // the row. A node toggled by the user is found by its position; one without an entry keeps its
    // default.
    for (TLigneGrille &l : lignes) {
        for (const TEtatNoeudsGrille &e : FEtatNoeuds)
            if (e.Ligne == reelle && l.Noeud)
                l.Etendu = e.Etendu;
        reelle += 1 + (l.Noeud ? int(l.Enfants.size()) : 0);
    }
    // Put in the grid's sort before they are shown: shown once, not shown and shown again sorted.
    SetLignesTriees(std::move(lignes));
    // The column gets its width only if this load filled at least one of its cells; otherwise -1
    // is passed.
    SetColWidths(cDATE_ENTREE, FAfficheDateEntree ? LargeurColonne(cDATE_ENTREE) : -1);
    SetColWidths(cDATE_SORTIE, FAfficheDateSortie ? LargeurColonne(cDATE_SORTIE) : -1);
    // Searched among the rows as now sorted and filtered. A contract that the filter removed, or
    // that lies under a collapsed node, gives -1.
    int ligne = avant ? LigneDe(etabCourant, idCourant) : -1;
    if (ligne < 0) {
        // From row 0 or 1 the selection goes to row 2, just below the first header. A place past
        // the end, such as row 12 when RowCount is 8, goes back to row 1.
        ligne = courante <= 1 ? 2 : courante;
        if (ligne >= RowCount())
            ligne = 1;
    }
    SetRow(ligne);
    // No event is handled while the rows are built: the grid is only made usable again.
    setEnabled(true);
    if (SurRecharge)
        SurRecharge();
}

// Both keys are needed: every header has id 0, and only the establishment tells them apart. The
// search covers the displayed rows only.
int TGrilleSalaries::LigneDe(qint64 Etab, qint64 Id) const
{
    for (int r = FixedRows(); r < FixedRows() + NbLignesAffichees(); ++r) {
        const TLigneGrille *l = LigneAffichee(r);
        if (l->Cellule(cETA_ID).toLongLong() == Etab && l->Cellule(cID).toLongLong() == Id)
            return r;
    }
    return -1;
}

QString TGrilleSalaries::Libelle(int ARow) const
{
    const TLigneGrille *l = LigneAffichee(ARow);
    if (!l)
        return QString();
    return (l->Cellule(cID).toLongLong() > 0 ? l->Cellule(cSALARIE) : l->Cellule(cMATRICULE)).trimmed();
}

// Counts the children of collapsed nodes too, so a node's number does not change when others open
// or close. With one fixed row and nodes of 3 and 2 contracts, index 0 gives 1, index 1 gives 5
// and index 2 gives 8. The const_cast only gives access to Lignes(); nothing is modified.
int TGrilleSalaries::LigneReelle(int IndexHaut) const
{
    int reelle = FixedRows();
    auto &lignes = const_cast<TGrilleSalaries *>(this)->Lignes();
    for (int i = 0; i < IndexHaut && i < int(lignes.size()); ++i)
        reelle += 1 + (lignes[size_t(i)].Noeud ? int(lignes[size_t(i)].Enfants.size()) : 0);
    return reelle;
}

int TGrilleSalaries::RechercherSalarie(const QString &Texte)
{
    if (Texte.isEmpty())
        return -1;
    // Keeps headers out of the search, as their title stands in the same column as the employee
    // code.
    const auto contrat = [this](int ARow) { return CelluleAffichee(*this, cID, ARow).toInt() > 0; };
    // All the codes are searched before any name, so a code match far down wins over a name match
    // near the top.
    int r = Chercher(Texte, {cMATRICULE}, FixedRows(), false, true, contrat);
    if (r < 0)
        r = Chercher(Texte, {cSALARIE}, FixedRows(), false, true, contrat);
    if (r >= 0)
        SetRow(r);
    return r;
}

void TGrilleSalaries::AfficherColonneTrie(const TRegistreIni &Registre)
{
    // The values come back in the order of the keys, 0 for a missing one. With nothing stored,
    // that means column 1 in ascending order; a column out of range also becomes 1, and an order
    // other than 0, 1 or -1 leaves the sort alone.
    const QList<qint32> tri = Registre.ReadIntegers(
        SectionRegistre, {u"AdvColumnGridSalairesTri"_s, u"AdvColumnGridSalairesOrdreTri"_s}, 0);
    int colonne = tri.at(0);
    if (colonne <= 0 || colonne >= cNbColonnes)
        colonne = 1;
    const int ordre = tri.at(1);
    if (ordre == 0 || ordre == 1)
        Trier(colonne, true);
    else if (ordre == -1)
        Trier(colonne, false);
}

// Writes 1 or -1, never 0, so a written order is distinct from the default read for a missing one.
// Both key names must stay identical to those in AfficherColonneTrie.
void TGrilleSalaries::EcrireTri(TRegistreIni &Registre) const
{
    Registre.WriteInteger(SectionRegistre, u"AdvColumnGridSalairesTri"_s, ColonneTri());
    Registre.WriteInteger(SectionRegistre, u"AdvColumnGridSalairesOrdreTri"_s, TriCroissant() ? 1 : -1);
}

void TGrilleSalaries::BasculerNoeuds()
{
    // FTag at 0 means expanded, so the first corner click collapses everything. Icon, nodes and
    // flag change together; otherwise the corner would show the wrong action.
    if (FTag != 0) {
        SetIconeCoin(11);
        DeroulerTout(true);
        FTag = 0;
    } else {
        SetIconeCoin(12);
        DeroulerTout(false);
        FTag = 1;
    }
}

bool TGrilleSalaries::TriAutorise(int ACol) const
{
    // Leaves columns 1 to 6, 8 and 9 sortable.
    return ACol >= cMATRICULE && ACol <= cINFORMATIONS && ACol != cVOIR_BUL && ACol != cINFORMATIONS;
}

QString TGrilleSalaries::Hint(int ACol, int ARow) const
{
    if (ARow < FixedRows() || IconeCellule(ACol, ARow) < 0)
        return {};
    switch (ACol) {
    case cCALCUL_BUL:
        // A header has no state of its own: its empty cell reads as 0, which gives "En attente"
        // and suits the image 23 it takes from a waiting contract.
        switch (CelluleAffichee(*this, cBUL_ETAT, ARow).toInt()) {
        case 0:
            return u"En attente"_s;
        case 3:
            return u"En erreur"_s;
        case 4:
            return u"À vérifier"_s;
        case 5:
            return u"Validé"_s;
        default:
            return {};
        }
    case cVOIR_BUL:
        return CelluleAffichee(*this, cID, ARow).toInt() > 0 ? u"Edition d'un bulletin"_s
                                                             : u"Edition des bulletins"_s;
    case cVALID_BUL:
        return u"Validation"_s;
    case cGENER_VIR:
        return u"Virements"_s;
    case cDATE_ENTREE:
        return CelluleAffichee(*this, cETAT_CONTRAT, ARow) == u"1"_s ? u"Contrat généré"_s
                                                                     : u"Contrat non généré"_s;
    default:
        return {};
    }
}

bool TGrilleSalaries::CurseurMain(int ACol, int ARow) const
{
    if (ARow < FixedRows())
        return false;
    // The hand follows what Clic reacts to: an icon in these three columns, or a text in the
    // comments column. A new clickable cell has to be added in both places.
    if (ACol == cVOIR_BUL || ACol == cVALID_BUL || ACol == cGENER_VIR)
        return IconeCellule(ACol, ARow) >= 0;
    return ACol == cINFORMATIONS && !CelluleAffichee(*this, cINFORMATIONS, ARow).isEmpty();
}

TColor TGrilleSalaries::CouleurCellule(int ACol, int ARow) const
{
    // Tested first, so a header keeps its colour across the whole row, the viewed payslip column
    // included.
    if (CelluleAffichee(*this, cID, ARow) == u"0"_s)
        return CouleurEntete;
    if (ACol == cVOIR_BUL && CelluleAffichee(*this, cBUL_VU, ARow) == u"1"_s)
        return CouleurBulletinVu;
    return clDefault;
}

void TGrilleSalaries::DessinerSupplement(QPainter &Canvas, int ACol, int ARow, const QRect &ARect)
{
    if (ACol != cVOIR_BUL)
        return;
    // Header rows have no count, so they read as 0 and get no number; a single payslip is not
    // numbered either.
    const int nb = CelluleAffichee(*this, cNB_BUL, ARow).toInt();
    if (nb <= 1)
        return;
    // Saved and restored so that the small font and the red pen do not carry over to what is
    // painted next.
    Canvas.save();
    QFont police = Canvas.font();
    police.setPointSize(8);
    Canvas.setFont(police);
    Canvas.setPen(Qt::red);
    // Two digits start 2 pixels further left to make room for the wider number.
    const int x = ARect.left() + (nb >= 10 ? 30 : 32);
    // drawText takes the baseline, so the ascent is added to put the top of the text 10 pixels
    // below the cell's top.
    Canvas.drawText(QPoint(x, ARect.top() + 10 + Canvas.fontMetrics().ascent()), QString::number(nb));
    Canvas.restore();
}

void TGrilleSalaries::Clic(int ACol, int ARow)
{
    if (ACol == 0 && ARow == 0) {
        BasculerNoeuds();
        return;
    }
    // The image numbers are those set by Charger: 24 opens payslips from a header or a contract
    // row, while 8 and 7 act on header nodes only. Changing an image there without changing it
    // here would leave the icon without effect.
    const int icone = IconeCellule(ACol, ARow);
    const bool noeud = NoeudALaLigne(ARow) >= 0;
    if (ACol == cVOIR_BUL && icone == 24) {
        if (SurVoirBulletins)
            SurVoirBulletins(ARow);
    } else if (noeud && ACol == cGENER_VIR && icone == 8) {
        if (SurVirements)
            SurVirements(ARow);
    } else if (noeud && ACol == cVALID_BUL && icone == 7) {
        if (SurValiderEtablissement)
            SurValiderEtablissement(ARow);
    } else if (ACol == cINFORMATIONS && !CelluleAffichee(*this, cINFORMATIONS, ARow).isEmpty()) {
        OuvrirInformations(ARow);
    }
}

void TGrilleSalaries::OuvrirInformations(int ARow)
{
    // Reached from a click on the text and from the cell's button. Only the click checks that
    // there is a comment, so the button can pass an empty text on.
    if (SurInformations && LigneAffichee(ARow))
        SurInformations(Valeur(u"ID"_s, ARow), Valeur(u"INFORMATIONS"_s, ARow),
                        Valeur(u"MATRICULE"_s, ARow) + u" - "_s + Valeur(u"SALARIE"_s, ARow));
}
