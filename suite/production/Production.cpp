#include "suite/production/Production.h"

#include "base/DateSerial.h"
#include "base/QELException.h"
#include "bridge/service/ServiceQelPaieCT.h"
#include "core/AvancementDossier.h"
#include "core/GestionDSD.h"
#include "core/QELPaieDatabase.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/Cotisations.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/DeclarationSalarie.h"
#include "model/entities/DsnControle.h"
#include "model/entities/ElementsPaie.h"
#include "model/entities/Employeur.h"
#include "model/entities/Versement.h"
#include "suite/production/CategoriesClarifiees.h"
#include "suite/production/CotisationsUrssaf.h"
#include "suite/production/Plafond.h"
#include "suite/production/ReductionGenerale.h"
#include "suite/production/SoldeToutCompte.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The tracking record's states this stand-in reads or writes.
constexpr int EtatAttenteCalcul = 10;
constexpr int EtatErreurCalcul = 20;
constexpr int EtatCalculee = 30;
constexpr int EtatControleeErreurs = 40;
constexpr int EtatControleeAvertissements = 50;
constexpr int EtatValideeAGenerer = 60;
constexpr int EtatEnGeneration = 70;
constexpr int EtatGeneree = 90;
// The payslip states of a calculated payslip and of one the calculation could not make.
constexpr int BulletinCalcule = 4;
constexpr int BulletinEnErreur = 3;

QString TexteException(const std::exception &E)
{
    if (const auto *e = dynamic_cast<const Exception *>(&E))
        return e->Message();
    return QString::fromUtf8(E.what());
}

// A date stored as "YYYYMMDD"; ZeroDate when empty or malformed.
TDateTime DateStockee(const QString &Texte)
{
    const QDate d = QDate::fromString(Texte.left(8), u"yyyyMMdd"_s);
    return d.isValid() ? DateSerial::EncodeDate(d.year(), d.month(), d.day()) : DateSerial::ZeroDate;
}

// One request read from the dossier's tracking table.
struct TDemande
{
    qint64 Id = 0;
    qint64 EtabId = 0;
    qint64 DsnId = 0;
    qint64 CttId = 0; // the contract of a single end-of-contract declaration, 0 for the others
    QString Periode;  // YYYYMM
    QString Nature;
    QString Type;
    QString Champ;
};

QList<TDemande> Demandes(TMariaDBConnexion &Paie, int Etat)
{
    QList<TDemande> demandes;
    TMariaDBResultat r(Paie,
                       u"SELECT DSD_ID, ETAB_ID, DSN_ID, COALESCE(CTT_ID, 0), DSD_PERIODE, DSD_NATURE, "
                       "DSD_TYPE, DSD_CHAMP FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_I_ETAT = %1 "
                       "ORDER BY DSD_ID"_s.arg(Etat),
                       true);
    while (r.Suivant())
        demandes << TDemande{r.Texte(0).toLongLong(),
                             r.Texte(1).toLongLong(),
                             r.Texte(2).toLongLong(),
                             r.Texte(3).toLongLong(),
                             r.Texte(4),
                             r.Texte(5),
                             r.Texte(6),
                             r.Texte(7)};
    return demandes;
}

void EcrireEtat(TMariaDBConnexion &Paie, qint64 Id, int Etat, qint64 DsnId, const QVariant &Commentaire)
{
    TMariaDBCommande c(Paie, u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = ?, DSN_ID = ?, "
                             "DSD_MEMO_COMMENTAIRE = ? WHERE DSD_ID = ?"_s);
    c.Executer({Etat, DsnId, Commentaire, Id});
}

// What a contract's payslips of the month pay, read from their lines as the payroll's reports read
// them: the net paid (item 9950, amount 7), the taxable net (item 5100, else the one the net line
// carries, amount 5), the gross (item 2000, else the sum of the pay lines below it) and the base
// salary's amount and hours (items 100 to 119). Regularisation payslips belong to another month.
struct TPaieDuMois
{
    bool Bulletin = false; // the contract has a payslip in the month
    double NetVerse = 0;
    double NetFiscal = 0;
    double Brut = 0;
    double SalaireBase = 0;
    double Heures = 0;
};

TPaieDuMois PaieDuMois(TMariaDBConnexion &Paie, qint64 ContratId, const QString &Periode)
{
    TMariaDBResultat r(
        Paie,
        u"SELECT COUNT(DISTINCT b.BUL_ID), "
        "COALESCE(SUM(CASE WHEN l.RUB_ID = 9950 THEN l.LB_R_MT_7 END), 0), "
        "SUM(CASE WHEN l.RUB_ID = 5100 THEN l.LB_R_MT_3 END), "
        "COALESCE(SUM(CASE WHEN l.RUB_ID = 9950 THEN l.LB_R_MT_5 END), 0), "
        "SUM(CASE WHEN l.RUB_ID = 2000 THEN l.LB_R_MT_3 END), "
        "COALESCE(SUM(CASE WHEN l.RUB_ID < 2000 THEN l.LB_R_MT_3 END), 0), "
        "COALESCE(SUM(CASE WHEN l.RUB_ID BETWEEN 100 AND 119 THEN l.LB_R_MT_3 END), 0), "
        "COALESCE(SUM(CASE WHEN l.RUB_ID BETWEEN 100 AND 119 THEN l.LB_R_MT_1 END), 0) "
        "FROM BULLETIN b LEFT JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE b.CTT_ID = %1 AND "
        "b.BUL_DATE_DEB LIKE %2 AND COALESCE(b.BUL_PERIODE_REGUL, '') = ''"_s.arg(ContratId)
            .arg(Paie.Litteral(Periode + u'%')),
        true);
    TPaieDuMois p;
    if (!r.Suivant() || r.Texte(0).toInt() == 0)
        return p;
    const auto montant = [&r](int Colonne) { return r.Texte(Colonne).toDouble(); };
    p.Bulletin = true;
    p.NetVerse = montant(1);
    p.NetFiscal = r.EstNull(2) ? montant(3) : montant(2);
    p.Brut = r.EstNull(4) ? montant(5) : montant(4);
    p.SalaireBase = montant(6);
    p.Heures = montant(7);
    return p;
}

// A contract's payment of the month: its net amounts, its gross remuneration, its base salary with the
// hours worked, and the gross as its uncapped liable base, all from the payslips.
void DeclarerPaie(TServiceQelPaieCT &Service, TVersement &Versement, const TPaieDuMois &P, const QDate &Mois)
{
    Versement.SetNetVerseCalc(P.NetVerse);
    Versement.SetNetFiscalCalc(P.NetFiscal);
    Service.Stocker(Versement);
    if (!P.Bulletin)
        return;
    const QDate fin = Mois.addMonths(1).addDays(-1);
    const TDateTime debut = DateSerial::EncodeDate(Mois.year(), Mois.month(), 1);
    const TDateTime dernier = DateSerial::EncodeDate(fin.year(), fin.month(), fin.day());
    const auto remuneration = [&](const QString &Type, double Montant) {
        TRemuneration rem;
        rem.SetVersementId(Versement.Id());
        rem.SetTypeRem(Type);
        rem.SetDateDeb(debut);
        rem.SetDateFin(dernier);
        rem.SetMontantCalc(Montant);
        Service.Stocker(rem);
        return rem.Id();
    };
    remuneration(u"001"_s, P.Brut);
    if (P.SalaireBase != 0 || P.Heures != 0) {
        TActivite heures;
        heures.SetRemunerationId(remuneration(u"010"_s, P.SalaireBase));
        heures.SetTypeAct(u"01"_s);
        heures.SetUnite(u"10"_s);
        heures.SetMesureCalc(P.Heures);
        Service.Stocker(heures);
    }
    TBaseAssujettie base;
    base.SetVersementId(Versement.Id());
    base.SetCode(u"03"_s);
    base.SetDateDebRatt(debut);
    base.SetDateFinRatt(dernier);
    base.SetMontantCalc(P.Brut);
    Service.Stocker(base);
}

