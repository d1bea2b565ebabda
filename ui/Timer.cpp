// TTimer: what the timer is on every platform; the backends only start and stop it.
#include "Timer.h"

#include "ErrorReport.h"

bool TTimer::Enabled() const
{
    return enabled_;
}

void TTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Schedule(enabled_ && interval_ > 0);
}

unsigned TTimer::Interval() const
{
    return interval_;
}

void TTimer::SetInterval(unsigned milliseconds)
{
    interval_ = milliseconds;
    SetEnabled(enabled_);
}

void TTimer::Tick()
{
    if (OnTimer)
        RunHandler([this] { OnTimer(this); });
}
