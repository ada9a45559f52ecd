// The table's key search, master/detail reading and the write-through of its edits, posts and
// deletes.
#include "base/QELHachage.h"
#include "base/QELVariant.h"
#include "dal/QELBdd.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELTable.h"
#include "platform/dataset/DataSource.h"

#include <QScopedValueRollback>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// These fields are compared by an MD5 fingerprint taken before the edit, where the other fields
// are compared by value.
bool EstMemoOuBlob(const TField *f)
{
    return f->DataType() == ftMemo || f->DataType() == ftWideMemo || f->DataType() == ftBlob;
}

// Two byte arrays: equal when both are null or hold the same bytes.
bool ComparerValeursBlob(const QVariant &a, const QVariant &b)
{
    // Nullity is settled before the bytes: a null value converts to an empty array, so comparing
    // bytes alone would make null equal to an empty blob.
    if (a.isNull() && b.isNull())
        return true;
    if (a.isNull() != b.isNull())
        return false;
    return a.toByteArray() == b.toByteArray();
}

// Keeps the list sorted and free of duplicates, both without regard to case. The binary search
// relies on the list already being in that order: "Nom" added to "Adresse;Ville" goes in at
// position 1, and "VILLE" is then ignored.
void AjouterNomTrie(QStringList &liste, const QString &nom)
{
    if (liste.contains(nom, Qt::CaseInsensitive))
        return;
    auto pos = std::lower_bound(liste.begin(), liste.end(), nom, [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    liste.insert(pos, nom);
}

} // namespace

// --- Searching ---

void TQELTable::VerifierModeRecherche()
{
    // In search mode memory holds only the records already asked for, so browsing them would pass
    // for browsing the whole table. The refusal (64218) is lifted while rows are being loaded,
    // during FindKey, during a refresh and when AutoriserModif is set.
    if (FModeChargement == mcRecherche && State() == dsBrowse && !EnAlimentation && !EnFindKeyMcRecherche &&
        !RafraichissementEnCours && !FAutoriserModif)
        throw TQELDALException(QELDALMsg::Texte(64218));
}

void TQELTable::InternalFirst()
{
    // The check comes before the base call, so a refused move leaves the cursor where it was. The
    // three other moves below do the same.
    VerifierModeRecherche();
    TQELDataSet::InternalFirst();
}

void TQELTable::InternalLast()
{
    VerifierModeRecherche();
    TQELDataSet::InternalLast();
}

bool TQELTable::InternalNext()
{
    VerifierModeRecherche();
    return TQELDataSet::InternalNext();
}

bool TQELTable::InternalPrior()
{
    VerifierModeRecherche();
    return TQELDataSet::InternalPrior();
}

// Searches the current index, or the primary key when the table has no index name. A full key goes
// to the base search, a shorter one to Locate on the leading fields, and a longer one is an error.
// In search mode a miss in memory is followed by a read of the store and a second search.
bool TQELTable::FindKey(const QVariantList &keyValues)
{
    if (!Active())
        throw TQELDALException(QELDALMsg::Texte(64183));
    ChargerTable();
    QScopedValueRollback<bool> enFindKey(EnFindKey, true);
    // Lets VerifierModeRecherche accept the moves made by this search. The rollback puts the flag
    // back on every exit, exceptions included.
    QScopedValueRollback<bool> enRecherche(EnFindKeyMcRecherche, FModeChargement == mcRecherche);

    // Without an index of its own the table searches by its primary key, and gets its order back
    // afterwards.
    const QString indexAvant = IndexName();
    // Saved before the primary key index is selected, because a table without an index name may
    // still be ordered by a list of fields, which has to come back afterwards.
    const QString champsAvant = IndexFieldNames();
    const bool indexTemporaire = indexAvant.isEmpty();
    if (indexTemporaire)
        if (TQELDataBase *base = DataBase())
            if (const QString pk = base->ObtenirIndexClePrimaire(FTableName);
                !pk.isEmpty() && IndexDefs().IndexOf(pk) >= 0)
                TQELDataSet::SetIndexName(pk);
    // Does nothing when the table had its own index or when no temporary one could be selected. It
    // is called on both the normal and the failing exit, so a failed search does not leave the
    // table in primary key order.
    auto restaurerIndex = [&] {
        if (!indexTemporaire || IndexName().isEmpty())
            return;
        if (champsAvant.isEmpty())
            TQELDataSet::SetIndexName(QString());
        else
            SetIndexFieldNames(champsAvant);
    };

    bool resultat = false;
    try {
        const QString champs = IndexFieldNames().trimmed();
        if (champs.isEmpty())
            throw TQELDALException(QELDALMsg::Formater(64240, {FTableName}));
        const QStringList noms = champs.split(u';');
        const int f = int(noms.size());
        const int v = int(keyValues.size());
        // The key compares as the engines read the stored values: a record read from the store
        // is found with the key as the caller wrote it.
        QList<TField *> champsCle;
        // An index field may carry a suffix after a colon, which is cut off to get the field name:
        // "CODE:D" gives "CODE". The loop stops at the shorter list, so two values against three
        // index fields convert two values.
        for (int i = 0; i < f && i < v; ++i)
            champsCle << FindField(noms.at(i).section(u':', 0, 0).trimmed());
        const QVariantList cle = CleLue(champsCle, keyValues);
        if (v == f) {
            const TIndexOptions options = CurrentIndexOptions();
            bool dejaSurLaCle = false;
            // A unique, case-sensitive index holds at most one record per key. If the current
            // record already has the key, it is the answer and no search is needed.
            if (options.Contains(ixUnique) && !options.Contains(ixCaseInsensitive) && !TDataSet::IsEmpty()) {
                dejaSurLaCle = true;
                // Both sides are compared as text, and the loop stops at the first field that
                // differs.
                for (int i = 0; i < f && dejaSurLaCle; ++i)
                    dejaSurLaCle = FieldByName(noms.at(i).section(u':', 0, 0).trimmed())->AsString() ==
                                   QELVariant::ConvertirEnChaine(cle.at(i));
            }
            if (dejaSurLaCle) {
                resultat = !IsEmpty();
                CheckBrowseMode();
                // The cursor does not move here, so the scroll event is raised by hand and its
                // handlers run as after a real search. Controls are enabled again on both paths,
                // since a handler may throw.
                DisableControls();
                try {
                    DoAfterScroll();
                } catch (...) {
                    EnableControls();
                    throw;
                }
                EnableControls();
            } else {
                resultat = TQELDataSet::FindKey(cle);
            }
        } else if (v > f) {
            throw TQELDALException(QELDALMsg::Texte(64179));
        } else {
            // With index "A;B;C" and two values, the search is on "A;B". A single value is passed
            // bare and several as a list, the two forms that ValeursLues tells apart.
            QVariantList textes;
            for (const QVariant &valeur : cle)
                textes << QELVariant::ConvertirEnChaine(valeur);
            resultat =
                Locate(noms.mid(0, v).join(u';'), textes.size() == 1 ? textes.first() : QVariant(textes));
        }
        // Lowered before the store is read; the rollback still restores the value the flag had on
        // entry.
        EnFindKey = false;
        // In search mode a miss in memory only means that the record has not been read yet, so the
        // engine is asked for that key.
        if (!resultat && FModeChargement == mcRecherche) {
            bool lu = false;
            {
                // Marks the incoming row as coming from the store: DoBeforePost and DoAfterPost
                // then skip the write-through, and the row is not sent back. Event handlers are
                // detached for the same time and restored even if the read fails.
                QScopedValueRollback<bool> alimentation(EnAlimentation, true);
                auto evenements = DesactiverEvenements();
                try {
                    lu = Moteur()->ChargerEnregistrement(this, IndexFieldNames(), cle);
                } catch (...) {
                    RestaurerEvenements(std::move(evenements));
                    throw;
                }
                RestaurerEvenements(std::move(evenements));
            }
            // The engine only adds the row to memory; this second search puts the cursor on it.
            if (lu)
                resultat = TQELDataSet::FindKey(cle);
        }
    } catch (...) {
        restaurerIndex();
        throw;
    }
    restaurerIndex();
    return resultat;
}

bool TQELTable::FindKey(const QVariantList &keyValues, bool ForcerRafraichissement)
{
    if (FindKey(keyValues))
        return true;
    if (!ForcerRafraichissement)
        return false;
    // The refresh covers this table only, and the search is repeated once: a second miss is final.
    QELBdd::RafraichirTables({this});
    return FindKey(keyValues);
}

// Converts a list value by value. A single value with one field is wrapped in a list for CleLue
// and unwrapped again; a single value given for several fields cannot be paired with them and is
// returned unchanged.
QVariant TQELTable::ValeursLues(const QString &keyFields, const QVariant &keyValues)
{
    QList<TField *> champs;
    for (const QString &nom : keyFields.split(u';', Qt::SkipEmptyParts))
        champs << FindField(nom.trimmed());
    if (keyValues.typeId() == QMetaType::QVariantList)
        return CleLue(champs, keyValues.toList());
    return champs.size() == 1 ? CleLue(champs, {keyValues}).first() : keyValues;
}

bool TQELTable::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    VerifierModeRecherche();
    // A whole value compares as the engines read it; a partial one is the start the caller typed.
    const bool trouve = TQELDataSet::Locate(
        keyFields, options.Contains(loPartialKey) ? keyValues : ValeursLues(keyFields, keyValues), options);
    // A miss is reliable only if every searched field was read at opening. With only CODE loaded,
    // a failed search on "CODE" returns false, while one on "CODE;VILLE" raises 64211.
    if (!trouve && FModeChargement == mcPartiel && ExisteChampsNonCharge) {
        // A field read only on demand holds nothing yet in most records: not finding is no answer.
        for (const QString &nom : keyFields.split(u';', Qt::SkipEmptyParts))
            if (!ListeChampsCharges.contains(nom.trimmed(), Qt::CaseInsensitive))
                throw TQELDALException(QELDALMsg::Texte(64211));
    }
    return trouve;
}

