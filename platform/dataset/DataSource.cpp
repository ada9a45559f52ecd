/*
 * Passes a dataset's events on to the links attached to a data source, and turns them into the
 * calls a link reacts to. The source keeps its own copy of the state, which reads inactive when it
 * is disabled or has no dataset; state events go out only when that copy changes, and other events
 * are dropped while it is inactive. Links are told first, then the source's own handlers. Each
 * link derives its active and editing flags from the source's state.
 */
#include "platform/dataset/DataSource.h"

#include "platform/dataset/DataSet.h"

#include <algorithm>

TDataSource::TDataSource(TComponent *owner)
    : TComponent(owner)
{}

TDataSource::~TDataSource()
{
    // Partners first (a detail dataset drops its master link), then the remaining links.
    NotifyDestruction();
    SetDataSet(nullptr);
    for (TDataLink *link : std::vector<TDataLink *>(FLinks)) {
        link->SetActive(false);
        // A link may outlive the source, so its pointer is cleared; its destructor would otherwise
        // call RemoveLink on a destroyed object.
        link->FDataSource = nullptr;
    }
    FLinks.clear();
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == FDataSet)
        return;
    if (FDataSet) {
        auto &list = FDataSet->FDataSources;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        RemoveFreeNotification(FDataSet);
    }
    FDataSet = dataSet;
    if (FDataSet) {
        FDataSet->FDataSources.push_back(this);
        FreeNotification(FDataSet);
    }
    DataEvent(deUpdateState, nullptr);
}

void TDataSource::SetEnabled(bool enabled)
{
    // Disabling makes DataEvent report dsInactive, whatever state the dataset itself is in.
    FEnabled = enabled;
    DataEvent(deUpdateState, nullptr);
}

TDataSetState TDataSource::State() const
{
    return FState;
}

void TDataSource::Edit()
{
    if (FAutoEdit && FDataSet && FDataSet->State() == dsBrowse)
        FDataSet->Edit();
}

void TDataSource::Notification(TComponent *component, TOperation operation)
{
    if (operation == opRemove && component == FDataSet) {
        FDataSet = nullptr;
        DataEvent(deUpdateState, nullptr);
    }
    TComponent::Notification(component, operation);
}

void TDataSource::DataEvent(TDataEvent event, const void *info)
{
    if (event == deUpdateState) {
        const TDataSetState state = (FEnabled && FDataSet) ? FDataSet->State() : dsInactive;
        if (state == FState)
            return;
        // Stored before the links are called, because they read State() instead of being handed
        // the new state.
        FState = state;
        // The loop walks a copy, as a link's reaction may add or remove links, which would
        // invalidate iterators into FLinks.
        for (TDataLink *link : std::vector<TDataLink *>(FLinks))
            link->DataEvent(deUpdateState, info);
        if (OnStateChange)
            OnStateChange(this);
        return;
    }
    if (FState == dsInactive)
        return;
    for (TDataLink *link : std::vector<TDataLink *>(FLinks))
        link->DataEvent(event, info);
    auto *field = static_cast<TField *>(const_cast<void *>(info));
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (OnDataChange)
            OnDataChange(this, field);
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        // No field goes with these events; for a scroll, info points to an int, not to a field.
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::AddLink(TDataLink *link)
{
    FLinks.push_back(link);
}

void TDataSource::RemoveLink(TDataLink *link)
{
    FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), link), FLinks.end());
}

// --- TDataLink ---

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == FDataSource)
        return;
    if (FDataSource)
        FDataSource->RemoveLink(this);
    FDataSource = source;
    if (FDataSource)
        FDataSource->AddLink(this);
    // No event announces the state a new source already has, so the link takes it over here.
    SetActive(FDataSource && FDataSource->State() != dsInactive);
    SetEditing(FDataSource && (FDataSource->State() == dsEdit || FDataSource->State() == dsInsert));
}

TDataSet *TDataLink::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Edit()
{
    if (FDataSource && !FEditing)
        FDataSource->Edit();
    // The state event sent when the dataset enters edit mode sets FEditing, so the result tells
    // whether editing really started. With auto-edit off it stays false.
    return FEditing;
}

void TDataLink::UpdateRecord()
{
    // While UpdateData runs, the flag keeps field and record changes from coming back as
    // RecordChanged. It is cleared on an exception too, or the link would go on ignoring them.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::SetActive(bool active)
{
    if (active == FActive)
        return;
    FActive = active;
    ActiveChanged();
}

void TDataLink::SetEditing(bool editing)
{
    if (editing == FEditing)
        return;
    FEditing = editing;
    EditingChanged();
}

void TDataLink::DataEvent(TDataEvent event, const void *info)
{
    if (event == deUpdateState) {
        const TDataSetState state = FDataSource ? FDataSource->State() : dsInactive;
        SetActive(state != dsInactive);
        SetEditing(state == dsEdit || state == dsInsert);
        return;
    }
    if (!FActive)
        return;
    auto *field = static_cast<TField *>(const_cast<void *>(info));
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating)
            RecordChanged(field);
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(info ? *static_cast<const int *>(info) : 0);
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(field);
        break;
    default:
        break;
    }
}
