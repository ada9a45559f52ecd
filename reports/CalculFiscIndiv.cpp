#include "reports/CalculFiscIndiv.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/QELDateHeure.h"
#include "base/QELException.h"
#include "base/UtilsGeneraux.h"
#include "dal/QELQuery.h"
#include "documents/FichierBulletin.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/ParamsEdition.h"

#include <QDate>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString Liste(std::initializer_list<std::pair<int, int>> Plages)
{
    QStringList l;
    for (const auto &[de, a] : Plages)
        for (int r = de; r <= a; ++r)
            l << u"%1-%1"_s.arg(r);
    return l.join(u';');
}

// An amount into a currency or a float column.
void EcrireMontant(TField *Champ, Currency Valeur)
{
    if (Champ->DataType() == ftCurrency)
        Champ->SetAsCurrency(Valeur);
    else
        Champ->SetAsFloat(Valeur.ToDouble());
}

int ColonneMontant(const QString &Colonne)
{
    return Conversions::StrToInt(Colonne.mid(QStringLiteral("LB_R_MT_").size()));
}

} // namespace

const std::array<TTypeCalcul, NbLignesFicheFiscIndiv> &LignesFicheFiscIndiv()
{
    static const std::array<TTypeCalcul, NbLignesFicheFiscIndiv> lignes = [] {
        const QString mt1 = u"LB_R_MT_1"_s, mt3 = u"LB_R_MT_3"_s, mt7 = u"LB_R_MT_7"_s;
        const QString listeA = Liste({{2100, 2100},
                                      {2102, 2102},
                                      {2104, 2104},
                                      {2106, 2109},
                                      {2179, 2189},
                                      {2191, 2199},
                                      {2176, 2177},
                                      {2243, 2243},
                                      {2331, 2331},
                                      {2333, 2333},
                                      {2335, 2335},
                                      {2337, 2337},
                                      {2340, 2340},
                                      {2342, 2342},
                                      {2344, 2344}});
        const QString listeB = Liste({{2200, 2209},
                                      {2213, 2213},
                                      {2244, 2244},
                                      {2279, 2289},
                                      {2291, 2299},
                                      {2276, 2276},
                                      {2332, 2334},
                                      {2336, 2336},
                                      {2338, 2338},
                                      {2341, 2341},
                                      {2343, 2343},
                                      {2345, 2345}});
        return std::array<TTypeCalcul, NbLignesFicheFiscIndiv>{{
            {u"Nbrs. Bulletins"_s, tcfNombreBulletin, QString(), u"0-0"_s},
            {u"BRUT "_s, tcfLibelle, QString(), QString()},
            {u"   Heures"_s, tcfSomme, mt1, u"2000-2009"_s},
            {u"   Sal. de base"_s, tcfSomme, mt3, u"100-119"_s},
            {u"   HR struct."_s, tcfSomme, mt3, u"550-557;571-574"_s},
            {u"   Av. en nature"_s, tcfSomme, mt3, u"500-549"_s},
            {u"   Autres"_s, tcfSomme, mt3, u"120-498;600-1999"_s},
            {u"   TOTAL"_s, tcfSomme, mt3, u"2000-2009"_s},
            {u"BASES "_s, tcfLibelle, QString(), QString()},
            {u"   S.S. Brute"_s, tcfPremVal, mt1, listeA},
            {u"   S.S. Plafond"_s, tcfPremVal, mt1, listeB},
            {u"   Assedic"_s, tcfPremVal, mt1, u"2600-2608;2610-2920"_s},
            {u"   Retraites T1"_s, tcfPremVal, mt1, u"3100-3144;3150-3199;3201-3299;4200-4299;4140;4141"_s,
             2019},
            {u"   Retraites T2"_s, tcfPremVal, mt1, u"3300-3499;4300-4399"_s, 2019},
            {u"   CET"_s, tcfPremVal, mt1, u"3145;3146;4100-4108;4124;4130;4145;4146"_s},
            {u"   Ret. condition sup."_s, tcfPremVal, mt1, u"3148"_s, 2019},
            {u"   CSG / CRDS"_s, tcfSomme, mt1, u"5080-5080;5082-5082;5203-5203;5231-5233"_s},
            {u"RETENUES "_s, tcfLibelle, QString(), QString()},
            {u"   S.S. Brute"_s, tcfSomme, mt3,
             u"2100-2199;2331-2331;2333-2333;2335-2335;2337-2337;2344-2344;2350-2350"_s},
            {u"   S.S. Plafond"_s, tcfSomme, mt3,
             u"2200-2330;2332-2332;2333-2333;2334-2334;2336-2336;2337-2349;2351-2599"_s},
            {u"   Pôle Emploi"_s, tcfSomme, mt3, u"2600-2608;2610-2920"_s},
            {u"   Retraites T1"_s, tcfSomme, mt3, u"3100-3144;3150-3299;4200-4299;4140;4141"_s, 2019},
            {u"   Retraites T2"_s, tcfSomme, mt3, u"3300-3499;4300-4399"_s, 2019},
            {u"   CET"_s, tcfSomme, mt3, u"3145;3146;4100-4108;4124;4130;4145;4146"_s},
            {u"   Ret. condition sup."_s, tcfSomme, mt3, u"3148"_s, 2019},
            {u"   Déduc. Forfait"_s, tcfSomme, mt3, u"2210-2210"_s},
            {u"   Autres"_s, tcfSomme, mt3, u"3145;3500-3899;4500-4999"_s},
            {u"   TOTAL"_s, tcfSomme, mt3, u"5000-5000"_s},
            {u"Prim. slt Fiscale"_s, tcfSomme, mt3, u"5010-5079;5090-5099"_s},
            {u"NET IMP."_s, tcfSomme, mt3, u"5100-5100"_s},
            {u"CSG / CRDS"_s, tcfSomme, mt3, u"5200-5203;5080-5089;5220-5225;5095-5095;5231-5233"_s},
            {u"Divers +"_s, tcfSomme, mt3, u"5299-6550;6551-6555;6556-6599"_s},
            {u"Divers -"_s, tcfSomme, mt3, u"6800-6800"_s},
            {u"Av. en nature"_s, tcfSomme, mt3, u"8500-8599"_s},
            {u"Acompte"_s, tcfSomme, mt3, u"6900-6909"_s},
            {u"NET A PAYER"_s, tcfSomme, mt7, u"9950-9950"_s},
        }};
    }();
    return lignes;
}

