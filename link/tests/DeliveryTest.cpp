// The receive accumulator: lines or chunks handed to OnReceive, in order, exactly once.
#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Com.h"
#include "Receiver.h"
#include "RowName.h"

namespace {

using namespace std::string_literals;

void Append(TCom& com, const ByteString& bytes)
{
    com.AppendReceived(bytes.data(), bytes.size());
}

struct DeliveryCase {
    const char* name;
    bool lineMode;
    bool handlerSet;
    ByteString accumulated;
    std::vector<ByteString> delivered;
    ByteString left;
};

class DeliveryTest : public testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliveryTest, HandsOnWhatTheModeSaysAndKeepsTheRest)
{
    const DeliveryCase& c = GetParam();
    TCom com;
    Receiver receiver;
    com.LineMode = c.lineMode;
    if (c.handlerSet)
        com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    Append(com, c.accumulated);

    com.DeliverReceived();

    EXPECT_EQ(receiver.texts, c.delivered);
    EXPECT_EQ(com.Received.View(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryTest,
    testing::Values(
        DeliveryCase{"EmptyLine", true, true, "", {}, ""},
        DeliveryCase{"EmptyChunk", false, true, "", {}, ""},
        DeliveryCase{"LineThenRest", true, true, "AB\rCD", {"AB"}, "CD"},
        DeliveryCase{"TwoCarriageReturns", true, true, "\r\r", {"", ""}, ""},
        DeliveryCase{"LineFeedStartsNextLine", true, true, "AB\r\nCD\r", {"AB", "\nCD"}, ""},
        DeliveryCase{"NoCarriageReturn", true, true, "ABCD", {}, "ABCD"},
        DeliveryCase{"ChunkWhole", false, true, "OK\r\n", {"OK\r\n"}, ""},
        DeliveryCase{"ZeroInLine", true, true, "A\0B\r\0"s, {"A\0B"s}, "\0"s},
        DeliveryCase{"ZeroInChunk", false, true, "\0\0"s, {"\0\0"s}, ""},
        DeliveryCase{"UnsetHandlerLines", true, false, "AB\rCD\rEF", {}, "EF"},
        DeliveryCase{"UnsetHandlerChunk", false, false, "AB\rCD", {}, ""}),
    RowName());

TEST(DeliveryTest, LineModeIsTrueAfterConstruction)
{
    TCom com;
    EXPECT_TRUE(com.LineMode);
    EXPECT_FALSE(com.OnReceive);
    EXPECT_TRUE(com.Received.Empty());
}

TEST(DeliveryTest, ReentryFromTheHandlerChangesNothing)
{
    TCom com;
    Receiver receiver;
    receiver.reenter = &com;
    com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    Append(com, "A\rB\rC");

    com.DeliverReceived();

    EXPECT_EQ(receiver.texts, (std::vector<ByteString>{"A", "B"}));
    EXPECT_EQ(com.Received.View(), "C");
}

// A handler that shows a modal box lets the message loop run, and the link's
// ticks go on appending what they read; those bytes must survive the
// delivery that was running and come out in order at the next one.
TEST(DeliveryTest, BytesReadWhileTheHandlerRunsWaitForTheNextDelivery)
{
    for (bool lineMode : {true, false}) {
        TCom com;
        Receiver receiver;
        receiver.reenter = &com;
        receiver.readDuringHandler = "Z\r";
        com.LineMode = lineMode;
        com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
        Append(com, "A\r");

        com.DeliverReceived();
        receiver.reenter = nullptr;
        com.DeliverReceived();

        auto expected = lineMode ? std::vector<ByteString>{"A", "Z"} : std::vector<ByteString>{"A\r", "Z\r"};
        EXPECT_EQ(receiver.texts, expected) << "line mode " << lineMode;
        EXPECT_EQ(receiver.textsAtReturn, expected) << "line mode " << lineMode;
        EXPECT_TRUE(com.Received.Empty());
    }
}

// The guard is one flag for the whole unit: a second link's delivery started
// from the first link's handler does nothing either.
TEST(DeliveryTest, GuardIsSharedByEveryLink)
{
    TCom first;
    TCom second;
    Receiver receiver;
    receiver.reenter = &second;
    first.LineMode = false;
    first.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    second.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    Append(first, "one");
    Append(second, "two\r");

    first.DeliverReceived();

    EXPECT_EQ(receiver.texts, std::vector<ByteString>{"one"});
    EXPECT_EQ(second.Received.View(), "two\r");
}

// A read that lands while a raising handler runs goes behind the text that
// the handler failed on, which is offered again first.
TEST(DeliveryTest, BytesReadWhileAHandlerRaisesFollowItsText)
{
    TCom com;
    Receiver receiver;
    receiver.reenter = &com;
    receiver.readDuringHandler = "Z";
    receiver.raise = true;
    com.LineMode = false;
    com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    Append(com, "A\r");

    EXPECT_THROW(com.DeliverReceived(), std::runtime_error);
    EXPECT_EQ(com.Received.View(), "A\rZ");
    receiver.raise = false;
    receiver.reenter = nullptr;
    com.DeliverReceived();

    EXPECT_EQ(receiver.texts, (std::vector<ByteString>{"A\r", "A\rZ"}));
    EXPECT_EQ(receiver.textsAtReturn, receiver.texts);
}

TEST(DeliveryTest, RaisingHandlerLeavesItsTextFrontAndFreesTheGuard)
{
    for (bool lineMode : {true, false}) {
        TCom com;
        Receiver receiver;
        receiver.raise = true;
        com.LineMode = lineMode;
        com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
        Append(com, "A\rB\r");

        EXPECT_THROW(com.DeliverReceived(), std::runtime_error);
        EXPECT_EQ(com.Received.View(), "A\rB\r");

        receiver.raise = false;
        com.DeliverReceived();
        auto expected = lineMode ? std::vector<ByteString>{"A", "A", "B"}
                                 : std::vector<ByteString>{"A\rB\r", "A\rB\r"};
        EXPECT_EQ(receiver.texts, expected) << "line mode " << lineMode;
        EXPECT_TRUE(com.Received.Empty());
    }
}

TEST(DeliveryTest, ModeAndHandlerAreTakenAtEachDelivery)
{
    TCom com;
    Receiver receiver;
    Append(com, "A\rB");
    com.DeliverReceived();
    com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    Append(com, "C\rD");
    com.LineMode = false;
    com.DeliverReceived();

    EXPECT_EQ(receiver.texts, std::vector<ByteString>{"BC\rD"});
}

// Chunks of every size, with deliveries between them in random modes: what
// was delivered plus what is left must be exactly what was appended. This is
// what the accumulator's front offset and its compaction must not break.
TEST(DeliveryTest, RandomChunksComeOutInOrderByteForByte)
{
    std::mt19937 random(12345);
    TCom com;
    Receiver receiver;
    com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    ByteString appended;
    ByteString delivered;
    for (int round = 0; round < 5000; ++round) {
        ByteString chunk(1 + random() % 255, '\0');
        for (char& c : chunk)
            c = static_cast<char>(random() % 8 == 0 ? '\r' : random() % 256);
        Append(com, chunk);
        appended += chunk;
        if (random() % 3 == 0) {
            com.LineMode = random() % 2 == 0;
            receiver.texts.clear();
            com.DeliverReceived();
            for (const ByteString& text : receiver.texts)
                delivered += com.LineMode ? text + "\r" : text;
        }
    }
    EXPECT_EQ(delivered + ByteString(com.Received.View()), appended);
}

// An accumulator of megabytes moves into larger room several times while it
// fills, some of those times with lines already taken off its front, and
// after a chunk delivery starts again in the room it kept: no byte may be
// lost, doubled or moved on the way.
TEST(DeliveryTest, AnAccumulatorOfMegabytesKeepsEveryByteAsItGrows)
{
    std::mt19937 random(54321);
    TCom com;
    Receiver receiver;
    com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    for (int flood = 0; flood < 2; ++flood) {
        ByteString appended;
        ByteString delivered;
        com.LineMode = true;
        while (appended.size() < (std::size_t{9} << 20)) {
            ByteString read(255, '\0');
            for (char& c : read)
                c = static_cast<char>(random() % 65536 == 0 ? '\r' : random() % 256);
            Append(com, read);
            appended += read;
            if (random() % 4096 == 0) {
                receiver.texts.clear();
                com.DeliverReceived();
                for (const ByteString& text : receiver.texts)
                    delivered += text + "\r";
            }
        }
        com.LineMode = false;
        receiver.texts.clear();
        com.DeliverReceived();
        ASSERT_EQ(receiver.texts.size(), 1u);
        EXPECT_TRUE(delivered + receiver.texts[0] == appended) << "flood " << flood;
        EXPECT_TRUE(com.Received.Empty());
    }
}

// Lines taken off the front of the accumulator, then a long line that grows it: the lines taken
// stay taken when the bytes move into larger room, so that every line comes out once, in order.
// The lines taken are fewer bytes than what stays behind them, so the accumulator still holds
// them at its front when it grows.
TEST(DeliveryTest, LinesTakenBeforeTheAccumulatorGrowsComeOutOnce)
{
    std::vector<ByteString> lines;
    for (int i = 0; i < 8; ++i)
        lines.push_back("short line " + std::to_string(i));
    ByteString longLine(std::size_t{4} << 20, '\0');
    for (std::size_t i = 0; i < longLine.size(); ++i)
        longLine[i] = static_cast<char>(' ' + i % 95);
    lines.push_back(longLine);
    lines.push_back("after the long line");
    ByteString stream;
    for (const ByteString& line : lines)
        stream += line + "\r";

    TCom com;
    Receiver receiver;
    com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    std::size_t sent = 0;
    const auto tickTakingReads = [&](int reads) {
        for (int read = 0; read < reads && sent < stream.size(); ++read) {
            const std::size_t count = std::min<std::size_t>(255, stream.size() - sent);
            com.AppendReceived(stream.data() + sent, count);
            sent += count;
        }
    };
    tickTakingReads(4);
    com.DeliverReceived();
    ASSERT_EQ(receiver.texts.size(), 8u);
    while (sent < stream.size())
        tickTakingReads(64);
    com.DeliverReceived();

    ASSERT_EQ(receiver.texts.size(), lines.size());
    EXPECT_TRUE(receiver.texts == lines) << "a line came out changed";
    EXPECT_TRUE(com.Received.Empty());
}

}  // namespace
