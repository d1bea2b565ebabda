// A window's client object for screen readers: the system's standard one, with the name, role or value ours.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// What replaces the standard object's answers; an empty name or a zero role
// keeps the standard one, and so does a value with no function.
struct ClientOverrides {
    std::wstring name;
    LONG role = 0;
    std::function<std::wstring()> value;
};

// The answer to WM_GETOBJECT for OBJID_CLIENT: the standard client object of
// the window (its place, state, focus and children), wrapped so that the
// overrides answer for the object itself. Zero, which leaves the query to the
// system, when the object cannot be made.
LRESULT AnswerClientObject(HWND window, WPARAM wParam, ClientOverrides overrides);

// Windows gives 8-bit window text in the ANSI code page.
std::wstring WideText(std::string_view text);
