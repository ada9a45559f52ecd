/*
 * Leads the user through three modal windows that turn a choice of payroll data into a table on
 * screen and an export. The first reads the ranges of establishments, employees and months into a
 * TDemande; the second receives a copy and adds the columns in Elements; the third runs the
 * extraction on it and writes CSV or Excel files. Each window creates the next at first need,
 * keeps it, and waits while it is open. The callbacks in TServicesExtraction, when set, replace
 * the message, question and file dialogs, so the same paths can run without them.
 */
#include "paytools/ihm/FormExtractionDonneesPaie.h"

#include "base/Exception.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELBdd.h"
#include "dal/QELQuery.h"
#include "documents/FormChoixBulletin.h"
#include "platform/dataset/DataSource.h"
#include "ui/forms/ChoixEnreg.h"
#include "ui/grids/QELDbGrid.h"
#include "ui/grids/SelectionMultiEnreg.h"
#include "ui/messages/QelMessageDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ExtractionDonneesPaie;

namespace {

// Where the file dialogs start: the user's documents (the program's working folder means nothing to
// him), else his home folder.
QString DossierDepart()
{
    // The empty test has to come first: QDir of an empty string means the current folder, whose
    // existence would let the empty path through and start the dialog in the working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QPushButton *Bouton(QWidget *Parent, const QString &Texte, const QString &Nom)
{
    auto *b = new QPushButton(Texte, Parent);
    b->setObjectName(Nom);
    return b;
}

// Common way out for the messages of the three windows: the callback when there is one, otherwise
// a modal box with a single OK button. Avertissement chooses between the warning and the
// information look.
void Message(const TServicesExtraction &Services, QWidget *Parent, const QString &Texte, bool Avertissement)
{
    if (Services.Message)
        Services.Message(Texte, Avertissement);
    else
        QelMessageDlg::Afficher(Texte, Avertissement ? mtWarning : mtInformation, {mbOK}, 0, mrOk, Parent);
}

} // namespace

// --- range dialog -----------------------------------------------------------------------------------

TFormExtractionDonneesPaie::TFormExtractionDonneesPaie(TQELPaieDatabase &Dossier,
                                                       TServicesExtraction Services, QWidget *Parent)
    : QDialog(Parent)
    , FDossier(Dossier)
    , FServices(std::move(Services))
{
    setObjectName(u"FormExtractionDonneesPaie"_s);
    setWindowTitle(u"Extraction des données de paie"_s);
    auto *disposition = new QVBoxLayout(this);
    // Builds one group of two bounds and stores its widgets in the arrays passed, index 0 for the
    // start and 1 for the end. It captures by reference because it runs within this constructor;
    // the click handler below outlives it and therefore copies Etablissement and i.
    const auto groupe = [&](const QString &Titre, const QString &Nom, QLineEdit **Edits, QLabel **Libelles,
                            bool Etablissement) {
        auto *g = new QGroupBox(Titre, this);
        g->setObjectName(Nom);
        auto *grille = new QGridLayout(g);
        const QStringList bornes{u"Début"_s, u"Fin"_s};
        for (int i = 0; i < 2; ++i) {
            grille->addWidget(new QLabel(bornes[i], g), i, 0);
            Edits[i] = new QLineEdit(g);
            // The object name joins the group's name and the first three letters of the label:
            // "GroupBoxEtab" gives "GroupBoxEtabDéb" and "GroupBoxEtabFin". Changing a label thus
            // changes the name the field is found by.
            Edits[i]->setObjectName(Nom + bornes[i].left(3));
            Edits[i]->setMaximumWidth(140);
            Libelles[i] = new QLabel(g);
            Libelles[i]->setMinimumWidth(220);
            QPushButton *choix = Bouton(g, u"..."_s, Nom + u"Choix"_s + QString::number(i));
            choix->setFixedWidth(choix->fontMetrics().horizontalAdvance(u"...."_s) + 16);
            grille->addWidget(Edits[i], i, 1);
            grille->addWidget(choix, i, 2);
            grille->addWidget(Libelles[i], i, 3);
            connect(choix, &QPushButton::clicked, this,
                    [this, Etablissement, i] { Choisir(Etablissement, i); });
        }
        grille->setColumnStretch(3, 1);
        disposition->addWidget(g);
    };
    groupe(u"Établissement"_s, u"GroupBoxEtab"_s, FEtab, FLibEtab, true);
    groupe(u"Salarié"_s, u"GroupBoxSal"_s, FSal, FLibSal, false);
    auto *periode = new QGroupBox(u"Période sélectionnée"_s, this);
    periode->setObjectName(u"GroupBoxPeriode"_s);
    auto *lignePeriode = new QHBoxLayout(periode);
    const QStringList mois{u"Mois de début"_s, u"Mois de fin"_s};
    for (int i = 0; i < 2; ++i) {
        lignePeriode->addWidget(new QLabel(mois[i], periode));
        FMois[i] = new QLineEdit(periode);
        FMois[i]->setObjectName(i == 0 ? u"EditMoisDeb"_s : u"EditMoisFin"_s);
        // The mask fixes the slash at position 2, and LireSaisie counts on it when it cuts out the
        // month and the year. It checks digits, not months: "13/2024" can be typed and is refused
        // later by Valider.
        FMois[i]->setInputMask(u"99/9999"_s);
        FMois[i]->setMaximumWidth(100);
        lignePeriode->addWidget(FMois[i]);
    }
    lignePeriode->addStretch();
    disposition->addWidget(periode);
    auto *option = new QGroupBox(u"Option de traitement"_s, this);
    auto *ligneOption = new QHBoxLayout(option);
    FRupture = new QCheckBox(u"Rupture par mois"_s, option);
    FRupture->setObjectName(u"CheckBoxRupture"_s);
    ligneOption->addWidget(FRupture);
    disposition->addWidget(option);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    QPushButton *ok = Bouton(this, u"&OK"_s, u"BoutonOK"_s);
    QPushButton *fermer = Bouton(this, u"&Fermer"_s, u"BoutonFermer"_s);
    boutons->addWidget(ok);
    boutons->addWidget(fermer);
    disposition->addLayout(boutons);
    // The window closes only when Valider has passed its checks and the column window has been
    // closed; after a refused entry it stays open with the values typed.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Valider())
            accept();
    });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
}

