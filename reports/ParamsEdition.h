#pragma once

#include "base/Exception.h"
#include "base/UtilsDate.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TQELDataBase;
class TQELQuery;
class TDataSet;
class TQELCheckBoxList;

// A report has nothing to print; raised with an empty message. The engine skips such a report.
QEL_DECLARE_EXCEPTION(ERienAImprimerException, Exception);

// Values of a statement's named parameters (":NAME"), as the data layer binds them.
using TValeursEdition = QList<QPair<QString, QVariant>>;

// A condition on the report's filter: its text names parameters whose values come with it, so that no
// selected value ever becomes part of the statement.
struct TClauseEdition
{
    QString Texte;
    TValeursEdition Valeurs;
};

struct TRepsEdition
{
    QString Temp;
    QString Commun;
    QString BaseRef;
};

struct TCabinetEdition
{
    QString Code;
    QString RaisonSociale;
};

struct TDossierEdition
{
    QString Code;
    QString RaisonSociale;
};

struct TInfosEdition
{
    TRepsEdition Reps;
    TCabinetEdition Cabinet;
    TDossierEdition Dossier;
};

struct TBanqueEdition
{
    qint64 Id = 0;
    QString IBan;
    QString Bic;
    QString Domiciliation;
};
using TBanqueEditions = std::vector<TBanqueEdition>;

// The parameters of one report request: bases, folders, identities, period, selections, sort and
// output format.
class TParamsEditionGen
{
public:
    enum TFormat { fApercuPourImpression, fExportCSV };
    enum TCritereTri { ctAucun, ctEtab, ctCategorie, ctService };
    enum TOrdreTri { otCroissant, otDecroissant };

    // A selectable list: id=label pairs in load order and the ids selected (no selection, no filter).
    class TElems
    {
    public:
        using TPaires = QList<QPair<QString, QString>>;
        // The pairs are read by Lecture when first asked for: selecting ids and the filter need none
        // of them, and most reports never show or print the list.
        void SetLecture(std::function<TPaires()> Lecture) { FLecture = std::move(Lecture); }
        const TPaires &Elems() const
        {
            Lire();
            return FElems;
        }
        const QStringList &IdsSel() const { return FIdsSel; }
        bool PossedeFiltre() const { return !FIdsSel.isEmpty(); }
        // The label of an id, empty when absent.
        QString Libelle(const QString &Id) const;
        void Vider()
        {
            FLecture = nullptr;
            FElems.clear();
        }
        void Ajouter(const QString &Id, const QString &Libelle)
        {
            Lire();
            FElems.append({Id, Libelle});
        }
        void Selectionner(const QString &Id);
        void Deselectionner(const QString &Id) { FIdsSel.removeAll(Id); }

        // The labels into the box, checked where selected; and the checks back (ids selected before
        // keep their place). Raises EQELException when the box does not hold this list.
        void ChargerCheckListBox(TQELCheckBoxList &Liste) const;
        void SauverCheckListBox(const TQELCheckBoxList &Liste);

    private:
        // The pairs read once; a failed read is tried again at the next use.
        void Lire() const
        {
            if (!FLecture)
                return;
            FElems = FLecture();
            FLecture = nullptr;
        }
        mutable std::function<TPaires()> FLecture;
        mutable TPaires FElems;
        QStringList FIdsSel;
    };

    // Raises EQELException when a folder is missing or the dossier has no establishment. Periode is
    // widened to whole months; IdEtabCourant (0 for none) starts selected.
    TParamsEditionGen(TQELDataBase *BaseDossier, TQELDataBase *BaseCPaie, TQELDataBase *BaseSuperviseur,
                      const QString &RepTemp, const QString &RepCommun, const QString &RepBaseRef,
                      const QString &CodeCabinet, const QString &RaisonSocCabinet, const QString &CodeDossier,
                      const QString &RaisonSocDossier, const TPeriode &Periode, int IdEtabCourant);
    virtual ~TParamsEditionGen();
    TParamsEditionGen(const TParamsEditionGen &) = delete;
    TParamsEditionGen &operator=(const TParamsEditionGen &) = delete;

