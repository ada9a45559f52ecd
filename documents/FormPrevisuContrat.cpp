/*
 * Lets a user preview contracts, adapt the model one is printed from, and file the results as PDFs
 * in the document store. The form passes the shown document's model paths and contract id to the
 * frame; the frame's edit and delete buttons change the model path and call back, and the form
 * copies that path into the document and redraws. Initialiser must come before ChargerFrame, which
 * already queries the store. Filing is separate: each document's plan code is resolved to a node,
 * then the document is printed to a temporary PDF and sent.
 */
#include "documents/FormPrevisuContrat.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "core/QELPaieDatabase.h"
#include "documents/RequeteDocuments.h"
#include "documents/UtilitaireGed.h"
#include "ui/messages/Contexte.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/previews/FormPrevisuGen.h"
#include "ui/richtext/EditeurRTFEtendu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Builds on the base frame's top row, whose layout is taken to be a QHBoxLayout without a check.
// The click handlers go through ErreurProgramme::Proteger, so new buttons that reach the store
// should do the same.
TFramePrevisualisationContrat::TFramePrevisualisationContrat(QWidget *Parent)
    : TFramePrevisualisationGroupe(Parent)
{
    setObjectName(u"FramePrevisualisationContrat"_s);
    LabelGroupe->setText(u"Contrat"_s);
    auto *haut = static_cast<QHBoxLayout *>(PanelTop->layout());
    ContexteSuppression = new TContexte(PanelTop);
    ContexteSuppression->setObjectName(u"ContexteSuppression"_s);
    ToolBarModification = new QToolBar(PanelTop);
    ToolBarModification->setObjectName(u"ToolBarModification"_s);
    ToolButtonCommentaires = BarrePrevisualisation::Bouton(ToolBarModification, u"ToolButtonCommentaires"_s,
                                                           u"Commentaire"_s, u"Commentaires (F3)"_s);
    ToolButtonCommentaires->setShortcut(Qt::Key_F3);
    ToolBarSuppressionModele = new QToolBar(PanelTop);
    ToolBarSuppressionModele->setObjectName(u"ToolBarSuppressionModele"_s);
    ToolButtonSuppressionModele =
        BarrePrevisualisation::Bouton(ToolBarSuppressionModele, u"ToolButtonSuppressionModele"_s,
                                      u"Supprimer "_s, u"Supprimer le modèle lié au contrat"_s);
    // Stays disabled until RafraichirSuppression finds a stored model for the contract.
    ToolButtonSuppressionModele->setEnabled(false);
    // All three inserts use the same index, so each pushes the earlier ones right and the display
    // order is the reverse of the calls. With ToolBarActionBtn at 2, the row ends as marker 2,
    // comment bar 3, delete bar 4, ToolBarActionBtn 5.
    const int avant = haut->indexOf(ToolBarActionBtn);
    haut->insertWidget(avant, ToolBarSuppressionModele);
    haut->insertWidget(avant, ToolBarModification);
    haut->insertWidget(avant, ContexteSuppression);
    ContexteSuppression->setVisible(false);
    // The contract's own buttons have their room in the top row, the marker too while hidden.
    AjusterLargeurHaut();

    // exec() blocks until the editor closes; EditerModeleLie relies on this, as it stores the file
    // right after the call. A replacement must also return only once the file is final.
    EditerFichier = [this](const QString &Fichier) {
        TFormEditeurRTFEtendu editeur(this);
        editeur.SetDocument(Fichier);
        editeur.exec();
    };
    // A failing store costs the user one message, never the window.
    connect(ToolButtonCommentaires, &QToolButton::clicked, this,
            [this] { ErreurProgramme::Proteger(this, [this] { ToolButtonCommentairesClick(); }); });
    connect(ToolButtonSuppressionModele, &QToolButton::clicked, this,
            [this] { ErreurProgramme::Proteger(this, [this] { ToolButtonSuppressionModeleClick(); }); });
}