// Copies into Etab the dossier's record of the establishment of that code and NIC when its declarations
// already made one; false when none.
bool ReprendreEtablissement(TServiceQelPaieCT &Service, const QString &Code, const QString &Nic,
                            TEtablissement &Etab)
{
    const auto liste = Service.RecupEtablissements();
    for (int i = 0; i < liste->Count(); ++i)
        if (liste->Items(i)->Code() == Code && liste->Items(i)->Nic() == Nic) {
            Etab.Assigner(liste->Items(i));
            return true;
        }
    return false;
}

// The declaration of the request's establishment and month, built through the service from the
// dossier's payroll base: the establishment and its company, then per contract present in the month
// its employee, the contract (with its end when it leaves in the month) and the month's payment with
// the pay its payslips give; a monthly declaration, what the establishment owes the URSSAF for the month,
// with its payment, from the payslips' contribution lines. A single end-of-contract declaration holds its
// own contract only.
qint64 Construire(TServiceQelPaieCT &Service, TMariaDBConnexion &Paie, const TDemande &D,
                  const QString &BaseCommune)
{
    const QDate mois = QDate::fromString(D.Periode + u"01"_s, u"yyyyMMdd"_s);
    if (!mois.isValid())
        throw Exception(u"Période invalide : %1"_s.arg(D.Periode));
    TMariaDBResultat e(
        Paie,
        u"SELECT ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC, ETAB_APE, ETAB_NOM, ETAB_NUM_LIB_VOIE, "
        "ETAB_CODE_POSTAL, ETAB_VILLE FROM ETABLISSEMENT WHERE ETAB_ID = %1"_s.arg(D.EtabId),
        true);
    if (!e.Suivant())
        throw Exception(u"Établissement %1 absent du dossier"_s.arg(D.EtabId));
    TEtablissement etab;
    const QString code = e.Texte(0).isEmpty() ? u"E%1"_s.arg(D.EtabId) : e.Texte(0);
    // The establishment's one record, made at its first declaration and brought up to date at the next
    // ones: every declaration of the establishment points at it, so that what lists the establishments
    // names each once and finds all its declarations.
    const bool nouveau = !ReprendreEtablissement(Service, code, e.Texte(3), etab);
    etab.SetCode(code);
    // The establishment's corporate name; its label only when the payroll base has none.
    etab.SetRs(e.Texte(5).trimmed().isEmpty() ? e.Texte(1) : e.Texte(5));
    etab.SetNic(e.Texte(3));
    etab.SetApe(e.Texte(4));
    Service.Stocker(etab);
    // Its address as the payroll base holds it: the declaration's establishment and company frames
    // show it, and the declared file carries it.
    if (nouveau && (!e.Texte(6).trimmed().isEmpty() || !e.Texte(7).trimmed().isEmpty() ||
                    !e.Texte(8).trimmed().isEmpty())) {
        TEtablissementAdresse adresse;
        adresse.SetEtablissementId(etab.Id());
        adresse.SetLibVoie(e.Texte(6));
        adresse.SetCodePostal(e.Texte(7));
        adresse.SetLocalite(e.Texte(8));
        Service.Stocker(adresse);
    }
    TEntreprise entreprise;
    entreprise.SetSiren(e.Texte(2));
    entreprise.SetEtablissementId(etab.Id());
    Service.Stocker(entreprise);

    const QString nature = D.Nature.isEmpty() ? u"01"_s : D.Nature;
    const bool finContrat = nature == u"07"_s && D.CttId > 0;
    TDsnDossier dsn;
    dsn.SetNature(nature);
    dsn.SetTypeDsn(D.Type.isEmpty() ? u"01"_s : D.Type);
    dsn.SetFraction(11);
    dsn.SetNumOrdre(Service.CreerNumeroOrdreDsn());
    dsn.SetChamp(D.Champ.isEmpty() ? u"01"_s : D.Champ);
    dsn.SetDateMois(DateSerial::EncodeDate(mois.year(), mois.month(), 1));
    dsn.SetEtablissementId(etab.Id());
    // Built under the norm's phase 3, whose value lists the common base holds.
    dsn.SetPhase(3);
    Service.Stocker(dsn);

    TMariaDBResultat c(
        Paie,
        u"SELECT c.CTT_ID, c.SAL_ID, c.CTT_NUM_CONTRAT, c.CTT_DATE_ENTREE, c.CTT_NATURE_CONTRAT, s.SAL_NIR, "
        "s.SAL_NOM_NAISSANCE, s.SAL_PRENOM, s.SAL_TITRE, s.SAL_DATE_NAISSANCE, c.CTT_DATE_SORTIE, "
        "c.CTT_MOTIF_FIN FROM CONTRAT c JOIN SALARIE s ON s.SAL_ID = c.SAL_ID WHERE c.ETAB_ID = %1 AND "
        "LEFT(c.CTT_DATE_ENTREE, 6) <= %2 AND (c.CTT_DATE_SORTIE = '' OR LEFT(c.CTT_DATE_SORTIE, 6) >= %2)%3 "
        "ORDER BY c.CTT_ID"_s.arg(D.EtabId)
            .arg(Paie.Litteral(D.Periode))
            .arg(finContrat ? u" AND c.CTT_ID = %1"_s.arg(D.CttId) : QString()),
        true);
    // The employees' payroll codes and the contracts' jobs: a company's identity import reads them back
    // from its declarations.
    QHash<qint64, std::pair<QString, QString>> identites;
    {
        TMariaDBResultat i(
            Paie,
            u"SELECT c.CTT_ID, s.SAL_MATRICULE, c.CTT_LIBELLE_EMPLOI FROM CONTRAT c JOIN SALARIE s "
            "ON s.SAL_ID = c.SAL_ID WHERE c.ETAB_ID = %1"_s.arg(D.EtabId),
            true);
        while (i.Suivant())
            identites.insert(i.Texte(0).toLongLong(), {i.Texte(1), i.Texte(2)});
    }
    while (c.Suivant()) {
        const qint64 contratId = c.Texte(0).toLongLong();
        const qint64 salarieId = c.Texte(1).toLongLong();
        const auto &[codeSalarie, emploi] = identites.value(contratId);
        TDeclarationSalarie sal;
        sal.SetCode(codeSalarie);
        sal.SetDsnId(dsn.Id());
        sal.SetSalarieId(salarieId);
        sal.SetNir(c.Texte(5));
        sal.SetNomFam(c.Texte(6));
        sal.SetPrenom(c.Texte(7));
        sal.SetCivilite(c.Texte(8).startsWith(u"M."_s) || c.Texte(8) == u"M"_s ? u"01"_s : u"02"_s);
        sal.SetNaissanceDate(DateStockee(c.Texte(9)));
        Service.Stocker(sal);
        TDeclarationContrat ct;
        ct.SetDsnId(dsn.Id());
        ct.SetSalarieId(salarieId);
        ct.SetContratId(contratId);
        ct.SetEtablissementId(etab.Id());
        ct.SetDateDeb(DateStockee(c.Texte(3)));
        ct.SetNature(c.Texte(4).isEmpty() ? u"01"_s : c.Texte(4));
        ct.SetNumero(c.Texte(2));
        ct.SetEmploi(emploi);
        // Every contract present in the month is declared; the user may exclude one in the window.
        ct.SetInclure(true);
        if (c.Texte(10).left(6) == D.Periode || finContrat) {
            ct.SetDateFin(DateStockee(c.Texte(10)));
            ct.SetMotifRupture(c.Texte(11));
        }
        Service.Stocker(ct);
        TVersement vers;
        vers.SetDsnId(dsn.Id());
        vers.SetContratId(contratId);
        const QDate fin = mois.addMonths(1).addDays(-1);
        vers.SetDate(DateSerial::EncodeDate(fin.year(), fin.month(), fin.day()));
        vers.SetNumero(1);
        DeclarerPaie(Service, vers, PaieDuMois(Paie, contratId, D.Periode), mois);
    }
    // Without a membership of the URSSAF the slip has no fund to go to: the declaration's control then
    // says that the contributions are declared to nobody.
    if (nature == u"01"_s) {
        const QList<CotisationsUrssaf::TLigne> cotisations =
            CotisationsUrssaf::DuMois(Paie, D.EtabId, D.Periode);
        if (!cotisations.isEmpty())
            if (const auto urssaf = CotisationsUrssaf::Organisme(Paie, D.EtabId, BaseCommune))
                CotisationsUrssaf::Declarer(Service, dsn.Id(), *urssaf, cotisations);
    }
    return dsn.Id();
}

