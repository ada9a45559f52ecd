#pragma once

#include <QAction>
#include <QObject>
#include <QSize>
#include <QString>

class TSVGIconImageCollection;

// A command of the ribbon. The three properties are stored with the forms for the application's
// own use; the framework never acts on them.
class TActionQELBouton : public QAction
{
    Q_OBJECT

public:
    explicit TActionQELBouton(QObject *Owner = nullptr);

    QString CodeFonction() const { return FCodeFonction; }
    void SetCodeFonction(const QString &Valeur) { FCodeFonction = Valeur; }
    bool VisibleDossierFerme() const { return FVisibleDossierFerme; }
    void SetVisibleDossierFerme(bool Valeur) { FVisibleDossierFerme = Valeur; }
    bool VisibleOST() const { return FVisibleOST; }
    void SetVisibleOST(bool Valeur) { FVisibleOST = Valeur; }
    // The action's picture in the image list of the buttons bound to it (-1: the action's icon).
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Valeur);
    // A free number for the application's use (9 keeps a selector caption where it is).
    int Tag() const { return FTag; }
    void SetTag(int Valeur) { FTag = Valeur; }

private:
    QString FCodeFonction;
    bool FVisibleDossierFerme = true;
    bool FVisibleOST = true;
    int FImageIndex = -1;
    int FTag = 0;
};

// The actions of a window and the image lists their buttons draw from: small pictures for the
// buttons of vertical groups, large ones for the buttons of horizontal groups. The lists are not
// owned.
class TActionManager : public QObject
{
    Q_OBJECT

public:
    explicit TActionManager(QObject *Owner = nullptr);

    TSVGIconImageCollection *Images() const { return FImages; }
    void SetImages(TSVGIconImageCollection *Valeur, QSize Taille = QSize(16, 16));
    QSize TailleImages() const { return FTailleImages; }
    TSVGIconImageCollection *LargeImages() const { return FLargeImages; }
    void SetLargeImages(TSVGIconImageCollection *Valeur, QSize Taille = QSize(32, 32));
    QSize TailleGrandesImages() const { return FTailleGrandesImages; }

    // The managed actions: the manager's child actions.
    QList<QAction *> Actions() const;
    // A managed action by object name, compared without regard to case; null when unknown.
    QAction *ActionParNom(const QString &Nom) const;

private:
    TSVGIconImageCollection *FImages = nullptr;
    QSize FTailleImages{16, 16};
    TSVGIconImageCollection *FLargeImages = nullptr;
    QSize FTailleGrandesImages{32, 32};
};