QVariant TQELTable::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    VerifierModeRecherche();
    return TQELDataSet::Lookup(keyFields, ValeursLues(keyFields, keyValues), resultFields);
}

// --- Master/detail ---

void TQELTable::MasterChanged()
{
    if (MasterFields().isEmpty())
        return;
    TDataSet *maitre = MasterSource() ? MasterSource()->DataSet() : nullptr;
    auto *tableMaitre = dynamic_cast<TQELTable *>(maitre);
    // A master being inserted has no stored details yet, and a master may have detail loading
    // switched off. In both cases the base handles the change without a read of the store.
    if (maitre &&
        (maitre->State() == dsInsert || (tableMaitre && tableMaitre->DesactiverChargementDetail()))) {
        TQELDataSet::MasterChanged();
        return;
    }
    if (!maitre || !Active() || !maitre->Active() || EnAlimentation)
        return;
    if (maitre->IsEmpty()) {
        TQELDataSet::MasterChanged();
        return;
    }
    QScopedValueRollback<bool> miseAJour(MiseAJourIndex, true);
    // The base is called a first time so that ChargerDetail can see whether memory already holds
    // details for the new master record. It is called again only if rows were added, so that they
    // are taken into account.
    if (TDataSet::IsEmpty()) {
        TQELDataSet::MasterChanged();
        if (ChargerDetail())
            TQELDataSet::MasterChanged();
        return;
    }
    // The key is noted before the base call, which may change the current record. Afterwards the
    // same record is looked for among the new details, and the first one is taken if it is no
    // longer there.
    QVariantList cle;
    const QString champsCle = ChampsClePrimaire();
    for (const QString &nom : champsCle.split(u';', Qt::SkipEmptyParts))
        cle << FieldByName(nom.trimmed())->Value();
    TQELDataSet::MasterChanged();
    if (ChargerDetail())
        TQELDataSet::MasterChanged();
    // The base Locate is named explicitly to bypass this class's own version, which would refuse
    // the search in search mode or raise 64211 on a miss.
    if (!champsCle.isEmpty() && !TDataSet::IsEmpty() &&
        !TQELDataSet::Locate(champsCle, cle.size() == 1 ? cle.first() : QVariant(cle)))
        First();
}

