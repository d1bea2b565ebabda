// TApplication over QApplication.
#include "Application.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QMessageBox>

#include "Convert.h"
#include "DisplayLoss.h"
#include "DrawingThreads.h"
#include "ErrorReport.h"
#include "QtAccess.h"
#include "StopSignals.h"

namespace {

// Qt wants a command line; the program has none, so it gets only its name.
char programName[] = "comline";
int argumentCount = 1;
char* arguments[] = {programName, nullptr};

TApplication application;

// Qt's own event handlers call into the program's (the log's keys, mouse
// and painting): an error raised there goes to the default error report, as
// from any other handler, instead of out of the event loop, which would end
// the program (copying a log of hundreds of megabytes can run out of memory).
// Qt's frames between the raise and here are unwound without their cleanups
// (Qt is built without exceptions), so this is the last resort: the program's
// handlers are run through RunHandler where the ui layer calls them.
class ReportingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        RunHandler([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

}

TApplication* Application = &application;

class TApplication::Backend {
public:
    std::unique_ptr<QApplication> qt;
};

TApplication::TApplication() : TComponent(nullptr), backend_(std::make_unique<Backend>()) {}

// Static destruction is too late to tear Qt down (its own statics may be
// gone by then), so Run does that; a toolkit still standing here is left to
// the end of the process.
TApplication::~TApplication()
{
    static_cast<void>(backend_->qt.release());
}

void TApplication::Initialize()
{
    if (QCoreApplication::instance())
        return;
    backend_->qt = std::make_unique<ReportingApplication>(argumentCount, arguments);
    // As Qt does when it cannot start (no display, say): a line on the
    // standard error stream and status 1, rather than a window that may hang.
    if (!StartDrawingThreads()) {
        std::fprintf(stderr, "comline: could not start the threads the window draws with\n");
        std::exit(1);
    }
    // Only the main form's closing ends the loop (see TForm), not the
    // closing of whichever window happens to be the last.
    QApplication::setQuitOnLastWindowClosed(false);
    // A stop signal ends every loop, a modal box's included, and Run goes on
    // as after the main form's closing.
    CatchStopSignals([] { QCoreApplication::exit(0); });
    WatchDisplay([this] { DestroyComponents(); });
}

// The program ends when Run returns, so the forms and then the toolkit are
// freed here, while Qt is whole; after a stop signal, the process then ends
// as the signal asks.
void TApplication::Run()
{
    if (mainForm_ && mainForm_->Visible()) {
        LoopRuns(true);
        QApplication::exec();
        LoopRuns(false);
    }
    DestroyComponents();
    backend_->qt.reset();
    if (const int signal = CaughtStopSignal())
        EndAsSignalled(signal);
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}

int TApplication::MessageBox(const char* text, const char* caption, int)
{
    QWidget* parent = mainForm_ ? WidgetOf(*mainForm_) : nullptr;
    QMessageBox box(QMessageBox::NoIcon, ToQString(caption), ToQString(text), QMessageBox::Ok, parent);
    box.exec();
    return IDOK;
}

// Without a window system (a console program's event loop) the report goes
// to the standard error stream.
void TApplication::ShowException(const std::exception& error)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", title_.c_str(), error.what());
        return;
    }
    MessageBox(error.what(), title_.c_str(), MB_OK);
}
