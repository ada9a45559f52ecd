// The designer's editing on the sheet: the selection, the mouse (creating, selecting, moving and
// resizing elements, the rubber band and band heights), the keyboard and the break and child bands.
#include "designer/FormEdition.h"

#include "base/Hooks.h"
#include "designer/Assistants.h"
#include "designer/Classes.h"
#include "designer/MenusElements.h"
#include "designer/Outils.h"
#include "designer/Regle.h"
#include "templates/ChampDynamique.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

QRect VersQRect(const TRect &R)
{
    return QRect(R.Left, R.Top, R.Width(), R.Height());
}

bool EstVide(const TRect &R)
{
    return R == TRect{};
}

// Centimetres as the status bar shows them: two decimals, the French separator.
QString Centimetres(int Pixels)
{
    return QString::number(UtilsEditeur::PixelsEnCentimetres(Pixels), 'f', 2).replace(u'.', u',');
}

} // namespace

// --- selection

TCComposant *TFormEdition::ComposantFocalise() const
{
    return FSelecteurs.Selecteur ? FSelecteurs.Selecteur->Contenu() : nullptr;
}

void TFormEdition::ChangerSelection(TCComposant *Composant, bool Multi)
{
    TamponAnnulation().ToutEffacer();
    // Choosing elements changes nothing to save: only what is then done to them does.
    FSelecteurs.Selection(this, Composant, Multi);
    QELMenuRubanMenuChange();
    Rafraichir();
}

void TFormEdition::AffilierComposant(TCComposant *Composant)
{
    TCFenetre::AffilierComposant(Composant);
    Composant->SetModeConception(true);
}

TCComposant *TFormEdition::CreerComposantSurFeuille(int X, int Y, TCClass TypeComposant)
{
    if (FGrilleMagnetiqueActive)
        AppliquerGrille(X, Y);
    TCComposant *composant = TCFenetre::CreerComposantSurFeuille(X, Y, TypeComposant);
    if (TypeComposant != &CreerInstance<TCBande> && TypeComposant != &CreerInstance<TCRupture>) {
        if (composant->Width == 0)
            composant->Width = 100;
        if (composant->Height == 0)
            composant->Height = 20;
        Enregistre = false;
        ChangerSelection(composant, false);
        if (TypeComposant == &CreerInstance<TCLabel> || TypeComposant == &CreerInstance<TCXLabel> ||
            TypeComposant == &CreerInstance<TCLabelReverse> || TypeComposant == &CreerInstance<TCLabelCourt>)
            SelectionAssistant(true);
    }
    return composant;
}

void TFormEdition::ArmerCreation(TCClass Classe)
{
    TypeCreationComposant = Classe;
    PanelFeuille()->setCursor(Qt::CrossCursor);
}

void TFormEdition::RetourSelection()
{
    BoiteAOutils().PresserSelection();
    TypeCreationComposant = nullptr;
    PanelFeuille()->unsetCursor();
}

// --- the mouse

TCSelecteur *TFormEdition::CadreEn(QPoint Position) const
{
    const QList<TCSelecteur *> &cadres = FSelecteurs.Liste();
    for (auto it = cadres.crbegin(); it != cadres.crend(); ++it)
        if ((*it)->Contenu() && (*it)->Bornes().contains(Position))
            return *it;
    return nullptr;
}

bool TFormEdition::SourisSurCadres(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        TCSelecteur *cadre = CadreEn(p);
        if (!cadre)
            return false;
        FCadreCapture = cadre;
        const QPoint r = p - cadre->Bornes().topLeft();
        cadre->MouseDownProc(true, Event->button(), Event->modifiers(), r.x(), r.y());
        return true;
    }
    case QEvent::MouseMove: {
        if (Englobe != TTypeEnglobe::teAucun && BandeActive()) {
            FondDePageMouseMove(BandeActive(), Event->modifiers(), p.x(), p.y());
            return true;
        }
        TCSelecteur *cadre = FCadreCapture ? FCadreCapture : CadreEn(p);
        if (!cadre || FSelecteurs.Liste().indexOf(cadre) < 0)
            return false;
        const QPoint r = p - cadre->Bornes().topLeft();
        cadre->MouseMoveProc(Event->modifiers(), r.x(), r.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (Englobe != TTypeEnglobe::teAucun && BandeActive()) {
            BandeMouseUp(BandeActive(), Event->button(), Event->modifiers(), p.x(), p.y());
            return true;
        }
        TCSelecteur *cadre = FCadreCapture;
        FCadreCapture = nullptr;
        if (!cadre || FSelecteurs.Liste().indexOf(cadre) < 0)
            return false;
        const QPoint r = p - cadre->Bornes().topLeft();
        cadre->MouseUpProc(true, Event->button(), r.x(), r.y());
        return true;
    }
    default:
        return false;
    }
}

