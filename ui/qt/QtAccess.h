// The Qt widget under a control, for tests that send it real key and mouse events.
#pragma once

#include <QWidget>

#include "ControlBackend.h"

class TBackendAccess {
public:
    static QWidget* Widget(const TControl& control) { return control.ControlBackend().Widget(); }
};

inline QWidget* WidgetOf(const TControl& control)
{
    return TBackendAccess::Widget(control);
}
