// The cost of adding a line to the log while a screen reader listens, at 1,000 and at 1,000,000 lines, and of one
// 30 MB line. Prints, asserts nothing.
#include <chrono>
#include <cstdio>
#include <string>

#include <QAccessible>
#include <QApplication>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "LogView.h"
#include "SampleLine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Samples = 1000;

// Stands in for the platform's bridge: it takes each event's text, as the
// bridge does to send it on, and counts the characters.
qsizetype heardCharacters = 0;

void Listen(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TextInserted)
        heardCharacters += static_cast<QAccessibleTextInsertEvent*>(event)->textInserted().size();
}

void SetListening(bool listening)
{
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(listening);
}

void Fill(LogView& view, int lines)
{
    for (int n = static_cast<int>(view.Document().Lines().Count()); n < lines; ++n)
        view.Add(SampleLine(n));
    QApplication::processEvents();
}

// Microseconds per line for the next Samples lines of 64 bytes.
double PerLine(LogView& view)
{
    const int first = static_cast<int>(view.Document().Lines().Count());
    const Clock::time_point start = Clock::now();
    for (int n = first; n < first + Samples; ++n)
        view.Add(SampleLine(n));
    const double micro = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / Samples;
    QApplication::processEvents();
    return micro;
}

double MillisecondsToAdd(LogView& view, std::string line)
{
    const Clock::time_point start = Clock::now();
    view.Add(std::move(line));
    const double milli = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    QApplication::processEvents();
    return milli;
}

// Off and active in turn on the same view, so that both meet the same log and the same memory.
void Compare(LogView& view, const char* what, double (*measure)(LogView&))
{
    SetListening(false);
    const double off = measure(view);
    SetListening(true);
    const double active = measure(view);
    SetListening(false);
    std::printf("%-36s %9.2f %9.2f\n", what, off, active);
}

double ThirtyMegabyteLine(LogView& view)
{
    return MillisecondsToAdd(view, std::string(30u << 20, 'A'));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QAccessible::installUpdateHandler(Listen);
    LogView view;
    view.resize(1154, 255);
    view.show();
    QApplication::processEvents();
    std::printf("%-36s %9s %9s\n", "adding", "off", "active");
    Fill(view, 1000);
    Compare(view, "64-byte line at 1,000 lines, us", PerLine);
    Fill(view, 1000000);
    Compare(view, "64-byte line at 1,000,000 lines, us", PerLine);
    Compare(view, "30 MB line at 1,000,000 lines, ms", ThirtyMegabyteLine);
    std::printf("characters heard by the listener: %lld\n", static_cast<long long>(heardCharacters));
    return 0;
}
