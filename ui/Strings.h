// TStrings: a list of lines or items that a control shows.
#pragma once

#include "ByteString.h"

class TStrings {
public:
    virtual ~TStrings() = default;

    // Appends one string and returns its index.
    virtual int Add(const ByteString& text) = 0;
    virtual int Count() const = 0;
    virtual ByteString Strings(int index) const = 0;
};
