// Cuts the bytes received from the terminal into command lines.
#include "LineSplitter.h"

namespace sim {

std::vector<std::string> LineSplitter::Feed(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (const char c : bytes) {
        const bool lfOfCrLf = c == '\n' && afterCr_;
        afterCr_ = c == '\r';
        if (lfOfCrLf)
            continue;
        if (c != '\r' && c != '\n') {
            partial_ += c;
            continue;
        }
        if (!partial_.empty())
            lines.push_back(std::move(partial_));
        partial_.clear();
    }
    return lines;
}

} // namespace sim
