// The default error report over Win32: the error's message in a modal box.
#include "ErrorReport.h"

#include <windows.h>

#include <exception>

namespace {

void ShowError(const char* message)
{
    MessageBoxA(nullptr, message, "comline", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

void RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError("An error of an unknown kind occurred");
    }
}
