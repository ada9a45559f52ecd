/*
 * Loads a database table into memory in one of three modes: whole (mcComplet), key and index
 * fields first with the rest fetched as records are visited (mcPartiel), or no rows at opening
 * (mcRecherche). DoBeforeOpen prepares the fields and indexes, then DoAfterOpen calls
 * ChargerEnregistrements, unless FastOpen defers that to the first read, which goes through
 * ChargerTable. In partial mode RecordFetched completes records in batches, using DataSetReference
 * as the receiving dataset. EnAlimentation, FTableChargee and the record tags are the shared state
 * that keeps these paths from re-entering each other. Key lists may be taken from, or added to, a
 * cache held by the database.
 */
#include "dal/QELTable.h"

#include "base/Conversions.h"
#include "base/QELLog.h"
#include "dal/QELBatchMove.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "platform/dataset/DataSource.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The list holds plain pointers and owns no table: DoBeforeOpen adds them and the destructor
// removes them, so an entry never outlives its table. Being a static inside a function, it is
// built at its first use, whatever the order in which other globals are initialised.
std::vector<TQELTable *> &ListeTablesAncrees()
{
    static std::vector<TQELTable *> liste;
    return liste;
}

// DoBeforeOpen forces these tables to mcComplet whatever mode was set, in addition to those the
// database itself lists as loaded in full.
const QStringList TablesToujoursCompletes = {u"VERSION"_s, u"CONTROLESECU"_s, u"VERSION_CAISSE"_s,
                                             u"VERSION_SOCIALE"_s};

} // namespace

QString ModeChargementAsString(TQELModeChargement Mode)
{
    switch (Mode) {
    case mcComplet:
        return u"Complet"_s;
    case mcPartiel:
        return u"Partiel"_s;
    case mcRecherche:
        return u"Recherche"_s;
    }
    return {};
}

// Tells whether a component counts as an anchored window. While it is empty, DoBeforeOpen
// registers no table as anchored.
std::function<bool(TComponent *)> TQELTable::EstFenetreAncree;

TQELTable::TQELTable(TComponent *owner)
    : TQELDataSet(owner)
{
    // The table loads on its first read or move (GetFieldData, InternalNext and the others).
    FDirectBrowsing = false;
}

TQELTable::~TQELTable()
{
    auto &ancrees = ListeTablesAncrees();
    ancrees.erase(std::remove(ancrees.begin(), ancrees.end(), this), ancrees.end());
    // Close while this class's members still exist: closing runs the table's own steps.
    if (Active()) {
        // An exception leaving a destructor would end the program, so a failure to close is
        // dropped here.
        try {
            Close();
        } catch (const std::exception &) {
        }
    }
}

QString TQELTable::NomTable(bool)
{
    return FTableName;
}

// --- Properties ---

void TQELTable::SetTableName(const QString &valeur)
{
    if (valeur == FTableName)
        return;
    // The loaded rows, the key fields and the cache entry all depend on the name, so it can change
    // only while the table is closed (message 64200).
    if (Active())
        throw TQELDALException(QELDALMsg::Texte(64200));
    FTableName = valeur;
}

// Search mode excludes both a master link and the key cache. The same rule is kept from the other
// side by SetSauvEnCache and VerifierLiaisonMaitreDetail, so the order in which the properties are
// set does not matter.
void TQELTable::SetModeChargement(TQELModeChargement valeur)
{
    if (valeur == mcRecherche) {
        FSauvEnCache = false;
        if (MasterSource())
            throw TQELDALException(QELDALMsg::Texte(64221));
    }
    FModeChargement = valeur;
}

// Turning the cache on is refused in search mode (64219) and for a detail table (64220). Turning
// it off is accepted in every case.
void TQELTable::SetSauvEnCache(bool valeur)
{
    if (valeur) {
        if (FModeChargement == mcRecherche)
            throw TQELDALException(QELDALMsg::Texte(64219));
        if (MasterSource())
            throw TQELDALException(QELDALMsg::Texte(64220));
    }
    FSauvEnCache = valeur;
}

void TQELTable::VerifierLiaisonMaitreDetail()
{
    if (FModeChargement == mcRecherche)
        throw TQELDALException(QELDALMsg::Texte(64221));
}

