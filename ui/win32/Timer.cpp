// TTimer over SetTimer on a message-only window of the creating thread.
#include "Timer.h"

#include <windows.h>

// Each timer owns a message-only window: WM_TIMER reaches it through the
// thread's message loop, and the window finds its timer without any table.
class TTimer::Backend {
public:
    explicit Backend(TTimer* timer);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    void Start(unsigned milliseconds) { SetTimer(window_, TimerId, milliseconds, nullptr); }
    void Stop() { KillTimer(window_, TimerId); }

private:
    static constexpr UINT_PTR TimerId = 1;
    static const char* WindowClass();
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_;
};

TTimer::Backend::Backend(TTimer* timer)
    : window_(CreateWindowExA(0, WindowClass(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr))
{
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(timer));
}

// Destroying the window also kills its timer and drops any WM_TIMER still queued.
TTimer::Backend::~Backend()
{
    DestroyWindow(window_);
}

const char* TTimer::Backend::WindowClass()
{
    static const char* const name = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "comline.TTimer";
        RegisterClassA(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

LRESULT CALLBACK TTimer::Backend::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_TIMER || wParam != TimerId)
        return DefWindowProcA(window, message, wParam, lParam);
    if (auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtrA(window, GWLP_USERDATA)))
        timer->Tick();
    return 0;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), backend_(std::make_unique<Backend>(this))
{
    SetEnabled(enabled_);
}

TTimer::~TTimer() = default;

// SetTimer on a running timer replaces it, so enabling again starts the
// interval afresh.
void TTimer::Schedule(bool running)
{
    if (running)
        backend_->Start(interval_);
    else
        backend_->Stop();
}
