// TLabel over a STATIC window.
#include "Label.h"

#include "ControlBackend.h"
#include "Convert.h"
#include "WinControl.h"

class TLabel::Backend : public TControl::Backend {
public:
    Backend() : TControl::Backend(CreateChild("STATIC", SS_LEFT | SS_NOPREFIX)) {}
};

TLabel::TLabel(TComponent* owner) : TControl(owner, std::make_unique<Backend>(), clBtnFace)
{
    SetLayout(layout_);
}

TLabel::~TLabel() = default;

TLabel::Backend& TLabel::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

ByteString TLabel::Caption() const
{
    return WindowText(Impl().Window());
}

void TLabel::SetCaption(const ByteString& caption)
{
    SetWindowTextA(Impl().Window(), caption.c_str());
    FitCaption();
}

// A static control centres only vertically, and only a single line, which a
// caption is; it has no bottom placement, so tlBottom shows as tlTop.
void TLabel::SetLayout(TTextLayout layout)
{
    layout_ = layout;
    HWND window = Impl().Window();
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE) & ~static_cast<LONG_PTR>(SS_CENTERIMAGE);
    SetWindowLongPtrA(window, GWL_STYLE, layout == tlCenter ? style | SS_CENTERIMAGE : style);
    InvalidateRect(window, nullptr, TRUE);
}

std::pair<int, int> TLabel::CaptionSize() const
{
    HWND window = Impl().Window();
    const ByteString caption = Caption();
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

// Windows names a control after the static text just before it in z-order;
// the parent keeps each label there as it stacks its controls.
void TLabel::ApplyFocusControl()
{
    if (Parent())
        Parent()->ApplyTabOrder();
}