TFormExtractionDonneesPaie::~TFormExtractionDonneesPaie() = default;

int TFormExtractionDonneesPaie::AfficherFeuille(TQELPaieDatabase &Dossier, const QString &PeriodeEnCours,
                                                const TServicesExtraction &Services, QWidget *Parent)
{
    TFormExtractionDonneesPaie fenetre(Dossier, Services, Parent);
    fenetre.Initialiser(PeriodeEnCours);
    return fenetre.exec();
}

// Turns a period written year then month into the form of the mask: "202403" gives "03" + "/" +
// "2024", so "03/2024". Any length other than 6 gives an empty text and leaves the month fields
// unfilled.
QString TFormExtractionDonneesPaie::PeriodeEnCoursAffichee(const QString &Periode)
{
    return Periode.size() == 6 ? Periode.mid(4, 2) + u'/' + Periode.left(4) : QString();
}

// Sets the widest default request: first and last establishment, first and last employee, and the
// current period as both start and end month. AfficherFeuille calls it before exec.
void TFormExtractionDonneesPaie::Initialiser(const QString &PeriodeEnCours)
{
    for (int i = 0; i < 2; ++i) {
        FEtab[i]->clear();
        FLibEtab[i]->clear();
        FSal[i]->clear();
        FLibSal[i]->clear();
        FMois[i]->setText(PeriodeEnCoursAffichee(PeriodeEnCours));
    }
    FRupture->setChecked(false);
    const auto bornes = [&](const QString &Sql, const QString &Code, const QString &Nom, QLineEdit **Edits,
                            QLabel **Libelles) {
        // The query is sorted by number, so its first and last rows are the two bounds. An empty
        // table leaves the fields cleared, and Valider then refuses the entry. With a single row
        // both bounds are the same.
        const auto q = FDossier.CreerQuery(Sql);
        if (q->IsEmpty())
            return;
        q->First();
        Edits[0]->setText(q->FieldByName(Code)->AsString());
        Libelles[0]->setText(q->FieldByName(Nom)->AsString());
        q->Last();
        Edits[1]->setText(q->FieldByName(Code)->AsString());
        Libelles[1]->setText(q->FieldByName(Nom)->AsString());
    };
    bornes(u"SELECT ETAB_MATRICULE, ETAB_LIBELLE FROM ETABLISSEMENT ORDER BY ETAB_MATRICULE"_s,
           u"ETAB_MATRICULE"_s, u"ETAB_LIBELLE"_s, FEtab, FLibEtab);
    // The name in use is preferred to the birth name. A null SAL_NOM_USAGE fails the <> '' test
    // just as an empty one does, so both fall back on SAL_NOM_NAISSANCE.
    bornes(u"SELECT SAL_MATRICULE, CASE WHEN SAL_NOM_USAGE <> '' THEN SAL_NOM_USAGE ELSE SAL_NOM_NAISSANCE "
           u"END AS "
           "SAL_NOM FROM SALARIE ORDER BY SAL_MATRICULE"_s,
           u"SAL_MATRICULE"_s, u"SAL_NOM"_s, FSal, FLibSal);
}

