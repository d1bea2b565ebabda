// The log's window: a LogDocument painted with GDI, a screenful at a time, and edited by the user.
#include "LogWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Posted by ScheduleDocumentChanged and answered in Handle. Numbers from WM_APP up are left to
// applications, so no system message can collide with it.
constexpr UINT DocumentChangedMessage = WM_APP + 1;
constexpr int WheelRows = 3;

// A colour with 0x80 in its top byte names a system colour; the window's
// text colour then serves for all of them.
COLORREF ToColorRef(LogColor colour)
{
    if ((colour & 0xFF000000) == 0x80000000)
        return GetSysColor(COLOR_WINDOWTEXT);
    return colour & 0x00FFFFFF;
}

// Control characters have no glyph and may have no width; a middle dot keeps
// the columns of the rest of the row in place. The OEM character set has it
// at another code.
ByteString ShownRow(std::string_view bytes, bool oemCharset)
{
    // One byte is replaced by one byte, so offsets into the row still fit the shown copy, and the
    // log's own bytes stay as they were.
    ByteString shown(bytes);
    const char dot = static_cast<char>(oemCharset ? 0xFA : 0xB7);
    for (char& character : shown) {
        const auto code = static_cast<unsigned char>(character);
        if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            character = dot;
    }
    return shown;
}

// Line breaks become CR LF on the clipboard and for screen readers, and "\n"
// in the log, whether they came as CR LF, LF or CR; other control characters
// are dropped.
ByteString ClipboardText(const ByteString& text)
{
    ByteString converted;
    // Room for one added CR per 16 bytes; text with shorter lines just makes the string grow.
    converted.reserve(text.size() + text.size() / 16);
    for (char character : text) {
        if (character == '\n')
            converted += '\r';
        converted += character;
    }
    return converted;
}

// Reads up to the terminating zero, so "a\r\nb\rc" becomes "a\nb\nc". A tab is dropped along with
// the other control characters.
ByteString LogBytes(const char* text)
{
    ByteString bytes;
    for (const char* at = text; *at; ++at) {
        // As a signed char, a byte from 0x80 up would be negative and fail the test for printable
        // characters below.
        const auto code = static_cast<unsigned char>(*at);
        // The LF that follows adds the break, so the pair counts once. Looking one byte ahead
        // stays within the text, as the terminator is there at the latest.
        if (code == '\r' && at[1] == '\n')
            continue;
        if (code == '\r' || code == '\n')
            bytes += '\n';
        else if (code >= 0x20 && code != 0x7F)
            bytes += *at;
    }
    return bytes;
}

bool ShiftDown()
{
    // The high bit, which makes the value negative, means the key is down. GetKeyState tells the
    // state as of the message being handled, not of this instant.
    return GetKeyState(VK_SHIFT) < 0;
}

bool ControlDown()
{
    return GetKeyState(VK_CONTROL) < 0;
}

// Backspace and Enter come as characters, so only Delete of the editing keys is here.
constexpr std::pair<WPARAM, LogKey> LogKeys[] = {
    {VK_LEFT, LogKey::Left},
    {VK_RIGHT, LogKey::Right},
    {VK_UP, LogKey::Up},
    {VK_DOWN, LogKey::Down},
    {VK_PRIOR, LogKey::PageUp},
    {VK_NEXT, LogKey::PageDown},
    {VK_HOME, LogKey::Home},
    {VK_END, LogKey::End},
    {VK_DELETE, LogKey::Delete},
};

std::optional<LogKey> LogKeyOf(WPARAM key)
{
    for (const auto& [code, logKey] : LogKeys) {
        if (code == key)
            return logKey;
    }
    return std::nullopt;
}

}

void LogWindow::SetSelection(std::uint64_t start, std::uint64_t length)
{
    document_.SetSelection(start, length);
    Redraw();
}

void LogWindow::SetColor(LogColor colour)
{
    document_.SetColour(colour);
    Redraw();
}

void LogWindow::SetBackground(COLORREF background)
{
    background_ = background;
    Redraw();
}

