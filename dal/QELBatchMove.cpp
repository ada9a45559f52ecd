/*
 * Moves records from a source dataset to a destination, as a full copy, an append, an update or
 * both, and can also empty the destination. Execute checks the setup, opens what it needs, runs
 * the mode and puts both datasets back as it found them, open or closed. Appends and updates go
 * through Traiter, directly or from the wait window, and write inside a transaction block. Setup
 * errors raise, while a value that a field refuses is only noted in FErreurs and the run goes on,
 * so callers must look at both.
 */
#include "dal/QELBatchMove.h"

#include "base/Conversions.h"
#include "base/Currency.h"
#include "base/QELMemo.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/QELTable.h"

using namespace Qt::StringLiterals;

namespace {

bool EstEntierSource(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc;
}

bool EstEntierDestination(TFieldType t)
{
    // ftAutoInc is missing here on purpose of the type rule in AffecterValeur: an auto-increment
    // destination takes integer sources, but not text or floats.
    return t == ftSmallint || t == ftInteger || t == ftWord;
}

QString Message(const std::exception &e)
{
    // Exception carries its own message text; other exceptions only offer what(), read here as
    // UTF-8.
    if (const auto *exception = dynamic_cast<const Exception *>(&e))
        return exception->Message();
    return QString::fromUtf8(e.what());
}

// The field assignment turns what is not an integer into 0 and what is not a "false" text into
// True; such values are refused here so that the run reports them instead of storing a guess.
void VerifierConversion(const TField *Champ, const QString &Valeur)
{
    // The word NULL passes for any field type. The four boolean words also pass for integer
    // fields, so "vrai" is accepted there while "abc" raises, and a boolean field takes integers
    // as well.
    const QString texte = Valeur.trimmed().toUpper();
    if (texte == u"NULL"_s)
        return;
    int entier = 0;
    const bool estEntier = Conversions::TryStrToInt(Valeur.trimmed(), entier);
    const bool estBooleen =
        texte == u"TRUE"_s || texte == u"FALSE"_s || texte == u"VRAI"_s || texte == u"FAUX"_s;
    const TFieldType type = Champ->DataType();
    if ((type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc) && !estEntier &&
        !estBooleen)
        throw EConvertError(
            u"Champ \"%1\" : '%2' n'est pas une valeur entière correcte"_s.arg(Champ->FieldName(), Valeur));
    if (type == ftBoolean && !estEntier && !estBooleen)
        throw EConvertError(
            u"Champ \"%1\" : '%2' n'est pas une valeur booléenne correcte"_s.arg(Champ->FieldName(), Valeur));
}

} // namespace

TQELBatchMove::TQELBatchMove(TComponent *owner)
    : TComponent(owner)
    , FAttente(u"Traitement des données ..."_s)
{
    // The wait component calls this class's Traiter, so a run does the same work with or without a
    // window. The lambda ignores the sender, which may be null off the main thread.
    FAttente.SetTraitement([this] { Traiter(); });
}

TQELBatchMove::~TQELBatchMove()
{
    NotifyDestruction();
}

void TQELBatchMove::SetDestination(TQELDataSet *valeur)
{
    if (FDestination == valeur)
        return;
    // One dataset may hold both roles here, since only Execute refuses that. Its notification is
    // kept while the other role still points to it; otherwise its destruction would leave a
    // dangling pointer there.
    if (FDestination && FDestination != FSource)
        RemoveFreeNotification(FDestination);
    FDestination = valeur;
    if (FDestination)
        FreeNotification(FDestination);
}

void TQELBatchMove::SetSource(TQELDataSet *valeur)
{
    if (FSource == valeur)
        return;
    if (FSource && FSource != FDestination)
        RemoveFreeNotification(FSource);
    FSource = valeur;
    if (FSource)
        FreeNotification(FSource);
}

void TQELBatchMove::Notification(TComponent *component, TOperation operation)
{
    if (operation == opRemove) {
        // Two separate tests, because the destroyed dataset may be both the source and the
        // destination.
        if (component == FSource)
            FSource = nullptr;
        if (component == FDestination)
            FDestination = nullptr;
    }
    TComponent::Notification(component, operation);
}

