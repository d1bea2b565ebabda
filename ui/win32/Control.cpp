// TControl over a window: bounds, anchors, visibility, colour and font.
#include "ControlBackend.h"

#include "AccessibleClient.h"
#include "Convert.h"
#include "WinControl.h"

namespace {

// Joins each control to a Win32 window by subclassing it: the backend stores itself under this
// property and puts its own procedure in front of the window's. A message enters at Procedure,
// which finds the backend by the property, passes through Handle and, unless answered there, ends
// in the original procedure. Notifications from child windows reach the parent's backend, which
// hands them to the child's. A window made by CreateChild starts under a hidden parking window,
// and MoveToParent moves it under its parent and back.
const char* const BackendProperty = "comline.backend";

}

TControl::Backend::Backend(HWND window) : window_(window)
{
    Subclass();
}

void TControl::Backend::Subclass()
{
    // The property is set before the procedure is swapped, so that the first message to reach
    // Procedure already finds its backend.
    SetPropA(window_, BackendProperty, this);
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Backend::Procedure)));
}

TControl::Backend::~Backend()
{
    // The window is null if WM_NCDESTROY has already been handled. Otherwise the subclassing is
    // undone first, so that the messages sent by DestroyWindow do not reach a backend that is half
    // destroyed.
    if (window_) {
        RemovePropA(window_, BackendProperty);
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        DestroyWindow(window_);
    }
    if (font_)
        DeleteObject(font_);
}

TControl::Backend* TControl::Backend::Of(HWND window)
{
    return static_cast<Backend*>(GetPropA(window, BackendProperty));
}

HWND ParkingWindow()
{
    // Made at the first call and shared from then on. A WS_CHILD window cannot be created without
    // a parent, and this one, never shown, stands in until the control has a real one.
    static const HWND parking = CreateWindowExA(0, OwnWindowClass("comline.Parking", 0, nullptr), "", WS_POPUP, 0, 0,
                                                0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return parking;
}

const char* OwnWindowClass(const char* name, UINT style, HBRUSH background)
{
    WNDCLASSA windowClass{};
    // A name already registered is used as it stands, so the style and background of a later call
    // with the same name have no effect.
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &windowClass))
        return name;
    windowClass.style = style;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // The program's icon (resource 1) for the form's title bar, Alt+Tab and the taskbar; none in a program without it.
    windowClass.hIcon = LoadIconA(windowClass.hInstance, MAKEINTRESOURCEA(1));
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
    return name;
}

void TControl::Backend::ReplaceWindow(HWND window)
{
    HWND old = window_;
    // Only visibility and the tab stop are carried over; the other style bits are those the new
    // window was created with.
    const LONG_PTR kept = GetWindowLongPtrA(old, GWL_STYLE) & (WS_VISIBLE | WS_TABSTOP);
    SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | kept);
    ::SetParent(window, GetParent(old));
    // Placing the new window right behind the old one keeps its place in the z-order, which the
    // dialog manager follows for Tab.
    SetWindowPos(window, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(window, WM_SETFONT, SendMessageA(old, WM_GETFONT, 0, 0), FALSE);
    // The old window is detached before it is destroyed, so its WM_NCDESTROY does not run through
    // Handle. This must also precede Subclass, which overwrites original_ with the new window's
    // procedure.
    RemovePropA(old, BackendProperty);
    SetWindowLongPtrA(old, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    DestroyWindow(old);
    window_ = window;
    Subclass();
    // The call is virtual, so a derived backend sizes the new window by its own rule, as the combo
    // box does to make room for its list.
    Place(bounds_);
}

void TControl::Backend::Place(const TBounds& bounds)
{
    bounds_ = bounds;
    MoveWindow(window_, bounds.Left, bounds.Top, bounds.Width, bounds.Height, TRUE);
}

void TControl::Backend::ColorChanged(TColor color)
{
    color_ = color;
    InvalidateRect(window_, nullptr, TRUE);
}

// Takes ownership of the font and deletes the one held before. With a null font the window shows
// its parent's, and if there is none, the system's default.
void TControl::Backend::SetFont(HFONT font)
{
    if (font_)
        DeleteObject(font_);
    font_ = font;
    HWND parent = GetParent(window_);
    Backend* parentBackend = parent ? Of(parent) : nullptr;
    HFONT shown = font_ ? font_ : parentBackend ? parentBackend->Font() : nullptr;
    SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(shown), TRUE);
}