void TFormEdition::CreationComposantMouseDown(TCComposant *Sender, Qt::MouseButton Button,
                                              Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (TypeCreationComposant) {
        CreerComposantSurFeuille(X, Y, TypeCreationComposant);
        RetourSelection();
        return;
    }
    TCFenetre::CreationComposantMouseDown(Sender, Button, Shift, X, Y);
    if (Button == Qt::RightButton)
        SelectionPopUp();
}

void TFormEdition::BandeMouseDown(TCBande *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                  int Y)
{
    TamponAnnulation().ToutEffacer();
    TCFenetre::BandeMouseDown(Sender, Button, Shift, X, Y);
    if (Button == Qt::RightButton) {
        OuvrirMenuBande();
    } else if (Button == Qt::LeftButton && TypeCreationComposant) {
        CreerComposantSurFeuille(X, Y, TypeCreationComposant);
        RetourSelection();
    } else if (Button == Qt::LeftButton) {
        if (!Shift.testFlag(Qt::ShiftModifier))
            FSelecteurs.DetruireSelecteurs();
        AncRect = {};
        TCBande *bande = BandeActive();
        const int bas = bande ? bande->Top + bande->Height : 0;
        if (bande && bande->TypeBande() != TTypeBande::tbFDP && Y >= bas - 5 && Y <= bas) {
            DepX = bande->Left;
            DepY = bande->Top;
            Englobe = TTypeEnglobe::teDimBande;
        } else {
            DepX = X;
            DepY = Y;
            Englobe = TTypeEnglobe::teEnglobe;
        }
    }
    QELMenuRubanMenuChange();
    Rafraichir();
}

void TFormEdition::FondDePageMouseMove(TCComposant *Sender, Qt::KeyboardModifiers, int X, int Y)
{
    static const QStringList kinds = {u"Indefini"_s,
                                      u"Label normal"_s,
                                      u"Forme géometrique"_s,
                                      u"Image"_s,
                                      u"Label orientable"_s,
                                      u"Bande"_s,
                                      u"Rubrique"_s,
                                      u"Bande de rupture"_s,
                                      u"Champ de calcul"_s,
                                      u"Graphique"_s,
                                      u"Champ système"_s,
                                      u"Label court"_s,
                                      u"Champ de calcul dynamique"_s,
                                      u"Champ dynamique"_s,
                                      u"Commentaires"_s,
                                      u"Dernière ligne détail"_s,
                                      u"Bouton"_s,
                                      u"Liaison OLE"_s};
    QString texte;
    if (Sender) {
        if (auto *rubrique = dynamic_cast<TCRubrique *>(Sender))
            texte = u"Rubrique : "_s + rubrique->Code;
        else
            texte = kinds.value(int(Sender->TypeEnreg()));
        if (Sender->AncreStyle != TEltStyle::esAucun)
            texte += u' ' + EtiquetteAncre(Sender->AncreStyle);
    }
    FPanneaux.at(3)->setText(texte);
    const int dx = X - FondDePage().DebutX();
    const int dy = Y - FondDePage().DebutY();
    FRegleX->SetPosition(float(UtilsEditeur::PixelsEnCentimetres(dx)));
    FRegleY->SetPosition(float(UtilsEditeur::PixelsEnCentimetres(dy)));
    FPanneaux.at(0)->setText(u"("_s + Centimetres(dx) + u"; "_s + Centimetres(dy) + u")"_s);
    if (TCComposant *f = ComposantFocalise())
        FPanneaux.at(1)->setText(u"("_s + Centimetres(f->Width) + u"; "_s + Centimetres(f->Height) + u")"_s);
    else
        FPanneaux.at(1)->clear();
    auto *bande = dynamic_cast<TCBande *>(Sender);
    if (!bande)
        return;
    if (Englobe != TTypeEnglobe::teAucun) {
        QPoint coin(X, Y);
        if (Englobe == TTypeEnglobe::teDimBande)
            coin = QPoint(bande->Left + bande->Width, std::max(Y, bande->Top + 5));
        TRect r{std::min(DepX, coin.x()), std::min(DepY, coin.y()), std::max(DepX, coin.x()),
                std::max(DepY, coin.y())};
        AncRect = r;
        Rafraichir();
    } else {
        const int bas = bande->Top + bande->Height;
        const bool bord = bande->TypeBande() != TTypeBande::tbFDP && Y >= bas - 5 && Y <= bas;
        PanelFeuille()->setCursor(TypeCreationComposant ? Qt::CrossCursor
                                  : bord                ? Qt::SizeVerCursor
                                                        : Qt::ArrowCursor);
    }
}

