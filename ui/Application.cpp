// TApplication's forms, the same on every backend; the backends run the loop and show the boxes.
#include "Application.h"

void TApplication::AddForm(TForm* form)
{
    if (!mainForm_)
        mainForm_ = form;
    form->AfterConstruction();
    form->Show();
}

void TApplication::FormDestroyed(TForm* form)
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
}