// Falls back on the index fields when no detail fields are set, and cuts any suffix after a colon:
// "CLIENT:D;LIGNE" gives CLIENT and LIGNE. Callers pair the result with the master fields by
// position, so the order matters.
QStringList TQELTable::ChampsDetail() const
{
    QStringList champs = (DetailFields().isEmpty() ? IndexFieldNames() : DetailFields()).split(u';');
    for (QString &c : champs)
        c = c.section(u':', 0, 0).trimmed();
    return champs;
}

// Reads the details of the current master record from the store and returns true only if rows were
// added. Nothing is read when details are already visible, when the table was fully loaded at
// opening, or when detail loading is switched off.
bool TQELTable::ChargerDetail()
{
    if (!TDataSet::IsEmpty() || FModeChargement == mcComplet || FDesactiverChargementDetail)
        return false;
    if (MasterFields().isEmpty())
        throw TQELDALException(QELDALMsg::Formater(64207, {Name().isEmpty() ? FTableName : Name()}));
    // The master source is used without a null test: MasterChanged comes here only with an open,
    // non-empty master.
    TDataSet *maitre = MasterSource()->DataSet();
    const QStringList nomsMaitre = MasterFields().split(u';', Qt::SkipEmptyParts);
    QVariantList valeurs;
    for (const QString &nom : nomsMaitre)
        valeurs << maitre->FieldByName(nom.trimmed())->Value();
    const QStringList champs = ChampsDetail();
    const int avant = OrderCount();
    QScopedValueRollback<bool> alimentation(EnAlimentation, true);
    auto evenements = DesactiverEvenements();
    try {
        // Only as many detail fields as there are master values are used. With one master field
        // and an index on "CLIENT;LIGNE", the read is limited by CLIENT alone.
        Moteur()->RenseignerTableDetail(this, champs.mid(0, valeurs.size()).join(u';'), valeurs);
    } catch (...) {
        RestaurerEvenements(std::move(evenements));
        throw;
    }
    RestaurerEvenements(std::move(evenements));
    return OrderCount() != avant;
}

