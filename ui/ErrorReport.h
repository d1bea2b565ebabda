// The application's default error report, around every handler the event loop calls.
#pragma once

#include <functional>

// Runs one handler; an error it raises is shown to the user and the program
// goes on. No exception ever crosses the event loop.
void RunHandler(const std::function<void()>& handler);