// Lets the user pick one bound from a list; Borne is 0 for the start and 1 for the end. The label
// next to the field is written together with the number, and a cancelled choice changes neither.
void TFormExtractionDonneesPaie::Choisir(bool Etablissement, int Borne)
{
    const auto q = FDossier.CreerQuery(
        Etablissement
            ? u"SELECT ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE FROM ETABLISSEMENT ORDER BY ETAB_MATRICULE"_s
            : u"SELECT SAL_ID, SAL_MATRICULE, SAL_PRENOM, CASE WHEN SAL_NOM_USAGE <> '' THEN SAL_NOM_USAGE "
              "ELSE SAL_NOM_NAISSANCE END AS SAL_NOM FROM SALARIE ORDER BY SAL_MATRICULE"_s);
    if (Etablissement) {
        q->FieldByName(u"ETAB_MATRICULE"_s)->SetDisplayLabel(u"MATRICULE"_s);
        q->FieldByName(u"ETAB_LIBELLE"_s)->SetDisplayLabel(u"LIBELLÉ"_s);
    } else {
        q->FieldByName(u"SAL_MATRICULE"_s)->SetDisplayLabel(u"MATRICULE"_s);
        q->FieldByName(u"SAL_PRENOM"_s)->SetDisplayLabel(u"PRÉNOM"_s);
        q->FieldByName(u"SAL_NOM"_s)->SetDisplayLabel(u"NOM"_s);
    }
    // Hides the internal id, which both SELECT statements must keep as their first column for this
    // index to hold.
    q->Fields(0)->SetVisible(false);
    // The query, the source and the picker are declared in this order so that they are destroyed
    // in reverse: the source and the picker hold plain pointers to what comes before them. The
    // picker works on the query itself, which is why the chosen values are read back from its
    // current record.
    TDataSource source;
    source.SetDataSet(q.get());
    TChoixEnreg choix;
    choix.SetDataSource(&source);
    choix.NomChamp = Etablissement ? u"ETAB_MATRICULE"_s : u"SAL_MATRICULE"_s;
    if (!choix.Executer())
        return;
    if (Etablissement) {
        FEtab[Borne]->setText(q->FieldByName(u"ETAB_MATRICULE"_s)->AsString());
        FLibEtab[Borne]->setText(q->FieldByName(u"ETAB_LIBELLE"_s)->AsString());
    } else {
        FSal[Borne]->setText(q->FieldByName(u"SAL_MATRICULE"_s)->AsString());
        FLibSal[Borne]->setText(q->FieldByName(u"SAL_NOM"_s)->AsString());
    }
}

void TFormExtractionDonneesPaie::Avertir(const QString &Texte)
{
    Message(FServices, this, Texte, true);
}

// Builds the request from the fields without checking them, so Valider tests for empty fields
// first and for real dates afterwards. Elements stays empty here; the column window fills it.
TDemande TFormExtractionDonneesPaie::LireSaisie() const
{
    TDemande d;
    d.PremierEtab = FEtab[0]->text();
    d.DernierEtab = FEtab[1]->text();
    // Bounds typed in reverse are put in order rather than refused: "0200" to "0100" becomes
    // "0100" to "0200". They are compared as text without regard to case, not as numbers. Months
    // get no such exchange.
    if (d.PremierEtab.compare(d.DernierEtab, Qt::CaseInsensitive) > 0)
        std::swap(d.PremierEtab, d.DernierEtab);
    d.PremierSalarie = FSal[0]->text();
    d.DernierSalarie = FSal[1]->text();
    if (d.PremierSalarie.compare(d.DernierSalarie, Qt::CaseInsensitive) > 0)
        std::swap(d.PremierSalarie, d.DernierSalarie);
    // "03/2024" gives 3 from positions 0 and 1, and 2024 from position 3 on. Text that is not a
    // number gives 0, and month 0 makes an invalid date that Valider refuses.
    d.MoisDeb = FMois[0]->text().mid(0, 2).toInt();
    d.AnneeDeb = FMois[0]->text().mid(3, 4).toInt();
    d.MoisFin = FMois[1]->text().mid(0, 2).toInt();
    d.AnneeFin = FMois[1]->text().mid(3, 4).toInt();
    d.Rupture = FRupture->isChecked();
    return d;
}

