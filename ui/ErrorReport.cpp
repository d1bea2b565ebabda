// The default error report: whatever a handler raises goes to the application's report.
#include "ErrorReport.h"

#include <cstdio>
#include <exception>

#include "Application.h"
#include "SysUtils.h"

namespace {

bool reporting = false;

}

// The box itself may fail when memory runs short; the error then goes to the
// standard error stream rather than out of the event loop.
void ShowError(const std::exception& error)
{
    try {
        Application->ShowException(error);
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", Application->Title().c_str(), error.what());
    }
}

void ReportError(const std::exception& error)
{
    if (reporting)
        return;
    reporting = true;
    ShowError(error);
    reporting = false;
}

void ReportUnknownError()
{
    static const Exception unknown("An error of an unknown kind occurred");
    ReportError(unknown);
}