void TQELTable::DoOnNewRecord()
{
    if (!EnAlimentation) {
        // Default values are filled without the fields' own handlers.
        struct TGestionnaires
        {
            TField::TFieldNotifyEvent change, validation;
            TField::TFieldSetTextEvent texte;
        };
        std::vector<TGestionnaires> sauves;
        for (int i = 0; i < FieldCount(); ++i) {
            TField *f = Fields(i);
            // The handlers are moved out of the fields, not copied, so restaurer must run exactly
            // once on each path or the fields would lose them.
            sauves.push_back({std::exchange(f->OnChange, nullptr), std::exchange(f->OnValidate, nullptr),
                              std::exchange(f->OnSetText, nullptr)});
        }
        auto restaurer = [&] {
            for (int i = 0; i < FieldCount() && i < int(sauves.size()); ++i) {
                TField *f = Fields(i);
                f->OnChange = std::move(sauves[i].change);
                f->OnValidate = std::move(sauves[i].validation);
                f->OnSetText = std::move(sauves[i].texte);
            }
        };
        try {
            TQELDataSet::DoOnNewRecord();
        } catch (...) {
            restaurer();
            throw;
        }
        restaurer();
    } else {
        TQELDataSet::DoOnNewRecord();
    }
    // The handlers are back in place by now, so filling in the link values does trigger them,
    // unlike the default values above.
    if (TDataSet *maitre = MasterSource() ? MasterSource()->DataSet() : nullptr) {
        // Each master field fills the detail field of its name, or else the detail field it is
        // linked to.
        const QStringList noms = MasterFields().split(u';', Qt::SkipEmptyParts);
        const QStringList details = ChampsDetail();
        for (int i = 0; i < noms.size(); ++i) {
            const QString nom = noms.at(i).trimmed();
            // A master field CLIENT linked to REF_CLIENT fills a detail field CLIENT if there is
            // one, and REF_CLIENT otherwise. A name found on neither side is skipped without an
            // error.
            TField *f = FindField(nom);
            if (!f && i < details.size())
                f = FindField(details.at(i));
            if (f && maitre->FindField(nom))
                f->SetValue(maitre->FieldByName(nom)->Value());
        }
    }
}