QString DateAffichee(const QString &Date)
{
    return Date.trimmed().isEmpty() ? QString()
                                    : QELDateHeure::ConvertirChaineBaseEnChaineDate(Date.trimmed());
}

QList<std::pair<int, int>> DecouperFourchettes(const QString &Rubriques)
{
    QList<std::pair<int, int>> l;
    for (const QString &p : Rubriques.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype tiret = p.indexOf(u'-');
        const int de = Conversions::StrToInt((tiret < 0 ? p : p.left(tiret)).trimmed());
        const QString fin = tiret < 0 ? QString() : p.mid(tiret + 1).trimmed();
        l.append({de, fin.isEmpty() ? de : Conversions::StrToInt(fin)});
    }
    return l;
}

TCalculFiscIndiv::TCalculFiscIndiv(TDataSet &KbmMemTableEdition, int Annee, TQELDataBase *BaseCPaie,
                                   TQELDataBase *BaseDossier)
    : FKbmMemTableEdition(KbmMemTableEdition)
    , FAnnee(Annee)
    , FBaseCPaie(BaseCPaie)
    , FBaseDossier(BaseDossier)
    , FFichierBulletin(std::make_unique<TFichierBulletin>(BaseDossier, BaseCPaie))
{}

TCalculFiscIndiv::~TCalculFiscIndiv() = default;

