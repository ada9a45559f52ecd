/*
 * Builds the in-memory rows that the window tests feed to the grids and the dashboard. Donnees
 * turns lists of values into an open dataset. ChampsContrats gives it the column names and Contrat
 * the values of one row, matched by position alone, so both must change together.
 * TSourceTableauBordEssai answers from constants and from public fields a test sets beforehand,
 * and logs some of the calls it gets for the test to read afterwards. EtablissementEtContrat
 * bypasses the datasets and returns ready grid rows, the contract nested under its establishment.
 */
#pragma once

#include "app/windows/FrameSuperviseurDossier.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <QStringList>
#include <QVariantList>

#include <memory>

// A memory dataset of text fields holding the given rows, as a loaded query would.
inline std::unique_ptr<TDataSet> Donnees(const QStringList &Champs, const QList<QVariantList> &Lignes)
{
    auto ds = std::make_unique<TDataSet>();
    // Each field is text whatever value it will hold, so an integer given in a row is stored as
    // its text.
    for (const QString &c : Champs)
        ds->FieldDefs().Add(c, ftString, 200);
    ds->Open();
    for (const QVariantList &l : Lignes) {
        ds->Append();
        // Values go to the fields by position. A short row leaves its last fields unset and
        // surplus values are dropped without an error, so a shifted row goes unnoticed here. A
        // null variant leaves its field unset.
        for (int i = 0; i < l.size() && i < Champs.size(); ++i)
            if (!l.at(i).isNull())
                ds->Fields(i)->SetAsString(l.at(i).toString());
        ds->Post();
    }
    return ds;
}

// The fields of the employees grid's contracts query (TGrilleSalaries::ChargerContrats), and one
// contract's row of it: employee Ctt x 10, tracking id Ctt x 100, the contract at state 10.
inline const QStringList &ChampsContrats()
{
    // The order is the one in which Contrat lists its values: SAL_ID is seventh here, as Ctt * 10
    // is there. A name inserted in one place only shifts the values after it.
    static const QStringList champs{QStringLiteral("ETAB_ID"),
                                    QStringLiteral("CTT_ID"),
                                    QStringLiteral("CTT_DATE_SORTIE"),
                                    QStringLiteral("CTT_MOTIF_FIN"),
                                    QStringLiteral("CTT_DATE_ENTREE"),
                                    QStringLiteral("CTT_I_ACT_PREC"),
                                    QStringLiteral("SAL_ID"),
                                    QStringLiteral("DSB_ID"),
                                    QStringLiteral("CODE"),
                                    QStringLiteral("CTT_B_RAPPELE"),
                                    QStringLiteral("NOM"),
                                    QStringLiteral("EMPLOI"),
                                    QStringLiteral("BUL_ETAT"),
                                    QStringLiteral("CTT_I_ETAT"),
                                    QStringLiteral("BUL_ID"),
                                    QStringLiteral("DSB_DATE_BUL_VALIDATION"),
                                    QStringLiteral("DSB_DATE_BUL_VIREMENT"),
                                    QStringLiteral("DSB_MEMO_COMMENTAIRE"),
                                    QStringLiteral("DSB_B_BUL_VU"),
                                    QStringLiteral("NB_BUL"),
                                    QStringLiteral("BUL_DATE_DEB"),
                                    QStringLiteral("BUL_DATE_FIN")};
    return champs;
}

// Etat fills BUL_ETAT, while CTT_I_ETAT stays at 10. Prec is the id of the contract this one
// continues, 0 for none. Dates are yyyymmdd text. A continuing contract still gets its own
// employee id: contracts 11 and 12 give 110 and 120.
inline QVariantList Contrat(int Etab, int Ctt, int Prec, const QString &Code, const QString &Nom, int Etat,
                            const QString &Entree = QStringLiteral("20200101"),
                            const QString &Sortie = QString(), const QString &Validation = QString(),
                            const QString &Commentaire = QString(), int NbBul = 1)
{
    // The exit reason is filled only along with an exit date. The payslip's two dates, last in the
    // row, stay empty.
    return {Etab,      Ctt,         Sortie,   Sortie.isEmpty() ? QString() : QStringLiteral("031"),
            Entree,    Prec,        Ctt * 10, Ctt * 100,
            Code,      0,           Nom,      QStringLiteral("Emploi %1").arg(Ctt),
            Etat,      10,          0,        Validation,
            QString(), Commentaire, 0,        NbBul,
            QString(), QString()};
}

