/*
 * Prints employment contracts and annexes for a dossier. Brancher adds two entries to the
 * dashboard, one for a single contract and a submenu by kind, and both end in ImprimerContrats
 * with a list of ids. That function finds the models of the whole list, then builds, fills and
 * shows one preview window. ImprimerAnnexes goes through the report engine instead. Both raise an
 * exception when the dossier is not found, and contract documents reach the GED through the shared
 * client of Ged and the callbacks of GestionDocGed.
 */
#include "app/CommandesContrats.h"

#include "app/CommandesEditions.h"
#include "app/SourcesSuperviseur.h"
#include "app/documents/ChoixPlanClassement.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "documents/ClientGed.h"
#include "documents/FormPrevisuContrat.h"
#include "documents/ImpressionAnnexe.h"
#include "documents/ParamDocument.h"
#include "documents/RequeteDocuments.h"
#include "documents/UtilitaireGed.h"
#include "platform/dataset/Field.h"
#include "reports/AppelMoteurEdition.h"
#include "ui/messages/ErreurProgramme.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace CommandesContrats {

namespace {

// Built on the first call rather than at program start, then kept to the end of the process, so
// the address stored in the model context and the reference given to the filing objects stay
// valid.
TClientGedVey &Ged()
{
    static TClientGedVey ged(Vey());
    return ged;
}

// Turns a null dossier into an exception, so callers can dereference the result.
TQELPaieDatabase *BaseDossier(const QString &Code)
{
    TQELPaieDatabase *d = GetServeurQELPaie()->GetDossier(Code);
    if (!d)
        throw Exception(u"Le dossier %1 est introuvable."_s.arg(Code));
    return d;
}

TGestionDocGed GestionDocGed()
{
    TGestionDocGed g;
    // Only the document's DaaId is kept from the component's answer.
    g.RecupererModeleContrat = [](const QString &Code, const QString &Modele, int IdContrat) {
        return Vey().RecupererModeleContrat(Code, Modele, IdContrat).DaaId;
    };
    g.SauverModeleContrat = [](const QString &Code, const QString &Modele, const QString &Fichier,
                               int IdContrat) {
        // The component reports a refused save by returning false; it is raised as an exception so
        // that the preview cannot take it for a success.
        if (!Vey().SauverModeleContrat(Code, Modele, Fichier, IdContrat))
            throw Exception(u"Le modèle du contrat n'a pas été enregistré dans la GED."_s);
    };
    g.SupprimerDocumentGed = [](qint64 DaaId, const QString &Code) {
        Vey().SupprimerDocumentGed(DaaId, Code);
    };
    g.DemanderPlanDeClassement = [](QString &Cle, QString &Valeur) {
        return DemanderPlanDeClassement(Cle, Valeur);
    };
    return g;
}

} // namespace

TFormPrevisuContrat *ImprimerContrats(const QString &CodeDossier, const QList<int> &Contrats,
                                      const QString &FichierPDF, QWidget *Parent)
{
    // An establishment with no contract of the chosen kind also ends here, and the return guards
    // the choix.first() below.
    if (Contrats.isEmpty()) {
        Hooks::MessageOK(u"Aucun document à imprimer"_s, mtWarning);
        return nullptr;
    }
    TServeurQELPaie *serveur = GetServeurQELPaie();
    TContexteModeles modeles;
    modeles.CodeDossier = CodeDossier;
    modeles.BaseDossier = BaseDossier(CodeDossier);
    modeles.BaseSuperviseur = serveur->BaseCSuperviseur();
    modeles.RepEtat = GetConfigSuperviseur()->RepEtat();
    modeles.Ged = &Ged();
    const QString mqt = QDir(modeles.RepEtat).filePath(u"CMT.mqt"_s);
    // Each contract's model first: a contract no model fits stops the print before any window opens.
    struct TModele
    {
        QString Fichier;
        QString Origine;
        QString Identifiant;
    };
    QList<TModele> choix;
    // Adds exactly one model per contract, in the same order, so choix.at(i) belongs to
    // Contrats.at(i) in the second loop.
    for (const int id : Contrats) {
        TModele m;
        m.Fichier = ParamDocument::RecupererDocumentContrat(modeles, m.Identifiant, id, false);
        m.Origine = ParamDocument::RecupererDocumentContrat(modeles, m.Identifiant, id, true);
        choix << m;
    }
    // The window receives one model identifier only, that of the first contract in the list.
    auto *f = new TFormPrevisuContrat(Parent, CodeDossier, PrivateTemp::Folder(), choix.first().Identifiant,
                                      Vey().CodeCabinetEnCours(), GestionDocGed());
    for (int i = 0; i < Contrats.size(); ++i) {
        auto *p =
            new TParamEditionContrat(Contrats.at(i), modeles.BaseDossier, serveur->BaseCPaieQEL(),
                                     serveur->BaseCSuperviseur(), CodeDossier, mqt, choix.at(i).Fichier,
                                     choix.at(i).Origine, Vey().Collab() ? Vey().Collab()->Code() : QString(),
                                     [] { return std::make_unique<TClassementGEDEdition>(Ged()); });
        f->Ajouter(EditionContrats::LibelleContrat(*modeles.BaseDossier, Contrats.at(i)))->Ajouter(p, true);
    }
    // Writes only the first edition of the first group: with contracts 7, 8 and 9, the PDF holds
    // contract 7. This comes after the loop because the groups are empty before it.
    if (!FichierPDF.isEmpty())
        EditionsPDF::ImprimerPDF(*f->Groupes().front()->Editions().front(), FichierPDF);
    // Set after the PDF is written and before the preview opens, so it can only act on the
    // preview.
    f->MasquerFiligranes = true;
    f->Previsualiser(true);
    return f;
}

