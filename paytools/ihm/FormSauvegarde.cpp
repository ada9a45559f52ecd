/*
 * Saves a dossier's payroll data into an archive and restores it from one, through two modal
 * windows. In both, AfficherFeuille builds the window, Preparer fills it from the caller's data
 * and Valider does the work when OK is pressed. The backup goes through TSauve to the chosen path,
 * or to a private temporary file that a service sends to the support or files in the GED. The
 * restore goes through TRestaure, whose outcome decides the message and whether the window closes.
 * The two windows share the folder remembered in the settings.
 */
#include "paytools/ihm/FormSauvegarde.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "base/QELChaine.h"
#include "base/QELChemin.h"
#include "base/QELZip.h"
#include "base/RegistreIni.h"
#include "ui/messages/QelMessageDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString RacineRegistre = u"Software\\QelGroupe"_s;

// The last backup folder while it still exists, else the default one; with a trailing separator.
QString DernierDossier()
{
    // The stored folder may have been deleted or sit on a drive no longer there, so it is tested
    // before use. The separator matters: the Preparer methods append the file name directly to the
    // result.
    QString chemin =
        TRegistreIni(RacineRegistre).ReadString(u"Sauvegarde"_s, u"Chemin"_s, QELChemin::CheminBureau());
    if (!QFileInfo(chemin).isDir())
        chemin = QELChemin::CheminBureau();
    if (!chemin.endsWith(u'/'))
        chemin += u'/';
    return chemin;
}

// The archive a typed path names: a folder (one that exists, or a text ending with a separator) gets
// the default file name. Applied when the user leaves the field or confirms, never while typing, so
// that what is typed stays as typed.
QString CheminArchive(const QString &Texte, const QString &NomParDefaut)
{
    const QString chemin = Texte.trimmed();
    // With no default name there is nothing to complete, and the trimmed text goes back as it is.
    // With AB01.aps as the name, an existing folder D:/Sauve becomes D:/Sauve/AB01.aps, D:/Neuf/
    // becomes D:/Neuf/AB01.aps even if it does not exist, and a file path D:/Sauve/x.aps stays as
    // typed.
    if (chemin.isEmpty() || NomParDefaut.isEmpty())
        return chemin;
    if (chemin.endsWith(u'/') || QFileInfo(chemin).isDir())
        return QDir(chemin).filePath(NomParDefaut);
    return chemin;
}

// Completes the path edit with the default file name when it names a folder.
void CompleterChemin(QLineEdit *Chemin, const QString &NomParDefaut)
{
    const QString complet = CheminArchive(Chemin->text(), NomParDefaut);
    // setText moves the cursor to the end and drops the undo history, so a path already complete
    // is left alone.
    if (complet != Chemin->text())
        Chemin->setText(complet);
}

void RetenirDossier(const QString &Chemin)
{
    // Keeps the folder part: D:/Sauve/AB01.aps stores D:/Sauve. A standard exception from the
    // settings stops here, so that it cannot interrupt the backup or the restore that called.
    try {
        TRegistreIni(RacineRegistre)
            .WriteString(u"Sauvegarde"_s, u"Chemin"_s, QFileInfo(Chemin).absolutePath());
    } catch (const std::exception &) {
        // The folder is only a convenience for the next time.
    }
}

// A name edit that takes the characters of a code only, letters upper-cased.
class TFiltreCode : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true eats the key, false hands it on to the edit. The rules of a code are
    // QELChaine's: CaracteresCodeAutorise works on c in place, and a null character afterwards
    // means a refusal.
    bool eventFilter(QObject *Objet, QEvent *Evenement) override
    {
        if (Evenement->type() != QEvent::KeyPress)
            return false;
        auto *touche = static_cast<QKeyEvent *>(Evenement);
        // Keys without printable text, such as the arrows or Backspace, must pass, or the field
        // could no longer be corrected.
        if (touche->text().isEmpty() || !touche->text().at(0).isPrint())
            return false;
        QChar c = touche->text().at(0);
        QELChaine::CaracteresCodeAutorise(c, false, false);
        if (c.isNull())
            return true;
        // The event still carries the original character: the converted one is inserted by hand
        // and the event stopped, or both would appear. The cast requires that this filter be
        // installed on a QLineEdit and nothing else.
        if (c != touche->text().at(0)) {
            static_cast<QLineEdit *>(Objet)->insert(QString(c));
            return true;
        }
        return false;
    }
};