void TCalculFiscIndiv::ChargerLignes(TDataSet &Bulletins)
{
    FLignes.clear();
    FParMois.clear();
    FParContratMois.clear();
    std::array<TField *, 11> mt{};
    for (int i = 1; i <= 10; ++i)
        mt[i] = Bulletins.FieldByName(u"LB_R_MT_%1"_s.arg(i));
    TField *ctt = Bulletins.FieldByName(u"CTT_ID"_s);
    TField *etab = Bulletins.FieldByName(u"ETAB_ID"_s);
    TField *sal = Bulletins.FieldByName(u"SAL_ID"_s);
    TField *rub = Bulletins.FieldByName(u"RUB_ID"_s);
    TField *deb = Bulletins.FieldByName(u"BUL_DATE_DEB"_s);
    for (Bulletins.First(); !Bulletins.Eof(); Bulletins.Next()) {
        TLigne l{ctt->AsInteger(), etab->AsInteger(), sal->AsInteger(),
                 rub->AsInteger(), deb->AsString(),   {}};
        for (int i = 1; i <= 10; ++i)
            l.Mt[i] = mt[i]->IsNull() ? Currency() : Currency::FromDouble(mt[i]->AsFloat());
        FLignes.append(l);
        const auto connu = std::any_of(FListeAct.cbegin(), FListeAct.cend(), [&l](const TTriple &t) {
            return t.EtabId == l.EtabId && t.SalId == l.SalId && t.CttId == l.CttId;
        });
        if (!connu)
            FListeAct.append({l.EtabId, l.SalId, l.CttId});
    }
    // The rubrique order the first-value search walks; lines of one rubrique keep their order.
    std::stable_sort(FLignes.begin(), FLignes.end(),
                     [](const TLigne &A, const TLigne &B) { return A.RubId < B.RubId; });
    FParMois.clear();
    FParContratMois.clear();
    for (int i = 0; i < FLignes.size(); ++i) {
        const QString mois = FLignes[i].DateDeb.left(6);
        FParMois[mois].append(i);
        FParContratMois[QString::number(FLignes[i].CttId) + u'|' + mois].append(i);
    }
}

