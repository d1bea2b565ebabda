// Application->Run: the message loop ends when the main form closes, and Run frees the forms.
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "Application.h"

namespace {

class ClosingForm : public TForm {
public:
    explicit ClosingForm(TComponent* owner) : TForm(owner) { OnCreate = TNotifyEvent(this, &ClosingForm::FormCreate); }

    // Closes itself from inside the loop that Run starts.
    void FormCreate(TObject*)
    {
        QTimer::singleShot(50, QCoreApplication::instance(), [this] { Close(); });
    }
};

TEST(ApplicationRun, ReturnsOnceTheMainFormIsClosed)
{
    ClosingForm* form = nullptr;
    Application->CreateForm(form);
    ASSERT_EQ(Application->MainForm(), form);
    Application->Run();
    EXPECT_EQ(Application->MainForm(), nullptr);
}

}
