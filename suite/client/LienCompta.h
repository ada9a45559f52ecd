#pragma once

#include "suite/client/ConnexionClient.h"

#include <QList>
#include <QString>

#include <memory>

class TMariaDBConnexion;

// One line of an accounting entry.
struct TLigneEcriture
{
    QString CompteCode;
    QString CompteLibelle;
    QString Libelle;
    int Jour = 0;
    double Debit = 0;
    double Credit = 0;
};

// One accounting entry: one establishment, one month, one kind, one journal.
struct TEcriture
{
    int EtablissementId = 0;
    QString EtablissementMatricule;
    QString Journal;
    QString Libelle;
    int Annee = 0;
    int Mois = 0;
    // The kind of entry (TLienCompta::odSalaires, odCharges or odVirements).
    int TypeOD = 0;
    // The accounting dossier that receives the entry (ADR_ID_COMPTA of the establishment), 0 for none.
    qint64 DossierCompta = 0;
    QList<TLigneEcriture> Lignes;
};

// The entries of one establishment and the reasons of those that could not be made.
struct TRetourEcritures
{
    int EtablissementId = 0;
    QList<TEcriture> Ecritures;
    QString MessagesErreurs;
};

// A salary transfer to post: its establishment, employee, date ("yyyyMMdd") and amount.
struct TDonneeVirement
{
    int EtablissementId = 0;
    int SalarieId = 0;
    QString Date;
    double Montant = 0;
};

// The accounting link: computes the accounting entries of a dossier's payslips and writes them into
// the dossier's entry tables.
//
// Rule: each payslip line of a mapped rubric gives one entry line per mapping row of the rubric
// (COMPTA_RUBRIQUE: account, label, side "D" or "C", amount column LB_R_MT_n), a negative amount going to
// the other side; lines of one account and side are summed within the entry. A payroll gives two kinds of
// entries, which the caller asks for as a bit set: the salary entries (odSalaires: the mapping rows of
// every amount column but the employer's) and the contribution entries (odCharges: the rows of the
// employer's amount, LB_R_MT_6). Each month gives one entry per kind asked for. A rubric's mapping is a
// double entry of its own within each kind: its debits must equal its credits within each entry, to the
// cent, or the entry is not made and the rubric is named in the establishment's messages. Rubrics without
// mapping of their own take the mapping of their kind (the README's table); a rubric that has neither
// and carries an amount makes its month's entries fail, the rubric named, so that nothing is left out in
// silence. Only validated payslips are accounted. An account of the dossier's chart marked split per
// employee (PLAN_COMPTABLE, bit 1 of PLC_I_VENTILATION; the chart's "421" is the entries' "421000", codes
// being padded with zeros) takes the employee's suffix of OD_VENTILATION_SALARIE ("kind;name
// length;first-name length": 1 employee number, 2 name, 3 name and first name; letters and digits in
// capitals): the chart's account padded with zeros so that the suffix ends it at the account length, the
// suffix cut when the room is short, unless the cut gives two employees one account, which makes the
// entry fail with the reason. Entries go to the establishment's journal (ETAB_JNL_OD), else to the
// dossier's OD_JOURNAL (PARAM_DOSSIER); transfers of net pay to ETAB_JNL_VIREMENT, else VIR_JOURNAL, with
// the double entry of rubric 0's mapping (its debit row the net-pay account, its credit row the bank
// account), a split net-pay account taking the transfer's employee's account as the salary entry does
// (an unknown employee refuses the transfers). Each written entry records the establishment's accounting
// dossier (ADR_ID_COMPTA). Writing puts every entry in one transaction, all or nothing, and a payroll entry
// whose establishment, month and kind were already written, whatever the journal, is refused with the date of
// the first transfer, until Annuler takes it back.
class TLienCompta
{
public:
    // The kinds of entries: a bit set for the payroll's, and the kind recorded for net-pay transfers.
    enum : int { odSalaires = 1, odCharges = 2, odVirements = -1 };

    explicit TLienCompta(TConnexionClient &Connexion);
    ~TLienCompta();

    bool Connecter(const QString &Serveur, const QString &Base, const QString &Utilisateur,
                   const QString &MotDePasse);
    void Deconnecter();
    // Opens the dossier's payroll base ("paie_" followed by its code) on the dossier server of its
    // cabinet (the component's server when none is set), when the collaborator may open the dossier.
    bool SetCodeDossier(const QString &CodeDossier);
    // A base opened by the caller (for the component's own use and tests).
    void SetBaseDossier(TMariaDBConnexion *Base) { FBase = Base; }

    // The dossier's account length (COMPTA_LONGUEUR_COMPTE), -1 when it has none.
    int LongueurDeCompte();

    // One result per establishment, in the order given. Accounts shorter than the length are padded
    // with zeros on the right.
    QList<TRetourEcritures> Calculer(const QList<int> &Etablissements, const QString &DateDeb,
                                     const QString &DateFin, int TypeOD, int LongueurCompte);
    QList<TRetourEcritures> Transferer(const QList<int> &Etablissements, const QString &DateDeb,
                                       const QString &DateFin, int TypeOD);
    // Takes back, in one transaction, the payroll entries written for the establishments over the months
    // of the period and the kinds asked for (an entry written with both kinds goes whole), so that they
    // can be transferred again; one result per establishment holding the entries taken back.
    QList<TRetourEcritures> Annuler(const QList<int> &Etablissements, const QString &DateDeb,
                                    const QString &DateFin, int TypeOD);
    void AjouterDonneesVirement(const TDonneeVirement &Donnee) { FVirements << Donnee; }
    QList<TRetourEcritures> TransfererVirements();

private:
    bool ExigerBase();
    QString Parametre(const QString &Cle);
    bool Ecrire(QList<TRetourEcritures> &Retours, bool UneFois);
    // The messages naming the entries of Retour whose establishment, month and kind were written before.
    QStringList DejaTransferees(const TRetourEcritures &Retour);

    TConnexionClient &FConnexion;
    std::unique_ptr<TMariaDBConnexion> FBasePropre;
    TMariaDBConnexion *FBase = nullptr;
    QList<TDonneeVirement> FVirements;
};
