// The port's input queue: when it takes input from the device, and which take resumes it.
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "InputQueue.h"
#include "RowName.h"

namespace {

using serial::InputQueue;
using serial::InputQueueCapacity;

// Bytes added from the device (positive) or taken by a read (negative), and
// what the queue then says.
struct Step {
    long long bytes;
    bool takesInput;
    // Compared only when the step takes bytes; a step that adds leaves it false.
    bool resumes;
};

struct QueueCase {
    const char* name;
    std::vector<Step> steps;
};

// Signed, so that the rows can negate it to describe a take.
constexpr long long Full = InputQueueCapacity;
constexpr long long Quarter = InputQueueCapacity / 4;

// Only moves the fill level: no bytes are written to the free space, since the test checks counts
// and not contents. The loop allows for free space that is handed out in pieces. The assertion
// leaves just this helper, but the failure is still recorded.
void Add(InputQueue& queue, std::size_t count)
{
    while (count > 0) {
        const auto space = queue.FreeSpace();
        ASSERT_FALSE(space.empty());
        const std::size_t added = std::min(count, space.size());
        queue.Added(added);
        count -= added;
    }
}

class InputQueueTest : public testing::TestWithParam<QueueCase> {};

TEST_P(InputQueueTest, TakesInputUntilFullAndAgainOnceDrainedToAQuarter)
{
    InputQueue queue;
    std::vector<char> read(InputQueueCapacity);
    // The test's own count of what the queue should hold, compared with Size() after each step.
    std::size_t held = 0;
    for (const Step& step : GetParam().steps) {
        if (step.bytes >= 0) {
            Add(queue, static_cast<std::size_t>(step.bytes));
            held += static_cast<std::size_t>(step.bytes);
        } else {
            const auto asked = static_cast<std::size_t>(-step.bytes);
            const InputQueue::Taken taken = queue.Take(read.data(), asked);
            // With 100 bytes held and 255 asked for, the count must be 100, and held falls to 0.
            EXPECT_EQ(taken.count, std::min(asked, held));
            EXPECT_EQ(taken.resumesInput, step.resumes) << "after taking " << asked;
            held -= taken.count;
        }
        EXPECT_EQ(queue.Size(), held);
        EXPECT_EQ(queue.TakesInput(), step.takesInput) << "holding " << held;
    }
}

// Input stops at full and starts again only at a quarter. From Full, taking Full / 2 leaves half,
// so input stays off; taking Full / 2 - Quarter more leaves exactly Quarter, and that take alone
// reports the resume. A queue that only reached Full - 1 never stopped, so taking 10 from it
// resumes nothing.
INSTANTIATE_TEST_SUITE_P(
    Levels, InputQueueTest,
    testing::Values(
        QueueCase{"EmptyTakesInput", {{0, true, false}}},
        QueueCase{"AlmostFullTakesInput", {{Full - 1, true, false}, {-10, true, false}}},
        QueueCase{"FullTakesNone", {{Full, false, false}}},
        QueueCase{"FullDrainedToHalfStillTakesNone", {{Full, false, false}, {-Full / 2, false, false}}},
        QueueCase{"FullDrainedToAQuarterTakesInputAgain", {{Full, false, false}, {-(Full - Quarter), true, true}}},
        QueueCase{"OnlyTheTakeThatReachesAQuarterResumes",
                  {{Full, false, false}, {-Full / 2, false, false}, {-(Full / 2 - Quarter), true, true},
                   {-10, true, false}}},
        QueueCase{"RefilledToFullTakesNoneAgain",
                  {{Full, false, false}, {-Full, true, true}, {Full, false, false}}},
        QueueCase{"TakingMoreThanHeldTakesWhatIsThere", {{100, true, false}, {-255, true, false}}}),
    RowName());

}  // namespace
