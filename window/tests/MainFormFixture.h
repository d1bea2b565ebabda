// A terminal window shown and focused for a test, with the device on a pseudo-terminal as COM5.
#pragma once

#include <QTest>
#include <gtest/gtest.h>

#include "Com.h"
#include "MainUnit.h"
#include "PtyDevice.h"
#include "QtAccess.h"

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

    PtyDevice device{5};
};