// --- Editing: the stored record is read again first ---

void TQELTable::AjouterEmpreintesMemo()
{
    // Stores one "name=MD5" line per memo or blob field as it stands before the edit. DoBeforePost
    // computes the fingerprints again and counts a field as modified when they differ.
    ListeValeursChampsMemo.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        const TField *f = Fields(i);
        if (f->FieldKind() == fkData && EstMemoOuBlob(f))
            ListeValeursChampsMemo << f->FieldName() + u"="_s + QELHachage::MD5(f->AsString());
    }
}

// Brings the current record in line with the store before the user edits it. The stored row is
// read into DataSetReference, and only the fields that differ are written to the record in memory.
void TQELTable::RelireEnregistrement(const QString &cle)
{
    TQELDAL *moteur = Moteur();
    TDataSet *reference = DataSetReference.get();
    ListeValeursChampsMemo.clear();
    moteur->RecupererEnregistrements(this, reference, ChampsClePrimaire(), {cle});
    try {
        // No row for this key means that the record is no longer in the store, so the edit is
        // refused with 64176.
        if (!reference->Active() || reference->IsEmpty())
            throw TQELDALException(QELDALMsg::Formater(64176, {FTableName}));
        CalculerMappage();
        const std::vector<int> &mappage = Mappage;
        const int position = CursorPosition();
        for (int i = 0; i < FieldCount(); ++i) {
            // No reference column feeds this field, so it keeps its value in memory.
            if (mappage[i] < 0)
                continue;
            TField *f = Fields(i);
            const QVariant v = moteur->ObtenirValeurChamp(this, reference, i, mappage[i]);
            const QVariant actuel = f->Value();
            if (!EstMemoOuBlob(f)) {
                // The value read is converted to the field's storage form first, so that a mere
                // difference of type does not count as a change. Nullity is compared separately.
                if (v.isNull() != actuel.isNull() || (!v.isNull() && f->ToStorage(v) != actuel))
                    SetRecordValueAt(position, f, v);
                continue;
            }
            // A null in the store and an empty text in memory count as the same content, and
            // nothing is written.
            if (!(v.isNull() && f->AsString().isEmpty())) {
                const bool different = f->DataType() == ftBlob
                                           ? !ComparerValeursBlob(v, actuel)
                                           : (v.isNull() != actuel.isNull() || f->ToStorage(v) != actuel);
                if (different)
                    SetRecordValueAt(position, f, v);
            }
            // Taken after the update, so the fingerprint describes the stored content. Taken
            // earlier, it would make DoBeforePost report another connection's change as the user's
            // own.
            ListeValeursChampsMemo << f->FieldName() + u"="_s + QELHachage::MD5(f->AsString());
        }
        // A record read again is complete.
        SetRecordTagAt(position, 1);
    } catch (...) {
        reference->Close();
        throw;
    }
    reference->Close();
}

