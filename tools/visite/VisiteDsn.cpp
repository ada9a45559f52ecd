/*
 * Replaces the way the module shows a declaration, then drives the window left open.
 * DefinirFenetreDsnVisite has to be installed before the opening command runs. No pointer to the
 * window is kept: the later functions find it again through FenetresOuvertes, by visibility and
 * object name. A window that shows the wrong thing throws, while a tab or node that is absent is
 * only logged.
 */
#include "tools/visite/VisiteDsn.h"

#include "app/dsn/GestionDsnCom.h"
#include "base/Exception.h"
#include "base/QELLog.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cadres/FrameContrat.h"
#include "dsn/cadres/FrameSalarie.h"
#include "dsn/declaration/FormDetailDsn.h"
#include "model/entities/DsnControle.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;

namespace {

QList<TFormDetailDsn *> FenetresOuvertes()
{
    QList<TFormDetailDsn *> fenetres;
    // A window closed with WA_DeleteOnClose is deleted later by the event loop and can still be
    // listed here, hence the visibility test.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormDetailDsn *>(w);
            f && f->isVisible() && f->objectName().startsWith(u"FenetreDsn_"_s))
            fenetres << f;
    return fenetres;
}

} // namespace

void DefinirFenetreDsnVisite(TGestionDsnCom &Com)
{
    Com.FenetreDsn = [](TCacheQelPaie &Cache, TDsnDossier &Dsn, const QString &Nom) {
        auto *fenetre = new TFormDetailDsn;
        fenetre->setObjectName(Nom);
        fenetre->setAttribute(Qt::WA_DeleteOnClose);
        fenetre->Boite = [](const QString &Texte, TMsgDlgType, TMsgDlgButtons) -> int {
            throw Exception(u"La déclaration a affiché : "_s + Texte);
        };
        // The frames' information (a dossier without bank, an empty list) goes to the log.
        TFrameDsn::SurInformation = [](const QString &Texte, TMsgDlgType) {
            // SurInformation is static, so this handler stays set after the window closes; it
            // captures nothing of that window.
            QELLog::Signaler(u"Visite, déclaration : "_s + Texte);
        };
        // Both handlers are set before this call, so a message shown while loading already goes
        // through them.
        fenetre->AfficherFeuille(&Cache, &Dsn, false);
        fenetre->ChargerResultatCtrl(true);
    };
}

void AllerAuControleSalarieVisite()
{
    const QList<TFormDetailDsn *> fenetres = FenetresOuvertes();
    if (fenetres.isEmpty())
        throw Exception(u"La fenêtre de la déclaration ne s'est pas ouverte."_s);
    TFormDetailDsn *fenetre = fenetres.first();
    fenetre->ChargerResultatCtrl(false);
    const QList<TResultatCtrl *> resultats = fenetre->ResultatsAffiches();
    for (int i = 0; i < resultats.size(); ++i) {
        const TResultatCtrl *r = resultats.at(i);
        // Keeps errors that have a target and a segment under S21.G00.30: "S21.G00.30.001" passes,
        // "S21.G00.40.001" does not.
        if (r->TypeMsg() != TResultatCtrl::Erreur || r->CibleId() == 0 || r->SegmentCdc().isEmpty() ||
            !r->Segment().startsWith(u"S21.G00.30"_s))
            continue;
        QTableView *grille = fenetre->QELLiveGridResulat;
        // DoubleClicResultat takes no row, so the current index is set first; row i of the grid
        // has to be result i of the list.
        grille->setCurrentIndex(grille->model()->index(i, 0));
        fenetre->DoubleClicResultat();
        TFrameDsn *salarie = fenetre->FrameSalarie();
        // Without the null test, a missing employee frame would equal a missing visible frame and
        // pass.
        if (!salarie || fenetre->FrameVisible() != salarie)
            throw Exception(u"Le contrôle en erreur n'a pas mené au cadre du salarié."_s);
        return;
    }
    throw Exception(u"Aucun contrôle en erreur sur un salarié de la déclaration."_s);
}

