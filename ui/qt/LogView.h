// The log widget: a LogDocument shown in a fixed-pitch font, wrapped at the widget's width, and edited by the user.
#pragma once

#include <cstdint>

#include <QAbstractScrollArea>

#include "LogDocument.h"

class QPainter;

// Paints only the rows in view, so its cost does not grow with the log. While
// the view shows the log's last row it follows new lines; once the user
// scrolls away, the line and row at its top stay there. The scroll bar counts
// rows, scaled down when there are more rows than an int holds. Added lines
// bring the scroll bar up to date once the event loop runs again, not once a
// line, so that a burst of lines costs about what the document's appends cost.
class LogView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LogView(QWidget* parent = nullptr);

    const LogDocument& Document() const { return document_; }
    int CharWidth() const { return charWidth_; }
    int RowHeight() const { return rowHeight_; }
    // The row of the log at the top of the view.
    std::uint64_t TopRow() const;

    void Add(ByteString text);
    void SetSelection(std::uint64_t start, std::uint64_t length);
    void SetColour(LogColor colour);
    void InsertText(std::string_view text);
    void SelectAll();
    void CopyToClipboard() const;
    void PasteFromClipboard();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool HasSelection() const { return document_.SelStart() != document_.SelEnd(); }
    void FitFont();
    bool MoveByKey(const QKeyEvent* event);
    bool EditByKey(const QKeyEvent* event);
    void MoveCaret(std::uint64_t position, bool extend);
    std::uint64_t PositionAtPoint(QPoint point) const;
    std::uint64_t VisibleRows() const;
    std::uint64_t LastTopRow() const;
    void ScrollToRow(std::uint64_t row);
    void EnsureCaretVisible();
    void FitWidth();
    void DocumentChanged();
    void ScheduleDocumentChanged();
    void SyncScrollBar();
    void PaintRow(QPainter& painter, const LogRow& row, int y) const;
    void PaintCaret(QPainter& painter) const;

    LogDocument document_;
    // The view's top as a line and a row within it, so that lines added below
    // or a new width leave the same text at the top.
    std::size_t topLine_ = 0;
    std::size_t topRowOfLine_ = 0;
    bool following_ = true;
    bool syncingScrollBar_ = false;
    bool changeScheduled_ = false;
    std::uint64_t scrollScale_ = 1;
    int charWidth_ = 1;
    int rowHeight_ = 1;
    int ascent_ = 0;
};
