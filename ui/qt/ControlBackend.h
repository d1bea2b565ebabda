// The Qt side of TControl: the widget a control stands on, shared by every control's backend.
#pragma once

#include <functional>

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include "Control.h"

class TControl::Backend : public QObject {
public:
    // Takes the widget; `background` and `text` are the palette roles that
    // the control's Color and font colour set.
    Backend(QWidget* widget, QPalette::ColorRole background, QPalette::ColorRole text);
    ~Backend() override;

    QWidget* Widget() const { return widget_; }
    QPalette::ColorRole BackgroundRole() const { return background_; }
    QPalette::ColorRole TextRole() const { return text_; }

    // Calls `resized` after each resize of `parent` (none: stop watching).
    void WatchParent(QWidget* parent, std::function<void()> resized);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Null once the parent widget has deleted it.
    QPointer<QWidget> widget_;
    QPalette::ColorRole background_;
    QPalette::ColorRole text_;
    QPointer<QWidget> parent_;
    std::function<void()> parentResized_;
};
