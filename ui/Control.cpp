// TControl's parent and anchors, the same on every backend; the backends move and show the window.
#include "Control.h"

#include "WinControl.h"

void TControl::SetParent(TWinControl* parent)
{
    if (parent_)
        parent_->RemoveControl(this);
    parent_ = parent;
    MoveToParent();
    if (parent_)
        parent_->InsertControl(this);
    // Taken last, so that the anchors measure from the bounds and the parent size that hold after
    // the move.
    KeepAnchorReference();
}

void TControl::SetAnchors(TAnchors anchors)
{
    anchors_ = anchors;
    KeepAnchorReference();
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
    // Growth counts from the stored reference, not from the previous resize. A control anchored to
    // neither side, with a parent 400 wide then and 405 now, moves by 5 / 2 = 2.
    PlaceAnchored(AnchoredBounds(anchorBounds_, anchors_, parent_->Width() - anchorParentWidth_,
                                 parent_->Height() - anchorParentHeight_));
}

void TControl::SetAccessibleName(const ByteString& name)
{
    accessibleName_ = name;
    ApplyAccessibleName();
}
