// The log's window: a LogDocument painted with GDI, a screenful at a time, and edited by the user.
#include "LogWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <vector>

namespace {

constexpr int Margin = 2;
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
    ByteString shown(bytes);
    const char dot = static_cast<char>(oemCharset ? 0xFA : 0xB7);
    for (char& character : shown) {
        const auto code = static_cast<unsigned char>(character);
        if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            character = dot;
    }
    return shown;
}

// Line breaks become CR LF on the clipboard and "\n" in the log, whether
// they came as CR LF, LF or CR; other control characters are dropped.
ByteString ClipboardText(const ByteString& text)
{
    ByteString converted;
    converted.reserve(text.size() + text.size() / 16);
    for (char character : text) {
        if (character == '\n')
            converted += '\r';
        converted += character;
    }
    return converted;
}

ByteString LogBytes(const char* text)
{
    ByteString bytes;
    for (const char* at = text; *at; ++at) {
        const auto code = static_cast<unsigned char>(*at);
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
    return GetKeyState(VK_SHIFT) < 0;
}

bool ControlDown()
{
    return GetKeyState(VK_CONTROL) < 0;
}

}

std::uint64_t LogWindow::TopRow() const
{
    if (following_)
        return LastTopRow();
    return document_.Rows().FirstRow(topLine_) + topRowOfLine_;
}

void LogWindow::Add(ByteString text)
{
    document_.Add(std::move(text));
    ScheduleDocumentChanged();
}

void LogWindow::SetSelection(std::uint64_t start, std::uint64_t length)
{
    document_.SetSelection(start, length);
    Redraw();
}

void LogWindow::SetColour(LogColor colour)
{
    document_.SetColour(colour);
    Redraw();
}

void LogWindow::SetBackground(COLORREF background)
{
    background_ = background;
    Redraw();
}

void LogWindow::SetFont(HFONT font)
{
    font_ = font;
    HDC dc = GetDC(window_);
    HGDIOBJ previous = SelectObject(dc, font_ ? font_ : GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(window_, dc);
    charWidth_ = std::max<int>(1, metrics.tmAveCharWidth);
    rowHeight_ = std::max<int>(1, metrics.tmHeight);
    oemCharset_ = metrics.tmCharSet == OEM_CHARSET;
    FitWidth();
}

void LogWindow::SelectAll()
{
    document_.SelectAll();
    Redraw();
}

void LogWindow::CopyToClipboard() const
{
    if (document_.SelStart() == document_.SelEnd() || !OpenClipboard(window_))
        return;
    const ByteString text = ClipboardText(document_.SelectedText());
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (memory) {
        auto* target = static_cast<char*>(GlobalLock(memory));
        std::copy(text.begin(), text.end(), target);
        target[text.size()] = '\0';
        GlobalUnlock(memory);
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
    if (HANDLE memory = GetClipboardData(CF_TEXT)) {
        if (const auto* source = static_cast<const char*>(GlobalLock(memory))) {
            text = LogBytes(source);
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    if (text.empty())
        return;
    document_.InsertText(text);
    DocumentChanged();
    EnsureCaretVisible();
}

bool LogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_PAINT:
        Paint();
        return true;
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_SIZE:
        FitWidth();
        return true;
    case WM_GETDLGCODE: {
        const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
        const bool enter = keyMessage && keyMessage->message == WM_KEYDOWN && keyMessage->wParam == VK_RETURN;
        result = DLGC_WANTARROWS | DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
        return true;
    }
    case WM_KEYDOWN:
        if (wParam == VK_DELETE) {
            document_.DeleteForward();
            DocumentChanged();
            EnsureCaretVisible();
            return true;
        }
        return MoveByKey(wParam);
    case WM_CHAR:
        Typed(static_cast<char>(wParam));
        return true;
    case WM_VSCROLL:
        Scrolled(LOWORD(wParam));
        return true;
    case WM_MOUSEWHEEL: {
        const int rows = -GET_WHEEL_DELTA_WPARAM(wParam) * WheelRows / WHEEL_DELTA;
        const std::uint64_t top = TopRow();
        ScrollToRow(rows < 0 ? top - std::min<std::uint64_t>(top, static_cast<std::uint64_t>(-rows))
                             : top + static_cast<std::uint64_t>(rows));
        return true;
    }
    case WM_LBUTTONDOWN:
        SetFocus(window_);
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
        if (LOWORD(lParam) != HTCLIENT)
            return false;
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM)));
        result = TRUE;
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Redraw();
        return false;
    case DocumentChangedMessage:
        changeScheduled_ = false;
        DocumentChanged();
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
    const std::uint64_t first = TopRow() + static_cast<std::uint64_t>(std::max<LONG>(0, paint.rcPaint.top) / rowHeight_);
    if (first < rows.Count()) {
        LogRow row = rows.At(first);
        for (int y = static_cast<int>(first - TopRow()) * rowHeight_; y < paint.rcPaint.bottom; y += rowHeight_) {
            PaintRow(dc, row, y);
            const LogRow next = rows.Next(row);
            if (next.line == row.line && next.row == row.row)
                break;
            row = next;
        }
    }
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
    const std::vector<INT> advances(shown.size(), charWidth_);
    SetTextColor(dc, ToColorRef(lines.Colour(row.line)));
    ExtTextOutA(dc, Margin, y, 0, nullptr, shown.data(), static_cast<UINT>(shown.size()), advances.data());

    const std::uint64_t rowStart = lines.LineStart(row.line) + row.begin;
    const std::uint64_t rowEnd = rowStart + (row.end - row.begin);
    const std::uint64_t from = std::max(document_.SelStart(), rowStart);
    const std::uint64_t to = std::min(document_.SelEnd(), rowEnd);
    // A selected line break shows as one selected cell after the line's end.
    const bool breakSelected = row.end == lines.LineLength(row.line) && row.line + 1 < lines.Count()
        && document_.SelStart() <= rowEnd && document_.SelEnd() > rowEnd;
    if (from >= to && !breakSelected)
        return;
    const auto first = static_cast<int>(from >= to ? rowEnd - rowStart : from - rowStart);
    const int count = from >= to ? 0 : static_cast<int>(to - from);
    const int x = Margin + first * charWidth_;
    const RECT cells{x, y, x + (count + breakSelected) * charWidth_, y + rowHeight_};
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    ExtTextOutA(dc, x, y, ETO_OPAQUE, &cells, shown.data() + first, static_cast<UINT>(count), advances.data());
}

