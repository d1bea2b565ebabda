// Unit MainUnit: the terminal window, TMainForm, and the program's one serial link.
#pragma once

#include <cstddef>

#include "Button.h"
#include "ComboBox.h"
#include "Edit.h"
#include "Form.h"
#include "Label.h"
#include "RichEdit.h"

class TCom;

// Across the top the port number, the baud list and the button that
// connects and disconnects; the log below; the input line at the bottom.
class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* owner);

    TLabel* Label1;
    TLabel* Label2;
    TEdit* LineEdit;
    TRichEdit* MainRich;
    TEdit* PortEdit;
    TComboBox* BaudCombo;
    TButton* ConnectButton;
    void FormCreate(TObject* sender);
    void LineEditKeyPress(TObject* sender, char& key);
    void ConnectClick(TObject* sender);
    void DisconnectClick(TObject* sender);

private:
    void AddLogLine(const ByteString& text, TColor color);
    void ComReceive(const ByteString& text);
    void SayNotShown(std::size_t count);
};

// Created by FormCreate; lives until the process ends.
extern TCom* ComLink;
extern TMainForm* MainForm;
