// Closes the next modal message box for a test and keeps what it showed.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Start it before the action that opens the box: it looks for the box every
// few milliseconds from inside the box's own loop, reads it, and clicks its
// first button.
class ModalBoxCloser {
public:
    ModalBoxCloser()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { CloseIfOpen(); });
        timer_.start();
    }

    bool seen = false;
    QString text;
    QString caption;
    qsizetype buttonCount = 0;
    QString buttonText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

private:
    void CloseIfOpen()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer_.stop();
        seen = true;
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        QList<QAbstractButton*> buttons = box->buttons();
        buttonCount = buttons.size();
        buttonText = buttons.front()->text();
        buttons.front()->click();
    }

    QTimer timer_;
};
