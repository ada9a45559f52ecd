#pragma once

#include "templates/Bandes.h"
#include "templates/ChampDynamique.h"
#include "templates/FichierMQT.h"
#include "templates/ImpressionMQT.h"

#include <QAbstractScrollArea>

#include <memory>

class TCFenetre;

// A class of element the sheet can create: a function that makes one without owner. Two classes are
// the same when their functions are.
using TCClass = TCComposant *(*)();
template<class T>
TCComposant *CreerInstance()
{
    return new T;
}

// The surface on which the sheet draws its bands and elements and receives the mouse: the page's
// top-left corner lies at (20, 20) of it.
class TPanelFeuille : public QWidget
{
    Q_OBJECT

public:
    explicit TPanelFeuille(TCFenetre *Feuille);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    TCFenetre *FFeuille;
};

// The sheet on which one template is laid out: the header, the bands in page order with the elements
// each band holds, the active band and the file name; it loads a template file onto itself and writes
// itself back. Editing is left to its descendants through the virtual operations.
class TCFenetre : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TCFenetre(QWidget *Parent = nullptr);
    ~TCFenetre() override;

    static QString NomSansTitre() { return QStringLiteral("SANSTITRE.MQT"); }
    // The page origin lies this far right of and below the sheet origin.
    static constexpr int kDecalageFeuille = 20;
    static constexpr int kPlageDefilement = 1500;

    const QString &NomFichier() const { return FNomFichier; }
    void SetNomFichier(const QString &Valeur);
    // The name the caption shows instead of the file's, when the file is a working copy whose path
    // means nothing to the user; empty: the file's name.
    const QString &NomAffiche() const { return FNomAffiche; }
    void SetNomAffiche(const QString &Valeur);
    TEnregHeader &Informations() { return FInformations; }
    TCBande *BandeActive() const { return FBandeActive; }
    void SetBandeActive(TCBande *Valeur);
    TListeBandes &FondDePage() { return FFondDePage; }
    bool CompresserMQT = false;
    bool Indexer = false;

    int TailleGrille() const { return FInformations.TailleGrille; }
    int Orientation() const { return FInformations.Orientation; }
    void SetOrientation(int Valeur) { FInformations.Orientation = static_cast<std::uint8_t>(Valeur); }
    // One band: a page background rather than a banded report.
    bool FDP() const { return FFondDePage.NbComposants() == 1; }
    TPanelFeuille *PanelFeuille() const { return FPanel; }
    // Counts the caption rebuilds (a caption is only rebuilt when something it shows changed).
    int NombreMAJTitre() const { return FNombreMAJTitre; }

    // --- virtual operations, filled in by the descendants
    virtual void SetTailleGrille(int Valeur);
    virtual void TraiterToucheCtrl(int &Key);
    virtual void TraiterToucheShift(int &Key);
    virtual void TraiterToucheAlt(int &Key);
    virtual void TraiterTouche(int &Key);
    // Mouse positions are sheet coordinates.
    virtual void BandeMouseDown(TCBande *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                int Y);
    virtual void BandeMouseUp(TCBande *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                              int Y);
    virtual void CreationComposantMouseDown(TCComposant *Sender, Qt::MouseButton Button,
                                            Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    virtual void FormKeyPress(QChar &Key);
    virtual void FormActivate() {}
    virtual void FormShow() {}
    // Accepter false keeps the window open.
    virtual void FormClose(bool &Accepter) { Q_UNUSED(Accepter) }
    virtual void ScrollingXY(int X, int Y);
    virtual void MAJTitre();
    virtual void ChangerSelection(TCComposant *Composant, bool Multi) = 0;
    virtual void AffilierComposant(TCComposant *Composant);
    virtual TCComposant *CreerComposantSurFeuille(int X, int Y, TCClass TypeComposant);
    // Sender: the band or element under the mouse, or null over the bare sheet.
    virtual void FondDePageMouseMove(TCComposant *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    // A mouse press or release that reached no band nor element; descendants with frames of their own
    // take it first (true when taken).
    virtual bool SourisSurCadres(QMouseEvent *Event);
    virtual void RecupererSurFeuille(const QString &NomFichierPhysique);
    virtual void EnregistrerFeuille(const QString &NomFichierPhysique);
    // What a descendant draws over the bands and elements (frames, rubber band).
    virtual void PeindreDessus(QPainter &Painter) { Q_UNUSED(Painter) }

    void ReinitialiserInformations();
    void FeuilleVierge();
    TCBande *InsererBande(int Numero, int Hauteur, bool Activer, TTypeBande TypeBande, TCClass Classe);
    void SupprimerBande(int Numero, bool Activer);
    void RecalculerYComposants(int Y, int Pas);
    void ClasserComposants(TListeComposants &Liste, bool Bandes);
    TCComposant *FocaliserAvecTabulation(TCComposant *Courant, const TListeComposants &Liste, bool Arriere,
                                         TNiveauTab Niveau);
    TCComposant *FocaliserComposant(TCComposant *Courant, const TListeComposants &Liste, int Key);

    int ScrollX() const;
    int ScrollY() const;
    // Scrolls as little as needed for a sheet position to show.
    void AssurerVisible(int X, int Y);
    // The element under a sheet position (the last drawn wins), else null.
    TCComposant *ComposantEn(QPoint Position) const;
    TCBande *BandeEn(QPoint Position) const;
    // Every element, band by band, each band's in its list order.
    QList<TCComposant *> ComposantsDansOrdre() const;
    // Redraws the sheet.
    void Rafraichir();
    // The engine the elements draw through in design.
    TImpressionMQT &Moteur() { return *FMoteur; }

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool focusNextPrevChild(bool Next) override;

private:
    friend class TPanelFeuille;
    void Peindre(QPainter &Painter);

    QString FNomFichier;
    TEnregHeader FInformations;
    TCBande *FBandeActive = nullptr;
    TListeBandes FFondDePage;
    TPanelFeuille *FPanel = nullptr;
    std::unique_ptr<TImpressionMQT> FMoteur;
    int FNombreMAJTitre = 0;
    QString FNomAffiche;
};
