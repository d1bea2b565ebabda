// The log widget: a LogDocument shown in a fixed-pitch font, wrapped at the widget's width, and edited by the user.
#pragma once

#include <cstdint>

#include <QAbstractScrollArea>

#include "LogViewport.h"

class QPainter;

// Paints only the rows in view, so its cost does not grow with the log; the
// view's top, the caret and the keys are LogViewport's.
class LogView : public QAbstractScrollArea, public LogViewport {
    Q_OBJECT

public:
    explicit LogView(QWidget* parent = nullptr);

    // LogViewport's Add, and assistive technology hears of the new line.
    void Add(ByteString text);

    void SetSelection(std::uint64_t start, std::uint64_t length);
    void SetColor(LogColor color);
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
    friend class LogViewAccessible;
    int ViewHeight() const override;
    void SyncScrollBar() override;
    void Redraw() override;
    void ScheduleDocumentChanged() override;
    void FitFont();
    bool Typed(const QKeyEvent* event);
    void PaintRow(QPainter& painter, const LogRow& row, int y) const;
    void PaintCaret(QPainter& painter) const;

    bool syncingScrollBar_ = false;
    int ascent_ = 0;
};
