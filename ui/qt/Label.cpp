// TLabel over QLabel.
#include "Label.h"

#include <QLabel>

#include "ControlBackend.h"
#include "Convert.h"
#include "WinControl.h"

class TLabel::Backend : public TControl::Backend {
public:
    Backend() : TControl::Backend(new QLabel, QPalette::Window, QPalette::WindowText), label(static_cast<QLabel*>(Widget()))
    {
        // A caption is plain text, never markup.
        label->setTextFormat(Qt::PlainText);
    }

    QLabel* label;
};

TLabel::TLabel(TComponent* owner) : TControl(owner, std::make_unique<Backend>(), clBtnFace)
{
    SetLayout(layout_);
}

TLabel::~TLabel() = default;

TLabel::Backend& TLabel::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

ByteString TLabel::Caption() const
{
    return ToByteString(Impl().label->text());
}

void TLabel::SetCaption(const ByteString& caption)
{
    Impl().label->setText(ToQString(caption));
    FitCaption();
}

void TLabel::SetLayout(TTextLayout layout)
{
    layout_ = layout;
    Qt::Alignment vertical = layout == tlCenter ? Qt::AlignVCenter : layout == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    Impl().label->setAlignment(Qt::AlignLeft | vertical);
}

std::pair<int, int> TLabel::CaptionSize() const
{
    QSize size = Impl().label->sizeHint();
    return {size.width(), size.height()};
}

// Qt names a control after the label whose buddy it is: a line edit takes
// the caption as its name, and every control has the label as its
// "labelled by" relation, which is how a combo box is announced.
void TLabel::ApplyFocusControl()
{
    Impl().label->setBuddy(focusControl_ ? focusControl_->ControlBackend().Widget() : nullptr);
}
