// TButton over QPushButton.
#include "Button.h"

#include <QPushButton>

#include "ControlBackend.h"
#include "Convert.h"
#include "ErrorReport.h"

class TButton::Backend : public TControl::Backend {
public:
    explicit Backend(TButton& owner)
        : TControl::Backend(new QPushButton, QPalette::Button, QPalette::ButtonText),
          button(static_cast<QPushButton*>(Widget()))
    {
        QObject::connect(button, &QPushButton::clicked, button, [&owner] { RunHandler([&owner] { owner.Click(); }); });
    }

    QPushButton* button;
};

TButton::TButton(TComponent* owner) : TWinControl(owner, std::make_unique<Backend>(*this), clBtnFace) {}

TButton::~TButton() = default;

TButton::Backend& TButton::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

ByteString TButton::Caption() const
{
    return ToByteString(Impl().button->text());
}

void TButton::SetCaption(const ByteString& caption)
{
    Impl().button->setText(ToQString(caption));
}

// The handler may bind another handler to OnClick while it runs, so the
// call goes through a copy.
void TButton::Click()
{
    TNotifyEvent handler = OnClick;
    if (handler)
        handler(this);
}
