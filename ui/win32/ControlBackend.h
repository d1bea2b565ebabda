// The Win32 side of TControl: the window a control stands on, shared by every control's backend.
#pragma once

#include "Control.h"

#include <windows.h>

#include <functional>

// Each backend subclasses its window, so that one procedure hands every
// message to the backend's Handle; the window's own procedure stays its
// default. A control is created under a hidden parking window until
// SetParent gives it its place.
class TControl::Backend {
public:
    explicit Backend(HWND window);
    virtual ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    HWND Window() const { return window_; }
    static Backend* Of(HWND window);

    // Relative to the parent's client area; a form's is its screen position
    // and client size.
    virtual TBounds Bounds() const { return bounds_; }
    virtual void Place(const TBounds& bounds);
    virtual void ColorChanged(TColor color);
    TColor Color() const { return color_; }
    // Takes the font; null means the parent's.
    void SetFont(HFONT font);
    HFONT Font() const { return font_; }

    // A WM_COMMAND notification that this control sent its parent.
    virtual void Command(WORD) {}
    // What screen readers hear as the control's name; empty leaves the system's.
    void SetAccessibleName(const ByteString& name) { accessibleName_ = name; }
    // Called after each resize of the control's own client area.
    std::function<void()> Resized;

protected:
    // Puts a new window in the old one's place: its parent, bounds, z-order,
    // font, visibility and tab stop. The old window goes.
    void ReplaceWindow(HWND window);
    virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    // The answer to a screen reader's query for the client object; zero
    // leaves it to the window's own procedure.
    virtual LRESULT AnswerAccessibility(WPARAM wParam);
    TBounds bounds_{};
    ByteString accessibleName_;

private:
    void Subclass();
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_;
    WNDPROC original_;
    HFONT font_ = nullptr;
    TColor color_ = clBtnFace;
};

// Where controls wait, hidden, until they are given a parent.
HWND ParkingWindow();
// Registers, once, a window class of our own whose procedure is the default one.
const char* OwnWindowClass(const char* name, UINT style, HBRUSH background);
// Creates a child window under the parking window.
HWND CreateChild(const char* windowClass, DWORD style, DWORD extendedStyle = 0);
