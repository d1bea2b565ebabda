// The stop signals, turned into an ordinary end of the message loop through a pipe the loop watches.
#include "StopSignals.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {

// The same list is walked when the handler is installed, so a signal added here is caught like the
// others.
constexpr int StopSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Zero means no stop signal yet, which is also how the handler tells a first signal from a second.
volatile std::sig_atomic_t caught = 0;
int wakeLoop = -1;

void RestoreDefault(int signal)
{
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Runs on whichever thread the signal lands on: only async-signal-safe calls.
void OnStopSignal(int signal)
{
    if (caught) {
        RestoreDefault(signal);
        raise(signal);
        return;
    }
    caught = signal;
    // write may change errno, and the code the signal interrupted may be about to read its own.
    const int savedErrno = errno;
    const char byte = 0;
    static_cast<void>(!write(wakeLoop, &byte, 1));
    errno = savedErrno;
}

}

void CatchStopSignals(std::function<void()> stop)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("comline: stop signals are not caught: pipe2");
        return;
    }
    // Set before the handler is installed, since a signal may land right after sigaction.
    wakeLoop = pipeEnds[1];
    auto* watch = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(watch, &QSocketNotifier::activated, watch, [watch, stop = std::move(stop)] {
        // The byte is not read out of the pipe, so the notifier would fire again on each pass of
        // the loop if left enabled.
        watch->setEnabled(false);
        stop();
    });
    struct sigaction action{};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : StopSignals)
        sigaction(signal, &action, nullptr);
}

int CaughtStopSignal()
{
    return caught;
}

void EndAsSignalled(int signal)
{
    std::fprintf(stderr, "comline: ended by SIG%s (%s)\n", sigabbrev_np(signal), strsignal(signal));
    RestoreDefault(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // A blocked signal would only stay pending after raise, and the process would end through
    // _exit instead of by the signal.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}