void TFormEdition::BandeMouseUp(TCBande *, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (Englobe == TTypeEnglobe::teAucun)
        return;
    if (!EstVide(AncRect)) {
        const TRect r = AncRect;
        AncRect = {};
        if (Englobe == TTypeEnglobe::teEnglobe) {
            for (TCComposant *b : FondDePage().Elements())
                for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
                    if (VersQRect(c->BoundsRect()).intersects(VersQRect(r)) &&
                        FSelecteurs.TrouverContenu(c) < 0)
                        ChangerSelection(c, true);
        } else if (TCBande *bande = BandeActive()) {
            const int h = r.Height();
            const int d = h - bande->Height;
            const int bas = bande->Top + bande->Height;
            bande->Height = h;
            MAJHtBandesEtPosComposants(bas, d);
        }
    }
    Englobe = TTypeEnglobe::teAucun;
    Rafraichir();
}

void TFormEdition::MAJHtBandesEtPosComposants(int Debut, int Largeur)
{
    ScrollingXY(0, 0);
    FondDePage().RecalculerHauteurBandes();
    RecalculerYComposants(Debut, Largeur);
    Enregistre = false;
    Rafraichir();
}

void TFormEdition::PeindreDessus(QPainter &Painter)
{
    const int nombre = FSelecteurs.Nombre();
    for (TCSelecteur *cadre : FSelecteurs.Liste())
        if (cadre->Contenu())
            cadre->Peindre(Painter, nombre);
    Painter.save();
    Painter.setPen(QPen(Qt::black, 2, Qt::DotLine));
    Painter.setBrush(Qt::NoBrush);
    if (!EstVide(AncRect))
        Painter.drawRect(VersQRect(AncRect));
    for (TCSelecteur *cadre : FSelecteurs.Liste())
        if (!EstVide(cadre->CadreDessine()))
            Painter.drawRect(VersQRect(cadre->CadreDessine()));
    Painter.restore();
}

// --- the keyboard

void TFormEdition::TraiterToucheCtrl(int &Key)
{
    TListeBandes &bandes = FondDePage();
    const int position = bandes.RechercherComposant(BandeActive());
    switch (Key) {
    case Qt::Key_PageUp:
        if (position > 1)
            SetBandeActive(bandes.LComposant(position - 1));
        break;
    case Qt::Key_PageDown:
        if (position >= 1 && position < bandes.NbComposants())
            SetBandeActive(bandes.LComposant(position + 1));
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        DeplacerSelection(Key, 1);
        break;
    default:
        break;
    }
}

void TFormEdition::TraiterToucheShift(int &Key)
{
    for (TCComposant *c : FSelecteurs.Composants()) {
        switch (Key) {
        case Qt::Key_Left:
            --c->Width;
            break;
        case Qt::Key_Right:
            ++c->Width;
            break;
        case Qt::Key_Up:
            --c->Height;
            break;
        case Qt::Key_Down:
            ++c->Height;
            break;
        default:
            break;
        }
        c->Width = std::max(c->Width, 5);
        c->Height = std::max(c->Height, 5);
    }
    Rafraichir();
}

