/*
 * Loads the payslips of a contract or an establishment for one period, turns them into groups of
 * printable documents, and validates or files them. GenererBulletins drives the run: Charger fills
 * in-memory tables, then PreparerEditions creates the documents without their content. The lines
 * of a payslip are read just before it prints, when PreparerPages selects its row and builds the
 * line lists that the evaluators use. These lists and the current table rows are shared by all
 * documents of the run, so code that moves to another payslip has to call Positionner before it
 * reads contract, employee or establishment values.
 */
#include "documents/EditionBulletins.h"

#include "documents/EditionBulletinsInterne.h"
#include "documents/GestionBulletins.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/QELDateHeure.h"
#include "base/QELFormater.h"
#include "base/Rounding.h"
#include "base/UtilsGeneraux.h"
#include "core/ControlesDSD.h"
#include "core/ParamDossier.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/InfosVariable.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/UtilsMemTable.h"
#include "platform/report/Peripheriques.h"
#include "templates/ChampDynamique.h"
#include "templates/ImpressionMQT.h"
#include "templates/MoteurImpression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace EditionBulletinsInterne;

namespace {

bool NonNul(const QString &Texte)
{
    return Nombre(Texte) != 0;
}

QString TexteMontant(double Valeur)
{
    return Conversions::FloatToStr(Arrondi4(Valeur));
}

// Takes one line off the front of a comment: words of the first paragraph appended as " " + word
// while the line holds at most 60 characters; what is left goes back in front of the rest.
QString ExtraireLigne(QString &Texte)
{
    // "\r\n" comes first in the pattern so that the pair counts as one break and not as two.
    static const QRegularExpression saut(u"\r\n|\r|\n"_s);
    QString ligne;
    const QRegularExpressionMatch m = saut.match(Texte);
    QString paragraphe = m.hasMatch() ? Texte.left(m.capturedStart()) : Texte;
    const QString reste = m.hasMatch() ? Texte.mid(m.capturedEnd()) : QString();
    // The length is tested before a word is added, so a line may pass 60: at exactly 60 characters
    // it still takes a word of 12 and ends at 73 with the blank. Words are not cut.
    while (!paragraphe.isEmpty() && ligne.size() <= 60) {
        const int blanc = paragraphe.indexOf(u' ');
        if (blanc < 0) {
            ligne += u' ' + paragraphe;
            paragraphe.clear();
        } else {
            ligne += u' ' + paragraphe.left(blanc);
            paragraphe = paragraphe.mid(blanc + 1);
        }
    }
    // The unfinished paragraph goes back in front of the rest with a break between them, so the
    // next call resumes it without joining it to the following paragraph. An empty first paragraph
    // gives an empty line and just loses its break.
    if (m.hasMatch())
        Texte = paragraphe.isEmpty() ? reste : paragraphe + u"\r\n"_s + reste;
    else
        Texte = paragraphe;
    // The line keeps the blank put before its first word; a caller that wants none trims it.
    return ligne;
}

QString Erreur(const QString &Message)
{
    return u"Erreur lors de l'édition des bulletins : \r\n %1"_s.arg(Message);
}

} // namespace

QStringList TGestionEditionBulletin::CouperCommentaire(const QString &Texte)
{
    QStringList lignes;
    QString t = Texte;
    // Each pass removes at least a word or a line break, so the loop ends. An empty text gives an
    // empty list.
    while (!t.isEmpty())
        lignes << ExtraireLigne(t);
    return lignes;
}

// Rounds up: 35 lines at 35 per page make 1 page, 36 make 2, and 0 lines make 0 pages. ParPage
// must not be zero.
int TGestionEditionBulletin::NombreDePages(int NbLignes, int ParPage)
{
    return NbLignes / ParPage + (NbLignes % ParPage != 0 ? 1 : 0);
}

TGestionEditionBulletin::TGestionEditionBulletin(const TContexteEditionBulletin &Contexte, int IdAdresse)
    : FContexte(Contexte)
    , FIdAdresse(IdAdresse)
    , FCodeDossier(Contexte.Modeles.CodeDossier)
{
    // The reference tables of the common base are read once into maps, so that naming an item, an
    // agreement or a job category needs no query per payslip.
    TQELDataBase *commune = FContexte.BaseCommune->Base();
    FModuleInfosVariables = std::make_unique<TQelModuleInfosVariables>(commune);
    auto rub = RequeteDocuments::Ouvrir(
        commune, u"SELECT RUB_ID, RUB_B_IMPRIMER, RUB_B_IMPRIMER_GRAS FROM RUBRIQUE"_s, {});
    for (rub->First(); !rub->Eof(); rub->Next())
        FRubriques.insert(rub->Fields(0)->AsInteger(),
                          {rub->Fields(1)->AsBoolean(), rub->Fields(2)->AsBoolean()});
    auto cc = RequeteDocuments::Ouvrir(commune, u"SELECT CC_CODE, CC_MEMO_INTITULE FROM CONV_COL"_s, {});
    for (cc->First(); !cc->Eof(); cc->Next())
        FConvCol.insert(cc->Fields(0)->AsString(), cc->Fields(1)->AsString());
    auto q =
        RequeteDocuments::Ouvrir(commune, u"SELECT PC_CODE, QUAL_CODE, QUAL_LIB FROM QUALIFICATION"_s, {});
    // The key joins both codes, as in "PC|QUAL", so a lookup must build it with the same
    // separator.
    for (q->First(); !q->Eof(); q->Next())
        FQualif.insert(q->Fields(0)->AsString() + u'|' + q->Fields(1)->AsString(), q->Fields(2)->AsString());
    auto ce = RequeteDocuments::Ouvrir(commune, u"SELECT CE_CODE, CE_LIBELLE FROM CATEG_EMPLOI"_s, {});
    for (ce->First(); !ce->Eof(); ce->Next())
        FCategEmploi.insert(ce->Fields(0)->AsString(), ce->Fields(1)->AsString());
}

TGestionEditionBulletin::~TGestionEditionBulletin()
{
    // The working copies of the leaving documents' models go with the documents.
    FGroupes.clear();
    // The list holds the models kept by RetenirFichierCMT, including those saved after an edit in
    // the preview.
    for (const QString &f : std::as_const(FListeFichierCMT))
        QFile::remove(f);
}