QPushButton *BoutonPoints(QWidget *Parent, const QString &Nom)
{
    auto *b = new QPushButton(u"..."_s, Parent);
    b->setObjectName(Nom);
    // Measured in the current font, one dot more than the label plus 16 pixels, so the button
    // stays small yet follows the font size.
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(u"...."_s) + 16);
    return b;
}

// The window's frame: its name and caption, a progress bar from 0 to Maximum at the top.
QProgressBar *Cadre(QDialog &Fenetre, const QString &Nom, const QString &Titre, int Maximum)
{
    Fenetre.setObjectName(Nom);
    Fenetre.setWindowTitle(Titre);
    // The constructors and BoutonsOkFermer later cast layout() to this type, so Cadre must be
    // called first in a window, and a change of layout class here has to be carried over to those
    // casts.
    auto *disposition = new QVBoxLayout(&Fenetre);
    auto *progression = new QProgressBar(&Fenetre);
    progression->setObjectName(u"ProgressBar"_s);
    progression->setRange(0, Maximum);
    progression->setValue(0);
    disposition->addWidget(progression);
    return progression;
}

// "&OK" and "&Fermer" at the foot, on the right.
void BoutonsOkFermer(QDialog &Fenetre, QPushButton *&Ok, QPushButton *&Fermer)
{
    // Call this once the groups are in place, as the row goes to the end of the layout. Both
    // buttons are handed back by reference because Valider disables them during the work; OK is
    // left unconnected, as the two windows each have their own Valider.
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    Ok = new QPushButton(u"&OK"_s, &Fenetre);
    Ok->setObjectName(u"BoutonOK"_s);
    Fermer = new QPushButton(u"&Fermer"_s, &Fenetre);
    Fermer->setObjectName(u"BoutonFermer"_s);
    boutons->addWidget(Ok);
    boutons->addWidget(Fermer);
    static_cast<QVBoxLayout *>(Fenetre.layout())->addLayout(boutons);
    QObject::connect(Fermer, &QPushButton::clicked, &Fenetre, &QDialog::reject);
}

} // namespace

// --- backup -----------------------------------------------------------------------------------------

