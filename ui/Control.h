// TControl: a visible element of a window, placed in its parent's client area.
#pragma once

#include <memory>

#include "Anchors.h"
#include "Color.h"
#include "Component.h"
#include "Font.h"

class TWinControl;

class TControl : public TComponent {
public:
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    // Relative to the parent's client area; for a form, its position on
    // the screen and the size of its client area.
    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    // On the parent's resize the control keeps its distances to these sides
    // as they were when its bounds, anchors or parent were last set.
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // Changes to the font apply at once.
    TFont* Font() { return &font_; }

    // What screen readers call a control that no label names.
    const ByteString& AccessibleName() const { return accessibleName_; }
    void SetAccessibleName(const ByteString& name);

protected:
    class Backend;
    TControl(TComponent* owner, std::unique_ptr<Backend> backend, TColor color);
    Backend& ControlBackend() const { return *backend_; }

private:
    friend class TWinControl;
    friend class TLabel;
    friend class TBackendAccess;
    void FontChanged(TObject* sender);
    void KeepAnchorReference();
    void ParentResized();
    // The backend's part of SetParent: the window goes into the new parent's
    // client area, or out of sight with none.
    void MoveToParent();
    // Places the window where the anchors put it on the parent's resize.
    void PlaceAnchored(const TBounds& bounds);
    // The backend's part of SetAccessibleName.
    void ApplyAccessibleName();

    std::unique_ptr<Backend> backend_;
    TWinControl* parent_ = nullptr;
    TAnchors anchors_ = akLeft | akTop;
    TBounds anchorBounds_{};
    int anchorParentWidth_ = 0;
    int anchorParentHeight_ = 0;
    bool visible_ = true;
    TColor color_;
    TFont font_;
    ByteString accessibleName_;
};