// Copies the result into a table of its own, so that the run can search it, sort it and even edit
// it, as ValiderBulletin does, after the query is gone. The table is handed over on its first row.
std::unique_ptr<TDataSet> TGestionEditionBulletin::Ouvrir(TQELPaieDatabase *Base, const QString &Sql,
                                                          const QList<QPair<QString, QVariant>> &Valeurs)
{
    auto q = RequeteDocuments::Ouvrir(Base->Base(), Sql, Valeurs);
    auto t = std::make_unique<TDataSet>();
    t->LoadFromDataSet(q.get(), {cpStructure});
    t->First();
    return t;
}

// Reads the current row only. A missing table, an empty one, an unknown column and a null all give
// an empty text, so callers test for emptiness and not for the cause.
QString TGestionEditionBulletin::Valeur(TDataSet *Table, const QString &Champ) const
{
    if (!Table || Table->IsEmpty())
        return {};
    TField *f = Table->FindField(Champ);
    return f && !f->IsNull() ? f->AsString() : QString();
}

std::unique_ptr<TGestionEditionBulletin>
TGestionEditionBulletin::GenererBulletins(const TContexteEditionBulletin &Contexte, int IdAdresse,
                                          int IdEtablissement, const QString &Periode, int IdContrat,
                                          int TypeDeTri, bool EnvoieGED, TClassementsDifferes *Differes,
                                          const QList<qint64> &SaufContrats, bool Reclassement)
{
    // If a step raises, the object built so far is destroyed on the way out, and its destructor
    // deletes the model copies already taken. The message is then raised again under the common
    // heading.
    try {
        // A filed run tells once which values its documents lack.
        const TReleveValeursManquantes releve;
        auto g = std::make_unique<TGestionEditionBulletin>(Contexte, IdAdresse);
        // These settings must be in place before the two calls below: Charger reads the excluded
        // contracts, and PreparerEditions the filing and refiling flags.
        g->FEnvoieGED = EnvoieGED;
        g->FDifferes = Differes;
        g->FSaufContrats = SaufContrats;
        g->FReclassement = Reclassement;
        g->Charger(IdEtablissement, Periode, IdContrat);
        g->PreparerEditions(TypeDeTri);
        if (EnvoieGED) {
            const QString dossier = DossierExportPDF();
            // The inner call prints the files first, and their list is then passed to the filing
            // together with the same folder.
            g->ExporterEtClasserGED(g->ImprimerPDFBulletins(dossier), dossier);
        }
        return g;
    } catch (const Exception &e) {
        throw Exception(Erreur(e.Message()));
    }
}