TFormSauvegarde::TFormSauvegarde(TServicesSauvegarde Services, QWidget *Parent)
    : TFicheBDD(Parent, Qt::Dialog)
    , FServices(std::move(Services))
{
    FProgression = Cadre(*this, u"FormSauvegarde"_s, u"Sauvegarde"_s, 100);
    auto *disposition = static_cast<QVBoxLayout *>(layout());

    FSupport = new QGroupBox(u"Support"_s, this);
    FSupport->setObjectName(u"GroupBoxSupport"_s);
    auto *support = new QVBoxLayout(FSupport);
    FModeChemin = new QRadioButton(u"Sélectionner le chemin de sauvegarde"_s, FSupport);
    FModeChemin->setObjectName(u"RadioButtonChemin"_s);
    FModeAssistance = new QRadioButton(u"Envoi du dossier à l'assistance clientèle"_s, FSupport);
    FModeAssistance->setObjectName(u"RadioButtonAssistance"_s);
    FModeGed = new QRadioButton(u"Envoi dans la GED"_s, FSupport);
    FModeGed->setObjectName(u"RadioButtonGed"_s);
    auto *note = new QLabel(u"(A utiliser avec l'aide d'un technicien)"_s, FSupport);
    FChemin = new QLineEdit(FSupport);
    FChemin->setObjectName(u"EditChemin"_s);
    FChemin->setMinimumWidth(380);
    QPushButton *parcourir = BoutonPoints(FSupport, u"BoutonChemin"_s);
    FCheminGed = new QLabel(FSupport);
    FCheminGed->setObjectName(u"LabelCheminGed"_s);
    QPushButton *noeud = BoutonPoints(FSupport, u"BoutonGed"_s);
    support->addWidget(FModeChemin);
    auto *ligneChemin = new QHBoxLayout;
    ligneChemin->addWidget(FChemin, 1);
    ligneChemin->addWidget(parcourir);
    support->addLayout(ligneChemin);
    auto *ligneAssistance = new QHBoxLayout;
    ligneAssistance->addWidget(FModeAssistance);
    ligneAssistance->addWidget(note);
    ligneAssistance->addStretch();
    support->addLayout(ligneAssistance);
    support->addWidget(FModeGed);
    auto *ligneGed = new QHBoxLayout;
    ligneGed->addWidget(FCheminGed, 1);
    ligneGed->addWidget(noeud);
    support->addLayout(ligneGed);
    FSupport->setToolTip(
        u"La sauvegarde contiendra : \r\n- Les données paie du dossier\r\n- Les données dsn du dossier"_s);
    disposition->addWidget(FSupport);

    auto *groupeNom = new QGroupBox(u"Nom de la sauvegarde"_s, this);
    groupeNom->setObjectName(u"GroupBoxNom"_s);
    auto *ligneNom = new QHBoxLayout(groupeNom);
    FNom = new QLineEdit(groupeNom);
    FNom->setObjectName(u"EditNom"_s);
    // The edit is the filter's parent and deletes it with itself.
    FNom->installEventFilter(new TFiltreCode(FNom));
    FNom->setToolTip(u"Personnaliser votre sauvegarde dossier en y ajoutant un nom."_s);
    ligneNom->addWidget(FNom);
    disposition->addWidget(groupeNom);

    // The archive holds the dossier's personal data: a password protects it wherever it goes (the
    // support mode has its own).
    auto *groupeMotDePasse = new QGroupBox(u"Mot de passe de la sauvegarde"_s, this);
    groupeMotDePasse->setObjectName(u"GroupBoxMotDePasse"_s);
    auto *ligneMotDePasse = new QHBoxLayout(groupeMotDePasse);
    FMotDePasse = new QLineEdit(groupeMotDePasse);
    FMotDePasse->setObjectName(u"EditMotDePasse"_s);
    FMotDePasse->setEchoMode(QLineEdit::Password);
    FMotDePasse->setToolTip(u"Protéger la sauvegarde par un mot de passe (facultatif)."_s);
    ligneMotDePasse->addWidget(FMotDePasse);
    disposition->addWidget(groupeMotDePasse);

    FAvertissement = new QLabel(
        u"Attention ! Le fichier de sauvegarde existe déjà sur le chemin spécifié. Il sera écrasé."_s, this);
    FAvertissement->setObjectName(u"LabelAvertissement"_s);
    FAvertissement->setWordWrap(true);
    disposition->addWidget(FAvertissement);

    BoutonsOkFermer(*this, FOk, FFermer);

    // textEdited comes from typing and not from setText, so clearing the name in Preparer does not
    // rebuild the path. The new path is built from the one shown, which is passed along with the
    // name.
    connect(FNom, &QLineEdit::textEdited, this, [this] {
        FChemin->setText(TSauve::ConstruireNomSauvegarde(FNom->text(), FChemin->text()));
        ControlerFichierExistant();
    });
    connect(FChemin, &QLineEdit::textChanged, this, &TFormSauvegarde::ControlerFichierExistant);
    connect(FChemin, &QLineEdit::editingFinished, this,
            [this] { CompleterChemin(FChemin, NomArchiveParDefaut()); });
    connect(parcourir, &QPushButton::clicked, this, [this] {
        // The file name survives the change of folder: from D:/Sauve/AB01.aps, choosing E:/Copies
        // gives E:/Copies/AB01.aps. CheminArchive comes first so that a field holding a bare
        // folder still yields a file name.
        const QFileInfo info(CheminArchive(FChemin->text(), NomArchiveParDefaut()));
        const QString depart =
            QFileInfo(info.absolutePath()).isDir() ? info.absolutePath() : QELChemin::CheminBureau();
        const QString dossier = QFileDialog::getExistingDirectory(this, QString(), depart);
        if (dossier.isEmpty())
            return;
        FChemin->setText(QDir(dossier).filePath(info.fileName()));
    });
    connect(noeud, &QPushButton::clicked, this, [this] {
        QString id, chemin;
        // Without the service, or when it returns false, the node chosen earlier stays.
        if (!FServices.DemanderNoeud || !FServices.DemanderNoeud(id, chemin))
            return;
        // A node counts when it has a positive number or a path. toLongLong gives 0 for a text
        // that is no number, so an answer with neither is ignored.
        if (id.toLongLong() > 0 || !chemin.isEmpty()) {
            FNoeudId = id;
            FNoeudChemin = chemin;
            FNoeudChoisi = true;
            FCheminGed->setText(chemin);
        }
    });
    // The warning depends on the mode as well as on the path, so a change of mode checks it again.
    for (QRadioButton *r : {FModeChemin, FModeAssistance, FModeGed})
        connect(r, &QRadioButton::toggled, this, &TFormSauvegarde::ControlerFichierExistant);
    connect(FOk, &QPushButton::clicked, this, &TFormSauvegarde::Valider);
}

