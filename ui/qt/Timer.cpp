// TTimer over QTimer.
#include "Timer.h"

#include <QTimer>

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

// QTimer::start on a running timer restarts it, so enabling again starts
// the interval afresh.
void TTimer::Schedule(bool running)
{
    if (running)
        backend_->timer.start(static_cast<int>(interval_));
    else
        backend_->timer.stop();
}
