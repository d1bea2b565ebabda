// The colour a log gives a line, read the same way over Qt and over Win32.
#pragma once

#include "RichEdit.h"

// Selects the whole line, as a user would, and reads the selection's colour. A line holds one colour; an empty
// line's is the one the caret takes there, and text added with no colour set reads as the font's (clWindowText),
// never as black.
inline TColor LineColor(TRichEdit& log, int line)
{
    int start = 0;
    for (int i = 0; i < line; ++i)
        start += static_cast<int>(log.Lines()->Strings(i).size()) + 1;
    log.SetSelStart(start);
    log.SetSelLength(static_cast<int>(log.Lines()->Strings(line).size()));
    return log.SelAttributes()->Color();
}
