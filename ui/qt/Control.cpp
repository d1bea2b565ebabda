// TControl over a QWidget: bounds, anchors, visibility, colour and font.
#include "ControlBackend.h"

#include <QEvent>

#include "Convert.h"
#include "WinControl.h"

TControl::Backend::Backend(QWidget* widget, QPalette::ColorRole background, QPalette::ColorRole text)
    : widget_(widget), background_(background), text_(text)
{
}

TControl::Backend::~Backend()
{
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
    return false;
}

TControl::TControl(TComponent* owner, std::unique_ptr<Backend> backend, TColor color)
    : TComponent(owner), backend_(std::move(backend)), color_(color)
{
    font_.OnChange = TNotifyEvent(this, &TControl::FontChanged);
}

TControl::~TControl()
{
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent_)
        parent_->RemoveControl(this);
    parent_ = parent;
    QWidget* widget = backend_->Widget();
    QWidget* parentWidget = parent ? parent->ControlBackend().Widget() : nullptr;
    widget->setParent(parentWidget);
    widget->setVisible(visible_);
    backend_->WatchParent(parentWidget, [this] { ParentResized(); });
    if (parent_)
        parent_->InsertControl(this);
    KeepAnchorReference();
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

void TControl::SetAnchors(TAnchors anchors)
{
    anchors_ = anchors;
    KeepAnchorReference();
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
    palette.setColor(backend_->TextRole(), ToQColor(font_.Color()));
    widget->setPalette(palette);
}

void TControl::KeepAnchorReference()
{
    anchorBounds_ = {Left(), Top(), Width(), Height()};
    anchorParentWidth_ = parent_ ? parent_->Width() : 0;
    anchorParentHeight_ = parent_ ? parent_->Height() : 0;
}

void TControl::ParentResized()
{
    if (!parent_)
        return;
    TBounds bounds = AnchoredBounds(anchorBounds_, anchors_, parent_->Width() - anchorParentWidth_,
                                    parent_->Height() - anchorParentHeight_);
    backend_->Widget()->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}
