#include "documents/EditionBulletins.h"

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

namespace {

// A category of the simplified payslip: its code, label, index (the lines' LB_I_CODE_CLARIFIE) and
// whether its label prints bold.
struct TCategorie
{
    const char16_t *Code;
    const char16_t *Libelle;
    int Index;
    bool Gras;
};

const TCategorie Categories[] = {
    {u"SALAIRE_DE_BASE", u"", 1, false},
    {u"BRUT", u"", 30, false},
    {u"SANTE", u"SANTÉ", 50, true},
    {u"SECURITE_SOCIALE", u"     Sécurité sociale - Maladie Maternité Invalidité Décès", 60, false},
    {u"COMP_INCAPACITE", u"     Complémentaire Incapacité Invalidité Décès", 70, false},
    {u"COMP_SANTE", u"     Complémentaire Santé", 90, false},
    {u"ACCIDENT_TRAVAIL", u"ACCIDENTS DU TRAVAIL - MALADIES PROFESSIONNELLES", 110, true},
    {u"RETRAITE", u"RETRAITE", 120, true},
    {u"SS_PLAF", u"     Sécurité Sociale plafonnée", 121, false},
    {u"SS_DEPLAF", u"     Sécurité Sociale déplafonnée", 131, false},
    {u"COMP_CET", u"     Complémentaire CET", 141, false},
    {u"COMP_T1", u"     Complémentaire Tranche 1", 151, false},
    {u"COMP_GMP", u"     Complémentaire GMP", 161, false},
    {u"COMP_T2", u"     Complémentaire Tranche 2", 171, false},
    {u"COMP_TC", u"     Complémentaire Tranche C", 181, false},
    {u"SUPPLEMENTAIRE", u"     Supplémentaire", 191, false},
    {u"REDUC_COT_HSUP", u"Réduction cotis. heures supplémentaires", 211, true},
    {u"EXO_APP", u"     Exonération apprenti", 212, false},
    {u"FAMILLE_SS", u"FAMILLE", 213, true},
    {u"ASSU_CHOM", u"ASSURANCE CHÔMAGE", 223, true},
    {u"CHOMAGE", u"     Chômage", 233, false},
    {u"APEC", u"     APEC", 243, false},
    {u"AUTRES_CONTRIB", u"AUTRES CONTRIBUTIONS DUES PAR L'EMPLOYEUR", 253, true},
    {u"COT_STATU", u"COTISATIONS STATUTAIRES OU PRÉVUES", 261, true},
    {u"COT_STATU2", u"          PAR LA CONVENTION COLLECTIVE", 262, true},
    {u"CSG_NON_IMP", u"CSG déductible de l'impôt sur le revenu", 263, true},
    {u"CSG_IMP", u"CSG/CRDS non déductible de l'impôt sur le revenu", 273, true},
    {u"CSG_SUR_REVENU_NON_IMP", u"CSG/CRDS sur les revenus non imposables", 283, true},
    {u"ALLEG_COT", u"EXONERATIONS, ECRETEMENTS ET ALLEGEMENTS DE COTIS", 293, true},
    {u"AUTRES_ALLEG_COT", u"AUTRES ALLÉGEMENT DE COTISATIONS", 294, true},
    {u"TOTAL_COT_CONTRIB", u"TOTAL DES COTISATIONS ET CONTRIBUTIONS", 299, true},
    {u"TICKETS_RESTO", u"Tickets restaurants", 300, false},
    {u"REINTEG_SANTE", u"RÉINTÉGRATION DES FRAIS DE SANTÉ", 301, false},
    {u"BAS_BULLETIN", u"", 310, false},
    {u"AUTRES", u"AUTRES RUBRIQUES NON AFFECTÉES", 327, true},
    {u"AUTRES_LIGNES", u"", 328, false},
};

const TCategorie *CategorieParIndex(const QString &Index)
{
    bool ok = false;
    const int i = Index.toInt(&ok);
    if (!ok)
        return nullptr;
    for (const TCategorie &c : Categories)
        if (c.Index == i)
            return &c;
    return nullptr;
}

const TCategorie *CategorieParCode(const QString &Code)
{
    for (const TCategorie &c : Categories)
        if (Code == QStringView(c.Code))
            return &c;
    return nullptr;
}

double Nombre(const QString &Texte)
{
    double v = 0;
    if (Conversions::TryStrToFloat(Texte, v))
        return v;
    QString t = Texte;
    if (Conversions::TryStrToFloat(t.replace(u'.', u','), v))
        return v;
    return 0;
}

bool NonNul(const QString &Texte)
{
    return Nombre(Texte) != 0;
}

// An amount rounded to four decimals, halves away from zero.
double Arrondi4(double Valeur)
{
    return double(Rounding::HalfAwayFromZero(Valeur * 10000)) / 10000;
}

QString TexteMontant(double Valeur)
{
    return Conversions::FloatToStr(Arrondi4(Valeur));
}

// "yyyymmdd" shown "dd/mm/yyyy"; anything else empty.
QString DateAffichee(const QString &Date)
{
    if (Date.size() != 8)
        return {};
    bool ok = false;
    Date.toInt(&ok);
    if (!ok)
        return {};
    return Date.mid(6, 2) + u'/' + Date.mid(4, 2) + u'/' + Date.left(4);
}

bool EstNumerique(const TCChampDynamique *Champ)
{
    switch (static_cast<TQELTypeChamp>(Champ->TypeChamp)) {
    case atcAlphaNum:
    case atcDate1:
    case atcDate2:
        return false;
    default:
        return true;
    }
}

void Vider(TCChampDynamique *Champ)
{
    if (EstNumerique(Champ))
        Champ->SetEnDecimal(0);
    else
        Champ->SetEnChaine(QString());
}

bool EstZero(const TCChampDynamique *Champ)
{
    return EstNumerique(Champ) && Nombre(Champ->Valeur) == 0;
}

void Gras(TCChampDynamique *Champ, bool Oui)
{
    if (Oui)
        Champ->Font.Style |= StylePolice::fsBold;
    else
        Champ->Font.Style &= std::uint8_t(~StylePolice::fsBold);
}

// Takes one line off the front of a comment: words of the first paragraph appended as " " + word
// while the line holds at most 60 characters; what is left goes back in front of the rest.
QString ExtraireLigne(QString &Texte)
{
    static const QRegularExpression saut(u"\r\n|\r|\n"_s);
    QString ligne;
    const QRegularExpressionMatch m = saut.match(Texte);
    QString paragraphe = m.hasMatch() ? Texte.left(m.capturedStart()) : Texte;
    const QString reste = m.hasMatch() ? Texte.mid(m.capturedEnd()) : QString();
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
    if (m.hasMatch())
        Texte = paragraphe.isEmpty() ? reste : paragraphe + u"\r\n"_s + reste;
    else
        Texte = paragraphe;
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
    while (!t.isEmpty())
        lignes << ExtraireLigne(t);
    return lignes;
}

int TGestionEditionBulletin::NombreDePages(int NbLignes, int ParPage)
{
    return NbLignes / ParPage + (NbLignes % ParPage != 0 ? 1 : 0);
}

TGestionEditionBulletin::TGestionEditionBulletin(const TContexteEditionBulletin &Contexte, int IdAdresse)
    : FContexte(Contexte)
    , FIdAdresse(IdAdresse)
    , FCodeDossier(Contexte.Modeles.CodeDossier)
{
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
    for (const QString &f : std::as_const(FListeFichierCMT))
        QFile::remove(f);
}

std::unique_ptr<TDataSet> TGestionEditionBulletin::Ouvrir(TQELPaieDatabase *Base, const QString &Sql,
                                                          const QList<QPair<QString, QVariant>> &Valeurs)
{
    auto q = RequeteDocuments::Ouvrir(Base->Base(), Sql, Valeurs);
    auto t = std::make_unique<TDataSet>();
    t->LoadFromDataSet(q.get(), {cpStructure});
    t->First();
    return t;
}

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
                                          int TypeDeTri, bool EnvoieGED, QList<TClassementGED> *Differes)
{
    try {
        // A filed run tells once which values its documents lack.
        const TReleveValeursManquantes releve;
        auto g = std::make_unique<TGestionEditionBulletin>(Contexte, IdAdresse);
        g->FEnvoieGED = EnvoieGED;
        g->FDifferes = Differes;
        g->Charger(IdEtablissement, Periode, IdContrat);
        g->PreparerEditions(TypeDeTri);
        if (EnvoieGED) {
            const QString dossier = DossierExportPDF();
            g->ExporterEtClasserGED(g->ImprimerPDFBulletins(dossier), dossier);
        }
        return g;
    } catch (const Exception &e) {
        throw Exception(Erreur(e.Message()));
    }
}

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
        for (const QString &id : TGestionDSD::RecupererChaineContrats(FCodeDossier, IdContrat))
            ids << QString::number(id.toLongLong());
        if (ids.isEmpty())
            ids << QString::number(IdContrat);
        filtre = u"(CTT_ID in (%1))"_s.arg(ids.join(u','));
        sansContrat = u"Le contrat \"%1\" n'existe pas!"_s.arg(IdContrat);
    } else {
        filtre = u"(ETAB_ID = :ETAB)"_s;
        sansContrat = u"L'établissement \"%1\" ne contient aucun contrat"_s.arg(IdEtablissement);
    }
    const QList<QPair<QString, QVariant>> valeursFiltre =
        IdContrat != 0 ? QList<QPair<QString, QVariant>>{} : valeurs;

    FKbmMemTableEtab = Ouvrir(base, u"SELECT * FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB"_s, valeurs);
    if (FKbmMemTableEtab->IsEmpty())
        throw Exception(u"Etablissement %1 introuvable dans le dossier."_s.arg(IdEtablissement));
    FKbmMemTableContrat = Ouvrir(base, u"SELECT * FROM CONTRAT WHERE "_s + filtre, valeursFiltre);
    if (FKbmMemTableContrat->IsEmpty())
        throw Exception(sansContrat);
    FKbmMemTableSalarie =
        Ouvrir(base,
               u"select S.*, ANC_DATE from SALARIE as S left join ANCIENNETE as A on S.SAL_ID = A.SAL_ID and "
               "ANC_TYPE = '07' where (S.SAL_ID in (select SAL_ID from CONTRAT where %1))"_s.arg(filtre),
               valeursFiltre);

    const int annee = Periode.left(4).toInt();
    const int mois = Periode.mid(4, 2).toInt();
    if (Periode.size() != 6 || annee <= 0 || mois < 1 || mois > 12)
        throw Exception(u"Période \"%1\" invalide"_s.arg(Periode));
    FPeriode = Periode;
    FDateDebutPeriode = Periode + u"01"_s;
    FDateFinPeriode = Periode + u"%1"_s.arg(QELDateHeure::NbJoursMois(mois, annee), 2, 10, QLatin1Char('0'));
    FPeriodeGED = u"%1/%2"_s.arg(mois, 2, 10, QLatin1Char('0')).arg(annee);

    QList<QPair<QString, QVariant>> avecPeriode = valeursFiltre;
    FKbmMemTableDSB =
        Ouvrir(base,
               u"select CTT_ID, if(DSB_DATE_BUL_VALIDATION <> '', 1, 0) as VALID, if(DSB_DATE_BUL_DIFFUSION "
               "<> '', 1, 0) as EST_DIFFUSE from DONNEES_SUPERVISEUR_BULLETIN where not isnull(BUL_ID) and "
               "DSB_PERIODE = :PERIODE"_s,
               {{u"PERIODE"_s, Periode}});
    avecPeriode << qMakePair(u"DEBUT"_s, QVariant(Periode + u'%'));
    FKbmMemTablePiedBul =
        Ouvrir(base,
               u"SELECT * FROM PIED_BULLETIN WHERE (PB_DATE_PERIODE like :DEBUT) AND (CTT_ID "
               "IN (SELECT CTT_ID FROM CONTRAT WHERE %1))"_s.arg(filtre),
               avecPeriode);
    FKbmMemTableBulletin = Ouvrir(
        base,
        u"SELECT BULLETIN.*, SAL_MATRICULE FROM BULLETIN INNER JOIN CONTRAT ON CONTRAT.CTT_ID = "
        "BULLETIN.CTT_ID INNER JOIN SALARIE ON SALARIE.SAL_ID = CONTRAT.SAL_ID WHERE (bul_date_deb like "
        ":DEBUT) AND (CONTRAT.CTT_ID IN (SELECT CONTRAT.CTT_ID FROM CONTRAT WHERE %1)) ORDER BY "
        "IF(BUL_PERIODE_REGUL = '' OR BUL_PERIODE_REGUL IS NULL,1,0), BUL_PERIODE_REGUL ASC"_s.arg(filtre),
        avecPeriode);
    FKbmMemTableBulletin->AddIndex(u"PRIMARY"_s, u"BUL_ID"_s, {ixPrimary, ixUnique});
    FKbmMemTableBulletin->SetIndexName(u"PRIMARY"_s);
    FKbmMemTableBulletin->First();
    Positionner();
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
    Positionner();
}

