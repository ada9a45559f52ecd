#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out left to right and starts a new row when the next one does not fit: a bar of
// buttons that wraps on a narrow window instead of setting the window's width. An item added with
// PousserADroite starts the group kept at the right end of its row (as a stretch would push it).
class TDispositionFlux : public QLayout
{
public:
    explicit TDispositionFlux(QWidget *Parent = nullptr, int Espacement = 6);
    ~TDispositionFlux() override;

    // The next widget added begins the group aligned to the right.
    void PousserADroite() { FDebutDroite = int(FElements.size()); }

    void addItem(QLayoutItem *Element) override;
    int count() const override { return int(FElements.size()); }
    QLayoutItem *itemAt(int Index) const override { return FElements.value(Index); }
    QLayoutItem *takeAt(int Index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Largeur) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &Rect) override;

private:
    // Places the items in Rect (when Placer) and gives the height they take.
    int Disposer(const QRect &Rect, bool Placer) const;

    QList<QLayoutItem *> FElements;
    int FEspacement;
    int FDebutDroite = -1;
};