TFormSauvegarde::~TFormSauvegarde() = default;

// Empty without a dossier code: CheminArchive then completes nothing, instead of proposing a file
// called .aps.
QString TFormSauvegarde::NomArchiveParDefaut() const
{
    return FCodeDossier.isEmpty() ? QString() : FCodeDossier + u".aps"_s;
}

// The window lives on the stack for one run. The result is QDialog::Accepted once a backup has
// succeeded; after a failure the window stays open, and closing it gives Rejected.
int TFormSauvegarde::AfficherFeuille(const TServicesSauvegarde &Services, const QString &CodeDossier,
                                     const QString &Periode, const QString &AdresseIdDossier, QWidget *Parent)
{
    TFormSauvegarde fenetre(Services, Parent);
    fenetre.Preparer(CodeDossier, Periode, AdresseIdDossier);
    return fenetre.exec();
}

void TFormSauvegarde::Preparer(const QString &CodeDossier, const QString &Periode,
                               const QString &AdresseIdDossier)
{
    FCodeDossier = CodeDossier;
    FPeriode = Periode;
    FAdresseId = AdresseIdDossier;
    // FNoeudChoisi, not this value, tells whether a node was picked: until then Valider passes an
    // empty identifier to the GED service, and -1 does not leave the window.
    FNoeudId = u"-1"_s;
    FNoeudChemin.clear();
    FNoeudChoisi = false;
    FNom->clear();
    FMotDePasse->clear();
    FCheminGed->setText(FServices.CheminGedSauvegarde ? FServices.CheminGedSauvegarde() : QString());
    FModeChemin->setChecked(true);
    FChemin->setText(DernierDossier() + CodeDossier + u".aps"_s);
    // Run by hand because the signals above stay silent when the mode and the path are already the
    // ones being set.
    ControlerFichierExistant();
}

void TFormSauvegarde::ControlerFichierExistant()
{
    // The other two modes write to the private temporary folder, so a file on the path shown is
    // not overwritten and the warning stays hidden. A path that names a folder does not raise it
    // either.
    FAvertissement->setVisible(FModeChemin->isChecked() && QFileInfo(FChemin->text()).isFile());
}

// The caller's Message service replaces the message box when it is given; otherwise Avertir
// chooses between the warning and the information style.
void TFormSauvegarde::Informer(const QString &Texte, bool Avertir)
{
    if (FServices.Message)
        FServices.Message(Texte, Avertir);
    else
        QelMessageDlg::Afficher(Texte, Avertir ? mtWarning : mtInformation, {mbOK}, 0, mrOk, this);
}

