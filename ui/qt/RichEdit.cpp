// TRichEdit over our own log view: lines kept as bytes, each in its colour, painted a screenful at a time.
#include "RichEdit.h"

#include <QScrollBar>

#include "ControlBackend.h"
#include "LogView.h"
#include "RichEditLog.h"

class TRichEdit::Backend : public TControl::Backend {
public:
    Backend()
        : TControl::Backend(new LogView, QPalette::Base, QPalette::Text), view(static_cast<LogView*>(Widget())),
          lines(*view), attributes(*view)
    {
        // Text with no colour of its own shows in the font's colour.
        view->SetColor(clWindowText);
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

const LogDocument& TRichEdit::Document() const
{
    return Impl().view->Document();
}

void TRichEdit::Select(std::uint64_t start, std::uint64_t length)
{
    Impl().view->SetSelection(start, length);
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
