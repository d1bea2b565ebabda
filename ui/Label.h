// TLabel: a caption shown beside other controls.
#pragma once

#include <utility>

#include "Control.h"

class TWinControl;

enum TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    ~TLabel() override;

    ByteString Caption() const;
    void SetCaption(const ByteString& caption);
    // True: the label takes the size of its caption.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // The vertical placement of the caption.
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    // The control the caption names, as screen readers announce it; none
    // once that control leaves the label's parent.
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control);

private:
    class Backend;
    Backend& Impl() const;
    void FitCaption();
    // The backend's part of SetFocusControl: the platform's own relation.
    void ApplyFocusControl();
    // Width and height of the caption as the label shows it.
    std::pair<int, int> CaptionSize() const;
    bool autoSize_ = true;
    TTextLayout layout_ = tlTop;
    TWinControl* focusControl_ = nullptr;
};
