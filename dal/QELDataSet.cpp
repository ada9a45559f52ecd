/*
 * Adds to a memory dataset the bookkeeping needed to carry its edits to a database table: changed
 * fields, former key values and the auto-increment field. The hooks around edit, insert, post and
 * cancel keep these up to date. EnAlimentation marks rows being loaded from the store, for which
 * much of that work is skipped. A refresh closes and reopens the dataset: DoBeforeRefresh notes
 * the current row and sets the handlers aside meanwhile, then DoAfterRefresh finds the row again
 * and releases what was held. The field classes at the end read numbers and dates from SQLite
 * values.
 */
#include "dal/QELDataSet.h"

#include "base/Conversions.h"
#include "base/QELLog.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "platform/dataset/DataSource.h"

using namespace Qt::StringLiterals;

namespace {

// Without a component name, the class name is shown instead.
QString NomPourMessage(const TQELDataSet *ds)
{
    return ds->Name().isEmpty() ? ds->ClassName() : ds->Name();
}

// Lifts a field's read-only flag for one write: the layer itself writes values loaded from the store.
class TLecturePermise
{
public:
    // The field is remembered only if it was read-only, so the destructor never locks a field that
    // was writable.
    explicit TLecturePermise(TField *champ)
        : FChamp(champ->ReadOnly() ? champ : nullptr)
    {
        if (FChamp)
            FChamp->SetReadOnly(false);
    }
    // Being a destructor, it puts the flag back even when the write throws.
    ~TLecturePermise()
    {
        if (FChamp)
            FChamp->SetReadOnly(true);
    }

private:
    TField *FChamp; // null when the field was writable anyway
};

} // namespace

// OnChange and OnValidate have the same type, so swapping them would compile without a warning.
// The arguments come in the order change, get text, set text, validate.
TEvenementsTField::TEvenementsTField(TField::TFieldNotifyEvent EvOnChange,
                                     TField::TFieldGetTextEvent EvOnGetText,
                                     TField::TFieldSetTextEvent EvOnSetText,
                                     TField::TFieldNotifyEvent EvOnValidate)
    : FEvtOnChange(std::move(EvOnChange))
    , FEvtOnValidate(std::move(EvOnValidate))
    , FEvtOnGetText(std::move(EvOnGetText))
    , FEvtOnSetText(std::move(EvOnSetText))
{}

TQELDataSet::TQELDataSet(TComponent *owner)
    : TDataSet(owner)
{
    SetAutoReposition(true);
}

TQELDataSet::~TQELDataSet()
{
    // The database must forget this dataset while its members still exist.
    if (Active()) {
        // Closing has to happen here: once this destructor ends, virtual calls no longer reach
        // this class's closing hooks. An exception leaving a destructor would end the program,
        // hence the empty catch.
        try {
            Close();
        } catch (const std::exception &) {
        }
    }
    NotifyDestruction();
}

// --- Database link ---

TQELDataBase *TQELDataSet::DataBase()
{
    // The name is resolved on first use and the result kept. The link can still be null
    // afterwards, so callers test it.
    if (!FDataBase && !FDatabaseName.isEmpty())
        SetDataBase(TQELDataBase::ObtenirDataBaseParNom(FDatabaseName));
    return FDataBase;
}

// The database is not owned. Asking for its free notification lets Notification clear the pointer
// when the database goes away, and the former database is unsubscribed first.
void TQELDataSet::SetDataBase(TQELDataBase *base)
{
    if (FDataBase == base)
        return;
    if (FDataBase)
        RemoveFreeNotification(FDataBase);
    FDataBase = base;
    if (FDataBase)
        FreeNotification(FDataBase);
}

// The name set on the dataset comes first; without one, the linked database gives its own.
QString TQELDataSet::DatabaseName() const
{
    if (FDatabaseName.isEmpty() && FDataBase)
        return FDataBase->DatabaseName();
    return FDatabaseName;
}

