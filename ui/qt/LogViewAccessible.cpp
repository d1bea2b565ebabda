// The log view as assistive technology sees it: an editable text served from the log's document.
#include "LogViewAccessible.h"

#include <algorithm>
#include <climits>

#include "LogView.h"
#include "TextSpans.h"

namespace {

int ToOffset(std::uint64_t position)
{
    return static_cast<int>(std::min<std::uint64_t>(position, INT_MAX));
}

std::uint64_t ToPosition(int offset)
{
    return static_cast<std::uint64_t>(std::max(offset, 0));
}

// The log's bytes are its 8-bit character set, Latin-1 here, so each is one
// character and offsets stay those of the document.
QString Latin1(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Sentences are taken as whole lines; "no boundary" is the whole text.
TextUnit UnitOf(QAccessible::TextBoundaryType boundary)
{
    switch (boundary) {
    case QAccessible::CharBoundary:
        return TextUnit::Character;
    case QAccessible::WordBoundary:
        return TextUnit::Word;
    case QAccessible::LineBoundary:
        return TextUnit::Row;
    default:
        return TextUnit::Line;
    }
}

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LogView"))
        return new LogViewAccessible(static_cast<LogView*>(object));
    return nullptr;
}

// What the text queries answer: the span's text, its bounds through the out parameters.
QString TextOfSpan(const LogDocument& document, TextSpan span, int* startOffset, int* endOffset)
{
    *startOffset = ToOffset(span.start);
    *endOffset = ToOffset(span.end);
    return Latin1(document.TextBetween(span.start, span.end));
}

} // namespace

LogViewAccessible::LogViewAccessible(LogView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void LogViewAccessible::Install()
{
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}

LogView* LogViewAccessible::View() const
{
    return static_cast<LogView*>(widget());
}

void* LogViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LogViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void LogViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const LogDocument& document = View()->Document();
    const bool selected = selectionIndex == 0 && document.SelStart() != document.SelEnd();
    *startOffset = selected ? ToOffset(document.SelStart()) : 0;
    *endOffset = selected ? ToOffset(document.SelEnd()) : 0;
}

int LogViewAccessible::selectionCount() const
{
    const LogDocument& document = View()->Document();
    return document.SelStart() != document.SelEnd() ? 1 : 0;
}

// The log has one selection, so adding one replaces it.
void LogViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LogViewAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        View()->MoveCaret(View()->Document().Caret(), false);
}

void LogViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const std::uint64_t start = ToPosition(std::min(startOffset, endOffset));
    View()->SetSelection(start, ToPosition(std::max(startOffset, endOffset)) - start);
}

int LogViewAccessible::cursorPosition() const
{
    return ToOffset(View()->Document().Caret());
}

void LogViewAccessible::setCursorPosition(int position)
{
    View()->MoveCaret(ToPosition(position), false);
}

QString LogViewAccessible::text(int startOffset, int endOffset) const
{
    return Latin1(View()->Document().TextBetween(ToPosition(startOffset), ToPosition(endOffset)));
}

QString LogViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const
{
    const LogDocument& document = View()->Document();
    if (boundaryType == QAccessible::NoBoundary)
        return textAtOffset(offset, boundaryType, startOffset, endOffset);
    const TextSpan span = SpanBefore(document, ToPosition(offset), UnitOf(boundaryType));
    return TextOfSpan(document, span, startOffset, endOffset);
}

QString LogViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const
{
    const LogDocument& document = View()->Document();
    if (boundaryType == QAccessible::NoBoundary)
        return textAtOffset(offset, boundaryType, startOffset, endOffset);
    const TextSpan span = SpanAfter(document, ToPosition(offset), UnitOf(boundaryType));
    return TextOfSpan(document, span, startOffset, endOffset);
}

QString LogViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const
{
    const LogDocument& document = View()->Document();
    const TextSpan span = boundaryType == QAccessible::NoBoundary
        ? TextSpan{0, document.TextLength()}
        : SpanAt(document, ToPosition(offset), UnitOf(boundaryType));
    return TextOfSpan(document, span, startOffset, endOffset);
}

int LogViewAccessible::characterCount() const
{
    return ToOffset(View()->Document().TextLength());
}

// The cell the character is drawn in, on the screen; a row out of view has
// its place above or below the view, as if the view went on.
QRect LogViewAccessible::characterRect(int offset) const
{
    const LogView* view = View();
    const RowPlace place = view->Document().RowPlaceOf(ToPosition(offset));
    const auto rowsDown = static_cast<std::int64_t>(place.row) - static_cast<std::int64_t>(view->TopRow());
    const QPoint cell(view->ColumnX(static_cast<int>(place.column)), static_cast<int>(rowsDown * view->RowHeight()));
    return QRect(view->viewport()->mapToGlobal(cell), QSize(view->CharWidth(), view->RowHeight()));
}

int LogViewAccessible::offsetAtPoint(const QPoint& point) const
{
    const LogView* view = View();
    const QPoint local = view->viewport()->mapFromGlobal(point);
    if (!view->viewport()->rect().contains(local))
        return -1;
    return ToOffset(view->PositionAtPoint(local.x(), local.y()));
}

void LogViewAccessible::scrollToSubstring(int startIndex, int)
{
    LogView* view = View();
    view->ScrollToRow(view->Document().RowPlaceOf(ToPosition(startIndex)).row);
}

// The log's text carries no attributes of its own.
QString LogViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

void AnnounceLineAdded(LogView& view)
{
    if (!QAccessible::isActive())
        return;
    const LogText& lines = view.Document().Lines();
    const std::size_t line = lines.Count() - 1;
    const std::uint64_t position = line == 0 ? 0 : lines.LineStart(line) - 1;
    // Offsets past an int cannot name where the line went.
    if (position > INT_MAX)
        return;
    // Written in place: the line's characters are touched once, which for a
    // line of tens of megabytes is most of what announcing it costs.
    const std::string_view text = lines.Line(line);
    const qsizetype lineBreak = line > 0 ? 1 : 0;
    QString inserted(lineBreak + static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(inserted.data());
    if (lineBreak)
        *to++ = u'\n';
    for (const char byte : text)
        *to++ = static_cast<unsigned char>(byte);
    QAccessibleTextInsertEvent event(&view, static_cast<int>(position), inserted);
    QAccessible::updateAccessibility(&event);
}