// The columns of a payroll table but those named, in the table's order, for an INSERT ... SELECT.
QString Colonnes(TMariaDBConnexion &Paie, const QString &Table, const QStringList &Sauf)
{
    QStringList exclues;
    for (const QString &c : Sauf)
        exclues << Paie.Litteral(c);
    TMariaDBResultat r(
        Paie,
        u"SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
        "LOWER(TABLE_NAME) = LOWER(%1) AND COLUMN_NAME NOT IN (%2) ORDER BY ORDINAL_POSITION"_s.arg(
            Paie.Litteral(Table), exclues.join(u", "_s)),
        true);
    QStringList colonnes;
    while (r.Suivant())
        colonnes << TMariaDBConnexion::Identifiant(r.Texte(0));
    return colonnes.join(u", "_s);
}

double Arrondi(double Valeur, int Decimales = 2)
{
    const double f = std::pow(10.0, Decimales);
    return std::round(Valeur * f) / f;
}

// A contract's first payslip, calculated from the contract as the payroll service does for a hire: the
// base salary in force at the month's end (SALAIRE_DE_BASE) for the contract's monthly hours
// (CTT_R_NB_HEURES, 151.67 when none), both in proportion to the calendar days of the month under
// contract; the contributions of the dossier's latest payslip before the month that has any (its items
// 2001 to 4999), each on the gross at that payslip's rates with the sign of its amounts; the totals,
// the taxable net (the net plus the share of its gross that the model adds to its net), the net to pay
// with the footer (item 9950, the model's ceiling in proportion) and the year's figures (item 9951,
// the month's: a first payslip), the paid leave acquired in the month (2.08 days in proportion), and,
// when the model has them, its day costs of paid leave and the general reduction's data in proportion
// to the gross. The new payslip's id, or 0 with the reason.
qint64 PremierBulletin(TMariaDBConnexion &Paie, const QString &Contrat, const QDate &Debut, QString &Raison)
{
    const QDate fin = Debut.addMonths(1).addDays(-1);
    const QString jour1 = Debut.toString(u"yyyyMMdd"_s), dernier = fin.toString(u"yyyyMMdd"_s);
    TMariaDBResultat c(
        Paie,
        u"SELECT c.CTT_DATE_ENTREE, COALESCE(c.CTT_DATE_SORTIE, ''), COALESCE(c.CTT_R_NB_HEURES, 0), "
        "(SELECT s.SDB_R_MT_SAL FROM SALAIRE_DE_BASE s WHERE s.CTT_ID = c.CTT_ID AND "
        "COALESCE(s.SDB_DATE_DEB, "
        "'') <= %2 ORDER BY s.SDB_DATE_DEB DESC, s.SDB_ID DESC LIMIT 1), CONCAT(IF(TRIM(COALESCE("
        "sa.SAL_NOM_USAGE, '')) = '', COALESCE(sa.SAL_NOM_NAISSANCE, ''), sa.SAL_NOM_USAGE), ' ', "
        "COALESCE(sa.SAL_PRENOM, '')), COALESCE(sa.SAL_NUM_LIB_VOIE, ''), TRIM(CONCAT(COALESCE("
        "sa.SAL_CODE_POSTAL, ''), ' ', COALESCE(sa.SAL_VILLE, ''))) FROM CONTRAT c LEFT JOIN SALARIE sa ON "
        "sa.SAL_ID = c.SAL_ID WHERE c.CTT_ID = %1"_s.arg(Paie.Litteral(Contrat), Paie.Litteral(dernier)),
        true);
    if (!c.Suivant()) {
        Raison = u"Bulletin non calculé : le contrat n'existe plus."_s;
        return 0;
    }
    const double salaire = c.Texte(3).toDouble();
    if (salaire <= 0) {
        Raison = u"Bulletin non calculé : aucun salaire de base au contrat pour le mois."_s;
        return 0;
    }
    const QDate entree = QDate::fromString(c.Texte(0).left(8), u"yyyyMMdd"_s);
    const QDate sortie = QDate::fromString(c.Texte(1).left(8), u"yyyyMMdd"_s);
    const QDate de = entree.isValid() && entree > Debut ? entree : Debut;
    const QDate a = sortie.isValid() && sortie < fin ? sortie : fin;
    if (a < de) {
        Raison = u"Bulletin non calculé : le contrat n'est pas en cours sur le mois."_s;
        return 0;
    }
    const double prorata = double(de.daysTo(a) + 1) / double(Debut.daysInMonth());
    const double heuresContrat = c.Texte(2).toDouble() > 0 ? c.Texte(2).toDouble() : 151.67;
    const double heures = Arrondi(heuresContrat * prorata);
    const double brut = Arrondi(salaire * prorata);

    // The model: the dossier's latest payslip before the month with contributions.
    QString modele;
    {
        TMariaDBResultat m(Paie,
                           u"SELECT b.BUL_ID FROM BULLETIN b WHERE b.BUL_DATE_DEB < %1 AND COALESCE("
                           "b.BUL_PERIODE_REGUL, '') = '' AND EXISTS (SELECT 1 FROM LIGNE_BULLETIN l WHERE "
                           "l.BUL_ID = b.BUL_ID AND l.RUB_ID BETWEEN 2001 AND 4999) ORDER BY b.BUL_DATE_DEB "
                           "DESC, b.BUL_ID DESC LIMIT 1"_s.arg(Paie.Litteral(jour1)),
                           true);
        if (m.Suivant())
            modele = m.Texte(0);
    }
    // The model's lines by item: label, category, amounts 1 to 10.
    struct TLigne
    {
        int Rubrique = 0;
        QString Libelle;
        int Categorie = 0;
        double Mt[11] = {};
    };
    QList<TLigne> lignesModele;
    if (!modele.isEmpty()) {
        TMariaDBResultat l(Paie,
                           u"SELECT RUB_ID, COALESCE(LB_LIBELLE, ''), COALESCE(LB_I_CODE_CLARIFIE, 0), "
                           "LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, "
                           "LB_R_MT_8, LB_R_MT_9, LB_R_MT_10 FROM LIGNE_BULLETIN WHERE BUL_ID = %1 ORDER BY "
                           "RUB_ID, LB_ID"_s.arg(modele),
                           true);
        while (l.Suivant()) {
            TLigne x{l.Texte(0).toInt(), l.Texte(1), l.Texte(2).toInt()};
            for (int k = 1; k <= 10; ++k)
                x.Mt[k] = l.Texte(2 + k).toDouble();
            lignesModele << x;
        }
    }
    const auto montantModele = [&](int Rubrique, int K) {
        for (const TLigne &x : std::as_const(lignesModele))
            if (x.Rubrique == Rubrique)
                return x.Mt[K];
        return 0.0;
    };
    const auto aLigne = [&](int Rubrique) {
        return std::any_of(lignesModele.cbegin(), lignesModele.cend(),
                           [Rubrique](const TLigne &x) { return x.Rubrique == Rubrique; });
    };
    double brutModele = montantModele(2000, 3);
    if (brutModele == 0)
        for (const TLigne &x : std::as_const(lignesModele))
            if (x.Rubrique < 2000)
                brutModele += x.Mt[3];
    const double partBrut = brutModele != 0 ? brut / brutModele : 0;

    // The monthly social-security ceiling, in proportion: the base of the capped contributions.
    const double plafond = Arrondi(montantModele(9950, 2) * prorata);
    // The general reduction's minimum-wage base, in proportion like the hours.
    const double smic = Arrondi(montantModele(ReductionGenerale::RubriqueBase, 6) * prorata);
    QList<TLigne> lignes;
    lignes << TLigne{100,
                     u"Salaire de base"_s,
                     CategoriesClarifiees::SalaireDeBase,
                     {0, heures, Arrondi(salaire / heuresContrat, 4), brut}};
    lignes << TLigne{2000, u"Salaire brut"_s, CategoriesClarifiees::Brut, {0, heures, 0, brut}};
    double retenues = 0, patronales = 0;
    const auto signe = [](double Modele) { return Modele < 0 ? -1.0 : 1.0; };
    for (const TLigne &x : std::as_const(lignesModele)) {
        if (x.Rubrique < 2001 || x.Rubrique > 4999)
            continue;
        TLigne l{x.Rubrique, x.Libelle, x.Categorie};
        const double base = CotisationPlafonnee(x.Rubrique) && plafond > 0 ? std::min(brut, plafond) : brut;
        l.Mt[1] = base;
        l.Mt[2] = x.Mt[2];
        l.Mt[3] = signe(x.Mt[3]) * Arrondi(base * std::abs(x.Mt[2]) / 100);
        l.Mt[5] = x.Mt[5];
        l.Mt[6] = signe(x.Mt[6]) * Arrondi(base * std::abs(x.Mt[5]) / 100);
        l.Mt[8] = x.Mt[8];
        if (x.Rubrique == ReductionGenerale::Rubrique) {
            // The model's coefficient is for the model's gross: the hire's is worked out for its own
            // gross and minimum-wage base (both in proportion); without them the model's rate stays.
            const double avant = ReductionGenerale::CoefficientLigne(x.Mt);
            const double maximal = ReductionGenerale::CoefficientMaximal(
                avant, montantModele(ReductionGenerale::RubriqueBase, 6), brutModele);
            if (avant > 0 && maximal >= 0)
                ReductionGenerale::Appliquer(l.Mt, ReductionGenerale::Coefficient(maximal, smic, brut), brut);
        }
        lignes << l;
    }
    ReductionGenerale::PlafonnerAuxCotisations(lignes);
    for (const TLigne &l : std::as_const(lignes))
        if (l.Rubrique >= 2001 && l.Rubrique <= 4999) {
            retenues += l.Mt[3];
            patronales += l.Mt[6];
        }
    retenues = Arrondi(retenues);
    patronales = Arrondi(patronales);
    const double net = Arrondi(brut - retenues);
    const double imposable = Arrondi(net + (montantModele(5100, 3) - montantModele(9950, 7)) * partBrut);
    lignes << TLigne{5000,
                     u"Total des retenues"_s,
                     CategoriesClarifiees::TotalCotisations,
                     {0, 0, 0, retenues, 0, 0, patronales}};
    lignes << TLigne{5100, u"Net imposable"_s, 0, {0, 0, 0, imposable}};
    if (aLigne(7561))
        lignes << TLigne{7561, u"Base réduction"_s, 0, {0, 0, 0, 0, 0, 0, smic, 0, 0, brut}};
    if (aLigne(7562))
        lignes << TLigne{7562, u"Salaire versé"_s, 0, {0, 0, 0, 0, 0, 0, brut}};
    for (int r : {9006, 9007, 9008})
        if (aLigne(r))
            lignes << TLigne{r,
                             u"Coût journalier CP"_s,
                             0,
                             {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Arrondi(montantModele(r, 10) * partBrut)}};
    const TLigne pied{
        9950, u"Net à payer"_s, 0, {0, heures, plafond, brut, retenues, imposable, patronales, net, net}};
    lignes << pied;
    TLigne cumuls = pied;
    cumuls.Rubrique = 9951;
    cumuls.Libelle = u"Cumuls"_s;
    cumuls.Mt[7] = cumuls.Mt[8] = 0;
    lignes << cumuls;
    lignes << TLigne{9973, u"Congés payés en cours"_s, 0, {0, Arrondi(2.08 * prorata)}};

    TMariaDBCommande bulletin(Paie,
                              u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL, "
                              "BUL_NOM_PRENOM_SAL, BUL_ADR1_SAL, BUL_ADR3_SAL) VALUES (?, ?, ?, ?, ?, ?, "
                              "?)"_s);
    bulletin.Executer({Contrat, jour1, dernier, dernier, c.Texte(4).trimmed(), c.Texte(5), c.Texte(6)});
    const qint64 id = Paie.DernierIdInsere();
    TMariaDBCommande ligne(Paie,
                           u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_I_CODE_CLARIFIE, "
                           "LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, "
                           "LB_R_MT_8, LB_R_MT_9, LB_R_MT_10) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?)"_s);
    for (const TLigne &l : std::as_const(lignes)) {
        QVariantList v{id, l.Rubrique, l.Libelle, l.Categorie};
        for (int k = 1; k <= 10; ++k)
            v << l.Mt[k];
        ligne.Executer(v);
    }
    return id;
}

