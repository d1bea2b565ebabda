// The log widget: a LogDocument shown in a fixed-pitch font, wrapped at the widget's width, and edited by the user.
#include "LogView.h"

#include <cmath>
#include <optional>
#include <utility>

#include <QClipboard>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "LogViewAccessible.h"

namespace {

constexpr int FontPixels = 12;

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

constexpr std::pair<int, LogKey> LogKeys[] = {
    {Qt::Key_Left, LogKey::Left},
    {Qt::Key_Right, LogKey::Right},
    {Qt::Key_Up, LogKey::Up},
    {Qt::Key_Down, LogKey::Down},
    {Qt::Key_PageUp, LogKey::PageUp},
    {Qt::Key_PageDown, LogKey::PageDown},
    {Qt::Key_Home, LogKey::Home},
    {Qt::Key_End, LogKey::End},
    {Qt::Key_Backspace, LogKey::Backspace},
    {Qt::Key_Delete, LogKey::Delete},
    {Qt::Key_Return, LogKey::Enter},
    {Qt::Key_Enter, LogKey::Enter},
};

std::optional<LogKey> LogKeyOf(int key)
{
    for (const auto& [code, logKey] : LogKeys) {
        if (code == key)
            return logKey;
    }
    return std::nullopt;
}

} // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent), LogViewport(1, 1)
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
    fixed.setPixelSize(FontPixels);
    setFont(fixed);
    FitFont();
    LogViewAccessible::Install();
}

void LogView::Add(ByteString text)
{
    LogViewport::Add(std::move(text));
    AnnounceLineAdded(*this);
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
void LogView::SetColor(LogColor colour)
{
    document_.SetColour(colour);
    if (HasSelection())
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
        for (int y = 0; y < viewport()->height(); y += RowHeight()) {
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
    FitWidth(viewport()->width());
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll))
        SelectAll();
    else if (event->matches(QKeySequence::Copy))
        CopyToClipboard();
    else if (event->matches(QKeySequence::Paste))
        PasteFromClipboard();
    else if (const std::optional<LogKey> key = LogKeyOf(event->key()))
        PressKey(*key, event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier);
    else if (!Typed(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void LogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    MoveCaret(PositionAtPoint(point.x(), point.y()), event->modifiers() & Qt::ShiftModifier);
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    MoveCaret(PositionAtPoint(point.x(), point.y()), true);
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
    ScrollToRow(RowAtScrollBar(bar->value(), bar->value() == bar->maximum()));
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
    SetCell(metrics.horizontalAdvance(QStringLiteral("M")), metrics.height());
    ascent_ = metrics.ascent();
    FitWidth(viewport()->width());
}

// Typed text that is not a shortcut goes in as the log's bytes.
bool LogView::Typed(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const ByteString typed = LatinBytes(event->text(), false);
    if (typed.empty())
        return false;
    InsertText(typed);
    return true;
}

int LogView::ViewHeight() const
{
    return viewport()->height();
}

void LogView::Redraw()
{
    viewport()->update();
}

void LogView::ScheduleDocumentChanged()
{
    QMetaObject::invokeMethod(this, [this] { DocumentChangeDue(); }, Qt::QueuedConnection);
}

void LogView::SyncScrollBar()
{
    const ScrollBarFigures figures = ScrollBar();
    syncingScrollBar_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(figures.last));
    bar->setPageStep(static_cast<int>(figures.page));
    bar->setValue(static_cast<int>(figures.position));
    syncingScrollBar_ = false;
}

void LogView::PaintRow(QPainter& painter, const LogRow& row, int y) const
{
    const LogText& lines = document_.Lines();
    const QString shown = ShownRow(lines.Line(row.line).substr(row.begin, row.end - row.begin));
    painter.setPen(ToQColor(lines.Colour(row.line), palette()));
    painter.drawText(Margin, y + ascent_, shown);

    const std::optional<RowSelection> selected = SelectionIn(row);
    if (!selected)
        return;
    const int x = Margin + selected->first * CharWidth();
    painter.fillRect(x, y, selected->cells * CharWidth(), RowHeight(), palette().highlight());
    painter.setPen(palette().highlightedText().color());
    painter.drawText(x, y + ascent_, shown.mid(selected->first, selected->count));
}

void LogView::PaintCaret(QPainter& painter) const
{
    if (const std::optional<CellPoint> caret = CaretCell())
        painter.fillRect(caret->x, caret->y, 1, RowHeight(), Qt::black);
}
