// TEdit: a single line of text the user types into.
#pragma once

#include "WinControl.h"

// The key as a byte of the window's character set; the handler may change
// it, and 0 means the edit does nothing more with it.
using TKeyPressEvent = TEvent<TObject*, char&>;

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);
    ~TEdit() override;

    ByteString Text() const;
    void SetText(const ByteString& text);

    // Called for every character key, Enter as 13.
    TKeyPressEvent OnKeyPress;

private:
    class Backend;
    Backend& Impl() const;
};
