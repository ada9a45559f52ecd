#pragma once

// The demo's salary transfers: each dossier gets a bank in the client component's base, linked to all
// its establishments, with a settlement day and a transfer label; its employees are paid by transfer
// to accounts with valid IBAN and BIC keys, and their payslips carry a net pay (rubric 9950) when
// they have none yet. Each bank's SEPA variant goes to the per-bank list the settings dialog reads.
#include "base/NumeroSecu.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/RequeteLiee.h"
#include "tools/demo/ComptaDemo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QStringList>

namespace DemoVirements {

using namespace Qt::StringLiterals;

// Banks of the demo: bank code, branch code, BIC.
struct TBanque
{
    const char16_t *Libelle;
    const char16_t *Code;
    const char16_t *Guichet;
    const char16_t *Bic;
};
inline constexpr TBanque Banques[] = {
    {u"Banque Populaire Rives de Paris", u"10207", u"00001", u"CCBPFRPPMTG"},
    {u"Crédit Agricole Île-de-France", u"18206", u"00042", u"AGRIFRPP882"},
    {u"Société Générale Paris Opéra", u"30003", u"01234", u"SOGEFRPP"},
    {u"Caisse d'Épargne Île-de-France", u"17515", u"90000", u"CEPAFRPP751"},
};
// The variants the demo's banks use, in turn: every bank of the demo is French, and a French bank takes
// the French messages (the German and British ones are for banks of those countries; the public
// treasury's needs its own accounts).
inline const QStringList Variantes{u"FR_001.001.03"_s, u"FR_001.001.02"_s};

// A French IBAN with its RIB and ISO 7064 keys.
inline QString Iban(const QString &Banque, const QString &Guichet, qint64 Compte)
{
    const QString compte = u"%1"_s.arg(Compte, 11, 10, QLatin1Char('0'));
    return CalculerIBAN(Banque, Guichet, compte, CalculerCleRIB(Banque, Guichet, compte));
}

inline qint64 RelationBanque(int Index)
{
    return 9100 + Index;
}

// The dossier's bank in the component's base (once), and its payroll base's transfer data.
inline void Preparer(TMariaDBConnexion &Client, TMariaDBConnexion &Paie, const QString &Code, int Index,
                     QStringList &ListeSepa)
{
    const TBanque &b = Banques[Index % std::size(Banques)];
    const QString iban = Iban(QString::fromUtf16(b.Code), QString::fromUtf16(b.Guichet), 40000 + Index);
    TMariaDBCommande efface(Client, u"DELETE FROM BANQUE WHERE BQ_DOS_CODE = ? AND BQ_RELATION_ID = ?"_s);
    efface.Executer({Code, RelationBanque(Index)});
    TMariaDBCommande banque(Client,
                            u"INSERT INTO BANQUE (BQ_DOS_CODE, BQ_I_ORDRE, BQ_LIBELLE, BQ_IBAN, BQ_BIC, "
                            "BQ_RUM, BQ_B_DEFAUT, BQ_RELATION_ID, BQ_VILLE, BQ_PAYS) VALUES (?, 1, ?, ?, ?, "
                            "?, 1, ?, 'Paris', 'FR')"_s);
    banque.Executer({Code, QString::fromUtf16(b.Libelle), iban, QString::fromUtf16(b.Bic),
                     u"%1"_s.arg(512300 + Index), RelationBanque(Index)});
    ListeSepa << iban + u" - "_s + QString::fromUtf16(b.Bic) + u'=' + Variantes[Index % Variantes.size()];

    Paie.Executer(u"DELETE FROM BANQUE_ETABLISSEMENT"_s);
    TMariaDBCommande lien(Paie,
                          u"INSERT INTO BANQUE_ETABLISSEMENT (BQ_CLT_ID, ETAB_ID) SELECT ?, ETAB_ID FROM "
                          "ETABLISSEMENT ORDER BY ETAB_ID"_s);
    lien.Executer({RelationBanque(Index)});
    Paie.Executer(
        u"UPDATE ETABLISSEMENT SET ETAB_I_JOUR_REGLEMENT = 28, ETAB_LIBELLE_VIREMENT = 'Salaire du mois'"_s);
    QList<qint64> salaries;
    {
        TMariaDBResultat r(Paie, u"SELECT SAL_ID FROM SALARIE ORDER BY SAL_ID"_s, true);
        while (r.Suivant())
            salaries << r.Texte(0).toLongLong();
    }
    TMariaDBCommande sal(
        Paie, u"UPDATE SALARIE SET SAL_IBAN = ?, SAL_BIC = ?, SAL_REGLEMENT = '01' WHERE SAL_ID = ?"_s);
    for (qint64 id : std::as_const(salaries)) {
        const TBanque &s = Banques[(Index + id) % std::size(Banques)];
        sal.Executer(
            {Iban(QString::fromUtf16(s.Code), QString::fromUtf16(s.Guichet), 7000000 + Index * 1000 + id),
             QString::fromUtf16(s.Bic), id});
    }
    // The payroll's accounting, so that the accounting transfer and the transfers' entries have what
    // they need.
    DemoCompta::Preparer(Paie);
    // A net pay on every payslip that has none: a base salary by employee, whole cents.
    Paie.Executer(
        u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_7) SELECT b.BUL_ID, 9950, "
        "ROUND(1650 + MOD(c.SAL_ID * 137, 900) + MOD(b.BUL_ID * 7, 100) / 100, 2) FROM BULLETIN b JOIN "
        "CONTRAT c ON c.CTT_ID = b.CTT_ID WHERE NOT EXISTS (SELECT 1 FROM LIGNE_BULLETIN l WHERE "
        "l.BUL_ID = b.BUL_ID AND l.RUB_ID = 9950)"_s);
}

