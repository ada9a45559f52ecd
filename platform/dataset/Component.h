#pragma once

#include <QString>
#include <vector>

enum TOperation { opInsert, opRemove };

// Base of the named objects that point at one another (datasets, data sources, databases): an
// owner frees what it owns, and every object that asked for it (FreeNotification) is told with
// Notification(obj, opRemove) before an object dies, so that no pointer to it outlives it.
class TComponent
{
public:
    explicit TComponent(TComponent *owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    const QString &Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    TComponent *Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent *Components(int index) const { return FComponents.at(index); }
    // The class name for messages, as the system prints it ("TQELTable").
    virtual QString ClassName() const { return QStringLiteral("TComponent"); }

    // Asks to be told when `other` is destroyed; mutual, as the platform does it.
    void FreeNotification(TComponent *other);
    void RemoveFreeNotification(TComponent *other);
    // True while the destructor runs (its notifications are being sent).
    bool Destroying() const { return FDestroying; }

protected:
    // Called when a component this one is linked with is destroyed (opRemove). Overrides drop
    // their pointer to it, then call the base.
    virtual void Notification(TComponent *component, TOperation operation);
    // Called by the destructor of a derived class that must tell its partners while its own
    // members are still alive; the base destructor then has nothing left to send.
    void NotifyDestruction();

private:
    void InsertComponent(TComponent *child);
    void RemoveComponent(TComponent *child);

    QString FName;
    int FTag = 0;
    TComponent *FOwner = nullptr;
    std::vector<TComponent *> FComponents;
    std::vector<TComponent *> FFreeNotifies;
    bool FDestroying = false;
};