void AllerAuNoeudVisite(int Image)
{
    const QList<TFormDetailDsn *> fenetres = FenetresOuvertes();
    if (fenetres.isEmpty()) {
        QELLog::Signaler(u"Visite : aucune déclaration ouverte."_s);
        return;
    }
    TFormDetailDsn *fenetre = fenetres.first();
    // A contract's node takes the picture of its state (ended, excluded): any of them will do.
    const auto contrat = &TFormDetailDsn::EstNoeudContrat;
    // The node with the very picture asked first, then another state of a contract.
    QTreeWidgetItem *noeud = nullptr;
    for (QTreeWidgetItemIterator it(fenetre->TreeViewDecl); *it && !noeud; ++it)
        if (TFormDetailDsn::ImageNoeud(*it) == Image)
            noeud = *it;
    // Runs only when the first pass found nothing and Image is itself a contract state; for other
    // images the condition ends it at once.
    for (QTreeWidgetItemIterator it(fenetre->TreeViewDecl); *it && !noeud && contrat(Image); ++it)
        if (contrat(TFormDetailDsn::ImageNoeud(*it)))
            noeud = *it;
    if (noeud) {
        fenetre->TreeViewDecl->setCurrentItem(noeud);
        // The image is read again from the node, since the second pass may have chosen one other
        // than Image.
        TFrameDsn *attendu = fenetre->FrameDuNoeud(TFormDetailDsn::ImageNoeud(noeud));
        if (!attendu || fenetre->FrameVisible() != attendu)
            throw Exception(u"Le nœud « %1 » n'a pas montré son cadre."_s.arg(noeud->text(0)));
        fenetre->raise();
        fenetre->activateWindow();
        return;
    }
    // A block the declaration does not have (a contribution slip without URSSAF fund): nothing to show.
    QELLog::Signaler(u"Visite : la déclaration n'a pas de nœud d'image %1."_s.arg(Image));
}

void MontrerOngletContratVisite(const QString &Onglet)
{
    const QList<TFormDetailDsn *> fenetres = FenetresOuvertes();
    auto *contrat =
        fenetres.isEmpty() ? nullptr : qobject_cast<TFrameContrat *>(fenetres.first()->FrameVisible());
    // No window, another kind of frame or an unknown name all end as index -1, so the single test
    // below covers them and stops before using a null contrat.
    QWidget *page = contrat ? contrat->TrouverControle(Onglet) : nullptr;
    const int index = page ? contrat->PageControlContrat->indexOf(page) : -1;
    if (index < 0 || !contrat->PageControlContrat->isTabVisible(index)) {
        QELLog::Signaler(u"Visite : aucun contrat ne montre l'onglet %1."_s.arg(Onglet));
        return;
    }
    contrat->PageControlContrat->setCurrentIndex(index);
}

int FermerFenetresDsnVisite()
{
    const QList<TFormDetailDsn *> fenetres = FenetresOuvertes();
    // The list is a copy and deletion is deferred, so closing one window leaves the other pointers
    // usable.
    for (TFormDetailDsn *f : fenetres)
        f->close();
    return int(fenetres.size());
}

// The result is used by the preview step as a file path, and FermerApercuVisite removes that file.
QString EditionSyntheseVisite()
{
    const QList<TFormDetailDsn *> fenetres = FenetresOuvertes();
    if (fenetres.isEmpty() || !fenetres.first()->Cache() || !fenetres.first()->Dsn())
        return {};
    TFormDetailDsn *fenetre = fenetres.first();
    return fenetre->Cache()->Service()->CreerEditionSyntheseDsn(fenetre->Dsn()->Id(), true, true, true, true,
                                                                true, true, true, true, true, true, true,
                                                                true, true, true, true);
}
