// The application's default error report, around every handler the event loop calls.
#pragma once

#include <functional>

// Runs one handler; an error it raises is shown to the user and the program
// goes on. No exception ever crosses the event loop.
//
// One box at a time: the box's modal loop goes on running handlers (a
// timer's ticks above all), and an error they raise while it is up is not
// shown on top of it. Such an error is, in practice, the same failure again,
// once a tick; a box for each would bury the window.
void RunHandler(const std::function<void()>& handler);