// Checks the entry, then opens the column window on it. False means that a warning was shown and
// nothing was opened. True comes back once the column window is closed, whether by Ok or by
// Fermer, since the result of exec is not looked at.
bool TFormExtractionDonneesPaie::Valider()
{
    if (FEtab[0]->text().isEmpty() || FEtab[1]->text().isEmpty()) {
        Avertir(u"Veuillez sélectionner deux établissements valides."_s);
        return false;
    }
    if (FSal[0]->text().isEmpty() || FSal[1]->text().isEmpty()) {
        Avertir(u"Veuillez sélectionner deux salariés valides."_s);
        return false;
    }
    const TDemande d = LireSaisie();
    // The months must be real months, the first not after the last.
    const QDate debut(d.AnneeDeb, d.MoisDeb, 1), fin(d.AnneeFin, d.MoisFin, 1);
    // Month 0 or 13 makes QDate invalid. Equal months pass, because only a start strictly after
    // the end is refused: 03/2024 to 03/2024 asks for one month.
    if (!debut.isValid() || !fin.isValid() || debut > fin) {
        Avertir(u"Veuillez sélectionner deux dates valides"_s);
        return false;
    }
    // The window has this one as its Qt parent and a smart pointer as its owner. Members are
    // destroyed before the QObject base deletes its children, so it has left the parent's list by
    // then and is deleted once.
    if (!FColonnes)
        FColonnes = std::make_unique<TFormInformationsExtractionDonneesPaie>(FDossier, FServices, this);
    FColonnes->Preparer(d);
    FColonnes->exec();
    return true;
}

// --- column dialog ----------------------------------------------------------------------------------

