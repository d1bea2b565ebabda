// The log's window: a LogDocument shown in a fixed-pitch GDI font, wrapped at the window's width, and edited by the user.
#pragma once

#include <windows.h>

#include <cstdint>

#include "LogDocument.h"

// Paints only the rows in the update rectangle, so its cost does not grow
// with the log. While the view shows the log's last row it follows new lines;
// once the user scrolls away, the line and row at its top stay there. The
// scroll bar counts rows, scaled down when there are more rows than an int
// holds. Added lines bring the scroll bar up to date once the message loop
// runs again, not once a line.
class LogWindow {
public:
    explicit LogWindow(HWND window) : window_(window) {}

    const LogDocument& Document() const { return document_; }
    std::uint64_t TopRow() const;

    void Add(ByteString text);
    void SetSelection(std::uint64_t start, std::uint64_t length);
    void SetColour(LogColor colour);
    void SetBackground(COLORREF background);
    // Takes a font the caller keeps; its metrics set the columns and rows.
    void SetFont(HFONT font);
    void SelectAll();
    void CopyToClipboard() const;
    void PasteFromClipboard();

    // The messages the window answers itself; false leaves one to the default.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    void Paint();
    void PaintRow(HDC dc, const LogRow& row, int y) const;
    void PaintCaret(HDC dc) const;
    bool MoveByKey(WPARAM key);
    void Typed(char character);
    void MoveCaret(std::uint64_t position, bool extend);
    void Scrolled(WORD request);
    std::uint64_t PositionAtPoint(int x, int y) const;
    int ClientHeight() const;
    std::uint64_t VisibleRows() const;
    std::uint64_t LastTopRow() const;
    void ScrollToRow(std::uint64_t row);
    void EnsureCaretVisible();
    void FitWidth();
    void DocumentChanged();
    void ScheduleDocumentChanged();
    void SyncScrollBar();
    void Redraw() const { InvalidateRect(window_, nullptr, FALSE); }

    HWND window_;
    LogDocument document_;
    HFONT font_ = nullptr;
    COLORREF background_ = RGB(255, 255, 255);
    // The view's top as a line and a row within it, so that lines added below
    // or a new width leave the same text at the top.
    std::size_t topLine_ = 0;
    std::size_t topRowOfLine_ = 0;
    bool following_ = true;
    bool changeScheduled_ = false;
    std::uint64_t scrollScale_ = 1;
    int charWidth_ = 8;
    int rowHeight_ = 12;
    bool oemCharset_ = false;
};