// Checks first, then locks the window, writes the archive, passes it on and closes. The refusals
// before the lock have nothing to undo; what leaves after it relies on the scope guard.
void TFormSauvegarde::Valider()
{
    // Repeated here because OK can be triggered by its shortcut while the path field still has the
    // focus and has not completed itself.
    CompleterChemin(FChemin, NomArchiveParDefaut());
    const QFileInfo info(FChemin->text());
    const QString temporaire = PrivateTemp::Folder() + u'/' + info.fileName();
    if (FModeChemin->isChecked() && !QFileInfo(info.absolutePath()).isDir()) {
        Informer(u"Opération abandonnée, le chemin de sauvegarde n'existe pas !"_s, true);
        return;
    }
    const bool assistance = FModeAssistance->isChecked();
    const QString motDePasseAssistance = assistance ? SauvegardeDossier::MotDePasseAssistance() : QString();
    if (assistance && motDePasseAssistance.isEmpty()) {
        // The support opens its archives with the password it shares with the installation: without
        // it, an archive sent in the clear would carry the dossier's personal data.
        Informer(u"Opération abandonnée : le mot de passe des sauvegardes pour l'assistance n'est pas "
                 u"paramétré (valeur \"MotDePasseAssistance\" de Software\\QelGroupe\\Sauvegarde)."_s,
                 true);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget *w : std::initializer_list<QWidget *>{FOk, FFermer, FSupport})
        w->setEnabled(false);
    // Declared before the guard, which reads it on the way out. It stays false if the archive
    // fails or an exception passes, and turns true once the archive has been made and passed on.
    bool faite = false;
    // Runs on each exit from here on, exceptions included, so that none leaves the wait cursor,
    // the disabled buttons or a temporary archive full of personal data behind.
    const auto fin = qScopeGuard([&] {
        QFile::remove(temporaire);
        QApplication::restoreOverrideCursor();
        for (QWidget *w : std::initializer_list<QWidget *>{FOk, FFermer, FSupport})
            w->setEnabled(true);
        // A backup done leaves its progress full as its window closes; a failed one starts again from 0.
        FProgression->setValue(faite ? 100 : 0);
    });
    const bool ged = FModeGed->isChecked();
    // An archive for the support or the GED is written to the private folder and leaves from
    // there; the guard then deletes it. Only the path mode writes where the user said.
    const QString chemin = assistance || ged ? temporaire : info.absoluteFilePath();
    // Environnement is called without a test, unlike the optional services: the caller must supply
    // it.
    TSauve sauve(FServices.Environnement());
    sauve.MotDePasse = assistance ? motDePasseAssistance : FMotDePasse->text();
    sauve.SurProgressionSauvegardeZipFile = [this](const QString &Fichier, qint64 Position) {
        // Position is set against the size of the file named in the call: 512 of 2048 bytes shows
        // 25. An empty file counts as 100, which avoids a division by zero, and a position past
        // the size is held at 100.
        const qint64 taille = QFileInfo(Fichier).size();
        FProgression->setValue(taille > 0 ? int(qMin<qint64>(100, Position * 100 / taille)) : 100);
        // Painted at once; no event loop here, whose timers would reach the bases in the middle.
        FProgression->repaint();
    };
    // A failure keeps the window open for another try: the guard unlocks it and puts the bar back
    // to 0.
    if (!sauve.CreerFichierAps(FCodeDossier, chemin, FAdresseId)) {
        // The reason goes with it: without it, the user could not tell a full disk from a base gone.
        Informer(sauve.Erreur().isEmpty() ? u"Echec de la sauvegarde !"_s
                                          : u"Echec de la sauvegarde !\n"_s + sauve.Erreur(),
                 false);
        return;
    }
    RetenirDossier(chemin);
    // The service must have finished with the file when it returns: in these two modes it is the
    // temporary archive, deleted as Valider ends.
    if (assistance && FServices.EnvoyerFtp)
        FServices.EnvoyerFtp(FCodeDossier, chemin);
    else if (ged && FServices.ClasserDansGed)
        FServices.ClasserDansGed(FCodeDossier, chemin, FPeriode, FNoeudChoisi ? FNoeudId : QString());
    faite = true;
    FProgression->setValue(100);
    FProgression->repaint();
    Informer(u"Sauvegarde effectuée !"_s, false);
    ControlerFichierExistant();
    // Its work done, the window goes: left open at 0 %, it looked as if nothing had been done.
    accept();
}

// --- restore ----------------------------------------------------------------------------------------

