#pragma once

#include <QAbstractTableModel>
#include <QList>

class TCacheQelPaie;
class TDsnDossier;
class TResultatCtrl;
class TInfosResultatCtrl;

// The control results shown under the declaration's frame, read only: the picture of the concerned
// block, the code (replaced by the concerned entity's label when it is found), the message, the link
// to the norm's document and the target's identifier (hidden).
class TModeleResultatsCtrl : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The picture index of a cell of column 0 or 3 (-1: none).
    static constexpr int RoleImage = Qt::UserRole;

    explicit TModeleResultatsCtrl(QObject *Parent = nullptr);

    // The rows shown (not owned), for the declaration Dsn of Cache.
    void Definir(TCacheQelPaie *Cache, TDsnDossier *Dsn, const QList<TResultatCtrl *> &Resultats);
    const QList<TResultatCtrl *> &Resultats() const { return FResultats; }
    TResultatCtrl *Resultat(int Ligne) const;
    // The rows' texts and pictures are read again.
    void Rafraichir();

    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

    // The text of column 1 and the picture of column 0 for a located result (exposed for the
    // window's tests through data()).
    QString TexteCode(const TResultatCtrl &Resultat) const;
    int ImageBloc(const TResultatCtrl &Resultat) const;

private:
    // Locates the result's entity by its shown code; false when it is not found.
    bool Localiser(const TResultatCtrl &Resultat, TInfosResultatCtrl &Infos) const;

    TCacheQelPaie *FCache = nullptr;
    TDsnDossier *FDsn = nullptr;
    QList<TResultatCtrl *> FResultats;
};