// The mode is checked before anything changes, so in search mode even a null source is refused.
// Linking a master gives up the key cache, and unlinking it does not turn the cache back on.
void TQELTable::SetMasterSource(TDataSource *source)
{
    VerifierLiaisonMaitreDetail();
    if (source)
        FSauvEnCache = false;
    TQELDataSet::SetMasterSource(source);
}

void TQELTable::SetMasterFields(const QString &fields)
{
    VerifierLiaisonMaitreDetail();
    if (!fields.isEmpty())
        FSauvEnCache = false;
    TQELDataSet::SetMasterFields(fields);
}

void TQELTable::SetDetailFields(const QString &fields)
{
    VerifierLiaisonMaitreDetail();
    TQELDataSet::SetDetailFields(fields);
}

void TQELTable::SetIndexName(const QString &name)
{
    if (Active() && !name.isEmpty() && name != IndexName())
        IndexDefs().Find(name);
    TQELDataSet::SetIndexName(name);
}

void TQELTable::SetFiltered(bool filtered)
{
    // A filter must see every row: a partly loaded table is read again in full first.
    if (filtered && !Filtered() && Active() && FModeChargement != mcComplet && !FiltreeAvantOuverture()) {
        TracerOperation(u"SetFiltered"_s, u"Changement du mode de chargement en mcComplet"_s);
        // The mode must change before Close and Open, since the new opening reads it to decide
        // what to load. It stays mcComplet afterwards, even once the filter is removed. The base
        // class receives the filter only after the rows are back.
        FModeChargement = mcComplet;
        Close();
        Open();
    }
    TQELDataSet::SetFiltered(filtered);
}

// --- Helpers ---

TQELDataBase *TQELTable::BaseOuverte()
{
    TQELDataBase *base = DataBase();
    if (base && !base->Connected())
        throw TQELDALException(QELDALMsg::Texte(64245));
    return base;
}

// Never returns null: a missing database or engine raises message 64215, so callers use the result
// directly.
TQELDAL *TQELTable::Moteur()
{
    TQELDataBase *base = DataBase();
    if (!base || !base->Moteur())
        throw TQELDALException(QELDALMsg::Formater(64215, {base ? base->Name() : DatabaseName()}));
    return base->Moteur();
}

bool TQELTable::AUnCache()
{
    TQELDataBase *base = DataBase();
    return base && base->TableIndexEnCache(FTableName) != nullptr;
}

void TQELTable::TracerOperation(const QString &Operation, const QString &Detail)
{
    if (!QELLog::EstActive())
        return;
    QString texte = u"%1.%2|Chargement=%3|FastOpen=%4"_s.arg(Name().isEmpty() ? ClassName() : Name(),
                                                             Operation, ModeChargementAsString(),
                                                             FastOpenEnCours ? u"OUI"_s : u"NON"_s);
    TQELDataBase *base = DataBase();
    if (base) {
        if (!Detail.isEmpty())
            texte += u" - "_s + Detail;
        if (base->Moteur())
            texte += u" (moteur : %1)"_s.arg(base->Moteur()->NomMoteur());
    }
    QString detail;
    if (base && !base->Name().isEmpty())
        detail = base->Name() + u"|"_s;
    QELLog::Ecrire(texte, detail + FTableName);
}

QString TQELTable::CleEnregistrement()
{
    return CleEnregistrement(this);
}

// Builds the text that identifies a record: each key field's value followed by the "£¤" mark,
// which keeps neighbouring values apart. Trailing blanks are cut so that padded and unpadded texts
// compare equal. With two key fields holding 12 and true, the result is "12£¤Vrai£¤".
// CompleterEnregistrements builds its keys by the same rules and looks them up with this one, so
// any change must be made in both places.
QString TQELTable::CleEnregistrement(TDataSet *DataSet)
{
    QString cle;
    for (const QString &nom : ChampsClePrimaire().split(u';', Qt::SkipEmptyParts)) {
        const TField *f = DataSet->FieldByName(nom.trimmed());
        if (f->DataType() == ftBoolean)
            cle += f->AsBoolean() ? u"Vrai"_s : u"Faux"_s;
        else {
            QString texte = f->AsString();
            while (!texte.isEmpty() && texte.back().isSpace())
                texte.chop(1);
            cle += texte;
        }
        cle += u"£¤"_s;
    }
    return cle;
}

