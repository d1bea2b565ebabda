// TEdit over an EDIT window, with every character message offered to OnKeyPress first.
#include "Edit.h"

#include "ControlBackend.h"
#include "Convert.h"
#include "KeyPress.h"

class TEdit::Backend : public TControl::Backend {
public:
    explicit Backend(TEdit& owner)
        : TControl::Backend(CreateChild("EDIT", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE)), owner_(owner)
    {
    }

protected:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CHAR:
            return Offer(static_cast<char>(wParam), lParam);
        case WM_GETDLGCODE:
            return DialogCode(wParam, lParam);
        case WM_LBUTTONDOWN:
            return Clicked(wParam, lParam);
        case WM_SETFOCUS:
            return FocusGained(wParam, lParam);
        }
        return TControl::Backend::Handle(message, wParam, lParam);
    }

private:
    // Without DLGC_WANTMESSAGE the dialog manager takes Enter for the default
    // button, and no character message for it ever comes. Without
    // DLGC_HASSETSEL it leaves the text alone when Tab brings the focus:
    // AutoSelect decides that.
    LRESULT DialogCode(WPARAM wParam, LPARAM lParam)
    {
        LRESULT code = Default(WM_GETDLGCODE, wParam, lParam) & ~DLGC_HASSETSEL;
        return WantsEnter(lParam) ? code | DLGC_WANTMESSAGE : code;
    }

    static bool WantsEnter(LPARAM lParam)
    {
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        return message && message->message == WM_KEYDOWN && message->wParam == VK_RETURN;
    }

    // The window is an ANSI one, so the character is a byte of the window's
    // code page. A key the handler set to 0 goes no further.
    LRESULT Offer(char typed, LPARAM lParam)
    {
        char key = typed;
        if (!OfferKeyPress(owner_, key) || !Window())
            return 0;
        // The edit beeps at Enter, which a single line has no use for.
        if (key == '\r')
            return 0;
        return Default(WM_CHAR, static_cast<unsigned char>(key), lParam);
    }

    // A click gives the edit the focus from inside its own handling of the
    // button, which places the caret where the click fell; that focus selects
    // nothing.
    LRESULT Clicked(WPARAM wParam, LPARAM lParam)
    {
        clicking_ = true;
        const LRESULT result = Default(WM_LBUTTONDOWN, wParam, lParam);
        clicking_ = false;
        return result;
    }

    // The focus enters only when it comes from another control of the same
    // window; a window activated again gets it back from outside.
    LRESULT FocusGained(WPARAM wParam, LPARAM lParam)
    {
        const LRESULT result = Default(WM_SETFOCUS, wParam, lParam);
        const auto previous = reinterpret_cast<HWND>(wParam);
        if (!clicking_ && previous && IsChild(GetAncestor(Window(), GA_ROOT), previous))
            owner_.DoEnter();
        return result;
    }

    TEdit& owner_;
    bool clicking_ = false;
};

TEdit::TEdit(TComponent* owner) : TWinControl(owner, std::make_unique<Backend>(*this), clWindow) {}

TEdit::~TEdit() = default;

TEdit::Backend& TEdit::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

ByteString TEdit::Text() const
{
    return WindowText(Impl().Window());
}

void TEdit::SetText(const ByteString& text)
{
    SetWindowTextA(Impl().Window(), text.c_str());
}

int TEdit::SelStart() const
{
    DWORD start = 0;
    SendMessageA(Impl().Window(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return static_cast<int>(start);
}

int TEdit::SelLength() const
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(Impl().Window(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end - start);
}

void TEdit::SelectAll()
{
    SendMessageA(Impl().Window(), EM_SETSEL, 0, -1);
}
