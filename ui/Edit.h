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

    // Gaining the focus from another control by Tab, Shift+Tab or SetFocus
    // selects the whole text, so that typing replaces it; a click places the
    // caret where it falls.
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }

    // The selection in characters; with none, SelStart is the caret.
    int SelStart() const;
    int SelLength() const;
    void SelectAll();

    // Called for every character key, Enter as 13.
    TKeyPressEvent OnKeyPress;

protected:
    void DoEnter() override;

private:
    class Backend;
    Backend& Impl() const;
    bool autoSelect_ = true;
};