void TCalculFiscIndiv::RenseignerKbmEditionPourFicheIndividuelle(TParamsEditionGen &ParamsEdition,
                                                                 TTypeRegroupement TypeRegroupement)
{
    if (TypeRegroupement == ttEtablissement)
        throw EQELException(
            u"TCalculFiscIndiv.RenseignerKbmEditionPourFicheIndividuelle()"_s,
            u"Le regroupement par etablissement n'est pas disponible sur la fiche individuelle"_s);
    FTypeRegroupement = TypeRegroupement;
    const QDate deb = DateSerial::ToQDate(ParamsEdition.PeriodeDeb());
    const QDate fin = DateSerial::ToQDate(ParamsEdition.PeriodeFin());
    const TClauseEdition filtre = ParamsEdition.ObtenirClauseWhereFiltre(false);
    QString sql =
        u"select ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, SAL_ID, SAL_MATRICULE, IF(SAL_NOM_USAGE <> \"\", "
        "SAL_NOM_USAGE, SAL_NOM_NAISSANCE) AS SAL_NOM, SAL_PRENOM, SAL_DATE_NAISSANCE, SAL_NIR, CTT_ID, "
        "CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_LIBELLE_EMPLOI, CTT_CATEGORIE_QUALIF, SER_ID from contrat "
        "natural join salarie natural join etablissement "_s;
    if (!filtre.Texte.trimmed().isEmpty())
        sql += u" where "_s + filtre.Texte;
    sql += u"order by ETAB_ID, SAL_ID, CTT_ID"_s;
    for (int annee = deb.year(); annee <= fin.year(); ++annee) {
        FMoisDebut = annee == deb.year() ? deb.month() : 1;
        FMoisFin = annee == fin.year() ? fin.month() : 12;
        FAnnee = annee;
        auto q = RequeteDocuments::Ouvrir(FBaseDossier, sql, filtre.Valeurs);
        for (q->First(); !q->Eof(); q->Next()) {
            const auto texte = [&q](const QString &Champ) { return q->FieldByName(Champ)->AsString(); };
            const int etab = q->FieldByName(u"ETAB_ID"_s)->AsInteger();
            const int sal = q->FieldByName(u"SAL_ID"_s)->AsInteger();
            const int ctt = q->FieldByName(u"CTT_ID"_s)->AsInteger();
            {
                auto lignes = FFichierBulletin->CreerKbmContrat(ctt, FAnnee, FMoisDebut, FAnnee, FMoisFin,
                                                                false, rlAucun);
                ChargerLignes(*lignes);
            }
            if (FLignes.isEmpty())
                continue;
            const QList<std::pair<QString, QString>> identite{
                {u"ETAB_MATRICULE"_s, texte(u"ETAB_MATRICULE"_s)},
                {u"ETAB_LIBELLE"_s, texte(u"ETAB_LIBELLE"_s)},
                {u"SAL_MATRICULE"_s, texte(u"SAL_MATRICULE"_s)},
                {u"SAL_NOM"_s, texte(u"SAL_NOM"_s)},
                {u"SAL_PRENOM"_s, texte(u"SAL_PRENOM"_s)},
                {u"SAL_DATE_NAISSANCE"_s, DateAffichee(texte(u"SAL_DATE_NAISSANCE"_s))},
                {u"SAL_NIR"_s, texte(u"SAL_NIR"_s)},
                {u"CTT_DATE_ENTREE"_s, DateAffichee(texte(u"CTT_DATE_ENTREE"_s))},
                {u"CTT_DATE_SORTIE"_s, DateAffichee(texte(u"CTT_DATE_SORTIE"_s))},
                {u"CTT_QUALIFICATION"_s, texte(u"CTT_LIBELLE_EMPLOI"_s)},
                {u"CTT_CATEG"_s, ParamsEdition.ObtenirLibCategDepuisCode(texte(u"CTT_CATEGORIE_QUALIF"_s))},
                {u"CTT_SERVICE"_s,
                 ParamsEdition.ObtenirLibServiceDepuisCode(q->FieldByName(u"SER_ID"_s)->AsInteger())},
            };
            AjouterBloc(etab, sal, ctt, identite);
        }
    }
    FLignes.clear();
    FKbmMemTableEdition.First();
    const bool desc = ParamsEdition.OrdreTri() == TParamsEditionGen::otDecroissant;
    const QString suite = u"SAL_MATRICULE;CTT_ID;ANNEE;CODE"_s;
    QString tri;
    switch (ParamsEdition.CritereTri()) {
    case TParamsEditionGen::ctCategorie:
        tri = (desc ? u"CTT_CATEG:D;"_s : u"CTT_CATEG;"_s) + u"ETAB_MATRICULE;"_s + suite;
        break;
    case TParamsEditionGen::ctService:
        tri = (desc ? u"CTT_SERVICE:D;"_s : u"CTT_SERVICE;"_s) + u"ETAB_MATRICULE;"_s + suite;
        break;
    case TParamsEditionGen::ctEtab:
        tri = (desc ? u"ETAB_MATRICULE:D;"_s : u"ETAB_MATRICULE;"_s) + suite;
        break;
    case TParamsEditionGen::ctAucun:
        tri = u"ETAB_MATRICULE;"_s + suite;
        break;
    }
    FKbmMemTableEdition.SortOn(tri);
    FKbmMemTableEdition.First();
}

