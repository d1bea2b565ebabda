// The keyboard focus the program asks for, handed to Qt when the event loop next runs.
#include "FocusRequest.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> requested;
// Qt's focus when the pending request was made.
QPointer<QWidget> focusWhenRequested;
bool pending = false;

// A window that is not active only notes which control gets the focus when it
// is activated again, so a request for it never takes the focus from a box
// that opened meanwhile. With no focus at the time of the request (a window
// not yet shown), whatever focus its activation gave is not the user's doing.
void HandToQt()
{
    pending = false;
    QWidget* widget = requested;
    requested = nullptr;
    if (!widget)
        return;
    const bool movedMeanwhile = focusWhenRequested && QApplication::focusWidget() != focusWhenRequested;
    if (movedMeanwhile && widget->isActiveWindow())
        return;
    widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void FocusRequest::Request(QWidget* widget)
{
    if (!pending) {
        pending = true;
        focusWhenRequested = QApplication::focusWidget();
        QMetaObject::invokeMethod(qApp, &HandToQt, Qt::QueuedConnection);
    }
    requested = widget;
}

bool FocusRequest::HasFocus(const QWidget* widget)
{
    if (requested)
        return requested == widget;
    return widget->hasFocus();
}