// --- Anchored windows ---

const std::vector<TQELTable *> &TQELTable::TablesAncrees()
{
    return ListeTablesAncrees();
}

void TQELTable::OuvrirTablesAncrees()
{
    // Works on a copy: opening a table can add it to the shared list, which would invalidate the
    // iterators of a loop running over the list itself.
    const std::vector<TQELTable *> tables = ListeTablesAncrees();
    for (TQELTable *t : tables)
        t->Open();
}

// Only forgets the tables, without closing or deleting them. One that still meets the conditions
// in DoBeforeOpen is registered again at its next opening.
void TQELTable::ViderTableTMPSurFenetreAncree()
{
    ListeTablesAncrees().clear();
}

// --- Opening ---

void TQELTable::FastOpen()
{
    // A detail table is not deferred; for it this is an ordinary opening. The flag lives only for
    // the duration of Open and is cleared on failure too, because ChargerTable refuses to load
    // while it is set.
    FastOpenEnCours = !MasterSource();
    try {
        Open();
    } catch (...) {
        FastOpenEnCours = false;
        throw;
    }
    FastOpenEnCours = false;
}

// The internal operation started here is ended by DoAfterOpen when the opening succeeds, or by the
// catch block below when it fails. Until then OperationInterneEnCours keeps ChargerTable from
// starting a load of its own.
void TQELTable::DoBeforeOpen()
{
    DebutOperationInterne();
    try {
        if (!DataBase() && DatabaseName().trimmed().isEmpty())
            throw TQELDALException(QELDALMsg::Texte(64233));
        AjouterDansCache = false;
        if (FTableName.trimmed().isEmpty())
            throw TQELDALException(QELDALMsg::Texte(64251));
        TQELDataBase *base = DataBase();
        if (!base)
            throw TQELDALException(QELDALMsg::Formater(64246, {DatabaseName()}));
        if (!base->Moteur())
            throw TQELDALException(QELDALMsg::Formater(64215, {base->Name()}));
        if (QELLog::EstActive()) {
            TracerOperation(u"OuvrirTable"_s);
            DemarrerTrace();
        }
        if (base->DatabaseName() == u"DB_TEMP"_s) {
            auto &ancrees = ListeTablesAncrees();
            // The table is anchored when its owner, or the owner of its owner, is an anchored
            // window. The search in the list keeps a reopened table from being registered twice.
            if (EstFenetreAncree && Owner() &&
                (EstFenetreAncree(Owner()) || (Owner()->Owner() && EstFenetreAncree(Owner()->Owner()))) &&
                std::find(ancrees.begin(), ancrees.end(), this) == ancrees.end())
                ancrees.push_back(this);
            // Temporary tables never fill the key cache.
            FSauvEnCache = false;
        }
        if (base->RafraichirBaseDeDonnees())
            base->Moteur()->Rafraichir();
        if (base->TablesChargeesEnComplet().contains(FTableName, Qt::CaseInsensitive) ||
            TablesToujoursCompletes.contains(FTableName))
            FModeChargement = mcComplet;
        if (MasterSource())
            OuvrirDataSetMaitre();
        // Loading appends records to this dataset, so read-only is lifted for that time.
        // ChargerEnregistrements puts it back once the rows are in, which for a deferred opening
        // means at the first read.
        LectureSeule = ReadOnly();
        SetReadOnly(false);
        // From here to the end of the loading, reads made by the opening itself must neither
        // trigger ChargerTable nor complete partial records.
        EnAlimentation = true;
        base->SetConnected(true);
        // The flag may date from fields that no longer exist. It is kept only if the table really
        // has fields; otherwise one of the branches below creates them.
        if (ChampsPersistantsExiste())
            SetChampsPersistantsExiste(FieldCount() > 0);
        if (ChampsPersistantsExiste()) {
            if (FVerifierTailleChamp)
                base->AttribuerTailleChamps(this);
            if (AjouterIndexInvisible())
                base->AjouterChampsIndexInvisible(this);
        } else if (!FChampsPersistants.isEmpty()) {
            base->CreerChampsPersistantsTable(this, FChampsPersistants);
            // The key and index fields are needed to read, complete and write records.
            if (AjouterIndexInvisible())
                base->AjouterChampsIndexInvisible(this);
        } else {
            base->CreerChampsPersistantsTable(this);
        }
        base->AjouterValeursParDefaut(this);
        // The index definitions exist before the memory table opens on the chosen index.
        base->AjouterIndex(this, FTableName, true);
        base->AjouterQELDataSetRelie(this);
        TQELDataSet::DoBeforeOpen();
    } catch (...) {
        EnAlimentation = false;
        if (LectureSeule)
            SetReadOnly(true);
        FinOperationInterne();
        throw;
    }
}

