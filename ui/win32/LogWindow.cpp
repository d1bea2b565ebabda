// The log's window: a LogDocument painted with GDI, a screenful at a time, and edited by the user.
#include "LogWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "LogBytes.h"

namespace {

constexpr UINT DocumentChangedMessage = WM_APP + 1;
constexpr int WheelRows = 3;

// The OEM character set's middle dot, which stands for control characters
// where the font has that set.
constexpr char OemMiddleDot = '\xFA';

// Line breaks are CR LF on the clipboard and for screen readers, where the
// log has "\n".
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

bool ShiftDown()
{
    return GetKeyState(VK_SHIFT) < 0;
}

bool ControlDown()
{
    return GetKeyState(VK_CONTROL) < 0;
}

// Backspace and Enter come as characters, so only Delete of the editing keys is here.
constexpr KeyBinding LogKeys[] = {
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

}

void LogWindow::SetSelection(std::uint64_t start, std::uint64_t length)
{
    document_.SetSelection(start, length);
    Redraw();
}

void LogWindow::SetColor(LogColor color)
{
    document_.SetColor(color);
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
    SetCell(metrics.tmAveCharWidth, metrics.tmHeight);
    dot_ = metrics.tmCharSet == OEM_CHARSET ? OemMiddleDot : MiddleDot;
    FitClientWidth();
}

ByteString LogWindow::Text() const
{
    return ClipboardText(document_.TextBetween(0, document_.TextLength()));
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
            text = LogBytes(source, true);
            GlobalUnlock(memory);
        }
    }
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
        result = 1;
        return true;
    case WM_SIZE:
        FitClientWidth();
        return true;
    case WM_GETDLGCODE: {
        const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
        const bool enter = keyMessage && keyMessage->message == WM_KEYDOWN && keyMessage->wParam == VK_RETURN;
        result = DLGC_WANTARROWS | DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
        return true;
    }
    case WM_KEYDOWN:
        if (const std::optional<LogKey> key = LogKeyOf(LogKeys, static_cast<int>(wParam))) {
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
    for (const ShownRow& row : RowsToPaint(paint.rcPaint.top, paint.rcPaint.bottom, dot_))
        PaintRow(dc, row);
    if (GetFocus() == window_)
        PaintCaret(dc);
    SelectObject(dc, previous);
    EndPaint(window_, &paint);
}

// Every character gets the same advance, so column n starts at n times the
// character width whatever the font's own advances.
void LogWindow::PaintRow(HDC dc, const ShownRow& row) const
{
    const std::vector<INT> advances(row.text.size(), CharWidth());
    SetTextColor(dc, row.color.value_or(GetSysColor(COLOR_WINDOWTEXT)));
    ExtTextOutA(dc, Margin, row.y, 0, nullptr, row.text.data(), static_cast<UINT>(row.text.size()), advances.data());
    if (!row.selection)
        return;
    const int x = ColumnX(row.selection->first);
    const RECT cells{x, row.y, x + row.selection->cells * CharWidth(), row.y + RowHeight()};
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    ExtTextOutA(dc, x, row.y, ETO_OPAQUE, &cells, row.text.data() + row.selection->first,
                static_cast<UINT>(row.selection->count), advances.data());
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
        if (const ByteString typed = LogBytes(std::string_view(&character, 1), false); !typed.empty())
            InsertText(typed);
    }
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
    info.nMax = static_cast<int>(std::min<std::uint64_t>(figures.last + figures.page - 1, INT_MAX));
    info.nPage = static_cast<UINT>(figures.page);
    info.nPos = static_cast<int>(figures.position);
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
}
