// TComponent: an object that may be owned by another, which frees it.
#pragma once

#include <vector>

#include "Event.h"

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    // Frees every component this one owns, newest first.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> owned_;
};