// The working copies live as long as the frame, because the preview may still print from them
// after the editor has closed.
TFramePrevisualisationContrat::~TFramePrevisualisationContrat()
{
    for (const QString &f : std::as_const(FListeDesFichierTemp))
        QFile::remove(f);
}

void TFramePrevisualisationContrat::Initialiser(const QString &CodeDossier, const QString &RepTempQELPaie,
                                                const QString &ModeleContrat, const QString &CodeCabinet,
                                                const TGestionDocGed &GestionDocGed)
{
    FListeDesFichierTemp.clear();
    FCodeDossier = CodeDossier;
    FRepTempQELPaie = RepTempQELPaie;
    FModeleContrat = ModeleContrat;
    FCodeCabinet = CodeCabinet;
    FGestionDocGed = GestionDocGed;
    ContexteSuppression->setVisible(false);
    ContexteSuppression->setToolTip(
        u"Il existe un modèle de document lié à ce contrat.\nVeuillez le supprimer si "
        "vous souhaitez reprendre le modèle par défaut ou bien le modèle "
        "personnalisé du cabinet ou du dossier."_s);
}

// Runs each time a document is shown. The original path is kept beside the current one so that
// deleting the contract's model can return to it.
void TFramePrevisualisationContrat::ChargerFrame(const QString &FichierCMT, const QString &FichierCMTOrigine,
                                                 int IdContrat)
{
    FFichierCMT = FichierCMT;
    FFichierCMTOrigine = FichierCMTOrigine;
    FIdContrat = IdContrat;
    RafraichirSuppression();
}

// Without a lookup callback the answer is an empty id, which the callers treat as a contract with
// no model of its own.
QString TFramePrevisualisationContrat::ObtenirIdModeleLie() const
{
    if (!FGestionDocGed.RecupererModeleContrat)
        return {};
    return FGestionDocGed.RecupererModeleContrat(FCodeDossier, FModeleContrat, FIdContrat);
}

// Asks the store again on each call instead of remembering a state, so it must run after whatever
// may add or remove the model. The marker follows the button, keeping the two in agreement.
void TFramePrevisualisationContrat::RafraichirSuppression()
{
    ToolButtonSuppressionModele->setEnabled(!ObtenirIdModeleLie().isEmpty());
    ContexteSuppression->setVisible(ToolButtonSuppressionModele->isEnabled());
}

// Copies the current model only if the contract's file does not exist yet, so a second edit
// resumes from the first one's result. The file is then edited, stored as the contract's model and
// its path returned.
QString TFramePrevisualisationContrat::EditerModeleLie()
{
    const QString fichier = EditionContrats::FichierModeleLie(FFichierCMT, FCodeDossier, FCodeCabinet,
                                                              FIdContrat, FRepTempQELPaie);
    if (!QFile::exists(fichier)) {
        // A bare name such as "modele.rtf" is looked up in FRepTempQELPaie. A name with a folder
        // is used unchanged, and so is "./modele.rtf": its path is also "." but it contains a
        // slash.
        const QString source = QFileInfo(FFichierCMT).path() == u"."_s && !FFichierCMT.contains(u'/')
                                   ? QDir(FRepTempQELPaie).filePath(FFichierCMT)
                                   : FFichierCMT;
        if (!QFile::copy(source, fichier))
            throw Exception(u"Impossible de copier le modèle %1 dans %2"_s.arg(source, fichier));
        PrivateTemp::RestrictFile(fichier);
    }
    // Registered once even after several edits, and also when the file was already there, so the
    // destructor removes it in both cases.
    if (!FListeDesFichierTemp.contains(fichier))
        FListeDesFichierTemp << fichier;
    if (EditerFichier)
        EditerFichier(fichier);
    if (FGestionDocGed.SauverModeleContrat)
        FGestionDocGed.SauverModeleContrat(FCodeDossier, FModeleContrat, fichier, FIdContrat);
    return fichier;
}

void TFramePrevisualisationContrat::ToolButtonCommentairesClick()
{
    // The path must change before the callback, since SurRafraichirVueEdition reads it back
    // through FichierCmt().
    FFichierCMT = EditerModeleLie();
    if (OnRafraichirVueEdition)
        OnRafraichirVueEdition();
    RafraichirSuppression();
}