// --- Mappings ---

QString TQELBatchMove::NomDestination(const QString &NomSource) const
{
    // Mapping lines read "destination=source". With "CODE=REF", the source name "ref" gives
    // "CODE"; case and surrounding spaces do not count, and the first matching line wins. An empty
    // result means that the field is not mapped.
    for (const QString &ligne : FMappings) {
        const int egal = int(ligne.indexOf(u'='));
        if (egal >= 0 && ligne.mid(egal + 1).trimmed().compare(NomSource, Qt::CaseInsensitive) == 0)
            return ligne.left(egal).trimmed().left(255);
    }
    return {};
}

// The opposite lookup: with "CODE=REF", the destination name "code" gives "REF". ExecuterMiseAJour
// uses it to find where each key value comes from.
QString TQELBatchMove::NomSourceDe(const QString &NomDestination) const
{
    for (const QString &ligne : FMappings) {
        const int egal = int(ligne.indexOf(u'='));
        if (egal >= 0 && ligne.left(egal).trimmed().compare(NomDestination, Qt::CaseInsensitive) == 0)
            return ligne.mid(egal + 1).trimmed().left(255);
    }
    return {};
}

// --- Running ---

void TQELBatchMove::Execute()
{
    if (!FDestination || !FSource || FDestination == FSource)
        throw TQELDALException(QELDALMsg::Texte(64253));
    FErreurs.clear();
    // Remembered so that terminer closes only the datasets this run opened, and leaves open those
    // the caller was already using.
    const bool destinationOuverte = FDestination->Active();
    const bool sourceOuverte = FSource->Active();
    FDestination->DisableControls();
    FSource->DisableControls();
    // Shared by the normal and the failing exit. The pointers are tested again because
    // Notification may have cleared them during the run.
    auto terminer = [&] {
        // Counted here so that a run that raises also reports the problems noted before the
        // failure.
        FNbProbleme = int(FErreurs.size());
        try {
            if (FDestination && FDestination->Active() &&
                (FDestination->State() == dsEdit || FDestination->State() == dsInsert))
                FDestination->Cancel();
            if (FDestination && !destinationOuverte)
                FDestination->Close();
            if (FSource && !sourceOuverte)
                FSource->Close();
        } catch (const std::exception &) {
            // The run's own outcome (or failure) is what the caller must see.
        }
        if (FDestination)
            FDestination->EnableControls();
        if (FSource)
            FSource->EnableControls();
    };
    try {
        FSource->Open();
        FSource->CheckBrowseMode();
        switch (FMode) {
        case batCopy:
            Copier();
            break;
        case batDelete:
            // Only a TQELTable destination is emptied; with another kind of dataset this mode
            // changes no records.
            if (auto *table = dynamic_cast<TQELTable *>(FDestination))
                table->EmptyTable();
            break;
        case batAppend:
        case batUpdate:
        case batAppendUpdate:
            VerifierMappage();
            // Updates look records up by key, so they need a usable index; a plain append does
            // not.
            if (FMode != batAppend)
                VerifierIndexDestination();
            if (FBarreProgression) {
                // FAttente lives as long as this object, so the position left by an earlier run
                // has to be cleared before the window shows.
                FAttente.SetPosition(0);
                FAttente.SetMaximum(FSource->RecordCount());
                FAttente.Executer();
            } else {
                Traiter();
            }
            break;
        }
    } catch (...) {
        terminer();
        throw;
    }
    terminer();
}

void TQELBatchMove::Traiter()
{
    if (FMode == batAppend)
        ExecuterAjout();
    else
        ExecuterMiseAJour();
}

// Raises on the first mapping whose field is unknown, before any record is written. A destination
// opened just for this check is closed again, and the append or update reopens it.
void TQELBatchMove::VerifierMappage()
{
    const bool ouverte = FDestination->Active();
    if (!ouverte)
        FDestination->Open();
    QString destination, source;
    for (const QString &ligne : std::as_const(FMappings)) {
        const int egal = int(ligne.indexOf(u'='));
        if (egal >= 0) {
            destination = ligne.left(egal).trimmed();
            source = ligne.mid(egal + 1).trimmed();
        }
        if (source.isEmpty() || !FSource->FindField(source))
            throw TQELDALException(QELDALMsg::Formater(64252, {FSource->Name(), source}));
        if (destination.isEmpty() || !FDestination->FindField(destination))
            throw TQELDALException(QELDALMsg::Formater(64252, {FSource->Name(), destination}));
    }
    if (!ouverte)
        FDestination->Close();
}

