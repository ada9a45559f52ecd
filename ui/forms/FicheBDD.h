#pragma once

#include "ui/macro/FicheMacro.h"
#include "ui/previews/FormPrevisuGen.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QTabWidget;
class TRapport;
class TComponent;
class TDataSet;
class TDataSource;
class TDBEdit;
class TQELDataSet;
class TQELDbGrid;
class TQELQuery;
class TQELTable;

// A label of a form's report: the caption it prints and its hint, which keeps the first caption as
// the text the translations start from.
struct TLibelleRapport
{
    QString Nom;
    QString Caption;
    QString Hint;
};

// The base of the data-entry and management windows. Its datasets, data sources and other
// non-visual components are owned by Composants(); they are sorted (tables, queries, memory
// datasets, data sources) when the form is first shown, with its page widget, its resizable panels
// (widgets whose "Tag" property is -2) and its data grids. When shown it restores its place from the
// settings store (RacineBaseRegistre), opens its tables and activates its first page; when hidden
// it posts pending edits, closes its queries and memory datasets and keeps its place. It offers the
// record operations (add with a key dialog and a duplicate check, delete with confirmation, post,
// cancel), switches its datasets to another database, opens its help document on F1 and copies the
// focused data grid on Ctrl+C.
//
// Component tags: a table tagged -1 is not opened at show; a table tagged -2 keeps its database in
// ChangerDataBase; a memory dataset or query tagged -2 stays open when the form hides; a query tagged
// -3 keeps its database in ChangerDataBaseRequete.
class TFicheBDD : public TFicheMacro
{
    Q_OBJECT

public:
    explicit TFicheBDD(QWidget *Parent = nullptr, Qt::WindowFlags Flags = Qt::Window);
    ~TFicheBDD() override;

    // The owner of the form's non-visual components: create them with it as owner.
    TComponent *Composants() const { return FComposants.get(); }
    // Sorts the owned components and the form's widgets; done at the first show, and again by
    // subclasses that add components later.
    void TrierComposants();

    bool GererTouchePoint() const { return FGererTouchePoint; }
    void SetGererTouchePoint(bool Valeur) { FGererTouchePoint = Valeur; }
    bool TestTaille() const { return FTestTaille; }
    void SetTestTaille(bool Valeur) { FTestTaille = Valeur; }
    bool CopierCollerEnCours() const { return FCopierCollerEnCours; }
    bool AutoriserCopierDBGrid() const { return FAutoriserCopierDBGrid; }
    void SetAutoriserCopierDBGrid(bool Valeur) { FAutoriserCopierDBGrid = Valeur; }
    bool FenetreAncree() const { return FFenetreAncree; }
    void SetFenetreAncree(bool Valeur) { FFenetreAncree = Valeur; }
    QWidget *CentrerSurFenetre() const { return FCentrerSurFenetre; }
    void SetCentrerSurFenetre(QWidget *Valeur) { FCentrerSurFenetre = Valeur; }
    // Settings key of the form's places ("Software\QelGroupe\Superviseur\Fenetres"); empty: none kept.
    const QString &RacineBaseRegistre() const { return FRacineBaseRegistre; }
    void SetRacineBaseRegistre(const QString &Valeur) { FRacineBaseRegistre = Valeur; }
    const QString &ContexteTraductionQR() const { return FContexteTraductionQR; }
    void SetContexteTraductionQR(const QString &Valeur) { FContexteTraductionQR = Valeur; }
    // The document F1 opens.
    const QString &AidePDF() const { return FAidePDF; }
    void SetAidePDF(const QString &Valeur) { FAidePDF = Valeur; }
    // The language of the report's labels (0, the program's own, at creation). A new language, on a
    // form with a report, translates every label with a caption from its first caption (kept in its
    // hint) in the context ContexteTraductionQR (QELLangue::Traduire).
    quint8 Langue() const { return FLangue; }
    void SetLangue(quint8 Valeur);

    // The report of the form (null: none) and its labels, which the form lays the report out with.
    const std::shared_ptr<TRapport> &QuickRep() const { return FQuickRep; }
    void SetQuickRep(std::shared_ptr<TRapport> Valeur) { FQuickRep = std::move(Valeur); }
    QList<TLibelleRapport> &LibellesRapport() { return FLibellesRapport; }
    const QList<TLibelleRapport> &LibellesRapport() const { return FLibellesRapport; }
    // The caption of the label of that name; empty when there is none.
    QString LibelleRapport(const QString &Nom) const;

