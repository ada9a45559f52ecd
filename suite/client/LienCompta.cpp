#include "suite/client/LienCompta.h"

#include "base/Exception.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/RequeteLiee.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Amounts are summed in cents, so that a balance holds exactly.
qint64 Centimes(double Montant)
{
    return qint64(std::llround(Montant * 100.0));
}

struct TCorrespondance
{
    int Colonne = 3;
    bool Debit = true;
    QString Compte;
    QString Libelle;
};

QString Compte(const QString &Code, int Longueur)
{
    return Longueur > 0 && Code.size() < Longueur ? Code.leftJustified(Longueur, u'0') : Code;
}

// An account without the zeros that pad it: the chart's "421" and the entries' "421000" are one account.
QString Racine(const QString &Code)
{
    qsizetype n = Code.size();
    while (n > 1 && Code.at(n - 1) == u'0')
        --n;
    return Code.left(n);
}

// The payslip line's amounts: the employee's (its mapping rows make the salary entries) and the
// employer's (the contribution entries).
constexpr int ColonneSalariale = 3;
constexpr int ColonnePatronale = 6;

// What a rubric without a mapping of its own gives, by its kind as the payroll numbers its rubrics.
enum class TGenreRubrique {
    Comptee,    // a mapping of its kind (ParDefaut)
    Portee,     // its amounts are carried by another rubric: none of its own
    AParametrer // moves the net after the contributions: no side can be guessed, it needs its own rows
};

TGenreRubrique Genre(int Rubrique)
{
    if (Rubrique >= 2000 && Rubrique <= 4999)
        return TGenreRubrique::Comptee;
    // Pay lines are in the gross (2000); totals and taxable net (5000s), contribution data (7000s),
    // the footer, net pay (what the other lines leave on the staff account), counters and year
    // figures (9000s) are no movement of their own. Rubric 0 is the net pay's transfer, no payslip item.
    if (Rubrique < 2000 || (Rubrique >= 5000 && Rubrique <= 5999) || (Rubrique >= 7000 && Rubrique <= 7999) ||
        Rubrique >= 9000)
        return TGenreRubrique::Portee;
    return TGenreRubrique::AParametrer;
}

// The staff account, debited with the employee's amount.
const TCorrespondance PersonnelD{ColonneSalariale, true, u"421"_s, u"Personnel - Rémunérations dues"_s};

// The net pay's transfer without rows of its own (rubric 0): from the staff account to the bank.
const QList<TCorrespondance> VirementParDefaut{{1, true, PersonnelD.Compte, PersonnelD.Libelle},
                                               {1, false, u"512"_s, u"Banque"_s}};

// The mapping of a payslip rubric's kind: the gross to the staff costs against the staff account; each
// contribution's employee part from the staff account to its body and its employer part to the social
// charges against its body (social security up to 2999, the other bodies after). Short accounts, padded
// to the dossier's length.
QList<TCorrespondance> ParDefaut(int Rubrique)
{
    if (Rubrique == 2000)
        return {{ColonneSalariale, true, u"641"_s, u"Rémunérations du personnel"_s},
                {ColonneSalariale, false, PersonnelD.Compte, PersonnelD.Libelle}};
    if (Rubrique < 2001 || Rubrique > 4999)
        return {};
    const TCorrespondance organisme =
        Rubrique <= 2999 ? TCorrespondance{0, false, u"431"_s, u"Sécurité sociale"_s}
                         : TCorrespondance{0, false, u"437"_s, u"Autres organismes sociaux"_s};
    return {PersonnelD,
            {ColonneSalariale, false, organisme.Compte, organisme.Libelle},
            {ColonnePatronale, true, u"645"_s, u"Charges de sécurité sociale et de prévoyance"_s},
            {ColonnePatronale, false, organisme.Compte, organisme.Libelle}};
}

// A payslip is accounted once validated: its progress row of the month carries the validation's date.
const QString BulletinValide =
    u"EXISTS (SELECT 1 FROM DONNEES_SUPERVISEUR_BULLETIN D WHERE D.CTT_ID = B.CTT_ID AND D.DSB_PERIODE = "
    u"LEFT(B.BUL_DATE_DEB, 6) AND COALESCE(D.DSB_DATE_BUL_VALIDATION, '') <> '')"_s;

QString Montant(qint64 Centimes)
{
    return QString::number(double(Centimes) / 100.0, 'f', 2);
}

// The entry being built: lines by account and side, and each rubric's balance.
struct TCumul
{
    TEcriture Ecriture;
    QMap<std::pair<QString, bool>, std::pair<qint64, QString>> Montants; // (account, debit) -> (cents, label)
    QMap<int, std::pair<qint64, qint64>> Rubriques;                      // rubric -> (debit, credit)
};

// The split per employee (OD_VENTILATION_SALARIE, "kind;name length;first-name length"): kind 0 none,
// 1 the employee number, 2 the name, 3 the name and the first name. Anything unreadable is no split.
struct TVentilation
{
    int Type = 0;
    int LgNom = 0;
    int LgPrenom = 0;

    static TVentilation Lire(const QString &Texte)
    {
        TVentilation v;
        const QStringList parts = Texte.split(u';');
        if (parts.size() < 2)
            return v;
        const auto lire = [](const QString &T) { return std::clamp(T.trimmed().toInt(), 0, 12); };
        v.Type = parts.at(0).trimmed().toInt();
        if (v.Type < 1 || v.Type > 3)
            return {};
        v.LgNom = lire(parts.at(1));
        if (v.Type == 3 && parts.size() > 2)
            v.LgPrenom = lire(parts.at(2));
        return v;
    }
};