// The dashboard's core and client component: a dossier with three periods, February current.
class TSourceTableauBordEssai : public ISourceTableauBord
{
public:
    // Logs the code, then returns the text the test chose, empty unless set.
    QString CreerOuMajBasePaie(const QString &Code) override
    {
        Creations << Code;
        return BasesIndisponibles;
    }
    TQELDataBase *BaseCommune() override { return Commune; }
    TDossierComplet RecupererDossierComplet(const QString &) override
    {
        TDossierComplet d;
        d.AdresseId = 7;
        d.Nom = QStringLiteral("Boulangerie Martin");
        d.LibTitre = QStringLiteral("SARL");
        return d;
    }
    TQELDataBase *BaseDossier(const QString &) override { return Base; }
    QStringList Periodes(int, int &IndexEnCours) override
    {
        // The index counts from 0, so 1 points to 202502, the month PeriodeEnCoursDossier also
        // returns; the two must stay in step.
        IndexEnCours = 1;
        return {QStringLiteral("202501"), QStringLiteral("202502"), QStringLiteral("202503")};
    }
    void MajEtatPeriode(const QString &, int, const QString &Periode) override { Mises << Periode; }
    QString PeriodeEnCoursDossier(int) override { return QStringLiteral("202502"); }
    // The same answer serves for every period. ValiderPeriode does not consult it and logs its
    // call even when Obstacle is set, so a test can tell whether the caller heeded the obstacle.
    QString ObstacleValidationPeriode(const QString &, int, const QString &) override { return Obstacle; }
    void ValiderPeriode(const QString &, int, const QString &Periode) override { Validations << Periode; }
    bool TravailProductionDemande(int, const QString &Periode) override { return Demandes.contains(Periode); }
    QSet<int> ContratsGeneres(const QString &) override { return {}; }
    QList<TLigneSuiviDsn> SuivisDsn(const QString &, const QString &) override { return Suivis; }
    bool EstVisualisee(const QString &, int) override { return false; }
    void AjouterSyntheseVersements(const QString &, int) override {}
    bool VerifierArretTravail(const QString &, int, const QString &, const TLigneSuiviDsn &,
                              const TDataSet &) override
    {
        return true;
    }
    void FermerDossier(const QString &Code, int) override { Fermes << Code; }
    // Entries are added in call order, repeats included, and the class does not clear them.
    QStringList Mises, Fermes, Creations, Validations;
    // The periods whose progress row asks the production for work.
    QStringList Demandes;
    QString BasesIndisponibles;
    // Both bases are borrowed: the test that sets them keeps ownership and must keep them alive
    // while this source is in use.
    TQELDataBase *Base = nullptr;
    TQELDataBase *Commune = nullptr;
    QList<TLigneSuiviDsn> Suivis;
    QString Obstacle;
};

// The employees grid's rows of one establishment (id 3) over one contract (employee 5, contract 8,
// tracking id 12); the establishment's header row has no tracking id.
inline std::vector<TLigneGrille> EtablissementEtContrat()
{
    std::vector<TLigneGrille> lignes(1);
    // This reference holds only because the vector already has its single element and does not
    // grow afterwards.
    TLigneGrille &etab = lignes.front();
    etab.Dimensionner(TGrilleSalaries::cNbColonnes);
    etab.Noeud = true;
    etab.Cellules[TGrilleSalaries::cETA_ID] = QStringLiteral("3");
    etab.Cellules[TGrilleSalaries::cID] = QStringLiteral("0");
    TLigneGrille contrat;
    contrat.Dimensionner(TGrilleSalaries::cNbColonnes);
    contrat.Cellules[TGrilleSalaries::cETA_ID] = QStringLiteral("3");
    contrat.Cellules[TGrilleSalaries::cSAL_ID] = QStringLiteral("5");
    contrat.Cellules[TGrilleSalaries::cCTT_ID] = QStringLiteral("8");
    contrat.Cellules[TGrilleSalaries::cID] = QStringLiteral("12");
    // The row is copied here, so its cells have to be filled before this line.
    etab.Enfants.push_back(contrat);
    return lignes;
}
