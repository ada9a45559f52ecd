// Backup and restore: a dossier backed up and restored over itself with the archive's path typed key by
// key (sauvegarde), an archive restored over a payslip taken back since, and an archive taken before the
// month's declarations were generated restored at the end (restauration-avant-generation).
#include "tools/visite/ParcoursInterne.h"

#include "app/FenetreSuperviseur.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/GrilleSalaries.h"
#include "core/ConfigSuperviseur.h"
#include "dal/QELQuery.h"
#include "paytools/ihm/FormSauvegarde.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace Parcours {

namespace {

// What a restore must give back: the establishments' codes and the payroll figures.
QString Empreinte(const QString &Code)
{
    const auto q = Base(Code).CreerQuery(
        u"SELECT (SELECT GROUP_CONCAT(ETAB_MATRICULE ORDER BY ETAB_ID) FROM ETABLISSEMENT), (SELECT COUNT(*) "
        "FROM BULLETIN), (SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE COALESCE("
        "DSB_DATE_BUL_VALIDATION, '') <> ''), (SELECT COALESCE(SUM(LB_R_MT_5), 0) FROM LIGNE_BULLETIN WHERE "
        "RUB_ID = 9950), (SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN)"_s,
        {});
    return u"établissements %1, %2 bulletins, %3 validés, net %4, %5 suivis DSN"_s.arg(
        q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString(),
        q->Fields(3)->AsString(), q->Fields(4)->AsString());
}

// The menu's entry run, its window (of class TFenetre) given the archive's path typed into its field as a
// user types it, then confirmed; false when the menu lacks the entry.
template<class TFenetre>
bool LancerAvecChemin(QMenu &Menu, const QString &Libelle, const char *Classe, const QString &Archive,
                      QStringList &Fautes)
{
    QAction *entree = EntreeMenu(Menu, Libelle);
    if (!entree) {
        Fautes << u"pas d'entrée « %1 »"_s.arg(Libelle);
        return false;
    }
    Traitants() << TTraitant{Classe, [&](QWidget *W) {
                                 auto &fenetre = *static_cast<TFenetre *>(W);
                                 Taper(*fenetre.EditChemin(), Archive, Fautes);
                                 fenetre.Valider();
                             }};
    entree->trigger();
    Attendre();
    return true;
}

// The dossier backed up from the "Sauvegarde dossier..." window; false when no archive was written.
bool Sauvegarder(TFrameSuperviseurDossier &Vue, const QString &Archive, QStringList &Fautes)
{
    QFile::remove(Archive);
    if (!LancerAvecChemin<TFormSauvegarde>(*Vue.MenuExportation(), u"Sauvegarde dossier..."_s,
                                           "TFormSauvegarde", Archive, Fautes))
        return false;
    if (!QFileInfo(Archive).isFile()) {
        Fautes << u"la sauvegarde n'a pas écrit %1"_s.arg(Archive);
        return false;
    }
    return true;
}

// The archive restored over the dossier from "Restauration dossier"; the texts of the windows the
// restore showed, in their order (empty when the entry is missing).
QStringList Restaurer(TFrameSuperviseurDossier &Vue, const QString &Archive, QStringList &Fautes)
{
    const qsizetype vus = Dialogues().size();
    if (!LancerAvecChemin<TFormRestaure>(*Vue.MenuImportation(), u"Restauration dossier"_s, "TFormRestaure",
                                         Archive, Fautes))
        return {};
    QStringList textes;
    for (qsizetype i = vus; i < Dialogues().size(); ++i)
        textes << Dialogues().at(i).Texte.simplified();
    if (textes.isEmpty() || !textes.last().startsWith(u"Restauration du dossier effectuée"_s))
        Fautes << u"la restauration n'a pas dit qu'elle était faite : "_s + textes.join(u" / "_s);
    else if (textes.size() < 2)
        Fautes << u"la restauration a remplacé le dossier ouvert sans le demander"_s;
    return textes;
}

// The files of the folder where the production generates the declarations, as the program's
// configuration names it.
QStringList FichiersDsn()
{
    const QString dossier = GetConfigSuperviseur()->RepDsn();
    return dossier.isEmpty() ? QStringList() : QDir(dossier).entryList(QDir::Files, QDir::Name);
}

// The archive taken before the month's declarations were generated, and the declarations' folder then.
struct TAvantGeneration
{
    QString Code, Archive;
    QStringList Fichiers;
};

TAvantGeneration &AvantGeneration()
{
    static TAvantGeneration avant;
    return avant;
}

} // namespace