// The contract, its state, its establishment and its employee of the current payslip row.
void TGestionEditionBulletin::Positionner()
{
    const qint64 ctt =
        FKbmMemTableBulletin->IsEmpty() ? 0 : FKbmMemTableBulletin->FieldByName(u"CTT_ID"_s)->AsLargeInt();
    if (!FKbmMemTableContrat->Locate(u"CTT_ID"_s, ctt) || !FKbmMemTableDSB->Locate(u"CTT_ID"_s, ctt))
        throw Exception(u"Impossible de trouver le contrat (ID: %1)"_s.arg(ctt));
    const QString etab = Valeur(FKbmMemTableContrat.get(), u"ETAB_ID"_s);
    if (!FKbmMemTableEtab->Locate(u"ETAB_ID"_s, etab.toLongLong()))
        throw Exception(u"Impossible de trouver l'établissement \"%1\""_s.arg(etab));
    const qint64 sal = FKbmMemTableContrat->FieldByName(u"SAL_ID"_s)->AsLargeInt();
    if (!FKbmMemTableSalarie->Locate(u"SAL_ID"_s, sal))
        throw Exception(u"Impossible de trouver le salarié (ID: %1)"_s.arg(sal));
}

int TGestionEditionBulletin::LireTypeEdition()
{
    QString type = TParamDossier(FContexte.Modeles.BaseDossier).TypeEditionBulletin();
    if (type.isEmpty() && FContexte.Modeles.BaseSuperviseur)
        type = TParamCabinet(FContexte.Modeles.BaseSuperviseur).TypeEditionBulletin();
    return type.trimmed().toInt();
}