TFormInformationsExtractionDonneesPaie::TFormInformationsExtractionDonneesPaie(TQELPaieDatabase &Dossier,
                                                                               TServicesExtraction Services,
                                                                               QWidget *Parent)
    : QDialog(Parent)
    , FDossier(Dossier)
    , FServices(std::move(Services))
{
    setObjectName(u"FormInformationsExtractionDonneesPaie"_s);
    setWindowTitle(u"Informations extraction des données de paie"_s);
    auto *disposition = new QHBoxLayout(this);
    auto *gauche = new QVBoxLayout;
    gauche->addWidget(new QLabel(u"Liste des données à exporter"_s, this));
    FListe = new QListWidget(this);
    FListe->setObjectName(u"ListBoxElements"_s);
    FListe->setMinimumSize(320, 300);
    gauche->addWidget(FListe, 1);
    disposition->addLayout(gauche, 1);
    auto *droite = new QVBoxLayout;
    QPushButton *signaletique = Bouton(this, u"Signalétique"_s, u"BoutonSignaletique"_s);
    QPushButton *ligne = Bouton(this, u"Ligne bulletin"_s, u"BoutonLigneBulletin"_s);
    QPushButton *regroupement = Bouton(this, u"Regroupement"_s, u"BoutonRegroupement"_s);
    QPushButton *supprimer = Bouton(this, u"Supprimer"_s, u"BoutonSupprimer"_s);
    // With a menu attached, a click on the button opens the menu, so the deletions are connected
    // to its two actions and not to the button.
    auto *menu = new QMenu(supprimer);
    menu->addAction(u"supprimer"_s, this, &TFormInformationsExtractionDonneesPaie::Supprimer);
    menu->addAction(u"Tout supprimer"_s, this, &TFormInformationsExtractionDonneesPaie::ToutSupprimer);
    supprimer->setMenu(menu);
    FModifier = Bouton(this, u"Modifier"_s, u"BoutonModifier"_s);
    FModifier->setEnabled(false);
    QPushButton *haut = Bouton(this, u"Haut"_s, u"BoutonHaut"_s);
    QPushButton *bas = Bouton(this, u"Bas"_s, u"BoutonBas"_s);
    QPushButton *sauver = Bouton(this, u"Sauver"_s, u"BoutonSauver"_s);
    QPushButton *charger = Bouton(this, u"Charger"_s, u"BoutonCharger"_s);
    QPushButton *fermer = Bouton(this, u"Fermer"_s, u"BoutonFermer"_s);
    QPushButton *ok = Bouton(this, u"Ok"_s, u"BoutonOk"_s);
    for (QPushButton *b :
         {signaletique, ligne, regroupement, supprimer, FModifier, haut, bas, sauver, charger})
        droite->addWidget(b);
    droite->addStretch();
    droite->addWidget(fermer);
    droite->addWidget(ok);
    disposition->addLayout(droite);

    // Clearing the list also changes the current row, so Selectionner may be called with -1 in the
    // middle of a refresh and has to accept it.
    connect(FListe, &QListWidget::currentRowChanged, this,
            &TFormInformationsExtractionDonneesPaie::Selectionner);
    connect(signaletique, &QPushButton::clicked, this, [this] {
        // The multiple selection needs a data set, so the catalogue is copied into a memory table
        // that lives as long as this click. The ticked values returned are matched against the
        // codes in AjouterSignaletique, which takes the titles from the catalogue again.
        TDataSet catalogue;
        catalogue.FieldDefs().Add(u"CodeTableDonnee"_s, ftString, 40);
        catalogue.FieldDefs().Add(u"LibelleComplet"_s, ftString, 100);
        catalogue.Open();
        catalogue.FieldByName(u"LibelleComplet"_s)->SetDisplayLabel(u"Libellé signalétique"_s);
        for (const TChampSignaletique &c : Catalogue()) {
            catalogue.Append();
            catalogue.FieldByName(u"CodeTableDonnee"_s)->SetAsString(c.Code);
            catalogue.FieldByName(u"LibelleComplet"_s)->SetAsString(c.Libelle);
            catalogue.Post();
        }
        TDataSource source;
        source.SetDataSet(&catalogue);
        TSelectionMultiEnreg selection;
        selection.SetDataSource(&source);
        selection.SetCacherColID(true);
        if (selection.Executer())
            AjouterSignaletique(selection.ListeCoche());
    });
    connect(ligne, &QPushButton::clicked, this, [this] {
        // The titles already in the list are handed to the dialog. Its answer comes back as
        // "code=title" lines, which AjouterLignesBulletin splits.
        QStringList titres;
        for (const TElement &e : std::as_const(FDemande.Elements))
            titres << e.second;
        TFormAjoutLigneBulletin choix(this);
        if (choix.AfficherFeuille(FDossier.Base(), FServices.SchemaCommun, titres))
            AjouterLignesBulletin(choix.ListeLigneBull());
    });
    connect(FModifier, &QPushButton::clicked, this, [this] {
        if (FListe->currentRow() < 0)
            return;
        // getText returns an empty text on cancel, so ok is what tells a cancelled dialog from a
        // title left empty.
        bool ok = false;
        const QString titre = QInputDialog::getText(this, u"Modification"_s, u"Nouveau titre de la colonne"_s,
                                                    QLineEdit::Normal, FListe->currentItem()->text(), &ok);
        if (ok)
            Modifier(titre);
    });
    connect(regroupement, &QPushButton::clicked, this, [this] { ChoisirRegroupement(); });
    connect(haut, &QPushButton::clicked, this, [this] { Deplacer(-1); });
    connect(bas, &QPushButton::clicked, this, [this] { Deplacer(1); });
    // The file dialog is told not to ask about an existing file because the question is put below.
    // Asking there also covers a name supplied by the FichierAEnregistrer callback, and the user
    // is not asked twice.
    connect(sauver, &QPushButton::clicked, this, [this] {
        const QString filtre = u"Fichiers Paramétrage export paie (*.Peb)"_s;
        const QString fichier =
            FServices.FichierAEnregistrer
                ? FServices.FichierAEnregistrer(filtre, u"Peb"_s)
                : QFileDialog::getSaveFileName(this, QString(), DossierDepart(), filtre, nullptr,
                                               QFileDialog::DontConfirmOverwrite);
        if (fichier.isEmpty())
            return;
        if (QFileInfo::exists(fichier)) {
            const QString question = u"Voulez vous remplacer %1 ?"_s.arg(QFileInfo(fichier).fileName());
            const bool oui = FServices.Question
                                 ? FServices.Question(question)
                                 : QelMessageDlg::Afficher(question, mtConfirmation, {mbOK, mbCancel}, 0,
                                                           mrOk, this) == mrOk;
            if (!oui)
                return;
        }
        Sauver(fichier);
    });
    connect(charger, &QPushButton::clicked, this, [this] {
        const QString filtre = u"Fichiers Paramétrage export paie (*.Peb)"_s;
        const QString fichier = FServices.FichierAOuvrir
                                    ? FServices.FichierAOuvrir(filtre)
                                    : QFileDialog::getOpenFileName(this, QString(), DossierDepart(), filtre);
        if (!fichier.isEmpty())
            Charger(fichier);
    });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &TFormInformationsExtractionDonneesPaie::Valider);
}

TFormInformationsExtractionDonneesPaie::~TFormInformationsExtractionDonneesPaie() = default;

void TFormInformationsExtractionDonneesPaie::Avertir(const QString &Texte, bool Avertissement)
{
    Message(FServices, this, Texte, Avertissement);
}

// Takes over the ranges and the monthly break option but starts with no columns, so a selection
// made at an earlier opening does not carry over.
void TFormInformationsExtractionDonneesPaie::Preparer(const TDemande &Demande)
{
    FDemande = Demande;
    FDemande.Elements.clear();
    Rafraichir();
}

