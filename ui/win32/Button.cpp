// TButton over a BUTTON window.
#include "Button.h"

#include "ControlBackend.h"
#include "Convert.h"
#include "ErrorReport.h"

class TButton::Backend : public TControl::Backend {
public:
    explicit Backend(TButton& owner) : TControl::Backend(CreateChild("BUTTON", BS_PUSHBUTTON)), owner_(owner) {}

    void Command(WORD code) override
    {
        if (code == BN_CLICKED)
            RunHandler([this] { owner_.Click(); });
    }

private:
    TButton& owner_;
};

TButton::TButton(TComponent* owner) : TWinControl(owner, std::make_unique<Backend>(*this), clBtnFace) {}

TButton::~TButton() = default;

TButton::Backend& TButton::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

ByteString TButton::Caption() const
{
    return WindowText(Impl().Window());
}

void TButton::SetCaption(const ByteString& caption)
{
    SetWindowTextA(Impl().Window(), caption.c_str());
}

// The handler may bind another handler to OnClick while it runs, so the
// call goes through a copy.
void TButton::Click()
{
    TNotifyEvent handler = OnClick;
    if (handler)
        handler(this);
}
