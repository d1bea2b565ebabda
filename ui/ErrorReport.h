// The application's default error report, around every handler the event loop calls.
#pragma once

#include <exception>

// The default error report: the error's message in a modal box, and the
// program goes on.
//
// One box at a time: the box's modal loop goes on running handlers (a
// timer's ticks above all), and an error they raise while it is up is not
// shown on top of it. Such an error is, in practice, the same failure again,
// once a tick; a box for each would bury the window.
void ReportError(const std::exception& error);
// An error that is no std::exception.
void ReportUnknownError();
// The error's message in the report's box, whatever else is up; on the
// standard error stream when there is no memory for the box. Never raises.
void ShowError(const std::exception& error);

// Runs one handler; an error it raises goes to the report, and no exception
// ever crosses the event loop.
template <typename Handler>
void RunHandler(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ReportError(error);
    } catch (...) {
        ReportUnknownError();
    }
}