void TQELBatchMove::VerifierIndexDestination()
{
    if (!FDestination->Active())
        FDestination->Open();
    // With a single field, ExecuterMiseAJour uses that field as the key, so no primary index is
    // required.
    if (FDestination->FieldCount() <= 1)
        return;
    const TIndexOptions primaire{ixPrimary};
    const TIndexOptions primaireUnique{ixPrimary, ixUnique};
    for (int i = 0; i < FDestination->IndexDefs().Count(); ++i) {
        // The option sets are compared whole: primary alone or primary with unique is accepted,
        // and a primary index that carries some further option is not.
        const TIndexOptions options = FDestination->IndexDefs().Items(i).Options;
        if (options == primaire || options == primaireUnique)
            return;
    }
    throw TQELDALException(QELDALMsg::Texte(64254));
}

// Runs travail in a transaction block of its own when none is active. Inside a caller's block, or
// without an engine, it only calls travail, so a failure passes through with nothing undone here.
template<typename F>
void TQELBatchMove::DansUnBloc(bool IgnorerRecupChampAuto, F travail)
{
    TQELDataBase *base = FDestination->DataBase();
    // A block the caller already opened is the caller's to end.
    if (!base || !base->Moteur() || base->Moteur()->BlocTransactionnelActif()) {
        travail();
        return;
    }
    base->DebutBlocTransactionnel(IgnorerRecupChampAuto);
    try {
        travail();
        // The end is part of the run: engines that hold the writes back send them there, and a refusal
        // then must leave the destination as the store is, not with rows the store never took.
        base->FinBlocTransactionnel();
    } catch (...) {
        // Nothing of a failed run stays in the store, and the destination shows the store again.
        if (base->Moteur()->BlocTransactionnelActif()) {
            try {
                base->AnnulerBlocTransactionnel();
            } catch (const std::exception &) {
                // The run's own failure is the one to report; a lost session has undone the block.
            }
        }
        // The index data cached for this table may describe rows that were just undone, so it is
        // dropped before the destination is reopened.
        base->SupprimerTableIndexEnCache(FDestination->NomTable());
        if (FDestination->Active()) {
            // A record left half filled by the failure is abandoned first, so that closing does
            // not meet a pending edit.
            if (FDestination->State() == dsEdit || FDestination->State() == dsInsert)
                FDestination->Cancel();
            FDestination->Close();
            FDestination->Open();
        }
        throw;
    }
}

void TQELBatchMove::ExecuterAjout()
{
    if (!FDestination->Active())
        FDestination->Open();
    const bool autoInc = !FDestination->ChampAutoInc().isEmpty();
    FSource->First();
    // Makes the first AjouterEnregistrement match the fields of the current datasets instead of
    // keeping the matches of an earlier run. The flag is set after each record, so later ones
    // reuse the result.
    MappageActif = false;
    DansUnBloc(autoInc, [&] {
        while (!FSource->Eof()) {
            AjouterEnregistrement();
            if (FBarreProgression)
                FAttente.Avancer();
            MappageActif = true;
            FSource->Next();
        }
    });
    // The destination shows the values the store gave its auto-increment field.
    if (autoInc) {
        FDestination->Close();
        FDestination->Open();
    }
}

