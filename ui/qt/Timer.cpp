// TTimer over QTimer.
#include "Timer.h"

#include <QTimer>

#include "ErrorReport.h"

class TTimer::Backend {
public:
    QTimer timer;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), backend_(std::make_unique<Backend>())
{
    backend_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&backend_->timer, &QTimer::timeout, &backend_->timer, [this] { Tick(); });
    SetEnabled(enabled_);
}

TTimer::~TTimer() = default;

bool TTimer::Enabled() const
{
    return enabled_;
}

void TTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (enabled_ && interval_ > 0)
        backend_->timer.start(static_cast<int>(interval_));
    else
        backend_->timer.stop();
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