TFormRestaure::TFormRestaure(TServicesSauvegarde Services, QList<TDossier> Dossiers, QWidget *Parent)
    : TFicheBDD(Parent, Qt::Dialog)
    , FServices(std::move(Services))
    , FTableauDossier(std::move(Dossiers))
{
    // The bar counts steps here, 4 in all, where the backup's counts percent; Valider feeds it
    // with the position TRestaure reports.
    FProgression = Cadre(*this, u"FormRestaure"_s, u"Restauration"_s, 4);
    auto *disposition = static_cast<QVBoxLayout *>(layout());
    FGroupeChemin = new QGroupBox(u"Sélectionner le chemin du fichier de sauvegarde "_s, this);
    FGroupeChemin->setObjectName(u"GroupBoxChemin"_s);
    FGroupeChemin->setToolTip(
        u"Le dossier sera bloqué dans Sorbell et le tableau de bord lors de la restauration.\r\nLes données "
        "actuelles de paie et de DSN seront écrasées par celles dans la sauvegarde."_s);
    auto *ligne = new QHBoxLayout(FGroupeChemin);
    FChemin = new QLineEdit(FGroupeChemin);
    FChemin->setObjectName(u"EditChemin"_s);
    FChemin->setMinimumWidth(380);
    QPushButton *parcourir = BoutonPoints(FGroupeChemin, u"BoutonChemin"_s);
    ligne->addWidget(FChemin, 1);
    ligne->addWidget(parcourir);
    disposition->addWidget(FGroupeChemin);
    auto *groupeDossier = new QGroupBox(u"Sélection du dossier"_s, this);
    groupeDossier->setObjectName(u"GroupBoxDossier"_s);
    auto *ligneDossier = new QHBoxLayout(groupeDossier);
    FDossiers = new QComboBox(groupeDossier);
    FDossiers->setObjectName(u"ComboBoxDossier"_s);
    ligneDossier->addWidget(FDossiers, 1);
    disposition->addWidget(groupeDossier);
    BoutonsOkFermer(*this, FOk, FFermer);

    // Keeps the address in step with the code shown, whether the user or ChoisirDossierArchive
    // moved the box. With a dossier open, the address comes from the caller and must not follow
    // the box.
    connect(FDossiers, &QComboBox::currentTextChanged, this, [this](const QString &Code) {
        if (FDossierOuvert)
            return;
        for (const TDossier &d : std::as_const(FTableauDossier))
            if (d.Code == Code)
                FAdresseIdDossier = d.AdrId;
    });
    // Preparer sets FNomFichier for an open dossier; with a free choice there is no file name to
    // propose.
    connect(FChemin, &QLineEdit::editingFinished, this, [this] {
        if (FDossierOuvert)
            CompleterChemin(FChemin, FNomFichier);
    });
    // Fires at each change of the text, typing included, which is why ChoisirDossierArchive checks
    // that the text names a file before it reads the archive.
    connect(FChemin, &QLineEdit::textChanged, this, &TFormRestaure::ChoisirDossierArchive);
    connect(parcourir, &QPushButton::clicked, this, [this] {
        const QString fichier = QFileDialog::getOpenFileName(
            this, QString(), QFileInfo(FChemin->text()).absolutePath(), u"Sauvegarde dossier (*.aps)"_s);
        if (!fichier.isEmpty())
            FChemin->setText(fichier);
    });
    connect(FOk, &QPushButton::clicked, this, &TFormRestaure::Valider);
}

TFormRestaure::~TFormRestaure() = default;

// QDialog::Accepted means that the dossier's data was replaced; closing the window, or the
// irValeurInattendue outcome, gives Rejected.
int TFormRestaure::AfficherFeuille(const TServicesSauvegarde &Services, const QList<TDossier> &Dossiers,
                                   const QString &AdresseDossier, QWidget *Parent)
{
    TFormRestaure fenetre(Services, Dossiers, Parent);
    fenetre.Preparer(AdresseDossier);
    return fenetre.exec();
}

