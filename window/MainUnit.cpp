// Unit MainUnit: the terminal window's handlers.
#include "MainUnit.h"

#include <new>
#include <string>
#include <utility>

#include "Application.h"
#include "Com.h"
#include "ErrorReport.h"
#include "SysUtils.h"
#include "TrafficRendering.h"

TCom* ComLink = nullptr;
TMainForm* MainForm = nullptr;

namespace {

// The captions name the fields they stand in front of, and the log and the
// input line, which have no caption, get names of their own: what a screen
// reader announces. Nothing of it shows.
void NameForScreenReaders(TMainForm& form)
{
    form.Label1->SetFocusControl(form.PortEdit);
    form.Label2->SetFocusControl(form.BaudCombo);
    form.MainRich->SetAccessibleName("Log");
    form.LineEdit->SetAccessibleName("Line to send");
}

}

void TMainForm::FormCreate(TObject*)
{
    ComLink = new TCom();
    ComLink->LineMode = false;
    ComLink->OnReceive = TReceiveEvent(this, &TMainForm::ComReceive);
    BaudCombo->SetItemIndex(0);
    NameForScreenReaders(*this);
}

void TMainForm::LineEditKeyPress(TObject*, char& key)
{
    if (key != '\r')
        return;
    key = 0;
    AddLogLine(LineEdit->Text(), clBlue);
    ComLink->SendLine(LineEdit->Text());
}

// The port number's low 8 bits pick the port, so 261 opens port 5. A port
// that refuses the chosen rate is closed again, with the same word as one
// that cannot be opened, rather than left running at another rate.
void TMainForm::ConnectClick(TObject*)
{
    int port = StrToInt(PortEdit->Text());
    if (ComLink->Open(static_cast<unsigned char>(port & 0xFF)) &&
        (BaudCombo->ItemIndex() == -1 || ComLink->SetBaudRate(StrToInt(BaudCombo->Text())))) {
        ConnectButton->SetCaption("Disconnect");
        ConnectButton->OnClick = TNotifyEvent(this, &TMainForm::DisconnectClick);
    } else {
        ComLink->Close();
        Application->MessageBox("Could not connect. Please check your Com port settings.", "Com Error", MB_OK);
    }
}

void TMainForm::DisconnectClick(TObject*)
{
    ComLink->Close();
    ConnectButton->SetCaption("Connect");
    ConnectButton->OnClick = TNotifyEvent(this, &TMainForm::ConnectClick);
}

// The line takes the colour of the insertion point at the end of the log.
void TMainForm::AddLogLine(const ByteString& text, TColor color)
{
    MainRich->SetSelStart(MainRich->GetTextLen());
    MainRich->SetSelLength(0);
    MainRich->SelAttributes()->SetColor(color);
    ByteString shown;
    DisplayText(text, shown);
    MainRich->Lines()->Add(std::move(shown));
    MainRich->SetFocus();
    LineEdit->SetFocus();
}

namespace {

// Keeps an edit's AutoSelect off for a scope, however the scope ends.
class AutoSelectOff {
public:
    explicit AutoSelectOff(TEdit& edit) : edit_(edit), was_(edit.AutoSelect()) { edit_.SetAutoSelect(false); }
    ~AutoSelectOff() { edit_.SetAutoSelect(was_); }
    AutoSelectOff(const AutoSelectOff&) = delete;
    AutoSelectOff& operator=(const AutoSelectOff&) = delete;

private:
    TEdit& edit_;
    bool was_;
};

}

// What the device sends must not touch what the user is typing: with
// AutoSelect the focus pass would select the half-typed line, and the next
// key would replace it. So the input line keeps its text, caret and selection.
//
// A text whose shown form does not fit in memory is not dropped without a
// word: a box says how many bytes could not be shown, and they are let go, so
// that what comes next finds memory again (raising would have the link offer
// the same bytes at every tick).
void TMainForm::ComReceive(const ByteString& text)
{
    AutoSelectOff keepInputLine(*LineEdit);
    try {
        AddLogLine(text, clBlack);
    } catch (const std::bad_alloc&) {
        SayNotShown(text.size());
    }
}

void TMainForm::SayNotShown(std::size_t count)
{
    ShowError(Exception("Not enough memory to show the " + std::to_string(count) +
                        " bytes just received from the device; they are not in the log."));
}

