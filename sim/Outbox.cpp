// The device's output queue: answers received lines one after another, in the order they came.
#include "Outbox.h"

#include <utility>

#include "Commands.h"

namespace sim {

void Outbox::AddLine(std::string line)
{
    lines_.push_back(std::move(line));
}

std::string_view Outbox::Pending()
{
    while (written_ == piece_.size()) {
        written_ = 0;
        if (stream_) {
            piece_ = stream_->Next(PieceSize);
            if (piece_.empty())
                stream_.reset();
        } else if (!lines_.empty()) {
            Reply reply = Interpret(lines_.front());
            lines_.pop_front();
            piece_ = std::move(reply.bytes);
            stream_ = std::move(reply.stream);
        } else {
            piece_.clear();
            return {};
        }
    }
    return std::string_view(piece_).substr(written_);
}

void Outbox::Consume(std::size_t count)
{
    written_ += count;
}

} // namespace sim