void TQELTable::DoAfterOpen()
{
    // The rows are already there, so only the internal operation begun in DoBeforeOpen is left to
    // end.
    if (FTableChargee) {
        FinOperationInterne();
        return;
    }
    try {
        // An after-open handler may read the rows at once, so its presence cancels the deferral
        // and the table is loaded now.
        FOuvertureDifferee = FastOpenEnCours && !AfterOpen;
        if (!FOuvertureDifferee) {
            DisableControls();
            try {
                ChargerEnregistrements();
            } catch (...) {
                EnableControls();
                throw;
            }
            EnableControls();
        }
        if (TQELDataBase *base = DataBase())
            base->AjouterIndex(this, FTableName, true);
        AjouterIndexParDefaut();

        // Only the after-open and after-scroll handlers may run now (none during a refresh).
        auto evenements = DesactiverEvenements();
        if (!RafraichissementEnCours) {
            AfterOpen = evenements->FEvtAfterOpen;
            AfterScroll = evenements->FEvtAfterScroll;
        }
        try {
            TQELDataSet::DoAfterOpen();
        } catch (...) {
            RestaurerEvenements(std::move(evenements));
            throw;
        }
        RestaurerEvenements(std::move(evenements));

        EnAlimentation = false;
        // A partly loaded detail table has read no rows in ChargerEnregistrements, so it is told
        // of its master's position here, once the loading flag is down.
        if (!MiseAJourIndex && MasterSource() && MasterSource()->DataSet())
            MasterChanged();
        if (AjouterDansCache)
            RemplirCacheCles();
        // There are no rows to order yet; ChargerTable turns the indexes on again after the
        // loading.
        if (FOuvertureDifferee)
            SetEnableIndexes(false);
        if (QELLog::EstActive())
            TracerOuverture(u"OuvrirTable"_s);
        if (!FOuvertureDifferee && FModeChargement != mcRecherche && !IsEmpty()) {
            // Going to the first record is part of the opening, not a move by the user, so the
            // scroll handlers are set aside and put back even when First fails.
            auto avant = std::exchange(BeforeScroll, nullptr);
            auto apres = std::exchange(AfterScroll, nullptr);
            try {
                First();
            } catch (...) {
                BeforeScroll = std::move(avant);
                AfterScroll = std::move(apres);
                throw;
            }
            BeforeScroll = std::move(avant);
            AfterScroll = std::move(apres);
        }
        // Replaces the -1 left when loading set no highest auto-increment value, so that counting
        // starts from 0.
        if (AutoIncMax() == -1)
            SetAutoIncMax(0);
    } catch (...) {
        EnAlimentation = false;
        FinOperationInterne();
        throw;
    }
    FinOperationInterne();
}

// Gives the sort fields a named index when no definition covers the same field list. The name is
// the first free one: INDEX_QEL, then INDEX_QEL_1, INDEX_QEL_2 and so on. Nothing is added when an
// index name is already chosen or there are no sort fields.
void TQELTable::AjouterIndexParDefaut()
{
    const QString champs = IndexFieldNames();
    if (champs.isEmpty() || !IndexName().isEmpty())
        return;
    for (int i = 0; i < IndexDefs().Count(); ++i)
        if (IndexDefs().Items(i).Fields.compare(champs, Qt::CaseInsensitive) == 0)
            return;
    QString nom = u"INDEX_QEL"_s;
    for (int n = 1; IndexDefs().IndexOf(nom) >= 0; ++n)
        nom = u"INDEX_QEL_"_s + QString::number(n);
    IndexDefs().Add(nom, champs, {});
}

