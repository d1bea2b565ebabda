// Figures for the log view alone, its model and its widget without the window: appending, one 30 MB line, painting a
// screenful and rewrapping. Prints, asserts nothing.
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <malloc.h>

#include <QApplication>
#include <QImage>

#include "LogView.h"
#include "ProcessUsage.h"
#include "SampleLine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int LineCount = 1000000;
constexpr int SampleCount = 10000;

double Microseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

double Milliseconds(Clock::duration duration)
{
    return Microseconds(duration) / 1000;
}

double ResidentMegabytes()
{
    return static_cast<double>(ResidentBytes()) / 1e6;
}

// Times each of the first and the last 10,000 appends out of 1,000,000, and counts their page faults: on a virtual
// machine the first touch of a page can cost tens of microseconds, and then it, not the log, sets the cost of an
// append.
void TimeAppends(const char* what, const std::function<void(const std::string&)>& addLine,
                 const std::function<std::size_t()>& heldBytes)
{
    const double residentBefore = ResidentMegabytes();
    Clock::duration first{};
    Clock::duration last{};
    long firstFaults = 0;
    long lastFaults = 0;
    for (int n = 0; n < LineCount; ++n) {
        if (n == 0)
            firstFaults = -MinorPageFaults();
        if (n == SampleCount)
            firstFaults += MinorPageFaults();
        if (n == LineCount - SampleCount)
            lastFaults = -MinorPageFaults();
        const std::string line = SampleLine(n);
        const auto start = Clock::now();
        addLine(line);
        const auto took = Clock::now() - start;
        if (n < SampleCount)
            first += took;
        else if (n >= LineCount - SampleCount)
            last += took;
    }
    lastFaults += MinorPageFaults();
    const double firstEach = Microseconds(first) / SampleCount;
    const double lastEach = Microseconds(last) / SampleCount;
    std::printf("%s: 1,000,000 lines of 64 bytes: first 10,000 %.3f us a line (%ld page faults), last 10,000 %.3f us a line "
                "(%ld page faults); last/first %.2f\n",
                what, firstEach, firstFaults, lastEach, lastFaults, lastEach / firstEach);
    const std::size_t held = heldBytes();
    std::printf("%s: held by the lines %.1f MB (%.1f bytes a line for 64 of text); resident memory grew %.1f MB\n", what,
                static_cast<double>(held) / 1e6, static_cast<double>(held) / LineCount, ResidentMegabytes() - residentBefore);
}

double PaintMilliseconds(LogView& view, int times)
{
    QImage image(1154, 255, QImage::Format_RGB32);
    const auto start = Clock::now();
    for (int i = 0; i < times; ++i)
        view.render(&image);
    return Milliseconds(Clock::now() - start) / times;
}

void AppendingToTheModel(const char* what, bool rewrap)
{
    auto document = std::make_unique<LogDocument>();
    document->SetWidth(160);
    TimeAppends(what, [&](const std::string& line) { document->Add(line); }, [&] { return document->Lines().HeldBytes(); });
    if (!rewrap)
        return;
    for (std::size_t width : {120, 162, 80, 40}) {
        const auto start = Clock::now();
        document->SetWidth(width);
        std::printf("model: rewrap 1,000,000 lines to %zu columns: %.2f ms (%llu rows)\n", width,
                    Milliseconds(Clock::now() - start), static_cast<unsigned long long>(document->Rows().Count()));
    }
}

