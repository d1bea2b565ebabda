// The default error report: whatever a handler raises goes to the application's report.
#include "ErrorReport.h"

#include <exception>

#include "Application.h"
#include "SysUtils.h"

void RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        Application->ShowException(error);
    } catch (...) {
        Application->ShowException(Exception("An error of an unknown kind occurred"));
    }
}
