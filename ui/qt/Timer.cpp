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
    // Qt holds a timer's next timeouts back while its handler runs, so a
    // handler that opens a modal box would stop its own timer for as long as
    // the box is up; the platform's timer goes on firing in any message loop.
    // Started afresh at each timeout, the timer lets the next one through.
    QObject::connect(&backend_->timer, &QTimer::timeout, &backend_->timer, [this] {
        backend_->timer.start();
        Tick();
    });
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
