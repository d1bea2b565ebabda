// TWinControl over a QWidget: keyboard focus and the tab order of its children.
#include "ControlBackend.h"
#include "FocusRequest.h"

#include <algorithm>

#include "WinControl.h"

TWinControl::TWinControl(TComponent* owner, std::unique_ptr<Backend> backend, TColor color)
    : TControl(owner, std::move(backend), color)
{
}

// The children outlive this part of their parent when the owner frees them
// later, so they must not look back at it.
TWinControl::~TWinControl()
{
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
    FocusRequest::Request(ControlBackend().Widget());
}

bool TWinControl::Focused() const
{
    return FocusRequest::HasFocus(ControlBackend().Widget());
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

void TWinControl::ApplyTabOrder()
{
    for (std::size_t i = 1; i < tabList_.size(); ++i)
        QWidget::setTabOrder(tabList_[i - 1]->ControlBackend().Widget(), tabList_[i]->ControlBackend().Widget());
}
