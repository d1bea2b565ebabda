// TRichEdit's text length and selection, the same on every backend; the backends hold the log and set its selection.
#include "RichEdit.h"

#include <algorithm>
#include <climits>

#include "LogDocument.h"

namespace {

// Positions past what an int holds are reported as its largest value.
int ToInt(std::uint64_t position)
{
    return static_cast<int>(std::min<std::uint64_t>(position, INT_MAX));
}

}

int TRichEdit::GetTextLen() const
{
    return ToInt(Document().TextLength());
}

int TRichEdit::SelStart() const
{
    return ToInt(Document().SelStart());
}

void TRichEdit::SetSelStart(int position)
{
    Select(static_cast<std::uint64_t>(std::max(position, 0)), 0);
}

int TRichEdit::SelLength() const
{
    const LogDocument& document = Document();
    return ToInt(document.SelEnd() - document.SelStart());
}

void TRichEdit::SetSelLength(int length)
{
    Select(Document().SelStart(), static_cast<std::uint64_t>(std::max(length, 0)));
}