// The dossier backed up then restored over itself: the restore asks before it replaces the dossier,
// and gives back its establishments' codes and its figures.
void SauvegarderRestaurer(TFenetreSuperviseur &F, const QString &Code, QStringList &Fautes)
{
    TFrameSuperviseurDossier &vue = TableauBord(F, Code);
    const QString dossier = qEnvironmentVariable("QEL_PARCOURS_SAUVEGARDE");
    if (dossier.isEmpty())
        return;
    const QString archive = QDir(dossier).filePath(Code + u".aps"_s);
    const QString avant = Empreinte(Code);
    if (!Sauvegarder(vue, archive, Fautes))
        return;
    const QStringList fichiers = FichiersDsn();
    Restaurer(vue, archive, Fautes);
    const QString apres = Empreinte(Code);
    if (apres != avant)
        Fautes << u"la restauration a rendu %1 au lieu de %2"_s.arg(apres, avant);
    // Every declaration generated is in the archive: none of the generated files goes.
    if (const QStringList restes = FichiersDsn(); restes != fichiers)
        Fautes << u"la restauration sur lui-même a changé les fichiers DSN générés : %1 au lieu de %2"_s.arg(
            restes.join(u", "_s), fichiers.join(u", "_s));
}

void SauvegarderAvantGeneration(TFrameSuperviseurDossier &Vue, QStringList &Fautes)
{
    const QString dossier = qEnvironmentVariable("QEL_PARCOURS_SAUVEGARDE");
    if (dossier.isEmpty())
        return;
    if (GetConfigSuperviseur()->RepDsn().isEmpty()) {
        Fautes << u"la configuration ne nomme pas le dossier où les DSN sont générées (REPDSN)"_s;
        return;
    }
    const QString archive = QDir(dossier).filePath(Vue.CodeDossier() + u"-avant-generation.aps"_s);
    if (Sauvegarder(Vue, archive, Fautes))
        AvantGeneration() = {Vue.CodeDossier(), archive, FichiersDsn()};
}

// The archive SauvegarderAvantGeneration took restored: the files of the dossier's declarations generated
// since are taken out of the folder (the restored base holds those declarations as not generated), every
// other file stays (the dossier's earlier declarations, the other dossiers', the copies kept aside).
void EtapeRestaurationAvantGeneration(TFenetreSuperviseur &F, QStringList &Fautes)
{
    const TAvantGeneration avant = AvantGeneration();
    if (qEnvironmentVariable("QEL_PARCOURS_SAUVEGARDE").isEmpty())
        return;
    if (avant.Archive.isEmpty()) {
        Fautes << u"aucune archive prise avant la génération des déclarations du mois après la clôture"_s;
        return;
    }
    TFrameSuperviseurDossier &vue = TableauBord(F, avant.Code);
    const QRegularExpression genere(
        u"^DSN_%1_\\d+_\\d{6}\\.dsn$"_s.arg(QRegularExpression::escape(avant.Code)));
    const QStringList presents = FichiersDsn();
    QStringList partants, restants;
    for (const QString &f : presents)
        (genere.match(f).hasMatch() && !avant.Fichiers.contains(f) ? partants : restants) << f;
    if (partants.isEmpty()) {
        Fautes << avant.Code + u" : aucune déclaration générée depuis l'archive prise avant la génération"_s;
        return;
    }
    Restaurer(vue, avant.Archive, Fautes);
    const QStringList apres = FichiersDsn();
    for (const QString &f : std::as_const(partants))
        if (apres.contains(f))
            Fautes << avant.Code +
                          u" : le fichier %1, généré après l'archive, reste après sa restauration"_s.arg(f);
    for (const QString &f : std::as_const(restants))
        if (!apres.contains(f))
            Fautes << avant.Code + u" : le fichier %1 a disparu à la restauration"_s.arg(f);
    Journal(u"%1 : restauration d'avant la génération, %2 fichier(s) DSN généré(s) depuis l'archive (%3), "
            "%4 autre(s)"_s.arg(avant.Code)
                .arg(partants.size())
                .arg(partants.join(u", "_s))
                .arg(restants.size()));
}

void RestaurerArchiveAvantValidation(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, qint64 Ctt,
                                     QStringList &Fautes);

