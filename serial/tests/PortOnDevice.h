// A fixture for tests of overlapped calls on a port opened on a pseudo-terminal device, with the system-call seam
// watching.
#pragma once

#include "FaultInjection.h"
#include "OpenPort.h"
#include "PtyDevice.h"

#include <gtest/gtest.h>

class PortOnDevice : public testing::Test {
protected:
    // Nothing is injected unless a test says so; the seam counts what the port does.
    void SetUp() override { InjectFaults(faults_); }
    void TearDown() override
    {
        if (port_ != INVALID_HANDLE_VALUE)
            CloseHandle(port_);
        StopInjectingFaults();
    }

    Faults faults_;
    PtyDevice device_;
    HANDLE port_ = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped_{};
    char buffer_[255];
    DWORD count_ = 0;
};
