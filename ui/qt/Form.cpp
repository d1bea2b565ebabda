// TForm over a top-level QWidget.
#include "Form.h"

#include <QCloseEvent>
#include <QScreen>

#include "Application.h"
#include "ControlBackend.h"
#include "Convert.h"

namespace {

// Turns a close of the window, whether from the desktop or through TForm::Close, into hiding the
// form, which can be shown again; closing the main form also calls Terminate.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm& owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        // Clears the control's own visible flag too, which Qt's hiding of the widget would leave
        // true.
        owner_.SetVisible(false);
        if (Application->MainForm() == &owner_)
            Application->Terminate();
    }

private:
    TForm& owner_;
};

}

class TForm::Backend : public TControl::Backend {
public:
    explicit Backend(TForm& owner) : TControl::Backend(new FormWidget(owner), QPalette::Window, QPalette::WindowText) {}
};

TForm::TForm(TComponent* owner) : TWinControl(owner, std::make_unique<Backend>(*this), clBtnFace)
{
    SetVisible(false);
}

TForm::Backend& TForm::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

ByteString TForm::Caption() const
{
    return ToByteString(Impl().Widget()->windowTitle());
}

void TForm::SetCaption(const ByteString& caption)
{
    Impl().Widget()->setWindowTitle(ToQString(caption));
}

void TForm::Show()
{
    QWidget* widget = Impl().Widget();
    if (position_ == poScreenCenter) {
        QRect screen = widget->screen()->availableGeometry();
        // A 400 by 300 form on a 1920 by 1080 area at 0,0 has the centre 959,539 and moves to
        // 759,389.
        widget->move(screen.center() - QPoint(widget->width() / 2, widget->height() / 2));
    }
    SetVisible(true);
    widget->raise();
    widget->activateWindow();
    // A form shown again keeps the control that last had its focus.
    if (!widget->focusWidget())
        SelectFirst();
}

void TForm::Close()
{
    Impl().Widget()->close();
}
