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
            return WantsEnter(lParam) ? Default(message, wParam, lParam) | DLGC_WANTMESSAGE
                                      : Default(message, wParam, lParam);
        }
        return TControl::Backend::Handle(message, wParam, lParam);
    }

private:
    // Without this the dialog manager takes Enter for the default button,
    // and no character message for it ever comes.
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

    TEdit& owner_;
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
