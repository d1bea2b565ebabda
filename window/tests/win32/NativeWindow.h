// The terminal window as the program makes it, driven through messages to its native controls.
#pragma once

#include <windows.h>

#include <chrono>
#include <vector>

#include "ByteString.h"
#include "MessagePump.h"

// A key pressed and released as the keyboard would post it; the loop's
// translation makes the character message from it. With Alt held the
// keyboard posts system key messages; `extended` marks the keypad's Enter.
inline void PressKey(HWND window, WPARAM key, bool alt = false, bool extended = false)
{
    const UINT scanCode = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    const LPARAM flags = static_cast<LPARAM>(1 | scanCode << 16 | (extended ? 1u << 24 : 0) | (alt ? 1u << 29 : 0));
    PostMessageA(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, flags);
    PostMessageA(window, alt ? WM_SYSKEYUP : WM_KEYUP, key, flags | static_cast<LPARAM>(0xC0000000u));
}

// A key pressed with modifier keys held (VK_SHIFT, VK_CONTROL, VK_MENU): the
// thread's key state has them down while the key's messages are handled.
inline void PressKeyHolding(HWND window, WPARAM key, const std::vector<BYTE>& held, bool extended = false)
{
    BYTE state[256];
    GetKeyboardState(state);
    bool alt = false;
    for (BYTE modifier : held) {
        state[modifier] |= 0x80;
        alt = alt || modifier == VK_MENU;
    }
    SetKeyboardState(state);
    PressKey(window, key, alt, extended);
    PumpFor(std::chrono::milliseconds(50));
    for (BYTE modifier : held)
        state[modifier] &= 0x7F;
    SetKeyboardState(state);
}

inline void PressKeyWithShift(HWND window, WPARAM key)
{
    PressKeyHolding(window, key, {VK_SHIFT});
}

// A left click at a point of the window's client area.
inline void Click(HWND window, POINT point)
{
    const LPARAM where = MAKELPARAM(point.x, point.y);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(window, WM_LBUTTONUP, 0, where);
}

// Characters as the edit's window gets them, one character message each.
inline void TypeCharacters(HWND window, const ByteString& text)
{
    for (char character : text)
        PostMessageA(window, WM_CHAR, static_cast<unsigned char>(character), 1);
}

// The text of the first box with this caption that opens, which is then
// closed with its OK button. Watches from a thread timer, which the box's own
// modal loop dispatches.
class ModalBoxCloser {
public:
    explicit ModalBoxCloser(const char* caption);
    ~ModalBoxCloser();
    ModalBoxCloser(const ModalBoxCloser&) = delete;
    ModalBoxCloser& operator=(const ModalBoxCloser&) = delete;

    bool Closed() const { return closed_; }
    const ByteString& Text() const { return text_; }

private:
    static void CALLBACK Check(HWND, UINT, UINT_PTR, DWORD);
    const char* caption_;
    UINT_PTR timer_;
    bool closed_ = false;
    ByteString text_;
};
