// TWinControl over a window: keyboard focus, and a tab order that Tab walks through the windows' z-order.
#include "ControlBackend.h"

#include "Label.h"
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

void TWinControl::SetFocus()
{
    ::SetFocus(ControlBackend().Window());
}

bool TWinControl::Focused() const
{
    return GetFocus() == ControlBackend().Window();
}

// Tab and Shift+Tab follow the children's z-order, so the focusable ones are
// stacked in tab order from the top. A label goes just before the control it
// names, where screen readers look for a control's name; labels take no
// focus, so Tab passes over them.
void TWinControl::ApplyTabOrder()
{
    HWND previous = HWND_TOP;
    const auto stack = [&previous](HWND window) {
        SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = window;
    };
    for (TWinControl* control : tabList_) {
        for (TLabel* label : LabelsNaming(control))
            stack(label->ControlBackend().Window());
        stack(control->ControlBackend().Window());
    }
}