void AppendingToTheWidget()
{
    LogView view;
    view.resize(1154, 255);
    view.show();
    QApplication::processEvents();
    TimeAppends("widget", [&](const std::string& line) { view.Add(line); },
                [&] { return view.Document().Lines().HeldBytes(); });
    QApplication::processEvents();
    std::printf("widget: paint a screenful (1154x255) at the end of 1,000,000 lines: %.3f ms\n", PaintMilliseconds(view, 50));
    view.SetSelection(view.Document().TextLength() / 2, 0);
    view.InsertText("x");
    std::printf("widget: paint a screenful in the middle of 1,000,000 lines: %.3f ms\n", PaintMilliseconds(view, 50));
    for (int width : {700, 400}) {
        const auto start = Clock::now();
        view.resize(width, 255);
        QApplication::processEvents();
        std::printf("widget: resize to %d pixels wide (%zu columns) with 1,000,000 lines, rewrap and repaint: %.2f ms\n", width,
                    view.Document().Rows().Width(), Milliseconds(Clock::now() - start));
    }
}

// Random bytes in the log's hex form: "XX " a byte.
std::string RandomHex(std::size_t bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::mt19937 random(7);
    std::string hex(bytes * 3, ' ');
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned value = random() & 0xFF;
        hex[i * 3] = Digits[value >> 4];
        hex[i * 3 + 1] = Digits[value & 0xF];
    }
    return hex;
}

// Appends the line to a new view, which follows it to its end, and paints it;
// the line is copied in as from a const reference, or moved in.
void OneLongLine(const std::string& hex, bool moved)
{
    const char* how = moved ? "moved in" : "copied in";
    LogView view;
    view.resize(1154, 255);
    view.show();
    QApplication::processEvents();
    std::string line = hex;
    const double residentBefore = ResidentMegabytes();
    const long faultsBefore = MinorPageFaults();
    QImage image(1154, 255, QImage::Format_RGB32);
    const auto start = Clock::now();
    if (moved)
        view.Add(std::move(line));
    else
        view.Add(line);
    QApplication::processEvents();
    const auto added = Clock::now();
    view.render(&image);
    const auto painted = Clock::now();
    const std::size_t held = view.Document().Lines().HeldBytes();
    std::printf("widget: one line of %.1f MB %s (%llu rows at %zu columns): append + follow the end %.2f ms, paint %.2f ms, "
                "together %.2f ms (%ld page faults)\n",
                static_cast<double>(hex.size()) / 1e6, how, static_cast<unsigned long long>(view.Document().Rows().Count()),
                view.Document().Rows().Width(), Milliseconds(added - start), Milliseconds(painted - added),
                Milliseconds(painted - start), MinorPageFaults() - faultsBefore);
    std::printf("widget: the line %s held in %.1f MB (%.3fx its size); resident memory grew %.1f MB\n", how,
                static_cast<double>(held) / 1e6, static_cast<double>(held) / static_cast<double>(hex.size()),
                ResidentMegabytes() - residentBefore);
    if (!moved)
        return;
    view.SetSelection(hex.size() / 2, 0);
    std::printf("widget: paint the middle of the long line: %.3f ms\n", PaintMilliseconds(view, 20));
    for (int key = 1; key <= 3; ++key) {
        const long faults = MinorPageFaults();
        const auto typed = Clock::now();
        view.InsertText("x");
        std::printf("widget: type character %d in the middle of the long line: %.2f ms (%ld page faults)\n", key,
                    Milliseconds(Clock::now() - typed), MinorPageFaults() - faults);
    }
}

} // namespace

// "appends" or "long-line" runs one part alone, in memory new to the process;
// with no argument both run, the appends first.
int main(int argc, char** argv)
{
    // Memory freed by one run stays with the process, so that the second run
    // of the model mostly reuses pages and shows the log's own cost apart
    // from the first touch of memory.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    QApplication application(argc, argv);
    const std::string part = argc > 1 ? argv[1] : "";
    if (part.empty() || part == "appends") {
        AppendingToTheModel("model, new memory", false);
        AppendingToTheModel("model, memory reused", true);
        AppendingToTheWidget();
    }
    if (part.empty() || part == "long-line") {
        const std::string hex = RandomHex(10 * 1000 * 1000);
        OneLongLine(hex, false);
        OneLongLine(hex, true);
    }
    return 0;
}
