/*
 * Keeps a line edit and one dataset field in step through the private data link TLien. Dataset
 * events come in through the link and refill the box or update its read-only state. Typing first
 * puts the record into edit, then marks the box as modified, and the text goes to the field when
 * the link asks for it or the focus leaves. FModifie tells that the box holds typing not yet
 * written, and FChargement keeps a refill from counting as typing.
 */
#include "ui/grids/DBEdit.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"

#include <QKeyEvent>

class TDBEdit::TLien : public TDataLink
{
public:
    explicit TLien(TDBEdit *Controle)
        : FControle(Controle)
    {}

    // The field is looked up by name on each call, so the control holds no field pointer that
    // could outlive a closed dataset.
    TField *Champ() const
    {
        TDataSet *ds = DataSet();
        if (!Active() || !ds || FControle->FDataField.isEmpty())
            return nullptr;
        return ds->FindField(FControle->FDataField);
    }

protected:
    void ActiveChanged() override { FControle->ChargerDepuisChamp(); }
    void RecordChanged(TField *field) override
    {
        // A null field is taken as a change of the whole record.
        if (!field || field == Champ())
            FControle->ChargerDepuisChamp();
    }
    void EditingChanged() override { FControle->MettreAJourLectureSeule(); }
    void UpdateData() override { FControle->EcrireDansChamp(); }

private:
    TDBEdit *FControle;
};

TDBEdit::TDBEdit(QWidget *Parent)
    : QLineEdit(Parent)
    , FLien(std::make_unique<TLien>(this))
{
    // The record is put into edit before a key changes the text (PreparerSaisie), so what is typed
    // afterwards is the record's pending value.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!FChargement)
            FModifie = true;
    });
    ChargerDepuisChamp();
}

TDBEdit::~TDBEdit()
{
    // Detaches while FDataField still exists: members are destroyed in reverse order, so a
    // notification sent during FLien's own destruction would read a string already gone.
    FLien->SetDataSource(nullptr);
}

TDataSource *TDBEdit::DataSource() const
{
    return FLien->DataSource();
}

void TDBEdit::SetDataSource(TDataSource *Valeur)
{
    FLien->SetDataSource(Valeur);
    ChargerDepuisChamp();
}

void TDBEdit::SetDataField(const QString &Valeur)
{
    FDataField = Valeur;
    ChargerDepuisChamp();
}

TField *TDBEdit::Field() const
{
    return FLien->Champ();
}

void TDBEdit::ChargerDepuisChamp()
{
    FChargement = true;
    TField *champ = Field();
    const QString valeur = champ ? champ->Text() : QString();
    // The same text keeps the caret and the selection (the record going into edit, for one).
    if (valeur != text())
        setText(valeur);
    FChargement = false;
    FModifie = false;
    MettreAJourLectureSeule();
    update();
}

void TDBEdit::EcrireDansChamp()
{
    TField *champ = Field();
    // An untouched box writes nothing, so a mere visit does not rewrite the field from its
    // displayed text.
    if (!champ || !FModifie)
        return;
    champ->SetText(text());
    FModifie = false;
}

void TDBEdit::MettreAJourLectureSeule()
{
    TField *champ = Field();
    const TDataSet *ds = champ ? champ->DataSet() : nullptr;
    setReadOnly(!champ || champ->ReadOnly() || !ds || !ds->CanModify());
}

bool TDBEdit::PreparerSaisie()
{
    TField *champ = Field();
    if (!champ || champ->ReadOnly() || !champ->DataSet()->CanModify())
        return false;
    try {
        return FLien->Edit();
    } catch (const Exception &e) {
        Hooks::MessageOK(e.Message(), mtError);
        return false;
    }
}

bool TDBEdit::ToucheModifiante(const QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape || Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter ||
        Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab)
        return false;
    // Backspace, paste and cut bring no printable character, so they are tested by name. Ctrl+C
    // gives a control character below the space and so does not put the record into edit.
    return Event->key() == Qt::Key_Backspace || Event->key() == Qt::Key_Delete ||
           Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Cut) ||
           (!Event->text().isEmpty() && Event->text().at(0).unicode() >= u' ');
}

void TDBEdit::keyPressEvent(QKeyEvent *Event)
{
    // A pending text absorbs this Escape; with nothing pending the key takes the ordinary path.
    if (Event->key() == Qt::Key_Escape && FModifie) {
        ChargerDepuisChamp();
        selectAll();
        Event->accept();
        return;
    }
    // A record that cannot be edited keeps its value.
    if (ToucheModifiante(Event) && !PreparerSaisie()) {
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TDBEdit::focusOutEvent(QFocusEvent *Event)
{
    if (FModifie) {
        // An exception must not leave a Qt event handler, so a refused value ends in a message
        // here.
        try {
            FLien->UpdateRecord();
        } catch (const Exception &e) {
            // The typed text stays so that the user can correct it.
            Hooks::MessageOK(e.Message(), mtError);
        }
    }
    QLineEdit::focusOutEvent(Event);
}