// Fills the tables of the run. The establishment, contract and employee rows come first, then the
// period's payslips, since Positionner needs all of these to place itself.
void TGestionEditionBulletin::Charger(int IdEtablissement, const QString &Periode, int IdContrat)
{
    TQELPaieDatabase *base = FContexte.Modeles.BaseDossier;
    // The selected contracts: the chain of the contract asked, or the establishment's; the ids come
    // from the base as numbers, the establishment is bound.
    QString filtre;
    QList<QPair<QString, QVariant>> valeurs{{u"ETAB"_s, IdEtablissement}};
    QString sansContrat;
    if (IdContrat != 0) {
        QStringList ids;
        // A contract is loaded with the others of its chain. The ids are turned back into numbers
        // before they enter the statement's text.
        for (const QString &id : TGestionDSD::RecupererChaineContrats(FCodeDossier, IdContrat))
            ids << QString::number(id.toLongLong());
        // An empty chain falls back on the contract itself, because "CTT_ID in ()" would not be a
        // valid statement.
        if (ids.isEmpty())
            ids << QString::number(IdContrat);
        filtre = u"(CTT_ID in (%1))"_s.arg(ids.join(u','));
        sansContrat = u"Le contrat \"%1\" n'existe pas!"_s.arg(IdContrat);
    } else {
        filtre = u"(ETAB_ID = :ETAB)"_s;
        if (!FSaufContrats.isEmpty()) {
            QStringList sauf;
            for (const qint64 id : std::as_const(FSaufContrats))
                sauf << QString::number(id);
            filtre = u"(ETAB_ID = :ETAB and CTT_ID not in (%1))"_s.arg(sauf.join(u','));
        }
        sansContrat = u"L'établissement \"%1\" ne contient aucun contrat"_s.arg(IdEtablissement);
    }
    // The contract filter has no :ETAB parameter, so nothing is bound for it; the establishment
    // filter has one.
    const QList<QPair<QString, QVariant>> valeursFiltre =
        IdContrat != 0 ? QList<QPair<QString, QVariant>>{} : valeurs;

    // Just the requested establishment is loaded, so Positionner raises for a contract of the
    // chain that belongs to another one.
    FKbmMemTableEtab = Ouvrir(base, u"SELECT * FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB"_s, valeurs);
    if (FKbmMemTableEtab->IsEmpty())
        throw Exception(u"Etablissement %1 introuvable dans le dossier."_s.arg(IdEtablissement));
    FKbmMemTableContrat = Ouvrir(base, u"SELECT * FROM CONTRAT WHERE "_s + filtre, valeursFiltre);
    if (FKbmMemTableContrat->IsEmpty())
        throw Exception(sansContrat);
    // The seniority type is tested in the join and not in the "where", so employees without such a
    // date are kept, with ANC_DATE null.
    FKbmMemTableSalarie =
        Ouvrir(base,
               u"select S.*, ANC_DATE from SALARIE as S left join ANCIENNETE as A on S.SAL_ID = A.SAL_ID and "
               "ANC_TYPE = '07' where (S.SAL_ID in (select SAL_ID from CONTRAT where %1))"_s.arg(filtre),
               valeursFiltre);

    const int annee = Periode.left(4).toInt();
    const int mois = Periode.mid(4, 2).toInt();
    // Six characters with a month from 1 to 12 are required, so "202413" and "20241" are refused
    // before any date is built from them.
    if (Periode.size() != 6 || annee <= 0 || mois < 1 || mois > 12)
        throw Exception(u"Période \"%1\" invalide"_s.arg(Periode));
    FPeriode = Periode;
    FDateDebutPeriode = Periode + u"01"_s;
    // Padded to two digits. Period "202402" gives the bounds "20240201" and "20240229", and the
    // filing form "02/2024".
    FDateFinPeriode = Periode + u"%1"_s.arg(QELDateHeure::NbJoursMois(mois, annee), 2, 10, QLatin1Char('0'));
    FPeriodeGED = u"%1/%2"_s.arg(mois, 2, 10, QLatin1Char('0')).arg(annee);

    QList<QPair<QString, QVariant>> avecPeriode = valeursFiltre;
    // Covers the whole period and not just the selected contracts. The two dates are reduced to 1
    // or 0. Positionner requires a row here for the contract of each payslip.
    FKbmMemTableDSB =
        Ouvrir(base,
               u"select CTT_ID, if(DSB_DATE_BUL_VALIDATION <> '', 1, 0) as VALID, if(DSB_DATE_BUL_DIFFUSION "
               "<> '', 1, 0) as EST_DIFFUSE from DONNEES_SUPERVISEUR_BULLETIN where not isnull(BUL_ID) and "
               "DSB_PERIODE = :PERIODE"_s,
               {{u"PERIODE"_s, Periode}});
    // A prefix for LIKE: "202402%" matches each stored date of that month.
    avecPeriode << qMakePair(u"DEBUT"_s, QVariant(Periode + u'%'));
    FKbmMemTablePiedBul =
        Ouvrir(base,
               u"SELECT * FROM PIED_BULLETIN WHERE (PB_DATE_PERIODE like :DEBUT) AND (CTT_ID "
               "IN (SELECT CTT_ID FROM CONTRAT WHERE %1))"_s.arg(filtre),
               avecPeriode);
    // The run's sort keeps the read order between ties (one employee's two contracts ending the same
    // day): read by payslip number last, they come in the order they were made whatever plan the server
    // picks for the join.
    FKbmMemTableBulletin = Ouvrir(
        base,
        u"SELECT BULLETIN.*, SAL_MATRICULE FROM BULLETIN INNER JOIN CONTRAT ON CONTRAT.CTT_ID = "
        "BULLETIN.CTT_ID INNER JOIN SALARIE ON SALARIE.SAL_ID = CONTRAT.SAL_ID WHERE (bul_date_deb like "
        ":DEBUT) AND (CONTRAT.CTT_ID IN (SELECT CONTRAT.CTT_ID FROM CONTRAT WHERE %1)) ORDER BY "
        "IF(BUL_PERIODE_REGUL = '' OR BUL_PERIODE_REGUL IS NULL,1,0), BUL_PERIODE_REGUL ASC, "
        "BULLETIN.BUL_ID"_s.arg(filtre),
        avecPeriode);
    FKbmMemTableBulletin->AddIndex(u"PRIMARY"_s, u"BUL_ID"_s, {ixPrimary, ixUnique});
    FKbmMemTableBulletin->SetIndexName(u"PRIMARY"_s);
    FKbmMemTableBulletin->First();
    // Checks the first payslip at once. When the period has no payslip, contract 0 is looked for,
    // and the run stops with the contract message if there is none.
    Positionner();
    // The contract chains' dates and the period's events of every payslip, in one statement each.
    auto contrats = RequeteDocuments::Ouvrir(
        base->Base(),
        u"SELECT CTT_ID, SAL_ID, CTT_I_ACT_PREC, CTT_DATE_ENTREE, CTT_DATE_SORTIE FROM CONTRAT WHERE SAL_ID "
        u"IN "
        "(SELECT SAL_ID FROM CONTRAT WHERE %1) ORDER BY SAL_ID, CTT_DATE_ENTREE DESC"_s.arg(filtre),
        valeursFiltre);
    // Holds all contracts of the employees concerned, not only the selected ones, so that a chain
    // can be followed back. Within an employee the latest entry comes first.
    for (contrats->First(); !contrats->Eof(); contrats->Next()) {
        const qint64 ctt = contrats->Fields(0)->AsLargeInt(), sal = contrats->Fields(1)->AsLargeInt();
        FContratsSalarie[sal] << TGestionDSD::TLienContrat{ctt, contrats->Fields(2)->AsLargeInt()};
        FSalarieContrat.insert(ctt, sal);
        FDatesContrat.insert(ctt, {contrats->Fields(3)->AsString(), contrats->Fields(4)->AsString()});
    }
    QList<QPair<QString, QVariant>> avecDates = valeursFiltre;
    avecDates << qMakePair(u"DEBUT"_s, QVariant(FDateDebutPeriode))
              << qMakePair(u"FIN"_s, QVariant(FDateFinPeriode));
    auto evenements = RequeteDocuments::Ouvrir(
        base->Base(),
        u"SELECT CTT_ID, ET_CODE, EVTS_DATE_FIN FROM EVENEMENTS WHERE CTT_ID IN (SELECT CTT_ID FROM CONTRAT "
        "WHERE %1) AND EVTS_DATE_FIN >= :DEBUT AND EVTS_DATE_FIN <= :FIN ORDER BY CTT_ID, EVTS_DATE_FIN "
        "DESC"_s.arg(filtre),
        avecDates);
    // Events are kept in reading order, latest end date first. CourrierReprise relies on this, as
    // it stops at the first event that calls for a letter.
    for (evenements->First(); !evenements->Eof(); evenements->Next())
        FEvenements[evenements->Fields(0)->AsLargeInt()]
            << TEvenementContrat{evenements->Fields(1)->AsString(), evenements->Fields(2)->AsString()};
    FKbmMemTableAnciennete = Ouvrir(base,
                                    u"SELECT ANC_ID, SAL_ID, ANC_TYPE, ANC_DATE FROM ANCIENNETE WHERE SAL_ID "
                                    u"IN (SELECT SAL_ID FROM CONTRAT "
                                    "WHERE %1)"_s.arg(filtre),
                                    valeursFiltre);
    const QString salId =
        RequeteDocuments::Lire(base->Base(), u"SELECT SAL_ID FROM SALARIE WHERE SAL_MATRICULE = :MAT"_s,
                               {{u"MAT"_s, Valeur(FKbmMemTableBulletin.get(), u"SAL_MATRICULE"_s)}});
    if (!salId.isEmpty() && !FKbmMemTableSalarie->Locate(u"SAL_ID"_s, salId.toLongLong()))
        throw Exception(u"Impossible de trouver le salarié "_s + salId);
    // The Locate just above may have moved the employee table, so the rows are lined up again on
    // the current payslip.
    Positionner();
}

