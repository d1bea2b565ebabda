// TWinControl: a control that can hold the keyboard focus and contain other controls.
#pragma once

#include <vector>

#include "Control.h"

class TWinControl : public TControl {
public:
    ~TWinControl() override;

    // The position among the parent's focusable controls that Tab walks.
    int TabOrder() const;
    void SetTabOrder(int order);

    void SetFocus();
    bool Focused() const;

protected:
    TWinControl(TComponent* owner, std::unique_ptr<Backend> backend, TColor color);
    // Focuses the first visible control in tab order.
    void SelectFirst();

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void ApplyTabOrder();

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
};