// Common to immediate and deferred opening. Search mode reads no row here, and a detail table
// reads some only in mcComplet; both are still marked as loaded. A table with neither a database
// nor a database name returns quietly without that mark.
void TQELTable::ChargerEnregistrements()
{
    TQELDataBase *base = DataBase();
    if (!base && DatabaseName().trimmed().isEmpty())
        return;
    if (!base || !base->Connected())
        throw TQELDALException(QELDALMsg::Texte(64245));
    if (FTableChargee)
        throw TQELDALException(QELDALMsg::Formater(64213, {Name()}));
    // A filter may test fields that partial loading leaves blank, so a filtered table is read
    // whole.
    if (FModeChargement == mcPartiel && ((Filtered() && !Filter().trimmed().isEmpty()) || OnFilterRecord)) {
        TracerOperation(u"ChargerEnregistrements"_s, u"Changement du mode de chargement en mcComplet"_s);
        FModeChargement = mcComplet;
    }
    SetChampsClePrimaire(base->ObtenirChampsClePrimaire(FTableName));
    if (FModeChargement == mcPartiel && ChampsClePrimaire().isEmpty())
        throw TQELDALException(QELDALMsg::Formater(64250, {FTableName}));
    ListeValeursClePrimaire.clear();
    // These are the only columns partial mode reads at first. The same list decides which fields
    // still need completing and which columns go into the cache.
    ListeChampsCharges = base->ObtenirListeChampsIndex(FTableName, FieldNames());
    TQELDAL *moteur = Moteur();
    // A table without a primary key has no stored row to name: it is read whole and never re-read.
    DataSetReference.reset();
    if (!ChampsClePrimaire().isEmpty()) {
        DataSetReference.reset(moteur->ObtenirDataSetReference(this, ChampsClePrimaire()));
        if (!DataSetReference)
            throw TQELDALException(QELDALMsg::Texte(64208));
    }
    // Column positions worked out for an earlier DataSetReference do not hold for the new one.
    MappageActif = false;

    if (!MasterSource() || FModeChargement == mcComplet) {
        if (FModeChargement == mcComplet) {
            moteur->OuvrirTable(this);
            if (!base->TableIndexEnCache(FTableName))
                AjouterDansCache = AutoriserMiseEnCache();
        } else if (FModeChargement == mcPartiel) {
            // Cached keys spare a read through the engine. Only a list freshly read from the
            // engine becomes a candidate for the cache.
            if (TDataSet *cache = base->TableIndexEnCache(FTableName)) {
                CopierCache(cache);
            } else {
                moteur->RemplirChamps(this, ListeChampsCharges.join(u','));
                AjouterDansCache = AutoriserMiseEnCache();
            }
            ChampsCharges.assign(FieldCount(), false);
            ExisteChampsNonCharge = false;
            for (int i = 0; i < FieldCount(); ++i) {
                ChampsCharges[i] = ListeChampsCharges.contains(Fields(i)->FieldName(), Qt::CaseInsensitive);
                // Only stored data fields count as missing. If none is, RecordFetched has nothing
                // to complete and returns at once.
                if (!ChampsCharges[i] && Fields(i)->FieldKind() == fkData)
                    ExisteChampsNonCharge = true;
            }
        }
    }
    if (LectureSeule)
        SetReadOnly(true);
    // Set last, so that a failed load leaves the table unloaded and ChargerTable can try again at
    // the next read.
    FTableChargee = true;
}