// A node of the store's tree, made on first use, which the cabinet's filing plan names for the function
// Code, so that its documents are filed without asking; the node's id.
inline qint64 PlanClassement(TMariaDBConnexion &Client, TMariaDBConnexion &Superviseur, const QString &Code,
                             const QString &LibellePlan, const QString &LibelleNoeud, int Ordre)
{
    const QList<TEnregistrementClient> lignes =
        RequeteLiee::Lignes(Client, u"SELECT GA_ID FROM GED_ARBO WHERE GA_CODE = ? ORDER BY GA_ID"_s, {Code});
    qint64 noeud = lignes.isEmpty() ? 0 : lignes.first().value(u"GA_ID"_s).toLongLong();
    if (noeud == 0) {
        TMariaDBCommande ajout(
            Client,
            u"INSERT INTO GED_ARBO (GA_PARENT_ID, GA_CODE, GA_LIBELLE, GA_I_ORDRE) VALUES (0, ?, ?, ?)"_s);
        ajout.Executer({Code, LibelleNoeud, Ordre});
        noeud = Client.DernierIdInsere();
    }
    // A function the installation already lists keeps its name mask.
    TMariaDBCommande plan(Superviseur,
                          u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, "
                          "ARBOGED_ID, ARBOGED_CH) VALUES (?, ?, '', ?, ?) ON DUPLICATE KEY UPDATE "
                          "ARBOGED_ID = VALUES(ARBOGED_ID), ARBOGED_CH = VALUES(ARBOGED_CH)"_s);
    plan.Executer({Code, LibellePlan, noeud, LibelleNoeud});
    return noeud;
}

// The transfer files' place in the document store.
inline void PlanVirements(TMariaDBConnexion &Client, TMariaDBConnexion &Superviseur)
{
    PlanClassement(Client, Superviseur, u"PVIR"_s, u"Virements"_s, u"Virements de salaires"_s, 50);
}

// Adds the demo banks' variants to the per-bank list file, keeping the lines of other banks.
inline void EcrireListeSepa(const QString &Fichier, const QStringList &Lignes)
{
    QStringList toutes;
    QFile lu(Fichier);
    if (lu.open(QIODevice::ReadOnly | QIODevice::Text))
        toutes = QString::fromUtf8(lu.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &l : Lignes) {
        const QString nom = l.section(u'=', 0, 0) + u'=';
        toutes.erase(
            std::remove_if(toutes.begin(), toutes.end(), [&](const QString &t) { return t.startsWith(nom); }),
            toutes.end());
        toutes << l;
    }
    QDir().mkpath(QFileInfo(Fichier).path());
    QSaveFile f(Fichier);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        f.write(toutes.join(u'\n').toUtf8() + '\n');
        f.commit();
    }
}

} // namespace DemoVirements