void TQELTable::DoBeforeEdit()
{
    if (EnAlimentation)
        return;
    // Stays open after this method returns and is closed by DoAfterEdit, or by the handler below
    // if the edit fails. Until then DoBeforePost and InternalDelete refuse to run (64206).
    DebutOperationInterne();
    try {
        TQELDataSet::DoBeforeEdit();
        QScopedValueRollback<bool> alimentation(EnAlimentation, true);
        // Each key value is followed by the separator, so the split ends with an empty element
        // that is not a key: a two-field key gives three parts, and the last is removed.
        QStringList cles = CleEnregistrement().split(SeparateurCles);
        if (!cles.isEmpty() && cles.last().isEmpty())
            cles.removeLast();
        TQELDataBase *base = DataBase();
        if (base && base->TableIndexEnCache(FTableName))
            base->VerifierEnregCacheExiste(FTableName, cles);
        TQELDAL *moteur = Moteur();
        // Every engine re-reads: a row deleted or changed by another connection must show before the
        // user types, whatever stores the table.
        if (!moteur->BlocTransactionnelActif() && RecupDerniereVersionEnreg && DataSetReference)
            RelireEnregistrement(cles.join(SeparateurCles));
        else
            AjouterEmpreintesMemo();
    } catch (...) {
        FinOperationInterne();
        throw;
    }
}

void TQELTable::DoAfterEdit()
{
    TQELDataSet::DoAfterEdit();
    FinOperationInterne();
}

void TQELTable::EditAsync()
{
    // Only the re-read is skipped: DoBeforeEdit then takes the fingerprints from the values in
    // memory.
    QScopedValueRollback<bool> relire(RecupDerniereVersionEnreg, false);
    Edit();
}

// --- Posting ---

void TQELTable::DoBeforePost()
{
    TQELDataSet::DoBeforePost();
    if (EnAlimentation)
        return;
    if (OperationInterneEnCours())
        throw TQELDALException(QELDALMsg::Texte(64206));
    TQELDataBase *base = BaseOuverte();
    if (base && !AutoReposition())
        throw TQELDALException(QELDALMsg::Texte(64232));
    PostEnCours = true;
    // Kept because DoAfterPost must still know whether this was an edit or an insert once the
    // record has been posted.
    StatePrecedent = State();
    ValeursAvantEdition.clear();
    // Filled for an edit only. After an insert the list stays empty, and
    // RetablirValeursAvantEdition does nothing.
    if (StatePrecedent == dsEdit)
        for (int i = 0; i < FieldCount(); ++i)
            ValeursAvantEdition << Fields(i)->OldValue();
    try {
        for (const QString &ligne : std::as_const(ListeValeursChampsMemo)) {
            const QString nom = ligne.section(u'=', 0, 0);
            if (const TField *f = FindField(nom);
                f && QELHachage::MD5(f->AsString()) != ligne.section(u'=', 1))
                AjouterNomTrie(ListeChampsModifies, f->FieldName());
        }
        if (NouvellesValeurChamps.isNull()) {
            PreparerNouvellesValeurs(true);
            MemoriserAnciennesCles(true);
        }
        QVariantList valeurs = NouvellesValeurChamps.toList();
        valeurs.resize(FieldCount() + 1);
        // Values are taken again from the fields at the last moment, whether or not the list had
        // been prepared earlier.
        for (int i = 0; i < FieldCount(); ++i)
            valeurs[i] = Fields(i)->IsNull() ? QVariant() : Fields(i)->Value();
        NouvellesValeurChamps = valeurs;

        // In this case DoAfterPost finds its insertion flag false, so the record is not sent a
        // second time.
        if (StatePrecedent == dsInsert && !ChampAutoInc().isEmpty() && !ChampAutoIncForce()) {
            // Sent now, so that the record is posted in memory with the value the store gave it.
            Moteur()->Ajouter(this, NouvellesValeurChamps);
            SetChampAutoIncForce(false);
            if (PosChampAutoInc < 0)
                PosChampAutoInc = FieldByName(ChampAutoInc())->Index();
            valeurs[PosChampAutoInc] = Fields(PosChampAutoInc)->Value();
            NouvellesValeurChamps = valeurs;
            if (base && base->TableIndexEnCache(FTableName))
                base->AjouterEnregTableEnCache(this, NouvellesValeurChamps);
        } else if (MasterSource()) {
            // Keeps the post from reading details from the store. DoAfterPost lifts this, as does
            // the handler below on failure.
            FDesactiverChargementDetail = true;
        }
    } catch (...) {
        PostEnCours = false;
        if (MasterSource())
            FDesactiverChargementDetail = false;
        throw;
    }
}

