// Anchors: which sides of its parent a control keeps its distance to.
#pragma once

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

struct TBounds {
    int Left;
    int Top;
    int Width;
    int Height;

    bool operator==(const TBounds&) const = default;
};

// The bounds of a control that was set to `set` when its parent's client
// area was smaller by (grownWidth, grownHeight). Anchored to both sides it
// stretches; to the far side only it moves; to neither it stays centred.
TBounds AnchoredBounds(const TBounds& set, TAnchors anchors, int grownWidth, int grownHeight);