void TGestionEditionBulletin::PreparerEditions(int TypeDeTri)
{
    FListeBulletins.clear();
    FCriteresGED = TListeCriteresBulletin();
    FCourriersReprise.clear();
    FNonProduits.clear();
    FTypeEdition = LireTypeEdition();
    TDataSet *bul = FKbmMemTableBulletin.get();
    bul->SortOn(TypeDeTri != 0 ? u"BUL_NOM_PRENOM_SAL;BUL_DATE_FIN"_s : u"SAL_MATRICULE;BUL_DATE_FIN"_s);
    QMap<QString, int> cles;
    qint64 contratPrecedent = -1;
    TGroupeBulletin *groupe = nullptr;
    for (bul->First(); !bul->Eof(); bul->Next()) {
        Positionner();
        const int bulId = bul->FieldByName(u"BUL_ID"_s)->AsInteger();
        const qint64 ctt = bul->FieldByName(u"CTT_ID"_s)->AsLargeInt();
        // A payslip already distributed is not filed again.
        if (FEnvoieGED && Valeur(FKbmMemTableDSB.get(), u"EST_DIFFUSE"_s) == u"1"_s)
            continue;
        TDataSet *sal = FKbmMemTableSalarie.get();
        const QString nom = NomSalarie();
        const QString debut = Valeur(bul, u"BUL_DATE_DEB"_s);
        QString fin = Valeur(bul, u"BUL_DATE_FIN"_s);
        if (fin.left(6) == FPeriode)
            fin = FDateFinPeriode;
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
            fichier = GestionMQTBulletin::GetFichierMQT(
                FContexte.Modeles, Valeur(FKbmMemTableContrat.get(), u"ETAB_ID"_s).toInt(), int(ctt), bulId);
        } catch (const Exception &e) {
            FNonProduits << TBulletinNonProduit{bulId, nom + u' ' + Valeur(sal, u"SAL_PRENOM"_s),
                                                e.Message()};
            continue;
        }
        FFichierMQT = fichier;
        if (ctt != contratPrecedent || !groupe) {
            FGroupes.push_back(std::make_unique<TGroupeBulletin>(cle, int(ctt)));
            groupe = FGroupes.back().get();
            contratPrecedent = ctt;
        }
        QString titreClarifie = u"Bulletin clarifié"_s;
        QString titreDetaille = u"Bulletin détaillé"_s;
        const QString regul = Valeur(bul, u"BUL_PERIODE_REGUL"_s);
        if (!regul.isEmpty()) {
            const int m = regul.mid(4, 2).toInt();
            const int a = regul.left(4).toInt();
            titreClarifie =
                u"Bulletin de régularisation du %1/%2 clarifié"_s.arg(m, 2, 10, QLatin1Char('0')).arg(a);
            titreDetaille =
                u"Bulletin de régularisation du %1/%2 détaillé"_s.arg(m, 2, 10, QLatin1Char('0')).arg(a);
        }
        const auto ajouter = [&](const QString &Titre, bool Clarifie) {
            TEditionBulletin *e = groupe->Ajouter(Titre, fichier, bulId, Clarifie, FPeriode.left(6));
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
            e->SurAvantImprimer = [this](TEditionDocContrat *d) {
                PreparerPages(static_cast<TEditionBulletin *>(d));
            };
            FListeBulletins << bulId;
        };
        if (FTypeEdition == 0 || FTypeEdition == 2)
            ajouter(titreClarifie, true);
        if (FTypeEdition == 1 || FTypeEdition == 2)
            ajouter(titreDetaille, false);
        PreparerDocumentsSortie(groupe);
        if (FEnvoieGED) {
            if (FTypeEdition == 0 || FTypeEdition == 2)
                AjouterCriteres(true);
            if (FTypeEdition == 1 || FTypeEdition == 2)
                AjouterCriteres(false);
        }
    }
    bul->SetIndexName(u"PRIMARY"_s);
}

QString TGestionEditionBulletin::ListeRubriquesFamille(const QString &Famille)
{
    QString liste = FModuleInfosVariables->ListeRubriquesFamilles(Famille, QString(), false);
    QStringList ids;
    for (const QString &r : liste.split(u';', Qt::SkipEmptyParts))
        ids << QString::number(r.trimmed().toInt());
    return ids.isEmpty() ? u"0"_s : ids.join(u',');
}

void TGestionEditionBulletin::ChargerLignes(int BulId)
{
    const QString sql =
        u"SELECT RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, "
        "LB_R_MT_7, LB_MEMO_EXPL, LB_MEMO_LIB, LB_R_MT_9, LB_R_MT_8, LB_R_MT_10 FROM LIGNE_BULLETIN WHERE "
        "(BUL_ID = :BUL) ORDER BY (LIGNE_BULLETIN.RUB_ID IN (%1)) DESC, LIGNE_BULLETIN.RUB_ID"_s.arg(
            ListeRubriquesFamille(u"REMUNERATION=SALAIRE_DE_BASE"_s));
    auto q = RequeteDocuments::Ouvrir(FContexte.Modeles.BaseDossier->Base(), sql, {{u"BUL"_s, BulId}});
    if (q->IsEmpty())
        throw Exception(
            u"Impossible d'éditer un bulletin qui ne contient aucune ligne (ID : %1)."_s.arg(BulId));
    LignesBulletin.ToutSupprimer();
    TransfererDataSetMem(q.get(), LignesBulletin);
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
    if (q->IsEmpty())
        throw Exception(
            u"Impossible d'éditer un bulletin qui ne contient aucune ligne (ID : %1)."_s.arg(BulId));
    LignesBulletinClarifie.ToutSupprimer();
    TransfererDataSetMem(q.get(), LignesBulletinClarifie);
}

