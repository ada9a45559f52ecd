/*
 * Presents a dataset to Qt views as a table and keeps the two in step. TLien receives the
 * dataset's notices and turns them into model resets, cell refreshes or a change of current row.
 * An insertion in progress appears as one extra row at FLigneInsertion, so view rows and record
 * numbers differ and are converted by NumeroEnregistrement. FChamps runs parallel to FColonnes and
 * is rebuilt with it. Edits go through setData, which first moves the dataset to the edited row,
 * because only the current record can be changed.
 */
#include "ui/grids/QELDataSetModel.h"

#include "base/FormatSettings.h"
#include "base/Hooks.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The text of a stored value, as the field itself gives it for its current record.
// A currency field shows its currency format, as the platform's currency fields display them:
// digit groups, the currency's decimals and its sign ("5 120,00 €").
QString TexteMonetaire(const QVariant &Valeur)
{
    const TFormatSettings &fs = FormatSettings();
    const double montant = FieldConvert::ToStorage(Valeur, ftFloat).toDouble();
    // The sign is set aside so that it does not disturb the grouping, and this format uses a point
    // whatever the locale, which the split below relies on.
    QString texte = QString::number(std::abs(montant), 'f', fs.CurrencyDecimals);
    QString entier = texte.section(u'.', 0, 0);
    const QString decimales = texte.section(u'.', 1);
    // Going from right to left keeps the remaining positions valid: "1234567" is cut at 4, then at
    // 1, giving "1 234 567" with a space as separator.
    for (qsizetype i = entier.size() - 3; i > 0; i -= 3)
        entier.insert(i, fs.ThousandSeparator);
    // The point and the digits after it disappear together when the currency has no decimals.
    texte = (montant < 0 ? u"-"_s : QString()) + entier +
            (decimales.isEmpty() ? QString() : fs.DecimalSeparator + decimales);
    return fs.CurrencyString.isEmpty() ? texte : texte + u' ' + fs.CurrencyString;
}

QString TexteValeur(const TField *Champ, const QVariant &Valeur)
{
    // A null value shows as an empty text, not as zero.
    if (IsNullValue(Valeur))
        return {};
    switch (Champ->DataType()) {
    case ftCurrency:
        return TexteMonetaire(Valeur);
    case ftDate:
    case ftTime:
    case ftDateTime:
        return FieldConvert::DateTimeToText(Valeur.toDouble(), Champ->DataType());
    case ftBlob:
        // Latin-1 gives one character per byte, so no byte is lost to decoding.
        return QString::fromLatin1(Valeur.toByteArray());
    default:
        return FieldConvert::ToStorage(Valeur, ftString).toString();
    }
}

