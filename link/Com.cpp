// Unit Com: the serial link, TCom.
#include "Com.h"

namespace {

// True while a delivery step runs, in any TCom: a handler that lets the
// message loop run can receive further timer ticks before it returns, and
// their delivery steps must not hand out the same bytes again.
bool Delivering = false;

constexpr char CarriageReturn = 13;

// Frees the guard however the delivery ends, a raising handler included.
class DeliveringScope {
public:
    DeliveringScope() { Delivering = true; }
    ~DeliveringScope() { Delivering = false; }
    DeliveringScope(const DeliveringScope&) = delete;
    DeliveringScope& operator=(const DeliveringScope&) = delete;
};

}  // namespace

TCom::TCom() : LineMode(true) {}

void TCom::AppendReceived(const char* bytes, std::size_t count)
{
    Received.Append(bytes, count);
}

void TCom::DeliverReceived()
{
    if (Delivering)
        return;
    DeliveringScope scope;
    if (Received.Empty())
        return;
    if (LineMode)
        DeliverLines();
    else
        DeliverChunk();
}

// Each line is removed only after its handler returns, so a handler that
// raises leaves its line at the front to be offered again.
void TCom::DeliverLines()
{
    for (auto end = Received.View().find(CarriageReturn); end != std::string_view::npos;
         end = Received.View().find(CarriageReturn)) {
        if (OnReceive)
            OnReceive(ByteString(Received.View().substr(0, end)));
        Received.Consume(end + 1);
    }
}

void TCom::DeliverChunk()
{
    if (OnReceive)
        OnReceive(ByteString(Received.View()));
    Received.Clear();
}
