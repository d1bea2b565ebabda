// The stop signals (SIGTERM, SIGHUP, SIGINT): the program ends as after closing its window, then as the signal asks.
#pragma once

#include <functional>

// From now on a stop signal runs `stop` on the GUI thread, from the event
// loop, once; a second one ends the process at once, as the signal would.
// Needs the toolkit's application object, which owns the watch.
void CatchStopSignals(std::function<void()> stop);

// The stop signal caught, or 0.
int CaughtStopSignal();

// Says on the standard error stream which signal ended the program, then ends
// the process as that signal does by default, so that whoever started it sees
// that it was stopped (a shell shows 128 plus the signal's number).
[[noreturn]] void EndAsSignalled(int signal);