// Two uses: with an address, that dossier is fixed and the box is locked; without one, the user
// picks from the table, starting from its first entry.
void TFormRestaure::Preparer(const QString &AdresseDossier)
{
    FNomFichier.clear();
    FAdresseIdDossier.clear();
    // Set before the box is filled: adding the first item changes the current text and runs the
    // constructor's handler, which tests this flag.
    FDossierOuvert = !AdresseDossier.isEmpty();
    FDossiers->clear();
    FDossiers->setEnabled(true);
    for (const TDossier &d : std::as_const(FTableauDossier))
        FDossiers->addItem(d.Code);
    FProgression->setMaximum(4);
    if (FDossierOuvert) {
        // The rows of the box were added in the table's order, so an index in the table is also
        // the row to select. The archive proposed is the dossier's code followed by .aps.
        for (qsizetype i = 0; i < FTableauDossier.size(); ++i)
            if (FTableauDossier.at(i).AdrId == AdresseDossier) {
                FDossiers->setCurrentIndex(int(i));
                FNomFichier = FTableauDossier.at(i).Code + u".aps"_s;
            }
        FDossiers->setEnabled(false);
        FAdresseIdDossier = AdresseDossier;
    } else if (!FTableauDossier.isEmpty())
        FAdresseIdDossier = FTableauDossier.first().AdrId;
    // Comes last because the change of text runs ChoisirDossierArchive, which needs the flag and
    // the filled box. With no file name the path is a folder, and that method returns at once.
    FChemin->setText(DernierDossier() + FNomFichier);
}

void TFormRestaure::ChoisirDossierArchive()
{
    const QString archive = FChemin->text().trimmed();
    // An open dossier is the caller's choice, which the content of an archive does not change.
    if (FDossierOuvert || !QFileInfo(archive).isFile())
        return;
    // The code the restore reads in the archive; the file's name where the archive cannot tell (the
    // restore itself then says why).
    QString code;
    try {
        code = TRestaure::CodeDossierArchive(archive);
    } catch (const std::exception &) {
        code = QFileInfo(archive).completeBaseName();
    }
    // Case is ignored: ab01 read in the archive finds AB01 in the table. Moving the box updates
    // the address through its signal; with no match the current choice stays.
    for (qsizetype i = 0; i < FTableauDossier.size(); ++i)
        if (FTableauDossier.at(i).Code.compare(code, Qt::CaseInsensitive) == 0) {
            FDossiers->setCurrentIndex(int(i));
            return;
        }
}

void TFormRestaure::Informer(const QString &Texte, bool Avertir)
{
    if (FServices.Message)
        FServices.Message(Texte, Avertir);
    else
        QelMessageDlg::Afficher(Texte, Avertir ? mtWarning : mtInformation, {mbOK}, 0, mrOk, this);
}

