// TForm's client size, position and creation, the same on every backend; the backends make, show and close the window.
#include "Form.h"

#include "Application.h"
#include "ErrorReport.h"

TForm::~TForm()
{
    Application->FormDestroyed(this);
}

void TForm::SetClientWidth(int width)
{
    SetBounds(Left(), Top(), width, Height());
}

void TForm::SetClientHeight(int height)
{
    SetBounds(Left(), Top(), Width(), height);
}

void TForm::SetPosition(TPosition position)
{
    position_ = position;
}

void TForm::AfterConstruction()
{
    RunHandler([this] {
        TNotifyEvent handler = OnCreate;
        if (handler)
            handler(this);
    });
}
