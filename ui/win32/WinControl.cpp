// TWinControl over a window: keyboard focus, and a tab order that Tab walks through the windows' z-order.
#include "ControlBackend.h"

#include <algorithm>

#include "WinControl.h"

TWinControl::TWinControl(TComponent* owner, std::unique_ptr<Backend> backend, TColor color)
    : TControl(owner, std::move(backend), color)
{
    ControlBackend().Resized = [this] {
        for (TControl* control : controls_)
            control->ParentResized();
    };
    // On a top-level window the same bit means a maximize box.
    HWND window = ControlBackend().Window();
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    if (style & WS_CHILD)
        SetWindowLongPtrA(window, GWL_STYLE, style | WS_TABSTOP);
}

// The children outlive this part of their parent when the owner frees them
// later, so they must not look back at it.
TWinControl::~TWinControl()
{
    ControlBackend().Resized = nullptr;
    for (TControl* control : controls_)
        control->parent_ = nullptr;
}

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
    std::size_t index = static_cast<std::size_t>(std::clamp(order, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
    Parent()->ApplyTabOrder();
}

void TWinControl::SetFocus()
{
    ::SetFocus(ControlBackend().Window());
}

bool TWinControl::Focused() const
{
    return GetFocus() == ControlBackend().Window();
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
}

// Tab and Shift+Tab follow the children's z-order, so the focusable ones are
// stacked in tab order from the top.
void TWinControl::ApplyTabOrder()
{
    HWND previous = HWND_TOP;
    for (TWinControl* control : tabList_) {
        HWND window = control->ControlBackend().Window();
        SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = window;
    }
}