void TFramePrevisualisationContrat::ToolButtonSuppressionModeleClick()
{
    // mrNo is the default answer, and anything other than an explicit yes leaves the model in
    // place.
    if (Hooks::Question(u"Confirmez-vous la suppression du modèle de document lié au contrat ?"_s, mtWarning,
                        TMsgDlgButtons{mbYes, mbNo}, mrNo) != mrYes)
        return;
    // The id is read again at click time. An empty or non-numeric id makes toLongLong report
    // failure, so no deletion is requested, yet the view still goes back to the original model.
    const QString id = ObtenirIdModeleLie();
    bool ok = false;
    const qint64 daa = id.toLongLong(&ok);
    if (ok && FGestionDocGed.SupprimerDocumentGed)
        FGestionDocGed.SupprimerDocumentGed(daa, FCodeDossier);
    RafraichirSuppression();
    FFichierCMT = FFichierCMTOrigine;
    if (OnRafraichirVueEdition)
        OnRafraichirVueEdition();
}

TFormPrevisuContrat::TFormPrevisuContrat(QWidget *AOwner, const QString &CodeDossier,
                                         const QString &RepTempQELPaie, const QString &ModeleContrat,
                                         const QString &CodeCabinet, const TGestionDocGed &GestionDocGed)
    : TFormPrevGroupe(AOwner)
    , FGestionDocGed(GestionDocGed)
{
    setObjectName(u"FormPrevisuContrat"_s);
    // Wired before any document is shown; the callback does nothing while FEdition is null.
    Frame()->OnRafraichirVueEdition = [this] { SurRafraichirVueEdition(); };
    Frame()->Initialiser(CodeDossier, RepTempQELPaie, ModeleContrat, CodeCabinet, GestionDocGed);
    setWindowTitle(u"Edition des contrats de travail"_s);
}

void TFormPrevisuContrat::AfficherEdition(int Index)
{
    TFormPrevGroupe::AfficherEdition(Index);
    TGroupeEditionContrat *g = Groupe();
    if (!g || g->Editions().empty())
        return;
    // Keeps the index inside the group: with 3 documents, 5 becomes 2 and -1 becomes 0. The empty
    // group was ruled out above, as clamp needs an upper bound of at least 0.
    const int i = std::clamp(Index, 0, int(g->Editions().size()) - 1);
    // A borrowed pointer: the group owns the document.
    FEdition = g->Editions().at(std::size_t(i)).get();
    const TParamEditionContrat &p = *FEdition->GetParam();
    Frame()->ChargerFrame(p.FFichierCMT, p.FFichierCMTOrigine, p.FIdCtt);
}

void TFormPrevisuContrat::SurRafraichirVueEdition()
{
    if (!FEdition)
        return;
    // The path goes to both the document and its parameters. AfficherEdition reloads the frame
    // from the parameters, so without the second assignment, coming back to this document would
    // bring up the former model.
    FEdition->FichierCMT = Frame()->FichierCmt();
    FEdition->GetParam()->FFichierCMT = Frame()->FichierCmt();
    FEdition->Afficher();
    if (Frame()->SurRafraichirPreview)
        Frame()->SurRafraichirPreview();
}

void TFormPrevisuContrat::AutoriserClassementGED(bool &Autorise)
{
    // Allowed by default; the base class runs afterwards and can still change the answer.
    Autorise = true;
    TFormPrevGroupe::AutoriserClassementGED(Autorise);
}

