/*
 * Opens the declaration window without user interaction, moves it to a control error on an
 * employee, and closes it. DefinirFenetreDsnVisite installs the opening function on the
 * TGestionDsnCom it is given. The other two functions hold no pointer to the window: they find it
 * again among the application's top-level widgets, so a window must be open before
 * AllerAuControleSalarieVisite is called.
 */
#include "app/dsn/VisiteDsn.h"

#include "app/dsn/GestionDsnCom.h"
#include "base/Exception.h"
#include "dsn/cadres/FrameSalarie.h"
#include "dsn/declaration/FormDetailDsn.h"
#include "model/entities/DsnControle.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// A window counts only when it is visible and its object name starts with "FenetreDsn_". The name
// is the Nom given at opening, so one opened under another prefix is not found here.
QList<TFormDetailDsn *> FenetresOuvertes()
{
    QList<TFormDetailDsn *> fenetres;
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
        // A message becomes an exception carrying its text, so nothing waits for a click on a
        // dialog.
        fenetre->Boite = [](const QString &Texte, TMsgDlgType, TMsgDlgButtons) -> int {
            throw Exception(u"La déclaration a affiché : "_s + Texte);
        };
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
        // The row must be an error with a target id and a segment text, in a segment starting with
        // S21.G00.30.
        if (r->TypeMsg() != TResultatCtrl::Erreur || r->CibleId() == 0 || r->SegmentCdc().isEmpty() ||
            !r->Segment().startsWith(u"S21.G00.30"_s))
            continue;
        // Index i serves both the result list and the grid, so the two must keep the same row
        // order. The row is made current first because DoubleClicResultat takes no row argument.
        QTableView *grille = fenetre->QELLiveGridResulat;
        grille->setCurrentIndex(grille->model()->index(i, 0));
        fenetre->DoubleClicResultat();
        TFrameDsn *salarie = fenetre->FrameSalarie();
        if (!salarie || fenetre->FrameVisible() != salarie)
            throw Exception(u"Le contrôle en erreur n'a pas mené au cadre du salarié."_s);
        return;
    }
    throw Exception(u"Aucun contrôle en erreur sur un salarié de la déclaration."_s);
}

int FermerFenetresDsnVisite()
{
    // The list is a copy taken before closing, and its size is the number returned.
    const QList<TFormDetailDsn *> fenetres = FenetresOuvertes();
    for (TFormDetailDsn *f : fenetres)
        f->close();
    return int(fenetres.size());
}
