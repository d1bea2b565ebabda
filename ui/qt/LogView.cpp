// The log widget: a LogDocument shown in a fixed-pitch font, wrapped at the widget's width, and edited by the user.
#include "LogView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include <QClipboard>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kMargin = 2;
constexpr int kFontPixels = 12;

// A colour with 0x80 in its top byte names a system colour; the log's text
// colour then serves for all of them.
QColor ToQColor(LogColor colour, const QPalette& palette)
{
    if ((colour & 0xFF000000) == 0x80000000)
        return palette.color(QPalette::Text);
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Control characters have no glyph and may have no width; a middle dot keeps
// the columns of the rest of the row in place.
QString ShownRow(std::string_view bytes)
{
    QString shown = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (QChar& character : shown) {
        const char16_t code = character.unicode();
        if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            character = QChar(0xB7);
    }
    return shown;
}

// The text as bytes of the log's 8-bit character set. Characters outside it
// and control characters are dropped; line breaks, when kept, become "\n"
// whether they were CR LF, LF or CR.
ByteString LatinBytes(const QString& text, bool keepLineBreaks)
{
    ByteString bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text[i].unicode();
        const bool lineBreak = code == '\n' || code == '\r';
        if (code > 0xFF || (lineBreak && !keepLineBreaks) || (!lineBreak && code < 0x20) || code == 0x7F)
            continue;
        if (code == '\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        bytes += static_cast<char>(code == '\r' ? '\n' : code);
    }
    return bytes;
}

} // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that its showing up cannot change the width and rewrap the log.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    QFont fixed(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    fixed.setKerning(false);
    fixed.setPixelSize(kFontPixels);
    setFont(fixed);
    FitFont();
}

std::uint64_t LogView::TopRow() const
{
    if (following_)
        return LastTopRow();
    return document_.Rows().FirstRow(topLine_) + topRowOfLine_;
}

void LogView::Add(ByteString text)
{
    document_.Add(std::move(text));
    ScheduleDocumentChanged();
}

// An empty selection shows only as the caret, and the caret only with the
// focus, so moving an unseen caret to the end for every added line repaints
// nothing.
void LogView::SetSelection(std::uint64_t start, std::uint64_t length)
{
    const bool wasSelected = HasSelection();
    const std::uint64_t caret = document_.Caret();
    document_.SetSelection(start, length);
    if (wasSelected || HasSelection() || (hasFocus() && document_.Caret() != caret))
        viewport()->update();
}

// The colour for the next text is not shown; only selected lines change.
void LogView::SetColour(LogColor colour)
{
    document_.SetColour(colour);
    if (HasSelection())
        viewport()->update();
}

void LogView::InsertText(std::string_view text)
{
    document_.InsertText(text);
    DocumentChanged();
    EnsureCaretVisible();
}

void LogView::SelectAll()
{
    document_.SelectAll();
    viewport()->update();
}

void LogView::CopyToClipboard() const
{
    if (!HasSelection())
        return;
    const ByteString text = document_.SelectedText();
    QGuiApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void LogView::PasteFromClipboard()
{
    const ByteString text = LatinBytes(QGuiApplication::clipboard()->text(), true);
    if (!text.empty())
        InsertText(text);
}

void LogView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    painter.setFont(font());
    const RowIndex& rows = document_.Rows();
    if (rows.Count() > 0) {
        LogRow row = rows.At(TopRow());
        for (int y = 0; y < viewport()->height(); y += rowHeight_) {
            PaintRow(painter, row, y);
            const LogRow next = rows.Next(row);
            if (next.line == row.line && next.row == row.row)
                break;
            row = next;
        }
    }
    if (hasFocus())
        PaintCaret(painter);
}

void LogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    FitWidth();
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll))
        SelectAll();
    else if (event->matches(QKeySequence::Copy))
        CopyToClipboard();
    else if (event->matches(QKeySequence::Paste))
        PasteFromClipboard();
    else if (!MoveByKey(event) && !EditByKey(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void LogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    MoveCaret(PositionAtPoint(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    MoveCaret(PositionAtPoint(event->position().toPoint()), true);
}

void LogView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LogView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void LogView::scrollContentsBy(int, int)
{
    if (syncingScrollBar_)
        return;
    const QScrollBar* bar = verticalScrollBar();
    const auto value = static_cast<std::uint64_t>(bar->value());
    ScrollToRow(bar->value() == bar->maximum() ? LastTopRow() : value * scrollScale_);
}

void LogView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitFont();
}

// Fixed-pitch fonts here have fractional advances (7.19 pixels at 12); letter
// spacing rounds each character's advance to whole pixels, so that column n
// starts at n times the character width however long the row. Setting the
// spaced font comes back here through the font change.
void LogView::FitFont()
{
    QFont fixed = font();
    const qreal advance = QFontMetricsF(fixed).horizontalAdvance(QStringLiteral("M"));
    if (fixed.letterSpacingType() != QFont::AbsoluteSpacing && std::abs(advance - qRound(advance)) > 0.01) {
        fixed.setLetterSpacing(QFont::AbsoluteSpacing, qRound(advance) - advance);
        setFont(fixed);
        return;
    }
    const QFontMetrics metrics(fixed);
    charWidth_ = std::max(1, metrics.horizontalAdvance(QStringLiteral("M")));
    rowHeight_ = std::max(1, metrics.height());
    ascent_ = metrics.ascent();
    FitWidth();
}

bool LogView::MoveByKey(const QKeyEvent* event)
{
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const std::uint64_t caret = document_.Caret();
    const bool selected = HasSelection();
    const RowPlace place = document_.RowPlaceOf(caret);
    const std::uint64_t page = VisibleRows();
    switch (event->key()) {
    case Qt::Key_Left:
        MoveCaret(selected && !extend ? document_.SelStart() : caret - (caret > 0), extend);
        return true;
    case Qt::Key_Right:
        MoveCaret(selected && !extend ? document_.SelEnd() : caret + 1, extend);
        return true;
    case Qt::Key_Up:
        MoveCaret(place.row == 0 ? 0 : document_.PositionAt({place.row - 1, place.column}), extend);
        return true;
    case Qt::Key_Down:
        MoveCaret(document_.PositionAt({place.row + 1, place.column}), extend);
        return true;
    case Qt::Key_PageUp:
        ScrollToRow(TopRow() - std::min(TopRow(), page));
        MoveCaret(document_.PositionAt({place.row - std::min(place.row, page), place.column}), extend);
        return true;
    case Qt::Key_PageDown:
        ScrollToRow(TopRow() + page);
        MoveCaret(document_.PositionAt({place.row + page, place.column}), extend);
        return true;
    case Qt::Key_Home:
        MoveCaret(control ? 0 : document_.PositionAt({place.row, 0}), extend);
        return true;
    case Qt::Key_End:
        MoveCaret(control ? document_.TextLength() : document_.PositionAt({place.row, std::numeric_limits<std::size_t>::max()}), extend);
        return true;
    default:
        return false;
    }
}

bool LogView::EditByKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        document_.DeleteBackward();
        break;
    case Qt::Key_Delete:
        document_.DeleteForward();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        document_.InsertText("\n");
        break;
    default: {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const ByteString typed = LatinBytes(event->text(), false);
        if (typed.empty())
            return false;
        document_.InsertText(typed);
    }
    }
    DocumentChanged();
    EnsureCaretVisible();
    return true;
}

