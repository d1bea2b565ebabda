// The device's output queue: answers received lines one after another, in the order they came.
#include "Outbox.h"

#include <utility>

#include "Commands.h"

namespace sim {

void Outbox::AddLine(std::string line)
{
    lines.push_back(std::move(line));
}

std::string_view Outbox::Pending()
{
    while (written == piece.size()) {
        written = 0;
        if (stream) {
            piece = stream->Next(PieceSize);
            if (piece.empty())
                stream.reset();
        } else if (!lines.empty()) {
            Reply reply = Interpret(lines.front());
            lines.pop_front();
            piece = std::move(reply.bytes);
            stream = std::move(reply.stream);
        } else {
            piece.clear();
            return {};
        }
    }
    return std::string_view(piece).substr(written);
}

void Outbox::Consume(std::size_t count)
{
    written += count;
}

} // namespace sim
