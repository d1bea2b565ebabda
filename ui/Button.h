// TButton: a push button.
#pragma once

#include "WinControl.h"

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;

    ByteString Caption() const;
    void SetCaption(const ByteString& caption);
    // Does what a click does: calls whatever OnClick holds at that moment.
    void Click();

    TNotifyEvent OnClick;

private:
    class Backend;
    Backend& Impl() const;
};
