// TRichEdit over our own log window: lines kept as bytes, each in its colour, painted a screenful at a time.
#include "RichEdit.h"

#include <algorithm>
#include <climits>
#include <string>

#include "ControlBackend.h"
#include "Convert.h"
#include "LogWindow.h"
#include "SysUtils.h"

namespace {

class LogLines : public TStrings {
public:
    explicit LogLines(LogWindow& log) : log_(log) {}

    int Add(const ByteString& text) override
    {
        log_.Add(text);
        return Count() - 1;
    }

    int Count() const override { return static_cast<int>(log_.Document().Lines().Count()); }

    ByteString Strings(int index) const override
    {
        if (index < 0 || index >= Count())
            throw Exception("List index out of bounds (" + std::to_string(index) + ")");
        return ByteString(log_.Document().Lines().Line(static_cast<std::size_t>(index)));
    }

private:
    LogWindow& log_;
};

// A selection's colour is that of its first line; an empty one's is the
// colour that the next added or typed text takes.
class SelectionAttributes : public TTextAttributes {
public:
    explicit SelectionAttributes(LogWindow& log) : log_(log) {}

    TColor Color() const override
    {
        const LogDocument& document = log_.Document();
        if (document.SelStart() == document.SelEnd())
            return document.InsertionColour();
        return document.Lines().Colour(document.Lines().LineAt(document.SelStart()));
    }

    void SetColor(TColor color) override { log_.SetColour(color); }

private:
    LogWindow& log_;
};

HWND CreateLogWindow()
{
    return CreateChild(OwnWindowClass("comline.LogView", 0, nullptr), WS_VSCROLL, WS_EX_CLIENTEDGE);
}

// Positions past what an int holds are reported as its largest value.
int ToInt(std::uint64_t position)
{
    return static_cast<int>(std::min<std::uint64_t>(position, INT_MAX));
}

}

class TRichEdit::Backend : public TControl::Backend {
public:
    Backend() : TControl::Backend(CreateLogWindow()), log(Window()), lines(log), attributes(log)
    {
        // Text with no colour of its own shows in the font's colour.
        log.SetColour(clWindowText);
        log.SetFont(nullptr);
    }

    void ColorChanged(TColor color) override
    {
        TControl::Backend::ColorChanged(color);
        log.SetBackground(ToColorRef(color));
    }

    LogWindow log;
    LogLines lines;
    SelectionAttributes attributes;

protected:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETFONT)
            log.SetFont(reinterpret_cast<HFONT>(wParam));
        LRESULT result = 0;
        if (log.Handle(message, wParam, lParam, result))
            return result;
        return TControl::Backend::Handle(message, wParam, lParam);
    }
};

TRichEdit::TRichEdit(TComponent* owner) : TWinControl(owner, std::make_unique<Backend>(), clWindow)
{
    SetScrollBars(scrollBars_);
}

TRichEdit::~TRichEdit() = default;

TRichEdit::Backend& TRichEdit::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

TStrings* TRichEdit::Lines() const
{
    return &Impl().lines;
}

int TRichEdit::GetTextLen() const
{
    return ToInt(Impl().log.Document().TextLength());
}

int TRichEdit::SelStart() const
{
    return ToInt(Impl().log.Document().SelStart());
}

void TRichEdit::SetSelStart(int position)
{
    Impl().log.SetSelection(static_cast<std::uint64_t>(std::max(position, 0)), 0);
}

int TRichEdit::SelLength() const
{
    const LogDocument& document = Impl().log.Document();
    return ToInt(document.SelEnd() - document.SelStart());
}

void TRichEdit::SetSelLength(int length)
{
    Impl().log.SetSelection(Impl().log.Document().SelStart(), static_cast<std::uint64_t>(std::max(length, 0)));
}

TTextAttributes* TRichEdit::SelAttributes() const
{
    return &Impl().attributes;
}

// The vertical bar stays, disabled while the log fits, so that its showing
// up cannot change the width and rewrap the log.
void TRichEdit::SetScrollBars(TScrollStyle scrollBars)
{
    scrollBars_ = scrollBars;
    const bool vertical = scrollBars == ssVertical || scrollBars == ssBoth;
    ShowScrollBar(Impl().Window(), SB_VERT, vertical);
}
