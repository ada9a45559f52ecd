// What the journey's files share: the watch that answers the dialogs, the clicks and the waits on the
// windows, the payroll base's figures, the frame of a step, and the checks one road's file calls in
// another's (each described where it is defined). The steps' order is Parcours.cpp's.
#pragma once

#include "core/QELPaieDatabase.h"

#include <QApplication>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QAction;
class QLineEdit;
class QMenu;
class QTableView;
class TFenetreSuperviseur;
class TFormDetailDsn;
class TFrameSuperviseurDossier;
class TGrilleDsn;
class TGrilleSalaries;

namespace Parcours {

void Journal(const QString &Texte);

// ---------------------------------------------------------------------------------------------------
// The dialogs (ParcoursCommun.cpp): a timer looks at the active modal window, as a user looks at the
// screen, and answers it.

struct TDialogue
{
    QString Titre;
    QString Texte;
    int Reponse = 0; // the result of the button the journey clicked on a message box
};

// What showed since the step began.
QList<TDialogue> &Dialogues();

// A modal window of a class handled by the step that opens it (the declaration window): the handler
// acts on it, then closes it.
struct TTraitant
{
    const char *Classe;
    std::function<void(QWidget *)> Action;
};
QList<TTraitant> &Traitants();

void Cliquer(QAbstractButton *Bouton);
QStringList &ReponsesParDefaut();
QStringList &ReponsesNon();
void SurveillerDialogues();
QStringList Erreurs();
bool Explique(qsizetype Vus);

// ---------------------------------------------------------------------------------------------------
// The windows (ParcoursCommun.cpp).

void Attendre();
TFenetreSuperviseur &Fenetre(QWidget *F);
TFrameSuperviseurDossier &TableauBord(TFenetreSuperviseur &F, const QString &Code);
void Accueil(TFenetreSuperviseur &F);
void Rafraichir(TFenetreSuperviseur &F);
QMenu *MenuContextuel(QTableView &Grille, int Ligne);
QString Libelle(const QAction *Action);
QAction *Entree(QMenu &Menu, const QString &Texte);
QAction *EntreeMenu(QMenu &Menu, const QString &Texte);
void CliquerEntree(QMenu &Menu, QAction *Action);
QAction *EntreeMenuDsn(TGrilleDsn &Grille, const QString &Colonne, qint64 Id, const QString &Texte,
                       QMenu *&Menu);
int LigneContrat(TGrilleSalaries &Grille, qint64 Ctt);
void Taper(QLineEdit &Chemin, const QString &Texte, QStringList &Fautes);
QString TextePdf(const QString &Fichier, bool Disposition = false);

// The visible windows of that class closed, as the user closes them before going on.
template<class TFenetre>
void FermerFenetres()
{
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (dynamic_cast<TFenetre *>(fenetre) && fenetre->isVisible())
            fenetre->close();
    Attendre();
}

// ---------------------------------------------------------------------------------------------------
// The payroll base's figures (ParcoursCommun.cpp).

TQELPaieDatabase &Base(const QString &Code);
int Compter(const QString &Code, const QString &Sql, const TValeursSQL &Valeurs);
QPair<int, QString> EtatSuivi(const QString &Code, const QString &Periode, qint64 Ctt);

// The month's tracking rows (outside regularisations): contract, payslip state, validation date, the
// contract's state.
struct TSuiviMois
{
    qint64 Ctt = 0, Etab = 0;
    int EtatBulletin = 0, EtatContrat = 0;
    QString Validation, Commentaire;
};
QList<TSuiviMois> SuivisMois(const QString &Code, const QString &Periode);

// The establishments of the dossiers that have several, as each step found them.
QMap<QString, QStringList> &EtablissementsVus();
QStringList EcartsEtablissements();

// ---------------------------------------------------------------------------------------------------
// A step (ParcoursCommun.cpp): its faults collected, the establishments compared after it.

void Conclure(const QString &Etape, QStringList Fautes);
void Etape(const QString &Nom, std::function<void(TFenetreSuperviseur &, QStringList &Fautes)> Action);

// ---------------------------------------------------------------------------------------------------
// Sign-in and views (ParcoursVues.cpp): the first screen, each dossier's months, the session's end.

QStringList EcartsPremierEcran(TFenetreSuperviseur &F);
void PremierEcran(TFenetreSuperviseur &F, QStringList &Fautes, bool ToucheF5);
void EtapeDossiers(QWidget *W);
void EtapeFinDeSession(TFenetreSuperviseur &F, QStringList &Fautes);
void EtapeQuitter(TFenetreSuperviseur &F, QStringList &Fautes);

// ---------------------------------------------------------------------------------------------------
// The payslips' validation and output (ParcoursValidation.cpp).

void ToucheContrat(TFenetreSuperviseur &F, TGrilleSalaries &Grille, int Ligne, Qt::Key Touche);
void ValiderMois(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, bool MoisSuivant,
                 QStringList &Fautes);
void RevaliderApresAcceptation(TFrameSuperviseurDossier &Vue, QStringList &Fautes);
void VerifierGed(const QString &Code, const QString &Periode, QStringList &Fautes);
void VerifierRetiresGed(const QString &Code, const QString &Periode, qint64 Ctt, const QString &Qui,
                        QStringList &Fautes);
void VerifierFichiersGed(const QString &Code, QStringList &Fautes);
void VerifierBulletinsNommes(const QString &Code, const QString &Periode, QStringList &Fautes);
void EtapeSortieBulletin(TFenetreSuperviseur &F, QStringList &Fautes);

// ---------------------------------------------------------------------------------------------------
// The month's close (ParcoursCloture.cpp).

bool PasseProduction(const QString &Code, QStringList &Fautes);
void EtapeCloturePeriode(TFenetreSuperviseur &F, QStringList &Fautes);
void EtapeMoisApresCloture(TFenetreSuperviseur &F, QStringList &Fautes);
void EtapeClotureEtablissements(TFenetreSuperviseur &F, QStringList &Fautes);

// ---------------------------------------------------------------------------------------------------
// The accounting (ParcoursComptabilite.cpp): the month shown posted from "Transfert comptable..." (a dossier
// posted before gets the split per employee first) and the entries checked against the payroll base.

void PosterMoisCompta(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, const QString &Periode,
                      QStringList &Fautes);

// ---------------------------------------------------------------------------------------------------
// The declarations (ParcoursDsn.cpp).

QStringList EcartsNetDsn(const QString &Code, const QString &Periode, TFormDetailDsn &Fenetre);
QStringList EcartsSyntheseDsn(const QString &Code, TFormDetailDsn &Fenetre);
void AccepterDeclarations(TFrameSuperviseurDossier &Vue, const QString &Qui, QStringList &Fautes);
void GenererDeclarations(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, QStringList &Fautes);
void VerifierCotisationsDsn(const QString &Code, const QString &Periode, QStringList &Fautes);
int DeclarationsRemplacement(const QString &Code, const QString &Periode);
QMap<qint64, int> EtatsDeclarations(const QString &Code, const QString &Periode);
QString TexteEtats(const QMap<qint64, int> &Etats);
void EtapeDeclarationCorrigee(TFenetreSuperviseur &F, QStringList &Fautes);

// ---------------------------------------------------------------------------------------------------
// The reports (ParcoursEditions.cpp): "Éditions", "Exportation" and their figures.

// A report the engine showed: its title and text, as the preview received them.
struct TEditionVue
{
    QString Titre;
    QString Texte;
};
QList<TEditionVue> &EditionsVues();

QString TexteMontant(double Valeur);
QString SansMilliers(QString Texte);
void VerifierRemunerationAnnuelle(TFenetreSuperviseur &F, const QString &Code, QStringList &Fautes);
void EtapeEditionsExportation(TFenetreSuperviseur &F, QStringList &Fautes);
void EtapeEditionsEtablissements(TFenetreSuperviseur &F, QStringList &Fautes);

// ---------------------------------------------------------------------------------------------------
// Backup and restore (ParcoursSauvegarde.cpp).

void SauvegarderRestaurer(TFenetreSuperviseur &F, const QString &Code, QStringList &Fautes);
// An archive of the dossier taken before its month's declarations are generated, and the declarations'
// folder then; restored by the step restauration-avant-generation.
void SauvegarderAvantGeneration(TFrameSuperviseurDossier &Vue, QStringList &Fautes);
void EtapeRestaurationAvantGeneration(TFenetreSuperviseur &F, QStringList &Fautes);
void RestaurerArchiveAvantDevalidation(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue,
                                       QStringList &Fautes);

} // namespace Parcours
