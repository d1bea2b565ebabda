// Collects what the link delivers to its OnReceive; can be told to raise, or to re-enter the delivery.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "ByteString.h"
#include "Com.h"

class Receiver {
public:
    std::vector<ByteString> texts;
    // Each text as the handler saw it after its re-entry: a text that the
    // link changed under the handler would differ from `texts`.
    std::vector<ByteString> textsAtReturn;
    bool raise = false;
    // A link whose read (readDuringHandler) is appended and whose delivery is
    // entered again from inside the handler.
    TCom* reenter = nullptr;
    ByteString readDuringHandler;

    void Receive(const ByteString& text)
    {
        texts.push_back(text);
        if (reenter) {
            reenter->AppendReceived(readDuringHandler.data(), readDuringHandler.size());
            readDuringHandler.clear();
            reenter->DeliverReceived();
        }
        textsAtReturn.push_back(text);
        if (raise)
            throw std::runtime_error("handler failed");
    }

    ByteString Joined() const
    {
        ByteString all;
        for (const ByteString& text : texts)
            all += text;
        return all;
    }

    std::size_t Received() const
    {
        std::size_t count = 0;
        for (const ByteString& text : texts)
            count += text.size();
        return count;
    }
};
