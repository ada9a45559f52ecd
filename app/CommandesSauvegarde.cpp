/*
 * Supplies the backup, restore and payroll extraction dialogs with what they need from the
 * program, and adds their commands to the dashboard and the main window. The dialogs receive
 * structures of callbacks: ServicesSauvegarde builds the common set, and ServicesRestauration adds
 * the one that shows the restored dossier. ReprendreRestauration uses the same environment without
 * a dialog to complete a restore that was left pending.
 */
#include "app/CommandesSauvegarde.h"

#include "app/CommandesBulletins.h"
#include "app/SourcesSuperviseur.h"
#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "base/QELVersionFichier.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "documents/EditionBulletins.h"
#include "documents/GestionBulletins.h"
#include "paytools/ihm/FormExtractionDonneesPaie.h"
#include "paytools/ihm/FormSauvegarde.h"
#include "ui/messages/ErreurProgramme.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using ErreurProgramme::Proteger;

namespace {

// The filing plan's node for backups: its id and path; empty without one.
QPair<QString, QString> NoeudSauvegarde()
{
    const auto q = GetServeurQELPaie()->BaseCSuperviseur()->CreerQuery(
        u"SELECT ARBOGED_ID, ARBOGED_CH FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s,
        {{u"CODE"_s, u"PSVG"_s}});
    // An empty pair tells ClasserDansGed that it has to ask the user for a node.
    if (q->IsEmpty())
        return {};
    return {q->FieldByName(u"ARBOGED_ID"_s)->AsString(), q->FieldByName(u"ARBOGED_CH"_s)->AsString()};
}

// The FTP sender of the suite, beside the program; it has taken the archive when it ends.
void EnvoyerFtp(const QString &CodeDossier, const QString &Archive)
{
    // The sender is looked for in the configured program folder, not on the system path.
    const QString programme = QDir(GetConfigSuperviseur()->RepExe()).filePath(u"QELEnvoiFTP.exe"_s);
    QProcess envoi;
    envoi.start(programme, {u"/APPLI=QELPAIE"_s, u"/RSCAB="_s + Vey().CodeCabinetEnCours(),
                            u"/RSDOS="_s + CodeDossier, u"/FICHIER="_s + Archive});
    if (!envoi.waitForStarted(30000))
        throw Exception(u"L'envoi à l'assistance n'a pas pu démarrer : %1 introuvable."_s.arg(programme));
    // No time limit, since the length of a transfer depends on the archive; the calling thread
    // waits here until the sender ends.
    envoi.waitForFinished(-1);
    // A crash and a non-zero exit code both count as failure, and the sender's error output
    // becomes the end of the message.
    if (envoi.exitStatus() != QProcess::NormalExit || envoi.exitCode() != 0)
        throw Exception(u"L'envoi à l'assistance a échoué : %1"_s.arg(
            QString::fromLocal8Bit(envoi.readAllStandardError()).trimmed()));
}

// The restore's dialog with the program's views following the dossier it restores.
TServicesSauvegarde ServicesRestauration(TFormSuperviseurCabinet *Fenetre)
{
    // Starts from the common services and adds the follow-up. Without a main window the callback
    // does nothing, and the dashboard's command refreshes its own view instead.
    TServicesSauvegarde s = CommandesSauvegarde::ServicesSauvegarde();
    s.Restaure = [Fenetre](const QString &CodeDossier) {
        if (Fenetre)
            Fenetre->MontrerDossierRemplace(CodeDossier, int(AdresseIdDossier(CodeDossier)));
    };
    return s;
}

QList<TFormRestaure::TDossier> DossiersAutorises()
{
    QList<TFormRestaure::TDossier> dossiers;
    for (const auto &d : Vey().GetDossiersAutorises())
        dossiers.append({d.Code, d.AdrId});
    return dossiers;
}

} // namespace