void TGestionEditionBulletin::PreparerLignesClarifiees()
{
    TListeEnregistrement &l = LignesBulletinClarifie;
    QString precedente = u"-1"_s;
    QSet<QString> entetes;
    const TCategorie *derniere = nullptr;
    const auto ligneVide = [](const QString &Libelle, int Index) {
        QStringList r(13);
        r[1] = Libelle;
        for (int c : {2, 3, 4, 6, 7})
            r[c] = u"0"_s;
        r[12] = QString::number(Index);
        return r;
    };
    const auto inserer = [&l](int Position, const QStringList &Ligne) {
        l.Ajouter();
        for (int k = l.Count() - 1; k > Position; --k)
            l.LElements(k) = l.LElements(k - 1);
        l.LElements(Position) = Ligne;
    };
    // Every row is prepared, the last one included.
    int i = 0;
    while (i < l.Count()) {
        QStringList *r = &l.LElements(i);
        const TCategorie *cat = CategorieParIndex(r->value(12));
        if (cat) {
            derniere = cat;
            const QString code = QString::fromUtf16(cat->Code);
            if (code == u"CSG_NON_IMP"_s || code == u"CSG_IMP"_s || code == u"ALLEG_COT"_s ||
                code == u"CSG_SUR_REVENU_NON_IMP"_s) {
                (*r)[4] = TexteMontant(-Nombre(r->at(4)));
                (*r)[7] = TexteMontant(-Nombre(r->at(7)));
            } else if (code == u"TICKETS_RESTO"_s) {
                (*r)[4] = TexteMontant(-Nombre(r->at(4)));
            }
            const bool memeCategorie = r->at(12) == precedente;
            if (memeCategorie && code != u"SALAIRE_DE_BASE"_s && code != u"BRUT"_s &&
                code != u"BAS_BULLETIN"_s && code != u"AUTRES_LIGNES"_s)
                (*r)[1] = u"###"_s;
            if (memeCategorie && code == u"AUTRES_CONTRIB"_s && i > 0) {
                QStringList &p = l.LElements(i - 1);
                for (int c = 2; c <= 6; ++c)
                    p[c] = u"0"_s;
                p[7] = TexteMontant(Nombre(p.at(7)) + Nombre(r->at(7)));
                l.Supprimer(i);
                continue;
            }
            if (code == u"BRUT"_s && r->at(0) == u"2000"_s)
                (*r)[2] = u"0"_s;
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
                        ++i;
                        r = &l.LElements(i);
                    }
                }
            }
        }
        precedente = r->value(12);
        const QString commentaire = r->value(10);
        if (!commentaire.isEmpty()) {
            static const QRegularExpression saut(u"\r\n|\r|\n"_s);
            const int index = derniere ? derniere->Index : r->value(12).toInt();
            for (const QString &ligne : commentaire.split(saut)) {
                inserer(i + 1, ligneVide(u"   "_s + ligne, index));
                ++i;
            }
        }
        ++i;
    }
}

bool TGestionEditionBulletin::RubriqueImprimable(int Rubrique, bool &GrasRub) const
{
    const auto it = FRubriques.constFind(Rubrique);
    GrasRub = it != FRubriques.constEnd() && it->second;
    return it == FRubriques.constEnd() || it->first;
}

void TGestionEditionBulletin::ConstruireLignesDetail()
{
    LignesBulletinDetail.clear();
    RubriquesDuBulletin.clear();
    const bool taxeVisible = Valeur(FKbmMemTableContrat.get(), u"CTT_B_TAXE_SAL_VISIBLE_BUL"_s) != u"0"_s;
    for (int i = 0; i < LignesBulletin.Count(); ++i) {
        QStringList &l = LignesBulletin.LElements(i);
        const int r = l.value(0).toInt();
        const auto a = [&](int k) { return NonNul(l.value(k)); };
        bool affiche = false;
        if (r < 2000 || (r >= 5000 && r < 9950 && r != 9040))
            affiche = a(2) || a(3) || a(4) || a(5) || a(6) || a(7);
        else if (r <= 4999)
            affiche = a(2) || a(4) || a(5) || a(7);
        if (r == 5105)
            affiche = affiche && a(3);
        if (r == 2000)
            l[2] = u"0"_s;
        if ((r <= 2000 || r >= 6000) && r < 9950 && r != 9040 && l.value(1).startsWith(u'#'))
            affiche = true;
        if (affiche && FRubriques.contains(r)) {
            bool gras = false;
            affiche = RubriqueImprimable(r, gras);
            if (r >= 4982 && r <= 4985)
                affiche = affiche && taxeVisible;
        }
        if (r == 7030)
            affiche = false;
        if (!affiche)
            continue;
        LignesBulletinDetail << l.value(0);
        QString reste = l.value(10);
        if (l.value(1) == u" "_s && !reste.isEmpty()) {
            l[1] = u'+' + ExtraireLigne(reste).trimmed();
            l[10] = reste;
        }
        const QStringList suite = CouperCommentaire(reste);
        for (int k = 0; k < suite.size(); ++k)
            LignesBulletinDetail << u"+%1_%2"_s.arg(k).arg(l.value(0));
    }
    RubriquesDuBulletin = LignesBulletinDetail;
}

void TGestionEditionBulletin::PreparerPages(TEditionBulletin *Edition)
{
    RubDejaTraiter.clear();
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
        ConstruireLignesDetail();
        pages = NombreDePages(LignesBulletinClarifie.Count(), FNombreMaxLigneParPage);
    } else {
        ConstruireLignesDetail();
        pages = NombreDePages(int(LignesBulletinDetail.size()), FNombreMaxLigneParPage);
    }
    FNombreDePagesParBulletin = pages;
    TDataSet *t = Edition->Donnees();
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

QString TGestionEditionBulletin::NomSalarie() const
{
    const QString usage = Valeur(FKbmMemTableSalarie.get(), u"SAL_NOM_USAGE"_s);
    return usage.trimmed().isEmpty() ? Valeur(FKbmMemTableSalarie.get(), u"SAL_NOM_NAISSANCE"_s) : usage;
}

int TGestionEditionBulletin::Page(TCChampDynamique *Champ) const
{
    return Champ->NumeroDePageLocal > 0 ? Champ->NumeroDePageLocal : PageCourante;
}

int TGestionEditionBulletin::Ligne(int Rubrique) const
{
    for (int i = 0; i < LignesBulletin.Count(); ++i)
        if (LignesBulletin.LElements(i).value(0).toInt() == Rubrique)
            return i;
    return -1;
}

QString TGestionEditionBulletin::Colonne(int Rubrique, int Position) const
{
    const int i = Ligne(Rubrique);
    return i < 0 ? QString() : LignesBulletin.LElements(i).value(Position);
}

double TGestionEditionBulletin::Montant(int Rubrique, int Position) const
{
    return Nombre(Colonne(Rubrique, Position));
}

