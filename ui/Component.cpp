// TComponent: ownership of components.
#include "Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->owned_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_)
        std::erase(owner_->owned_, this);
}

void TComponent::DestroyComponents()
{
    while (!owned_.empty()) {
        // Taken off the list and unlinked before the delete, so that the component's destructor
        // does not search this list for itself.
        TComponent* last = owned_.back();
        owned_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
}
