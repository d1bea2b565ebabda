// Appending to the log: time per line and memory, batch by batch up to a million lines.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>

#include "Application.h"
#include "RichEdit.h"

namespace {

// Measures how the time and memory of appending develop as the log fills. The form's log takes
// batches of 100000 lines without being cleared, and after each batch the mean time per line and
// the resident memory are printed. The memory is VmRSS from /proc/self/status, in kilobytes, or 0
// where that entry is not found.
long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}

// What the window does for each line: caret to the end, colour, one Add.
void AddLine(TRichEdit& log, const ByteString& text, TColor color)
{
    log.SetSelStart(log.GetTextLen());
    log.SetSelLength(0);
    // The colour follows the caret move because LogDocument's SetSelection overwrites the
    // insertion colour with that of the caret's line.
    log.SelAttributes()->SetColor(color);
    log.Lines()->Add(text);
}

}

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int batches = argc > 1 ? std::atoi(argv[1]) : 10;
    const int batchLines = 100000;
    Application->Initialize();
    TForm form(nullptr);
    form.SetClientWidth(1171);
    form.SetClientHeight(331);
    auto* log = new TRichEdit(&form);
    log->SetParent(&form);
    log->SetBounds(8, 40, 1154, 255);
    log->SetScrollBars(ssVertical);
    form.Show();
    QApplication::processEvents();

    std::printf("%10s %14s %12s\n", "lines", "us per line", "RSS MiB");
    for (int batch = 1; batch <= batches; ++batch) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < batchLines; ++i)
            AddLine(*log, i % 2 ? "4F 4B 0D 0A " : "AT", i % 2 ? clBlack : clBlue);
        // Inside the timed span, so that events queued by the appends count towards their batch.
        QApplication::processEvents();
        std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        std::printf("%10d %14.2f %12.1f\n", batch * batchLines, spent.count() / batchLines,
                    static_cast<double>(ResidentKilobytes()) / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