// The contract, its state, its establishment and its employee of the current payslip row.
void TGestionEditionBulletin::Positionner()
{
    // An empty payslip table stands for contract 0, so that the lookup fails with a message
    // instead of reading a row that does not exist.
    const qint64 ctt =
        FKbmMemTableBulletin->IsEmpty() ? 0 : FKbmMemTableBulletin->FieldByName(u"CTT_ID"_s)->AsLargeInt();
    // The contract comes first because its row gives the establishment and employee ids of the two
    // lookups that follow. The state row is required as well.
    if (!FKbmMemTableContrat->Locate(u"CTT_ID"_s, ctt) || !FKbmMemTableDSB->Locate(u"CTT_ID"_s, ctt))
        throw Exception(u"Impossible de trouver le contrat (ID: %1)"_s.arg(ctt));
    const QString etab = Valeur(FKbmMemTableContrat.get(), u"ETAB_ID"_s);
    if (!FKbmMemTableEtab->Locate(u"ETAB_ID"_s, etab.toLongLong()))
        throw Exception(u"Impossible de trouver l'établissement \"%1\""_s.arg(etab));
    const qint64 sal = FKbmMemTableContrat->FieldByName(u"SAL_ID"_s)->AsLargeInt();
    if (!FKbmMemTableSalarie->Locate(u"SAL_ID"_s, sal))
        throw Exception(u"Impossible de trouver le salarié (ID: %1)"_s.arg(sal));
}

// The dossier's setting wins, and the firm's is asked when the dossier has none. In
// PreparerEditions 0 makes the simplified payslip, 1 the detailed one and 2 both; a blank or
// non-numeric setting becomes 0.
int TGestionEditionBulletin::LireTypeEdition()
{
    QString type = TParamDossier(FContexte.Modeles.BaseDossier).TypeEditionBulletin();
    if (type.isEmpty() && FContexte.Modeles.BaseSuperviseur)
        type = TParamCabinet(FContexte.Modeles.BaseSuperviseur).TypeEditionBulletin();
    return type.trimmed().toInt();
}

// Creates the groups and their documents from the loaded payslips. Each pass of the loop works on
// the current payslip row, so nothing called inside may move that table.
void TGestionEditionBulletin::PreparerEditions(int TypeDeTri)
{
    FListeBulletins.clear();
    FCriteresGED = TListeCriteresBulletin();
    FCourriersReprise.clear();
    FNonProduits.clear();
    FTypeEdition = LireTypeEdition();
    TDataSet *bul = FKbmMemTableBulletin.get();
    bul->SortOn(TypeDeTri != 0 ? u"BUL_NOM_PRENOM_SAL;BUL_DATE_FIN"_s : u"SAL_MATRICULE;BUL_DATE_FIN"_s);
    // Counts how often a group name came up, so that a second payslip with the same name gets "_2"
    // at its end.
    QMap<QString, int> cles;
    // The dossier's and the cabinet's template settings, the same for every payslip of the run; when they
    // cannot be read, each payslip is left out with the reason, as when it read them itself.
    GestionMQTBulletin::TNomsModeles modeles;
    QString erreurModeles;
    try {
        modeles.Dossier = GestionMQTBulletin::GetMQTDossier(FContexte.Modeles);
        modeles.Cabinet = GestionMQTBulletin::GetMQTCabinet(FContexte.Modeles);
    } catch (const Exception &e) {
        erreurModeles = e.Message();
    }
    // A new group opens when the contract changes from one row to the next, which relies on the
    // sort keeping a contract's payslips together. The initial -1 matches no contract.
    qint64 contratPrecedent = -1;
    TGroupeBulletin *groupe = nullptr;
    for (bul->First(); !bul->Eof(); bul->Next()) {
        // Must come before the values are read: the state, employee and establishment rows below
        // are those of this payslip's contract.
        Positionner();
        const int bulId = bul->FieldByName(u"BUL_ID"_s)->AsInteger();
        const qint64 ctt = bul->FieldByName(u"CTT_ID"_s)->AsLargeInt();
        // A payslip already distributed is not filed again, unless its documents are filed anew.
        if (FEnvoieGED && !FReclassement && Valeur(FKbmMemTableDSB.get(), u"EST_DIFFUSE"_s) == u"1"_s)
            continue;
        TDataSet *sal = FKbmMemTableSalarie.get();
        const QString nom = NomSalarie();
        const QString debut = Valeur(bul, u"BUL_DATE_DEB"_s);
        QString fin = Valeur(bul, u"BUL_DATE_FIN"_s);
        // A payslip ending within the period is named up to the month's last day: for period
        // "202403" an end on "20240315" appears as 31032024 in the name. The other payslips, such
        // as regularisations, keep their own end date.
        if (fin.left(6) == FPeriode)
            fin = FDateFinPeriode;
        // Turns "20240315" into "15032024".
        const auto jjmmaaaa = [](const QString &d) { return d.mid(6, 2) + d.mid(4, 2) + d.left(4); };
        QString cle = u"%1 - %2 - %3 %4 (%5-%6)"_s.arg(
            Valeur(FKbmMemTableEtab.get(), u"ETAB_MATRICULE"_s), Valeur(sal, u"SAL_MATRICULE"_s), nom,
            Valeur(sal, u"SAL_PRENOM"_s), jjmmaaaa(debut), jjmmaaaa(fin));
        const int n = ++cles[cle];
        if (n > 1)
            cle += u"_%1"_s.arg(n);

        // A payslip without template is left out with its reason; the others are made.
        QString fichier;
        try {
            // The settings error is raised again inside the loop so that it follows the same path
            // as a template missing for one payslip.
            if (!erreurModeles.isEmpty())
                throw Exception(erreurModeles);
            // The payslip's, contract's and establishment's names from the rows the run read.
            modeles.Bulletin = Valeur(bul, u"BUL_MODELE"_s);
            modeles.Contrat = Valeur(FKbmMemTableContrat.get(), u"CTT_MODELE_BULLETIN"_s);
            modeles.Etablissement = Valeur(FKbmMemTableEtab.get(), u"ETAB_MODELE_BULLETIN"_s);
            fichier = GestionMQTBulletin::FichierMQT(FContexte.Modeles, modeles);
        } catch (const Exception &e) {
            FNonProduits << TBulletinNonProduit{bulId, nom + u' ' + Valeur(sal, u"SAL_PRENOM"_s),
                                                e.Message()};
            // Leaves before the group is created, so this payslip opens none and gets no leaving
            // document or letter either.
            continue;
        }
        FFichierMQT = fichier;
        if (ctt != contratPrecedent || !groupe) {
            // The name comes from the payslip that opens the group; those that join it later leave
            // it unchanged.
            FGroupes.push_back(std::make_unique<TGroupeBulletin>(cle, int(ctt)));
            groupe = FGroupes.back().get();
            contratPrecedent = ctt;
        }
        QString titreClarifie = u"Bulletin clarifié"_s;
        QString titreDetaille = u"Bulletin détaillé"_s;
        const QString regul = Valeur(bul, u"BUL_PERIODE_REGUL"_s);
        if (!regul.isEmpty()) {
            // A regularised period "202401" is shown as 01/2024 in the titles.
            const int m = regul.mid(4, 2).toInt();
            const int a = regul.left(4).toInt();
            titreClarifie =
                u"Bulletin de régularisation du %1/%2 clarifié"_s.arg(m, 2, 10, QLatin1Char('0')).arg(a);
            titreDetaille =
                u"Bulletin de régularisation du %1/%2 détaillé"_s.arg(m, 2, 10, QLatin1Char('0')).arg(a);
        }
        const auto ajouter = [&](const QString &Titre, bool Clarifie) {
            TEditionBulletin *e = groupe->Ajouter(Titre, fichier, bulId, Clarifie, FPeriode.left(6));
            // The page table starts empty. PreparerPages fills it before each print, since the
            // number of pages depends on lines that are not read yet.
            auto pages = std::make_unique<TDataSet>();
            pages->FieldDefs().Add(u"TB_CODE"_s, ftInteger);
            pages->Open();
            pages->AddIndex(u"PRIMARY"_s, u"TB_CODE"_s, {ixPrimary, ixUnique});
            pages->SetIndexName(u"PRIMARY"_s);
            e->SetDonnees(std::move(pages));
            e->CheminImages = FContexte.RepBmp;
            if (Clarifie)
                e->SurEvaluerDynas = [this](TCChampDynamique *c) { EvaluerClarifie(c); };
            else
                e->SurEvaluerDynas = [this](TCChampDynamique *c) { EvaluerDetaille(c); };
            // The evaluators read members shared by the whole run, so the payslip's lines have to
            // be loaded again before each print, or the document would show those of the payslip
            // printed before it.
            e->SurAvantImprimer = [this](TEditionDocContrat *d) {
                PreparerPages(static_cast<TEditionBulletin *>(d));
            };
            // One entry per document: a payslip made in both forms is listed twice, a repeat that
            // LireLignes skips when it looks ahead.
            FListeBulletins << bulId;
        };
        if (FTypeEdition == 0 || FTypeEdition == 2)
            ajouter(titreClarifie, true);
        if (FTypeEdition == 1 || FTypeEdition == 2)
            ajouter(titreDetaille, false);
        // Called after the payslips were added, so that the leaving documents and the letter
        // follow them in the group.
        PreparerDocumentsSortie(groupe);
        if (FEnvoieGED) {
            // Same conditions and same order as the documents above, because criteria i must
            // describe payslip document i of the run.
            if (FTypeEdition == 0 || FTypeEdition == 2)
                AjouterCriteres(true);
            if (FTypeEdition == 1 || FTypeEdition == 2)
                AjouterCriteres(false);
        }
    }
    // Back to the index on the payslip number; the display sort was needed for this loop only.
    bul->SetIndexName(u"PRIMARY"_s);
}