// Settles the dossier, the confirmation question and the password before Restaurer is called, then
// turns its outcome into a message and, where the data was replaced, closes the window.
void TFormRestaure::Valider()
{
    const QString code = FDossiers->currentText();
    if (code.isEmpty()) {
        Informer(u"Veuillez sélectionner un dossier !"_s);
        return;
    }
    if (FDossierOuvert)
        CompleterChemin(FChemin, FNomFichier);
    const QString archive = FChemin->text().trimmed();
    TRestaure restaure(FServices.Environnement());
    restaure.Question = FServices.Question ? FServices.Question : [this](const QString &Message) {
        // Yes replaces the dossier's data: Enter, or a macro that does not answer, keeps them.
        return QelMessageDlg::AfficherAvecDefaut(Message, mtWarning, {mbYes, mbAbort}, mbAbort, mrAbort,
                                                 this) == mrYes;
    };
    restaure.Progression = [this](int Position) {
        FProgression->setValue(Position);
        // Painted at once; no event loop here: the restore holds a transaction open.
        FProgression->repaint();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget *w : std::initializer_list<QWidget *>{FOk, FFermer, FGroupeChemin})
        w->setEnabled(false);
    // The switch below leaves by many returns, and this one place gives back the cursor and the
    // buttons for them. Unlike the backup's, the bar goes back to 0 after a success too.
    const auto fin = qScopeGuard([&] {
        QApplication::restoreOverrideCursor();
        for (QWidget *w : std::initializer_list<QWidget *>{FOk, FFermer, FGroupeChemin})
            w->setEnabled(true);
        FProgression->setValue(0);
    });
    // Remembered before the restore, so that a cancelled password does not make the user look for
    // the folder again. A path that names no file is not kept.
    if (QFileInfo(archive).isFile())
        RetenirDossier(archive);
    // A protected archive opens with its password only.
    if (QELZip::TesterMotDePasseZip(archive, QString())) {
        // Starts false, so a service that leaves it alone counts as a refusal.
        bool ok = false;
        restaure.MotDePasse =
            FServices.DemanderMotDePasse
                ? FServices.DemanderMotDePasse(ok)
                : QInputDialog::getText(this, windowTitle(), u"Mot de passe de la sauvegarde :"_s,
                                        QLineEdit::Password, QString(), &ok);
        // Restaurer has not been called yet, so giving up here leaves the dossier as it was.
        if (!ok)
            return;
    }
    // A restored dossier whose validated payslips could not all get their documents back says which.
    const auto effectuee = [this, &restaure](const QString &Texte) {
        // To be called after Restaurer: restaure is held by reference and its list read at the
        // time of the message. When documents are missing, the same success text is shown as a
        // warning with the list below it.
        const QStringList &manquants = restaure.DocumentsManquants();
        if (manquants.isEmpty())
            Informer(Texte);
        else
            Informer(Texte + u"\r\n\r\nCes bulletins validés n'ont pas leur document dans la GED :\r\n"_s +
                         manquants.join(u"\r\n"_s),
                     true);
    };
    // The extraction folder is private: the dumps hold the whole dossier.
    const TRestaure::TIssue issue =
        restaure.Restaurer(archive, PrivateTemp::Folder(), code, FAdresseIdDossier);
    // These four outcomes are the ones in which the data was replaced, and the same four end in
    // accept below: a new successful outcome has to be added in both places. The service hears of
    // it before the user sees the message.
    if (FServices.Restaure &&
        (issue == TRestaure::irRestaure || issue == TRestaure::irRestaureSansAvancement ||
         issue == TRestaure::irRestaureSansReponse || issue == TRestaure::irRestaureVerrouLaisse))
        FServices.Restaure(code);
    // The outcomes that leave the data alone keep the window open for another try, except
    // irValeurInattendue, which closes it without a message here.
    switch (issue) {
    // The holder may be unknown, and the second sentence is then left out.
    case TRestaure::irEnCours:
        // Who holds the dossier, so that the user knows whom to ask.
        Informer(u"Une restauration est déjà en cours !"_s +
                 (restaure.DetenteurVerrou().isEmpty()
                      ? QString()
                      : u"\r\nElle est menée par %1."_s.arg(restaure.DetenteurVerrou())));
        return;
    case TRestaure::irValeurInattendue:
        reject();
        return;
    case TRestaure::irArchiveAbsente:
        Informer(u"Le fichier spécifié n'existe pas !"_s);
        return;
    case TRestaure::irEchec:
        Informer(u"Echec de la restauration ! Les données du dossier n'ont pas été modifiées."_s);
        return;
    case TRestaure::irAbandonne:
        Informer(u"Restauration abandonnée. Les données du dossier n'ont pas été modifiées."_s);
        return;
    case TRestaure::irRestaureSansReponse:
        // The service stopped before saying so, but the swap took place: the user is told what the
        // dossier now holds.
        effectuee(u"Restauration du dossier effectuée : ses données de paie et de DSN sont celles de la "
                  "sauvegarde, bien que le service de restauration se soit interrompu avant de le "
                  "confirmer."_s +
                  (restaure.AvancementEnAttente()
                       ? u" L'avancement du dossier sera mis à jour à sa prochaine ouverture."_s
                       : QString()));
        accept();
        return;
    case TRestaure::irRestaure:
        effectuee(u"Restauration du dossier effectuée !"_s);
        accept();
        return;
    // The data is in place and the rest waits for the next opening, as the message says, so the
    // window closes as after a full success.
    case TRestaure::irRestaureSansAvancement:
        effectuee(u"Restauration du dossier effectuée ! L'avancement du dossier sera mis à jour à sa "
                  "prochaine ouverture."_s);
        accept();
        return;
    // Counts as a success too: the lock that remains concerns the access to the dossier, not the
    // data restored.
    case TRestaure::irRestaureVerrouLaisse:
        effectuee(u"Restauration du dossier effectuée ! Le dossier reste verrouillé jusqu'à sa prochaine "
                  "ouverture."_s);
        accept();
        return;
    }
}