// Letters and digits only, in capitals without accents: what an account number may hold.
QString PourCompte(const QString &Texte)
{
    QString r;
    for (const QChar c : Texte.normalized(QString::NormalizationForm_D))
        if (c.unicode() < 128 && c.isLetterOrNumber())
            r += c.toUpper();
    return r;
}

// The employee's suffix of a split account.
QString Suffixe(const TVentilation &V, const TEnregistrementClient &Ligne)
{
    QString nom = Ligne.value(u"SAL_NOM_USAGE"_s).toString().trimmed();
    if (nom.isEmpty())
        nom = Ligne.value(u"SAL_NOM_NAISSANCE"_s).toString();
    switch (V.Type) {
    case 1:
        return PourCompte(Ligne.value(u"SAL_MATRICULE"_s).toString()).left(V.LgNom);
    case 2:
        return PourCompte(nom).left(V.LgNom);
    case 3:
        return PourCompte(nom).left(V.LgNom) +
               PourCompte(Ligne.value(u"SAL_PRENOM"_s).toString()).left(V.LgPrenom);
    default:
        return {};
    }
}

// A split account: the account padded with zeros so that the suffix ends it at the account length;
// a suffix longer than the room left is cut, never the account.
QString CompteVentile(const QString &Code, const QString &Suffixe, int Longueur)
{
    if (Longueur <= 0)
        return Code + Suffixe;
    const QString racine =
        Code.size() < Longueur - Suffixe.size() ? Code.leftJustified(Longueur - Suffixe.size(), u'0') : Code;
    return racine.size() >= Longueur ? racine : (racine + Suffixe).left(Longueur);
}

// The dossier's split per employee: its setting and the accounts of its chart that carry it, without
// the zeros that pad them.
struct TVentilationDossier
{
    TVentilation Reglage;
    QSet<QString> Comptes;

    bool Porte(const QString &Compte) const { return Comptes.contains(Racine(Compte)); }
};

// Reglage: the dossier's OD_VENTILATION_SALARIE.
TVentilationDossier LireVentilation(TMariaDBConnexion &Base, const QString &Reglage)
{
    TVentilationDossier v{TVentilation::Lire(Reglage), {}};
    if (v.Reglage.Type > 0)
        for (const TEnregistrementClient &l : RequeteLiee::Lignes(
                 Base, u"SELECT PLC_CODE FROM PLAN_COMPTABLE WHERE (PLC_I_VENTILATION & 1) = 1"_s))
            v.Comptes.insert(Racine(l.value(u"PLC_CODE"_s).toString().trimmed()));
    return v;
}

// One employee's account on a split account: the account, the employee's whole suffix (two employees
// must not share the account, whatever the cut) and his name for the line's label.
struct TCompteSalarie
{
    QString Compte;
    QString Suffixe;
    QString Salarie;
};

// Ligne holds the employee's SAL_MATRICULE, SAL_NOM_USAGE, SAL_NOM_NAISSANCE and SAL_PRENOM.
TCompteSalarie CompteSalarie(const TVentilationDossier &V, const QString &Compte,
                             const TEnregistrementClient &Ligne, int Longueur)
{
    TCompteSalarie c;
    c.Suffixe = Suffixe(V.Reglage, Ligne);
    QString nom = Ligne.value(u"SAL_NOM_USAGE"_s).toString().trimmed();
    if (nom.isEmpty())
        nom = Ligne.value(u"SAL_NOM_NAISSANCE"_s).toString().trimmed();
    c.Salarie = (nom + u' ' + Ligne.value(u"SAL_PRENOM"_s).toString()).trimmed();
    c.Compte = CompteVentile(Racine(Compte), c.Suffixe, Longueur);
    return c;
}

QString LibelleSalarie(const QString &Libelle, const TCompteSalarie &C)
{
    return C.Salarie.isEmpty() ? Libelle : Libelle + u" "_s + C.Salarie;
}

// Each split account of an entry and the employees' whole suffixes it received (suffix -> name).
using TComptesVentiles = QMap<QString, QMap<QString, QString>>;

// The reasons an entry is refused: a length too short for the suffix gave two employees one account.
QStringList ComptesPartages(const QString &Ecriture, const TComptesVentiles &Comptes, int Longueur)
{
    QStringList refus;
    for (auto v = Comptes.cbegin(); v != Comptes.cend(); ++v)
        if (v->size() > 1)
            refus << u"La ventilation par salarié de l'écriture %1 donne le même compte %2 à %3 : la "
                     u"longueur des comptes (%4) ne laisse pas la place du suffixe. Allongez les "
                     u"comptes ou raccourcissez le suffixe (Ventilation par salarié...)."_s
                         .arg(Ecriture, v.key(), QStringList(v->values()).join(u", "_s))
                         .arg(Longueur);
    return refus;
}

void Ajouter(TCumul &Cumul, int Rubrique, const TCorrespondance &C, double Montant,
             const QString &CompteLigne, const QString &LibelleCompte);

void Ajouter(TCumul &Cumul, int Rubrique, const TCorrespondance &C, double Montant, int Longueur)
{
    Ajouter(Cumul, Rubrique, C, Montant, Compte(C.Compte, Longueur), C.Libelle);
}