void LogWindow::PaintCaret(HDC dc) const
{
    const RowPlace place = document_.RowPlaceOf(document_.Caret());
    const std::uint64_t top = TopRow();
    if (place.row < top || place.row >= top + VisibleRows() + 1)
        return;
    const int x = Margin + static_cast<int>(place.column) * charWidth_;
    const int y = static_cast<int>(place.row - top) * rowHeight_;
    const RECT caret{x, y, x + 1, y + rowHeight_};
    FillRect(dc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

bool LogWindow::MoveByKey(WPARAM key)
{
    const bool extend = ShiftDown();
    const bool control = ControlDown();
    const std::uint64_t caret = document_.Caret();
    const bool selected = document_.SelStart() != document_.SelEnd();
    const RowPlace place = document_.RowPlaceOf(caret);
    const std::uint64_t page = VisibleRows();
    switch (key) {
    case VK_LEFT:
        MoveCaret(selected && !extend ? document_.SelStart() : caret - (caret > 0), extend);
        return true;
    case VK_RIGHT:
        MoveCaret(selected && !extend ? document_.SelEnd() : caret + 1, extend);
        return true;
    case VK_UP:
        MoveCaret(place.row == 0 ? 0 : document_.PositionAt({place.row - 1, place.column}), extend);
        return true;
    case VK_DOWN:
        MoveCaret(document_.PositionAt({place.row + 1, place.column}), extend);
        return true;
    case VK_PRIOR:
        ScrollToRow(TopRow() - std::min(TopRow(), page));
        MoveCaret(document_.PositionAt({place.row - std::min(place.row, page), place.column}), extend);
        return true;
    case VK_NEXT:
        ScrollToRow(TopRow() + page);
        MoveCaret(document_.PositionAt({place.row + page, place.column}), extend);
        return true;
    case VK_HOME:
        MoveCaret(control ? 0 : document_.PositionAt({place.row, 0}), extend);
        return true;
    case VK_END:
        MoveCaret(control ? document_.TextLength()
                          : document_.PositionAt({place.row, std::numeric_limits<std::size_t>::max()}),
                  extend);
        return true;
    default:
        return false;
    }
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
        document_.DeleteBackward();
        break;
    case '\r':
        document_.InsertText("\n");
        break;
    default:
        if (code < 0x20 || code == 0x7F)
            return;
        document_.InsertText(std::string_view(&character, 1));
    }
    DocumentChanged();
    EnsureCaretVisible();
}

void LogWindow::MoveCaret(std::uint64_t position, bool extend)
{
    document_.MoveCaret(position, extend);
    EnsureCaretVisible();
    Redraw();
}

void LogWindow::Scrolled(WORD request)
{
    const std::uint64_t top = TopRow();
    const std::uint64_t page = VisibleRows();
    switch (request) {
    case SB_LINEUP:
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
        SCROLLINFO info{sizeof info, SIF_TRACKPOS | SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
        GetScrollInfo(window_, SB_VERT, &info);
        const bool atEnd = info.nTrackPos >= info.nMax - static_cast<int>(info.nPage) + 1;
        ScrollToRow(atEnd ? LastTopRow() : static_cast<std::uint64_t>(info.nTrackPos) * scrollScale_);
        break;
    }
    }
}

std::uint64_t LogWindow::PositionAtPoint(int x, int y) const
{
    const int rowsDown = y < 0 ? -1 : y / rowHeight_;
    const std::uint64_t top = TopRow();
    const std::uint64_t row = rowsDown < 0 ? top - (top > 0) : top + static_cast<std::uint64_t>(rowsDown);
    const int column = std::max(0, (x - Margin + charWidth_ / 2) / charWidth_);
    return document_.PositionAt({row, static_cast<std::size_t>(column)});
}

int LogWindow::ClientHeight() const
{
    RECT client{};
    GetClientRect(window_, &client);
    return client.bottom;
}

std::uint64_t LogWindow::VisibleRows() const
{
    return static_cast<std::uint64_t>(std::max(1, ClientHeight() / rowHeight_));
}

std::uint64_t LogWindow::LastTopRow() const
{
    const std::uint64_t rows = document_.Rows().Count();
    return rows > VisibleRows() ? rows - VisibleRows() : 0;
}

void LogWindow::ScrollToRow(std::uint64_t row)
{
    row = std::min(row, LastTopRow());
    if (document_.Rows().Count() == 0) {
        topLine_ = 0;
        topRowOfLine_ = 0;
    } else {
        const LogRow top = document_.Rows().At(row);
        topLine_ = top.line;
        topRowOfLine_ = top.row;
    }
    following_ = row == LastTopRow();
    SyncScrollBar();
    Redraw();
}

void LogWindow::EnsureCaretVisible()
{
    const std::uint64_t row = document_.RowPlaceOf(document_.Caret()).row;
    const std::uint64_t top = TopRow();
    if (row < top)
        ScrollToRow(row);
    else if (row >= top + VisibleRows())
        ScrollToRow(row - VisibleRows() + 1);
}

void LogWindow::FitWidth()
{
    RECT client{};
    GetClientRect(window_, &client);
    const int columns = (client.right - 2 * Margin) / charWidth_;
    document_.SetWidth(static_cast<std::size_t>(std::max(1, columns)));
    DocumentChanged();
}

// Keeps the top line and row where they are unless the view follows the end;
// an edit may have removed them, and then the nearest that is left serves.
void LogWindow::DocumentChanged()
{
    const LogText& lines = document_.Lines();
    if (lines.Count() == 0) {
        topLine_ = 0;
        topRowOfLine_ = 0;
    } else {
        topLine_ = std::min(topLine_, lines.Count() - 1);
        topRowOfLine_ = std::min(topRowOfLine_, document_.Rows().RowsOf(topLine_) - 1);
    }
    if (following_ || TopRow() > LastTopRow())
        ScrollToRow(LastTopRow());
    else
        SyncScrollBar();
    Redraw();
}

void LogWindow::ScheduleDocumentChanged()
{
    if (changeScheduled_)
        return;
    changeScheduled_ = true;
    PostMessageA(window_, DocumentChangedMessage, 0, 0);
}

// The bar's range is the top rows it can show: its largest position is
// nMax - nPage + 1, which is the last top row.
void LogWindow::SyncScrollBar()
{
    const std::uint64_t last = LastTopRow();
    scrollScale_ = last / INT_MAX + 1;
    const auto page = static_cast<UINT>(std::max<std::uint64_t>(1, VisibleRows() / scrollScale_));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = static_cast<int>(std::min<std::uint64_t>(last / scrollScale_ + page - 1, INT_MAX));
    info.nPage = page;
    info.nPos = static_cast<int>((following_ ? last : TopRow()) / scrollScale_);
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
}
