// TEdit's key handler run and its AutoSelect, the same on every backend; the backends deliver the key the handler left.
#include "KeyPress.h"

#include "ErrorReport.h"

bool OfferKeyPress(TEdit& edit, char& key)
{
    bool completed = false;
    RunHandler([&] {
        TKeyPressEvent handler = edit.OnKeyPress;
        if (handler)
            handler(&edit, key);
        completed = true;
    });
    return completed && key != 0;
}

void TEdit::DoEnter()
{
    if (autoSelect_)
        SelectAll();
}