void Ajouter(TCumul &Cumul, int Rubrique, const TCorrespondance &C, double Montant,
             const QString &CompteLigne, const QString &LibelleCompte)
{
    qint64 centimes = Centimes(Montant);
    if (centimes == 0)
        return;
    bool debit = C.Debit;
    if (centimes < 0) {
        centimes = -centimes;
        debit = !debit;
    }
    auto &ligne = Cumul.Montants[{CompteLigne, debit}];
    ligne.first += centimes;
    if (ligne.second.isEmpty())
        ligne.second = LibelleCompte;
    auto &equilibre = Cumul.Rubriques[Rubrique];
    (debit ? equilibre.first : equilibre.second) += centimes;
}

QList<TLigneEcriture> Lignes(const TCumul &Cumul, int Jour)
{
    QList<TLigneEcriture> lignes;
    for (auto it = Cumul.Montants.cbegin(); it != Cumul.Montants.cend(); ++it) {
        TLigneEcriture ligne;
        ligne.CompteCode = it.key().first;
        ligne.CompteLibelle = it.value().second;
        ligne.Libelle = Cumul.Ecriture.Libelle;
        ligne.Jour = Jour;
        (it.key().second ? ligne.Debit : ligne.Credit) = double(it.value().first) / 100.0;
        lignes << ligne;
    }
    return lignes;
}

// The employer's amount's mapping rows make the contribution entries, every other column's the salary
// entries.
int TypeDe(const TCorrespondance &C)
{
    return C.Colonne == ColonnePatronale ? TLienCompta::odCharges : TLienCompta::odSalaires;
}

QString NomType(int Type)
{
    return Type == TLienCompta::odCharges ? u"OD de charges"_s : u"OD de salaires"_s;
}

// What the settings window keeps for an establishment's accounting.
struct TEtabCompta
{
    QString Matricule;
    QString JournalOD;
    QString JournalVirement;
    qint64 DossierCompta = 0;

    static TEtabCompta Lire(TMariaDBConnexion &Base, int Etab)
    {
        const QList<TEnregistrementClient> lignes =
            RequeteLiee::Lignes(Base,
                                u"SELECT ETAB_MATRICULE, ETAB_JNL_OD, ETAB_JNL_VIREMENT, ADR_ID_COMPTA "
                                "FROM ETABLISSEMENT WHERE ETAB_ID = ?"_s,
                                {Etab});
        if (lignes.isEmpty())
            return {};
        const TEnregistrementClient &l = lignes.first();
        return {l.value(u"ETAB_MATRICULE"_s).toString(), l.value(u"ETAB_JNL_OD"_s).toString().trimmed(),
                l.value(u"ETAB_JNL_VIREMENT"_s).toString().trimmed(),
                std::max<qint64>(0, l.value(u"ADR_ID_COMPTA"_s).toLongLong())};
    }
};

} // namespace

TLienCompta::TLienCompta(TConnexionClient &Connexion)
    : FConnexion(Connexion)
{}

TLienCompta::~TLienCompta() = default;

bool TLienCompta::Connecter(const QString &Serveur, const QString &Base, const QString &Utilisateur,
                            const QString &MotDePasse)
{
    return FConnexion.Connect(Utilisateur, MotDePasse, Serveur, Base);
}

void TLienCompta::Deconnecter()
{
    FBase = nullptr;
    FBasePropre.reset();
    FConnexion.Deconnect();
}

bool TLienCompta::SetCodeDossier(const QString &CodeDossier)
{
    FBase = nullptr;
    FBasePropre.reset();
    if (!FConnexion.Connecte()) {
        FConnexion.Refuser(u"Aucun collaborateur connecté."_s);
        return false;
    }
    const std::optional<TEnregistrementClient> dossier = FConnexion.Dossier(CodeDossier);
    if (!dossier)
        return false;
    const QString base = u"paie_"_s + dossier->value(u"DOS_CODE"_s).toString();
    if (!BaseClient::NomBaseValide(base)) {
        FConnexion.Refuser(u"Le code du dossier %1 ne donne pas de nom de base valide."_s.arg(CodeDossier));
        return false;
    }
    QString serveur;
    if (const std::optional<TEnregistrementClient> cabinet = FConnexion.CabinetDuDossier(CodeDossier))
        if (const auto parametres = FConnexion.ParametresPaie(cabinet->value(u"SOC_CODE"_s).toString()))
            serveur = parametres->value(u"PPC_ADRESSE_SERVEUR_DOSSIERS"_s).toString().trimmed();
    if (serveur.isEmpty())
        serveur = FConnexion.Serveur();
    try {
        FBasePropre = OuvrirBaseClient(CompteSysteme::Lire(FConnexion.CheminCompte()), serveur, base);
        // The link reads and writes the base with the system account: nothing planted there may run.
        ComptesCollaborateurs::ControlerBases(*FBasePropre, {base}, u"La base %1"_s.arg(base));
        FBase = FBasePropre.get();
    } catch (const std::exception &e) {
        FBasePropre.reset();
        FConnexion.Refuser(u"Base de paie du dossier %1 inaccessible."_s.arg(CodeDossier),
                           QString::fromUtf8(e.what()));
        return false;
    }
    FConnexion.Refuser({});
    return true;
}