// A payslip repeated from an earlier one: its general reduction within the employer's contributions it
// is taken from (a model may carry more, a payroll's or one written before the rule), the employer's
// totals (item 5000 and the footer 9950, amount 6) following what the reduction gives back.
void PlafonnerReduction(TMariaDBConnexion &Paie, qint64 Bulletin)
{
    struct TLigne
    {
        qint64 Id = 0;
        int Rubrique = 0;
        double Mt[11] = {};
    };
    QList<TLigne> lignes;
    {
        TMariaDBResultat l(
            Paie,
            u"SELECT LB_ID, RUB_ID, COALESCE(LB_R_MT_6, 0) FROM LIGNE_BULLETIN WHERE BUL_ID = %1 "
            "AND RUB_ID BETWEEN 2001 AND 4999"_s.arg(Bulletin),
            true);
        while (l.Suivant()) {
            TLigne x{l.Texte(0).toLongLong(), l.Texte(1).toInt()};
            x.Mt[6] = l.Texte(2).toDouble();
            lignes << x;
        }
    }
    QHash<qint64, double> avant;
    for (const TLigne &x : std::as_const(lignes))
        avant.insert(x.Id, x.Mt[6]);
    if (!ReductionGenerale::PlafonnerAuxCotisations(lignes))
        return;
    double rendu = 0;
    TMariaDBCommande maj(Paie, u"UPDATE LIGNE_BULLETIN SET LB_R_MT_6 = ? WHERE LB_ID = ?"_s);
    for (const TLigne &x : std::as_const(lignes))
        if (x.Mt[6] != avant.value(x.Id)) {
            rendu += x.Mt[6] - avant.value(x.Id);
            maj.Executer({x.Mt[6], x.Id});
        }
    Paie.Executer(
        u"UPDATE LIGNE_BULLETIN SET LB_R_MT_6 = ROUND(COALESCE(LB_R_MT_6, 0) + %1, 2) WHERE BUL_ID = %2 "
        "AND RUB_ID IN (5000, 9950)"_s.arg(QString::number(Arrondi(rendu), 'f', 2))
            .arg(Bulletin));
}