QString TGestionEditionBulletin::ListeRubriquesFamille(const QString &Famille)
{
    QString liste = FModuleInfosVariables->ListeRubriquesFamilles(Famille, QString(), false);
    QStringList ids;
    for (const QString &r : liste.split(u';', Qt::SkipEmptyParts))
        ids << QString::number(r.trimmed().toInt());
    // An empty family gives "0", as the result goes into an "IN (...)" that cannot be empty.
    return ids.isEmpty() ? u"0"_s : ids.join(u',');
}

// Takes the lines from the window already read when they are there, and reads a new window
// otherwise. LireLignes makes no entry for a payslip without lines, so a second failed search
// means that there is nothing to print.
void TGestionEditionBulletin::ChargerLignes(int BulId)
{
    auto lues = FLignesLues.find(BulId);
    if (lues == FLignesLues.end()) {
        LireLignes(BulId);
        lues = FLignesLues.find(BulId);
    }
    if (lues == FLignesLues.end())
        throw Exception(
            u"Impossible d'éditer un bulletin qui ne contient aucune ligne (ID : %1)."_s.arg(BulId));
    LignesBulletin = lues->second;
}

void TGestionEditionBulletin::LireLignes(int BulId)
{
    // The base-salary items are the same for the whole run, so they are asked for once.
    if (FRubriquesSalaireBase.isEmpty())
        FRubriquesSalaireBase = ListeRubriquesFamille(u"REMUNERATION=SALAIRE_DE_BASE"_s);
    // The payslip's lines and those of the run's next payslips, printed after it, in one statement: a
    // statement a payslip cost thousands of them for a run. A window rather than the whole run, so that
    // previewing one payslip reads little more than its own lines.
    constexpr int Fenetre = 100;
    QStringList ids{QString::number(BulId)};
    QSet<int> pris{BulId};
    // Starts after the payslip's first entry in the list. With entries 5, 5, 8, 8, 9 and payslip
    // 5, the ids become 5, 8, 9. A payslip absent from the list gives index -1, so i starts at 0
    // and the loop is not entered: only its own lines are read.
    for (qsizetype i = FListeBulletins.indexOf(BulId) + 1; i > 0 && i < FListeBulletins.size(); ++i) {
        // The limit of 100 includes the payslip asked for.
        if (ids.size() == Fenetre)
            break;
        const int suivant = FListeBulletins.at(i);
        if (!pris.contains(suivant)) {
            pris.insert(suivant);
            ids << QString::number(suivant);
        }
    }
    // Within a payslip the base-salary items come first and the others follow by item number. The
    // positions of the columns matter, because the loop below reads them by number and BUL_ID is
    // column 14.
    const QString sql =
        u"SELECT RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, "
        "LB_R_MT_7, LB_MEMO_EXPL, LB_MEMO_LIB, LB_R_MT_9, LB_R_MT_8, LB_R_MT_10, BUL_ID FROM LIGNE_BULLETIN "
        "WHERE BUL_ID IN (%1) ORDER BY BUL_ID, (LIGNE_BULLETIN.RUB_ID IN (%2)) DESC, LIGNE_BULLETIN.RUB_ID, "
        "LB_ID"_s.arg(ids.join(u','), FRubriquesSalaireBase);
    auto q = RequeteDocuments::Ouvrir(FContexte.Modeles.BaseDossier->Base(), sql, {});
    // The former window is forgotten, so going back to an earlier payslip in the preview reads it
    // again.
    FLignesLues.clear();
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneBulletin &l = FLignesLues[q->Fields(14)->AsInteger()].emplace_back();
        l.Rubrique = q->Fields(0)->AsInteger();
        l.Libelle = q->Fields(1)->AsString();
        l.Explication = q->Fields(9)->AsString();
        l.Commentaire = q->Fields(10)->AsString();
        // The column number serves three times: as the field read, as the index in Montants and as
        // the bit in Nuls. A null in column 3 sets bit 3, which is the value 8.
        for (int c : ColonnesMontants) {
            TField *f = q->Fields(c);
            if (f->IsNull())
                l.Nuls |= std::uint16_t(1u << c);
            else
                l.Montants[c] = Conversions::RelireFloat(f->AsFloat());
        }
    }
}