Qt::Alignment AlignementQt(TAlignment Alignement)
{
    switch (Alignement) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// The model's ears on the dataset.
class TQELDataSetModel::TLien : public TDataLink
{
public:
    explicit TLien(TQELDataSetModel &Modele)
        : FModele(Modele)
    {}

protected:
    // Opening, closing or a new layout can change the fields themselves, so columns and rows are
    // both rebuilt.
    void ActiveChanged() override { FModele.Reinitialiser(); }
    void LayoutChanged() override { FModele.Reinitialiser(); }
    void DataSetChanged() override { FModele.DonneesChangees(); }
    void DataSetScrolled(int) override { FModele.CurseurDeplace(); }
    void RecordChanged(TField *Champ) override { FModele.EnregistrementChange(Champ); }
    // The row stays the same, but its header symbol depends on the editing state and must be
    // redrawn.
    void EditingChanged() override { FModele.SignalerLigneCourante(); }

private:
    // The model owns the link through FLien, so this reference lasts as long as the link.
    TQELDataSetModel &FModele;
};

TQELDataSetModel::TQELDataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
    , FLien(std::make_unique<TLien>(*this))
{}

TQELDataSetModel::~TQELDataSetModel()
{
    // No notification may reach a half-destroyed model, nor a signal leave it.
    blockSignals(true);
    FLien->SetDataSource(nullptr);
}

TDataSource *TQELDataSetModel::DataSource() const
{
    return FLien->DataSource();
}

void TQELDataSetModel::SetDataSource(TDataSource *Source)
{
    // Setting the same source again must not reset the model, which would cost the views their
    // selection.
    if (Source == FLien->DataSource())
        return;
    FLien->SetDataSource(Source);
    // An already active source gives no activation notice.
    Reinitialiser();
}

// Returns a dataset only when the link and the dataset are both active, so a null test on the
// result is enough for the callers.
TDataSet *TQELDataSetModel::DataSet() const
{
    if (!FLien->Active())
        return nullptr;
    TDataSet *ds = FLien->DataSet();
    return (ds && ds->Active()) ? ds : nullptr;
}

void TQELDataSetModel::SetColonnes(const QList<TQELColonneDonnees> &Colonnes)
{
    beginResetModel();
    // An empty list hands the columns back to the dataset, whose visible fields then define them
    // at each rebuild.
    FColonnesPersistantes = !Colonnes.isEmpty();
    FColonnes = Colonnes;
    CalculerColonnes();
    endResetModel();
    // -2 differs from a row and from -1, which stands for no current row, so the call below
    // announces the row even if its number is the same.
    FLigneSignalee = -2;
    SignalerLigneCourante();
}

// Must run inside a model reset, since it can change the number of columns.
void TQELDataSetModel::CalculerColonnes()
{
    TDataSet *ds = DataSet();
    if (!FColonnesPersistantes) {
        FColonnes.clear();
        if (ds) {
            for (int i = 0; i < ds->FieldCount(); ++i) {
                TField *f = ds->Fields(i);
                if (f->Visible())
                    // A title sits over its values: right for numbers.
                    FColonnes.append(TQELColonneDonnees{f->FieldName(), QString(), true, f->Alignment()});
            }
        }
    }
    // One entry per column, null when the field is not found or the dataset is closed; such a
    // column keeps its title but its cells are empty.
    FChamps.clear();
    for (const TQELColonneDonnees &c : std::as_const(FColonnes))
        FChamps.append(ds ? ds->FindField(c.FieldName) : nullptr);
}

TField *TQELDataSetModel::Champ(int Colonne) const
{
    return (Colonne >= 0 && Colonne < FChamps.size()) ? FChamps.at(Colonne) : nullptr;
}

// The column's own title comes first, then the field's label, then the bare field name when no
// field is attached.
QString TQELDataSetModel::TitreColonne(int Colonne) const
{
    if (Colonne < 0 || Colonne >= FColonnes.size())
        return {};
    const TQELColonneDonnees &c = FColonnes.at(Colonne);
    if (!c.Titre.isEmpty())
        return c.Titre;
    if (TField *f = Champ(Colonne))
        return f->DisplayLabel();
    return c.FieldName;
}

int TQELDataSetModel::ColonneDuChamp(const QString &FieldName) const
{
    for (int i = 0; i < FColonnes.size(); ++i)
        if (FColonnes.at(i).FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TQELDataSetModel::CompterLignes() const
{
    TDataSet *ds = DataSet();
    if (!ds)
        return 0;
    // The record being inserted is not part of RecordCount yet: 5 records make 6 rows during an
    // insertion.
    return ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0);
}

int TQELDataSetModel::LigneCouranteDataSet() const
{
    TDataSet *ds = DataSet();
    if (!ds)
        return -1;
    // RecNo is not used while inserting, since the new row's place is the one chosen by this
    // model. Otherwise RecNo counts from 1 and rows from 0.
    if (ds->State() == dsInsert)
        return FLigneInsertion;
    return ds->RecNo() - 1;
}

int TQELDataSetModel::LigneCourante() const
{
    return LigneCouranteDataSet();
}

// Converts a view row to a record number, 0 meaning no stored record. With 5 records and an
// insertion at row 2, rows 0 and 1 are records 1 and 2, row 2 gives 0, and rows 3 to 5 are records
// 3 to 5.
int TQELDataSetModel::NumeroEnregistrement(int Ligne) const
{
    if (Ligne < 0 || Ligne >= FNbLignes || Ligne == FLigneInsertion)
        return 0;
    return (FLigneInsertion >= 0 && Ligne > FLigneInsertion) ? Ligne : Ligne + 1;
}

void TQELDataSetModel::Reinitialiser()
{
    beginResetModel();
    CalculerColonnes();
    TDataSet *ds = DataSet();
    FLigneInsertion = -1;
    FDerniereLigne = -1;
    if (ds) {
        // When an insertion is already under way, the row it started from is not known, so the new
        // row goes last.
        if (ds->State() == dsInsert)
            FLigneInsertion = ds->RecordCount();
        else
            FDerniereLigne = ds->RecNo() - 1;
    }
    FNbLignes = CompterLignes();
    endResetModel();
    // Forces the current row to be announced after the reset, as the views have dropped theirs.
    FLigneSignalee = -2;
    SignalerLigneCourante();
}

void TQELDataSetModel::DonneesChangees()
{
    TDataSet *ds = DataSet();
    if (!ds) {
        Reinitialiser();
        return;
    }
    const bool insertion = ds->State() == dsInsert;
    const int nbLignes = CompterLignes();
    int ligneInsertion = -1;
    // An insertion keeps its row while it lasts. A new one takes the row that was current: with 5
    // records and the cursor on row 2, the new row is 2 and the old one moves to 3. Without a
    // usable earlier row it goes last.
    if (insertion)
        ligneInsertion =
            FLigneInsertion >= 0
                ? FLigneInsertion
                : (FDerniereLigne >= 0 && FDerniereLigne < nbLignes - 1 ? FDerniereLigne : nbLignes - 1);
    // A different number of rows, or an insertion row that moved, changes the shape of the table
    // and needs a reset. Otherwise the contents are refreshed, and the views keep their selection
    // and scrolling.
    if (nbLignes != FNbLignes || ligneInsertion != FLigneInsertion) {
        beginResetModel();
        FNbLignes = nbLignes;
        FLigneInsertion = ligneInsertion;
        endResetModel();
        FLigneSignalee = -2;
    } else if (FNbLignes > 0 && !FColonnes.isEmpty()) {
        Q_EMIT dataChanged(index(0, 0), index(FNbLignes - 1, int(FColonnes.size()) - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, FNbLignes - 1);
    }
    // Left alone during an insertion, so that it still holds the row from before it.
    if (!insertion)
        FDerniereLigne = ds->RecNo() - 1;
    SignalerLigneCourante();
}

void TQELDataSetModel::CurseurDeplace()
{
    // The row is remembered here because DonneesChangees needs it to place an insertion.
    if (TDataSet *ds = DataSet(); ds && ds->State() != dsInsert)
        FDerniereLigne = ds->RecNo() - 1;
    SignalerLigneCourante();
}

void TQELDataSetModel::EnregistrementChange(TField *Champ)
{
    const int ligne = LigneCouranteDataSet();
    if (ligne < 0 || ligne >= FNbLignes || FColonnes.isEmpty())
        return;
    int premiere = 0;
    int derniere = int(FColonnes.size()) - 1;
    // Without a field the whole row is refreshed.
    if (Champ) {
        const int c = FChamps.indexOf(Champ);
        if (c < 0)
            return;
        // The range runs from the first to the last column showing the field; columns in between
        // are refreshed as well, which is harmless.
        premiere = derniere = c;
        // The same field may show in several columns.
        for (int i = c + 1; i < FChamps.size(); ++i)
            if (FChamps.at(i) == Champ)
                derniere = i;
    }
    Q_EMIT dataChanged(index(ligne, premiere), index(ligne, derniere));
    Q_EMIT headerDataChanged(Qt::Vertical, ligne, ligne);
}

void TQELDataSetModel::SignalerLigneCourante()
{
    const int ligne = LigneCouranteDataSet();
    // The header is redrawn even if the row is the same, because its symbol also follows the
    // state; the signal below goes out only when the row changes.
    if (ligne >= 0 && ligne < FNbLignes)
        Q_EMIT headerDataChanged(Qt::Vertical, ligne, ligne);
    if (ligne == FLigneSignalee)
        return;
    FLigneSignalee = ligne;
    Q_EMIT LigneCouranteChangee(ligne);
}

void TQELDataSetModel::AllerALaLigne(int Ligne)
{
    TDataSet *ds = DataSet();
    if (!ds || Ligne < 0 || Ligne >= FNbLignes)
        return;
    const int courante = LigneCouranteDataSet();
    // Staying on the row leaves a pending edit open.
    if (Ligne == courante)
        return;
    // As the platform's grids do: a pending edit is posted, then the cursor moves by the distance
    // seen on screen.
    if (courante < 0)
        ds->SetRecNo(NumeroEnregistrement(Ligne));
    else
        ds->MoveBy(Ligne - courante);
}

QVariant TQELDataSetModel::ValeurCellule(int Ligne, int Colonne) const
{
    TField *f = Champ(Colonne);
    TDataSet *ds = DataSet();
    if (!f || !ds)
        return {};
    // The current row is read from the field, so a change not yet posted is visible; other rows
    // come from their stored records, and a row without a record gives a null value.
    if (Ligne == LigneCouranteDataSet())
        return f->Value();
    const int recNo = NumeroEnregistrement(Ligne);
    return recNo > 0 ? ds->RecordValue(recNo, f) : QVariant();
}

QString TQELDataSetModel::TexteCellule(int Ligne, int Colonne) const
{
    TField *f = Champ(Colonne);
    TDataSet *ds = DataSet();
    if (!f || !ds)
        return {};
    // A field's own text event has the last word, on every row: it reads the record of the row asked
    // for. Otherwise every row is shown the same way.
    if (f->OnGetText)
        return TexteEvenement(Ligne, f, true);
    // Currency is kept apart so that the current record goes through the same formatting as the
    // other rows.
    if (Ligne == LigneCouranteDataSet() && f->DataType() != ftCurrency)
        return f->DisplayText();
    if (Ligne == LigneCouranteDataSet())
        return TexteValeur(f, f->Value());
    return TexteValeur(f, ValeurCellule(Ligne, Colonne));
}

// Affichage chooses between the text to show and the text to edit. The dataset is used below
// without a test, so callers must have checked that it is open.
QString TQELDataSetModel::TexteEvenement(int Ligne, TField *Champ, bool Affichage) const
{
    if (Ligne == LigneCouranteDataSet())
        return Affichage ? Champ->DisplayText() : Champ->Text();
    const int recNo = NumeroEnregistrement(Ligne);
    return recNo > 0 ? DataSet()->RecordText(recNo, Champ, Affichage) : QString();
}

int TQELDataSetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives none.
    return parent.isValid() ? 0 : FNbLignes;
}

int TQELDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FColonnes.size());
}