// The month after "yyyyMM", empty for an empty or invalid period.
QString PeriodeSuivante(const QString &Periode)
{
    const QDate mois = QDate::fromString(Periode + u"01"_s, u"yyyyMMdd"_s);
    return mois.isValid() ? mois.addMonths(1).toString(u"yyyyMM"_s) : QString();
}

// The paid-leave counters of a payslip repeated from its contract's previous one (Modele, of an earlier
// month), as a month's calculation rolls them: days acquired (amount 1) and taken (amount 2) of the
// period in progress (item 9973), of the last complete one (9953, "N") and of the one before (9963,
// "N-1"). The reference periods begin in January, as the payslips the demo seeds count them (2.08 days
// a month of the year): within a period, 2.08 days acquired a month; at a period's change, N-1 takes
// what N held, N what the period in progress held, and the new period starts with the days of its
// months. A payslip without a counter in progress gets none.
void RoulerConges(TMariaDBConnexion &Paie, const QString &Colonnes, qint64 Bulletin, const QString &Modele,
                  const QDate &Mois)
{
    constexpr double JoursParMois = 2.08;
    TMariaDBResultat m(Paie,
                       u"SELECT b.BUL_DATE_DEB FROM BULLETIN b WHERE b.BUL_ID = %1 AND EXISTS (SELECT 1 FROM "
                       "LIGNE_BULLETIN l WHERE l.BUL_ID = b.BUL_ID AND l.RUB_ID = 9973)"_s.arg(Modele),
                       true);
    if (!m.Suivant())
        return;
    const QDate moisModele = QDate::fromString(m.Texte(0).left(6) + u"01"_s, u"yyyyMMdd"_s);
    if (!moisModele.isValid())
        return;
    if (moisModele.year() == Mois.year()) {
        const int mois = Mois.month() - moisModele.month();
        Paie.Executer(u"UPDATE LIGNE_BULLETIN SET LB_R_MT_1 = ROUND(COALESCE(LB_R_MT_1, 0) + %1, 2) WHERE "
                      "BUL_ID = %2 AND RUB_ID = 9973"_s.arg(QString::number(JoursParMois * mois, 'f', 2))
                          .arg(Bulletin));
        return;
    }
    // A new period: the earlier counters move down one place, each line the model's with its item and
    // label (the N-1 held before lapses).
    Paie.Executer(u"DELETE FROM LIGNE_BULLETIN WHERE BUL_ID = %1 AND RUB_ID IN (9953, 9963)"_s.arg(Bulletin));
    const auto descendre = [&](int De, int Vers, const QString &Libelle) {
        QStringList valeurs;
        for (const QString &colonne : Colonnes.split(u", "_s))
            valeurs << (colonne == TMariaDBConnexion::Identifiant(u"RUB_ID"_s)       ? QString::number(Vers)
                        : colonne == TMariaDBConnexion::Identifiant(u"LB_LIBELLE"_s) ? Paie.Litteral(Libelle)
                                                                                     : colonne);
        Paie.Executer(
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, %1) SELECT %2, %3 FROM LIGNE_BULLETIN WHERE BUL_ID = "
            "%4 AND RUB_ID = %5 ORDER BY LB_ID LIMIT 1"_s.arg(Colonnes)
                .arg(Bulletin)
                .arg(valeurs.join(u", "_s), Modele)
                .arg(De));
    };
    descendre(9953, 9963, u"Congés payés N-1"_s);
    descendre(9973, 9953, u"Congés payés N"_s);
    Paie.Executer(u"UPDATE LIGNE_BULLETIN SET LB_R_MT_1 = %1, LB_R_MT_2 = 0 WHERE BUL_ID = %2 AND RUB_ID = "
                  "9973"_s.arg(QString::number(JoursParMois * Mois.month(), 'f', 2))
                      .arg(Bulletin));
}

// The year's figures (item 9951) of a payslip calculated from its contract carry on over the employee's
// contracts: its own month's (which it holds) plus those of the employee's latest payslip of the year
// before the month, whichever contract it paid, so that a second contract of the year does not start
// the year again.
void CumulerAnnee(TMariaDBConnexion &Paie, qint64 Bulletin, const QDate &Mois)
{
    TMariaDBResultat p(
        Paie,
        u"SELECT b2.BUL_ID FROM BULLETIN b JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID JOIN CONTRAT c2 ON "
        "c2.SAL_ID = c.SAL_ID JOIN BULLETIN b2 ON b2.CTT_ID = c2.CTT_ID WHERE b.BUL_ID = %1 AND "
        "b2.BUL_DATE_DEB < %2 AND LEFT(b2.BUL_DATE_DEB, 4) = %3 AND COALESCE(b2.BUL_PERIODE_REGUL, '') = '' "
        "AND EXISTS (SELECT 1 FROM LIGNE_BULLETIN l WHERE l.BUL_ID = b2.BUL_ID AND l.RUB_ID = 9951) ORDER BY "
        "b2.BUL_DATE_DEB DESC, b2.BUL_ID DESC LIMIT 1"_s.arg(Bulletin)
            .arg(Paie.Litteral(Mois.toString(u"yyyyMM01"_s)), Paie.Litteral(QString::number(Mois.year()))),
        true);
    if (!p.Suivant())
        return;
    QStringList cumuls;
    for (int k = 1; k <= 6; ++k)
        cumuls << u"c.LB_R_MT_%1 = ROUND(COALESCE(c.LB_R_MT_%1, 0) + COALESCE(a.LB_R_MT_%1, 0), 2)"_s.arg(k);
    Paie.Executer(
        u"UPDATE LIGNE_BULLETIN c JOIN LIGNE_BULLETIN a ON a.BUL_ID = %1 AND a.RUB_ID = 9951 SET %2 "
        "WHERE c.BUL_ID = %3 AND c.RUB_ID = 9951"_s.arg(p.Texte(0), cumuls.join(u", "_s))
            .arg(Bulletin));
}

// Whether a contract's payslip (Modele) is that of its month of entry paid for part of the month: the
// month after is not its repetition but the contract's full month.
bool MoisEntreePartiel(TMariaDBConnexion &Paie, const QString &Modele)
{
    TMariaDBResultat r(Paie,
                       u"SELECT 1 FROM BULLETIN b JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID WHERE b.BUL_ID = %1 "
                       "AND LEFT(c.CTT_DATE_ENTREE, 6) = LEFT(b.BUL_DATE_DEB, 6) AND "
                       "SUBSTRING(c.CTT_DATE_ENTREE, 7, 2) > '01'"_s.arg(Modele),
                       true);
    return r.Suivant();
}