void TQELDataSet::SetDatabaseName(const QString &nom)
{
    FDatabaseName = nom;
    // The database object given keeps the dataset when it bears the name.
    if (FDataBase && FDataBase->DatabaseName().compare(nom, Qt::CaseInsensitive) == 0)
        return;
    // An empty name does not cut the existing link.
    if (!nom.isEmpty())
        SetDataBase(TQELDataBase::ObtenirDataBaseParNom(nom));
}

void TQELDataSet::Notification(TComponent *component, TOperation operation)
{
    // The pointer is cleared directly, because SetDataBase would call back into the component
    // being removed.
    if (operation == opRemove && component == FDataBase)
        FDataBase = nullptr;
    TDataSet::Notification(component, operation);
}

// Rebuilt name by name, so the list ends up sorted and without duplicates whatever the order
// given.
void TQELDataSet::SetListeChampsIgnorerTrimRight(const QStringList &liste)
{
    FListeChampsIgnorerTrimRight.clear();
    for (const QString &nom : liste)
        AjouterTrie(FListeChampsIgnorerTrimRight, nom);
}

bool TQELDataSet::ChampDansListe(const QStringList &liste, const QString &nom)
{
    return liste.contains(nom, Qt::CaseInsensitive);
}

// Keeps the list sorted and unique without regard to case. Adding "code" to "Code", "Nom" changes
// nothing, while "Date" goes between them.
void TQELDataSet::AjouterTrie(QStringList &liste, const QString &nom)
{
    if (ChampDansListe(liste, nom))
        return;
    // The binary search needs a list already sorted by this same comparison, so names must not be
    // appended to it directly.
    auto pos = std::lower_bound(liste.begin(), liste.end(), nom, [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    liste.insert(pos, nom);
}

bool TQELDataSet::IgnorerTrimRightSurChamp(const QString &NomChamp) const
{
    return ChampDansListe(FListeChampsIgnorerTrimRight, NomChamp);
}

// Says whether trailing blanks are dropped on reading. A field of size 1 keeps them, since a
// single space may be its whole value; the dataset's general setting and its list of field names
// can also turn trimming off.
bool TQELDataSet::RetireBlancsFinaux(const TField *Champ) const
{
    return (Champ->DataType() == ftString || Champ->DataType() == ftWideString) && Champ->Size() > 1 &&
           !FIgnorerTrimRight && !IgnorerTrimRightSurChamp(Champ->FieldName());
}

// Removes trailing spaces only, not tabs or other blanks: "AB  " gives "AB". A lone space is
// returned unchanged, while two spaces give an empty text.
QString TQELDataSet::TexteLu(const TField *Champ, const QString &Texte) const
{
    // The cheap tests on the text come first, so the field's settings are looked at only when
    // there is something to trim.
    if (Texte.size() <= 1 || !Texte.endsWith(u' ') || !RetireBlancsFinaux(Champ))
        return Texte;
    qsizetype fin = Texte.size();
    while (fin > 0 && Texte.at(fin - 1) == u' ')
        --fin;
    return Texte.left(fin);
}

// Key values get the same trimming as loaded texts, so that they compare equal to what the fields
// hold. Values that are not strings, or have no field at their position, pass through unchanged.
QVariantList TQELDataSet::CleLue(const QList<TField *> &Champs, const QVariantList &Valeurs) const
{
    QVariantList cle = Valeurs;
    for (qsizetype i = 0; i < cle.size() && i < Champs.size(); ++i)
        if (Champs.at(i) && cle.at(i).typeId() == QMetaType::QString)
            cle[i] = TexteLu(Champs.at(i), cle.at(i).toString());
    return cle;
}

// The engine does the work, with the source dataset as model, so both a database and its engine
// must be there.
void TQELDataSet::CreerTable(TQELDataSet *QELDataSetSource)
{
    TQELDataBase *base = DataBase();
    if (!base || !base->Moteur())
        throw TQELDALException(QELDALMsg::Formater(64215, {DatabaseName()}));
    base->Moteur()->CreerTable(false, QELDataSetSource, this);
}

// --- Field writes ---

namespace {

// Characters of a text as the stores count them: a character outside the basic plane is one.
qsizetype NbCaracteres(const QString &texte)
{
    qsizetype n = texte.size();
    // A surrogate pair takes two units but counts once, and the extra step skips its second half.
    // One letter followed by one emoji has size 3 and counts 2.
    for (qsizetype i = 0; i + 1 < texte.size(); ++i)
        if (texte.at(i).isHighSurrogate() && texte.at(i + 1).isLowSurrogate())
            --n, ++i;
    return n;
}

} // namespace

void TQELDataSet::VerifierTailleValeur(const TField *field, const QVariant &value) const
{
    const TFieldType type = field->DataType();
    const bool texte = type == ftString || type == ftWideString || type == ftMemo || type == ftWideMemo;
    // A size of 0 or less sets no limit. Byte arrays are left out, since their length is in bytes
    // and not in characters.
    if (!texte || field->Size() <= 0 || value.isNull() || value.typeId() == QMetaType::QByteArray)
        return;
    const qsizetype longueur = NbCaracteres(value.toString());
    // A value is never cut to fit: the store would lose its end without a word.
    if (longueur > field->Size())
        throw TQELDALException(
            u"La valeur du champ \"%1\" est trop longue : %2 caractères pour %3 au plus !"_s
                .arg(field->FieldName())
                .arg(longueur)
                .arg(field->Size()));
}

// Each write by the user passes here: the size is checked, the change noted, then the value
// stored. The check comes first so that a refused value leaves no trace in the lists of changes.
void TQELDataSet::SetFieldData(TField *field, const QVariant &value)
{
    if (!EnAlimentation && field->FieldKind() == fkData) {
        VerifierTailleValeur(field, value);
        // During an edit only the first write to a field is noted; later ones come here, so the
        // former key value is not replaced by an intermediate one.
        if (State() != dsEdit || ChampDansListe(ListeChampsModifies, field->FieldName())) {
            // On SQLite, a value written to the auto-increment field during an insert is
            // remembered as imposed, not generated.
            if (State() == dsInsert && !FChampAutoInc.isEmpty() &&
                field->FieldName().compare(FChampAutoInc, Qt::CaseInsensitive) == 0 && DataBase() &&
                DataBase()->Moteur() && DataBase()->Moteur()->GenreMoteur() == moSQLite)
                FChampAutoIncForce = true;
        } else {
            AjouterTrie(ListeChampsModifies, field->FieldName());
            // A key field: keep the value it had before this edit, the statement finds the row by it.
            const QString cles = u";"_s + FChampsClePrimaire.toUpper() + u";"_s;
            if (cles.contains(field->FieldName().toUpper() + u";"_s))
                ListeChampsClePrimaireModifies << field->FieldName() + u"="_s + field->AsString();
        }
    }
    // The object needs a name to live until the base write is done; a temporary would lock the
    // field again at once.
    TLecturePermise permission(field);
    // The write is last because the key value noted above is read from the field while it still
    // holds the old one.
    TDataSet::SetFieldData(field, value);
}

void TQELDataSet::DoOnNewRecord()
{
    if (!EnAlimentation) {
        // String fields without a default expression start as empty text instead of null. Those
        // with the expression "NULL" are not touched here.
        for (int i = 0; i < FieldCount(); ++i) {
            TField *f = Fields(i);
            if ((f->DataType() == ftString || f->DataType() == ftWideString) &&
                f->DefaultExpression().isEmpty() && f->IsNull())
                f->SetAsString(QString());
        }
    }
    TDataSet::DoOnNewRecord();
    // Cleared last, so a value given to the auto-increment field while the record is being set up
    // does not count as imposed.
    FChampAutoIncForce = false;
}

// Starts a fresh array of new values with one slot more than there are fields: 3 fields give 4
// empty slots. Without fields it stays an invalid variant. Forcer overrides both the loading and
// the posting guards.
void TQELDataSet::PreparerNouvellesValeurs(bool Forcer)
{
    if (!Forcer && (EnAlimentation || PostEnCours))
        return;
    NouvellesValeurChamps = QVariant();
    if (FieldCount() > 0) {
        QVariantList valeurs;
        valeurs.resize(FieldCount() + 1);
        NouvellesValeurChamps = valeurs;
    }
}

// Takes the key as text, in the order of FChampsClePrimaire, so it must run before the edit
// changes the fields.
void TQELDataSet::MemoriserAnciennesCles(bool Forcer)
{
    if (EnAlimentation && !Forcer)
        return;
    AnciennesValeurClePrimaire.clear();
    for (const QString &nom : FChampsClePrimaire.split(u';', Qt::SkipEmptyParts))
        AnciennesValeurClePrimaire << FieldByName(nom)->AsString();
}

// Reads the current key into a member list and returns a reference to it, so a later call changes
// what the caller sees; copy it to keep it. While loading, the list is returned as it stands.
const QStringList &TQELDataSet::ObtenirValeursClePrimaire()
{
    if (EnAlimentation)
        return ListeValeursClePrimaire;
    int i = 0;
    for (const QString &nom : FChampsClePrimaire.split(u';', Qt::SkipEmptyParts)) {
        const QString valeur = FieldByName(nom)->AsString();
        if (i < ListeValeursClePrimaire.size())
            ListeValeursClePrimaire[i] = valeur;
        else
            ListeValeursClePrimaire << valeur;
        ++i;
    }
    return ListeValeursClePrimaire;
}

// Both snapshots are taken before the inherited step, while the record still has its original
// values.
void TQELDataSet::DoBeforeEdit()
{
    PreparerNouvellesValeurs(false);
    MemoriserAnciennesCles(false);
    TDataSet::DoBeforeEdit();
}

// A new record has no former key, so only the array of new values is prepared.
void TQELDataSet::DoBeforeInsert()
{
    PreparerNouvellesValeurs(false);
    TDataSet::DoBeforeInsert();
}

// The abandoned edit must leave no changed field behind, or the next one would take its first
// write for a repeated one.
void TQELDataSet::DoAfterCancel()
{
    TDataSet::DoAfterCancel();
    ListeChampsModifies.clear();
    ListeChampsClePrimaireModifies.clear();
    FChampAutoIncForce = false;
}

void TQELDataSet::DoBeforePost()
{
    // For a user's post the inherited step is all there is; for a loaded row that step is skipped
    // and only the counter is looked after.
    if (!EnAlimentation) {
        TDataSet::DoBeforePost();
        return;
    }
    // Values loaded from the store are never handed out again by the memory table's counter.
    if (!FChampAutoInc.isEmpty()) {
        // The counter only goes up: at 10, a loaded 15 raises it to 15 and a loaded 7 changes
        // nothing.
        if (TField *f = FindField(FChampAutoInc); f && !f->IsNull() && f->AsLargeInt() > AutoIncMax())
            SetAutoIncMax(f->AsLargeInt());
    }
}

// --- Opening and closing ---

void TQELDataSet::DoBeforeOpen()
{
    // Plain memo fields give way to wide ones with the same name and size before any data is
    // loaded.
    for (int i = 0; i < FieldCount(); ++i) {
        TField *f = Fields(i);
        if (f->DataType() == ftMemo)
            ReplaceField(f, std::make_unique<TWideMemoField>(f->FieldName(), f->Size()));
    }
    // Reopening for a refresh is not a new opening for the user, so the inherited step is left
    // out.
    if (!RafraichissementEnCours)
        TDataSet::DoBeforeOpen();
    if (ChampAutoIncDepuisStructure() && DataBase())
        FChampAutoInc = DataBase()->ObtenirChampAutoInc(NomTable(true));
}

// The internal operation begun here is ended by DoAfterClose. FDataBase is used directly, since
// DataBase() might look up a database just to leave it.
void TQELDataSet::DoBeforeClose()
{
    DebutOperationInterne();
    TDataSet::DoBeforeClose();
    if (FDataBase)
        FDataBase->RetirerQELDataSet(this);
}

void TQELDataSet::DoAfterClose()
{
    TDataSet::DoAfterClose();
    // Fields that were not persistent go away with their index definitions, so the next opening
    // can build them anew. Field pointers kept from before the close are then no longer valid.
    if (!FChampsPersistantsExiste) {
        ClearFields();
        IndexDefs().Clear();
        FChampsPersistantsExiste = true;
    }
    // The remembered position belonged to the fields of the closed dataset.
    PosChampAutoInc = -1;
    FinOperationInterne();
}

void TQELDataSet::CheckActive()
{
    if (!Active())
        throw TQELDALException(QELDALMsg::Formater(64212, {NomPourMessage(this)}));
}

// A closed dataset raises an exception here, so it cannot be mistaken for an empty one.
int TQELDataSet::RecordCount()
{
    CheckActive();
    return TDataSet::RecordCount();
}

// --- Refresh ---

QString TQELDataSet::ChampsRechercheRafraichissement()
{
    // Memos and blobs are left out of the row search, as are fields that are not data. The result
    // has the form "ID;NOM".
    QStringList champs;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField *f = Fields(i);
        if (f->FieldKind() == fkData && f->DataType() != ftMemo && f->DataType() != ftWideMemo &&
            f->DataType() != ftBlob)
            champs << f->FieldName();
    }
    return champs.join(u';');
}

// Does the actual reload by closing and reopening. On success it returns with controls disabled,
// the internal operation open and the refresh flag set: DoAfterRefresh undoes all three. On
// failure the flag and the saved values are cleared here.
void TQELDataSet::DoBeforeRefresh()
{
    CheckActive();
    TDataSet::DoBeforeRefresh();
    if (EnAlimentation)
        return;
    RafraichissementEnCours = true;
    try {
        // Must come before the values are read, so that a pending edit is settled first.
        CheckBrowseMode();
        DebutOperationInterne();
        ChampsLocate = ChampsRechercheRafraichissement();
        if (ChampsLocate.isEmpty())
            throw TQELDALException(QELDALMsg::Texte(64181));
        QVariantList valeurs;
        for (const QString &nom : ChampsLocate.split(u';', Qt::SkipEmptyParts))
            valeurs << FieldByName(nom)->Value();
        // Locate takes a bare value for one field and a list for several.
        Arr = valeurs.size() == 1 ? valeurs.first() : QVariant(valeurs);
        DisableControls();
        try {
            AvantReouverture();
            // The user's handlers must not see the close and reopen, which are internal to the
            // refresh. Both the normal path and the catch give them back.
            auto evenements = DesactiverEvenements();
            try {
                Close();
                Open();
            } catch (...) {
                RestaurerEvenements(std::move(evenements));
                throw;
            }
            RestaurerEvenements(std::move(evenements));
        } catch (...) {
            EnableControls();
            throw;
        }
    } catch (...) {
        Arr = QVariant();
        FinOperationInterne();
        RafraichissementEnCours = false;
        throw;
    }
}

// The result of Locate is not looked at: a row that has vanished from the store is no error.
void TQELDataSet::RetrouverEnregistrement()
{
    Locate(ChampsLocate, Arr);
}

void TQELDataSet::DoAfterRefresh()
{
    TDataSet::DoAfterRefresh();
    // Only a refresh begun by DoBeforeRefresh has anything to finish here.
    if (!RafraichissementEnCours || EnAlimentation)
        return;
    // Moving back to the former row is not a scroll made by the user, so these two handlers are
    // silenced meanwhile.
    auto avantDefilement = std::move(BeforeScroll);
    auto apresDefilement = std::move(AfterScroll);
    BeforeScroll = nullptr;
    AfterScroll = nullptr;
    // Shared by the normal and the failing path, so controls and handlers come back in both.
    auto terminer = [&] {
        BeforeScroll = std::move(avantDefilement);
        AfterScroll = std::move(apresDefilement);
        EnableControls();
        Arr = QVariant();
        FinOperationInterne();
        RafraichissementEnCours = false;
    };
    try {
        RetrouverEnregistrement();
    } catch (...) {
        terminer();
        throw;
    }
    terminer();
}

// --- Filters ---

template<typename F>
void TQELDataSet::SansRafraichissement(F action)
{
    // With EnAlimentation set, DoBeforeRefresh returns early, so a refresh triggered by the filter
    // change does not close and reopen the dataset.
    auto avant = std::move(BeforeRefresh);
    auto apres = std::move(AfterRefresh);
    BeforeRefresh = nullptr;
    AfterRefresh = nullptr;
    const bool alimentation = EnAlimentation;
    EnAlimentation = true;
    // The destructor restores everything even if the action throws. It refers to the locals above,
    // which must therefore be declared before it.
    struct TRestaurer
    {
        TQELDataSet *ds;
        TDataSetNotifyEvent &avant, &apres;
        // The earlier value is restored instead of false, so a call made during a load leaves the
        // load marked.
        bool alimentation;
        ~TRestaurer()
        {
            ds->BeforeRefresh = std::move(avant);
            ds->AfterRefresh = std::move(apres);
            ds->EnAlimentation = alimentation;
        }
    } restaurer{this, avant, apres, alimentation};
    action();
}

void TQELDataSet::SetFiltered(bool filtered)
{
    if (filtered == Filtered())
        return;
    if (!Active()) {
        TDataSet::SetFiltered(filtered);
        return;
    }
    SansRafraichissement([&] {
        if (State() == dsEdit || State() == dsInsert) {
            // Changes already typed are posted; a record merely opened for editing or insertion is
            // cancelled.
            if (Modified()) {
                // The pending record is the user's: its post keeps the layer's bookkeeping.
                EnAlimentation = false;
                try {
                    Post();
                } catch (...) {
                    EnAlimentation = true;
                    throw;
                }
                EnAlimentation = true;
            } else {
                Cancel();
            }
        } else if (State() == dsSetKey) {
            Post();
        }
        TDataSet::SetFiltered(filtered);
    });
}

// Unlike SetFiltered, this does not post or cancel a pending record itself.
void TQELDataSet::SetFilter(const QString &text)
{
    if (!Active()) {
        TDataSet::SetFilter(text);
        return;
    }
    SansRafraichissement([&] { TDataSet::SetFilter(text); });
}

// --- Handlers ---

std::unique_ptr<TEvenementsQELDataSet> TQELDataSet::DesactiverEvenements()
{
    // Each exchange takes a handler and leaves null in its place. The returned object is then the
    // sole holder, so it must reach RestaurerEvenements or the handlers are lost.
    auto e = std::make_unique<TEvenementsQELDataSet>();
    e->FEvtBeforeCancel = std::exchange(BeforeCancel, nullptr);
    e->FEvtBeforeClose = std::exchange(BeforeClose, nullptr);
    e->FEvtBeforeDelete = std::exchange(BeforeDelete, nullptr);
    e->FEvtBeforeEdit = std::exchange(BeforeEdit, nullptr);
    e->FEvtBeforeInsert = std::exchange(BeforeInsert, nullptr);
    e->FEvtBeforeOpen = std::exchange(BeforeOpen, nullptr);
    e->FEvtBeforePost = std::exchange(BeforePost, nullptr);
    e->FEvtBeforeRefresh = std::exchange(BeforeRefresh, nullptr);
    e->FEvtBeforeScroll = std::exchange(BeforeScroll, nullptr);
    e->FEvtAfterCancel = std::exchange(AfterCancel, nullptr);
    e->FEvtAfterClose = std::exchange(AfterClose, nullptr);
    e->FEvtAfterDelete = std::exchange(AfterDelete, nullptr);
    e->FEvtAfterEdit = std::exchange(AfterEdit, nullptr);
    e->FEvtAfterInsert = std::exchange(AfterInsert, nullptr);
    e->FEvtAfterOpen = std::exchange(AfterOpen, nullptr);
    e->FEvtAfterPost = std::exchange(AfterPost, nullptr);
    e->FEvtAfterRefresh = std::exchange(AfterRefresh, nullptr);
    e->FEvtAfterScroll = std::exchange(AfterScroll, nullptr);
    e->FEvtOnCalcFields = std::exchange(OnCalcFields, nullptr);
    e->FEvtOnDeleteError = std::exchange(OnDeleteError, nullptr);
    e->FEvtOnEditError = std::exchange(OnEditError, nullptr);
    e->FEvtOnFilterRecord = std::exchange(OnFilterRecord, nullptr);
    e->FEvtOnLoad = std::exchange(OnLoad, nullptr);
    e->FEvtOnLoadField = std::exchange(OnLoadField, nullptr);
    e->FEvtOnNewRecord = std::exchange(OnNewRecord, nullptr);
    e->FEvtOnPostError = std::exchange(OnPostError, nullptr);
    for (int i = 0; i < FieldCount(); ++i) {
        TField *f = Fields(i);
        if (!f->OnChange && !f->OnGetText && !f->OnSetText && !f->OnValidate)
            continue;
        // Saved under the field's name and not its pointer, because a close may destroy the fields
        // and the reopening create new ones.
        e->EvenementsChamps.insert_or_assign(
            f->FieldName().toUpper(),
            TEvenementsTField(std::exchange(f->OnChange, nullptr), std::exchange(f->OnGetText, nullptr),
                              std::exchange(f->OnSetText, nullptr), std::exchange(f->OnValidate, nullptr)));
    }
    e->FEvenementsDesactives = true;
    return e;
}

void TQELDataSet::RestaurerEvenements(std::unique_ptr<TEvenementsQELDataSet> e)
{
    if (!e)
        return;
    // A handler the user assigned meanwhile wins over the saved one.
    auto remettre = [](auto &actuel, auto &sauve) {
        if (!actuel)
            actuel = std::move(sauve);
    };
    remettre(BeforeCancel, e->FEvtBeforeCancel);
    remettre(BeforeClose, e->FEvtBeforeClose);
    remettre(BeforeDelete, e->FEvtBeforeDelete);
    remettre(BeforeEdit, e->FEvtBeforeEdit);
    remettre(BeforeInsert, e->FEvtBeforeInsert);
    remettre(BeforeOpen, e->FEvtBeforeOpen);
    remettre(BeforePost, e->FEvtBeforePost);
    remettre(BeforeRefresh, e->FEvtBeforeRefresh);
    remettre(BeforeScroll, e->FEvtBeforeScroll);
    remettre(AfterCancel, e->FEvtAfterCancel);
    remettre(AfterClose, e->FEvtAfterClose);
    remettre(AfterDelete, e->FEvtAfterDelete);
    remettre(AfterEdit, e->FEvtAfterEdit);
    remettre(AfterInsert, e->FEvtAfterInsert);
    remettre(AfterOpen, e->FEvtAfterOpen);
    remettre(AfterPost, e->FEvtAfterPost);
    remettre(AfterRefresh, e->FEvtAfterRefresh);
    remettre(AfterScroll, e->FEvtAfterScroll);
    remettre(OnCalcFields, e->FEvtOnCalcFields);
    remettre(OnDeleteError, e->FEvtOnDeleteError);
    remettre(OnEditError, e->FEvtOnEditError);
    remettre(OnFilterRecord, e->FEvtOnFilterRecord);
    remettre(OnLoad, e->FEvtOnLoad);
    remettre(OnLoadField, e->FEvtOnLoadField);
    remettre(OnNewRecord, e->FEvtOnNewRecord);
    remettre(OnPostError, e->FEvtOnPostError);
    for (auto &[nom, ev] : e->EvenementsChamps) {
        TField *f = FindField(nom);
        // A field that did not come back after the reopening has nothing to receive its handlers,
        // which are dropped.
        if (!f)
            continue;
        remettre(f->OnChange, ev.FEvtOnChange);
        remettre(f->OnGetText, ev.FEvtOnGetText);
        remettre(f->OnSetText, ev.FEvtOnSetText);
        remettre(f->OnValidate, ev.FEvtOnValidate);
    }
}

// Opens the master before its detail needs it. No master source is fine, but a source without a
// dataset is an error.
void TQELDataSet::OuvrirDataSetMaitre()
{
    TDataSource *source = MasterSource();
    if (!source)
        return;
    if (!source->DataSet())
        throw TQELDALException(QELDALMsg::Formater(64223, {source->Name()}));
    if (!source->DataSet()->Active())
        source->DataSet()->Open();
}

// --- Opening trace ---

void TQELDataSet::DemarrerTrace()
{
    TempsTrace.start();
}

void TQELDataSet::TracerOuverture(const QString &Suffixe)
{
    // A timer that was never started counts as 0 ms.
    const qint64 ms = TempsTrace.isValid() ? TempsTrace.elapsed() : 0;
    QString methode = ClassName();
    if (!Suffixe.isEmpty())
        methode += u"."_s + Suffixe;
    // Seconds and milliseconds are padded with zeros: 2045 ms is written as "02 s 045 ms".
    QELLog::Ecrire(methode + u" (tps ouverture et mise en memoire)"_s,
                   Conversions::Format(u"%.2d s %.3d ms"_s, {int(ms / 1000), int(ms % 1000)}));
}

// --- Fields of the SQLite engine ---

int TWideMemoFieldSQLite::GetAsInteger() const
{
    // Empty text counts as 0 and does not reach the inherited conversion.
    return AsString().isEmpty() ? 0 : TWideMemoField::GetAsInteger();
}

Currency TWideMemoFieldSQLite::GetAsCurrency() const
{
    return AsString().isEmpty() ? Currency() : TWideMemoField::GetAsCurrency();
}

// Surrounding blanks are allowed and the decimal sign is a point whatever the locale: " 3.5 "
// gives 3.5, "3,5" throws.
double TWideMemoFieldSQLite::GetAsFloat() const
{
    const QString texte = AsString();
    if (texte.isEmpty())
        return 0;
    bool ok = false;
    const double valeur = texte.trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(u"Erreur lors de la conversion de la valeur FLOAT : %1"_s.arg(texte));
    return valeur;
}

TDateTime TWideMemoFieldSQLite::GetAsDateTime() const
{
    // "yyyy-mm-dd hh:nn:ss" as SQLite writes dates: the day is what counts.
    const QString texte = AsString();
    // "2001-02-03 10:20:30" is cut at the first space, then split into 2001, 02 and 03. An empty
    // text yields a single part and is refused just below.
    const QStringList parties = texte.section(u' ', 0, 0).split(u'-');
    if (parties.size() < 3)
        throw EConvertError(u"'%1' n'est pas une date correcte"_s.arg(texte));
    bool okA = false, okM = false, okJ = false;
    const int a = parties.at(0).toInt(&okA), m = parties.at(1).toInt(&okM), j = parties.at(2).toInt(&okJ);
    if (!okA || !okM || !okJ)
        throw EConvertError(u"'%1' n'est pas une date correcte"_s.arg(texte));
    return DateSerial::EncodeDate(a, m, j);
}

TDateTime TIntegerFieldSQLite::GetAsDateTime() const
{
    // An integer 0 reads as the zero date. Any other value, null included, raises the exception.
    if (!IsNull() && AsString() == u"0"_s)
        return 0;
    throw TQELDALException(QELDALMsg::Texte(64167));
}