    // The report's preview: a list preview with macros off, holding the report, handed SurGEDClick
    // and SurMailClick, given the buttons of GestionBoutonPrev, passed to SurPrevisualiser, then shown
    // without blocking. The preview is a window of the form's, freed when it closes. Null when the
    // form has no report.
    TFormPrevisuGen *Previsualiser();

    TSurGEDClickEvnt SurGEDClick;
    TSurMailClickEvnt SurMailClick;
    std::function<void(TFormPrevisuGen *Prev)> SurPrevisualiser;
    // The extra buttons of the report's preview, when the form has some.
    std::optional<TGestionBoutonPrevGen> GestionBoutonPrev;

    const QList<TQELTable *> &Tables() const { return FTables; }
    const QList<TQELQuery *> &Requetes() const { return FRequetes; }
    const QList<TDataSet *> &KbmMemTables() const { return FKbmMemTables; }
    const QList<TDataSource *> &DataSources() const { return FDataSources; }
    const QList<QWidget *> &PanelsRedim() const { return FPanelsRedim; }
    QTabWidget *PageControl() const { return FPageControl; }

    // The place kept in the settings: state, normal bounds and resizable panels' sizes. With
    // TesterHorsEcran a stored place off the desktop centres the form.
    void ChargerCoordonnees(bool TesterHorsEcran);
    void SauvegarderCoordonnees();

    void OuvrirTables(bool ToutOuvrir = false);
    void OuvrirTable(TQELTable *Table);
    void FermerTables();
    void FermerRequetes();
    void FermerKbmMemTables();

    void Valider(TQELDataSet *Table);
    void ModeEdition(TDataSet *Table);
    void Annuler(TDataSet *Table);
    void ToutValider();

    // Asks a new key in the key dialog and appends a record holding it, unless the key exists (the
    // table then shows that record and "Code déjà existant !" is given). False when the user cancels
    // or the key exists.
    bool Ajouter(TQELTable *Table, TDBEdit *DBEdit, const QString &LibCle, bool Diese,
                 const QString &ValDefaut, bool UtiliserFiltre);
    bool Ajouter(TQELTable *Table, TDBEdit *DBEdit, bool UtiliserFiltre);
    // Ajouter when the table is empty; the form closes when the user gives no key.
    bool AjouterPremierEnreg(TQELTable *Table, TDBEdit *DBEdit, bool Diese);
    // Deletes the current record (or cancels an insertion) once the user confirms Msg.
    bool Supprimer(TDataSet *Table, const QString &Msg = QString());
    bool SupprimerEtFermer(TDataSet *Table, const QString &Msg = QString());

    // The caption up to its first " - ", then " - " and S when S is not empty.
    void MAJTitre(const QString &S);

    void ChangerDataBase(const QString &NomDB);
    void ChangerDataBaseTable(const QString &NomDB) { ChangerDataBase(NomDB); }
    void ChangerDataBaseRequete(const QString &NomDB);
    void ChangerDataBaseTblReq(const QString &NomDB);

    // Shows the form as a window of its own (its own taskbar entry), which refuses to be disabled.
    void _Show();
    bool MultiFenetrage() const { return FMultiFenetrage; }

    // Closing (close, OK, Cancel, Escape, a macro's result) posts every pending edit first; a post
    // refused shows its error and keeps the window open with the record still being edited.
    void done(int Resultat) override;

protected:
    void DoShow() override;
    void hideEvent(QHideEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    void CentrerSurEcran();
    static int EtatFenetre(Qt::WindowStates Etat);

    std::unique_ptr<TComponent> FComposants;
    bool FGererTouchePoint = false;
    bool FTestTaille = true;
    bool FCopierCollerEnCours = false;
    bool FAutoriserCopierDBGrid = true;
    bool FMultiFenetrage = false;
    bool FFenetreAncree = false;
    bool FTrie = false;
    QPointer<QWidget> FCentrerSurFenetre;
    QString FRacineBaseRegistre;
    QString FContexteTraductionQR;
    QString FAidePDF;
    quint8 FLangue = 0;
    std::shared_ptr<TRapport> FQuickRep;
    QList<TLibelleRapport> FLibellesRapport;
    bool FMaximiseeALaConception = false;
    bool FEtatOriginePris = false;

    QList<TQELTable *> FTables;
    QList<TQELQuery *> FRequetes;
    QList<TDataSet *> FKbmMemTables;
    QList<TDataSource *> FDataSources;
    QList<QWidget *> FPanelsRedim;
    QTabWidget *FPageControl = nullptr;
};