// The payslips of the period's contracts still to calculate, as the payroll service leaves them: the
// month's payslip with its lines (those of the contract's last payslip before the month, its pay
// repeated, or for a contract without one its first payslip calculated from the contract), the
// tracking row pointing at it, calculated. A contract whose first payslip cannot be calculated (no base
// salary) goes in error with the reason, rather than calculated without a payslip, which the payslip's
// preview and validation could not find. The number of payslips calculated.
int CalculerBulletinsPeriode(TMariaDBConnexion &Paie, const QString &Periode)
{
    const QDate debut = QDate::fromString(Periode + u"01"_s, u"yyyyMMdd"_s);
    if (!debut.isValid())
        throw Exception(u"Période invalide : %1"_s.arg(Periode));
    const QString jour1 = debut.toString(u"yyyyMMdd"_s);
    const QString fin = debut.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s);
    struct TSuivi
    {
        QString Id;
        QString Contrat;
        QString Bulletin; // of the month, 0 when none
        QString Modele;   // the last one before the month, empty when none
    };
    QList<TSuivi> suivis;
    {
        TMariaDBResultat r(
            Paie,
            u"SELECT d.DSB_ID, d.CTT_ID, COALESCE((SELECT b.BUL_ID FROM BULLETIN b WHERE b.CTT_ID = d.CTT_ID "
            "AND b.BUL_DATE_DEB LIKE %1 AND COALESCE(b.BUL_PERIODE_REGUL, '') = '' ORDER BY b.BUL_ID LIMIT "
            "1), "
            "0), (SELECT b.BUL_ID FROM BULLETIN b WHERE b.CTT_ID = d.CTT_ID AND b.BUL_DATE_DEB < %2 AND "
            "COALESCE(b.BUL_PERIODE_REGUL, '') = '' ORDER BY b.BUL_DATE_DEB DESC, b.BUL_ID DESC LIMIT 1) "
            "FROM "
            "DONNEES_SUPERVISEUR_BULLETIN d WHERE d.DSB_PERIODE = %3 AND d.DSB_PERIODE_REGUL = '' AND "
            "d.DSB_I_BUL_ETAT < %4 ORDER BY d.DSB_ID"_s
                .arg(Paie.Litteral(Periode + u'%'), Paie.Litteral(jour1), Paie.Litteral(Periode))
                .arg(BulletinCalcule),
            true);
        while (r.Suivant())
            suivis << TSuivi{r.Texte(0), r.Texte(1), r.Texte(2), r.Texte(3)};
    }
    if (suivis.isEmpty())
        return 0;
    const QString colonnesBulletin =
        Colonnes(Paie, u"BULLETIN"_s,
                 {u"BUL_ID"_s, u"BUL_DATE_DEB"_s, u"BUL_DATE_FIN"_s, u"BUL_DATE_REGL"_s, u"DAA_ID"_s,
                  u"BUL_DAA_ID_BUL_CLARIFIE"_s});
    const QString colonnesLigne = Colonnes(Paie, u"LIGNE_BULLETIN"_s, {u"LB_ID"_s, u"BUL_ID"_s});
    TMariaDBCommande calcule(Paie, u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET BUL_ID = ?, DSB_I_BUL_ETAT = ? "
                                   "WHERE DSB_ID = ?"_s);
    TMariaDBCommande erreur(Paie, u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = ?, "
                                  "DSB_MEMO_COMMENTAIRE = ? WHERE DSB_ID = ?"_s);
    int calcules = 0;
    // Each contract's payslip in one transaction with its tracking row: the payslip, its lines, the
    // year's figures and a leaver's settlement are several statements, and a payslip left half-made
    // would be taken as calculated by the next pass (its settlement never made).
    const auto calculer = [&](const TSuivi &s) -> bool {
        qint64 bulletin = s.Bulletin.toLongLong();
        // A hire's first payslip, and the month after an entry in the course of a month, are the
        // contract's pay for the days under contract; repeating the entry month would pay its part of
        // a month for good. The month after the entry keeps the entry month's leave counters, rolled.
        const bool apresEntree = bulletin == 0 && !s.Modele.isEmpty() && MoisEntreePartiel(Paie, s.Modele);
        if (bulletin == 0 && (s.Modele.isEmpty() || apresEntree)) {
            QString raison;
            bulletin = PremierBulletin(Paie, s.Contrat, debut, raison);
            if (bulletin == 0) {
                erreur.Executer({BulletinEnErreur, raison, s.Id});
                return false;
            }
            CumulerAnnee(Paie, bulletin, debut);
            if (apresEntree) {
                Paie.Executer(
                    u"DELETE FROM LIGNE_BULLETIN WHERE BUL_ID = %1 AND RUB_ID IN (9953, 9963, 9973)"_s.arg(
                        bulletin));
                Paie.Executer(
                    u"INSERT INTO LIGNE_BULLETIN (BUL_ID, %1) SELECT %2, %1 FROM LIGNE_BULLETIN WHERE "
                    "BUL_ID = %3 AND RUB_ID IN (9953, 9963, 9973) ORDER BY LB_ID"_s.arg(colonnesLigne)
                        .arg(bulletin)
                        .arg(s.Modele));
                RoulerConges(Paie, colonnesLigne, bulletin, s.Modele, debut);
            }
        } else if (bulletin == 0) {
            Paie.Executer(
                u"INSERT INTO BULLETIN (BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL, %1) SELECT %2, %3, "
                "%3, %1 FROM BULLETIN WHERE BUL_ID = %4"_s.arg(colonnesBulletin, Paie.Litteral(jour1),
                                                               Paie.Litteral(fin), s.Modele));
            bulletin = Paie.DernierIdInsere();
            Paie.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, %1) SELECT %2, %1 FROM LIGNE_BULLETIN WHERE "
                          "BUL_ID = %3 ORDER BY LB_ID"_s.arg(colonnesLigne)
                              .arg(bulletin)
                              .arg(s.Modele));
            PlafonnerReduction(Paie, bulletin);
            // The year's figures (item 9951) go on with this month's: added to the earlier payslip's
            // in the same year, started again from this month's in a new one.
            QStringList cumuls;
            for (int k = 1; k <= 6; ++k)
                cumuls << u"c.LB_R_MT_%1 = IF(LEFT(bm.BUL_DATE_DEB, 4) = %2, COALESCE(c.LB_R_MT_%1, 0), 0) + "
                          "COALESCE(m.LB_R_MT_%1, 0)"_s.arg(k)
                              .arg(Paie.Litteral(Periode.left(4)));
            Paie.Executer(
                u"UPDATE LIGNE_BULLETIN c JOIN LIGNE_BULLETIN m ON m.BUL_ID = c.BUL_ID AND m.RUB_ID = "
                "9950 JOIN BULLETIN bm ON bm.BUL_ID = %1 SET %2 WHERE c.BUL_ID = %3 AND c.RUB_ID = "
                "9951"_s.arg(s.Modele, cumuls.join(u", "_s))
                    .arg(bulletin));
            RoulerConges(Paie, colonnesLigne, bulletin, s.Modele, debut);
        }
        // A payslip calculated here for a contract leaving in the month carries its final settlement.
        if (s.Bulletin.toLongLong() == 0)
            SoldeToutCompte::Calculer(Paie, bulletin);
        calcule.Executer({bulletin, BulletinCalcule, s.Id});
        return true;
    };
    for (const TSuivi &s : std::as_const(suivis)) {
        Paie.DebutTransaction();
        try {
            const bool fait = calculer(s);
            Paie.Valider();
            calcules += fait ? 1 : 0;
        } catch (...) {
            if (Paie.TransactionEnCours())
                Paie.Annuler();
            throw;
        }
    }
    return calcules;
}

} // namespace

TProduction::TProduction(TParametresProduction Parametres)
    : F(std::move(Parametres))
{}

TMariaDBParametres TProduction::Parametres(const QString &Base) const
{
    TMariaDBParametres p = F.Serveur;
    p.Base = Base;
    return p;
}