// Rebuilds the list from FDemande.Elements. Row n of the list must be element n, because the other
// methods use the current row as an index, so each change to Elements ends with this call.
void TFormInformationsExtractionDonneesPaie::Rafraichir()
{
    const int ligne = FListe->currentRow();
    FListe->clear();
    for (const TElement &e : std::as_const(FDemande.Elements))
        FListe->addItem(e.second);
    // The same row number is selected again if it still exists. With three elements, removing row
    // 1 selects the element that followed it; removing row 2 leaves no selection, since 2 is not
    // below the new count of 2, and Modifier is disabled.
    if (ligne >= 0 && ligne < FListe->count())
        FListe->setCurrentRow(ligne);
    FModifier->setEnabled(FListe->currentRow() >= 0 &&
                          EstLigneBulletin(FDemande.Elements.value(FListe->currentRow()).first));
}

void TFormInformationsExtractionDonneesPaie::Selectionner(int Ligne)
{
    // value() returns a default element for an index outside the list, where operator[] would
    // require a valid one. The list and Elements can differ in length for a moment during a
    // refresh.
    FModifier->setEnabled(Ligne >= 0 && EstLigneBulletin(FDemande.Elements.value(Ligne).first));
}

// Walks the catalogue and not Codes, so the columns are added in catalogue order whatever the
// order of ticking, and a code missing from the catalogue is ignored.
void TFormInformationsExtractionDonneesPaie::AjouterSignaletique(const QStringList &Codes)
{
    for (const TChampSignaletique &c : Catalogue())
        if (Codes.contains(c.Code))
            AjouterElement(FDemande.Elements, c.Code, c.Libelle);
    Rafraichir();
}

void TFormInformationsExtractionDonneesPaie::AjouterLignesBulletin(const QStringList &Lignes)
{
    // The lines are taken from last to first, so they are submitted to AjouterElement in the
    // reverse of the order received.
    for (qsizetype i = Lignes.size() - 1; i >= 0; --i) {
        const qsizetype egal = Lignes.at(i).indexOf(u'=');
        // A line without "=" gives -1 and one with nothing before it gives 0; both are skipped.
        // The first "=" separates, so "AB=Titre=1" gives the code "AB" and the title "Titre=1".
        if (egal > 0)
            AjouterElement(FDemande.Elements, Lignes.at(i).left(egal), Lignes.at(i).mid(egal + 1));
    }
    Rafraichir();
}

// Needs the common base, which may be absent, hence the warning before the query is built. As in
// the range window, the chosen record is read from the query after the picker closes.
void TFormInformationsExtractionDonneesPaie::ChoisirRegroupement()
{
    if (!FServices.BaseCommune) {
        Avertir(u"La base commune de paie n'est pas ouverte : les regroupements ne peuvent pas être lus."_s);
        return;
    }
    // The groupings' label column of the common base is REG_LIBELLE.
    const std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(
        FServices.BaseCommune, u"SELECT REG_CODE, REG_LIBELLE FROM REGROUPEMENT"_s, true));
    q->FieldByName(u"REG_LIBELLE"_s)->SetDisplayLabel(u"LIBELLÉ"_s);
    TDataSource source;
    source.SetDataSet(q.get());
    TChoixEnreg choix;
    choix.SetDataSource(&source);
    choix.NomChamp = u"REG_CODE"_s;
    if (choix.Executer())
        AjouterRegroupement(q->FieldByName(u"REG_CODE"_s)->AsString(),
                            q->FieldByName(u"REG_LIBELLE"_s)->AsString());
}

// The code and the title both get the same wrapping: code 12 with label Primes is added as "R[12]"
// with the title "R[Primes]".
void TFormInformationsExtractionDonneesPaie::AjouterRegroupement(const QString &Code, const QString &Libelle)
{
    AjouterElement(FDemande.Elements, u"R["_s + Code + u']', u"R["_s + Libelle + u']');
    Rafraichir();
}

void TFormInformationsExtractionDonneesPaie::Modifier(const QString &Titre)
{
    const int ligne = FListe->currentRow();
    if (ligne < 0)
        return;
    // The title is cut to 80 characters before the comparison, so that the test is made on the
    // text that will be stored. Two long titles that differ only after the 80th character count as
    // the same.
    const QString titre = Titre.left(80);
    for (int i = 0; i < FListe->count(); ++i)
        if (FListe->item(i)->text().compare(titre, Qt::CaseInsensitive) == 0) {
            Avertir(u"Un élément porte déjà ce nom."_s);
            return;
        }
    FDemande.Elements[ligne].second = titre;
    Rafraichir();
}