// An archive of the dossier taken while the month's last payslip is validated, the payslip taken back
// (Alt+D takes its documents out of the store), then the archive restored: the base validates the
// payslip again while the store lost its documents, which the restore files back. It must say it is
// done and name no payslip left without its document; the store then holds every validated payslip's
// documents, rows and files.
void RestaurerArchiveAvantDevalidation(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue,
                                       QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(code, periode);
    const QString dossier = qEnvironmentVariable("QEL_PARCOURS_SAUVEGARDE");
    const QList<TSuiviMois> suivis = SuivisMois(code, periode);
    if (dossier.isEmpty() || suivis.isEmpty())
        return;
    const qint64 ctt = suivis.last().Ctt;
    const QString contrat = u"%1, contrat %2"_s.arg(qui).arg(ctt);
    if (EtatSuivi(code, periode, ctt).second.isEmpty()) {
        Fautes << contrat + u" : bulletin non validé avant la sauvegarde"_s;
        return;
    }
    const QString archive = QDir(dossier).filePath(code + u"-avant-devalidation.aps"_s);
    if (!Sauvegarder(Vue, archive, Fautes))
        return;
    TGrilleSalaries &g = *Vue.GrilleSalaries();
    ToucheContrat(F, g, LigneContrat(g, ctt), Qt::Key_D);
    if (!EtatSuivi(code, periode, ctt).second.isEmpty()) {
        Fautes << contrat + u" : Alt+D n'a pas dévalidé le bulletin avant la restauration"_s;
        return;
    }
    // What the restore has to file again.
    VerifierRetiresGed(code, periode, ctt, contrat, Fautes);
    const QStringList textes = Restaurer(Vue, archive, Fautes);
    if (!textes.isEmpty() && textes.last() != u"Restauration du dossier effectuée !"_s)
        Fautes << qui + u" : la restauration finit par « %1 »"_s.arg(textes.last());
    if (EtatSuivi(code, periode, ctt).second.isEmpty())
        Fautes << contrat + u" : le bulletin validé de l'archive ne l'est plus après la restauration"_s;
    VerifierGed(code, periode, Fautes);
    VerifierFichiersGed(code, Fautes);
    RestaurerArchiveAvantValidation(F, Vue, ctt, Fautes);
}

// The payslip taken back (Alt+D), an archive taken then, the payslip validated again (Alt+V files its
// documents and the establishment's summary), then the archive restored: the base holds the payslip
// calculated, and the restore takes the documents of the validation it took away out of the store.
// Validated once more, the month holds one document of each kind per payslip and one summary per
// establishment.
void RestaurerArchiveAvantValidation(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, qint64 Ctt,
                                     QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(code, periode);
    const QString contrat = u"%1, contrat %2"_s.arg(qui).arg(Ctt);
    TGrilleSalaries &g = *Vue.GrilleSalaries();
    // The month's declaration is accepted: the validations keep it (Enter answers No).
    ReponsesParDefaut() << u"La DSN mensuelle étant acceptée"_s;
    const auto oubli = qScopeGuard([] { ReponsesParDefaut().clear(); });
    const auto toucher = [&](Qt::Key Touche, bool Valide, const QString &Faute) {
        ToucheContrat(F, g, LigneContrat(g, Ctt), Touche);
        if (EtatSuivi(code, periode, Ctt).second.isEmpty() == Valide) {
            Fautes << contrat + Faute;
            return false;
        }
        return true;
    };
    if (!toucher(Qt::Key_D, false, u" : Alt+D n'a pas dévalidé le bulletin avant la sauvegarde"_s))
        return;
    const QString archive =
        QDir(qEnvironmentVariable("QEL_PARCOURS_SAUVEGARDE")).filePath(code + u"-avant-validation.aps"_s);
    if (!Sauvegarder(Vue, archive, Fautes) ||
        !toucher(Qt::Key_V, true, u" : Alt+V n'a pas validé le bulletin après la sauvegarde"_s))
        return;
    const QStringList textes = Restaurer(Vue, archive, Fautes);
    if (!textes.isEmpty() && textes.last() != u"Restauration du dossier effectuée !"_s)
        Fautes << qui + u" : la restauration avant validation finit par « %1 »"_s.arg(textes.last());
    if (!EtatSuivi(code, periode, Ctt).second.isEmpty())
        Fautes << contrat +
                      u" : le bulletin est validé après la restauration d'une archive où il ne l'était pas"_s;
    // Nothing left in the store of the validation the restore took away.
    VerifierRetiresGed(code, periode, Ctt, contrat + u" après la restauration"_s, Fautes);
    if (!toucher(Qt::Key_V, true, u" : Alt+V n'a pas validé le bulletin après la restauration"_s))
        return;
    VerifierGed(code, periode, Fautes);
    VerifierFichiersGed(code, Fautes);
}

} // namespace Parcours
