// TTimer: calls OnTimer on the GUI thread every Interval milliseconds while Enabled.
#pragma once

#include <memory>

#include "Component.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const;
    // Enabling, or disabling and enabling again, starts the interval afresh.
    void SetEnabled(bool enabled);
    unsigned Interval() const;
    void SetInterval(unsigned milliseconds);

    TNotifyEvent OnTimer;

private:
    class Backend;
    void Tick();
    // Starts the platform's timer afresh, or stops it; each backend has its own.
    void Schedule(bool running);
    bool enabled_ = true;
    unsigned interval_ = 1000;
    std::unique_ptr<Backend> backend_;
};