void TFormPrevisuContrat::ClasserDansGED(const TSelectionEdition &Liste, TChoixUtilImpression, bool,
                                         bool Auto)
{
    // Shared by the whole selection: if three contracts have the same code, the first resolves the
    // node and the other two reuse it, so the user is not asked again. A refusal is not recorded,
    // so the next contract with that code asks anew.
    QMap<QString, QString> noeuds; // filing-plan code -> node
    bool succes = false;
    for (const auto &[texte, edition] : Liste) {
        auto &contrat = static_cast<TEditionContrat &>(*edition);
        const QString code = contrat.PlanClassCode();
        if (noeuds.contains(code)) {
            ClasserDansGedSuite(texte, contrat, noeuds.value(code));
            continue;
        }
        succes = Auto ? ClasserGedAuto(noeuds, contrat) : ClasserGedManuel(noeuds, contrat);
        if (succes)
            ClasserDansGedSuite(texte, contrat, noeuds.value(code));
    }
    if (succes)
        Hooks::MessageOK(u"Les documents ont été classés en GED avec succès."_s, mtInformation);
}

bool TFormPrevisuContrat::ClasserGedAuto(QMap<QString, QString> &Noeuds, TEditionContrat &Edition)
{
    const TParamEditionContrat &p = *Edition.GetParam();
    const QString code = Edition.PlanClassCode();
    // With no supervisor base the node is -1 too, which leads to the same manual choice.
    const qint64 noeud =
        p.FBaseSuperviseur ? RequeteDocuments::NoeudPlanClassement(p.FBaseSuperviseur->Base(), code) : -1;
    // A cabinet whose plan has no node for the function files where the user chooses, as with -1: a
    // document is never filed under no node at all.
    if (noeud == -1)
        return ClasserGedManuel(Noeuds, Edition);
    Noeuds.insert(code, QString::number(noeud));
    return true;
}

bool TFormPrevisuContrat::ClasserGedManuel(QMap<QString, QString> &Noeuds, TEditionContrat &Edition)
{
    const TParamEditionContrat &p = *Edition.GetParam();
    const QString code = Edition.PlanClassCode();
    // The label only serves the message below; without the common base it is empty and the choice
    // goes on.
    const QString libelle =
        p.FBaseCPaie
            ? RequeteDocuments::Lire(p.FBaseCPaie->Base(),
                                     u"SELECT PLANC_LIBELLE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s,
                                     {{u"CODE"_s, code}})
            : QString();
    Hooks::MessageOK(u"Sélection du plan de classement pour : "_s + libelle, mtWarning);
    QString cle;
    QString valeur;
    // No chooser, a cancelled choice and an empty key all count as no node: nothing is inserted
    // and the caller skips the document.
    if (!FGestionDocGed.DemanderPlanDeClassement || !FGestionDocGed.DemanderPlanDeClassement(cle, valeur) ||
        cle.isEmpty())
        return false;
    Noeuds.insert(code, cle);
    return true;
}

void TFormPrevisuContrat::ClasserDansGedSuite(const QString &Texte, TEditionContrat &Edition,
                                              const QString &Noeud)
{
    const TParamEditionContrat &p = *Edition.GetParam();
    // Checked before printing, so no PDF is produced when there is no store to receive it.
    if (!p.FClasseGed)
        throw Exception(u"La GED n'est pas disponible."_s);
    QString nom = Texte + u".pdf"_s;
    // A slash in the label would be read as a subfolder: "A/B" gives "AB.pdf".
    nom.remove(u'/');
    const QString chemin = QDir(PrivateTemp::Folder()).filePath(nom);
    ImprimerPDF(Edition, chemin);
    // Removes the PDF on normal return and when filing throws. The file has to remain until
    // ClasserFichierDansGED has returned.
    const auto supprimer = qScopeGuard([&chemin] { QFile::remove(chemin); });
    // The index string ties the stored file to its contract: id 12 gives
    // "CTTQELPAIE=12;TYPEDOC=CONTRAT;".
    const QString id =
        p.FClasseGed()->ClasserFichierDansGED(p.FCodeDossier, chemin, Noeud, nom, u"PAIE"_s, QString(),
                                              u"CTTQELPAIE=%1;TYPEDOC=CONTRAT;"_s.arg(p.FIdCtt), 0, 0, false);
    // A filing that gave no id stored nothing: it is not announced as a success.
    if (id.isEmpty())
        throw Exception(u"Le document \"%1\" n'a pas été envoyé dans la GED."_s.arg(nom));
}
