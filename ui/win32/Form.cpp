// TForm over a top-level window of our own class.
#include "Form.h"

#include "Application.h"
#include "ControlBackend.h"
#include "Convert.h"

namespace {

// Place computes the frame from these same two styles, so creation and placement must keep using
// them together. WS_CLIPCHILDREN keeps EraseBackground from painting over the child controls.
constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// The dialog manager walks into this window's children for Tab.
constexpr DWORD FormExtendedStyle = WS_EX_CONTROLPARENT;

HWND CreateFormWindow()
{
    // The class gets no background brush because the form answers WM_ERASEBKGND itself. Without
    // WS_VISIBLE the window starts hidden, and its zero size lasts until Place is called.
    const char* windowClass = OwnWindowClass("comline.TForm", CS_DBLCLKS, nullptr);
    return CreateWindowExA(FormExtendedStyle, windowClass, "", FormStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

}

// Left and top are the window's place on the screen, width and height its
// client area's size, as the form's design gives them.
class TForm::Backend : public TControl::Backend {
public:
    explicit Backend(TForm& owner) : TControl::Backend(CreateFormWindow()), owner_(owner) {}

    TBounds Bounds() const override
    {
        RECT outer{};
        RECT client{};
        GetWindowRect(Window(), &outer);
        GetClientRect(Window(), &client);
        // A client rectangle starts at 0, 0, so its right and bottom are already the width and
        // height.
        return {outer.left, outer.top, client.right, client.bottom};
    }

    // The reverse of Bounds: the frame is added around the wanted client size. If the frame takes
    // 8 pixels at the sides and bottom and 31 at the top, a 300 by 200 client gives {-8, -31, 308,
    // 208}, a window of 316 by 239.
    void Place(const TBounds& bounds) override
    {
        RECT outer{0, 0, bounds.Width, bounds.Height};
        AdjustWindowRectEx(&outer, FormStyle, FALSE, FormExtendedStyle);
        MoveWindow(Window(), bounds.Left, bounds.Top, outer.right - outer.left, outer.bottom - outer.top, TRUE);
    }

protected:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_ERASEBKGND:
            return EraseBackground(reinterpret_cast<HDC>(wParam));
        case WM_CLOSE:
            Closed();
            // The default procedure would destroy the window on WM_CLOSE; answering here leaves it
            // hidden, and Show can bring it back.
            return 0;
        }
        return TControl::Backend::Handle(message, wParam, lParam);
    }

private:
    LRESULT EraseBackground(HDC dc)
    {
        RECT client{};
        GetClientRect(Window(), &client);
        HBRUSH brush = CreateSolidBrush(ToColorRef(Color()));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        // Nonzero tells Windows that the background is done.
        return 1;
    }

    void Closed()
    {
        owner_.SetVisible(false);
        if (Application->MainForm() == &owner_)
            Application->Terminate();
    }

    TForm& owner_;
};

TForm::TForm(TComponent* owner) : TWinControl(owner, std::make_unique<Backend>(*this), clBtnFace)
{
    SetVisible(false);
}

TForm::Backend& TForm::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

ByteString TForm::Caption() const
{
    return WindowText(Impl().Window());
}

void TForm::SetCaption(const ByteString& caption)
{
    SetWindowTextA(Impl().Window(), caption.c_str());
}

void TForm::Show()
{
    HWND window = Impl().Window();
    if (position_ == poScreenCenter) {
        RECT outer{};
        RECT work{};
        GetWindowRect(window, &outer);
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // Half of the spare room goes on each side: a work area from 0 to 1920 and a window 400
        // wide give 760. A window larger than the work area sticks out equally on both sides.
        const int left = work.left + (work.right - work.left - (outer.right - outer.left)) / 2;
        const int top = work.top + (work.bottom - work.top - (outer.bottom - outer.top)) / 2;
        SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetVisible(true);
    SetForegroundWindow(window);
    // Read after the activation, which can itself move the focus. A child that already has it
    // keeps it; otherwise the first control is selected.
    HWND focus = GetFocus();
    if (!focus || !IsChild(window, focus))
        SelectFirst();
}

void TForm::Close()
{
    // Sent, not posted, so the form has gone through the same path as its close button by the time
    // this returns.
    SendMessageA(Impl().Window(), WM_CLOSE, 0, 0);
}