// Swaps the current element with its neighbour, Sens being -1 for up and 1 for down. The test on
// ligne is needed besides the one on cible: with no selection, -1 + 1 gives 0, which would look
// like a valid target.
void TFormInformationsExtractionDonneesPaie::Deplacer(int Sens)
{
    const int ligne = FListe->currentRow();
    const int cible = ligne + Sens;
    if (ligne < 0 || FDemande.Elements.size() < 2 || cible < 0 || cible >= FDemande.Elements.size())
        return;
    FDemande.Elements.swapItemsAt(ligne, cible);
    // The target is made current before the refresh because Rafraichir restores the row it finds
    // current. The moved element stays selected, so repeated clicks keep moving the same one: row
    // 2 moved up becomes row 1, then row 0.
    FListe->setCurrentRow(cible);
    Rafraichir();
    FListe->setCurrentRow(cible);
}

// Finds the element by the title shown and removes the first match, then leaves the loop. This is
// why Modifier refuses a title that another row already has.
void TFormInformationsExtractionDonneesPaie::Supprimer()
{
    const int ligne = FListe->currentRow();
    if (ligne < 0)
        return;
    const QString titre = FListe->item(ligne)->text();
    for (qsizetype i = 0; i < FDemande.Elements.size(); ++i)
        if (FDemande.Elements.at(i).second == titre) {
            FDemande.Elements.removeAt(i);
            break;
        }
    Rafraichir();
}

void TFormInformationsExtractionDonneesPaie::ToutSupprimer()
{
    // With nothing to remove, the user is not asked to confirm.
    if (FDemande.Elements.isEmpty())
        return;
    const QString question =
        u"Vous vous apprêtez à supprimer tous les éléments que vous venez de sélectionner. "
        "Êtes-vous sûr de vouloir continuer?"_s;
    const bool oui = FServices.Question ? FServices.Question(question)
                                        : QelMessageDlg::Afficher(question, mtWarning, {mbYes, mbNo}, 0,
                                                                  mrYes, this) == mrYes;
    if (!oui)
        return;
    FDemande.Elements.clear();
    Rafraichir();
}

// Writes the columns and the monthly break option; the ranges of establishments, employees and
// months are not part of what is saved.
void TFormInformationsExtractionDonneesPaie::Sauver(const QString &Fichier)
{
    SauverParametrage(Fichier, FDemande.Elements, FDemande.Rupture);
    Avertir(u"Paramétrage enregistré."_s, false);
}

void TFormInformationsExtractionDonneesPaie::Charger(const QString &Fichier)
{
    // The list and Elements are emptied before the file is read. If reading throws, both are left
    // empty and still agree, and Modifier is disabled. The ranges chosen in the first window are
    // not touched.
    FListe->clear();
    FDemande.Elements.clear();
    FModifier->setEnabled(false);
    FDemande.Elements = ChargerParametrage(Fichier, FDemande.Rupture);
    Rafraichir();
}

// Shows the results for the current columns and returns here when that window is closed; only then
// does this window close too. The result window is created once and receives the request at each
// call.
void TFormInformationsExtractionDonneesPaie::Valider()
{
    if (!FRecap)
        FRecap = std::make_unique<TFormRecapExtractionDonneesPaie>(FDossier, FServices, this);
    FRecap->AfficherFeuille(FDemande);
    accept();
}

// --- result window ----------------------------------------------------------------------------------