void TGestionEditionBulletin::ChargerLignesClarifiees(int BulId)
{
    const QString sql =
        u"SELECT RUB_ID, LB_LIBELLE, SUM(LB_R_MT_1), LB_R_MT_2, SUM(LB_R_MT_3), SUM(LB_R_MT_4), LB_R_MT_5, "
        "SUM(LB_R_MT_6), LB_R_MT_7, LB_MEMO_EXPL, LB_MEMO_LIB, LB_R_MT_9, LB_I_CODE_CLARIFIE FROM (SELECT "
        "RUB_ID, LB_LIBELLE, LB_R_MT_1, SUM(LB_R_MT_2) as LB_R_MT_2, SUM(LB_R_MT_3) as LB_R_MT_3, LB_R_MT_4, "
        "SUM(LB_R_MT_5) as LB_R_MT_5, SUM(LB_R_MT_6) as LB_R_MT_6, LB_R_MT_7, LB_MEMO_EXPL, LB_MEMO_LIB, "
        "LB_R_MT_9, LB_I_CODE_CLARIFIE FROM LIGNE_BULLETIN WHERE (BUL_ID = :BUL) AND (LB_I_CODE_CLARIFIE <> "
        "0) "
        "GROUP BY CASE WHEN (LB_I_CODE_CLARIFIE NOT IN (1, 30, 327, 310))THEN LB_I_CODE_CLARIFIE ELSE RUB_ID "
        "END, LB_R_MT_1 ORDER BY LB_I_CODE_CLARIFIE, RUB_ID) as lb GROUP BY CASE WHEN (LB_I_CODE_CLARIFIE "
        "NOT "
        "IN (1, 30, 327, 310)) THEN LB_I_CODE_CLARIFIE ELSE RUB_ID END, LB_R_MT_2, LB_R_MT_5 ORDER BY "
        "LB_I_CODE_CLARIFIE, RUB_ID;"_s;
    auto q = RequeteDocuments::Ouvrir(FContexte.Modeles.BaseDossier->Base(), sql, {{u"BUL"_s, BulId}});
    // Also reached when the payslip has lines but each carries the simplified code 0, since the
    // statement leaves those out.
    if (q->IsEmpty())
        throw Exception(
            u"Impossible d'éditer un bulletin qui ne contient aucune ligne (ID : %1)."_s.arg(BulId));
    LignesBulletinClarifie.ToutSupprimer();
    TransfererDataSetMem(q.get(), LignesBulletinClarifie);
}

// Reworks the simplified rows in place: signs, repeated labels, merged contributions, section
// headings and comment lines. Rows are lists of 13 texts in the order of the query: 1 is the
// label, 2 to 8 are the amounts LB_R_MT_1 to LB_R_MT_7, 10 is the comment and 12 the simplified
// code.
void TGestionEditionBulletin::PreparerLignesClarifiees()
{
    TListeEnregistrement &l = LignesBulletinClarifie;
    // Matches no code, so the first row is not taken for a repeat.
    QString precedente = u"-1"_s;
    QSet<QString> entetes;
    // Last category or heading met; comment rows take its index so that they belong to the same
    // section.
    const TCategorie *derniere = nullptr;
    const auto ligneVide = [](const QString &Libelle, int Index) {
        QStringList r(13);
        r[1] = Libelle;
        for (int c : {2, 3, 4, 6, 7})
            r[c] = u"0"_s;
        r[12] = QString::number(Index);
        return r;
    };
    // Adds a row at the end, moves the following ones down by one and writes the new row in the
    // gap. A pointer to a row taken before the call no longer designates the same row afterwards.
    const auto inserer = [&l](int Position, const QStringList &Ligne) {
        l.Ajouter();
        for (int k = l.Count() - 1; k > Position; --k)
            l.LElements(k) = l.LElements(k - 1);
        l.LElements(Position) = Ligne;
    };
    // Every row is prepared, the last one included.
    int i = 0;
    // The count is read again on each pass because the body inserts and removes rows.
    while (i < l.Count()) {
        QStringList *r = &l.LElements(i);
        const TCategorie *cat = CategorieParIndex(r->value(12));
        if (cat) {
            derniere = cat;
            const QString code = QString::fromUtf16(cat->Code);
            // The allowances of contributions keep the sign the payroll gives them: an employer's
            // amount taken off (negative, as the payslip's total of contributions adds it), which the
            // detailed payslip prints as such too. Turned, a reduction would print as one more
            // contribution, and the simplified payslip's rows would no longer add up to its total.
            if (code == u"CSG_NON_IMP"_s || code == u"CSG_IMP"_s || code == u"CSG_SUR_REVENU_NON_IMP"_s) {
                (*r)[4] = TexteMontant(-Nombre(r->at(4)));
                (*r)[7] = TexteMontant(-Nombre(r->at(7)));
            } else if (code == u"TICKETS_RESTO"_s) {
                (*r)[4] = TexteMontant(-Nombre(r->at(4)));
            }
            // Compares with the row handled just before, so repeats are recognised only when they
            // follow each other; the query sorts by code for that.
            const bool memeCategorie = r->at(12) == precedente;
            if (memeCategorie && code != u"SALAIRE_DE_BASE"_s && code != u"BRUT"_s &&
                code != u"BAS_BULLETIN"_s && code != u"AUTRES_LIGNES"_s)
                (*r)[1] = u"###"_s;
            // Folds the row into the one above: with 10 above and 5 here, the upper row keeps 15
            // in column 7 and zeros in columns 2 to 6.
            if (memeCategorie && code == u"AUTRES_CONTRIB"_s && i > 0) {
                QStringList &p = l.LElements(i - 1);
                for (int c = 2; c <= 6; ++c)
                    p[c] = u"0"_s;
                p[7] = TexteMontant(Nombre(p.at(7)) + Nombre(r->at(7)));
                l.Supprimer(i);
                // The index stays where it is, since the removal brought the next row to this
                // position.
                continue;
            }
            // Item 2000 shows no first amount, a rule ConstruireLignesDetail also applies to the
            // detailed payslip.
            if (code == u"BRUT"_s && r->at(0) == u"2000"_s)
                (*r)[2] = u"0"_s;
            // A section heading is inserted above the first row of the section whose column 2 is
            // not zero. The set of headings already placed keeps each to one occurrence.
            if (NonNul(r->at(2))) {
                QString entete;
                if (code == u"SECURITE_SOCIALE"_s)
                    entete = u"SANTE"_s;
                else if (QStringList{u"SS_PLAF"_s, u"SS_DEPLAF"_s, u"COMP_CET"_s, u"COMP_T1"_s, u"COMP_GMP"_s,
                                     u"COMP_T2"_s, u"COMP_TC"_s, u"SUPPLEMENTAIRE"_s}
                             .contains(code))
                    entete = u"RETRAITE"_s;
                else if (code == u"CHOMAGE"_s)
                    entete = u"ASSU_CHOM"_s;
                else if (code == u"AUTRES_LIGNES"_s)
                    entete = u"AUTRES"_s;
                if (!entete.isEmpty() && !entetes.contains(entete)) {
                    entetes.insert(entete);
                    if (const TCategorie *e = CategorieParCode(entete)) {
                        derniere = e;
                        inserer(i, ligneVide(QString::fromUtf16(e->Libelle), e->Index));
                        // The heading took this row's place, so the index follows the row down and
                        // the pointer is taken again; the code after it still works on the
                        // original row.
                        ++i;
                        r = &l.LElements(i);
                    }
                }
            }
        }
        // Taken from the code and not from the label, which may have become "###".
        precedente = r->value(12);
        const QString commentaire = r->value(10);
        if (!commentaire.isEmpty()) {
            static const QRegularExpression saut(u"\r\n|\r|\n"_s);
            const int index = derniere ? derniere->Index : r->value(12).toInt();
            for (const QString &ligne : commentaire.split(saut)) {
                // Lines go in one after the other below the row, and the index ends on the last of
                // them. The final increment then steps past it, so comment rows are not handled as
                // items themselves.
                inserer(i + 1, ligneVide(u"   "_s + ligne, index));
                ++i;
            }
        }
        ++i;
    }
}