// Null selects the stock fixed font, here and in Paint. The font is only borrowed, so it must
// outlive its use by this window and is not deleted here.
void LogWindow::SetFont(HFONT font)
{
    font_ = font;
    HDC dc = GetDC(window_);
    HGDIOBJ previous = SelectObject(dc, font_ ? font_ : GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // The old font goes back before the DC is released, so that ours is not left selected in it.
    SelectObject(dc, previous);
    ReleaseDC(window_, dc);
    // The cell size comes before the width is fitted, since the number of columns depends on both.
    SetCell(metrics.tmAveCharWidth, metrics.tmHeight);
    oemCharset_ = metrics.tmCharSet == OEM_CHARSET;
    FitClientWidth();
}

ByteString LogWindow::Text() const
{
    return ClipboardText(document_.TextBetween(0, document_.TextLength()));
}

void LogWindow::CopyToClipboard() const
{
    // With nothing selected the clipboard is not even opened, and what it holds survives.
    if (document_.SelStart() == document_.SelEnd() || !OpenClipboard(window_))
        return;
    const ByteString text = ClipboardText(document_.SelectedText());
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (memory) {
        auto* target = static_cast<char*>(GlobalLock(memory));
        std::copy(text.begin(), text.end(), target);
        target[text.size()] = '\0';
        GlobalUnlock(memory);
        // Emptied only once the new text is ready, so a failed allocation leaves the old contents.
        // After SetClipboardData succeeds the memory belongs to the system, and only a refusal
        // leaves it to be freed here.
        EmptyClipboard();
        if (!SetClipboardData(CF_TEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

void LogWindow::PasteFromClipboard()
{
    if (!OpenClipboard(window_))
        return;
    ByteString text;
    // The handle stays the clipboard's, so it is unlocked but not freed, and the text is copied
    // out before the clipboard closes.
    if (HANDLE memory = GetClipboardData(CF_TEXT)) {
        if (const auto* source = static_cast<const char*>(GlobalLock(memory))) {
            text = LogBytes(source);
            GlobalUnlock(memory);
        }
    }
    // Closed before the insertion, so that other programs need not wait for the document to
    // change.
    CloseClipboard();
    if (!text.empty())
        InsertText(text);
}

bool LogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_PAINT:
        Paint();
        return true;
    case WM_ERASEBKGND:
        // Paint fills the background itself; claiming the erasure here avoids a second fill and
        // its flicker.
        result = 1;
        return true;
    case WM_SIZE:
        FitClientWidth();
        return true;
    case WM_GETDLGCODE: {
        // The dialog manager may ask without a message, so lParam can be null. Only Enter is
        // claimed whole, which leaves Tab to move the focus on.
        const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
        const bool enter = keyMessage && keyMessage->message == WM_KEYDOWN && keyMessage->wParam == VK_RETURN;
        result = DLGC_WANTARROWS | DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
        return true;
    }
    case WM_KEYDOWN:
        if (const std::optional<LogKey> key = LogKeyOf(wParam)) {
            PressKey(*key, ShiftDown(), ControlDown());
            return true;
        }
        return false;
    case WM_CHAR:
        Typed(static_cast<char>(wParam));
        return true;
    case WM_VSCROLL:
        Scrolled(LOWORD(wParam));
        return true;
    case WM_MOUSEWHEEL: {
        // A wheel turned away from the user has a positive delta and scrolls up: 120 gives -3
        // rows. Multiplying before dividing lets finer wheels count too, as 40 gives -1.
        const int rows = -GET_WHEEL_DELTA_WPARAM(wParam) * WheelRows / WHEEL_DELTA;
        const std::uint64_t top = TopRow();
        // Rows are unsigned, so the step up is cut to what lies above: from row 2, three rows up
        // end at 0 instead of wrapping round.
        ScrollToRow(rows < 0 ? top - std::min<std::uint64_t>(top, static_cast<std::uint64_t>(-rows))
                             : top + static_cast<std::uint64_t>(rows));
        return true;
    }
    case WM_LBUTTONDOWN:
        SetFocus(window_);
        // The capture keeps mouse moves coming when a drag leaves the window, until the button is
        // released. Coordinates can then be negative, which the GET_X_LPARAM and GET_Y_LPARAM
        // macros preserve.
        SetCapture(window_);
        MoveCaret(PositionAtPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), wParam & MK_SHIFT);
        return true;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON)
            MoveCaret(PositionAtPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
        return true;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return true;
    case WM_SETCURSOR:
        // Over the scroll bar and border the default procedure picks the cursor.
        if (LOWORD(lParam) != HTCLIENT)
            return false;
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM)));
        result = TRUE;
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The caret is painted only while the window has the focus, so either change needs a
        // repaint. The message still goes on to the default handling.
        Redraw();
        return false;
    case DocumentChangedMessage:
        DocumentChangeDue();
        return true;
    }
    return false;
}

void LogWindow::Paint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    HBRUSH brush = CreateSolidBrush(background_);
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    HGDIOBJ previous = SelectObject(dc, font_ ? font_ : GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    const RowIndex& rows = document_.Rows();
    // Rows wholly above the update rectangle are skipped. With the top row 100, rows 16 pixels
    // high and an update from y = 50, painting starts at row 103, whose y is 48.
    const std::uint64_t first = TopRow() + static_cast<std::uint64_t>(std::max<LONG>(0, paint.rcPaint.top) / RowHeight());
    if (first < rows.Count()) {
        LogRow row = rows.At(first);
        for (int y = static_cast<int>(first - TopRow()) * RowHeight(); y < paint.rcPaint.bottom; y += RowHeight()) {
            PaintRow(dc, row, y);
            const LogRow next = rows.Next(row);
            // Next gives back the same row at the end of the log, which ends the loop when the
            // rows stop short of the rectangle's bottom.
            if (next.line == row.line && next.row == row.row)
                break;
            row = next;
        }
    }
    // Drawn after the rows, so that a selection's background cannot cover it.
    if (GetFocus() == window_)
        PaintCaret(dc);
    SelectObject(dc, previous);
    EndPaint(window_, &paint);
}

