// The closer of modal boxes for the native window's tests.
#include "NativeWindow.h"

namespace {

// A thread timer's callback gets no context, and one box is awaited at a time.
ModalBoxCloser* waiting = nullptr;

// The static control that holds a message box's text.
constexpr int BoxTextId = 0xFFFF;

}

ModalBoxCloser::ModalBoxCloser(const char* caption) : caption_(caption), timer_(SetTimer(nullptr, 0, 50, &Check))
{
    waiting = this;
}

ModalBoxCloser::~ModalBoxCloser()
{
    KillTimer(nullptr, timer_);
    waiting = nullptr;
}

void CALLBACK ModalBoxCloser::Check(HWND, UINT, UINT_PTR, DWORD)
{
    if (!waiting || waiting->closed_)
        return;
    HWND box = FindWindowA(nullptr, waiting->caption_);
    if (!box || !IsWindowVisible(box))
        return;
    char text[512] = {};
    GetDlgItemTextA(box, BoxTextId, text, sizeof text);
    waiting->text_ = text;
    waiting->closed_ = true;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}
