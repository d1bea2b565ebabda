// Anchors: the bounds of a control after its parent has been resized.
#include "Anchors.h"

namespace {

void AnchorAxis(int& position, int& size, int grown, bool nearSide, bool farSide)
{
    if (nearSide && farSide)
        size += grown;
    else if (farSide)
        position += grown;
    else if (!nearSide)
        position += grown / 2;
}

}

TBounds AnchoredBounds(const TBounds& set, TAnchors anchors, int grownWidth, int grownHeight)
{
    TBounds bounds = set;
    AnchorAxis(bounds.Left, bounds.Width, grownWidth, anchors & akLeft, anchors & akRight);
    AnchorAxis(bounds.Top, bounds.Height, grownHeight, anchors & akTop, anchors & akBottom);
    return bounds;
}
