// TWinControl over a QWidget: keyboard focus, and its children's tab order handed to Qt.
#include "ControlBackend.h"
#include "FocusRequest.h"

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

// The control enters as the program asks for the focus: Qt moves it only
// later, once for several requests, and its focus-in cannot tell the
// program's request from others.
void TWinControl::SetFocus()
{
    const bool entering = !Focused();
    FocusRequest::Request(ControlBackend().Widget());
    if (entering)
        DoEnter();
}

bool TWinControl::Focused() const
{
    return FocusRequest::HasFocus(ControlBackend().Widget());
}

void TWinControl::ApplyTabOrder()
{
    for (std::size_t i = 1; i < tabList_.size(); ++i)
        QWidget::setTabOrder(tabList_[i - 1]->ControlBackend().Widget(), tabList_[i]->ControlBackend().Widget());
}
