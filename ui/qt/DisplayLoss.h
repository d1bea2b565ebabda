// The display going away under a running program: what Qt does then, and how the program ends cleanly all the same.
#pragma once

#include <functional>

// Qt's X11 platform answers a lost connection to the display with exit(1),
// from inside the message loop. exit destroys the thread's own state before
// it runs any exit handler, Qt's included: a widget freed by an exit handler
// (the application's forms) finds Qt half gone and crashes. Its Wayland
// platform ends the process with _exit(1), freeing nothing.
//
// So, from now on and while the loop runs (see LoopRuns): when Qt reports a
// problem and the display connection is found broken, one line says so, and
// `freeForms` runs then and there if the GUI thread reports it, while Qt still
// stands; and any exit called from inside the loop ends the process at once,
// running no exit handler, so that nothing of the program runs after Qt's
// state is gone.
void WatchDisplay(std::function<void()> freeForms);
void LoopRuns(bool running);
