// TRichEdit over our own log window: lines kept as bytes, each in its colour, painted a screenful at a time.
#include "RichEdit.h"

#include <oleacc.h>

#include "AccessibleClient.h"
#include "ControlBackend.h"
#include "Convert.h"
#include "LogWindow.h"
#include "RichEditLog.h"

namespace {

HWND CreateLogWindow()
{
    return CreateChild(OwnWindowClass("comline.LogView", 0, nullptr), WS_VSCROLL, WS_EX_CLIENTEDGE);
}

}

class TRichEdit::Backend : public TControl::Backend {
public:
    Backend() : TControl::Backend(CreateLogWindow()), log(Window()), lines(log), attributes(log)
    {
        // Text with no colour of its own shows in the font's colour.
        log.SetColor(clWindowText);
        log.SetFont(nullptr);
    }

    void ColorChanged(TColor color) override
    {
        TControl::Backend::ColorChanged(color);
        log.SetBackground(ToColorRef(color));
    }

    LogWindow log;
    LogLines<LogWindow> lines;
    SelectionAttributes<LogWindow> attributes;

protected:
    // A text, whose value is the log, as screen readers know a rich edit.
    LRESULT AnswerAccessibility(WPARAM wParam) override
    {
        return AnswerClientObject(Window(), wParam,
                                  {WideText(accessibleName_), ROLE_SYSTEM_TEXT, [this] { return WideText(log.Text()); }});
    }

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

const LogDocument& TRichEdit::Document() const
{
    return Impl().log.Document();
}

void TRichEdit::Select(std::uint64_t start, std::uint64_t length)
{
    Impl().log.SetSelection(start, length);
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