QVariant TQELDataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    TField *f = Champ(index.column());
    if (!f || !DataSet())
        return {};
    const bool booleen = f->DataType() == ftBoolean;
    switch (role) {
    case Qt::DisplayRole:
        // Booleans return no text, as their check state alone represents them.
        return booleen ? QVariant() : QVariant(TexteCellule(index.row(), index.column()));
    case Qt::EditRole:
        if (booleen)
            return ValeurCellule(index.row(), index.column());
        // Edited as the field's text gives it, the current record's as the others'.
        if (index.row() == LigneCouranteDataSet() || f->OnGetText)
            return TexteEvenement(index.row(), f, false);
        return TexteCellule(index.row(), index.column());
    case Qt::CheckStateRole: {
        if (!booleen)
            return {};
        const QVariant v = ValeurCellule(index.row(), index.column());
        // A null boolean has no check state, so it is not mistaken for false.
        if (IsNullValue(v))
            return {};
        return v.toBool() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignementQt(f->Alignment()));
    default:
        return {};
    }
}

Qt::ItemFlags TQELDataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags resultat = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TField *f = Champ(index.column());
    TDataSet *ds = DataSet();
    // Calculated and other non-data fields stay selectable but cannot be edited, as with a
    // read-only field or dataset.
    if (!f || !ds || f->ReadOnly() || f->FieldKind() != fkData || !ds->CanModify())
        return resultat;
    const bool enEdition = index.row() == LigneCouranteDataSet() && FLien->Editing();
    // Without automatic editing, only the current row can be changed, and only once the dataset is
    // already in edit mode.
    if (!enEdition && !FLien->DataSource()->AutoEdit())
        return resultat;
    resultat |= f->DataType() == ftBoolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return resultat;
}

