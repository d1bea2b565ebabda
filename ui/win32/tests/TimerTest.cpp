// TTimer over Win32: ticks come through the thread's message loop, only while enabled.
#include <windows.h>

#include <chrono>

#include <gtest/gtest.h>

#include "MessagePump.h"
#include "Timer.h"

namespace {

using namespace std::chrono_literals;

class TickCounter : public TObject {
public:
    int ticks = 0;
    void Count(TObject*) { ++ticks; }
};

class TimerTest : public testing::Test {
protected:
    TickCounter counter_;
    TTimer* timer_ = new TTimer(nullptr);

    void SetUp() override { timer_->OnTimer = TNotifyEvent(&counter_, &TickCounter::Count); }
    void TearDown() override { delete timer_; }
};

TEST_F(TimerTest, TicksOnlyWhileEnabled)
{
    timer_->SetInterval(50);
    ASSERT_TRUE(PumpUntil([&] { return counter_.ticks >= 3; }, 5s));
    timer_->SetEnabled(false);
    EXPECT_FALSE(timer_->Enabled());
    const int ticks = counter_.ticks;
    PumpFor(300ms);
    EXPECT_EQ(counter_.ticks, ticks);
}

TEST_F(TimerTest, EnablingAgainStartsTheIntervalAfresh)
{
    timer_->SetInterval(2000);
    for (int round = 0; round < 3; ++round) {
        PumpFor(1000ms);
        timer_->SetEnabled(true);
    }
    EXPECT_EQ(counter_.ticks, 0);
    EXPECT_TRUE(PumpUntil([&] { return counter_.ticks == 1; }, 10s));
}

// A tick that is already due when the timer is freed must not reach the
// freed timer or its handler.
TEST_F(TimerTest, FreedTimerWithATickDueCallsNothing)
{
    timer_->SetInterval(10);
    Sleep(100);
    delete timer_;
    timer_ = nullptr;
    PumpFor(100ms);
    EXPECT_EQ(counter_.ticks, 0);
}

}  // namespace
