// Key caches of partly loaded tables, and the cascades of the integrity rules.
#include "dal/IntegritesBase.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"

using namespace Qt::StringLiterals;

namespace {

// Yields an invalid QVariant for a position outside the list, or for a variant that holds no list,
// instead of reading past the end.
QVariant Element(const QVariant &tableau, int position)
{
    const QVariantList valeurs = tableau.toList();
    return position >= 0 && position < valeurs.size() ? valeurs.at(position) : QVariant();
}

// Null and invalid values become an empty string, so a null key part and an empty one look the
// same in the keys built below.
QString Texte(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

} // namespace

// --- Key caches ---

bool TQELDataBase::AutoriserCache(const QString &Table) const
{
    // An entry "*" in the list bars every table; other entries match a table name without regard
    // to case.
    return !FTablesPasMettreEnCache.contains(Table, Qt::CaseInsensitive) &&
           !FTablesPasMettreEnCache.contains(u"*"_s);
}

// Copies the fields named in ListeIndex from the rows the dataset holds into a memory table, then
// indexes that table on the primary key.
void TQELDataBase::AjouterTableIndexEnCache(TQELDataSet *QELDataSet, const QStringList &ListeIndex,
                                            const QString &ChampsClePrimaire)
{
    const QString table = QELDataSet->NomTable();
    auto cache = std::make_unique<TDataSet>();
    cache->SetName(u"TableCache"_s + table);
    for (const QString &nom : ListeIndex) {
        const TField *source = QELDataSet->FieldByName(nom);
        CreerChamp(cache.get(), source->DataType(), source->DisplayLabel(), source->FieldName(),
                   source->Size(), true, false);
    }
    cache->Open();
    // Default values stay off while rows are copied and are switched back on before the cache is
    // put to use, for the rows added later.
    cache->SetDefaultValues(false);
    // Read by position: the dataset's cursor and its handlers are left alone.
    std::vector<std::pair<const TField *, TField *>> paires;
    // The field pairs are resolved once here, so the row loop does no lookup by name.
    for (int i = 0; i < cache->FieldCount(); ++i)
        paires.emplace_back(QELDataSet->FieldByName(cache->Fields(i)->FieldName()), cache->Fields(i));
    for (int pos = 0; pos < QELDataSet->OrderCount(); ++pos) {
        cache->Append();
        for (const auto &[source, cible] : paires)
            cible->SetValue(QELDataSet->RecordValueAt(pos, source));
        cache->Post();
    }
    cache->SetDefaultValues(true);
    cache->AddIndex(u"PrimaryKey"_s, ChampsClePrimaire, TIndexOptions{ixPrimary, ixUnique});
    // RechercherCleCache reads the key fields from the current index, so this index must stay
    // selected for the cache to be searched by primary key.
    cache->SetIndexName(u"PrimaryKey"_s);
    // Replaces and destroys an earlier cache of the same table, so a pointer obtained from
    // TableIndexEnCache before this must not be kept. The upper-cased key is what makes later
    // lookups ignore case.
    ListeTableIndexEnCache[table.toUpper()] = std::move(cache);
}

TDataSet *TQELDataBase::TableIndexEnCache(const QString &Table)
{
    auto it = ListeTableIndexEnCache.find(Table.toUpper());
    if (it == ListeTableIndexEnCache.end())
        return nullptr;
    if (!it->second->Active()) {
        ListeTableIndexEnCache.erase(it);
        return nullptr;
    }
    return it->second.get();
}

bool TQELDataBase::RechercherCleCache(TDataSet *DataSet, const QStringList &Valeurs, const QString &Table,
                                      bool Cache)
{
    // Values are matched to index fields by position. With an index "A;B" where B is boolean, the
    // values "1" and "VRAI" are searched as "1" and "TRUE".
    const QStringList champs = DataSet->IndexFieldNames().split(u';', Qt::SkipEmptyParts);
    if (Valeurs.size() > 4)
        throw TQELDALException(QELDALMsg::Formater(64217, {QString::number(Valeurs.size())}));
    QVariantList cles;
    for (int i = 0; i < Valeurs.size(); ++i) {
        QString valeur = Valeurs.at(i);
        const TField *f = i < champs.size() ? DataSet->FindField(champs.at(i)) : nullptr;
        if (f && f->DataType() == ftBoolean) {
            if (valeur.compare(u"VRAI"_s, Qt::CaseInsensitive) == 0)
                valeur = u"TRUE"_s;
            else if (valeur.compare(u"FAUX"_s, Qt::CaseInsensitive) == 0)
                valeur = u"FALSE"_s;
        }
        cles << valeur;
    }
    const bool trouve = DataSet->FindKey(cles);
    // With Cache set a miss never returns, so callers that pass true may act on the current row
    // without testing the result.
    if (!trouve && Cache)
        throw TQELDALException(QELDALMsg::Formater(64216, {Table}));
    return trouve;
}

void TQELDataBase::AjouterEnregTableEnCache(TQELDataSet *QELDataSet)
{
    TDataSet *cache = TableIndexEnCache(QELDataSet->NomTable());
    if (!cache)
        return;
    cache->Append();
    for (int i = 0; i < cache->FieldCount(); ++i)
        cache->Fields(i)->SetValue(QELDataSet->FieldByName(cache->Fields(i)->FieldName())->Value());
    cache->Post();
}

// Takes the values from an array laid out like the dataset's fields, not from its current record.
void TQELDataBase::AjouterEnregTableEnCache(TQELDataSet *QELDataSet, const QVariant &ArrayValeurChamps)
{
    TDataSet *cache = TableIndexEnCache(QELDataSet->NomTable());
    if (!cache)
        return;
    cache->Append();
    for (int i = 0; i < cache->FieldCount(); ++i) {
        const TField *source = QELDataSet->FieldByName(cache->Fields(i)->FieldName());
        // The array is read at the source field's index in the dataset, not at the cache position:
        // if the cache's second field is the dataset's fourth, element 3 is taken.
        cache->Fields(i)->SetValue(Element(ArrayValeurChamps, source->Index()));
    }
    cache->Post();
}

// ValeurClePrimaire must be the key the cache still holds, that is, the one before the change: the
// row is found by it and then overwritten, key fields included.
void TQELDataBase::ModifierEnregTableEnCache(TQELDataSet *QELDataSet, const QStringList &ValeurClePrimaire)
{
    const QString table = QELDataSet->NomTable();
    TDataSet *cache = TableIndexEnCache(table);
    if (!cache)
        return;
    RechercherCleCache(cache, ValeurClePrimaire, table, true);
    cache->Edit();
    // A cache field that the dataset lacks is skipped and keeps its cached value.
    for (int i = 0; i < cache->FieldCount(); ++i)
        if (const TField *source = QELDataSet->FindField(cache->Fields(i)->FieldName()))
            cache->Fields(i)->SetValue(source->Value());
    cache->Post();
}

void TQELDataBase::SupprimerEnregTableEnCache(const QString &Table, const QStringList &ValeurClePrimaire)
{
    TDataSet *cache = TableIndexEnCache(Table);
    if (!cache)
        return;
    // The search must come before the deletion: it puts the cursor on the row, and its exception
    // on a miss keeps another row from being deleted.
    RechercherCleCache(cache, ValeurClePrimaire, Table, true);
    cache->Delete();
}

// Without a cache for the table nothing is checked and the call returns normally. With one, a
// successful check moves the cache's cursor to the record.
void TQELDataBase::VerifierEnregCacheExiste(const QString &Table, const QStringList &ValeurClePrimaire)
{
    if (TDataSet *cache = TableIndexEnCache(Table))
        RechercherCleCache(cache, ValeurClePrimaire, Table, true);
}

void TQELDataBase::SupprimerTableIndexEnCache(const QString &Tables)
{
    // Names are trimmed and upper-cased to match the map's keys, so "Clients, lignes" drops
    // CLIENTS and LIGNES. Names without a cache are ignored.
    for (const QString &table : Tables.split(u',', Qt::SkipEmptyParts))
        ListeTableIndexEnCache.erase(table.trimmed().toUpper());
}

// --- Integrity cascades ---

void TQELDataBase::SetRelationsIntegrites(std::unique_ptr<TIntegritesBase> regles)
{
    // The previous rules are destroyed here. With null, ReglesIntegrite returns an empty list and
    // both cascades go straight to the engine.
    FRelationsIntegrites = std::move(regles);
}

bool TQELDataBase::AutoriserGestionRelations()
{
    if (!FConnected)
        throw TQELDALException(QELDALMsg::Texte(64245));
    return true;
}

std::vector<TTableIntegriteBase *> TQELDataBase::ReglesIntegrite(TQELDataSet *Table) const
{
    if (!FRelationsIntegrites)
        return {};
    return FRelationsIntegrites->Regles(Table->NomTable().toUpper());
}

// FMoteur is dereferenced at once, so callers must have made sure there is an engine.
template<typename F>
void TQELDataBase::DansUnBloc(F travail)
{
    // A block already open belongs to the caller, who ends it; one opened here ends here, and a
    // failure rolls it back instead of leaving it open.
    const bool ouvert = !FMoteur->BlocTransactionnelActif();
    if (ouvert)
        DebutBlocTransactionnel(false);
    try {
        travail();
    } catch (...) {
        // In a block the caller opened, nothing is undone here; the exception is passed on and the
        // caller decides.
        if (ouvert)
            AnnulerBlocTransactionnel();
        throw;
    }
    if (ouvert)
        FinBlocTransactionnel();
}

// ValeurChamps holds the new values by field index; ChampsClePrimaireModifies holds the old key
// values as "name=value". Both lists of names are copies, so removing entries leaves the caller's
// lists intact.
void TQELDataBase::ModificationCascade(TQELDataSet *Table, QStringList ChampsModifies,
                                       const QVariant &ValeurChamps, QStringList ChampsClePrimaireModifies)
{
    VerifierMoteur(64215);
    const std::vector<TTableIntegriteBase *> regles = ReglesIntegrite(Table);
    if (regles.empty()) {
        FMoteur->Modifier(Table, ChampsModifies.join(u','), ChampsClePrimaireModifies, ValeurChamps);
        return;
    }
    struct TNouvelleCle
    {
        TTableIntegriteBase *Regle;
        // Key values joined with SeparateurCles in the order of the rule's IndexTable.
        QString Ancienne, Nouvelle;
    };
    std::vector<TNouvelleCle> changements;
    // Every rule of the table reads the change as it was asked: a second rule over the same key is
    // re-keyed too. What the rules take over leaves the lists the engine updates afterwards.
    const QStringList champsDemandes = ChampsModifies;
    const QStringList clesDemandees = ChampsClePrimaireModifies;
    // With AvantEgal only the part before the first "=" is compared, so "CODE=A1" is found under
    // "code". Returns -1 when the name is absent.
    const auto position = [](const QStringList &Liste, const QString &Nom, bool AvantEgal) {
        for (qsizetype i = 0; i < Liste.size(); ++i) {
            const QString nom = AvantEgal ? Liste.at(i).section(u'=', 0, 0) : Liste.at(i).trimmed();
            if (nom.compare(Nom, Qt::CaseInsensitive) == 0)
                return i;
        }
        return qsizetype(-1);
    };
    for (TTableIntegriteBase *regle : regles) {
        QStringList anciennes, nouvelles;
        bool recle = false;
        // For an IndexTable "SOC;CODE" with CODE changed from A1 to B2 and SOC staying 1, the old
        // key is made of 1 and A1 and the new one of 1 and B2. A changed NOM stays in the list for
        // the engine.
        for (const QString &nom : regle->IndexTable().split(u';', Qt::SkipEmptyParts)) {
            const TField *f = Table->FieldByName(nom);
            const QString valeur = Texte(Element(ValeurChamps, f->Index()));
            // An unchanged key field still goes into both keys, because the rule needs the whole
            // key.
            if (position(champsDemandes, nom, false) < 0) {
                anciennes << valeur;
                nouvelles << valeur;
                continue;
            }
            recle = true;
            const qsizetype ligne = position(clesDemandees, nom, true);
            // A changed key field without its old value stops the update here, before a block is
            // opened or a rule has run.
            if (ligne < 0)
                throw TQELDALException(QELDALMsg::Texte(64180));
            // Takes everything after the first "=", so an old value that itself contains "=" is
            // kept whole.
            anciennes << clesDemandees.at(ligne).section(u'=', 1);
            nouvelles << valeur;
            // Positions are searched again in the working lists, which shrink as entries go; a
            // field already removed for an earlier rule gives -1 and is passed over.
            if (const qsizetype i = position(ChampsModifies, nom, false); i >= 0)
                ChampsModifies.removeAt(i);
            if (const qsizetype i = position(ChampsClePrimaireModifies, nom, true); i >= 0)
                ChampsClePrimaireModifies.removeAt(i);
        }
        if (recle)
            changements.push_back({regle, anciennes.join(SeparateurCles), nouvelles.join(SeparateurCles)});
    }
    // No rule's key was touched, so a plain update is enough and no block is opened here.
    if (changements.empty()) {
        FMoteur->Modifier(Table, ChampsModifies.join(u','), ChampsClePrimaireModifies, ValeurChamps);
        return;
    }
    DansUnBloc([&] {
        // The rules give the record its new key first, so that the other changed fields then reach
        // the record under that key.
        for (const TNouvelleCle &c : changements)
            c.Regle->Modifier(c.Ancienne, c.Nouvelle, nullptr);
        // Empty when the rules' keys covered every changed field; the engine then has nothing left
        // to write.
        if (!ChampsModifies.isEmpty())
            FMoteur->Modifier(Table, ChampsModifies.join(u','), ChampsClePrimaireModifies, ValeurChamps);
    });
}

void TQELDataBase::SuppressionCascade(TQELDataSet *Table)
{
    VerifierMoteur(64215);
    const std::vector<TTableIntegriteBase *> regles = ReglesIntegrite(Table);
    if (regles.empty()) {
        FMoteur->Supprimer(Table);
        return;
    }
    // The engine's own Supprimer is not called on this path: deleting the record is left to the
    // rules, and a failure in one of them also undoes what earlier ones did if the block was
    // opened here.
    DansUnBloc([&] {
        for (TTableIntegriteBase *regle : regles) {
            QStringList valeurs;
            for (const QString &nom : regle->IndexTable().split(u';', Qt::SkipEmptyParts))
                valeurs << Table->FieldByName(nom)->AsString();
            // The list holds one key, whose parts are joined into a single string in IndexTable
            // order, as in ModificationCascade.
            regle->Supprimer({valeurs.join(SeparateurCles)}, nullptr);
        }
    });
}
