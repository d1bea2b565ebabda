// The log view as assistive technology sees it: an editable text served from the log's document.
#pragma once

#include <QAccessibleWidget>

class LogView;

// Offsets count the characters of the whole text, a line break as one, as the
// document's positions do; a log longer than an int holds is cut at that
// length. Every answer reads the document where it is asked, so nothing of the
// log is copied but the text asked for.
class LogViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LogViewAccessible(LogView* view);

    // Makes Qt ask us for every LogView; once is enough.
    static void Install();

    using QAccessibleWidget::text;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    LogView* View() const;
};

// Tells assistive technology, when one is listening, that the view's last
// line was just added: a text insertion of that line, with the line break
// before it. Costs the line's length, whatever the log's.
void AnnounceLineAdded(LogView& view);