// An item the common table does not know is printable and not bold. GrasRub is written in each
// case, whatever the result.
bool TGestionEditionBulletin::RubriqueImprimable(int Rubrique, bool &GrasRub) const
{
    const auto it = FRubriques.constFind(Rubrique);
    GrasRub = it != FRubriques.constEnd() && it->second;
    return it == FRubriques.constEnd() || it->first;
}

// Fills two parallel lists, the row keys and the row entries, which must grow together. An item
// gives the key "1500" and its comment lines "+0_1500", "+1_1500". The tests below build on each
// other, so their order counts: amounts first, then the "#" labels, then the settings that can
// hide an item.
void TGestionEditionBulletin::ConstruireLignesDetail()
{
    LignesBulletinDetail.clear();
    FEntreesDetail.clear();
    // Hidden only by an explicit "0"; a contract with no value here shows the tax.
    const bool taxeVisible = Valeur(FKbmMemTableContrat.get(), u"CTT_B_TAXE_SAL_VISIBLE_BUL"_s) != u"0"_s;
    for (TLigneBulletin &l : LignesBulletin) {
        const int r = l.Rubrique;
        // Indexes are the query's columns, so 2 to 7 stand for LB_R_MT_1 to LB_R_MT_6.
        const auto a = [&](int k) { return l.Montants[k] != 0; };
        // Items 2000 to 4999 ignore columns 3 and 6, so one that has nothing but LB_R_MT_2 stays
        // hidden. Item 9040 and those from 9950 up match no branch and are not shown as rows.
        bool affiche = false;
        if (r < 2000 || (r >= 5000 && r < 9950 && r != 9040))
            affiche = a(2) || a(3) || a(4) || a(5) || a(6) || a(7);
        else if (r <= 4999)
            affiche = a(2) || a(4) || a(5) || a(7);
        // This item also needs a value in LB_R_MT_2, whatever its other amounts.
        if (r == 5105)
            affiche = affiche && a(3);
        if (r == 2000) {
            // Cleared after the display test, so that this amount can still make the row appear.
            // The null bit is dropped too, so the cell counts as zero and not as missing.
            l.Montants[2] = 0;
            l.Nuls &= std::uint16_t(~(1u << 2));
        }
        // A label starting with "#" shows the row even without amounts, outside items 2001 to
        // 5999; the settings tested next can still hide it.
        if ((r <= 2000 || r >= 6000) && r < 9950 && r != 9040 && l.Libelle.startsWith(u'#'))
            affiche = true;
        if (affiche && FRubriques.contains(r)) {
            bool gras = false;
            affiche = RubriqueImprimable(r, gras);
            // These four items also depend on the contract's own setting.
            if (r >= 4982 && r <= 4985)
                affiche = affiche && taxeVisible;
        }
        if (r == 7030)
            affiche = false;
        if (!affiche)
            continue;
        // The item's rows show its first line, as a key names the item.
        const int premiere = Ligne(r);
        bool gras = false;
        RubriqueImprimable(r, gras);
        LignesBulletinDetail << QString::number(r);
        // The second value is the number of the comment line, and -1 marks the item's own row.
        FEntreesDetail.push_back({premiere, -1, gras});
        QString reste = l.Commentaire;
        // A label of one blank is replaced by the first line of the comment. With the comment
        // "Prime", a break and "Mars", the label becomes "+Prime" and "Mars" is left as the only
        // comment row.
        if (l.Libelle == u" "_s && !reste.isEmpty()) {
            l.Libelle = u'+' + ExtraireLigne(reste).trimmed();
            l.Commentaire = reste;
        }
        const QStringList suite = CouperCommentaire(reste);
        for (int k = 0; k < suite.size(); ++k) {
            LignesBulletinDetail << u"+%1_%2"_s.arg(k).arg(r);
            FEntreesDetail.push_back({premiere, k, false});
        }
    }
}

