// Cuts the bytes received from the terminal into command lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A line ends at CR, at LF, or at a CR LF pair, which counts as one end even when a read splits it. Empty lines are
// dropped; every other byte, 0 and 255 included, belongs to the line.
class LineSplitter {
public:
    // The lines that `bytes` completes, in order.
    std::vector<std::string> Feed(std::string_view bytes);

private:
    std::string partial_;
    bool afterCr_ = false;
};

} // namespace sim