LRESULT TControl::Backend::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Windows sends a control's notification to its parent, with the control's handle in
        // lParam and the code in the high word of wParam. For menus and accelerators lParam is
        // zero, and those go to the default handling.
        if (Backend* child = lParam ? Of(reinterpret_cast<HWND>(lParam)) : nullptr) {
            child->Command(HIWORD(wParam));
            return 0;
        }
        break;
    case WM_SIZE:
        if (Resized)
            Resized();
        break;
    case WM_GETOBJECT:
        // Only the low 32 bits are compared: OBJID_CLIENT is negative, and in a 64-bit lParam it
        // may arrive with or without its sign extended.
        if (static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
            if (LRESULT answer = AnswerAccessibility(wParam))
                return answer;
        }
        break;
    case WM_NCDESTROY: {
        // The parent's destruction takes its children with it; the backend
        // must then not destroy the window again.
        LRESULT result = Default(message, wParam, lParam);
        RemovePropA(window_, BackendProperty);
        window_ = nullptr;
        return result;
    }
    }
    return Default(message, wParam, lParam);
}

LRESULT TControl::Backend::AnswerAccessibility(WPARAM wParam)
{
    // Without a name of its own the control returns zero, and Handle lets the original procedure
    // answer. With one, only the name is replaced: the role 0 and the empty function keep the
    // standard role and value.
    if (accessibleName_.empty())
        return 0;
    return AnswerClientObject(window_, wParam, {WideText(accessibleName_), 0, {}});
}

LRESULT TControl::Backend::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(original_, window_, message, wParam, lParam);
}

LRESULT CALLBACK TControl::Backend::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Backend* backend = Of(window))
        return backend->Handle(message, wParam, lParam);
    // Reached when the property is not set, as after WM_NCDESTROY has removed it.
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateChild(const char* windowClass, DWORD style, DWORD extendedStyle)
{
    // Created without WS_VISIBLE and with no size; MoveToParent shows it and Place sizes it.
    return CreateWindowExA(extendedStyle, windowClass, "", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                           ParkingWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
}

TControl::TControl(TComponent* owner, std::unique_ptr<Backend> backend, TColor color)
    : TComponent(owner), backend_(std::move(backend)), color_(color)
{
    font_.OnChange = TNotifyEvent(this, &TControl::FontChanged);
    backend_->ColorChanged(color);
}

TControl::~TControl()
{
    // Takes the control off its parent's list, so that the parent is not left with a pointer to a
    // destroyed control.
    if (parent_)
        parent_->RemoveControl(this);
}

// A control with no font of its own shows its parent's, as it had it when the
// control was placed there.
void TControl::MoveToParent()
{
    HWND window = backend_->Window();
    ::SetParent(window, parent_ ? parent_->ControlBackend().Window() : ParkingWindow());
    if (!backend_->Font() && parent_)
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(parent_->ControlBackend().Font()), TRUE);
    // A control that is visible but has no parent stays hidden in the parking window. SW_SHOWNA
    // shows it without activating it.
    ShowWindow(window, visible_ && parent_ ? SW_SHOWNA : SW_HIDE);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    backend_->Place({left, top, width, height});
    KeepAnchorReference();
}

int TControl::Left() const
{
    // Read from the bounds last placed, not from the window, whose real height may differ, as a
    // combo box's does.
    return backend_->Bounds().Left;
}

int TControl::Top() const
{
    return backend_->Bounds().Top;
}

int TControl::Width() const
{
    return backend_->Bounds().Width;
}

int TControl::Height() const
{
    return backend_->Bounds().Height;
}

void TControl::SetVisible(bool visible)
{
    visible_ = visible;
    ShowWindow(backend_->Window(), visible ? SW_SHOW : SW_HIDE);
}

void TControl::SetColor(TColor color)
{
    color_ = color;
    backend_->ColorChanged(color);
}

void TControl::FontChanged(TObject*)
{
    // The backend owns the new font and deletes it when the next one arrives or when it is
    // destroyed.
    backend_->SetFont(CreateFontFor(font_));
}

void TControl::PlaceAnchored(const TBounds& bounds)
{
    // Unlike SetBounds, this does not call KeepAnchorReference, so a move made by the anchors
    // leaves the reference as it was.
    backend_->Place(bounds);
}

void TControl::ApplyAccessibleName()
{
    backend_->SetAccessibleName(accessibleName_);
}