namespace CommandesSauvegarde {

// The members are functions, so the account, server and folders are read when a dialog asks for
// them, not when the structure is built.
TServicesSauvegarde ServicesSauvegarde()
{
    TServicesSauvegarde s;
    s.Environnement = [] {
        TServeurQELPaie *serveur = GetServeurQELPaie();
        TVeyClientSuperviseur &vey = Vey();
        TEnvironnementSauvegarde env;
        env.Utilisateur = vey.CompteQelSys().Login;
        env.MotDePasse = vey.CompteQelSys().Password;
        // The dossier server as the program reaches it.
        const TQELBddConnexion dossiers = serveur->ConnexionServeurDossiers();
        // Port 0 stands for the default one: host "serveur" with port 0 gives "serveur:3306", and
        // with port 3307 "serveur:3307".
        env.Serveur = dossiers.Hote + u':' + QString::number(dossiers.Port == 0 ? 3306 : dossiers.Port);
        env.Superviseur = serveur->BaseCSuperviseur();
        env.Commune = serveur->BaseCPaieQEL();
        env.BasePaie = [serveur](const QString &Code) -> TQELPaieDatabase * {
            return serveur->GetDossier(Code);
        };
        // A failure to open this base becomes null instead of an exception, so the receiver has to
        // test the pointer. BasePaie lets its exceptions through.
        env.BaseDsn = [serveur](const QString &Code) -> TQELPaieDatabase * {
            try {
                return serveur->GetDossierDsn(Code);
            } catch (const std::exception &) {
                return nullptr;
            }
        };
        // The component is built with the program: they share its version.
        env.VersionComposant = QELVersionFichier::ObtenirChaine(qelfvfMajMinSsVerConstr);
        env.ReclasserDocuments = [](const QString &Code, const QString &AdresseId) {
            return TGestionBulletin::ReclasserDocumentsManquants(CommandesBulletins::Contexte(Code),
                                                                 AdresseId.toInt());
        };
        // Where the production writes the declarations it generates: the restore takes away the files
        // of declarations the restored base does not hold as generated.
        env.RepertoireDsn = GetConfigSuperviseur()->RepDsn();
        // As the dashboard's title names it.
        env.NomDossier = [](const QString &Code) {
            for (const auto &d : Vey().GetDossiersAutorises())
                if (d.Code == Code)
                    return QStringList{d.LibTitre.trimmed(), d.Nom.trimmed()}
                        .filter(QRegularExpression(u"\\S"_s))
                        .join(u' ');
            return QString();
        };
        return env;
    };
    s.CheminGedSauvegarde = [] { return NoeudSauvegarde().second; };
    s.DemanderNoeud = [](QString &Id, QString &Chemin) { return Vey().DemanderPlanDeClassement(Id, Chemin); };
    s.ClasserDansGed = [](const QString &CodeDossier, const QString &Archive, const QString &Periode,
                          const QString &Noeud) {
        // The node is chosen in three steps: the one passed in, then the filing plan's backup
        // node, then the user's choice. If the user gives none, the archive is left unfiled and no
        // error is raised.
        QString noeud = Noeud;
        if (noeud.isEmpty()) {
            noeud = NoeudSauvegarde().first;
            QString chemin;
            if (noeud.isEmpty() && !Vey().DemanderPlanDeClassement(noeud, chemin))
                return;
        }
        // Text that is not a number converts to 0, so it is turned away here together with zero
        // and negative ids.
        if (noeud.toLongLong() <= 0)
            return;
        // The document is named after the archive without its folder: "C:/svg/a.zip" is filed as
        // "a.zip".
        Vey().FichierDansGED(CodeDossier, Archive, noeud, QFileInfo(Archive).fileName(), u"PAIE"_s, Periode,
                             {});
    };
    s.EnvoyerFtp = EnvoyerFtp;
    return s;
}

TServicesExtraction ServicesExtraction()
{
    TServicesExtraction s;
    TQELPaieDatabase *commune = GetServeurQELPaie()->BaseCPaieQEL();
    s.BaseCommune = commune->Base();
    s.SchemaCommun = commune->Schema();
    return s;
}

// Standard exceptions are logged and not passed on, so a failed resumption does not stop the
// caller.
void ReprendreRestauration(const QString &CodeDossier)
{
    try {
        // The dossier's address as the client component gives it: the progress rows owed go there.
        const QString adresse = QString::number(AdresseIdDossier(CodeDossier));
        TRestaure restaure(ServicesSauvegarde().Environnement());
        // The missing documents are known after this call, hence the test that follows it. They
        // lead to a warning, not to a failure of the restore.
        restaure.ReprendreRestauration(CodeDossier, adresse);
        // The restore completed here could not give every validated payslip its document back.
        if (!restaure.DocumentsManquants().isEmpty())
            Hooks::MessageOK(
                u"Restauration du dossier %1 : ces bulletins validés n'ont pas leur document dans "
                "la GED :\r\n"_s.arg(CodeDossier) +
                    restaure.DocumentsManquants().join(u"\r\n"_s),
                mtWarning);
    } catch (const std::exception &e) {
        QELLog::Signaler(u"Reprise de la restauration du dossier %1 impossible : %2"_s.arg(
            CodeDossier, QString::fromUtf8(e.what())));
    }
}

void Brancher(TFrameSuperviseurDossier &Vue)
{
    TFrameSuperviseurDossier *vue = &Vue;
    QAction *sauvegarde = Vue.MenuExportation()->addAction(u"Sauvegarde dossier..."_s);
    sauvegarde->setObjectName(u"SauvegardeDossier"_s);
    QObject::connect(sauvegarde, &QAction::triggered, vue, [vue] {
        Proteger(vue, [vue] {
            TFormSauvegarde::AfficherFeuille(ServicesSauvegarde(), vue->CodeDossier(), vue->PeriodeAffichee(),
                                             QString::number(vue->AdresseId()), vue);
        });
    });
    QAction *extraction = Vue.MenuExportation()->addAction(u"Extraction des données de paie..."_s);
    extraction->setObjectName(u"ExtractionDonneesPaie"_s);
    QObject::connect(extraction, &QAction::triggered, vue, [vue] {
        Proteger(vue, [vue] {
            TFormExtractionDonneesPaie::AfficherFeuille(*GetServeurQELPaie()->GetDossier(vue->CodeDossier()),
                                                        vue->PeriodeAffichee(), ServicesExtraction(), vue);
        });
    });
    QAction *restauration = Vue.MenuImportation()->addAction(u"Restauration dossier"_s);
    restauration->setObjectName(u"RestaurationDossier"_s);
    QObject::connect(restauration, &QAction::triggered, vue, [vue] {
        Proteger(vue, [vue] {
            auto *fenetre = qobject_cast<TFormSuperviseurCabinet *>(vue->window());
            // The refresh is done here when the restore returns 1 and the dashboard is not inside
            // the main window; otherwise the Restaure callback has that task. The period is reset
            // first so that the refresh reads the current one.
            if (TFormRestaure::AfficherFeuille(ServicesRestauration(fenetre), DossiersAutorises(),
                                               QString::number(vue->AdresseId()), vue) == 1 &&
                !fenetre) {
                vue->RevenirPeriodeEnCours();
                vue->Rafraichir();
            }
        });
    });
}

void Brancher(TFormSuperviseurCabinet &Fenetre)
{
    TFormSuperviseurCabinet *f = &Fenetre;
    // The handler already in place is kept and receives the other commands; replacing it outright
    // would cut off the modules connected before this one.
    const auto precedent = Fenetre.SurCommandeMenu;
    Fenetre.SurCommandeMenu = [f, precedent](const QString &Commande) {
        if (Commande == u"Restauration dossier"_s)
            Proteger(f, [f] {
                // The main window passes no dossier address, whereas the dashboard's command
                // passes its own.
                TFormRestaure::AfficherFeuille(ServicesRestauration(f), DossiersAutorises(), {}, f);
            });
        else if (precedent)
            precedent(Commande);
    };
}

} // namespace CommandesSauvegarde