void TGestionEditionBulletin::EvaluerClarifie(TCChampDynamique *Champ)
{
    if (ChampEntete(Champ) || ChampPied(Champ) || ChampLigneClarifie(Champ))
        return;
    throw Exception(u"Champ dynamique \"%1\" non géré !"_s.arg(Champ->Code));
}

void TGestionEditionBulletin::EvaluerDetaille(TCChampDynamique *Champ)
{
    if (ChampEntete(Champ) || ChampLigneDetail(Champ) || ChampPied(Champ))
        return;
    throw Exception(u"Champ dynamique \"%1\" non géré !"_s.arg(Champ->Code));
}

bool TGestionEditionBulletin::ChampEntete(TCChampDynamique *Champ)
{
    const QString &code = Champ->Code;
    TDataSet *etab = FKbmMemTableEtab.get();
    TDataSet *ctt = FKbmMemTableContrat.get();
    TDataSet *sal = FKbmMemTableSalarie.get();
    TDataSet *bul = FKbmMemTableBulletin.get();
    const auto v = [this](TDataSet *t, const QString &c) { return Valeur(t, c); };
    const bool entreprise = v(etab, u"ETAB_B_ENTREPRISE"_s) == u"1"_s ||
                            v(etab, u"ETAB_B_ENTREPRISE"_s).compare(u"True"_s, Qt::CaseInsensitive) == 0;
    const TAdresseDossierClient &dos = FContexte.Dossier;
    const qint64 cttId = v(ctt, u"CTT_ID"_s).toLongLong();
    // The codes that show one column of one of the current rows as it stands.
    static const struct
    {
        const char16_t *Code;
        int Table; // 0 establishment, 1 contract, 2 employee, 3 payslip
        const char16_t *Colonne;
    } directs[] = {
        {u"RS_EMPLOYEUR", 0, u"ETAB_LIBELLE"},
        {u"NUMERO_OBJET", 0, u"ETAB_APE"},
        {u"EMPLOI_SALARIE", 1, u"CTT_LIBELLE_EMPLOI"},
        {u"COEFF_CP", 1, u"CTT_R_COEFF"},
        {u"ECHELON_CP", 1, u"CTT_ECHELON_QUALIF"},
        {u"SECU_SALARIE", 2, u"SAL_NIR"},
        {u"IBAN", 2, u"SAL_IBAN"},
        {u"SWIFT", 2, u"SAL_BIC"},
        {u"SAL_EMAIL", 2, u"SAL_EMAIL"},
        {u"NOM_SALARIE", 3, u"BUL_NOM_PRENOM_SAL"},
        {u"ADR1_SALARIE", 3, u"BUL_ADR1_SAL"},
        {u"ADR2_SALARIE", 3, u"BUL_ADR2_SAL"},
        {u"ADR3_SALARIE", 3, u"BUL_ADR3_SAL"},
        {u"SAL_PAYS", 3, u"BUL_SAL_PAYS"},
    };
    for (const auto &d : directs)
        if (code == QStringView(d.Code)) {
            TDataSet *tables[] = {etab, ctt, sal, bul};
            Champ->SetEnChaine(v(tables[d.Table], QString::fromUtf16(d.Colonne)));
            return true;
        }
    QString texte;
    if (code == u"ADR1_EMPLOYEUR"_s)
        texte = entreprise ? dos.Adresse1 : v(etab, u"ETAB_NUM_LIB_VOIE"_s);
    else if (code == u"ADR2_EMPLOYEUR"_s)
        texte = entreprise ? dos.Adresse2 + u' ' + dos.Adresse3
                           : v(etab, u"ETAB_SERVICE_DISTRI"_s) + v(etab, u"ETAB_CPLT_ADRESSE"_s);
    else if (code == u"ADR3_EMPLOYEUR"_s)
        texte = entreprise ? dos.CodePostal + u' ' + dos.Ville
                           : v(etab, u"ETAB_CODE_POSTAL"_s) + u' ' + v(etab, u"ETAB_VILLE"_s);
    else if (code == u"SIRET_EMPLOYEUR"_s)
        texte = v(etab, u"ETAB_SIREN"_s) + v(etab, u"ETAB_NIC"_s);
    else if (code == u"CODES_SALARIE"_s)
        texte = v(etab, u"ETAB_MATRICULE"_s) + u" / "_s + v(sal, u"SAL_MATRICULE"_s);
    else if (code == u"ETAM_SALARIE"_s) {
        texte = FQualif.value(v(ctt, u"PC_CODE"_s) + u'|' + v(ctt, u"CTT_QUALIFICATION"_s));
        if (texte.isEmpty())
            texte = FCategEmploi.value(v(ctt, u"CTT_CATEGORIE_QUALIF"_s));
    } else if (code == u"PERIODE_PAIE"_s) {
        texte = DateAffichee(v(bul, u"BUL_DATE_DEB"_s)) + u" au "_s + DateAffichee(v(bul, u"BUL_DATE_FIN"_s));
        const QString regul = v(bul, u"BUL_PERIODE_REGUL"_s);
        if (!regul.isEmpty())
            texte += u", rattaché à %1/%2"_s.arg(regul.mid(4, 2).toInt(), 2, 10, QLatin1Char('0'))
                         .arg(regul.left(4).toInt());
    } else if (code == u"DATE_PAIE"_s) {
        const QString d = v(bul, u"BUL_DATE_REGL"_s);
        texte = DateAffichee(d.left(6) == FPeriode ? FDateFinPeriode : d);
    } else if (code == u"MODE_REGL"_s) {
        const QString m = v(sal, u"SAL_REGLEMENT"_s);
        texte = m == u"01"_s   ? u"Virement"_s
                : m == u"02"_s ? u"Chèque"_s
                : m == u"03"_s ? u"Espèce"_s
                               : QString();
    } else if (code == u"DATE_ENTREE"_s)
        texte = DateAffichee(TGestionDSD::RecupererDateEntreeChaineContrats(FCodeDossier, cttId));
    else if (code == u"DATE_SORTIE"_s) {
        const QString d = TGestionDSD::RecupererDateSortieChaineContrats(FCodeDossier, cttId);
        texte = !d.isEmpty() && d <= FDateFinPeriode ? DateAffichee(d) : QString();
    } else if (code == u"SUITE"_s)
        texte = FNombreDePagesParBulletin >= 2 ? u"SUITE"_s : QString();
    else if (code == u"DATE_ANCIEN"_s) {
        QString d;
        const qint64 salId = v(sal, u"SAL_ID"_s).toLongLong();
        TDataSet *anc = FKbmMemTableAnciennete.get();
        for (anc->First(); !anc->Eof(); anc->Next())
            if (anc->FieldByName(u"SAL_ID"_s)->AsLargeInt() == salId &&
                anc->FieldByName(u"ANC_TYPE"_s)->AsString() == u"07"_s)
                d = anc->FieldByName(u"ANC_DATE"_s)->AsString();
        if (d.isEmpty())
            d = v(ctt, u"CTT_I_ACT_PREC"_s).toLongLong() != 0
                    ? TGestionDSD::RecupererDateEntreeChaineContrats(FCodeDossier, cttId)
                    : v(ctt, u"CTT_DATE_ENTREE"_s);
        texte = DateAffichee(d);
    } else if (code == u"NOM_JF_SALARIE"_s)
        texte = NomSalarie();
    else if (code == u"CHOIX_DATE_ENTREE"_s) {
        const QString t = v(ctt, u"CTT_DATE_TRANSFERT"_s);
        texte = DateAffichee(
            !t.isEmpty() ? t : TGestionDSD::RecupererDateEntreeChaineContrats(FCodeDossier, cttId));
    } else if (code == u"CONVENTION"_s) {
        Champ->RetourALaLigne = true;
        const QString cc = v(ctt, u"CTT_CONV_COL"_s);
        texte = FConvCol.contains(cc) ? cc + u" - "_s + FConvCol.value(cc) : QString();
    } else if (QStringList{u"SAL_TITRE"_s, u"VILLE_EMPLOYEUR"_s, u"CODE_BANQUE"_s, u"CODE_GUICHET"_s,
                           u"CODE_COMPTE"_s, u"CLE_RIB"_s, u"DOMICILIATION"_s, u"TITULAIRE"_s,
                           u"SAL_DATE_ENT"_s, u"NIVEAU_CP"_s, u"POSITION_CP"_s, u"CATEGORIE_CP"_s,
                           u"PAYS_EMPLOYEUR"_s, u"DUREE_ANCIEN"_s}
                   .contains(code))
        texte.clear();
    else if (code.left(8) == u"RUBRIQUE"_s) {
        const int a = code.indexOf(u'[');
        const int b = code.indexOf(u']', a + 1);
        const int rub = code.mid(a + 1, b - a - 1).toInt();
        const int d = code.mid(b + 2, 1).toInt();
        texte = Colonne(rub, d + 1);
    } else
        return false;
    Champ->SetEnChaine(texte);
    return true;
}

