// libFuzzer target: receive delivery hands on every appended byte once, in order, whatever the
// mode, the handler, its errors and re-entry from inside it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <QCoreApplication>

#include "Com.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "delivery_fuzzer: %s\n", what);
    std::abort();
}

constexpr char CarriageReturn = 13;

class HandlerError : public std::runtime_error {
public:
    HandlerError() : std::runtime_error("handler raised on purpose") {}
};

// The bytes of one input, read front to back as operations and their operands.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ == size_; }
    std::uint8_t Next() { return data_[at_++]; }
    std::string_view Take(std::size_t count)
    {
        count = std::min(count, size_ - at_);
        std::string_view taken(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return taken;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A second link holding one complete line. The guard is shared by every link, so
// its delivery must do nothing while the first link's handler runs.
class Bystander : public TObject {
public:
    Bystander()
    {
        link.AppendReceived("x\r", 2);
        link.OnReceive = TReceiveEvent(this, &Bystander::Receive);
    }
    void Receive(const ByteString&) { ++calls; }

    TCom link;
    int calls = 0;
};

// Each input byte that starts an operation selects one of these by its value modulo their count.
enum Operation { Append, LineModeOn, LineModeOff, SetHandler, UnsetHandler, RaiseNext, Deliver };
constexpr int OperationCount = Deliver + 1;

class Harness : public TObject {
public:
    void Run(Input& input);

private:
    void Apply(Operation operation, Input& input);
    void AppendChunk(Input& input);
    void DeliverAndAccount();
    void CheckDeliveryEnd(bool raised) const;
    void CheckAllBytesKept() const;
    void Receive(const ByteString& text);
    void CheckReentryChangesNothing();

    TCom link_;
    Bystander bystander_;
    bool handlerSet_ = false;
    bool raiseNext_ = false;
    bool insideHandler_ = false;
    ByteString appended_;
    ByteString delivered_;
    ByteString accepted_;
    ByteString rejected_;
};

void Harness::Run(Input& input)
{
    if (!link_.LineMode || link_.OnReceive || !link_.Received.Empty())
        Fail("a new link is not in line mode, handler-less and empty");
    while (!input.Done()) {
        Apply(static_cast<Operation>(input.Next() % OperationCount), input);
        CheckAllBytesKept();
    }
    bystander_.link.DeliverReceived();
    if (bystander_.calls != 1 || !bystander_.link.Received.Empty())
        Fail("the guard was not free again once every delivery had ended");
}

void Harness::Apply(Operation operation, Input& input)
{
    switch (operation) {
    case Append:
        AppendChunk(input);
        break;
    case LineModeOn:
    case LineModeOff:
        link_.LineMode = operation == LineModeOn;
        break;
    case SetHandler:
    case UnsetHandler:
        handlerSet_ = operation == SetHandler;
        link_.OnReceive = handlerSet_ ? TReceiveEvent(this, &Harness::Receive) : TReceiveEvent();
        break;
    case RaiseNext:
        raiseNext_ = true;
        break;
    case Deliver:
        DeliverAndAccount();
        break;
    }
}

// A completed read holds 1 to 255 bytes.
void Harness::AppendChunk(Input& input)
{
    if (input.Done())
        return;
    const std::string_view chunk = input.Take(1 + input.Next() % 255);
    if (chunk.empty())
        return;
    link_.AppendReceived(chunk.data(), chunk.size());
    appended_ += chunk;
}

void Harness::DeliverAndAccount()
{
    const ByteString before(link_.Received.View());
    accepted_.clear();
    rejected_.clear();
    bool raised = false;
    try {
        link_.DeliverReceived();
    } catch (const HandlerError&) {
        raised = true;
    }
    if (link_.Received.Size() > before.size())
        Fail("the accumulator grew during a delivery");
    const std::size_t consumed = before.size() - link_.Received.Size();
    const std::string_view gone = std::string_view(before).substr(0, consumed);
    if (link_.Received.View() != std::string_view(before).substr(consumed))
        Fail("a delivery changed bytes other than those it took from the front");
    // Without a handler the consumed bytes count as delivered; with one, only what it accepted.
    delivered_ += handlerSet_ ? std::string_view(accepted_) : gone;
    CheckDeliveryEnd(raised);
}

void Harness::CheckDeliveryEnd(bool raised) const
{
    const std::string_view left = link_.Received.View();
    if (raised) {
        const bool offeredAgain =
            link_.LineMode ? left.starts_with(rejected_ + CarriageReturn) : left == rejected_;
        if (!offeredAgain)
            Fail("the text offered to a raising handler is not at the front to be offered again");
    } else if (link_.LineMode ? left.find(CarriageReturn) != std::string_view::npos : !left.empty()) {
        Fail("a delivery that ended normally left deliverable bytes behind");
    }
}

void Harness::CheckAllBytesKept() const
{
    const std::string_view left = link_.Received.View();
    if (delivered_.size() + left.size() != appended_.size() || !appended_.starts_with(delivered_) ||
        !appended_.ends_with(left))
        Fail("delivered texts followed by the accumulator are not the appended bytes in order");
}

void Harness::Receive(const ByteString& text)
{
    if (insideHandler_)
        Fail("the handler was entered again while it ran");
    insideHandler_ = true;
    if (link_.LineMode && text.find(CarriageReturn) != ByteString::npos)
        Fail("a delivered line holds a carriage return");
    // A line counts with the carriage return that its delivery consumes.
    const ByteString taken = link_.LineMode ? text + CarriageReturn : text;
    if (!link_.Received.View().starts_with(taken))
        Fail("the handler's text is not at the front of the accumulator while it runs");
    CheckReentryChangesNothing();
    insideHandler_ = false;
    if (raiseNext_) {
        raiseNext_ = false;
        rejected_ = text;
        throw HandlerError();
    }
    accepted_ += taken;
}

void Harness::CheckReentryChangesNothing()
{
    const ByteString held(link_.Received.View());
    link_.DeliverReceived();
    bystander_.link.DeliverReceived();
    if (link_.Received.View() != held)
        Fail("a delivery entered from the handler changed the accumulator");
    if (bystander_.calls != 0 || bystander_.link.Received.View() != "x\r")
        Fail("another link delivered while a delivery ran");
}

}  // namespace

// Every link owns a poll timer, and timers need the application object that
// the program always has.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    Harness harness;
    harness.Run(input);
    return 0;
}
