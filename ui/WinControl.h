// TWinControl: a control that can hold the keyboard focus and contain other controls.
#pragma once

#include <vector>

#include "Control.h"

class TLabel;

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
    // Runs as the focus comes to the control from another control of its
    // window, by SetFocus or by the keyboard; not for a click, which places
    // its own caret, nor when the window is activated again. Only the edit
    // acts on it, and the backends call it wherever the edit needs it.
    virtual void DoEnter() {}

private:
    friend class TControl;
    friend class TLabel;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void ApplyTabOrder();
    // The labels among the children that name `control`.
    std::vector<TLabel*> LabelsNaming(const TControl* control) const;

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
};
