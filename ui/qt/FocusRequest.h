// The keyboard focus the program asks for, handed to Qt when the event loop next runs.
#pragma once

class QWidget;

// A handler may pass the focus through several controls, as the terminal does
// for every line it logs (the log, then the input line). Each pass through Qt
// runs both controls' focus-out and focus-in handling, several microseconds
// with a line edit, and none of it can be seen or typed into before the
// handler returns. So the program's requests are kept, the last one wins, and
// Qt moves the focus once, when the event loop next runs. A focus the user
// moved meanwhile (a click, Tab) is later than the request and stands.
namespace FocusRequest {

void Request(QWidget* widget);
// Whether the widget has the focus, counting a request not yet handed to Qt.
bool HasFocus(const QWidget* widget);

}  // namespace FocusRequest
