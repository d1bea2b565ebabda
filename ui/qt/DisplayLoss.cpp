// The display going away: found through Qt's messages and exit, ended without running anything after Qt is gone.
#include "DisplayLoss.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace {

std::function<void()> freeForms;
QtMessageHandler previousHandler = nullptr;
bool loopRuns = false;
bool displayLost = false;

bool DisplayConnectionBroken()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
}

// Qt says why before it calls exit; the forms are freed on hearing it. What
// freeing them on a dead connection makes Qt say adds nothing.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (displayLost)
        return;
    if (loopRuns && type != QtDebugMsg && type != QtInfoMsg && DisplayConnectionBroken()) {
        displayLost = true;
        std::fprintf(stderr, "comline: the display went away: %s\n", qPrintable(message));
        freeForms();
        return;
    }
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