// Appends one record per cached row. Handlers, master link and indexes are detached meanwhile, so
// that the appended rows neither fire events nor pick up master values nor get sorted one by one;
// the lambda puts all three back on success and on failure.
void TQELTable::CopierCache(TDataSet *cache)
{
    auto evenements = DesactiverEvenements();
    TDataSource *maitre = MasterSource();
    const bool index = EnableIndexes();
    TQELDataSet::SetMasterSource(nullptr);
    SetEnableIndexes(false);
    auto restaurer = [&] {
        TQELDataSet::SetMasterSource(maitre);
        SetEnableIndexes(index);
        RestaurerEvenements(std::move(evenements));
    };
    try {
        std::vector<std::pair<TField *, TField *>> correspondances; // cache column -> field
        bool premier = true;
        for (cache->First(); !cache->Eof(); cache->Next()) {
            // The column pairs are looked up once, on the first row. Cached columns without a
            // matching field are ignored.
            if (premier) {
                for (int c = 0; c < cache->FieldCount(); ++c)
                    if (TField *f = FindField(cache->Fields(c)->FieldName()))
                        correspondances.emplace_back(cache->Fields(c), f);
                premier = false;
            }
            Append();
            for (const auto &[colonne, champ] : correspondances) {
                try {
                    champ->SetValue(colonne->Value());
                } catch (const Exception &e) {
                    // The record being appended is half filled; it is abandoned before the error
                    // goes up, so that the dataset does not stay in insert state.
                    Cancel();
                    throw TQELDALException(u"Erreur de conversion pour le champ \"%1\"\r\n%2"_s.arg(
                        colonne->FieldName(), e.Message()));
                }
            }
            Post();
        }
    } catch (...) {
        restaurer();
        throw;
    }
    restaurer();
    InternalFirst();
}

bool TQELTable::AutoriserMiseEnCache()
{
    // A cache is found by the table's key: without key or index fields there is nothing to keep.
    if (Filtered() || MasterSource() || !FSauvEnCache || ChampsClePrimaire().isEmpty() ||
        ListeChampsCharges.isEmpty())
        return false;
    TQELDataBase *base = DataBase();
    return base && base->AutoriserCache(FTableName);
}

// The database walks this table to copy its keys. RemplissageCache stops RecordFetched from
// completing every record passed on the way, which would undo the gain of partial loading. The
// request is cleared even on failure, so it is not repeated.
void TQELTable::RemplirCacheCles()
{
    const bool alimentation = EnAlimentation;
    RemplissageCache = true;
    EnAlimentation = true;
    auto evenements = DesactiverEvenements();
    auto fin = [&] {
        RestaurerEvenements(std::move(evenements));
        EnAlimentation = alimentation;
        AjouterDansCache = false;
        RemplissageCache = false;
    };
    try {
        DataBase()->AjouterTableIndexEnCache(this, ListeChampsCharges, ChampsClePrimaire());
    } catch (...) {
        fin();
        throw;
    }
    fin();
}

// --- Deferred loading ---

void TQELTable::ChargerTable()
{
    // Nearly every read passes through here, so this test must stay cheap. It also stops
    // recursion: the loading itself reads fields and moves the cursor, which leads back to this
    // method.
    if (!Active() || FTableChargee || EnAlimentation || FastOpenEnCours || OperationInterneEnCours())
        return;
    TracerOperation(u"ChargerTable"_s);
    const bool trace = QELLog::EstActive();
    if (trace)
        FChronoChargement.start();
    EnAlimentation = true;
    DisableControls();
    try {
        ChargerEnregistrements();
    } catch (const std::exception &e) {
        EnAlimentation = false;
        // The controls disabled for the loading must not stay frozen after a failure.
        EnableControls();
        const auto *exception = dynamic_cast<const Exception *>(&e);
        // Failures of other types are turned into the data layer's own exception, keeping their
        // message, so callers of a simple read have one type to catch.
        throw TQELDALException(exception ? exception->Message() : QString::fromUtf8(e.what()));
    }
    EnAlimentation = false;
    EnableControls();
    FOuvertureDifferee = false;
    SetEnableIndexes(true);
    if (AjouterDansCache)
        RemplirCacheCles();
    // First completes a batch of records in partial mode. With the key-search flag lowered, the
    // batch has the normal reading size rather than the one meant for FindKey; the flag is then
    // restored for the search that may have caused this load.
    const bool enFindKey = std::exchange(EnFindKey, false);
    First();
    EnFindKey = enFindKey;
    if (trace) {
        const qint64 ms = FChronoChargement.elapsed();
        QELLog::Ecrire(u"%1.ChargerTable (tps chargement)"_s.arg(Name().isEmpty() ? ClassName() : Name()),
                       Conversions::Format(u"%.2d s %.3d ms"_s, {int(ms / 1000), int(ms % 1000)}));
    }
}

