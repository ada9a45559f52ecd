/*
 * Lets the user pick folders of DSN files, lists the establishments read from them and writes the
 * ticked ones into the dossier's payroll base. Preparer comes first, since ImporterFichiers uses
 * the dossier and the head office to fill the grid; ChoisirChemins then feeds it the files found.
 * On Ok, VerifierEtablissements copies the grid back into the importer's establishment table,
 * whose ETA_IMPORTER flag tells TEnregistrementImportDSN what to write. Grid and table are thus
 * two copies of one list, matched by NIC because their row order can differ.
 */
#include "dsn/import/FormImportDSN.h"

#include "base/QELException.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "dsn/import/EnregistrementImportDSN.h"
#include "dsn/import/ImportFichierDSN.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "ui/messages/QelMessageDlg.h"

#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QTableWidgetItem *Cellule(const QString &Texte, bool Modifiable)
{
    auto *item = new QTableWidgetItem(Texte);
    if (!Modifiable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TFormImportDSN::TFormImportDSN(QWidget *Parent)
    : TFicheBDD(Parent)
    , FImport(std::make_unique<TImportFichierDSN>())
{
    setObjectName(u"FormImportDSN"_s);
    setWindowTitle(u"Import signalétique DSN"_s);
    resize(500, 361);
    setMinimumSize(350, 300);
    Message = [this](const QString &Texte, int Type) {
        return QelMessageDlg::Afficher(Texte, TMsgDlgType(Type), {mbOK}, 0, mrOk, this);
    };
    ChoisirDossiers = [this](const QString &Depart) {
        QFileDialog dialogue(this, u"Sélectionner le chemin du dossier des fichiers DSN"_s, Depart);
        dialogue.setFileMode(QFileDialog::Directory);
        dialogue.setOption(QFileDialog::ShowDirsOnly);
        // Several folders may be chosen in the non-native dialog's list.
        dialogue.setOption(QFileDialog::DontUseNativeDialog);
        // The list view belongs to the widget-based dialog, so this lookup comes after the option
        // above. If no such view is found the dialog still works, with a single folder to choose.
        if (auto *vue = dialogue.findChild<QAbstractItemView *>(u"listView"_s))
            vue->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return dialogue.exec() == QDialog::Accepted ? dialogue.selectedFiles() : QStringList();
    };

    auto *disposition = new QVBoxLayout(this);
    auto *panelPeriode = new QWidget(this);
    panelPeriode->setObjectName(u"PanelPeriode"_s);
    auto *lignePeriode = new QHBoxLayout(panelPeriode);
    lignePeriode->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(u"Période"_s, panelPeriode);
    label->setObjectName(u"LabelPeriode"_s);
    FPicker = new QDateEdit(panelPeriode);
    FPicker->setObjectName(u"DateTimePickerPeriode"_s);
    FPicker->setLocale(QLocale(QLocale::French, QLocale::France));
    FPicker->setDisplayFormat(u"MMMM yyyy"_s);
    lignePeriode->addWidget(label);
    lignePeriode->addWidget(FPicker);
    lignePeriode->addStretch();
    disposition->addWidget(panelPeriode);

    auto *groupeChemin = new QGroupBox(u"Sélectionner le chemin du dossier des fichiers DSN"_s, this);
    groupeChemin->setObjectName(u"GroupBoxChemin"_s);
    auto *ligneChemin = new QHBoxLayout(groupeChemin);
    FEditChoix = new QLineEdit(groupeChemin);
    FEditChoix->setObjectName(u"EditChoixFichier"_s);
    FEditChoix->setReadOnly(true);
    FChoix = new QPushButton(u"…"_s, groupeChemin);
    FChoix->setObjectName(u"BitBtnChoixFichier"_s);
    ligneChemin->addWidget(FEditChoix);
    ligneChemin->addWidget(FChoix);
    disposition->addWidget(groupeChemin);

    auto *groupeEtab = new QGroupBox(u"Sélection des établissements à importer"_s, this);
    groupeEtab->setObjectName(u"GroupBoxSelEtab"_s);
    auto *ligneEtab = new QVBoxLayout(groupeEtab);
    FGrille = new QTableWidget(2, 4, groupeEtab);
    FGrille->setObjectName(u"AdvColumnGridEtab"_s);
    FGrille->horizontalHeader()->hide();
    FGrille->verticalHeader()->hide();
    FGrille->horizontalHeader()->setStretchLastSection(true);
    const int largeurs[] = {25, 50, 100, 200};
    for (int c = 0; c < 4; ++c)
        FGrille->setColumnWidth(c, largeurs[c]);
    ligneEtab->addWidget(FGrille);
    disposition->addWidget(groupeEtab, 1);

    FProgression = new QProgressBar(this);
    FProgression->setObjectName(u"AdvProgressBar"_s);
    FProgression->setValue(0);
    disposition->addWidget(FProgression);

    auto *panelBoutons = new QWidget(this);
    panelBoutons->setObjectName(u"PanelBoutons"_s);
    auto *ligneBoutons = new QHBoxLayout(panelBoutons);
    ligneBoutons->setContentsMargins(0, 0, 0, 0);
    ligneBoutons->addStretch();
    FOk = new QPushButton(u"Ok"_s, panelBoutons);
    FOk->setObjectName(u"XPBitBtnOk"_s);
    FFermer = new QPushButton(u"Fermer"_s, panelBoutons);
    FFermer->setObjectName(u"XPBitBtnFermer"_s);
    ligneBoutons->addWidget(FOk);
    ligneBoutons->addWidget(FFermer);
    disposition->addWidget(panelBoutons);

    connect(FChoix, &QPushButton::clicked, this, [this] { BitBtnChoixFichierClick(); });
    connect(FOk, &QPushButton::clicked, this, [this] { XPBitBtnOkClick(); });
    connect(FFermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // An empty list draws the title row and leaves the period alone. This has to come after the
    // grid and the progress bar are created, since it uses both.
    ImporterFichiers({});
}

// Defined here, where TImportFichierDSN is a complete type: the header only declares it, and
// unique_ptr needs the full class to delete it.
TFormImportDSN::~TFormImportDSN() = default;

// Resets the window for one dossier. The buttons are enabled again because a successful write
// closes the window with them still off.
void TFormImportDSN::Preparer(int AdrId, TQELPaieDatabase *Dossier, const QString &Siege_Rs,
                              const QString &Siege_Code, const QString &Siege_Nic, const QString &Periode)
{
    ActiverBoutons(true);
    FProgression->setValue(0);
    FAdrId = AdrId;
    FDossier = Dossier;
    SiegeNic = Siege_Nic;
    SiegeCode = Siege_Code;
    SiegeRs = Siege_Rs;
    // With Periode "202401" this is 1 January 2024 and the picker shows December 2023. An empty or
    // malformed period gives an invalid date, and the current date is used.
    const QDate debut(Periode.left(4).toInt(), Periode.mid(4, 2).toInt(), 1);
    FPicker->setDate(debut.isValid() ? debut.addMonths(-1) : QDate::currentDate());
}

void TFormImportDSN::DefinirSiren(const QString &Siren)
{
    FImport->DefinirSiren(Siren);
}

int TFormImportDSN::AfficherFeuille(int AdrId, TQELPaieDatabase *Dossier, const QString &Siege_Rs,
                                    const QString &Siege_Code, const QString &Siege_Nic,
                                    const QString &Periode)
{
    Preparer(AdrId, Dossier, Siege_Rs, Siege_Code, Siege_Nic, Periode);
    return exec();
}

// The buttons are off for the length of a write, so that neither a second Ok nor the close button
// can act while the base is being written.
void TFormImportDSN::ActiverBoutons(bool Actifs)
{
    FChoix->setEnabled(Actifs);
    FOk->setEnabled(Actifs);
    FFermer->setEnabled(Actifs);
}

// Walks the paths recursively. Files are not filtered by extension, so ImporterFichier refuses
// those that are not ".dsn" and they appear in the warning. A path that does not exist is no
// folder either and is kept as if it were a file.
QStringList TFormImportDSN::ListerFichiers(const QStringList &Chemins)
{
    QStringList fichiers;
    for (const QString &chemin : Chemins) {
        if (!QFileInfo(chemin).isDir()) {
            fichiers << chemin;
            continue;
        }
        // The folder's own files first, then each subfolder's, in name order.
        const QDir dossier(chemin);
        for (const QFileInfo &f : dossier.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            fichiers << f.filePath();
        QStringList sous;
        // A link to a folder is left out, because one pointing back to a parent would make the
        // recursion endless. Hidden subfolders are not listed either, though hidden files are.
        for (const QFileInfo &d : dossier.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (!d.isSymLink())
                sous << d.filePath();
        fichiers << ListerFichiers(sous);
    }
    return fichiers;
}

// The edit holds a path or a text such as "12 fichiers sélectionnés"; that text has no "/" and so
// also starts from the home folder. From "/data/dsn" the dialog opens on the parent, "/data".
void TFormImportDSN::BitBtnChoixFichierClick()
{
    // Before any choice the edit is empty, whose folder part would be the program's working folder:
    // the user's own folder is a better start.
    const QString depart = FEditChoix->text().trimmed().isEmpty() || !FEditChoix->text().contains(u'/')
                               ? QDir::homePath()
                               : QFileInfo(FEditChoix->text()).path();
    const QStringList choix = ChoisirDossiers(depart);
    if (!choix.isEmpty())
        ChoisirChemins(choix);
}

// Chemins must hold at least one path, as its first is shown when fewer than two files are found.
// The files themselves go to ImporterFichiers in either case.
void TFormImportDSN::ChoisirChemins(const QStringList &Chemins)
{
    const QStringList fichiers = ListerFichiers(Chemins);
    if (fichiers.size() < 2) {
        QString nom = Chemins.first();
        // A trailing "/" would make the next folder choice open on the folder itself instead of
        // its parent. The size test keeps a root "/" intact.
        while (nom.size() > 1 && nom.endsWith(u'/'))
            nom.chop(1);
        FEditChoix->setText(nom);
    } else {
        FEditChoix->setText(u"%1 fichiers sélectionnés"_s.arg(fichiers.size()));
    }
    ImporterFichiers(fichiers);
}

// Replaces the previous reading: the grid and the importer's tables are emptied first, so choosing
// another folder does not add to the last choice.
void TFormImportDSN::ImporterFichiers(const QStringList &Fichiers)
{
    FGrille->clearContents();
    FGrille->setRowCount(2);
    FGrille->setItem(0, cCoche, Cellule({}, false));
    FGrille->setItem(0, cNic, Cellule(u"NIC"_s, false));
    FGrille->setItem(0, cCode, Cellule(u"Code"_s, false));
    FGrille->setItem(0, cRs, Cellule(u"Raison Sociale"_s, false));
    for (int c = 0; c < 4; ++c)
        FGrille->item(0, c)->setFont([f = font()]() mutable {
            f.setBold(true);
            return f;
        }());
    FImport->Raz();

    // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, hence at least
    // 1.
    FProgression->setMaximum(std::max<int>(1, Fichiers.size()));
    FProgression->setValue(0);
    QString erreurs;
    int importes = 0;
    for (const QString &fichier : Fichiers) {
        // One refused file must not stop the rest: ImporterFichier takes its rows back before it
        // throws, so the tables hold only files read whole.
        try {
            FImport->ImporterFichier(fichier, DateSerial::FromQDate(FPicker->date()));
            ++importes;
        } catch (const std::exception &e) {
            erreurs += u"%1 : %2\r\n"_s.arg(QFileInfo(fichier).fileName(), MessageException(e));
        }
        FProgression->setValue(FProgression->value() + 1);
    }
    if (!erreurs.isEmpty())
        Message(erreurs + u"\r\n"_s + u"%1 fichier(s) sur %2 importé(s)"_s.arg(importes).arg(Fichiers.size()),
                mtWarning);
    // Files that all declare one month propose it as the period (the base pay is dated by it); the
    // month before the dossier's stays for files of several months.
    if (const QStringList mois = FImport->MoisDeclares(); mois.size() == 1)
        FPicker->setDate(QDate::fromString(mois.first() + u"01"_s, u"yyyyMMdd"_s));

    TDataSet &etabs = *FImport->TableKbmETABLISSEMENT;
    // Row 1 belongs to the head office wherever it comes in the files; the others take rows 2, 3
    // and so on. If it is the second of three establishments, they land on rows 2, 1 and 3.
    int derniere = 1;
    bool siegeLu = false;
    for (int i = 1; i <= etabs.RecordCount(); ++i) {
        etabs.SetRecNo(i);
        const QString nic = etabs.FieldByName(u"ETA_NIC"_s)->AsString();
        const bool siege = !SiegeNic.isEmpty() && nic == SiegeNic;
        const int ligne = siege ? 1 : ++derniere;
        if (ligne >= FGrille->rowCount())
            FGrille->setRowCount(ligne + 1);
        auto *coche = Cellule({}, false);
        coche->setFlags((coche->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        coche->setCheckState(siege ? Qt::Checked : Qt::Unchecked);
        FGrille->setItem(ligne, cCoche, coche);
        FGrille->setItem(ligne, cNic, Cellule(nic, false));
        // An establishment the dossier already has (a second import of its files) comes with its code
        // and name, ticked: its rows are updated, not asked again as a stranger's.
        QString code = siege ? SiegeCode : QString(), rs = siege ? SiegeRs : QString();
        // FDossier is null until Preparer has run, and the codes then stay blank. The head office
        // is not looked up, as the caller gave its code and name.
        if (!siege && FDossier) {
            const auto q =
                FDossier->CreerQuery(u"SELECT ETAB_MATRICULE, ETAB_LIBELLE FROM ETABLISSEMENT WHERE "
                                     "ETAB_NIC = :NIC ORDER BY ETAB_ID"_s,
                                     {{u"NIC"_s, nic}});
            // Only the first row is used: if several carry the NIC, the one with the lowest
            // ETAB_ID gives the code and name.
            if (!q->IsEmpty()) {
                code = q->FieldByName(u"ETAB_MATRICULE"_s)->AsString();
                rs = q->FieldByName(u"ETAB_LIBELLE"_s)->AsString();
                coche->setCheckState(Qt::Checked);
            }
        }
        FGrille->setItem(ligne, cCode, Cellule(code, !siege));
        FGrille->setItem(ligne, cRs, Cellule(rs, !siege));
        if (siege) {
            siegeLu = true;
            VerrouillerLigne(1);
        }
    }
    // Without any establishment derniere is still 1, so the grid keeps the titles and one blank
    // row.
    FGrille->setRowCount(derniere + 1);
    // No head office was read, and its reserved row would be a blank line above the others.
    if (!siegeLu && FGrille->rowCount() > 2)
        FGrille->removeRow(1);
}

// The row's four items must already exist, since item() gives null for an unset cell. Only flags
// and colours change: the tick set before stays, and VerifierEtablissements reads the row as
// checked.
void TFormImportDSN::VerrouillerLigne(int Ligne)
{
    for (int c = 0; c < 4; ++c) {
        QTableWidgetItem *item = FGrille->item(Ligne, c);
        item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
        item->setBackground(QColor(0xC0, 0xC0, 0xC0));
        item->setForeground(Qt::black);
    }
}

// Copies rows whether ticked or not, so a row unticked since an earlier Ok gets ETA_IMPORTER false
// again. The list returned is empty when writing may go on.
QStringList TFormImportDSN::VerifierEtablissements()
{
    QStringList erreurs;
    TDataSet &etabs = *FImport->TableKbmETABLISSEMENT;
    QHash<QString, QString> codes; // code -> NIC, among the ticked rows
    for (int ligne = 1; ligne < FGrille->rowCount(); ++ligne) {
        const QTableWidgetItem *nicItem = FGrille->item(ligne, cNic);
        if (!nicItem || nicItem->text().isEmpty())
            continue;
        const QString nic = nicItem->text();
        bool trouve = false;
        // The loop ends with the table's cursor on the matching record, and Edit below writes to
        // that one.
        for (int i = 1; i <= etabs.RecordCount() && !trouve; ++i) {
            etabs.SetRecNo(i);
            trouve = etabs.FieldByName(u"ETA_NIC"_s)->AsString() == nic;
        }
        if (!trouve)
            continue;
        const QString code =
            FGrille->item(ligne, cCode) ? FGrille->item(ligne, cCode)->text().trimmed() : QString();
        const QString rs =
            FGrille->item(ligne, cRs) ? FGrille->item(ligne, cRs)->text().trimmed() : QString();
        const bool coche =
            FGrille->item(ligne, cCoche) && FGrille->item(ligne, cCoche)->checkState() == Qt::Checked;
        bool correct = !code.isEmpty() && !rs.isEmpty();
        // An empty text counts as an error without a line of its own: the general message of
        // XPBitBtnOkClick already says that values are missing.
        if (coche && !correct)
            erreurs << QString();
        if (coche && correct && nic != SiegeNic) {
            // A typed code must fit the base before anything is written.
            QString faute =
                FDossier ? TEnregistrementImportDSN::VerifierCode(*FDossier, code, nic) : QString();
            if (faute.isEmpty())
                faute = TEnregistrementImportDSN::VerifierRaisonSociale(rs);
            // The base cannot show this clash, since neither code is written yet. With rows 2 and
            // 3 both given "A1", row 2 passes and row 3 is refused.
            if (faute.isEmpty() && codes.contains(code) && codes.value(code) != nic)
                faute = u"Le code \"%1\" est donné à deux établissements."_s.arg(code);
            if (!faute.isEmpty()) {
                erreurs << u"NIC %1 : %2"_s.arg(nic, faute);
                correct = false;
            }
        }
        // The head office's code is recorded too. When it is in the grid it is on row 1, so its
        // code is known before the others are compared.
        if (coche)
            codes.insert(code, nic);
        etabs.Edit();
        etabs.FieldByName(u"ETA_CODE"_s)->SetAsString(code);
        etabs.FieldByName(u"ETA_RS"_s)->SetAsString(rs);
        etabs.FieldByName(u"ETA_IMPORTER"_s)->SetAsBoolean(coche && correct);
        etabs.Post();
    }
    return erreurs;
}

void TFormImportDSN::XPBitBtnOkClick()
{
    ActiverBoutons(false);
    const QStringList erreurs = VerifierEtablissements();
    if (!erreurs.isEmpty()) {
        QString texte = u"Au moins un etablissement coché possède une valeur incorrecte ou vide.\r\nVeuillez "
                        "vérifier que tous les champs sont remplis correctement"_s;
        for (const QString &e : erreurs)
            if (!e.isEmpty())
                texte += u"\r\n"_s + e;
        Message(texte, mtError);
        ActiverBoutons(true);
        return;
    }
    int importes = 0;
    QString bilan;
    try {
        if (!FDossier)
            throw Exception(u"Aucune base de paie n'est ouverte pour ce dossier"_s);
        TEnregistrementImportDSN ecriture(*FDossier, *FImport, FAdrId, SiegeNic,
                                          DateSerial::FromQDate(FPicker->date()));
        FProgression->setMaximum(std::max(1, FImport->TableKbmETABLISSEMENT->RecordCount()));
        FProgression->setValue(0);
        importes = ecriture.EnregistrerDonnees([this] { FProgression->setValue(FProgression->value() + 1); });
        const auto compte = [&](int (TEnregistrementImportDSN::*Nombre)(const QString &) const) {
            return u"%1 établissement(s), %2 salarié(s) et %3 contrat(s)"_s
                .arg((ecriture.*Nombre)(u"ETABLISSEMENT"_s))
                .arg((ecriture.*Nombre)(u"SALARIE"_s))
                .arg((ecriture.*Nombre)(u"CONTRAT"_s));
        };
        bilan = u"\r\nCréé(s) : %1.\r\nMis à jour : %2."_s.arg(compte(&TEnregistrementImportDSN::NbCrees),
                                                               compte(&TEnregistrementImportDSN::NbMisAJour));
        for (const QString &r : ecriture.Renumerotations())
            bilan += u"\r\n"_s + r;
    } catch (const std::exception &e) {
        // Nothing was written (one transaction): the choices stay for another try.
        Message(MessageException(e) + u"\r\nAucune donnée n'a été enregistrée."_s, mtError);
        ActiverBoutons(true);
        return;
    }
    // An outcome told, not a question: the information icon. What was written, counted, so that the
    // user can check it against the files: what was added and what was found and updated, apart, and each
    // employee given another code.
    Message(importes == 0
                ? u"Aucune donnée n’a été importée"_s
                : u"Import signalétique DSN effectué pour %1."_s.arg(
                      QLocale(QLocale::French, QLocale::France).toString(FPicker->date(), u"MMMM yyyy"_s)) +
                      bilan,
            mtInformation);
    done(mrOk);
}
