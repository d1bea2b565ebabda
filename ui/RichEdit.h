// TRichEdit: a multi-line text whose lines carry their own colour; the log.
#pragma once

#include <cstdint>

#include "Strings.h"
#include "TextAttributes.h"
#include "WinControl.h"

class LogDocument;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Positions count the characters of the whole text, a line break as one.
// The log always wraps at its width and stays editable, as the window's
// design has it; it has no horizontal scroll bar.
class TRichEdit : public TWinControl {
public:
    explicit TRichEdit(TComponent* owner);
    ~TRichEdit() override;

    // Lines()->Add appends a line in the colour of the insertion point.
    TStrings* Lines() const;
    // The length of the whole text, taken without copying it.
    int GetTextLen() const;

    // Setting SelStart places the caret there with an empty selection.
    int SelStart() const;
    void SetSelStart(int position);
    int SelLength() const;
    void SetSelLength(int length);
    TTextAttributes* SelAttributes() const;

    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle scrollBars);

private:
    class Backend;
    Backend& Impl() const;
    // The backend's log: its text and selection, and how a new selection is shown.
    const LogDocument& Document() const;
    void Select(std::uint64_t start, std::uint64_t length);
    TScrollStyle scrollBars_ = ssNone;
};
