// TWinControl's tab order and children, the same on every backend; the backends apply the order and move the focus.
#include "WinControl.h"

#include <algorithm>

#include "Label.h"

// Keeps two lists in a parent: controls_ holds its children as inserted, tabList_ only the
// focusable ones, in tab order. A control's tab order is its index in the parent's tabList_, or -1
// without a parent. Insertion and reordering both end with ApplyTabOrder, the backend's part.
int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const std::vector<TWinControl*>& list = Parent()->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent())
        return;
    std::vector<TWinControl*>& list = Parent()->tabList_;
    std::erase(list, this);
    // The control is already out of the list, so the upper bound is the last place: among three
    // controls, order 9 becomes 2.
    std::size_t index = static_cast<std::size_t>(std::clamp(order, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
    Parent()->ApplyTabOrder();
}

void TWinControl::SelectFirst()
{
    for (TWinControl* control : tabList_) {
        if (control->Visible()) {
            control->SetFocus();
            return;
        }
    }
}

void TWinControl::InsertControl(TControl* control)
{
    controls_.push_back(control);
    if (auto* focusable = dynamic_cast<TWinControl*>(control)) {
        tabList_.push_back(focusable);
        ApplyTabOrder();
    }
}

void TWinControl::RemoveControl(TControl* control)
{
    std::erase(controls_, control);
    std::erase(tabList_, control);
    // Clears each sibling label's pointer to the leaving control, so that none is left dangling if
    // the control is destroyed.
    for (TLabel* label : LabelsNaming(control))
        label->SetFocusControl(nullptr);
}

std::vector<TLabel*> TWinControl::LabelsNaming(const TControl* control) const
{
    std::vector<TLabel*> labels;
    for (TControl* other : controls_) {
        if (auto* label = dynamic_cast<TLabel*>(other); label && label->FocusControl() == control)
            labels.push_back(label);
    }
    return labels;
}