void TFormEdition::TraiterToucheAlt(int &Key)
{
    if (Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up || Key == Qt::Key_Down)
        DeplacerSelection(Key, TailleGrille());
}

void TFormEdition::TraiterTouche(int &Key)
{
    switch (Key) {
    case Qt::Key_Escape:
        FSelecteurs.SimulerMouseUp(nullptr);
        FSelecteurs.DetruireSelecteurs();
        QELMenuRubanMenuChange();
        Rafraichir();
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
        TCFenetre::TraiterTouche(Key);
        SuivreDefilement();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        TCComposant *focalise = ComposantFocalise();
        if (!focalise)
            break;
        TListeComposants liste;
        ClasserComposants(liste, false);
        if (TCComposant *suivant = FocaliserComposant(focalise, liste, Key))
            AssurerVisible(suivant->Left + suivant->Width / 2, suivant->Top + suivant->Height / 2);
        SuivreDefilement();
        break;
    }
    default: {
        bool clique = false;
        for (QAction *entree : std::as_const(FListeSousMenus))
            if (!entree->isSeparator() && !entree->shortcut().isEmpty() &&
                entree->shortcut()[0].key() == Key) {
                entree->trigger();
                clique = true;
            }
        if (!clique)
            TCFenetre::TraiterTouche(Key);
        break;
    }
    }
}

void TFormEdition::DeplacerSelection(int Key, int Pas)
{
    // Only a move by the grid step lands on the grid.
    const bool grille = Pas == TailleGrille();
    for (TCComposant *c : FSelecteurs.Composants()) {
        int x = c->Left;
        int y = c->Top;
        switch (Key) {
        case Qt::Key_Left:
            x -= Pas;
            break;
        case Qt::Key_Up:
            y -= Pas;
            break;
        case Qt::Key_Right:
            x += Pas;
            break;
        case Qt::Key_Down:
            y += Pas;
            break;
        default:
            continue;
        }
        int gx = x;
        int gy = y;
        if (grille)
            AppliquerGrille(gx, gy);
        const bool horizontal = Key == Qt::Key_Left || Key == Qt::Key_Right;
        if (horizontal)
            x = gx;
        else
            y = gy;
        if (Key == Qt::Key_Left || Key == Qt::Key_Up)
            BornerAuDebutPage(x, y);
        if (horizontal)
            c->Left = x;
        else
            c->Top = y;
    }
    Enregistre = false;
    Rafraichir();
}

void TFormEdition::FormKeyPress(QChar &Key)
{
    if (Key.unicode() < 32 || Key.unicode() > 231)
        return;
    TCComposant *focalise = ComposantFocalise();
    if (!focalise)
        return;
    Copier(TamponAnnulation());
    if (EstLibelle(*focalise)) {
        if (focalise->Caption == u"#VIDE"_s)
            focalise->Caption = Key;
        else
            focalise->Caption += Key;
        Enregistre = false;
        SelectionAssistant(false);
    }
    QELMenuRubanMenuChange();
    Rafraichir();
}

// --- bands

void TFormEdition::InsertionBandesDeRuptures()
{
    FSelecteurs.DetruireSelecteurs();
    ScrollingXY(0, 0);
    int p = FondDePage().RechercherBande(TTypeBande::tbDetail, 1);
    if (p < 1)
        return;
    DimensionnerBande(InsererBande(p, 96, true, TTypeBande::tbDebutRupture, &CreerInstance<TCRupture>), true);
    p = FondDePage().RechercherBande(TTypeBande::tbDetail, 1);
    DimensionnerBande(InsererBande(p + 1, 96, true, TTypeBande::tbFinRupture, &CreerInstance<TCRupture>),
                      true);
    FondDePage().RecalculerHauteurBandes();
    Enregistre = false;
    QELMenuRubanMenuChange();
}