void TCalculFiscIndiv::RenseignerKbmEditionPourFicheFiscale(const QStringList &EtabIds)
{
    FMoisDebut = 1;
    FMoisFin = 12;
    QList<int> etabs;
    for (const QString &id : EtabIds)
        etabs << Conversions::StrToInt(id);
    if (EtabIds.isEmpty()) {
        auto q = RequeteDocuments::Ouvrir(FBaseDossier, u"SELECT ETAB_ID FROM ETABLISSEMENT"_s, {});
        for (q->First(); !q->Eof(); q->Next())
            etabs << q->Fields(0)->AsInteger();
    }
    for (const int etab : etabs) {
        FTypeRegroupement = ttEtablissement;
        {
            auto lignes =
                FFichierBulletin->CreerKbmEtablissement(etab, FAnnee, 1, FAnnee, 12, false, rlAucun);
            ChargerLignes(*lignes);
        }
        if (!FLignes.isEmpty())
            AjouterBloc(etab, 0, 0, {});
    }
    FLignes.clear();
}

void TCalculFiscIndiv::AjouterBloc(int EtabId, int SalId, int CttId,
                                   const QList<std::pair<QString, QString>> &Identite)
{
    TDataSet &t = FKbmMemTableEdition;
    const bool avecContrat = FTypeRegroupement != ttEtablissement;
    TField *annee = t.FindField(u"ANNEE"_s);
    const auto &lignes = LignesFicheFiscIndiv();
    for (int code = 0; code < NbLignesFicheFiscIndiv; ++code) {
        const TTypeCalcul &l = lignes[code];
        t.Append();
        t.FieldByName(u"CODE"_s)->SetAsInteger(code);
        t.FieldByName(u"ETAB_ID"_s)->SetAsString(QString::number(EtabId));
        if (avecContrat) {
            t.FieldByName(u"CTT_ID"_s)->SetAsInteger(CttId);
            t.FieldByName(u"SAL_ID"_s)->SetAsInteger(SalId);
        }
        if (annee)
            annee->SetAsInteger(FAnnee);
        t.FieldByName(u"LIBELLE"_s)->SetAsString(l.Libelle);
        for (const auto &[champ, valeur] : Identite)
            t.FieldByName(champ)->SetAsString(valeur);
        if (l.TypeCalculFourchette != tcfLibelle) {
            Currency total;
            for (int m = FMoisDebut; m <= FMoisFin; ++m) {
                const Currency v = ValeurMois(l, EtabId, SalId, CttId, m);
                EcrireMontant(t.FieldByName(u"P%1"_s.arg(m)), v);
                total += v;
            }
            EcrireMontant(t.FieldByName(u"TOTAL"_s), total);
        }
        t.Post();
    }
}

Currency TCalculFiscIndiv::ValeurMois(const TTypeCalcul &Ligne, int EtabId, int SalId, int CttId, int Mois)
{
    if (Ligne.TypeCalculFourchette == tcfNombreBulletin)
        return Currency::FromDouble(CompterBulletins(EtabId, SalId, CttId, Mois));
    const QString mois = u"%1%2"_s.arg(FAnnee, 4, 10, QLatin1Char('0')).arg(Mois, 2, 10, QLatin1Char('0'));
    const QList<std::pair<int, int>> fourchettes = DecouperFourchettes(Ligne.Rubriques);
    const int colonne = ColonneMontant(Ligne.Colonne);
    if (Ligne.TypeCalculFourchette == tcfSomme) {
        Currency v;
        for (const auto &[de, a] : fourchettes) {
            Currency s;
            if (const auto it = FParMois.constFind(mois); it != FParMois.cend()) {
                const auto [debut, fin] = Plage(*it, de, a);
                for (auto i = debut; i != fin; ++i)
                    s += FLignes[*i].Mt[colonne];
            }
            // The deductions of 6551 to 6555 lower the other miscellaneous additions.
            if (de == 6551 && a == 6555)
                v -= s;
            else
                v += s;
        }
        return v;
    }
    // Each contract of the block gives its first non-zero value, the ranges tried in order; the block's
    // value is their sum, so that a contract whose base sits in a later range still counts.
    Currency total;
    for (const TTriple &t : FListeAct) {
        const bool membre = t.EtabId == EtabId &&
                            (FTypeRegroupement == ttEtablissement ||
                             (t.SalId == SalId && (FTypeRegroupement == ttSalarie || t.CttId == CttId)));
        if (!membre)
            continue;
        for (const auto &[de, a] : fourchettes) {
            const Currency v = PremiereValeur(colonne, de, a, t.CttId, mois);
            if (v != Currency()) {
                total += v;
                break;
            }
        }
    }
    return total;
}

