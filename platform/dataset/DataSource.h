#pragma once

#include "platform/dataset/Component.h"
#include "platform/dataset/DataSetTypes.h"

#include <functional>
#include <vector>

class TDataLink;
class TDataSet;
class TField;

// Joins a dataset to its observers (data links): data-aware controls, detail datasets, the
// record chooser. A data source dying detaches its links; a dataset dying detaches the source.
class TDataSource : public TComponent
{
public:
    explicit TDataSource(TComponent *owner = nullptr);
    ~TDataSource() override;
    QString ClassName() const override { return QStringLiteral("TDataSource"); }

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *dataSet);
    // A disabled source sends nothing to its links, which then see an inactive dataset.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    // Controls may put the dataset into edit when the user types.
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool autoEdit) { FAutoEdit = autoEdit; }
    TDataSetState State() const;
    // Puts the dataset into edit when AutoEdit allows and it is browsing.
    void Edit();
    int LinkCount() const { return int(FLinks.size()); }

    std::function<void(TDataSource *sender, TField *field)> OnDataChange;
    std::function<void(TDataSource *sender)> OnStateChange;
    std::function<void(TDataSource *sender)> OnUpdateData;

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, const void *info);
    void AddLink(TDataLink *link);
    void RemoveLink(TDataLink *link);
    void NotifyLinksActive();

    TDataSet *FDataSet = nullptr;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
    std::vector<TDataLink *> FLinks;
};

// An observer of a dataset through a data source. Derived classes override the notifications
// they need; the user-interface layer builds its model adapter on them.
class TDataLink
{
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    // The source is enabled and its dataset open.
    bool Active() const { return FActive; }
    // The dataset is in edit or insert state.
    bool Editing() const { return FEditing; }
    // Puts the dataset into edit when the source allows it; returns whether it is editing.
    bool Edit();
    // Writes a pending control value into the record (asks UpdateData).
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance)
    {
        (void)distance;
        DataSetChanged();
    }
    virtual void RecordChanged(TField *field) { (void)field; }
    virtual void EditingChanged() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    virtual void FocusControl(TField *field) { (void)field; }

private:
    friend class TDataSource;
    void SetActive(bool active);
    void SetEditing(bool editing);
    void DataEvent(TDataEvent event, const void *info);

    TDataSource *FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FUpdating = false;
};