    virtual QString ClassName() const { return QStringLiteral("TParamsEditionGen"); }

    static const QStringList &LibellesFormats();
    static const QStringList &LibellesCriteresTri();
    static const QStringList &LibellesOrdresTri();
    static void ChargerFormats(QStringList &Liste) { Liste = LibellesFormats(); }
    static void ChargerCriteresTri(QStringList &Liste) { Liste = LibellesCriteresTri(); }
    static void ChargerOrdresTri(QStringList &Liste) { Liste = LibellesOrdresTri(); }

    TQELDataBase *BaseDossier() const { return FBaseDossier; }
    TQELDataBase *BaseCPaie() const { return FBaseCPaie; }
    TQELDataBase *BaseSuperviseur() const { return FBaseSuperviseur; }
    const TInfosEdition &Infos() const { return FInfos; }
    const TPeriode &Periode() const { return FPeriode; }
    TDateTime PeriodeDeb() const { return FPeriode.Deb; }
    TDateTime PeriodeFin() const { return FPeriode.Fin; }
    // A report period is whole months, whatever day a date picker held: the start is the first day of
    // its month and the end the last day of its month (the payslip queries compare exact days).
    void SetPeriodeDeb(TDateTime Valeur) { FPeriode.Deb = DebutMois(Valeur); }
    void SetPeriodeFin(TDateTime Valeur) { FPeriode.Fin = FinMois(Valeur); }
    const QString &DateExec() const { return FDateExec; }
    void SetDateExec(const QString &Valeur) { FDateExec = Valeur; }
    TFormat Format() const { return FFormat; }
    void SetFormat(TFormat Valeur) { FFormat = Valeur; }
    const QString &CheminExport() const { return FCheminExport; }
    void SetCheminExport(const QString &Valeur) { FCheminExport = Valeur; }
    TCritereTri CritereTri() const { return FCritereTri; }
    void SetCritereTri(TCritereTri Valeur) { FCritereTri = Valeur; }
    TOrdreTri OrdreTri() const { return FOrdreTri; }
    void SetOrdreTri(TOrdreTri Valeur) { FOrdreTri = Valeur; }
    TElems &Etabs() { return FEtabs; }
    TElems &Categories() { return FCategories; }
    TElems &ServicesEquipes() { return FServicesEquipes; }
    const TElems &Etabs() const { return FEtabs; }
    const TElems &Categories() const { return FCategories; }
    const TElems &ServicesEquipes() const { return FServicesEquipes; }

    void ChargerEtabs(TQELCheckBoxList &Liste) const { FEtabs.ChargerCheckListBox(Liste); }
    void ChargerCategories(TQELCheckBoxList &Liste) const { FCategories.ChargerCheckListBox(Liste); }
    void ChargerServices(TQELCheckBoxList &Liste) const { FServicesEquipes.ChargerCheckListBox(Liste); }
    void SauverEtabs(const TQELCheckBoxList &Liste) { FEtabs.SauverCheckListBox(Liste); }
    void SauverCategories(const TQELCheckBoxList &Liste) { FCategories.SauverCheckListBox(Liste); }
    void SauverServices(const TQELCheckBoxList &Liste) { FServicesEquipes.SauverCheckListBox(Liste); }

    // Every service line of the services whose lines are selected (a service's teams go together),
    // SER_ID values joined by ","; empty when no service is selected.
    QString IdsSelServicesEquipesComplet() const;
    // The filter as an SQL condition with bound values; empty with nothing selected; with
    // EstCpltClauseWhere " and (" condition ") " to append to a WHERE, else the condition and a blank.
    TClauseEdition ObtenirClauseWhereFiltre(bool EstCpltClauseWhere) const;
    // The label of a DSN code value of a segment; empty for an empty code. Raises EQELException when
    // the code is unknown. The labels are read once per parameter object.
    QString ObtenirLibCodeSegDsn(const QString &SegDsn, const QString &Code);
    QString ObtenirLibCategDepuisCode(const QString &CodeCateg) const
    {
        return FCategories.Libelle(CodeCateg);
    }
    QString ObtenirLibServiceDepuisCode(int IdService) const
    {
        return FServicesEquipes.Libelle(QString::number(IdService));
    }
    // How many times the DSN code labels were read (tests).
    int NbLecturesCodesDsn() const { return FNbLecturesCodesDsn; }