QList<QPair<QString, qint64>> TProduction::Dossiers(const QString &BaseClient)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Parametres(BaseClient));
    QList<QPair<QString, qint64>> dossiers;
    TMariaDBResultat r(cnx,
                       u"SELECT DOS_CODE, DOS_ADRID FROM DOSSIER WHERE EXISTS (SELECT 1 FROM "
                       "information_schema.SCHEMATA WHERE SCHEMA_NAME = LOWER(CONCAT(%1, DOS_CODE))) "
                       "ORDER BY DOS_CODE"_s.arg(cnx.Litteral(F.PrefixePaie)),
                       true);
    while (r.Suivant())
        dossiers << qMakePair(r.Texte(0), r.Texte(1).toLongLong());
    return dossiers;
}

void TProduction::TraiterDossier(const QString &CodeDossier, qint64 AdrId, TBilanProduction &Bilan)
{
    TMariaDBConnexion paie;
    paie.Connecter(Parametres(F.PrefixePaie + CodeDossier));
    const int avant = Bilan.BulletinsCalcules + Bilan.DsnCalculees + Bilan.DsnEnErreur + Bilan.DsnGenerees;
    const QStringList bulletinsFaits = CalculerBulletins(paie, AdrId, Bilan);
    const QStringList dsnFaites = CalculerDsn(CodeDossier, paie, AdrId, Bilan);
    // A generation that fails does not keep what the pass built from being counted.
    std::exception_ptr erreurGeneration;
    try {
        GenererDsn(CodeDossier, paie, AdrId, Bilan);
    } catch (const std::exception &) {
        erreurGeneration = std::current_exception();
    }
    // The progress rows are in the supervisor's base: counted again first, the months' requests cleared
    // last, so that a failure between leaves the requests set and the next pass, finding them done,
    // counts and clears again.
    try {
        if (Bilan.BulletinsCalcules + Bilan.DsnCalculees + Bilan.DsnEnErreur + Bilan.DsnGenerees != avant ||
            !dsnFaites.isEmpty() || !bulletinsFaits.isEmpty())
            RecompterAvancement(CodeDossier, AdrId);
        EffacerDemandes(AdrId, u"AD_BULLETIN_A_CALCULER"_s, bulletinsFaits);
        EffacerDemandes(AdrId, u"AD_DSN_A_CALCULER"_s, dsnFaites);
    } catch (const std::exception &e) {
        throw Exception(TexteException(e) +
                        u"\nLes bulletins et les déclarations du passage sont enregistrés, mais le suivi "
                        "d'avancement du dossier n'est pas à jour : le prochain passage le mettra à jour."_s);
    }
    if (erreurGeneration)
        std::rethrow_exception(erreurGeneration);
}

QStringList TProduction::DemandesDsnFaites(TMariaDBConnexion &Paie, qint64 AdrId) const
{
    QStringList faites;
    for (const QString &periode : Demandees(AdrId, u"AD_DSN_A_CALCULER"_s)) {
        TMariaDBResultat r(
            Paie,
            u"SELECT 1 FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_PERIODE = %1 AND DSD_I_ETAT >= %2 "
            "AND NOT EXISTS (SELECT 1 FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_PERIODE = %1 AND "
            "DSD_I_ETAT = %3) LIMIT 1"_s.arg(Paie.Litteral(periode))
                .arg(EtatCalculee)
                .arg(EtatAttenteCalcul),
            true);
        if (r.Suivant())
            faites << periode;
    }
    return faites;
}

void TProduction::RecompterAvancement(const QString &CodeDossier, qint64 AdrId)
{
    const TMariaDBParametres &s = F.Serveur;
    const TQELBddConnexion serveur = TQELBddConnexion::CreateDepuisHotePort(
        s.Hote, s.Port == 0 ? 3306 : s.Port, s.Utilisateur, s.MotDePasse);
    const QString structures = F.RepertoireCommun + u"/base/"_s;
    TQELPaieDatabase sup(F.BaseSuperviseur, structures + u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s, serveur);
    TQELPaieDatabase paie(F.PrefixePaie + CodeDossier, structures + u"DB_PAIE.STRUCT"_s, serveur);
    AvancementDossier::Recompter(sup, paie, AdrId);
}

QStringList TProduction::Demandees(qint64 AdrId, const QString &Colonne) const
{
    TMariaDBConnexion sup;
    sup.Connecter(Parametres(F.BaseSuperviseur));
    TMariaDBResultat r(
        sup,
        u"SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1 AND %2 <> 0"_s.arg(AdrId).arg(
            TMariaDBConnexion::Identifiant(Colonne)),
        true);
    QStringList periodes;
    while (r.Suivant())
        periodes << r.Texte(0);
    return periodes;
}

QString TProduction::PeriodeEnCours(qint64 AdrId) const
{
    TMariaDBConnexion sup;
    sup.Connecter(Parametres(F.BaseSuperviseur));
    TMariaDBResultat r(sup,
                       u"SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1 AND AD_B_EN_COURS = 1 "
                       "ORDER BY AD_PERIODE DESC LIMIT 1"_s.arg(AdrId),
                       true);
    return r.Suivant() ? r.Texte(0) : QString();
}

void TProduction::EffacerDemandes(qint64 AdrId, const QString &Colonne, QStringList Periodes)
{
    Periodes.removeDuplicates();
    if (Periodes.isEmpty())
        return;
    TMariaDBConnexion sup;
    sup.Connecter(Parametres(F.BaseSuperviseur));
    TMariaDBCommande c(sup, u"UPDATE AVANCEMENT_DOSSIER SET %1 = 0 WHERE ADR_ID = ? AND AD_PERIODE = ?"_s.arg(
                                TMariaDBConnexion::Identifiant(Colonne)));
    for (const QString &periode : std::as_const(Periodes))
        c.Executer({AdrId, periode});
}

QStringList TProduction::CalculerBulletins(TMariaDBConnexion &Paie, qint64 AdrId, TBilanProduction &Bilan)
{
    const QStringList periodes = Demandees(AdrId, u"AD_BULLETIN_A_CALCULER"_s);
    const QString suivante = PeriodeSuivante(PeriodeEnCours(AdrId));
    for (const QString &periode : periodes) {
        Bilan.BulletinsCalcules += CalculerBulletinsPeriode(Paie, periode);
        // The contracts calculated in the period are calculated, as the supervisor's validation expects
        // them: 10 becomes 40, and 110 (the next period's) 140, after a recalculation; a contract still
        // at entry, as a month's close leaves every contract of the new month (0, or 100 for one whose
        // current payslip is validated when the next period is calculated), goes there too. A contract
        // left in error stays to be calculated.
        const int saisie = periode == suivante ? 100 : 0;
        TMariaDBCommande contrats(
            Paie, u"UPDATE CONTRAT SET CTT_I_ETAT = IF(CTT_I_ETAT < 100, 40, 140) WHERE (CTT_I_ETAT IN (10, "
                  "110) AND CTT_ID IN (SELECT CTT_ID FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = ? "
                  "AND DSB_I_BUL_ETAT >= ?)) OR (CTT_I_ETAT = ? AND CTT_ID IN (SELECT CTT_ID FROM "
                  "DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE = ? AND DSB_I_BUL_ETAT = ?))"_s);
        contrats.Executer({periode, BulletinCalcule, saisie, periode, BulletinCalcule});
    }
    // Cleared by the caller once the progress rows are counted again: a request cleared before would
    // leave them stale for good if the count failed.
    return periodes;
}

