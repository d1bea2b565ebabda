// Handles: an exclusive open, events, and calls on handles that are not open ports.
#include "AnotherProgram.h"
#include "OpenPort.h"
#include "PtyDevice.h"
#include "RowName.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The second open uses the same name and flags as the first, so what refuses it is the port being
// held. The third open then shows that CloseHandle gives the device up, while the pty itself still
// exists.
TEST(ExclusiveOpen, RefusesASecondHandleUntilTheFirstIsClosed)
{
    PtyDevice device;
    const HANDLE first = OpenPort(device.PortName());
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenPort(device.PortName()), INVALID_HANDLE_VALUE);
    // Read straight after the failed open, since a later call on this thread may overwrite the
    // last error.
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(CloseHandle(first));
    const HANDLE again = OpenPort(device.PortName());
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

// Not only a handle that asks for the lock is kept out: the kernel refuses any other program's
// open while the port is held, and takes them again once it is closed, though the device lives on.
TEST(ExclusiveOpen, AnotherProgramCannotOpenTheDeviceWhileThePortIsHeld)
{
    PtyDevice device;
    const std::string slave = ttyname(device.SlaveFd());
    // Lets every user open the slave, so that a later refusal cannot come from its permission
    // bits.
    ASSERT_EQ(chmod(slave.c_str(), 0666), 0);
    ASSERT_EQ(OpenByAnotherProgram(slave), 0) << "the device cannot be opened at all: the test would show nothing";
    const HANDLE port = OpenPort(device.PortName());
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    // The kernel gives EBUSY for a tty in exclusive mode, while missing permission would give
    // EACCES, so the exact value tells the two apart.
    EXPECT_EQ(OpenByAnotherProgram(slave), EBUSY);
    ASSERT_TRUE(CloseHandle(port));
    EXPECT_EQ(OpenByAnotherProgram(slave), 0);
}

// One row per call that takes a port handle; each must fail cleanly on a handle that is none.
struct PortCall {
    const char* name;
    // A plain function pointer, so that a row can hold CloseHandle itself, a wrapper or a lambda
    // without captures, and so that the test can compare it with CloseHandle.
    BOOL (*call)(HANDLE);
};

BOOL CallReadFile(HANDLE handle)
{
    char buffer[4];
    // The buffer and the OVERLAPPED end with this function, so the wrapper suits only handles on
    // which no read can start.
    OVERLAPPED overlapped{};
    return ReadFile(handle, buffer, sizeof buffer, nullptr, &overlapped);
}

BOOL CallWriteFile(HANDLE handle)
{
    OVERLAPPED overlapped{};
    return WriteFile(handle, "x", 1, nullptr, &overlapped);
}

BOOL CallGetCommState(HANDLE handle)
{
    DCB dcb{};
    return GetCommState(handle, &dcb);
}

BOOL CallSetCommState(HANDLE handle)
{
    DCB dcb{};
    // The rate, the byte size and an Xoff character that differs from the zero Xon character make
    // this a state SetCommState would take from a port, so that only the handle is left to refuse.
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.XoffChar = 0x13;
    return SetCommState(handle, &dcb);
}

BOOL CallSetCommTimeouts(HANDLE handle)
{
    COMMTIMEOUTS timeouts{};
    return SetCommTimeouts(handle, &timeouts);
}

BOOL CallGetCommTimeouts(HANDLE handle)
{
    COMMTIMEOUTS timeouts{};
    return GetCommTimeouts(handle, &timeouts);
}

BOOL CallGetOverlappedResult(HANDLE handle)
{
    OVERLAPPED overlapped{};
    DWORD count = 0;
    return GetOverlappedResult(handle, &overlapped, &count, TRUE);
}

// Calls that need only numbers or null are lambdas; those that need a structure go through the
// wrappers above.
const PortCall PortCalls[] = {
    {"ReadFile", CallReadFile},
    {"WriteFile", CallWriteFile},
    {"SetupComm", [](HANDLE handle) { return SetupComm(handle, 1026, 255); }},
    {"GetCommState", CallGetCommState},
    {"SetCommState", CallSetCommState},
    {"SetCommTimeouts", CallSetCommTimeouts},
    {"GetCommTimeouts", CallGetCommTimeouts},
    {"GetOverlappedResult", CallGetOverlappedResult},
    {"CancelIoEx", [](HANDLE handle) { return CancelIoEx(handle, nullptr); }},
    {"CloseHandle", CloseHandle},
};

class NotAPort : public testing::TestWithParam<PortCall> {};

TEST_P(NotAPort, FailsWithInvalidHandle)
{
    PtyDevice device;
    // The pty outlives this handle, so calls on it fail because it was closed and not because its
    // device is gone.
    const HANDLE closedPort = OpenPort(device.PortName());
    ASSERT_NE(closedPort, INVALID_HANDLE_VALUE);
    CloseHandle(closedPort);
    const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // CloseHandle is the one call in the table that rightly accepts an event. Run in the loop, it
    // would succeed there and leave the final CloseHandle with a handle already closed.
    const bool eventIsAPort = GetParam().call != CloseHandle;
    for (const HANDLE handle : {HANDLE{}, INVALID_HANDLE_VALUE, closedPort, event}) {
        if (handle == event && !eventIsAPort)
            continue;
        // Clears the error left by the round before, so that ERROR_INVALID_HANDLE has to come from
        // this call.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(GetParam().call(handle)) << GetParam().name << " " << handle;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << GetParam().name << " " << handle;
    }
    CloseHandle(event);
}

INSTANTIATE_TEST_SUITE_P(EveryCall, NotAPort, testing::ValuesIn(PortCalls),
                         RowName());

TEST(NotAPort, WaitForSingleObjectFailsOnAClosedEvent)
{
    // The event starts signalled, so a wait that still reached it would return WAIT_OBJECT_0 and
    // could not be taken for a failure.
    const HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    CloseHandle(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Event, ManualResetStaysSignalledAcrossWaits)
{
    const HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // Waiting does not reset a manual-reset event, so a second wait succeeds too, even with a
    // limit of 0.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(event);
}

TEST(Event, AutoResetIsTakenByOneWait)
{
    const HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // The first wait reset the event as it succeeded, so this one finds it unsignalled and gives
    // up at once.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Event, InitiallyNotSignalledTimesOut)
{
    const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(LastError, IsKeptPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    // A new thread starts with ERROR_SUCCESS and not with its creator's value. The join makes sure
    // the thread has set its own error before the last check looks for the old one here.
    std::thread([] {
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        SetLastError(ERROR_GEN_FAILURE);
    }).join();
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}