// Brings the shared state to this document before it prints. The payslip row is found first, then
// Positionner aligns the other tables, and the line lists are built last, since
// ConstruireLignesDetail reads the contract row.
void TGestionEditionBulletin::PreparerPages(TEditionBulletin *Edition)
{
    // Clears what the printing of an earlier document may have left in these members.
    FLigneCplt = -1;
    FTaillesOrigine.clear();
    FNombreMaxLigneParPage = 35;
    if (!FKbmMemTableBulletin->Locate(u"BUL_ID"_s, Edition->BulId()))
        throw Exception(u"Bulletin %1 inexistant !\""_s.arg(Edition->BulId()));
    Positionner();
    ChargerLignes(Edition->BulId());
    int pages = 0;
    if (Edition->Clarifie()) {
        ChargerLignesClarifiees(Edition->BulId());
        PreparerLignesClarifiees();
        // The detail rows are built for the simplified payslip as well, but its pages are counted
        // on the simplified rows.
        ConstruireLignesDetail();
        pages = NombreDePages(LignesBulletinClarifie.Count(), FNombreMaxLigneParPage);
    } else {
        ConstruireLignesDetail();
        pages = NombreDePages(int(LignesBulletinDetail.size()), FNombreMaxLigneParPage);
    }
    FNombreDePagesParBulletin = pages;
    TDataSet *t = Edition->Donnees();
    // Emptied before it is filled, because a document shown and then exported comes through here
    // twice. The template prints once per row: 40 lines at 35 per page give rows 1 and 2.
    t->Close();
    t->Open();
    t->EmptyTable();
    for (int p = 1; p <= pages; ++p) {
        t->Append();
        t->FieldByName(u"TB_CODE"_s)->SetValue(p);
        t->Post();
    }
    t->First();
}

QString TGestionEditionBulletin::ImprimerUnPDF(const QString &Chemin)
{
    return EditionsPDF::ImprimerUnPDF(FGroupes, Chemin);
}

QList<TFichierPDFBulletin> TGestionEditionBulletin::ImprimerPDFBulletins(const QString &Dossier)
{
    // All documents of the groups are printed, but only the payslip files are returned.
    return FichiersBulletins(EditionsPDF::ImprimerPDFs(FGroupes, Dossier));
}

void TGestionEditionBulletin::ValiderBulletin(int BulId)
{
    if (!FKbmMemTableBulletin->Locate(u"BUL_ID"_s, BulId))
        throw Exception(u"Bulletin %1 inexistant !\""_s.arg(BulId));
    Positionner();
    // The ids are read before the wait starts, so the work done there does not depend on the
    // tables' current rows to know what to validate.
    const int etab = Valeur(FKbmMemTableEtab.get(), u"ETAB_ID"_s).toInt();
    const int ctt = Valeur(FKbmMemTableContrat.get(), u"CTT_ID"_s).toInt();
    // Asked here, on the interface's thread: the wait window's thread shows no question.
    const bool remplacer = TGestionBulletin::ConfirmerRemplacementDsn(
        *FContexte.Modeles.BaseDossier, FContexte.Modeles.CodeDossier, FPeriode, etab, ctt);
    QString note;
    Hooks::ExecuterAttente(
        [&] {
            // Worked out before the validation, which takes the answer as an argument.
            const bool bloquer = BloquerDSNEtab(
                FContexte.Modeles.BaseDossier, FContexte.Modeles.BaseSuperviseur, FPeriode, FIdAdresse, etab);
            note = TGestionBulletin::ValiderContrat(FContexte, FIdAdresse, etab, ctt, FPeriode, bloquer,
                                                    remplacer);
            // The payslip now shows as validated: its validate button stays hidden.
            FKbmMemTableDSB->Edit();
            // Reached only if the validation raised nothing, so a failed one leaves the payslip as
            // it was. The change is made in memory, on the state row that Positionner selected.
            FKbmMemTableDSB->FieldByName(u"VALID"_s)->SetAsInteger(1);
            FKbmMemTableDSB->Post();
        },
        QString(), u"Validation du bulletin en cours..."_s);
    // Shown after the wait for the same reason as the question before it.
    if (!note.isEmpty())
        Hooks::MessageOK(note, mtWarning);
    if (SurValidation)
        SurValidation(this);
}

// The state belongs to the contract for the period, so the payslips of one contract share the
// answer, and an unknown payslip counts as not validated. The call moves the payslip and state
// rows but not the contract, employee and establishment rows.
bool TGestionEditionBulletin::BulletinValide(int BulId)
{
    if (!FKbmMemTableBulletin->Locate(u"BUL_ID"_s, BulId))
        return false;
    const qint64 ctt = FKbmMemTableBulletin->FieldByName(u"CTT_ID"_s)->AsLargeInt();
    return FKbmMemTableDSB->Locate(u"CTT_ID"_s, ctt) && Valeur(FKbmMemTableDSB.get(), u"VALID"_s) == u"1"_s;
}

qint64 TGestionEditionBulletin::RecupArbogedIdDocuments(TQELPaieDatabase *BaseSuperviseur,
                                                        const QString &PlanClassement)
{
    auto q = RequeteDocuments::Ouvrir(BaseSuperviseur->Base(),
                                      u"SELECT ARBOGED_ID FROM plan_classement WHERE PLANC_CODE = :CODE"_s,
                                      {{u"CODE"_s, PlanClassement}});
    // -1 tells the caller that the plan has no such code.
    return q->IsEmpty() ? -1 : q->Fields(0)->AsLargeInt();
}

// Answers true when the number of declarations recorded for the period differs from the number of
// establishments less one. With 4 establishments, 3 recorded gives false and 2 gives true. The
// comparison is made only for an establishment marked ETAB_B_ENTREPRISE, and only if the dossier
// has a payment record with IP_I_REMONTEE_DSN at 1; otherwise the answer is false.
bool TGestionEditionBulletin::BloquerDSNEtab(TQELPaieDatabase *BaseDossier, TQELPaieDatabase *BaseSuperviseur,
                                             const QString &Periode, int AdrId, int EtabId)
{
    TQELDataBase *dossier = BaseDossier->Base();
    auto entreprise = RequeteDocuments::Ouvrir(
        dossier, u"SELECT ETAB_B_ENTREPRISE FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB"_s,
        {{u"ETAB"_s, EtabId}});
    if (entreprise->IsEmpty() || !entreprise->Fields(0)->AsBoolean())
        return false;
    const QString remontees = RequeteDocuments::Lire(
        dossier, u"SELECT COUNT(*) AS NB_IP_REMONTEE FROM INFO_PAIEMENT WHERE IP_I_REMONTEE_DSN = 1"_s, {});
    if (remontees.toInt() <= 0)
        return false;
    const int enregistrees =
        RequeteDocuments::Lire(
            BaseSuperviseur->Base(),
            u"SELECT AD_NB_DSN_TOTAL FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR AND AD_PERIODE = "
            ":PERIODE"_s,
            {{u"ADR"_s, AdrId}, {u"PERIODE"_s, Periode}})
            .toInt();
    const int etablissements =
        RequeteDocuments::Lire(dossier, u"SELECT COUNT(*) AS NB_DSN_TOTAL FROM ETABLISSEMENT"_s, {}).toInt();
    return etablissements - 1 != enregistrees;
}