// This and the read methods below are where a deferred table gets its rows: each calls
// ChargerTable before the base class answers.
void TQELTable::CheckActive()
{
    ChargerTable();
    TQELDataSet::CheckActive();
}

QVariant TQELTable::GetFieldData(const TField *field)
{
    ChargerTable();
    return TQELDataSet::GetFieldData(field);
}

bool TQELTable::Eof()
{
    ChargerTable();
    return TQELDataSet::Eof();
}

bool TQELTable::Bof()
{
    ChargerTable();
    return TQELDataSet::Bof();
}

bool TQELTable::IsEmpty()
{
    // The opening itself asks whether the table is empty: a deferred table answers without reading.
    if (FastOpenEnCours && Active() && !FTableChargee)
        return true;
    return TQELDataSet::IsEmpty();
}

int TQELTable::RecordCount()
{
    ChargerTable();
    return TQELDataSet::RecordCount();
}

// --- Partial loading: completing records as they are visited ---

void TQELTable::RecordFetched(TGetMode mode)
{
    TQELDataSet::RecordFetched(mode);
    if (FModeChargement != mcPartiel || !ExisteChampsNonCharge || RemplissageCache || EnAlimentation ||
        !FTableChargee)
        return;
    const int position = CursorPosition();
    // Tag 0 marks a record that holds only its key and index fields; tag 1 marks a complete one,
    // which is not read again.
    if (RecordTagAt(position) != 0)
        return;
    // The record being posted is marked complete without a read, since stored values fetched now
    // would overwrite those just entered.
    if (PostEnCours) {
        SetRecordTagAt(position, 1);
        return;
    }
    if (position < 0 || position >= OrderCount())
        throw TQELDALException(QELDALMsg::Texte(64239));
    CompleterEnregistrements(position, mode == gmPrior);
}

// Fetches the missing fields of a run of records in one request, going in the direction of the
// move. From position 10 with a batch of 3, it looks at 10, 11 and 12 going forward, or 10, 9 and
// 8 going back. Records already complete count towards the 3, and the run stops at either end of
// the table.
void TQELTable::CompleterEnregistrements(int position, bool arriere)
{
    TQELDAL *moteur = Moteur();
    const int n = EnFindKey ? moteur->NbEnregFindKey(this) : moteur->NbEnregLecture();
    const QStringList cles = ChampsClePrimaire().split(u';', Qt::SkipEmptyParts);
    std::vector<const TField *> champsCle;
    for (const QString &nom : cles)
        champsCle.push_back(FieldByName(nom.trimmed()));

    // Key string -> position of each record of the batch not yet complete.
    std::map<QString, int> aCompleter;
    QStringList lignes;
    // At least one record is examined even if the engine gives a batch size of 0, so the current
    // one is always considered.
    for (int p = position, vus = 0; p >= 0 && p < OrderCount() && vus < std::max(n, 1);
         p += arriere ? -1 : 1, ++vus) {
        if (RecordTagAt(p) != 0)
            continue;
        QString cle;
        for (const TField *f : champsCle) {
            const QVariant v = RecordValueAt(p, f);
            if (f->DataType() == ftBoolean)
                cle += v.toBool() ? u"Vrai"_s : u"Faux"_s;
            else {
                QString texte = v.toString();
                while (!texte.isEmpty() && texte.back().isSpace())
                    texte.chop(1);
                cle += texte;
            }
            cle += u"£¤"_s;
        }
        // Two records with the same key text send one key only, and the first one met receives the
        // values.
        if (aCompleter.emplace(cle, p).second)
            lignes << cle;
    }
    if (lignes.isEmpty())
        return;

    TracerOperation(u"RecupererEnregistrements"_s, QString::number(lignes.size()));
    moteur->RecupererEnregistrements(this, DataSetReference.get(), ChampsClePrimaire(), lignes);
    TDataSet *reference = DataSetReference.get();
    bool courantComplete = false;
    try {
        const int nb = reference->Active() ? reference->RecordCount() : 0;
        // A count of -1 is treated as unknown rather than empty, so the rows are still walked.
        if (nb > 0 || nb == -1) {
            CalculerMappage();
            for (reference->First(); !reference->Eof(); reference->Next()) {
                auto it = aCompleter.find(CleEnregistrement(reference));
                // A returned row must match a requested key, each used once. A mismatch means the
                // two key texts were not built alike, or that a row came back twice.
                if (it == aCompleter.end())
                    throw TQELDALException(QELDALMsg::Texte(64209));
                CompleterEnregistrement(it->second);
                courantComplete |= it->second == position;
                // Keys left over had no row returned. Their records keep tag 0 and are asked for
                // again at their next visit.
                aCompleter.erase(it);
            }
        }
    } catch (...) {
        reference->Close();
        throw;
    }
    reference->Close();
    // The cursor had already fetched this record before its fields were filled, so its current
    // copy has to be renewed.
    if (courantComplete)
        RefreshCurrentRecord();
}

