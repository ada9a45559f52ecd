#include "platform/dataset/Component.h"

#include <QRecursiveMutex>

#include <algorithm>

namespace {

// Guards every notification list: two objects of different threads may be linked (a dataset and
// a database), and each link edits both lists. Notifications themselves are sent without it.
QRecursiveMutex &VerrouNotifications()
{
    static QRecursiveMutex verrou;
    return verrou;
}

} // namespace

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    NotifyDestruction();
    // Owned components go last-created first, as the platform frees them.
    while (!FComponents.empty()) {
        TComponent *child = FComponents.back();
        FComponents.pop_back();
        child->FOwner = nullptr;
        delete child;
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::NotifyDestruction()
{
    if (FDestroying)
        return;
    FDestroying = true;
    // Each partner drops its pointer; it also removes itself from our list in the process.
    for (;;) {
        TComponent *other = nullptr;
        {
            QMutexLocker verrou(&VerrouNotifications());
            if (FFreeNotifies.empty())
                break;
            other = FFreeNotifies.back();
            FFreeNotifies.pop_back();
            auto &back = other->FFreeNotifies;
            back.erase(std::remove(back.begin(), back.end(), this), back.end());
        }
        other->Notification(this, opRemove);
    }
    if (FOwner)
        FOwner->Notification(this, opRemove);
}

void TComponent::FreeNotification(TComponent *other)
{
    if (!other || other == this)
        return;
    QMutexLocker verrou(&VerrouNotifications());
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
        FFreeNotifies.push_back(other);
    if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) ==
        other->FFreeNotifies.end())
        other->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent *other)
{
    if (!other)
        return;
    QMutexLocker verrou(&VerrouNotifications());
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), other), FFreeNotifies.end());
    auto &back = other->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent *component, TOperation operation)
{
    if (operation == opRemove) {
        auto it = std::find(FComponents.begin(), FComponents.end(), component);
        if (it != FComponents.end() && component->FDestroying)
            FComponents.erase(it), component->FOwner = nullptr;
    }
}

void TComponent::InsertComponent(TComponent *child)
{
    FComponents.push_back(child);
    child->FOwner = this;
}

void TComponent::RemoveComponent(TComponent *child)
{
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), child), FComponents.end());
    child->FOwner = nullptr;
}
