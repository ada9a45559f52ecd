#pragma once

#include <vector>

// What a binding attaches to a control so that the control can report its edits and moves. The
// binding implements the observers; the control only calls them.

// The link of a grid to its bound data: the grid asks it to enter edit, marks the edit modified and
// asks it to write the grid's values into the data.
class IEditGridLinkObserver
{
public:
    virtual ~IEditGridLinkObserver() = default;
    // Enters edit mode; false when the data refuses.
    virtual bool Edit() = 0;
    virtual void Modified() = 0;
    virtual bool IsEditing() const = 0;
    // Writes the control's values into the bound data; raises when the data refuses them.
    virtual void Update() = 0;
    // Drops the pending edit.
    virtual void Reset() = 0;
};

// Told when the control's current position (row) changed.
class IPositionLinkObserver
{
public:
    virtual ~IPositionLinkObserver() = default;
    virtual void PositionChanged() = 0;
};

// The observers a control holds; the control owns none of them.
class TObservers
{
public:
    IEditGridLinkObserver *EditGridLink() const { return FEditGridLink; }
    void SetEditGridLink(IEditGridLinkObserver *Observateur) { FEditGridLink = Observateur; }
    const std::vector<IPositionLinkObserver *> &PositionLinks() const { return FPositionLinks; }
    void AjouterPositionLink(IPositionLinkObserver *Observateur)
    {
        RetirerPositionLink(Observateur);
        FPositionLinks.push_back(Observateur);
    }
    void RetirerPositionLink(IPositionLinkObserver *Observateur) { std::erase(FPositionLinks, Observateur); }

private:
    IEditGridLinkObserver *FEditGridLink = nullptr;
    std::vector<IPositionLinkObserver *> FPositionLinks;
};