bool TLienCompta::ExigerBase()
{
    if (!FBase) {
        FConnexion.Refuser(u"Aucun dossier choisi pour le lien comptable."_s);
        return false;
    }
    // The dossier's session lost since the dossier was chosen is replaced before the operation.
    try {
        RetablirSession(*FBase);
    } catch (const std::exception &e) {
        FConnexion.Refuser(u"Base de paie du dossier inaccessible."_s, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

QString TLienCompta::Parametre(const QString &Cle)
{
    const QList<TEnregistrementClient> lignes =
        RequeteLiee::Lignes(*FBase, u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = ?"_s, {Cle});
    return lignes.isEmpty() ? QString() : lignes.first().value(u"PD_VALEUR"_s).toString().trimmed();
}

int TLienCompta::LongueurDeCompte()
{
    if (!ExigerBase())
        return -1;
    bool ok = false;
    const int longueur = Parametre(u"COMPTA_LONGUEUR_COMPTE"_s).toInt(&ok);
    if (!ok || longueur <= 0) {
        FConnexion.Refuser(u"Longueur de compte non paramétrée pour le dossier."_s);
        return -1;
    }
    return longueur;
}

QList<TRetourEcritures> TLienCompta::Calculer(const QList<int> &Etablissements, const QString &DateDeb,
                                              const QString &DateFin, int TypeOD, int LongueurCompte)
{
    QList<TRetourEcritures> retours;
    if (!ExigerBase())
        return retours;
    const bool typeValide = TypeOD >= odSalaires && TypeOD <= (odSalaires | odCharges);
    const QString journalDossier = Parametre(u"OD_JOURNAL"_s);
    const TVentilationDossier ventilation = LireVentilation(*FBase, Parametre(u"OD_VENTILATION_SALARIE"_s));
    QMultiMap<int, TCorrespondance> plan;
    for (const TEnregistrementClient &l : RequeteLiee::Lignes(
             *FBase, u"SELECT RUB_ID, CR_I_MONTANT, CR_SENS, CR_COMPTE, CR_LIBELLE FROM COMPTA_RUBRIQUE "
                     "ORDER BY CR_ID DESC"_s))
        plan.insert(l.value(u"RUB_ID"_s).toInt(),
                    {l.value(u"CR_I_MONTANT"_s).toInt(),
                     l.value(u"CR_SENS"_s).toString().trimmed().toUpper() != u"C"_s,
                     l.value(u"CR_COMPTE"_s).toString().trimmed(), l.value(u"CR_LIBELLE"_s).toString()});
    // A rubric's own rows, else those of its kind.
    QMap<int, QList<TCorrespondance>> correspondances;
    const auto lignesDe = [&](int Rubrique) -> const QList<TCorrespondance> & {
        auto it = correspondances.find(Rubrique);
        if (it == correspondances.end())
            it = correspondances.insert(Rubrique, plan.contains(Rubrique) ? plan.values(Rubrique)
                                                                          : ParDefaut(Rubrique));
        return *it;
    };
    for (const int etab : Etablissements) {
        TRetourEcritures retour;
        retour.EtablissementId = etab;
        if (!typeValide) {
            retour.MessagesErreurs = u"Type d'écritures inconnu (%1) : 1 pour les OD de salaires, 2 pour les "
                                     u"OD de charges, 3 pour les deux."_s.arg(TypeOD);
            retours << retour;
            continue;
        }
        QStringList erreurs;
        const TEtabCompta parametres = TEtabCompta::Lire(*FBase, etab);
        const QString journal = parametres.JournalOD.isEmpty() ? journalDossier : parametres.JournalOD;
        if (journal.isEmpty())
            erreurs << u"Journal des opérations diverses non paramétré (ni pour l'établissement, ni "
                       u"OD_JOURNAL pour le dossier)."_s;
        // One entry per month of the period and kind asked for, from the validated payslips that start
        // in it.
        QMap<std::pair<QString, int>, TCumul> cumuls;
        // The rubrics without an account that carry an amount, by month and rubric: label, employee's
        // and employer's amounts.
        struct TSansCompte
        {
            QString Libelle;
            qint64 Salarial = 0;
            qint64 Patronal = 0;
        };
        QMap<std::pair<QString, int>, TSansCompte> sansCompte;
        QMap<std::pair<QString, int>, TComptesVentiles> comptesVentiles;
        for (const TEnregistrementClient &l : RequeteLiee::Lignes(
                 *FBase,
                 u"SELECT B.BUL_DATE_DEB, L.RUB_ID, L.LB_LIBELLE, L.LB_R_MT_1, L.LB_R_MT_2, L.LB_R_MT_3, "
                 u"L.LB_R_MT_4, L.LB_R_MT_5, L.LB_R_MT_6, L.LB_R_MT_7, L.LB_R_MT_8, L.LB_R_MT_9, "
                 u"L.LB_R_MT_10, S.SAL_MATRICULE, S.SAL_NOM_USAGE, S.SAL_NOM_NAISSANCE, S.SAL_PRENOM FROM "
                 u"LIGNE_BULLETIN L JOIN BULLETIN B ON B.BUL_ID = L.BUL_ID JOIN CONTRAT C ON C.CTT_ID = "
                 u"B.CTT_ID LEFT JOIN SALARIE S ON S.SAL_ID = C.SAL_ID WHERE C.ETAB_ID = ? AND "
                 u"B.BUL_DATE_DEB >= ? AND B.BUL_DATE_DEB <= ? AND "_s +
                     BulletinValide + u" ORDER BY B.BUL_ID, L.RUB_ID"_s,
                 {etab, DateDeb, DateFin})) {
            const int rubrique = l.value(u"RUB_ID"_s).toInt();
            const QString mois = l.value(u"BUL_DATE_DEB"_s).toString().left(6);
            const QList<TCorrespondance> &lignesRubrique = lignesDe(rubrique);
            if (lignesRubrique.isEmpty()) {
                if (Genre(rubrique) != TGenreRubrique::AParametrer)
                    continue;
                const qint64 salarial = Centimes(l.value(u"LB_R_MT_3"_s).toDouble());
                const qint64 patronal = Centimes(l.value(u"LB_R_MT_6"_s).toDouble());
                if (salarial == 0 && patronal == 0)
                    continue;
                TSansCompte &s = sansCompte[{mois, rubrique}];
                if (s.Libelle.isEmpty())
                    s.Libelle = l.value(u"LB_LIBELLE"_s).toString().trimmed();
                s.Salarial += salarial;
                s.Patronal += patronal;
                continue;
            }
            for (const TCorrespondance &c : lignesRubrique) {
                if (c.Colonne < 1 || c.Colonne > 10) {
                    erreurs << u"La rubrique %1 renvoie à une colonne de montant inconnue (%2)."_s
                                   .arg(rubrique)
                                   .arg(c.Colonne);
                    continue;
                }
                const int type = TypeDe(c);
                if ((TypeOD & type) == 0)
                    continue;
                TCumul &cumul = cumuls[{mois, type}];
                if (cumul.Ecriture.Mois == 0) {
                    cumul.Ecriture.EtablissementId = etab;
                    cumul.Ecriture.EtablissementMatricule = parametres.Matricule;
                    cumul.Ecriture.Journal = journal;
                    cumul.Ecriture.Libelle = u"%1 %2/%3"_s.arg(
                        type == odCharges ? u"Charges"_s : u"Salaires"_s, mois.mid(4, 2), mois.left(4));
                    cumul.Ecriture.Annee = mois.left(4).toInt();
                    cumul.Ecriture.Mois = mois.mid(4, 2).toInt();
                    cumul.Ecriture.TypeOD = type;
                    cumul.Ecriture.DossierCompta = parametres.DossierCompta;
                }
                const double montant = l.value(u"LB_R_MT_%1"_s.arg(c.Colonne)).toDouble();
                if (ventilation.Porte(c.Compte)) {
                    const TCompteSalarie compte = CompteSalarie(ventilation, c.Compte, l, LongueurCompte);
                    comptesVentiles[{mois, type}][compte.Compte].insert(compte.Suffixe, compte.Salarie);
                    Ajouter(cumul, rubrique, c, montant, compte.Compte, LibelleSalarie(c.Libelle, compte));
                } else
                    Ajouter(cumul, rubrique, c, montant, LongueurCompte);
            }
        }
        for (auto it = sansCompte.cbegin(); it != sansCompte.cend(); ++it) {
            const QString &mois = it.key().first;
            // The month's entry of each kind the rubric's amounts belong to is not made.
            bool bloque = false;
            for (const auto &[montant, type] :
                 {std::pair{it->Salarial, int(odSalaires)}, std::pair{it->Patronal, int(odCharges)}})
                if (montant != 0 && (TypeOD & type) != 0) {
                    cumuls.remove({mois, type});
                    bloque = true;
                }
            if (!bloque)
                continue;
            erreurs << u"La rubrique %1%2 des bulletins de %3/%4 n'a pas de compte : montant salarial %5, "
                       u"patronal %6, non comptabilisés. Donnez-lui ses comptes avant le transfert."_s
                           .arg(it.key().second)
                           .arg(it->Libelle.isEmpty() ? QString() : u" (%1)"_s.arg(it->Libelle),
                                mois.mid(4, 2), mois.left(4), Montant(it->Salarial), Montant(it->Patronal));
        }
        for (auto it = cumuls.begin(); it != cumuls.end(); ++it) {
            TCumul &cumul = *it;
            QStringList refus;
            for (auto r = cumul.Rubriques.cbegin(); r != cumul.Rubriques.cend(); ++r)
                if (r.value().first != r.value().second)
                    refus << u"La rubrique %1 déséquilibre l'écriture %2 de l'établissement %3 : débit %4, "
                             u"crédit %5."_s.arg(r.key())
                                 .arg(cumul.Ecriture.Libelle)
                                 .arg(etab)
                                 .arg(Montant(r.value().first), Montant(r.value().second));
            refus << ComptesPartages(cumul.Ecriture.Libelle, comptesVentiles.value(it.key()), LongueurCompte);
            if (!refus.isEmpty()) {
                erreurs << refus;
                continue;
            }
            if (cumul.Montants.isEmpty())
                continue;
            const QDate fin = QDate(cumul.Ecriture.Annee, cumul.Ecriture.Mois, 1).addMonths(1).addDays(-1);
            cumul.Ecriture.Lignes = Lignes(cumul, fin.day());
            retour.Ecritures << cumul.Ecriture;
        }
        erreurs.removeDuplicates();
        retour.MessagesErreurs = erreurs.join(u"\r\n"_s);
        retours << retour;
    }
    return retours;
}

namespace {

// Adds a message to an establishment's messages, on its own line.
void AjouterMessage(TRetourEcritures &Retour, const QString &Message)
{
    Retour.MessagesErreurs =
        (Retour.MessagesErreurs.isEmpty() ? QString() : Retour.MessagesErreurs + u"\r\n"_s) + Message;
}

} // namespace

QStringList TLienCompta::DejaTransferees(const TRetourEcritures &Retour)
{
    QStringList deja;
    for (const TEcriture &e : Retour.Ecritures) {
        if (e.TypeOD <= 0)
            continue;
        // Keyed on what an earlier transfer wrote: its kinds (a bit set), whatever its journal. The
        // rows read are locked (with the gaps between them) until the transfer commits, so that two
        // transfers of the same month started at once cannot both find nothing and both post.
        const QList<TEnregistrementClient> lignes = RequeteLiee::Lignes(
            *FBase,
            u"SELECT EC_DATE_TRANSFERT FROM ECRITURE_COMPTA WHERE ETAB_ID = ? AND EC_I_ANNEE = ? AND "
            "EC_I_MOIS = ? AND EC_I_TYPE_OD > 0 AND (EC_I_TYPE_OD & ?) <> 0 ORDER BY EC_ID LIMIT 1 "
            "FOR UPDATE"_s,
            {e.EtablissementId, e.Annee, e.Mois, e.TypeOD});
        if (lignes.isEmpty())
            continue;
        const QDateTime quand = QDateTime::fromString(lignes.first().value(u"EC_DATE_TRANSFERT"_s).toString(),
                                                      u"yyyyMMddhhmmss"_s);
        const QString etab = e.EtablissementMatricule.isEmpty() ? QString::number(e.EtablissementId)
                                                                : e.EtablissementMatricule;
        deja << u"Les %1 de %2/%3 de l'établissement %4 ont déjà été transférées%5."_s.arg(NomType(e.TypeOD))
                    .arg(e.Mois, 2, 10, QLatin1Char('0'))
                    .arg(e.Annee)
                    .arg(etab, quand.isValid() ? quand.toString(u" le dd/MM/yyyy à hh:mm"_s) : QString());
    }
    return deja;
}

bool TLienCompta::Ecrire(QList<TRetourEcritures> &Retours, bool UneFois)
{
    for (const TRetourEcritures &retour : Retours)
        if (!retour.MessagesErreurs.isEmpty()) {
            for (TRetourEcritures &r : Retours)
                AjouterMessage(r, u"Aucune écriture transférée : la période comporte des erreurs."_s);
            return false;
        }
    const QString maintenant = QDateTime::currentDateTime().toString(u"yyyyMMddhhmmss"_s);
    try {
        FBase->DebutTransaction();
        if (UneFois) {
            bool refuse = false;
            for (TRetourEcritures &r : Retours) {
                const QStringList deja = DejaTransferees(r);
                for (const QString &m : deja)
                    AjouterMessage(r, m);
                refuse = refuse || !deja.isEmpty();
            }
            if (refuse) {
                FBase->Annuler();
                for (TRetourEcritures &r : Retours) {
                    r.Ecritures.clear();
                    AjouterMessage(
                        r, u"Aucune écriture transférée : une partie de la sélection a déjà été "
                           u"transférée ; décochez ce qui l'a été, choisissez une autre période ou reprenez "
                           u"ce transfert (« Annuler le transfert ») pour le refaire."_s);
                }
                FConnexion.Refuser(u"Transfert comptable refusé : écritures déjà transférées."_s);
                return false;
            }
        }
        for (const TRetourEcritures &retour : Retours)
            for (const TEcriture &e : retour.Ecritures) {
                const qint64 id =
                    RequeteLiee::Executer(
                        *FBase,
                        u"INSERT INTO ECRITURE_COMPTA (ETAB_ID, EC_JOURNAL, EC_I_ANNEE, EC_I_MOIS, "
                        "EC_I_TYPE_OD, ADR_ID_COMPTA, EC_LIBELLE, EC_DATE_TRANSFERT) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                        {e.EtablissementId, e.Journal, e.Annee, e.Mois, e.TypeOD, e.DossierCompta, e.Libelle,
                         maintenant})
                        .IdInsere;
                for (const TLigneEcriture &l : e.Lignes)
                    RequeteLiee::Executer(
                        *FBase,
                        u"INSERT INTO LIGNE_ECRITURE_COMPTA (EC_ID, LEC_I_JOUR, LEC_COMPTE, "
                        "LEC_COMPTE_LIBELLE, LEC_LIBELLE, LEC_R_DEBIT, LEC_R_CREDIT) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                        {id, l.Jour, l.CompteCode, l.CompteLibelle, l.Libelle, l.Debit, l.Credit});
            }
        FBase->Valider();
        return true;
    } catch (const std::exception &e) {
        try {
            if (FBase->TransactionEnCours())
                FBase->Annuler();
        } catch (const std::exception &) {
        }
        for (TRetourEcritures &r : Retours) {
            r.MessagesErreurs = u"Aucune écriture transférée : %1"_s.arg(QString::fromUtf8(e.what()));
            r.Ecritures.clear();
        }
        FConnexion.Refuser(u"Transfert comptable annulé."_s, QString::fromUtf8(e.what()));
        return false;
    }
}

QList<TRetourEcritures> TLienCompta::Transferer(const QList<int> &Etablissements, const QString &DateDeb,
                                                const QString &DateFin, int TypeOD)
{
    QList<TRetourEcritures> retours = Calculer(Etablissements, DateDeb, DateFin, TypeOD, LongueurDeCompte());
    if (FBase)
        Ecrire(retours, true);
    return retours;
}

QList<TRetourEcritures> TLienCompta::Annuler(const QList<int> &Etablissements, const QString &DateDeb,
                                             const QString &DateFin, int TypeOD)
{
    QList<TRetourEcritures> retours;
    if (!ExigerBase())
        return retours;
    const QDate debut = QDate::fromString(DateDeb, u"yyyyMMdd"_s);
    const QDate fin = QDate::fromString(DateFin, u"yyyyMMdd"_s);
    const bool typeValide = TypeOD >= odSalaires && TypeOD <= (odSalaires | odCharges);
    QString refus;
    if (!typeValide)
        refus =
            u"Type d'écritures inconnu (%1) : 1 pour les OD de salaires, 2 pour les OD de charges, 3 pour "
            u"les deux."_s.arg(TypeOD);
    else if (!debut.isValid() || !fin.isValid() || fin < debut)
        refus = u"Période invalide : du %1 au %2."_s.arg(DateDeb, DateFin);
    for (const int etab : Etablissements) {
        TRetourEcritures r;
        r.EtablissementId = etab;
        r.MessagesErreurs = refus;
        retours << r;
    }
    if (!refus.isEmpty())
        return retours;
    try {
        FBase->DebutTransaction();
        for (TRetourEcritures &r : retours) {
            const TEtabCompta parametres = TEtabCompta::Lire(*FBase, r.EtablissementId);
            // The payroll entries only (kinds above 0): the net pay's transfers stay.
            for (const TEnregistrementClient &e : RequeteLiee::Lignes(
                     *FBase,
                     u"SELECT EC_ID, EC_JOURNAL, EC_LIBELLE, EC_I_ANNEE, EC_I_MOIS, EC_I_TYPE_OD FROM "
                     "ECRITURE_COMPTA WHERE ETAB_ID = ? AND EC_I_TYPE_OD > 0 AND (EC_I_TYPE_OD & ?) <> 0 AND "
                     "EC_I_ANNEE * 100 + EC_I_MOIS BETWEEN ? AND ? ORDER BY EC_ID FOR UPDATE"_s,
                     {r.EtablissementId, TypeOD, debut.year() * 100 + debut.month(),
                      fin.year() * 100 + fin.month()})) {
                const qint64 id = e.value(u"EC_ID"_s).toLongLong();
                TEcriture ecriture;
                ecriture.EtablissementId = r.EtablissementId;
                ecriture.EtablissementMatricule = parametres.Matricule;
                ecriture.Journal = e.value(u"EC_JOURNAL"_s).toString();
                ecriture.Libelle = e.value(u"EC_LIBELLE"_s).toString();
                ecriture.Annee = e.value(u"EC_I_ANNEE"_s).toInt();
                ecriture.Mois = e.value(u"EC_I_MOIS"_s).toInt();
                ecriture.TypeOD = e.value(u"EC_I_TYPE_OD"_s).toInt();
                for (const TEnregistrementClient &l : RequeteLiee::Lignes(
                         *FBase,
                         u"SELECT LEC_I_JOUR, LEC_COMPTE, LEC_COMPTE_LIBELLE, LEC_LIBELLE, LEC_R_DEBIT, "
                         "LEC_R_CREDIT FROM LIGNE_ECRITURE_COMPTA WHERE EC_ID = ? ORDER BY LEC_ID"_s,
                         {id}))
                    ecriture.Lignes << TLigneEcriture{
                        l.value(u"LEC_COMPTE"_s).toString(),  l.value(u"LEC_COMPTE_LIBELLE"_s).toString(),
                        l.value(u"LEC_LIBELLE"_s).toString(), l.value(u"LEC_I_JOUR"_s).toInt(),
                        l.value(u"LEC_R_DEBIT"_s).toDouble(), l.value(u"LEC_R_CREDIT"_s).toDouble()};
                RequeteLiee::Executer(*FBase, u"DELETE FROM LIGNE_ECRITURE_COMPTA WHERE EC_ID = ?"_s, {id});
                RequeteLiee::Executer(*FBase, u"DELETE FROM ECRITURE_COMPTA WHERE EC_ID = ?"_s, {id});
                r.Ecritures << ecriture;
            }
            if (r.Ecritures.isEmpty())
                r.MessagesErreurs =
                    u"Aucune écriture transférée du %1 au %2 à annuler pour l'établissement %3."_s.arg(
                        debut.toString(u"dd/MM/yyyy"_s), fin.toString(u"dd/MM/yyyy"_s),
                        parametres.Matricule.isEmpty() ? QString::number(r.EtablissementId)
                                                       : parametres.Matricule);
        }
        FBase->Valider();
    } catch (const std::exception &e) {
        try {
            if (FBase->TransactionEnCours())
                FBase->Annuler();
        } catch (const std::exception &) {
        }
        for (TRetourEcritures &r : retours) {
            r.MessagesErreurs = u"Aucune écriture annulée : %1"_s.arg(QString::fromUtf8(e.what()));
            r.Ecritures.clear();
        }
        FConnexion.Refuser(u"Annulation du transfert comptable interrompue."_s, QString::fromUtf8(e.what()));
    }
    return retours;
}

QList<TRetourEcritures> TLienCompta::TransfererVirements()
{
    QList<TRetourEcritures> retours;
    const QList<TDonneeVirement> virements = std::exchange(FVirements, {});
    if (!ExigerBase())
        return retours;
    const QString journal = Parametre(u"VIR_JOURNAL"_s);
    const int longueur = LongueurDeCompte();
    TCorrespondance net;
    TCorrespondance banque;
    const QList<TEnregistrementClient> lignesVirement = RequeteLiee::Lignes(
        *FBase,
        u"SELECT CR_SENS, CR_COMPTE, CR_LIBELLE FROM COMPTA_RUBRIQUE WHERE RUB_ID = 0 ORDER BY CR_ID"_s);
    for (const TEnregistrementClient &l : lignesVirement) {
        TCorrespondance &cible =
            l.value(u"CR_SENS"_s).toString().trimmed().toUpper() == u"C"_s ? banque : net;
        if (cible.Compte.isEmpty())
            cible = {0, &cible == &net, l.value(u"CR_COMPTE"_s).toString().trimmed(),
                     l.value(u"CR_LIBELLE"_s).toString()};
    }
    // Without rows of its own the transfer takes the mapping of its kind: the staff account to the bank.
    if (lignesVirement.isEmpty())
        for (const TCorrespondance &c : VirementParDefaut)
            (c.Debit ? net : banque) = {0, c.Debit, c.Compte, c.Libelle};
    // The net-pay account split per employee: each transfer goes to its employee's own account, the one
    // the salary entry credited, so that every employee's account is settled once he is paid.
    const TVentilationDossier ventilation = LireVentilation(*FBase, Parametre(u"OD_VENTILATION_SALARIE"_s));
    const bool parSalarie = ventilation.Porte(net.Compte);
    QHash<int, std::optional<TEnregistrementClient>> salaries;
    QMap<std::pair<int, QString>, TComptesVentiles> comptesVentiles;
    QMap<int, TRetourEcritures> parEtab;
    QMap<std::pair<int, QString>, TCumul> cumuls;
    QMap<int, TEtabCompta> etabs;
    for (const TDonneeVirement &v : virements) {
        TRetourEcritures &retour = parEtab[v.EtablissementId];
        retour.EtablissementId = v.EtablissementId;
        if (!etabs.contains(v.EtablissementId))
            etabs.insert(v.EtablissementId, TEtabCompta::Lire(*FBase, v.EtablissementId));
        const TEtabCompta &parametres = etabs[v.EtablissementId];
        const QString jnl = parametres.JournalVirement.isEmpty() ? journal : parametres.JournalVirement;
        const QDate date = QDate::fromString(v.Date, u"yyyyMMdd"_s);
        if (jnl.isEmpty() || net.Compte.isEmpty() || banque.Compte.isEmpty() || !date.isValid()) {
            retour.MessagesErreurs =
                jnl.isEmpty() ? u"Journal des virements non paramétré (ni pour l'établissement, ni "
                                u"VIR_JOURNAL pour le dossier)."_s
                : !date.isValid() ? u"Date de virement invalide : %1"_s.arg(v.Date)
                                  : u"Comptes des virements (rubrique 0 : débit et crédit) non "
                                    u"paramétrés."_s;
            continue;
        }
        TCumul &cumul = cumuls[{v.EtablissementId, v.Date}];
        cumul.Ecriture.EtablissementId = v.EtablissementId;
        cumul.Ecriture.EtablissementMatricule = parametres.Matricule;
        cumul.Ecriture.Journal = jnl;
        cumul.Ecriture.Libelle = u"Virements du %1"_s.arg(date.toString(u"dd/MM/yyyy"_s));
        cumul.Ecriture.Annee = date.year();
        cumul.Ecriture.Mois = date.month();
        cumul.Ecriture.TypeOD = odVirements;
        cumul.Ecriture.DossierCompta = parametres.DossierCompta;
        if (parSalarie) {
            auto salarie = salaries.find(v.SalarieId);
            if (salarie == salaries.end()) {
                const QList<TEnregistrementClient> lignes = RequeteLiee::Lignes(
                    *FBase,
                    u"SELECT SAL_MATRICULE, SAL_NOM_USAGE, SAL_NOM_NAISSANCE, SAL_PRENOM FROM SALARIE WHERE "
                    "SAL_ID = ?"_s,
                    {v.SalarieId});
                salarie = salaries.insert(
                    v.SalarieId,
                    lignes.isEmpty() ? std::nullopt : std::optional<TEnregistrementClient>(lignes.first()));
            }
            // Left on the account that is not split, the amount would settle no employee's account.
            if (!*salarie) {
                AjouterMessage(retour, u"Le virement de %1 du %2 ne peut être porté au compte %3 ventilé par "
                                       u"salarié : aucun salarié n'a l'identifiant %4."_s
                                           .arg(Montant(Centimes(v.Montant)), date.toString(u"dd/MM/yyyy"_s),
                                                Racine(net.Compte))
                                           .arg(v.SalarieId));
                continue;
            }
            const TCompteSalarie compte = CompteSalarie(ventilation, net.Compte, **salarie, longueur);
            comptesVentiles[{v.EtablissementId, v.Date}][compte.Compte].insert(compte.Suffixe,
                                                                               compte.Salarie);
            Ajouter(cumul, 0, net, v.Montant, compte.Compte, LibelleSalarie(net.Libelle, compte));
        } else
            Ajouter(cumul, 0, net, v.Montant, longueur);
        Ajouter(cumul, 0, banque, v.Montant, longueur);
    }
    for (auto it = cumuls.begin(); it != cumuls.end(); ++it) {
        const QStringList refus =
            ComptesPartages(it->Ecriture.Libelle, comptesVentiles.value(it.key()), longueur);
        for (const QString &r : refus)
            AjouterMessage(parEtab[it.key().first], r);
        if (!refus.isEmpty())
            continue;
        it->Ecriture.Lignes = Lignes(*it, QDate::fromString(it.key().second, u"yyyyMMdd"_s).day());
        parEtab[it.key().first].Ecritures << it->Ecriture;
    }
    retours = parEtab.values();
    Ecrire(retours, false);
    return retours;
}
