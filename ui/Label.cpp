// TLabel's auto size, the same on every backend; the backends show the caption and measure it.
#include "Label.h"

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    FitCaption();
}

void TLabel::FitCaption()
{
    if (!autoSize_)
        return;
    const auto [width, height] = CaptionSize();
    SetBounds(Left(), Top(), width, height);
}

void TLabel::SetFocusControl(TWinControl* control)
{
    focusControl_ = control;
    ApplyFocusControl();
}