// The footer codes, shown on the payslip's last page only ("CONGES_VISIBLE" aside).
bool TGestionEditionBulletin::ChampPied(TCChampDynamique *Champ)
{
    if (!ChampPiedRestreint(Champ))
        return false;
    if (Champ->Code != u"CONGES_VISIBLE"_s && Page(Champ) != FNombreDePagesParBulletin) {
        Vider(Champ);
        Champ->Font.Color = clWhite;
    } else {
        Champ->Font.Color = clBlack;
    }
    return true;
}

bool TGestionEditionBulletin::ChampPiedRestreint(TCChampDynamique *Champ)
{
    const QString &code = Champ->Code;
    const auto manquante = [](int Rubrique) {
        return Exception(u"Rubrique \"%1\" non générée !"_s.arg(Rubrique));
    };
    if (code == u"NET_PAYER_ALPHA"_s) {
        if (Ligne(9950) < 0)
            throw manquante(9950);
        const double x = Arrondi4(Montant(9950, 8));
        const QString mots = MontantEnLettres(u"euros"_s, u"centimes"_s, Currency::FromDouble(std::abs(x)));
        Champ->SetEnChaine(x < 0 ? u"moins "_s + mots : mots);
        return true;
    }
    if (code.contains(u"PIEDMOIS_C"_s) || code.contains(u"PIEDCUMUL_C"_s)) {
        const bool mois = code.contains(u"PIEDMOIS_C"_s);
        const int rub = mois ? 9950 : 9951;
        QString reste = code;
        reste.remove(mois ? u"PIEDMOIS_C"_s : u"PIEDCUMUL_C"_s);
        if (Ligne(rub) < 0)
            throw manquante(rub);
        Champ->SetEnChaine(Colonne(rub, reste.toInt() + 1));
        return true;
    }
    if (code == u"EVOL_REMUN"_s || code == u"TOT_VERS_EMP"_s || code == u"ALLEG_COT"_s) {
        if (Ligne(7030) < 0)
            throw manquante(7030);
        Champ->SetEnDecimal(Montant(7030, code == u"EVOL_REMUN"_s ? 8 : code == u"TOT_VERS_EMP"_s ? 12 : 11));
        return true;
    }
    // The overtime exemption amounts before the withholding tax, whose codes they contain.
    if (code.contains(u"PAS_MONTANT_1"_s) || code.contains(u"CUMUL_ANNUEL_1"_s)) {
        if (Ligne(5194) < 0)
            return true;
        const QString debut = Valeur(FKbmMemTableBulletin.get(), u"BUL_DATE_DEB"_s);
        const int annee = debut.left(4).toInt();
        const int mois = debut.mid(4, 2).toInt();
        const double r =
            FModuleInfosVariables->InfosVariableGenerale(5080, annee, mois, false).Montants[2].ToDouble();
        double valeur = 0;
        if (code.contains(u"PAS_MONTANT_1"_s)) {
            const double a = Montant(5194, 4);
            valeur = Ligne(5231) >= 0 && Montant(5231, 4) != 0 ? a - Montant(5231, 2) * r / 100 : a;
        } else {
            TQELDataBase *base = FContexte.Modeles.BaseDossier->Base();
            auto bulletins = RequeteDocuments::Ouvrir(
                base,
                u"SELECT BUL_ID FROM (BULLETIN BU INNER JOIN CONTRAT CO ON BU.CTT_ID = CO.CTT_ID) WHERE "
                u"(CO.SAL_ID "
                "= :SAL) AND (MONTH(BU.BUL_DATE_FIN) <= :MOIS) AND (YEAR(BU.BUL_DATE_FIN) = :ANNEE)"_s,
                {{u"SAL"_s, Valeur(FKbmMemTableContrat.get(), u"SAL_ID"_s).toLongLong()},
                 {u"MOIS"_s, FPeriode.mid(4, 2).toInt()},
                 {u"ANNEE"_s, FPeriode.left(4).toInt()}});
            Currency total;
            for (bulletins->First(); !bulletins->Eof(); bulletins->Next()) {
                auto lignes =
                    RequeteDocuments::Ouvrir(base,
                                             u"SELECT IF(RUB_ID = 5194, LB_R_MT_3, 0) AS Montant_5194, "
                                             u"IF(RUB_ID = 5231, LB_R_MT_1, 0) AS "
                                             "Montant_5231 FROM LIGNE_BULLETIN LB WHERE LB.BUL_ID = :BUL"_s,
                                             {{u"BUL"_s, bulletins->Fields(0)->AsLargeInt()}});
                for (lignes->First(); !lignes->Eof(); lignes->Next()) {
                    const double m5194 = lignes->Fields(0)->AsFloat();
                    const double m5231 = lignes->Fields(1)->AsFloat();
                    total = total + Currency::FromDouble(int(m5231) != 0 ? m5194 - m5231 * r / 100 : m5194);
                }
            }
            valeur = total.ToDouble();
        }
        Champ->SetEnDecimal(std::min(valeur, 7500.0));
        return true;
    }
    if (code.contains(u"NET_AVANT_PAS"_s) || code.contains(u"PAS_BASE"_s) || code.contains(u"PAS_TAUX"_s) ||
        code.contains(u"PAS_MONTANT"_s) || code.contains(u"PAS_PERSO"_s) ||
        code.contains(u"CUMUL_ANNUEL"_s)) {
        Champ->SetEnChaine(QString());
        const bool pas = Ligne(5105) >= 0;
        if (Ligne(9950) >= 0) {
            if (code.contains(u"NET_AVANT_PAS"_s))
                Champ->SetEnDecimal(Montant(9950, 8) - (pas ? Montant(5105, 4) : 0));
            else if (pas && code.contains(u"PAS_BASE"_s))
                Champ->SetEnChaine(Colonne(5105, 2));
            else if (pas && code.contains(u"PAS_TAUX"_s))
                Champ->SetEnChaine(Colonne(5105, 3));
            else if (pas && code.contains(u"PAS_MONTANT"_s))
                Champ->SetEnDecimal(-Montant(5105, 4));
            else if (pas && code.contains(u"CUMUL_ANNUEL"_s) && Ligne(5100) >= 0)
                Champ->SetEnDecimal(-Montant(5100, 13));
        }
        if (code.contains(u"PAS_PERSO"_s))
            Champ->SetEnChaine(pas && Montant(5105, 11) == 1 ? u"Taux personnalisé"_s
                                                             : u"Taux non personnalisé"_s);
        return true;
    }
    if (code.contains(u"NET_SOCIAL"_s)) {
        Champ->SetEnDecimal(Montant(9952, 7));
        return true;
    }
    if (code.contains(u"CONGES_"_s)) {
        QString c = code;
        c.remove(u"CONGES_"_s);
        if (c == u"VISIBLE"_s)
            Champ->SetEnChaine(QString());
        const bool presents = Montant(9000, 3) != 0 || Montant(9001, 3) != 0 || Montant(9002, 4) != 0 ||
                              Montant(9953, 2) != 0 || Montant(9953, 3) != 0 || Montant(9953, 4) != 0 ||
                              Montant(9963, 2) != 0 || Montant(9963, 3) != 0 || Montant(9963, 4) != 0 ||
                              Montant(9973, 2) != 0 || Montant(9973, 3) != 0;
        if (!presents) {
            if (c == u"VISIBLE"_s)
                Champ->Transparent = false;
            else if (c.startsWith(u"LIB"_s))
                Champ->SetEnChaine(QString());
            else
                Champ->SetEnDecimal(0);
            return true;
        }
        if (c == u"VISIBLE"_s)
            Champ->Transparent = true;
        else if (code.left(15) == u"CONGES_RUBRIQUE"_s) {
            const int a = code.indexOf(u'[');
            const int b = code.indexOf(u']', a + 1);
            Champ->SetEnChaine(Colonne(code.mid(a + 1, b - a - 1).toInt(), code.mid(b + 2, 1).toInt() + 1));
        } else if (c == u"LIB_CONGES"_s)
            Champ->SetEnChaine(u"CONGES"_s);
        else if (c == u"LIB_ACQUIS"_s)
            Champ->SetEnChaine(u"Acquis"_s);
        else if (c == u"LIB_PRIS"_s)
            Champ->SetEnChaine(u"Pris"_s);
        else if (c == u"LIB_SOLDE"_s)
            Champ->SetEnChaine(u"Solde"_s);
        else if (c == u"LIB_PER_EN_COURS"_s)
            Champ->SetEnChaine(u"Période en cours"_s);
        else {
            const int rub = 8999 + c.toInt();
            if (rub != 9000 && rub != 9001 && rub != 9002)
                throw Exception(u"La rubrique \"%1\", n'est pas une rubrique de congés !"_s.arg(rub));
            const QString t = Colonne(rub, rub == 9002 ? 4 : 3);
            Champ->SetEnChaine(t.isEmpty() ? u"0"_s : t);
        }
        return true;
    }
    if (code == u"LIB_PIED_BUL"_s) {
        QString t;
        if (FKbmMemTablePiedBul->Locate(u"CTT_ID"_s,
                                        Valeur(FKbmMemTableContrat.get(), u"CTT_ID"_s).toLongLong()))
            t = Valeur(FKbmMemTablePiedBul.get(), u"PB_MEMO_COMMENTAIRE"_s);
        Champ->SetEnChaine(t);
    } else if (code == u"MON_CONTR"_s)
        Champ->SetEnChaine(u"EUROS"_s);
    else if (code == u"BRUT_FRS"_s)
        Champ->SetEnChaine(Ligne(2000) < 0 ? QString() : Conversions::FloatToStr(Montant(2000, 4)));
    else if (code == u"NET_IMP_FRS"_s)
        Champ->SetEnChaine(Ligne(9950) < 0 ? QString() : Conversions::FloatToStr(Montant(9950, 6)));
    else if (code == u"NET_PAYER_FRS"_s)
        Champ->SetEnChaine(Ligne(9950) < 0 ? QString() : Conversions::FloatToStr(Montant(9950, 8)));
    else if (code == u"BONI_REPOS"_s || code == u"LIB_BONI_REPOS"_s) {
        const int m = int(Montant(9040, 4));
        if (m == 0)
            Champ->SetEnChaine(QString());
        else if (code == u"BONI_REPOS"_s)
            Champ->SetEnChaine(
                u"%1 H %2 mn"_s.arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0')));
        else
            Champ->SetEnChaine(u"Boni repos 35h"_s);
    } else
        return false;
    return true;
}

bool TGestionEditionBulletin::ChampLigneDetail(TCChampDynamique *Champ)
{
    static const QStringList codes{u"RUB_L"_s,      u"LIB_L"_s,   u"BASE_L"_s,  u"TAUX_L"_s, u"GAINS_L"_s,
                                   u"RETENUES_L"_s, u"MTSAL_L"_s, u"TXPAT_L"_s, u"MTPAT_L"_s};
    QString genre;
    for (const QString &c : codes)
        if (Champ->Code.contains(c)) {
            genre = c;
            break;
        }
    if (genre.isEmpty())
        return false;
    QString reste = Champ->Code;
    reste.remove(genre);
    const int n = reste.toInt();
    const int colonne = genre == u"RUB_L"_s     ? 0
                        : genre == u"LIB_L"_s   ? 1
                        : genre == u"BASE_L"_s  ? 2
                        : genre == u"TAUX_L"_s  ? 3
                        : genre == u"TXPAT_L"_s ? 6
                        : genre == u"MTPAT_L"_s ? 7
                                                : 4;
    if (genre == u"TXPAT_L"_s) {
        Champ->SetEnDecimal(0);
        Champ->TypeChamp = atc4Decimales;
    }
    RubriquesDuBulletin = LignesBulletinDetail;
    // Page 1 shows keys 0 to 34; each later page the next 35: the templates number their line fields
    // from 0 on every page.
    const int k = n + (Page(Champ) - 1) * FNombreMaxLigneParPage;
    Champ->Font.Color = clWhite;
    if (k < 0 || k >= RubriquesDuBulletin.size()) {
        Vider(Champ);
        return true;
    }
    const QString cle = RubriquesDuBulletin.at(k);
    // A field prints one line of every page: the size a comment row gave it does not stay for the next.
    const auto taille = FTaillesOrigine.constFind(Champ);
    if (taille == FTaillesOrigine.constEnd())
        FTaillesOrigine.insert(Champ, Champ->Font.Size);
    else
        Champ->Font.Size = *taille;
    if (!cle.startsWith(u'+')) {
        Champ->Font.Color = clBlack;
        const int ligne = Ligne(cle.toInt());
        const QStringList l = ligne >= 0 ? LignesBulletin.LElements(ligne) : QStringList();
        bool gras = false;
        RubriqueImprimable(cle.toInt(), gras);
        Gras(Champ, gras);
        const int r = cle.toInt();
        const double m4 = Arrondi4(Nombre(l.value(4)));
        if (genre == u"GAINS_L"_s)
            Champ->SetEnDecimal((r < 2100 || r > 5000) && m4 > 0 ? m4 : 0);
        else if (genre == u"RETENUES_L"_s)
            Champ->SetEnDecimal(r >= 2100 && r <= 5000 ? m4 : (m4 < 0 ? m4 : 0));
        else if (genre == u"MTSAL_L"_s)
            Champ->SetEnDecimal(Nombre(l.value(4)));
        else {
            QString t = l.value(colonne);
            if (colonne == 1 && t.startsWith(u'#'))
                t = t.mid(1);
            else if (colonne == 1 && t.startsWith(u'+')) {
                Champ->Font.Size = 8;
                t = t.mid(t.indexOf(u'+') + 1);
            }
            Champ->SetEnChaine(t);
        }
    } else {
        const int souligne = cle.indexOf(u'_');
        const int i = cle.mid(1, souligne - 1).toInt();
        const QString r = cle.mid(souligne + 1);
        if (genre == u"LIB_L"_s) {
            Champ->Font.Color = clBlack;
            Champ->AutoSize = true;
            Champ->Font.Size = 8;
            if (r != RubDejaTraiter) {
                ListeCpltLib = CouperCommentaire(Colonne(r.toInt(), 10));
                RubDejaTraiter = r;
            }
            Champ->SetEnChaine(u"  "_s + ListeCpltLib.value(i));
        } else {
            Vider(Champ);
        }
    }
    if (EstZero(Champ))
        Champ->Font.Color = clWhite;
    return true;
}

bool TGestionEditionBulletin::ChampLigneClarifie(TCChampDynamique *Champ)
{
    const QString &code = Champ->Code;
    const int p = code.indexOf(u"_L"_s);
    if (p < 0)
        return false;
    const QString genre = code.left(p + 2);
    static const QStringList codes{u"LIB_L"_s,   u"BASE_L"_s,  u"TAUX_L"_s,
                                   u"MTSAL_L"_s, u"TXPAT_L"_s, u"MTPAT_L"_s};
    if (!codes.contains(genre))
        return false;
    const int n = code.mid(p + 2).toInt();
    const int k = n + (Page(Champ) - 1) * FNombreMaxLigneParPage;
    if (k < 0 || k >= LignesBulletinClarifie.Count()) {
        Vider(Champ);
        if (EstNumerique(Champ))
            Champ->Font.Color = clWhite;
        return true;
    }
    const QStringList &l = LignesBulletinClarifie.LElements(k);
    const TCategorie *cat = CategorieParIndex(l.value(12));
    if (genre == u"LIB_L"_s) {
        const QString libelle = l.value(1);
        if (libelle == u"###"_s)
            Champ->SetEnChaine(QString());
        else if (cat && !QStringView(cat->Libelle).isEmpty())
            Champ->SetEnChaine(QString::fromUtf16(cat->Libelle));
        else
            Champ->SetEnChaine(libelle);
    } else {
        const int colonne = genre == u"BASE_L"_s    ? 2
                            : genre == u"TAUX_L"_s  ? 3
                            : genre == u"MTSAL_L"_s ? 4
                            : genre == u"TXPAT_L"_s ? 6
                                                    : 7;
        Champ->SetEnDecimal(Nombre(l.value(colonne)));
    }
    Champ->Font.Color = EstZero(Champ) ? clWhite : clBlack;
    const QString rub = l.value(0);
    if (rub == u"2000"_s || rub == u"7030"_s || (genre == u"LIB_L"_s && cat && cat->Gras))
        Gras(Champ, true);
    return true;
}

QString TGestionEditionBulletin::ImprimerUnPDF(const QString &Chemin)
{
    return EditionsPDF::ImprimerUnPDF(FGroupes, Chemin);
}

QList<TFichierPDFBulletin> TGestionEditionBulletin::ImprimerPDFBulletins(const QString &Dossier)
{
    return FichiersBulletins(EditionsPDF::ImprimerPDFs(FGroupes, Dossier));
}

void TGestionEditionBulletin::ValiderBulletin(int BulId)
{
    Hooks::ExecuterAttente(
        [this, BulId] {
            if (!FKbmMemTableBulletin->Locate(u"BUL_ID"_s, BulId))
                throw Exception(u"Bulletin %1 inexistant !\""_s.arg(BulId));
            Positionner();
            const int etab = Valeur(FKbmMemTableEtab.get(), u"ETAB_ID"_s).toInt();
            const int ctt = Valeur(FKbmMemTableContrat.get(), u"CTT_ID"_s).toInt();
            const bool bloquer = BloquerDSNEtab(
                FContexte.Modeles.BaseDossier, FContexte.Modeles.BaseSuperviseur, FPeriode, FIdAdresse, etab);
            TGestionBulletin::ValiderContrat(FContexte, FIdAdresse, etab, ctt, FPeriode, bloquer);
            // The payslip now shows as validated: its validate button stays hidden.
            FKbmMemTableDSB->Edit();
            FKbmMemTableDSB->FieldByName(u"VALID"_s)->SetAsInteger(1);
            FKbmMemTableDSB->Post();
        },
        QString(), u"Validation du bulletin en cours..."_s);
    if (SurValidation)
        SurValidation(this);
}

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
    return q->IsEmpty() ? -1 : q->Fields(0)->AsLargeInt();
}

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
