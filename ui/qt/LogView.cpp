// The log widget: a LogDocument shown in a fixed-pitch font, wrapped at the widget's width, and edited by the user.
#include "LogView.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <QClipboard>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "LogBytes.h"
#include "LogViewAccessible.h"
#include "RgbColor.h"

namespace {

constexpr int FontPixels = 12;

// The text as the log's 8-bit character set, Latin-1. A character outside it
// becomes NUL, a control character, so that LogBytes drops it where it stood.
ByteString LatinBytes(const QString& text, bool keepLineBreaks)
{
    std::string latin(static_cast<std::size_t>(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text[i].unicode();
        if (code <= 0xFF)
            latin[static_cast<std::size_t>(i)] = static_cast<char>(code);
    }
    return LogBytes(latin, keepLineBreaks);
}

constexpr KeyBinding LogKeys[] = {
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
void LogView::SetColor(LogColor color)
{
    document_.SetColor(color);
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
    for (const ShownRow& row : RowsToPaint(0, viewport()->height(), MiddleDot))
        PaintRow(painter, row);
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
    else if (const std::optional<LogKey> key = LogKeyOf(LogKeys, event->key()))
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

void LogView::PaintRow(QPainter& painter, const ShownRow& row) const
{
    const QString text = QString::fromLatin1(row.text.data(), static_cast<qsizetype>(row.text.size()));
    painter.setPen(row.color ? RgbColor(*row.color) : palette().color(QPalette::Text));
    painter.drawText(Margin, row.y + ascent_, text);
    if (!row.selection)
        return;
    const int x = ColumnX(row.selection->first);
    painter.fillRect(x, row.y, row.selection->cells * CharWidth(), RowHeight(), palette().highlight());
    painter.setPen(palette().highlightedText().color());
    painter.drawText(x, row.y + ascent_, text.mid(row.selection->first, row.selection->count));
}

void LogView::PaintCaret(QPainter& painter) const
{
    if (const std::optional<CellPoint> caret = CaretCell())
        painter.fillRect(caret->x, caret->y, 1, RowHeight(), Qt::black);
}