void LogView::MoveCaret(std::uint64_t position, bool extend)
{
    document_.MoveCaret(position, extend);
    EnsureCaretVisible();
    viewport()->update();
}

std::uint64_t LogView::PositionAtPoint(QPoint point) const
{
    const int rowsDown = point.y() < 0 ? -1 : point.y() / rowHeight_;
    const std::uint64_t top = TopRow();
    const std::uint64_t row = rowsDown < 0 ? top - (top > 0) : top + static_cast<std::uint64_t>(rowsDown);
    const int column = std::max(0, (point.x() - kMargin + charWidth_ / 2) / charWidth_);
    return document_.PositionAt({row, static_cast<std::size_t>(column)});
}

std::uint64_t LogView::VisibleRows() const
{
    return static_cast<std::uint64_t>(std::max(1, viewport()->height() / rowHeight_));
}

std::uint64_t LogView::LastTopRow() const
{
    const std::uint64_t rows = document_.Rows().Count();
    return rows > VisibleRows() ? rows - VisibleRows() : 0;
}

void LogView::ScrollToRow(std::uint64_t row)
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
    viewport()->update();
}

void LogView::EnsureCaretVisible()
{
    const std::uint64_t row = document_.RowPlaceOf(document_.Caret()).row;
    const std::uint64_t top = TopRow();
    if (row < top)
        ScrollToRow(row);
    else if (row >= top + VisibleRows())
        ScrollToRow(row - VisibleRows() + 1);
}

void LogView::FitWidth()
{
    const int columns = (viewport()->width() - 2 * kMargin) / charWidth_;
    document_.SetWidth(static_cast<std::size_t>(std::max(1, columns)));
    DocumentChanged();
}

// Keeps the top line and row where they are unless the view follows the end;
// an edit may have removed them, and then the nearest that is left serves.
void LogView::DocumentChanged()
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
    viewport()->update();
}

void LogView::ScheduleDocumentChanged()
{
    if (changeScheduled_)
        return;
    changeScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changeScheduled_ = false;
            DocumentChanged();
        },
        Qt::QueuedConnection);
}

void LogView::SyncScrollBar()
{
    const std::uint64_t last = LastTopRow();
    scrollScale_ = last / INT_MAX + 1;
    syncingScrollBar_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(last / scrollScale_));
    bar->setPageStep(static_cast<int>(std::max<std::uint64_t>(1, VisibleRows() / scrollScale_)));
    bar->setValue(static_cast<int>(following_ ? last / scrollScale_ : TopRow() / scrollScale_));
    syncingScrollBar_ = false;
}

void LogView::PaintRow(QPainter& painter, const LogRow& row, int y) const
{
    const LogText& lines = document_.Lines();
    const QString shown = ShownRow(lines.Line(row.line).substr(row.begin, row.end - row.begin));
    painter.setPen(ToQColor(lines.Colour(row.line), palette()));
    painter.drawText(kMargin, y + ascent_, shown);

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
    const int x = kMargin + first * charWidth_;
    painter.fillRect(x, y, (count + breakSelected) * charWidth_, rowHeight_, palette().highlight());
    painter.setPen(palette().highlightedText().color());
    painter.drawText(x, y + ascent_, shown.mid(first, count));
}

void LogView::PaintCaret(QPainter& painter) const
{
    const RowPlace place = document_.RowPlaceOf(document_.Caret());
    const std::uint64_t top = TopRow();
    if (place.row < top || place.row >= top + VisibleRows() + 1)
        return;
    const int y = static_cast<int>(place.row - top) * rowHeight_;
    painter.fillRect(kMargin + static_cast<int>(place.column) * charWidth_, y, 1, rowHeight_, Qt::black);
}
