// TRichEdit over our own log view: lines kept as bytes, each in its colour, painted a screenful at a time.
#include "RichEdit.h"

#include <algorithm>
#include <climits>
#include <string>

#include <QScrollBar>

#include "ControlBackend.h"
#include "LargeBytes.h"
#include "LogView.h"
#include "SysUtils.h"

namespace {

class LogLines : public TStrings {
public:
    explicit LogLines(LogView& view) : view_(view) {}

    int Add(const ByteString& text) override
    {
        view_.Add(CopyBytes(text));
        return Count() - 1;
    }

    int Count() const override { return static_cast<int>(view_.Document().Lines().Count()); }

    ByteString Strings(int index) const override
    {
        if (index < 0 || index >= Count())
            throw Exception("List index out of bounds (" + std::to_string(index) + ")");
        return ByteString(view_.Document().Lines().Line(static_cast<std::size_t>(index)));
    }

private:
    LogView& view_;
};

// A selection's colour is that of its first line; an empty one's is the
// colour that the next added or typed text takes.
class SelectionAttributes : public TTextAttributes {
public:
    explicit SelectionAttributes(LogView& view) : view_(view) {}

    TColor Color() const override
    {
        const LogDocument& document = view_.Document();
        if (document.SelStart() == document.SelEnd())
            return document.InsertionColour();
        return document.Lines().Colour(document.Lines().LineAt(document.SelStart()));
    }

    void SetColor(TColor color) override { view_.SetColour(color); }

private:
    LogView& view_;
};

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
    LogLines lines;
    SelectionAttributes attributes;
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
