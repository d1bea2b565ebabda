// The display going away: found through Qt's messages and exit, ended without running anything after Qt is gone.
#include "DisplayLoss.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QThread>
#include <qpa/qplatformnativeinterface.h>
#include <xcb/xcb.h>

namespace {

std::function<void()> freeForms;
QtMessageHandler previousHandler = nullptr;
// Qt's Wayland platform reports a broken connection from its event thread
// as well as from the GUI thread, at times both at once.
std::atomic<bool> loopRuns = false;
std::atomic<bool> displayLost = false;
bool formsFreed = false;

bool X11ConnectionBroken()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
}

// The Wayland client library is in the process only when Qt's Wayland
// platform has brought it, so its one function is looked up there rather
// than linked: comline needs the library only where Qt uses it.
bool WaylandConnectionBroken()
{
    if (!QGuiApplication::platformName().startsWith("wayland"))
        return false;
    static const auto displayError = [] {
        void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        return reinterpret_cast<int (*)(void*)>(library ? dlsym(library, "wl_display_get_error") : nullptr);
    }();
    void* display = QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display");
    return displayError && display && displayError(display) != 0;
}

bool DisplayConnectionBroken()
{
    return qGuiApp && (X11ConnectionBroken() || WaylandConnectionBroken());
}

bool OnGuiThread()
{
    return QThread::currentThread() == qGuiApp->thread();
}

// Qt says why before it ends the process; whichever thread says it first has
// it said once. The forms are freed when the GUI thread hears it, as widgets
// may be freed on no other; heard on the event thread alone, the process ends
// there, freeing nothing. What freeing them on a dead connection makes Qt say
// adds nothing.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (loopRuns && type != QtDebugMsg && type != QtInfoMsg && DisplayConnectionBroken()) {
        if (!displayLost.exchange(true))
            std::fprintf(stderr, "comline: the display went away: %s\n", qPrintable(message));
        if (OnGuiThread() && !formsFreed) {
            formsFreed = true;
            freeForms();
        }
        return;
    }
    if (!displayLost)
        previousHandler(type, context, message);
}

// Registered after the application object, so it runs before the exit
// handlers that would destroy it.
void EndWithoutExitHandlers()
{
    if (loopRuns)
        _exit(EXIT_FAILURE);
}

}

void WatchDisplay(std::function<void()> free)
{
    freeForms = std::move(free);
    previousHandler = qInstallMessageHandler(OnQtMessage);
    std::atexit(EndWithoutExitHandlers);
}

void LoopRuns(bool running)
{
    loopRuns = running;
}
