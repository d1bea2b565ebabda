// TControl over a QWidget: bounds, anchors, visibility, colour and font.
#include "ControlBackend.h"

#include <QEvent>

#include "Convert.h"
#include "WinControl.h"

// Carries a control's geometry, visibility, colour and font to the QWidget that its backend owns.
// Bounds are read back from the widget, while visible_, color_ and font_ are kept in the control
// and pushed out when they change. MoveToParent puts the widget under the parent control's widget
// and has the backend filter that widget's events, so that a parent resize reaches ParentResized.
TControl::Backend::Backend(QWidget* widget, QPalette::ColorRole background, QPalette::ColorRole text)
    : widget_(widget), background_(background), text_(text)
{
}

TControl::Backend::~Backend()
{
    // A parent widget may have deleted it first; the QPointer is then null and the delete does
    // nothing.
    delete widget_.data();
}

void TControl::Backend::WatchParent(QWidget* parent, std::function<void()> resized)
{
    if (parent_)
        parent_->removeEventFilter(this);
    parent_ = parent;
    parentResized_ = std::move(resized);
    if (parent_)
        parent_->installEventFilter(this);
}

bool TControl::Backend::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent_ && event->type() == QEvent::Resize)
        parentResized_();
    // False lets the parent go on to handle its own resize.
    return false;
}

TControl::TControl(TComponent* owner, std::unique_ptr<Backend> backend, TColor color)
    : TComponent(owner), backend_(std::move(backend)), color_(color)
{
    font_.OnChange = TNotifyEvent(this, &TControl::FontChanged);
}

void TControl::MoveToParent()
{
    QWidget* widget = backend_->Widget();
    QWidget* parentWidget = parent_ ? parent_->ControlBackend().Widget() : nullptr;
    widget->setParent(parentWidget);
    // setParent hides the widget, so the kept flag is applied again.
    widget->setVisible(visible_);
    backend_->WatchParent(parentWidget, [this] { ParentResized(); });
}

TControl::~TControl()
{
    // The backend still exists here, as members are destroyed after this body.
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    QWidget* widget = backend_->Widget();
    widget->move(left, top);
    widget->resize(width, height);
    KeepAnchorReference();
}

int TControl::Left() const
{
    return backend_->Widget()->x();
}

int TControl::Top() const
{
    return backend_->Widget()->y();
}

int TControl::Width() const
{
    return backend_->Widget()->width();
}

int TControl::Height() const
{
    return backend_->Widget()->height();
}

void TControl::SetVisible(bool visible)
{
    visible_ = visible;
    backend_->Widget()->setVisible(visible);
}

void TControl::SetColor(TColor color)
{
    color_ = color;
    QWidget* widget = backend_->Widget();
    QPalette palette = widget->palette();
    palette.setColor(backend_->BackgroundRole(), ToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void TControl::FontChanged(TObject*)
{
    QWidget* widget = backend_->Widget();
    widget->setFont(ToQFont(font_));
    QPalette palette = widget->palette();
    // A QFont holds no colour, so the palette carries it.
    palette.setColor(backend_->TextRole(), ToQColor(font_.Color()));
    widget->setPalette(palette);
}

// Unlike SetBounds, leaves the anchor reference as it was.
void TControl::PlaceAnchored(const TBounds& bounds)
{
    backend_->Widget()->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

void TControl::ApplyAccessibleName()
{
    backend_->Widget()->setAccessibleName(ToQString(accessibleName_));
}