// For each field, Mappage gives the column of DataSetReference to copy from, or -1 when there is
// nothing to copy: the field is not stored data, was loaded at opening, or has no such column. It
// is worked out on the first batch and kept until the next load or close.
void TQELTable::CalculerMappage()
{
    if (MappageActif)
        return;
    TDataSet *reference = DataSetReference.get();
    Mappage.assign(FieldCount(), -1);
    for (int i = 0; i < FieldCount(); ++i) {
        const TField *f = Fields(i);
        if (f->FieldKind() != fkData || (i < int(ChampsCharges.size()) && ChampsCharges[i]))
            continue;
        if (const TField *colonne = reference->FindField(f->FieldName()))
            Mappage[i] = colonne->Index();
    }
    MappageActif = true;
}

void TQELTable::CompleterEnregistrement(int position)
{
    TQELDAL *moteur = Moteur();
    for (int i = 0; i < FieldCount(); ++i) {
        if (Mappage[i] < 0)
            continue;
        const TField *f = Fields(i);
        SetRecordValueAt(position, f,
                         moteur->ObtenirValeurChamp(this, DataSetReference.get(), i, Mappage[i]));
    }
    SetRecordTagAt(position, 1);
}

// --- Closing ---

void TQELTable::DoAfterClose()
{
    TQELDataSet::DoAfterClose();
    ListeChampsCharges.clear();
    DataSetReference.reset();
    MappageActif = false;
    ExisteChampsNonCharge = false;
    ChampsCharges.clear();
    FOuvertureDifferee = false;
    FTableChargee = false;
}

// --- Refresh ---

void TQELTable::AvantReouverture()
{
    if (TQELDataBase *base = DataBase())
        base->SupprimerTableIndexEnCache(FTableName);
}

void TQELTable::RetrouverEnregistrement()
{
    if (FModeChargement != mcRecherche) {
        TQELDataSet::RetrouverEnregistrement();
        return;
    }
    // In search mode no rows were loaded to search through, so the record is found again by its
    // key values: Arr holds a list for a key of several fields, or a single value.
    QStringList valeurs;
    if (Arr.typeId() == QMetaType::QVariantList)
        for (const QVariant &v : Arr.toList())
            valeurs << v.toString();
    else
        valeurs << Arr.toString();
    TQELDataBase::RechercherCleCache(this, valeurs, FTableName, false);
}

// --- Table-wide operations ---

void TQELTable::CreateTable()
{
    TQELDAL *moteur = Moteur();
    moteur->CreerTable(true, this, nullptr);
    moteur->Rafraichir();
}

// Empties the rows in memory, then the stored table, and last drops the cached keys, which would
// otherwise bring back deleted records at the next partial opening.
void TQELTable::EmptyTable()
{
    TQELDataSet::EmptyTable();
    Moteur()->ViderTable(FTableName);
    if (TQELDataBase *base = DataBase())
        base->SupprimerTableIndexEnCache(FTableName);
}

void TQELTable::BatchMove(TQELDataSet *QELDataSetSource, TQELBatchMode QELMode)
{
    TracerOperation(u"BatchMove"_s);
    auto *batch = new TQELBatchMove(this);
    batch->SetDestination(this);
    batch->SetSource(QELDataSetSource);
    batch->SetMode(QELMode);
    batch->Execute();
}
