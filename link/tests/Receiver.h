// Collects what the link delivers to its OnReceive.
#pragma once

#include <vector>

#include "ByteString.h"

class Receiver {
public:
    std::vector<ByteString> texts;

    void Receive(const ByteString& text) { texts.push_back(text); }

    ByteString Joined() const
    {
        ByteString all;
        for (const ByteString& text : texts)
            all += text;
        return all;
    }
};
