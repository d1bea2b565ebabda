// TRichEdit over our own log view: lines kept as bytes, each in its colour, painted a screenful at a time.
#include "RichEdit.h"

#include <algorithm>
#include <climits>

#include <QScrollBar>

#include "ControlBackend.h"
#include "LogView.h"
#include "RichEditLog.h"

namespace {

// Positions past what an int holds are reported as its largest value.
int ToInt(std::uint64_t position)
{
    return static_cast<int>(std::min<std::uint64_t>(position, INT_MAX));
}

}

class TRichEdit::Backend : public TControl::Backend {
public:
    Backend()
        : TControl::Backend(new LogView, QPalette::Base, QPalette::Text), view(static_cast<LogView*>(Widget())),
          lines(*view), attributes(*view)
    {
        // Text with no colour of its own shows in the font's colour.
        view->SetColour(clWindowText);
    }

    LogView* view;
    LogLines<LogView> lines;
    SelectionAttributes<LogView> attributes;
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
    return ToInt(Impl().view->Document().TextLength());
}

int TRichEdit::SelStart() const
{
    return ToInt(Impl().view->Document().SelStart());
}

void TRichEdit::SetSelStart(int position)
{
    Impl().view->SetSelection(static_cast<std::uint64_t>(std::max(position, 0)), 0);
}

int TRichEdit::SelLength() const
{
    const LogDocument& document = Impl().view->Document();
    return ToInt(document.SelEnd() - document.SelStart());
}

void TRichEdit::SetSelLength(int length)
{
    Impl().view->SetSelection(Impl().view->Document().SelStart(), static_cast<std::uint64_t>(std::max(length, 0)));
}

TTextAttributes* TRichEdit::SelAttributes() const
{
    return &Impl().attributes;
}

void TRichEdit::SetScrollBars(TScrollStyle scrollBars)
{
    scrollBars_ = scrollBars;
    const bool vertical = scrollBars == ssVertical || scrollBars == ssBoth;
    Impl().view->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
