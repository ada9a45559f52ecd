#pragma once

#include "designer/Cellules.h"
#include "designer/Feuille.h"
#include "templates/apercu/FormPrev.h"

#include <QMenuBar>
#include <QPointer>

#include <functional>
#include <memory>

class QEventLoop;

// On closing with changes: validate without asking, ask, never validate.
enum class TFermeOp { foValider, foDemander, foJamaisValider };

class TCModification;
using TModificationEvnt = std::function<void(TCModification *Feuille)>;
using TSurAffilierRubriqueEvnt = std::function<void(TCModification *Feuille, TCRubrique *Composant)>;
using TCaseEvnt = std::function<void(TCCase *Selecteur)>;
using TCaseKeyPressEvnt = std::function<void(TCCase *Selecteur, QChar &Key)>;
using TCaseMouseDownEvnt =
    std::function<void(TCCase *Selecteur, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TCaseKeyDownEvnt = std::function<void(TCCase *Selecteur, int &Key, Qt::KeyboardModifiers Shift)>;
using TCBoutonEvnt = std::function<void(TCBouton *Composant)>;

// The fill-in sheet: a page of a page-background template laid out as printed, whose modifiable data
// fields are input cells; calculated fields follow the typed values, which are written back to the
// template's table when the sheet closes.
class TCModification : public TCFenetre
{
    Q_OBJECT

public:
    explicit TCModification(QWidget *Parent = nullptr);
    ~TCModification() override;

    // The page width plus twice the sheet offset: the sheet is scaled from it to its client width.
    static constexpr int kLargeurReference = 788;

    virtual void ValiderModifications() = 0;
    virtual void Initialisation();
    void LancerCalculs();
    // Codes are read without their square brackets; 0 when no cell has the code.
    double ValeurDecimalRubrique(QString CodeRub) const;
    void EnDecimalRubrique(QString CodeRub, bool Ajout, double ValeurRub);
    void EnChaineRubrique(QString CodeRub, const QString &ValeurRub);
    bool EtatModifie() const;
    // Closes the sheet as the user would (the closing rule applies); false when it stayed open.
    bool Fermer();
    // Shows the sheet modally (or through SurExecuter when set) until it closes.
    void Executer();
    // Scales the sheet and everything on it by Multiplicateur / Diviseur.
    void Echelonner(int Multiplicateur, int Diviseur);

    TFermeOp FermeOp = TFermeOp::foDemander;
    int HauteurModif = 0;
    TDirection Direction = TDirection::dAucune;
    bool Enregistre = false;
    TCCase *Selecteur() const { return FSelecteur.get(); }
    TListeComposants &ListeRubriques() { return FListeRubriques; }
    TListeComposants &ListeCalculDynas() { return FListeCalculDynas; }
    TListeComposants &ListeCalcul() { return FListeCalcul; }

    std::function<void()> SurFormShow;
    TModificationEvnt SurRafraichissement;
    std::function<void(TCModification *Feuille, bool &Fermer)> SurFormClose;
    TCaseEvnt SurCaseDblClick;
    TCaseKeyPressEvnt SurCaseKeyPress;
    TCaseKeyDownEvnt SurCaseKeyDown;
    TCaseMouseDownEvnt SurCaseMouseDown;
    TSurAffilierRubriqueEvnt SurAffilierRubrique;
    TCEditEvnt SurCaseValider;
    TCEditHintEvnt SurEditHint;
    TCBoutonEvnt SurClickBoutons;
    // Replaces the modal show for scripted runs: it gets the shown sheet and closes it.
    std::function<void(TCModification *Feuille)> SurExecuter;

    // The sheet's colour: the surface the page lies on.
    TColor Color() const;
    void SetColor(TColor Valeur);
    // The sheet's main menu, above the page; none by default. The sheet takes the menu bar it is given
    // as its child; nullptr takes the menu away.
    QMenuBar *Menu() const { return FMenu; }
    void SetMenu(QMenuBar *Valeur);

    // --- the sheet's operations as the fill-in fills them in
    void TraiterTouche(int &Key) override;
    void BandeMouseDown(TCBande *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) override {}
    void CreationComposantMouseDown(TCComposant *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                    int X, int Y) override;
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void FormKeyPress(QChar &Key) override;
    void FormShow() override;
    void FormClose(bool &Accepter) override;
    void MAJTitre() override;
    void ChangerSelection(TCComposant *Composant, bool Multi) override;
    void AffilierComposant(TCComposant *Composant) override;
    void RecupererSurFeuille(const QString &NomFichierPhysique) override;
    void FondDePageMouseMove(TCComposant *Sender, Qt::KeyboardModifiers Shift, int X, int Y) override;
    bool SourisSurCadres(QMouseEvent *Event) override;
    void PeindreDessus(QPainter &Painter) override;

    // Tab, Shift+Tab and Ctrl+Tab between the cells; true when the key was taken.
    bool TraiterRaccourci(int Key, Qt::KeyboardModifiers Shift);
    // The next (previous) modifiable cell in tab order; with none, from an interaction cell, the next
    // interaction cell.
    void CelluleSuivante(bool Arriere);

protected:
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void ConstruireListes();
    void PlacerMenu();
    QList<TCRubrique *> Cellules(QString CodeRub) const;

    std::unique_ptr<TCCase> FSelecteur;
    TListeComposants FListeRubriques;
    TListeComposants FListeCalculDynas;
    TListeComposants FListeCalcul;
    QEventLoop *FBoucle = nullptr;
    bool FFermetureAcceptee = false;
    QPointer<QMenuBar> FMenu;
};

// The fill-in sheet of the preview monitor: it writes the typed values back into the template's
// table.
class TFormModificationFDP : public TCModification
{
    Q_OBJECT

public:
    using TCModification::TCModification;
    // Opens the table of the header's alias and table and writes every cell and every dynamic
    // calculated field back into it; the table is closed in every case.
    void ValiderModifications() override;

protected:
    void wheelEvent(QWheelEvent *Event) override;
};

// The fill-in window the monitor drives: its sheet sized to the whole screen.
class TModificationFDP : public TFenetreFDP
{
public:
    TModificationFDP();
    ~TModificationFDP() override;
    TFormModificationFDP *Feuille() const { return FFeuille.get(); }
    bool EtatModifie() const { return FFeuille->EtatModifie(); }
    bool Enregistre() const { return FFeuille->Enregistre; }
    bool JamaisValider() const { return FFeuille->FermeOp == TFermeOp::foJamaisValider; }
    void SetJamaisValider(bool Valeur);
    // The sheet's colour and main menu, read and written on the sheet.
    TColor Color() const { return FFeuille->Color(); }
    void SetColor(TColor Valeur) { FFeuille->SetColor(Valeur); }
    QMenuBar *Menu() const { return FFeuille->Menu(); }
    void SetMenu(QMenuBar *Valeur) { FFeuille->SetMenu(Valeur); }

    void RecupererSurFeuille(const QString &NomFichierPhysique) override;
    TListeBandes &FondDePage() override { return FFeuille->FondDePage(); }
    void Executer() override { FFeuille->Executer(); }
    void Fermer() { FFeuille->Fermer(); }
    TDirection Direction() const override { return FFeuille->Direction; }

private:
    std::unique_ptr<TFormModificationFDP> FFeuille;
};
