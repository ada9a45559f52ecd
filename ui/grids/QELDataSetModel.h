#pragma once

#include "platform/dataset/DataSetTypes.h"

#include <QAbstractTableModel>
#include <QList>

#include <memory>

class TDataSet;
class TDataSource;
class TField;

// One column of a data-aware grid: the field it shows and its title.
struct TQELColonneDonnees
{
    QString FieldName;
    // The title's caption; empty: the field's display label.
    QString Titre;
    bool Visible = true;
    TAlignment AlignementTitre = taLeftJustify;
    // The title is written in bold (the sort column of a chooser).
    bool TitreGras = false;
};

// A table model over a dataset, reached through a data source: one row per visible record, one
// column per grid column. It follows the dataset through a data link (records added, removed,
// edited, the cursor moved, the dataset opened or closed) and writes through the dataset's fields.
// While a record is inserted, it shows one more row, at the place of the record current before the
// insertion (at the end of an empty dataset), holding the new record's values.
class TQELDataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TQELDataSetModel(QObject *parent = nullptr);
    ~TQELDataSetModel() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *Source);
    // The source's dataset when the source is enabled and the dataset open; null otherwise.
    TDataSet *DataSet() const;

    // The columns given, or, none given, one per visible field of the dataset in field order.
    const QList<TQELColonneDonnees> &Colonnes() const { return FColonnes; }
    void SetColonnes(const QList<TQELColonneDonnees> &Colonnes);
    // Whether the columns were given (false: they follow the dataset's fields).
    bool ColonnesPersistantes() const { return FColonnesPersistantes; }
    // The field of a column (null for a column whose field the dataset lacks).
    TField *Champ(int Colonne) const;
    // The title's caption, else the field's display label, else the column's field name.
    QString TitreColonne(int Colonne) const;
    // The first column showing a field of that name (without regard to case), or -1.
    int ColonneDuChamp(const QString &FieldName) const;

    // The row of the dataset's current record (the new record's while inserting); -1 without one.
    int LigneCourante() const;
    // Makes the record of a row current (a pending edit of another record is posted first).
    void AllerALaLigne(int Ligne);
    // The row of the record being inserted, or -1.
    int LigneInsertion() const { return FLigneInsertion; }
    // The visible record number (from 1) of a row; 0 for the inserted row or out of range.
    int NumeroEnregistrement(int Ligne) const;

    // Text of a cell as the grid shows it: the field's display text when it has an OnGetText, which
    // reads the row's own record whichever is current; else the current record's display text and
    // the stored value as text for the others; null values read "".
    QString TexteCellule(int Ligne, int Colonne) const;
    // The stored value of a cell (the edit buffer for the current record).
    QVariant ValeurCellule(int Ligne, int Colonne) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Writes into the field of the row's record: the row is made current, the dataset put into edit
    // (when its source allows it); texts go through the field's SetText, check states set a Boolean.
    // A refused value is reported to the user (Hooks::MessageOK) and nothing is written.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The dataset's cursor landed on another row (or the current row's record changed state).
    void LigneCouranteChangee(int Ligne);

private:
    class TLien;
    friend class TLien;

    // The dataset's notifications.
    void Reinitialiser();
    void DonneesChangees();
    void CurseurDeplace();
    void EnregistrementChange(TField *Champ);

    void CalculerColonnes();
    int CompterLignes() const;
    int LigneCouranteDataSet() const;
    void SignalerLigneCourante();
    // The field's text (Text or DisplayText) for the record of a row, current or not.
    QString TexteEvenement(int Ligne, TField *Champ, bool Affichage) const;

    std::unique_ptr<TLien> FLien;
    QList<TQELColonneDonnees> FColonnes;
    QList<TField *> FChamps;
    bool FColonnesPersistantes = false;
    int FNbLignes = 0;
    int FLigneInsertion = -1;
    // The row current when the dataset last browsed: where an inserted record shows.
    int FDerniereLigne = -1;
    int FLigneSignalee = -1;
};