bool TQELDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    TField *f = Champ(index.column());
    // The flags are tested again because a caller can reach this method without going through a
    // view.
    if (!f || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    try {
        AllerALaLigne(index.row());
        // The move may post a pending edit and so shift the rows, or may be refused; writing goes
        // on only if the requested row is now current and can be edited.
        if (LigneCouranteDataSet() != index.row() || !FLien->Edit())
            return false;
        if (role == Qt::CheckStateRole || f->DataType() == ftBoolean) {
            // Only a full check counts as true; a partial one is stored as false.
            if (role == Qt::CheckStateRole)
                f->SetAsBoolean(value.toInt() == Qt::Checked);
            else
                f->SetValue(value);
        } else if (value.typeId() == QMetaType::QString) {
            // Typed text is given to the field as text, so the field does its own conversion;
            // other types are assigned directly.
            f->SetText(value.toString());
        } else {
            f->SetValue(value);
        }
    } catch (const Exception &e) {
        // A failed move, post or conversion is shown to the user, and false tells the view that
        // the value was not taken.
        Hooks::MessageOK(e.Message(), mtError);
        return false;
    }
    return true;
}

QVariant TQELDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= FColonnes.size())
            return {};
        if (role == Qt::DisplayRole)
            return TitreColonne(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(AlignementQt(FColonnes.at(section).AlignementTitre));
        return {};
    }
    // Only the current row has a header, and with no open dataset there is no current row.
    if (role != Qt::DisplayRole || section != LigneCouranteDataSet())
        return {};
    // The record indicator: inserted, edited, current.
    switch (DataSet() ? DataSet()->State() : dsInactive) {
    case dsInsert:
        return u"*"_s;
    case dsEdit:
        return u"I"_s;
    default:
        return u"\u25B6"_s;
    }
}