std::pair<QList<int>::const_iterator, QList<int>::const_iterator>
TCalculFiscIndiv::Plage(const QList<int> &Positions, int De, int A) const
{
    const auto debut = std::lower_bound(Positions.cbegin(), Positions.cend(), De,
                                        [this](int I, int Rub) { return FLignes[I].RubId < Rub; });
    const auto fin = std::upper_bound(debut, Positions.cend(), A,
                                      [this](int Rub, int I) { return Rub < FLignes[I].RubId; });
    return {debut, fin};
}

Currency TCalculFiscIndiv::PremiereValeur(int Colonne, int De, int A, int CttId, const QString &Mois) const
{
    // Rubrique after rubrique, of each only its first line of the month.
    const auto it = FParContratMois.constFind(QString::number(CttId) + u'|' + Mois);
    if (it == FParContratMois.cend())
        return Currency();
    const auto [debut, fin] = Plage(*it, De, A);
    int rubPrec = -1;
    for (auto i = debut; i != fin; ++i) {
        const TLigne &l = FLignes[*i];
        if (l.RubId == rubPrec)
            continue;
        rubPrec = l.RubId;
        if (l.Mt[Colonne] != Currency())
            return l.Mt[Colonne];
    }
    return Currency();
}

int TCalculFiscIndiv::CompterBulletins(int EtabId, int SalId, int CttId, int Mois)
{
    const QString d1 = u"%1%2"_s.arg(FAnnee, 4, 10, QLatin1Char('0')).arg(Mois, 2, 10, QLatin1Char('0'));
    RequeteDocuments::TValeurs valeurs{
        {u"ETAB"_s, EtabId},
        {u"D1"_s, d1 + u"01"_s},
        {u"D2"_s, d1 + u"%1"_s.arg(NbJoursDuMois(Mois, FAnnee), 2, 10, QLatin1Char('0'))},
    };
    QString clause;
    switch (FTypeRegroupement) {
    case ttSalarie:
        clause =
            u"WHERE (CTT_ID IN (SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = :ETAB AND SAL_ID = :SAL)) AND "
            "(BUL_DATE_DEB >= :D1 AND BUL_DATE_FIN <= :D2)"_s;
        valeurs.append({u"SAL"_s, SalId});
        break;
    case ttContrat:
        clause = u"WHERE (CTT_ID IN (SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = :ETAB)) AND (BUL_DATE_DEB >= "
                 ":D1 AND BUL_DATE_FIN <= :D2) AND CTT_ID = :CTT"_s;
        valeurs.append({u"CTT"_s, CttId});
        break;
    case ttEtablissement:
        clause = u"WHERE (CTT_ID IN (SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = :ETAB)) AND (BUL_DATE_DEB >= "
                 ":D1 AND BUL_DATE_FIN <= :D2)"_s;
        break;
    default:
        throw Exception(u"Ce type de regroupement n' pas géré par le logiciel."_s);
    }
    auto q = RequeteDocuments::Ouvrir(FBaseDossier, u"SELECT COUNT(*) AS COUNTBUL FROM BULLETIN "_s + clause,
                                      valeurs);
    return q->FieldByName(u"COUNTBUL"_s)->AsInteger();
}
