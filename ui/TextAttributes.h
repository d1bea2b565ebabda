// TTextAttributes: the character formatting of a rich edit's selection.
#pragma once

#include "Color.h"

class TTextAttributes {
public:
    virtual ~TTextAttributes() = default;

    // For an empty selection, the colour that the next inserted text takes.
    virtual TColor Color() const = 0;
    virtual void SetColor(TColor color) = 0;
};