TFormRecapExtractionDonneesPaie::TFormRecapExtractionDonneesPaie(TQELPaieDatabase &Dossier,
                                                                 TServicesExtraction Services,
                                                                 QWidget *Parent)
    : QDialog(Parent)
    , FServices(std::move(Services))
    , FExtraction(Dossier, FServices.BaseCommune)
    , FSource(std::make_unique<TDataSource>())
{
    // FExtraction is built from the FServices member because the Services parameter has already
    // been moved from. FServices must therefore be initialised before it.
    setObjectName(u"FormRecapExtractionDonneesPaie"_s);
    resize(900, 500);
    auto *disposition = new QVBoxLayout(this);
    FGrille = new TQELDbGrid(this);
    FGrille->setObjectName(u"DBGridRecapExtractionDonnees"_s);
    FGrille->SetDataSource(FSource.get());
    disposition->addWidget(FGrille, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    QPushButton *exporter = Bouton(this, u"Exporter"_s, u"BoutonExporter"_s);
    QPushButton *excel = Bouton(this, u"Excel"_s, u"BoutonExcel"_s);
    QPushButton *fermer = Bouton(this, u"Fermer"_s, u"BoutonFermer"_s);
    boutons->addWidget(exporter);
    boutons->addWidget(excel);
    boutons->addWidget(fermer);
    disposition->addLayout(boutons);
    // Resultat can be null as well as empty, so both are tested before a file name is asked for.
    // Here the file dialog keeps its own question about an existing file.
    connect(exporter, &QPushButton::clicked, this, [this] {
        if (!FExtraction.Resultat() || FExtraction.Resultat()->IsEmpty()) {
            Avertir(u"Aucune donnée à exporter."_s);
            return;
        }
        const QString filtre = u"Fichiers CSV (*.csv)"_s;
        const QString fichier =
            FServices.FichierAEnregistrer
                ? FServices.FichierAEnregistrer(filtre, u"csv"_s)
                : QFileDialog::getSaveFileName(
                      this, QString(), QDir(DossierDepart()).filePath(u"Extraction_donnees_paie.csv"_s),
                      filtre);
        if (!fichier.isEmpty())
            Exporter(fichier);
    });
    connect(excel, &QPushButton::clicked, this, [this] {
        if (!FExtraction.Resultat() || FExtraction.Resultat()->IsEmpty()) {
            Avertir(u"Aucune donnée à exporter."_s);
            return;
        }
        ExporterExcel();
    });
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
}

TFormRecapExtractionDonneesPaie::~TFormRecapExtractionDonneesPaie()
{
    // The grid is a child widget, deleted by the base class after the members, FSource among them,
    // are gone. Detaching it here keeps it from reaching a source that no longer exists.
    FGrille->SetDataSource(nullptr);
}

void TFormRecapExtractionDonneesPaie::Avertir(const QString &Texte)
{
    Message(FServices, this, Texte, true);
}

void TFormRecapExtractionDonneesPaie::Preparer(const TDemande &Demande)
{
    setWindowTitle(Demande.Rupture ? u"Récapitulation des données - Rupture par mois"_s
                                   : u"Récapitulation des données - Sans rupture"_s);
    // The grid is detached while the extraction works on its result, then attached again whether
    // it succeeded or threw. Resultat may still be null after a failure, hence the test before
    // First.
    FSource->SetDataSet(nullptr);
    try {
        FExtraction.Extraire(Demande);
    } catch (const std::exception &e) {
        // What was computed before the error stays on show.
        Avertir(u"L'extraction s'est arrêtée : %1"_s.arg(QString::fromUtf8(e.what())));
    }
    FSource->SetDataSet(FExtraction.Resultat());
    if (FExtraction.Resultat())
        FExtraction.Resultat()->First();
    // Each column at least as wide as its title.
    FGrille->resizeColumnsToContents();
}

// The extraction runs before the window appears, so a warning about its failure comes up first and
// the window then opens on what there is.
int TFormRecapExtractionDonneesPaie::AfficherFeuille(const TDemande &Demande)
{
    Preparer(Demande);
    return exec();
}

// The name given by NomExport is both the one written and the one announced, so the message names
// the actual file. After a failure the error text is shown and the success message is skipped.
void TFormRecapExtractionDonneesPaie::Exporter(const QString &Fichier)
{
    const QString nom = TExtraction::NomExport(Fichier);
    try {
        FExtraction.ExporterCsv(nom);
    } catch (const std::exception &e) {
        Avertir(QString::fromUtf8(e.what()));
        return;
    }
    // A file written is news, not a warning.
    Message(FServices, this, u"Exportation terminée : "_s + nom, false);
}

// Returns the path of the workbook written, or an empty string when the choice was cancelled or
// the export failed. A spreadsheet program that does not open is not a failure: the path is still
// returned.
QString TFormRecapExtractionDonneesPaie::ExporterExcel()
{
    // The workbook goes where the user chooses and the window says where: a spreadsheet program may be
    // missing, or the desktop's opener fail without a word, and the user must still find the file.
    const QString filtre = u"Classeurs Excel (*.xlsx)"_s;
    QString fichier =
        FServices.FichierAEnregistrer
            ? FServices.FichierAEnregistrer(filtre, u"xlsx"_s)
            : QFileDialog::getSaveFileName(
                  this, QString(), QDir(DossierDepart()).filePath(u"Extraction_donnees_paie.xlsx"_s), filtre);
    if (fichier.isEmpty())
        return QString();
    // Any other ending is kept and completed: "paie" becomes "paie.xlsx" and "paie.xls" becomes
    // "paie.xls.xlsx", while "paie.XLSX" is left as it is.
    if (QFileInfo(fichier).suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) != 0)
        fichier += u".xlsx"_s;
    try {
        FExtraction.ExporterXlsx(fichier);
    } catch (const std::exception &e) {
        Avertir(QString::fromUtf8(e.what()));
        return QString();
    }
    const QString enregistre = u"Classeur Excel enregistré : "_s + QDir::toNativeSeparators(fichier);
    if (TQELDbGrid::OuvrirTableur(fichier))
        Message(FServices, this, enregistre, false);
    else
        Avertir(enregistre + u"\n"_s + TQELDbGrid::TexteEchecTableur());
    return fichier;
}