void TQELBatchMove::ExecuterMiseAJour()
{
    if (!FDestination->Active())
        FDestination->Open();
    // Without a key to find the destination records by, nothing can be updated: the run says so.
    if (FDestination->IndexName().isEmpty()) {
        FErreurs << QELDALMsg::Texte(64254);
        return;
    }
    QStringList cles;
    if (FDestination->FieldCount() < 2) {
        cles << FDestination->Fields(0)->FieldName();
    } else {
        // The key is that of the index in IndexName, and its field order is kept because FindKey
        // receives the values in the same order: "A;B" gives A, then B.
        const int index = FDestination->IndexDefs().IndexOf(FDestination->IndexName());
        if (index < 0) {
            FErreurs << QELDALMsg::Formater(64224, {FDestination->IndexName()});
            return;
        }
        cles = FDestination->IndexDefs().Items(index).Fields.split(u';', Qt::SkipEmptyParts);
    }
    // Runs parallel to cles: entry i names the source field that supplies key field i. Once there
    // are mappings, every key field needs one; a field of the same name in the source is not
    // enough.
    QStringList clesSource;
    for (const QString &cle : std::as_const(cles)) {
        if (FMappings.isEmpty()) {
            clesSource << cle;
            continue;
        }
        const QString source = NomSourceDe(cle);
        if (source.isEmpty()) {
            FErreurs << QELDALMsg::Formater(64252, {FSource->Name(), cle});
            return;
        }
        clesSource << source;
    }
    FSource->First();
    MappageActif = false;
    DansUnBloc(false, [&] {
        while (!FSource->Eof()) {
            // A record that is found is edited in both update modes. One that is not found is
            // appended in batAppendUpdate and passed over in batUpdate, without being noted as a
            // problem.
            if (TrouverEnregistrement(clesSource))
                ModifierEnregistrement(cles);
            else if (FMode == batAppendUpdate)
                AjouterEnregistrement();
            if (FBarreProgression)
                FAttente.Avancer();
            MappageActif = true;
            FSource->Next();
        }
    });
}

void TQELBatchMove::CalculerMappage()
{
    // Every source field is matched at the first record of a run, whichever way it is written.
    if (MappageActif)
        return;
    // One entry per source field, by position, telling whether the destination has a field of the
    // same name.
    MappageChampExiste.assign(FSource->FieldCount(), false);
    for (int i = 0; i < FSource->FieldCount(); ++i)
        MappageChampExiste[i] = FDestination->FindField(FSource->Fields(i)->FieldName()) != nullptr;
}

void TQELBatchMove::AjouterEnregistrement()
{
    CalculerMappage();
    FDestination->Append();
    for (int i = 0; i < FSource->FieldCount(); ++i) {
        TField *champ = FSource->Fields(i);
        const QString destination = NomDestination(champ->FieldName());
        // A mapping takes precedence, and an unmapped field falls back on its own name.
        // ModifierEnregistrement differs: once any mapping exists, it leaves unmapped fields
        // alone.
        if (!destination.isEmpty())
            AffecterValeur(champ, destination, champ->AsString());
        else if (MappageChampExiste[i])
            AffecterValeur(champ, champ->FieldName(), champ->AsString());
    }
    FDestination->Post();
}

void TQELBatchMove::ModifierEnregistrement(const QStringList &ChampsCle)
{
    CalculerMappage();
    FDestination->Edit();
    for (int i = 0; i < FSource->FieldCount(); ++i) {
        TField *champ = FSource->Fields(i);
        const QString destination =
            FMappings.isEmpty() ? champ->FieldName() : NomDestination(champ->FieldName());
        // Key fields are left out because the record was found by them; the comparison ignores
        // case, as mapping lookups do.
        if (destination.isEmpty() || ChampsCle.contains(destination, Qt::CaseInsensitive))
            continue;
        if (!FMappings.isEmpty() || MappageChampExiste[i])
            AffecterValeur(champ, destination, champ->AsString());
    }
    FDestination->Post();
}

bool TQELBatchMove::TrouverEnregistrement(const QStringList &ChampsSource)
{
    // At most five key fields are handled. The check runs for each record inside the block, so
    // this error goes through the undo in DansUnBloc.
    if (ChampsSource.size() > 5)
        throw TQELDALException(QELDALMsg::Texte(64178));
    QVariantList valeurs;
    for (const QString &nom : ChampsSource)
        valeurs << ValeurCle(FSource->FieldByName(nom));
    return FDestination->FindKey(valeurs);
}

