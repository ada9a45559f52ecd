#pragma once

#include <QLineEdit>
#include <memory>

class TDataSource;
class TField;

// A line edit bound to one field of a dataset through a data source: it shows the field's text for
// the current record, puts the dataset into edit when the user types (when the source allows it),
// writes the text into the field when the record is posted or the control is left, and Escape
// gives the field's value back. It is read-only while the field or the dataset cannot be changed.
class TDBEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDBEdit(QWidget *Parent = nullptr);
    ~TDBEdit() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *Valeur);
    const QString &DataField() const { return FDataField; }
    void SetDataField(const QString &Valeur);
    // The bound field, or nullptr while there is none (no source, closed dataset, unknown name).
    TField *Field() const;

    // Whether the text differs from what the field holds.
    bool Modifie() const { return FModifie; }

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    // Shows the field's value again (a record move, a change made elsewhere, Escape).
    virtual void ChargerDepuisChamp();
    // Puts the record into edit before the text changes; false when it cannot be edited.
    bool PreparerSaisie();
    // Whether a key would change the text.
    static bool ToucheModifiante(const QKeyEvent *Event);

private:
    class TLien;
    friend class TLien;
    void EcrireDansChamp();
    void MettreAJourLectureSeule();

    std::unique_ptr<TLien> FLien;
    QString FDataField;
    bool FModifie = false;
    bool FChargement = false;
};