void TQELTable::DoAfterPost()
{
    if (EnAlimentation) {
        TQELDataSet::DoAfterPost();
        return;
    }
    // An edit that changed no field sends nothing to the store.
    const bool modification = StatePrecedent == dsEdit && !ListeChampsModifies.isEmpty();
    const bool insertion = StatePrecedent == dsInsert && (ChampAutoInc().isEmpty() || ChampAutoIncForce());
    TQELDataBase *base = nullptr;
    try {
        base = BaseOuverte();
        if (MasterSource())
            FDesactiverChargementDetail = false;
        if (base) {
            if (modification) {
                base->ModificationCascade(this, ListeChampsModifies, NouvellesValeurChamps,
                                          ListeChampsClePrimaireModifies);
                ListeChampsClePrimaireModifies.clear();
            } else if (insertion) {
                Moteur()->Ajouter(this, NouvellesValeurChamps);
                SetChampAutoIncForce(false);
            }
        }
    } catch (...) {
        PostEnCours = false;
        ListeValeursChampsMemo.clear();
        ListeChampsModifies.clear();
        // The record is already posted in memory: it must not show a change the store refused (a key
        // the store does not have could not be found again, nor the change tried again).
        if (modification)
            RetablirValeursAvantEdition();
        throw;
    }
    PostEnCours = false;
    ListeValeursChampsMemo.clear();
    // The new values may have changed the link to the master, so the details are worked out again.
    // This needs the detail loading flag, cleared above.
    if (MasterSource() && (modification || insertion))
        MasterChanged();

    {
        QScopedValueRollback<bool> post(PostEnCours, true);
        QScopedValueRollback<bool> detail(FDesactiverChargementDetail, true);
        const bool repositionnement = AutoReposition();
        // Repositioning is suspended only for the base call and then restored on both paths.
        if (base && base->TableIndexEnCache(FTableName) && State() != dsBrowse)
            SetAutoReposition(false);
        try {
            TQELDataSet::DoAfterPost();
        } catch (...) {
            SetAutoReposition(repositionnement);
            ListeChampsModifies.clear();
            throw;
        }
        SetAutoReposition(repositionnement);
    }

    // The key cache is updated only once the store has accepted the change. A modified record is
    // passed with its former key values, since its key may have changed.
    if (base && base->TableIndexEnCache(FTableName)) {
        if (modification)
            base->ModifierEnregTableEnCache(this, AnciennesValeurClePrimaire);
        else if (insertion)
            base->AjouterEnregTableEnCache(this, NouvellesValeurChamps);
    }
    ListeChampsModifies.clear();
}

void TQELTable::RetablirValeursAvantEdition()
{
    // The saved values are matched to the fields by position, so they are usable only if there is
    // one for each field.
    if (ValeursAvantEdition.size() != FieldCount() || State() != dsBrowse)
        return;
    try {
        // Memory only: nothing is tracked or sent to the store.
        TAlimentationDepuisBase alimentation(this);
        Edit();
        for (int i = 0; i < FieldCount(); ++i)
            if (Fields(i)->FieldKind() == fkData)
                Fields(i)->SetValue(ValeursAvantEdition.at(i));
        Post();
    } catch (const std::exception &) {
        // The store's refusal is the error to report; the table shows the store once read again.
        if (State() != dsBrowse)
            Cancel();
    }
    ListeChampsModifies.clear();
    ListeChampsClePrimaireModifies.clear();
}

// --- Deleting ---

void TQELTable::InternalDelete()
{
    // The store is dealt with first: if it refuses the deletion, the exception leaves the row in
    // memory. The cache entry is also removed before the base call, while the current record can
    // still supply its key.
    if (OperationInterneEnCours())
        throw TQELDALException(QELDALMsg::Texte(64206));
    if (TQELDataBase *base = BaseOuverte()) {
        base->SuppressionCascade(this);
        if (base->TableIndexEnCache(FTableName))
            base->SupprimerEnregTableEnCache(FTableName, ObtenirValeursClePrimaire());
    }
    TQELDataSet::InternalDelete();
}
