// TStrings: a list of lines or items that a control shows.
#pragma once

#include "ByteString.h"

class TStrings {
public:
    virtual ~TStrings() = default;

    // Appends one string and returns its index.
    virtual int Add(const ByteString& text) = 0;
    // The same for a string about to expire: a list that keeps strings as
    // they are takes it over instead of copying it; the others copy it.
    virtual int Add(ByteString&& text) { return Add(static_cast<const ByteString&>(text)); }
    virtual int Count() const = 0;
    virtual ByteString Strings(int index) const = 0;
};