void TFormEdition::InsertionBandeEnfant()
{
    TCBande *active = BandeActive();
    if (!active)
        return;
    if (active->TypeBande() == TTypeBande::tbBasDePage) {
        Hooks::MessageOK(u"Impossible d'insérer une bande enfant sur un bas de page !"_s, mtWarning);
        return;
    }
    const int position = FondDePage().RechercherComposant(active);
    DimensionnerBande(InsererBande(position + 1, 64, true, TTypeBande::tbEnfant, &CreerInstance<TCBande>),
                      true);
    FondDePage().RecalculerHauteurBandes();
    Enregistre = false;
    QELMenuRubanMenuChange();
}

void TFormEdition::SuppressionBandesDeRuptures()
{
    TCBande *active = BandeActive();
    if (!active || active->TypeBande() != TTypeBande::tbDebutRupture) {
        Hooks::MessageOK(u"Sélectionner la bande de début de la rupture à supprimer."_s, mtInformation);
        return;
    }
    FSelecteurs.DetruireSelecteurs();
    ScrollingXY(0, 0);
    SupprimerBande(FondDePage().RechercherComposant(active), true);
    const int fin = FondDePage().RechercherBande(TTypeBande::tbFinRupture, 1);
    if (fin >= 1)
        SupprimerBande(fin, true);
    Enregistre = false;
    QELMenuRubanMenuChange();
}

void TFormEdition::SuppressionBandeActive()
{
    TCBande *bande = BandeActive();
    if (!bande)
        return;
    // A right click on a band keeps the selection: the frames that hold the band's elements are
    // emptied before those elements are freed, so that no paint or command reaches them afterwards.
    const QList<TCComposant *> elements = bande->ComposantsEnfants().Elements();
    for (TCSelecteur *cadre : FSelecteurs.Liste())
        if (cadre->Contenu() && elements.contains(cadre->Contenu()))
            FSelecteurs.Retirer(cadre);
    SupprimerBande(FondDePage().RechercherComposant(bande), true);
    Enregistre = false;
    QELMenuRubanMenuChange();
}

void TFormEdition::OuvrirMenuBande()
{
    FMenuBande->clear();
    TCBande *bande = BandeActive();
    if (!bande)
        return;
    FMenuBande->addAction(u"Nom..."_s, this, [this] {
        TCBande *b = BandeActive();
        bool ok = false;
        const QString nom = QInputDialog::getText(
            this, u"Nom de la bande"_s, u"Saisissez le nom de la bande"_s, QLineEdit::Normal, b->Nom, &ok);
        if (ok) {
            b->Nom = nom;
            Enregistre = false;
            Rafraichir();
        }
    });
    if (bande->TypeBande() != TTypeBande::tbFDP)
        FMenuBande->addAction(u"&Dimensions..."_s, this,
                              [this] { ExecuterProtege([this] { Assistants::Dimensions(*this); }); });
    if (bande->TypeBande() == TTypeBande::tbDebutRupture)
        FMenuBande->addAction(u"&Assistant bande de rupture..."_s, this,
                              [this] { ExecuterProtege([this] { Assistants::Rupture(*this); }); });
    if (bande->TypeBande() == TTypeBande::tbEnfant)
        FMenuBande->addAction(u"Supprimer bande..."_s, this, [this] { SuppressionBandeActive(); });
    FMenuBande->addAction(u"&Couleur de la bande..."_s, this, [this] { FMenusElements->CouleurBande(); });
    QAction *grille = FMenuBande->addAction(u"Afficher &grille centimétrique"_s, this,
                                            [this] { SetGrilleCentimetrique(!GrilleCentimetrique()); });
    grille->setCheckable(true);
    grille->setChecked(bande->Grille);
    QAction *aligner = FMenuBande->addAction(u"A&ligner sur la grille"_s, this,
                                             [this] { FGrilleMagnetiqueActive = !FGrilleMagnetiqueActive; });
    aligner->setCheckable(true);
    aligner->setChecked(FGrilleMagnetiqueActive);
    FMenuBande->addAction(u"&Assistant grille magnétique..."_s, this,
                          [this] { ExecuterProtege([this] { Assistants::Grille(*this); }); });
    FMenuBande->addAction(u"&Information..."_s, this,
                          [this] { ExecuterProtege([this] { InformationsDocument(); }); });
    FMenuBande->popup(QCursor::pos());
}