    // First day of the month of Date and last day of the month of Date.
    static TDateTime DebutMois(TDateTime Date);
    static TDateTime FinMois(TDateTime Date);

private:
    void ChargerListeEtabs(int IdEtabCourant);
    void ChargerListeCategories();
    void ChargerListeServices();

    TQELDataBase *FBaseDossier;
    TQELDataBase *FBaseCPaie;
    TQELDataBase *FBaseSuperviseur;
    TInfosEdition FInfos;
    TPeriode FPeriode;
    QString FDateExec;
    TFormat FFormat = fApercuPourImpression;
    QString FCheminExport;
    TElems FEtabs;
    TElems FCategories;
    TElems FServicesEquipes;
    TCritereTri FCritereTri = ctAucun;
    TOrdreTri FOrdreTri = otCroissant;
    std::unique_ptr<QHash<QString, QString>> FCodesDsn;
    int FNbLecturesCodesDsn = 0;
};

// The parameters of every report but the paid-leave ones.
class TParamsEdition : public TParamsEditionGen
{
public:
    using TParamsEditionGen::TParamsEditionGen;
    QString ClassName() const override { return QStringLiteral("TParamsEdition"); }

    // What the parameter dialog is titled when the kinds of report do not name the document (an
    // annex is printed under the generic kind): empty for the kinds' own caption.
    const QString &Titre() const { return FTitre; }
    void SetTitre(const QString &Valeur) { FTitre = Valeur; }

private:
    QString FTitre;
};

enum TPeriodeCp { teCmSolde = 0, teCmDetail = 1, teCmNM1 = 2 };

// The parameters of the paid-leave reports: the variant chosen besides.
class TParamsEditionCp : public TParamsEditionGen
{
public:
    using TParamsEditionGen::TParamsEditionGen;
    QString ClassName() const override { return QStringLiteral("TParamsEditionCp"); }

    int PeriodeCp() const { return FPeriodeCp; }
    void SetPeriodeCp(int Valeur) { FPeriodeCp = Valeur; }
    // The paid-leave closing month of the selected establishments (0 with none selected or none set);
    // sets EstMoisClotureDifferent when they differ.
    int ObtenirMoisCloture(bool &EstMoisClotureDifferent) const;
    // The dossier has progress rows in the year before Annee.
    bool VerifierSiAnneeMoins1Existe(int Annee, qint64 AdresseDossier) const;

private:
    int FPeriodeCp = 0;
};

struct TPeriodeRefCP
{
    int PeriodeDebEnCours = 0;
    int PeriodeFinEnCours = 0;
    int MillesimeDebEnCours = 0;
    int MillesimeFinEnCours = 0;
    int PeriodeDebPost = 0;
    int PeriodeFinPost = 0;
    int MillesimeDebPost = 0;
    int MillesimeFinPost = 0;
};

namespace TUtilsEditionsCP {

// "Janvier" .. "Décembre" for 1..12.
const QString &NomMois(int Mois);
TPeriodeRefCP RecupererPeriodeRefCP(TDateTime PeriodeDeb, TDateTime PeriodeFin);
void ConstruireTexteDetailEdition(const TPeriodeRefCP &PeriodeRefCp, QString &TextePeriodeEnCours,
                                  QString &TextePeriodeN, QString &TextePeriodeNM1);
QString ConstruireTextePeriode(int PeriodeDeb, int MillesimeDeb, int PeriodeFin, int MillesimeFin,
                               bool EstPeriodeNM1);

} // namespace TUtilsEditionsCP
