/*
 * Lets the user create, edit and delete annex templates held in a document store. Preparer must
 * succeed first: it finds the tree node, loads the templates and works out the next annex number.
 * Creating and modifying both go through PreparerEtEditer and EditerPatron, which run the editor
 * on a file and file the result under a new number; a modification then deletes the old template.
 * FListePatrons, FPatrons and the combo box describe the same templates in the same order, and are
 * reloaded from the store after a change. The two read-only edits hold the current name and
 * number, which the buttons work from.
 */
#include "documents/FormParamDocumentsPerso.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "documents/OutilAjouterSignaletique.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "ui/forms/ChoixEnreg.h"
#include "ui/richtext/EditeurRTFEtendu.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Stock is kept by reference and must outlive the window. The data source is declared after the
// dataset it points to, so it is destroyed first.
TFormParamDocumentsPerso::TFormParamDocumentsPerso(IStockPatrons &Stock, QWidget *Parent)
    : TFicheBDD(Parent)
    , FStock(Stock)
    , FSignaletique(CreerTableSignaletique())
    , FDataSourceSignaletique(std::make_unique<TDataSource>())
{
    setObjectName(u"FormParamDocumentsPerso"_s);
    setWindowTitle(u"Paramétrage des documents personnalisés"_s);
    FDataSourceSignaletique->SetDataSet(FSignaletique.get());

    auto *racine = new QVBoxLayout(this);
    racine->addWidget(new QLabel(u"Modifier un modèle personnalisé"_s, this));
    ComboBoxModelePersonnalise = new QComboBox(this);
    ComboBoxModelePersonnalise->setObjectName(u"ComboBoxModelePersonnalise"_s);
    racine->addWidget(ComboBoxModelePersonnalise);
    auto *champs = new QFormLayout;
    EditCodeAnnexe = new QLineEdit(this);
    EditCodeAnnexe->setObjectName(u"EditCodeAnnexe"_s);
    EditCodeAnnexe->setReadOnly(true);
    EditCodeAnnexe->setEnabled(false);
    EditNomAnnexe = new QLineEdit(this);
    EditNomAnnexe->setObjectName(u"EditNomAnnexe"_s);
    EditNomAnnexe->setReadOnly(true);
    champs->addRow(u"Code de l'Annexe"_s, EditCodeAnnexe);
    champs->addRow(u"Nom de l'Annexe"_s, EditNomAnnexe);
    racine->addLayout(champs);
    auto *boutons = new QHBoxLayout;
    XPBitBtnCreer = new QPushButton(u"Créer"_s, this);
    XPBitBtnModifier = new QPushButton(u"Modifier"_s, this);
    XPBitBtnSupprimer = new QPushButton(u"Supprimer"_s, this);
    XPBitBtnFermer = new QPushButton(u"Fermer"_s, this);
    for (QPushButton *b : {XPBitBtnCreer, XPBitBtnModifier, XPBitBtnSupprimer, XPBitBtnFermer})
        boutons->addWidget(b);
    racine->addLayout(boutons);

    // Default name prompt; returning false means the user cancelled, which XPBitBtnCreerClick
    // treats as nothing to do.
    DemanderNom = [this](QString &Nom) {
        bool ok = false;
        Nom = QInputDialog::getText(this, u"Nom de l'annexe"_s, u"Veuillez saisir le nom de l'annexe :"_s,
                                    QLineEdit::Normal, QString(), &ok);
        return ok;
    };
    // Default editor run: a modal editor on the given file, true when closed with OK. The merge
    // field tool and the popup menu entry share this window's data source, so both work on the
    // same vocabulary table.
    EditerFichier = [this](const QString &Fichier) {
        TFormEditeurRTFEtendu editeur(this);
        auto *outil = new TOutilAjouterSignaletique(FDataSourceSignaletique.get(), u"LibelleComplet"_s,
                                                    u"LibelleComplet"_s);
        editeur.AjouterOutil(outil);
        // The editor is the connection's context object, so the captured reference to this local
        // variable isn't used after the editor is gone.
        if (QMenu *menu = editeur.PopupMenu())
            connect(menu->addAction(u"Ajouter signalétique"_s), &QAction::triggered, &editeur,
                    [this, &editeur] {
                        TChoixEnreg choix;
                        choix.SetDataSource(FDataSourceSignaletique.get());
                        choix.ChampRech = u"LibelleComplet"_s;
                        choix.NomChamp = u"LibelleComplet"_s;
                        choix.Titre = u"Sélectionnez une signalétique"_s;
                        if (choix.Executer())
                            InsererChampFusion(editeur);
                    });
        editeur.SetDocument(Fichier);
        return editeur.exec() == mrOk;
    };
    // Wraps a button handler so that its exceptions end in an error message: Qt doesn't support
    // exceptions leaving a slot.
    const auto proteger = [this](void (TFormParamDocumentsPerso::*Action)()) {
        return [this, Action] {
            try {
                (this->*Action)();
            } catch (const std::exception &e) {
                Hooks::MessageOK(QString::fromUtf8(e.what()), mtError);
            }
        };
    };
    connect(XPBitBtnCreer, &QPushButton::clicked, this,
            proteger(&TFormParamDocumentsPerso::XPBitBtnCreerClick));
    connect(XPBitBtnModifier, &QPushButton::clicked, this,
            proteger(&TFormParamDocumentsPerso::XPBitBtnModifierClick));
    connect(XPBitBtnSupprimer, &QPushButton::clicked, this,
            proteger(&TFormParamDocumentsPerso::XPBitBtnSupprimerClick));
    connect(XPBitBtnFermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The activated signal fires on a user's choice and not on setCurrentIndex, so code that
    // changes the index must call AfficherPatronChoisi itself.
    connect(ComboBoxModelePersonnalise, &QComboBox::activated, this,
            [this] { ComboBoxModelePersonnaliseSelect(); });
}

TFormParamDocumentsPerso::~TFormParamDocumentsPerso() = default;

// Both checks come before any member is assigned, so a refusal leaves the earlier state untouched.
// Afterwards the order matters: the ids feed ChargerListePatrons, which fills FPatrons, from which
// the annex codes are gathered.
bool TFormParamDocumentsPerso::Preparer(TQELDataBase *Base, const QString &CodeDossier,
                                        const QString &PeriodeEnCours)
{
    const qint64 noeud = InfosParamDoc::RecupererArbogedIdDocAnnexe(Base);
    if (noeud == -1) {
        Hooks::MessageOK(u"Veuillez remplir le plan de classement pour %1."_s.arg(u"PEDA"_s), mtWarning);
        return false;
    }
    if (FStock.LibelleNoeud(CodeDossier, noeud).trimmed().isEmpty()) {
        Hooks::MessageOK(u"Veuillez mettre à jour le plan de classement pour %1."_s.arg(u"PEDA"_s),
                         mtWarning);
        return false;
    }
    FArbogedId = noeud;
    FCodeDossier = CodeDossier;
    FPeriodeEnCours = PeriodeEnCours;
    FListePatrons = InfosParamDoc::RecupererListePatronsPersonnalises(FStock, FArbogedId, FCodeDossier);
    ViderChamps();
    ChargerListePatrons();
    QStringList codes;
    for (const TPatronStocke &p : std::as_const(FPatrons))
        codes << p.CodeAnnexe();
    // Computed once per preparation; RangerPatron then counts up from it, and deleting a template
    // doesn't lower it.
    FMaxCodeAnnexe = SignaletiqueAnnexe::ProchainCodeAnnexe(codes);
    return true;
}

int TFormParamDocumentsPerso::AfficherFeuille(TQELDataBase *Base, const QString &CodeDossier,
                                              const QString &PeriodeEnCours)
{
    if (!Preparer(Base, CodeDossier, PeriodeEnCours))
        return mrCancel;
    return exec();
}

void TFormParamDocumentsPerso::ViderChamps()
{
    EditCodeAnnexe->clear();
    EditNomAnnexe->clear();
}

// Rebuilds FPatrons and the combo box from the ids in FListePatrons, which the caller must have
// refreshed. With no template the edits aren't touched, so callers run ViderChamps first.
void TFormParamDocumentsPerso::ChargerListePatrons()
{
    FPatrons.clear();
    ComboBoxModelePersonnalise->clear();
    for (const QString &id : std::as_const(FListePatrons)) {
        const std::optional<TPatronStocke> p = FStock.Patron(FCodeDossier, id);
        // An id the store can't resolve still gets an empty entry, otherwise the combo box index
        // would no longer match FPatrons.
        FPatrons << (p ? *p : TPatronStocke());
        ComboBoxModelePersonnalise->addItem(p ? p->DocNom : QString(), id);
    }
    if (!FPatrons.isEmpty()) {
        ComboBoxModelePersonnalise->setCurrentIndex(0);
        AfficherPatronChoisi();
    }
}

void TFormParamDocumentsPerso::AfficherPatronChoisi()
{
    const int i = ComboBoxModelePersonnalise->currentIndex();
    if (i < 0 || i >= FPatrons.size())
        return;
    EditNomAnnexe->setText(FPatrons.at(i).DocNom);
    EditCodeAnnexe->setText(FPatrons.at(i).CodeAnnexe());
}

void TFormParamDocumentsPerso::ComboBoxModelePersonnaliseSelect()
{
    AfficherPatronChoisi();
}

// When no template has this code, the selection made by ChargerListePatrons stays.
void TFormParamDocumentsPerso::ChoisirPatronParCode(const QString &Code)
{
    for (int i = 0; i < FPatrons.size(); ++i)
        if (FPatrons.at(i).CodeAnnexe().trimmed() == Code) {
            ComboBoxModelePersonnalise->setCurrentIndex(i);
            AfficherPatronChoisi();
            return;
        }
}

void TFormParamDocumentsPerso::XPBitBtnCreerClick()
{
    QString nom;
    if (!DemanderNom || !DemanderNom(nom))
        return;
    if (nom.trimmed().isEmpty()) {
        Hooks::MessageOK(u"Veuillez saisir un nom de fichier."_s, mtWarning);
        return;
    }
    try {
        PreparerEtEditer(nom.trimmed(), false);
    } catch (const std::exception &e) {
        Hooks::MessageOK(u"Erreur : "_s + QString::fromUtf8(e.what()), mtWarning);
    }
}

// Given an existing file, edits it directly. Otherwise the argument is taken as a name: a blank
// file is made in a private temporary folder, edited and removed. "Prime.v2.doc" becomes
// "Prime.v2.CMT". A name with nothing left before its extension raises an exception.
void TFormParamDocumentsPerso::PreparerEtEditer(const QString &FichierOuNom, bool Remplacer)
{
    if (QFileInfo(FichierOuNom).isFile()) {
        EditerPatron(FichierOuNom, Remplacer);
        return;
    }
    const QString dossier = QDir(PrivateTemp::Folder()).filePath(u"Patron personnalise"_s);
    QDir().mkpath(dossier);
    // The name is the document's: no folder of its own, its extension replaced.
    const QString base = QFileInfo(QFileInfo(FichierOuNom).fileName()).completeBaseName();
    if (base.isEmpty())
        throw Exception(u"Nom d'annexe incorrect : %1"_s.arg(FichierOuNom));
    const QString fichier = QDir(dossier).filePath(base + u".CMT"_s);
    // Opening for writing creates the file or empties one left under that name, so the editor
    // starts from a blank document.
    QFile vide(fichier);
    if (!vide.open(QIODevice::WriteOnly))
        throw Exception(u"Création impossible du fichier %1 : %2"_s.arg(fichier, vide.errorString()));
    vide.close();
    // The file goes first because rmdir removes only an empty folder. This runs as soon as
    // EditerPatron ends, so Classer must have finished with the file when it returns.
    const auto nettoyer = [&] {
        QFile::remove(fichier);
        QDir().rmdir(dossier);
    };
    try {
        EditerPatron(fichier, Remplacer);
    } catch (...) {
        nettoyer();
        throw;
    }
    nettoyer();
}

// Cancelling the editor changes nothing in the store. When replacing, the new template is filed
// before the old one is deleted, so an exception while filing leaves the old one in place. With
// next number 7, editing annex 3 files it as 7 and then deletes 3.
void TFormParamDocumentsPerso::EditerPatron(const QString &Fichier, bool Remplacer)
{
    if (!EditerFichier || !EditerFichier(Fichier))
        return;
    // Read now because deleting and reloading both clear this field.
    const QString ancien = EditCodeAnnexe->text().trimmed();
    RangerPatron(Fichier);
    if (Remplacer)
        SupprimerPatronParCode(ancien);
    ViderChamps();
    ChargerListePatrons();
    // RangerPatron has already moved the counter on, so the template just filed carries the number
    // before it: filed as 7, counter at 8.
    ChoisirPatronParCode(QString::number(FMaxCodeAnnexe - 1));
}

// The file's base name becomes the document's name, which is how the name typed for a new annex
// reaches the store. The number advances only after Classer returns, so a refused filing doesn't
// use one up.
void TFormParamDocumentsPerso::RangerPatron(const QString &Fichier)
{
    FStock.Classer(FCodeDossier, Fichier, FArbogedId, QFileInfo(Fichier).completeBaseName(), FPeriodeEnCours,
                   SignaletiqueAnnexe::CriteresPatron(FMaxCodeAnnexe));
    ++FMaxCodeAnnexe;
    FListePatrons = InfosParamDoc::RecupererListePatronsPersonnalises(FStock, FArbogedId, FCodeDossier);
}

// Finds the template by the code on display, takes its file out of the store and edits it as a
// replacement. If several documents share the code, the first id returned is used.
void TFormParamDocumentsPerso::XPBitBtnModifierClick()
{
    const QString nom = EditNomAnnexe->text().trimmed(), code = EditCodeAnnexe->text().trimmed();
    if (nom.isEmpty() || code.isEmpty()) {
        Hooks::MessageOK(u"Le fichier \"%1\" est introuvable"_s.arg(nom), mtWarning);
        return;
    }
    const QStringList ids =
        InfosParamDoc::RecupererListePatronsViaCodeAnnexe(FStock, FArbogedId, FCodeDossier, code);
    if (ids.isEmpty()) {
        Hooks::MessageOK(u"Aucun document trouvé pour ce code annexe."_s, mtWarning);
        return;
    }
    bool ok = false;
    const qint64 id = ids.first().toLongLong(&ok);
    if (!ok) {
        Hooks::MessageOK(u"Identifiant de document invalide."_s, mtWarning);
        return;
    }
    QString fichier;
    // Caught here rather than by the button's wrapper, so that the message can name the annex.
    try {
        fichier = FStock.FichierPatron(FCodeDossier, id);
    } catch (const std::exception &e) {
        Hooks::MessageOK(
            u"Erreur lors de la récupération du fichier \"%1\" : %2"_s.arg(nom, QString::fromUtf8(e.what())),
            mtWarning);
        return;
    }
    if (fichier.isEmpty()) {
        Hooks::MessageOK(u"Document introuvable dans la GED."_s, mtWarning);
        return;
    }
    PreparerEtEditer(fichier, true);
}

void TFormParamDocumentsPerso::XPBitBtnSupprimerClick()
{
    const QString nom = EditNomAnnexe->text().trimmed(), code = EditCodeAnnexe->text().trimmed();
    if (nom.isEmpty() || code.isEmpty()) {
        Hooks::MessageOK(u"Veuillez sélectionner une annexe à supprimer."_s, mtWarning);
        return;
    }
    // No is the default answer, and any result other than Yes leaves the template alone.
    if (Hooks::Question(u"Voulez-vous vraiment supprimer l'annexe \"%1\" ?"_s.arg(nom), mtConfirmation,
                        TMsgDlgButtons{mbYes, mbNo}, mrNo) != mrYes)
        return;
    SupprimerPatronParCode(code);
}

// Deletes the first document found under the code, then reloads the list and selects its first
// entry. An unknown code returns silently, without clearing the fields; EditerPatron also calls
// this to drop the replaced template.
void TFormParamDocumentsPerso::SupprimerPatronParCode(const QString &Code)
{
    const QStringList ids =
        InfosParamDoc::RecupererListePatronsViaCodeAnnexe(FStock, FArbogedId, FCodeDossier, Code);
    if (ids.isEmpty())
        return;
    bool ok = false;
    const qint64 id = ids.first().toLongLong(&ok);
    if (!ok) {
        Hooks::MessageOK(u"Aucun document trouvé pour le code annexe \"%1\"."_s.arg(Code), mtWarning);
        return;
    }
    FStock.Supprimer(FCodeDossier, id);
    ViderChamps();
    FListePatrons = InfosParamDoc::RecupererListePatronsPersonnalises(FStock, FArbogedId, FCodeDossier);
    ChargerListePatrons();
}

// Hands over to the free function of the same name; without the leading "::" the member would hide
// it.
void TFormParamDocumentsPerso::InsererChampFusion(TFormEditeurRTFEtendu &Editeur)
{
    ::InsererChampFusion(*Editeur.WPRichText(), *FSignaletique);
}
