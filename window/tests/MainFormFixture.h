// A terminal window shown and focused for a test, with the device on a pseudo-terminal as COM5.
#pragma once

#include <QTest>
#include <gtest/gtest.h>

#include "Com.h"
#include "LineColor.h"
#include "MainUnit.h"
#include "PtyDevice.h"
#include "QtAccess.h"
#include "QtPump.h"

class MainFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        MainForm = new TMainForm(nullptr);
        MainForm->AfterConstruction();
        MainForm->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*MainForm)));
    }

    // The program never frees these; each test must, so that no link of an
    // earlier test keeps polling.
    void TearDown() override
    {
        delete ComLink;
        ComLink = nullptr;
        delete MainForm;
        MainForm = nullptr;
    }

    PtyDevice device_{5};
};

// Real key events into the input line; '\r' is the Enter key.
inline void Type(const ByteString& keys)
{
    QWidget* edit = WidgetOf(*MainForm->LineEdit);
    for (char key : keys) {
        if (key == '\r')
            QTest::keyClick(edit, Qt::Key_Return);
        else if (static_cast<unsigned char>(key) < 128)
            QTest::keyClick(edit, key);
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(QChar::fromLatin1(key)), Qt::NoModifier);
    }
}

inline void ClickButton()
{
    QTest::mouseClick(WidgetOf(*MainForm->ConnectButton), Qt::LeftButton);
}

inline int LogLines()
{
    return MainForm->MainRich->Lines()->Count();
}
