// Collects what the link delivers to its OnReceive.
#pragma once

#include <vector>

#include "ByteString.h"

class Receiver {
public:
    std::vector<ByteString> texts;

    void Receive(const ByteString& text) { texts.push_back(text); }

    std::size_t Received() const
    {
        std::size_t count = 0;
        for (const ByteString& text : texts)
            count += text.size();
        return count;
    }

    ByteString Joined() const
    {
        ByteString all;
        for (const ByteString& text : texts)
            all += text;
        return all;
    }
};