QVariant TQELBatchMove::ValeurCle(TField *Champ)
{
    // Gives each key value the type of its source field, so FindKey receives numbers and dates as
    // such rather than as text.
    switch (Champ->DataType()) {
    case ftString:
    case ftWideString:
        return Champ->AsString();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return Champ->AsInteger();
    case ftBoolean:
        return Champ->AsBoolean();
    case ftFloat:
        return Currency::FromDouble(Champ->AsFloat()).ToDouble();
    case ftBCD:
        return Champ->AsFloat();
    case ftDate:
    case ftTime:
    case ftDateTime:
        return Champ->AsDateTime();
    case ftMemo:
    case ftWideMemo:
        return QELMemo::Formater(Champ->AsString());
    default:
        // The search still goes on with an empty value, and the problem is noted again for every
        // source record.
        FErreurs << QELDALMsg::Formater(64269, {Champ->FieldName()});
        return {};
    }
}

void TQELBatchMove::AffecterValeur(TField *Champ, const QString &NomChampDestination, const QString &Valeur)
{
    TField *destination = FDestination->FindField(NomChampDestination);
    // Only stored fields are written; an unknown field or one of another kind is passed over
    // without an entry in FErreurs.
    if (!destination || destination->FieldKind() != fkData)
        return;
    const TFieldType typeSource = Champ->DataType();
    // Different types are accepted when the source is an integer kind or the destination a plain
    // integer. A float may go to an integer field, subject to the check below, while text for a
    // float field is skipped silently.
    if (typeSource != destination->DataType() && !EstEntierSource(typeSource) &&
        !EstEntierDestination(destination->DataType()))
        return;
    // A null value is written as null, except that a null text stays the empty text in a text field.
    const bool nul = Champ->IsNull() && Valeur.isEmpty();
    // Blobs count as text on both sides. A null string thus stays "" in a string field but becomes
    // "null" for an integer field, and an empty string that is not null is refused there by
    // VerifierConversion.
    const bool texte = (IsStringType(typeSource) || typeSource == ftBlob) &&
                       (IsStringType(destination->DataType()) || destination->DataType() == ftBlob);
    const QString valeur = nul && !texte ? u"null"_s : Valeur;
    // A refused value costs only its own field: the record is still posted with the others.
    // FErreurs therefore counts fields, not records, and one record may add several entries.
    try {
        if (!nul)
            VerifierConversion(destination, valeur);
        TQELDAL::AttribuerValeurChamp(destination, valeur);
    } catch (const std::exception &e) {
        FErreurs << Message(e);
    }
}

// Creates the destination from the source's structure and then copies every record. It opens no
// transaction block itself and does not advance the progress window, even when one is requested.
void TQELBatchMove::Copier()
{
    TQELDataBase *base = FDestination->DataBase();
    if (!base || !base->Moteur())
        throw TQELDALException(QELDALMsg::Formater(64215, {FDestination->DatabaseName()}));
    FDestination->CreerTable(FSource);
    // The definitions are rebuilt from the source's stored fields alone, the same selection that
    // the copy loop makes.
    FDestination->FieldDefs().Clear();
    for (int i = 0; i < FSource->FieldCount(); ++i) {
        const TField *f = FSource->Fields(i);
        if (f->FieldKind() == fkData)
            FDestination->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required());
    }
    base->Moteur()->Rafraichir();
    // Refreshing the engine may close the datasets of its database, the source among them.
    if (!FSource->Active())
        FSource->Open();
    FDestination->Open();
    // Starts from the first record, since the source may have been reopened or left anywhere by
    // the caller.
    for (FSource->First(); !FSource->Eof(); FSource->Next()) {
        FDestination->Append();
        for (int i = 0; i < FSource->FieldCount(); ++i) {
            TField *f = FSource->Fields(i);
            if (f->FieldKind() != fkData)
                continue;
            // AffecterValeur notes refused assignments itself; this try also covers reading the
            // source value with AsString, so that a field that cannot be read does not stop the
            // copy.
            try {
                AffecterValeur(f, f->FieldName(), f->AsString());
            } catch (const std::exception &e) {
                FErreurs << Message(e);
            }
        }
        FDestination->Post();
    }
}
