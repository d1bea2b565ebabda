// The log's window: a LogDocument shown in a fixed-pitch GDI font, wrapped at the window's width, and edited by the user.
#pragma once

#include <windows.h>

#include <cstdint>

#include "LogViewport.h"

// Paints only the rows in the update rectangle, so its cost does not grow
// with the log; the view's top, the caret and the keys are LogViewport's.
class LogWindow : public LogViewport {
public:
    explicit LogWindow(HWND window) : LogViewport(8, 12), window_(window) {}

    void SetSelection(std::uint64_t start, std::uint64_t length);
    void SetColor(LogColor color);
    void SetBackground(COLORREF background);
    // Takes a font the caller keeps; its metrics set the columns and rows.
    void SetFont(HFONT font);
    void CopyToClipboard() const;
    // The whole log as Windows hands text on, each line break as CR LF.
    ByteString Text() const;
    void PasteFromClipboard();

    // The messages the window answers itself; false leaves one to the default.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    int ViewHeight() const override;
    void SyncScrollBar() override;
    void Redraw() override { InvalidateRect(window_, nullptr, FALSE); }
    void ScheduleDocumentChanged() override;
    void Paint();
    void PaintRow(HDC dc, const LogRow& row, int y) const;
    void PaintCaret(HDC dc) const;
    void Typed(char character);
    void Scrolled(WORD request);
    void FitClientWidth();

    HWND window_;
    HFONT font_ = nullptr;
    COLORREF background_ = RGB(255, 255, 255);
    bool oemCharset_ = false;
};
