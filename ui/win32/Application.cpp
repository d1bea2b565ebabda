// TApplication over the thread's Win32 message loop.
#include "Application.h"

namespace {

TApplication application;

}

TApplication* Application = &application;

class TApplication::Backend {};

TApplication::TApplication() : TComponent(nullptr), backend_(std::make_unique<Backend>()) {}

TApplication::~TApplication() = default;

// The controls are the classic ones, which need no initialising: the window
// classes are registered as the first control of each kind is made, and the
// manifest's common controls (version 6) load with the first of them.
void TApplication::Initialize() {}

// The dialog manager gives the form Tab and Shift+Tab between its controls.
void TApplication::Run()
{
    if (mainForm_ && mainForm_->Visible()) {
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            HWND form = GetAncestor(message.hwnd, GA_ROOT);
            if (form && IsDialogMessageA(form, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    DestroyComponents();
}

void TApplication::Terminate()
{
    PostQuitMessage(0);
}

int TApplication::MessageBox(const char* text, const char* caption, int flags)
{
    HWND owner = nullptr;
    if (mainForm_ && mainForm_->Visible())
        owner = GetActiveWindow();
    return ::MessageBoxA(owner, text, caption, static_cast<UINT>(flags));
}

void TApplication::ShowException(const std::exception& error)
{
    MessageBox(error.what(), title_.c_str(), MB_OK);
}