namespace {

std::unique_ptr<TServiceQelPaieCT> Service(const TParametresProduction &F, const QString &CodeDossier)
{
    if (!F.RepertoireAssemblies.isEmpty())
        TServiceQelPaieCT::DefinirRepertoireAssemblies(F.RepertoireAssemblies);
    TCabinet cabinet;
    cabinet.SetSiren(F.CabinetSiren);
    cabinet.SetNic(F.CabinetNic);
    cabinet.SetRs(F.CabinetRs);
    TCollaborateur collaborateur;
    collaborateur.SetCode(u"PROD"_s);
    collaborateur.SetNomPrenom(u"Production"_s);
    const TMariaDBParametres &p = F.Serveur;
    const QString serveur = p.Hote.isEmpty() ? p.Socket : p.Hote + u':' + QString::number(p.Port);
    return TServiceQelPaieCT::CreateMySql({}, false, false, serveur, F.BaseCommune,
                                          F.PrefixeDsn + CodeDossier, p.Utilisateur, p.MotDePasse, {}, {},
                                          &cabinet, &collaborateur, CodeDossier);
}

// The errors and warnings among the control results stored with the declaration.
std::pair<int, int> ComptesControle(TServiceQelPaieCT &Service, qint64 DsnId)
{
    std::pair<int, int> comptes{0, 0};
    if (DsnId <= 0)
        return comptes;
    try {
        const auto resultats = Service.RecupResultatCtrlsParDsnId(DsnId);
        for (const TResultatCtrl *r : *resultats) {
            comptes.first += r->TypeMsg() == TResultatCtrl::Erreur;
            comptes.second += r->TypeMsg() == TResultatCtrl::Avertissement;
        }
    } catch (const std::exception &) {
        // Unreadable results: the failure itself is what the record says.
    }
    return comptes;
}

// The record's comment after a control, as the dashboard writes it: the control's counts first, so
// that the next control that finds nothing clears them with what follows (a refused generation's
// reason), instead of leaving a stale error on the dashboard.
QVariant CommentaireControle(const std::pair<int, int> &Comptes, const QString &Suite)
{
    TEntDSD e;
    e.SetEtat(EtatCalculee);
    e.SetCommentaire(Suite);
    TGestionDSD::AppliquerResultatCtrl(e, Comptes.first, Comptes.second);
    return e.Commentaire().isEmpty() ? QVariant() : QVariant(e.Commentaire());
}

} // namespace

QStringList TProduction::CalculerDsn(const QString &CodeDossier, TMariaDBConnexion &Paie, qint64 AdrId,
                                     TBilanProduction &Bilan)
{
    // The months an earlier pass built without clearing their request (its end failed) are done.
    QStringList periodes = DemandesDsnFaites(Paie, AdrId);
    const QList<TDemande> demandes = Demandes(Paie, EtatAttenteCalcul);
    if (demandes.isEmpty())
        return periodes;
    const auto service = Service(F, CodeDossier);
    for (const TDemande &d : demandes) {
        qint64 dsnId = 0;
        try {
            // A request made again replaces the declaration built before.
            if (d.DsnId > 0 && service->PresenceDsn(d.DsnId))
                service->SupprimerDsn(*service->RecupDsnDossier(d.DsnId));
            // The record is written inside the declaration's block: a record that cannot name it undoes
            // the build, and a build that cannot be committed has the record written again below.
            service->EnTransaction([&] {
                dsnId = Construire(*service, Paie, d, F.BaseCommune);
                EcrireEtat(Paie, d.Id, EtatCalculee, dsnId, QVariant());
            });
        } catch (const std::exception &e) {
            // The dossier's part of the block is stored when the common base's commit failed after it:
            // deleted again, or named by the record so that the request made again replaces it.
            QString message = TexteException(e);
            qint64 restee = 0;
            try {
                if (dsnId > 0 && service->PresenceDsn(dsnId)) {
                    service->SupprimerDsn(*service->RecupDsnDossier(dsnId));
                    message += u"\nLa déclaration construite est supprimée."_s;
                }
            } catch (const std::exception &) {
                restee = dsnId;
                message += u"\nLa déclaration construite n'a pas pu être supprimée : la prochaine demande "
                           "la remplacera."_s;
            }
            EcrireEtat(Paie, d.Id, EtatErreurCalcul, restee, message);
            Bilan.Erreurs << u"%1, suivi %2 : %3"_s.arg(CodeDossier).arg(d.Id).arg(message);
            ++Bilan.DsnEnErreur;
            continue;
        }
        ++Bilan.DsnCalculees;
        periodes << d.Periode;
        try {
            service->ControlerDsn(*service->RecupDsnDossier(dsnId));
            const std::pair<int, int> comptes = ComptesControle(*service, dsnId);
            if (comptes.first > 0 || comptes.second > 0)
                EcrireEtat(Paie, d.Id, comptes.first > 0 ? EtatControleeErreurs : EtatControleeAvertissements,
                           dsnId, CommentaireControle(comptes, QString()));
        } catch (const std::exception &e) {
            Bilan.Erreurs
                << u"%1, suivi %2 : contrôle : %3"_s.arg(CodeDossier).arg(d.Id).arg(TexteException(e));
        }
    }
    return periodes;
}

void TProduction::GenererDsn(const QString &CodeDossier, TMariaDBConnexion &Paie, qint64 AdrId,
                             TBilanProduction &Bilan)
{
    const QList<TDemande> demandes = Demandes(Paie, EtatValideeAGenerer);
    if (demandes.isEmpty())
        return;
    const auto service = Service(F, CodeDossier);
    const QString repertoire = F.RepertoireDsn.isEmpty() ? QDir::tempPath() : F.RepertoireDsn;
    QDir().mkpath(repertoire);
    QStringList periodes;
    for (const TDemande &d : demandes) {
        EcrireEtat(Paie, d.Id, EtatEnGeneration, d.DsnId, QVariant());
        try {
            if (d.DsnId <= 0 || !service->PresenceDsn(d.DsnId))
                throw Exception(u"Aucune déclaration calculée"_s);
            TQelListe<TDsnDossier> dsns(true);
            dsns.Add(service->RecupDsnDossier(d.DsnId).release());
            const QString fichiers = service->GenererDsns(dsns, false, repertoire);
            if (fichiers.section(u';', 1).isEmpty())
                throw Exception(u"Aucun fichier généré"_s);
            // The supervisor files the generated file from this path: whole, whatever folder the
            // production was started in.
            EcrireEtat(Paie, d.Id, EtatGeneree, d.DsnId,
                       QFileInfo(fichiers.section(u';', 1)).absoluteFilePath());
            ++Bilan.DsnGenerees;
        } catch (const std::exception &e) {
            // A declaration the control refused goes back to its error state, its results stored with
            // it; any other failure leaves it validated, so that the deposit can be asked again.
            const QString message = TexteException(e);
            const std::pair<int, int> comptes = ComptesControle(*service, d.DsnId);
            if (comptes.first > 0)
                EcrireEtat(Paie, d.Id, EtatControleeErreurs, d.DsnId, CommentaireControle(comptes, message));
            else
                EcrireEtat(Paie, d.Id, EtatValideeAGenerer, d.DsnId, message);
            Bilan.Erreurs << u"%1, suivi %2 : génération : %3"_s.arg(CodeDossier).arg(d.Id).arg(message);
            ++Bilan.DsnEnErreur;
            continue;
        }
        periodes << d.Periode;
    }
    EffacerDemandes(AdrId, u"AD_DSN_A_GENERER"_s, periodes);
}

std::unique_ptr<TServiceQelPaieCT> TProduction::ServiceDossier(const QString &CodeDossier) const
{
    return Service(F, CodeDossier);
}