// Every character gets the same advance, so column n starts at n times the
// character width whatever the font's own advances.
void LogWindow::PaintRow(HDC dc, const LogRow& row, int y) const
{
    const LogText& lines = document_.Lines();
    const ByteString shown = ShownRow(lines.Line(row.line).substr(row.begin, row.end - row.begin), oemCharset_);
    const std::vector<INT> advances(shown.size(), CharWidth());
    SetTextColor(dc, ToColorRef(lines.Colour(row.line)));
    ExtTextOutA(dc, Margin, y, 0, nullptr, shown.data(), static_cast<UINT>(shown.size()), advances.data());

    // The whole row is already drawn in its own colour; the selected part is now drawn over it.
    // The text colour needs no restoring, since each row sets its own first.
    const std::optional<RowSelection> selected = SelectionIn(row);
    if (!selected)
        return;
    const int x = Margin + selected->first * CharWidth();
    // The width comes from cells while the text drawn below comes from count, so the two may
    // differ. With first 2, cells 3 and characters 8 wide, the highlight runs from Margin + 16 to
    // Margin + 40.
    const RECT cells{x, y, x + selected->cells * CharWidth(), y + RowHeight()};
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    // ETO_OPAQUE fills the rectangle with the highlight colour even though the background mode is
    // transparent. All advances are equal, so they can be read from the start for any part of the
    // row.
    ExtTextOutA(dc, x, y, ETO_OPAQUE, &cells, shown.data() + selected->first, static_cast<UINT>(selected->count),
               advances.data());
}

void LogWindow::PaintCaret(HDC dc) const
{
    const std::optional<CellPoint> cell = CaretCell();
    if (!cell)
        return;
    const RECT caret{cell->x, cell->y, cell->x + 1, cell->y + RowHeight()};
    FillRect(dc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// Control with a letter comes as that letter's control character: 1 for A,
// 3 for C, 22 for V.
void LogWindow::Typed(char character)
{
    const auto code = static_cast<unsigned char>(character);
    switch (code) {
    case 1:
        SelectAll();
        return;
    case 3:
        CopyToClipboard();
        return;
    case 22:
        PasteFromClipboard();
        return;
    case '\b':
        PressKey(LogKey::Backspace, false, false);
        return;
    case '\r':
        PressKey(LogKey::Enter, false, false);
        return;
    default:
        // Control letters without a case above end here and insert nothing, as does Control with
        // Backspace, which comes as 0x7F.
        if (code >= 0x20 && code != 0x7F)
            InsertText(std::string_view(&character, 1));
    }
}

void LogWindow::Scrolled(WORD request)
{
    const std::uint64_t top = TopRow();
    const std::uint64_t page = VisibleRows();
    switch (request) {
    case SB_LINEUP:
        // Subtracts 1, or 0 at the top row, so the unsigned row cannot wrap below zero.
        ScrollToRow(top - (top > 0));
        break;
    case SB_LINEDOWN:
        ScrollToRow(top + 1);
        break;
    case SB_PAGEUP:
        ScrollToRow(top - std::min(top, page));
        break;
    case SB_PAGEDOWN:
        ScrollToRow(top + page);
        break;
    case SB_TOP:
        ScrollToRow(0);
        break;
    case SB_BOTTOM:
        ScrollToRow(LastTopRow());
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message itself carries only 16 bits of the thumb's position, so the full one is
        // fetched from the bar.
        SCROLLINFO info{sizeof info, SIF_TRACKPOS | SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
        GetScrollInfo(window_, SB_VERT, &info);
        // The same sum as in SyncScrollBar, turned round: a last top row of 100 and a page of 20
        // give nMax 119, and 119 - 20 + 1 is 100 again. From there on the thumb counts as at the
        // end.
        const bool atEnd = info.nTrackPos >= info.nMax - static_cast<int>(info.nPage) + 1;
        ScrollToRow(RowAtScrollBar(info.nTrackPos, atEnd));
        break;
    }
    }
}

int LogWindow::ViewHeight() const
{
    RECT client{};
    GetClientRect(window_, &client);
    return client.bottom;
}

void LogWindow::FitClientWidth()
{
    RECT client{};
    GetClientRect(window_, &client);
    FitWidth(client.right);
}

void LogWindow::ScheduleDocumentChanged()
{
    // Posting returns at once, so DocumentChangeDue runs from the message loop and not in the
    // middle of the change that asked for it.
    PostMessageA(window_, DocumentChangedMessage, 0, 0);
}

// The bar's range is the top rows it can show: its largest position is
// nMax - nPage + 1, which is the last top row.
void LogWindow::SyncScrollBar()
{
    const ScrollBarFigures figures = ScrollBar();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    // Added up in 64 bits and then capped, because the bar takes only an int.
    info.nMax = static_cast<int>(std::min<std::uint64_t>(figures.last + figures.page - 1, INT_MAX));
    info.nPage = static_cast<UINT>(figures.page);
    info.nPos = static_cast<int>(figures.position);
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
}