TFormPrevGroupeCMT *ImprimerAnnexes(const QString &CodeDossier, const QString &Periode,
                                    const QStringList &Fichiers, bool Progression, const QString &FichierPDF)
{
    CommandesEditions::Installer();
    // Repeats the check of BaseDossier because the report engine needs the TQELPaieDossier type,
    // which that function does not return.
    TQELPaieDossier *dossier = GetServeurQELPaie()->GetDossier(CodeDossier);
    if (!dossier)
        throw Exception(u"Le dossier %1 est introuvable."_s.arg(CodeDossier));
    TFormPrevGroupeCMT *f = TAppelMoteurEdition::AppelerEditionAnnexe(
        *dossier, GetServeurQELPaie()->BaseCPaieQEL()->Base(), Periode, Fichiers, 0,
        QDir(GetConfigSuperviseur()->RepEtat()).filePath(u"CMT.mqt"_s), Progression);
    // The engine may give null or a window without groups, so both are tested before the first
    // edition is taken.
    if (f && !FichierPDF.isEmpty() && f->NbGroupes() > 0)
        EditionsPDF::ImprimerPDF(*f->EditionsGroupe(0).front(), FichierPDF);
    return f;
}

void Brancher(TFrameSuperviseurDossier &Vue)
{
    QPointer<TFrameSuperviseurDossier> vue(&Vue);
    auto *contrat = new QAction(u"Contrats de travail"_s, &Vue);
    contrat->setObjectName(u"MenuItemContratDeTravailSal"_s);
    QObject::connect(contrat, &QAction::triggered, &Vue, [vue] {
        if (vue)
            ErreurProgramme::Proteger(vue, [&] {
                ImprimerContrats(vue->CodeDossier(), {int(vue->IdsLigneCourante().CttId)}, QString(),
                                 nullptr);
            });
    });
    auto *groupe = new QMenu(u"Contrats de travail"_s, &Vue);
    // The position in Genres is also the kind number passed to ContratsEtablissement, so the menu
    // order and the query must keep the same numbering.
    for (int g = 0; g < EditionContrats::Genres().size(); ++g) {
        QAction *a = groupe->addAction(EditionContrats::Genres().at(g));
        QObject::connect(a, &QAction::triggered, &Vue, [vue, g] {
            if (vue)
                ErreurProgramme::Proteger(vue, [&] {
                    // The dossier code and the establishment are read at the click, not when the
                    // menu is built, so the print follows the current row.
                    const QString code = vue->CodeDossier();
                    ImprimerContrats(code, EditionContrats::ContratsEtablissement(
                                               BaseDossier(code)->Base(), g, vue->IdsLigneCourante().EtaId));
                });
        });
    }
    QAction *entreeGroupe = groupe->menuAction();
    entreeGroupe->setObjectName(u"MenuItemContratTravailGroup"_s);
    // At most one entry shows for a row. With EtaId 12 and CttId 7 it is the single contract; with
    // EtaId 12 and CttId 0 it is the group; with both at 0, neither.
    Vue.AjouterEntreesSalarie({contrat, entreeGroupe}, [vue, contrat, entreeGroupe](int) {
        const auto ids = vue ? vue->IdsLigneCourante() : TFrameSuperviseurDossier::TIdsLigne{};
        contrat->setVisible(ids.CttId > 0);
        entreeGroupe->setVisible(ids.CttId == 0 && ids.EtaId != 0);
    });
}

} // namespace CommandesContrats
