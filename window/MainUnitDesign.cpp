// Unit MainUnit: the terminal window's design, applied as the form is constructed.
#include "MainUnit.h"

namespace {

template <class T>
T* Place(TMainForm& form, int left, int top, int width, int height, TAnchors anchors)
{
    T* control = new T(&form);
    control->SetParent(&form);
    control->SetBounds(left, top, width, height);
    control->SetAnchors(anchors);
    return control;
}

// The design's outer size is 1179 x 366; less the frame and caption of the
// desktop it was drawn on, that leaves this client area, which is what the
// controls' margins are measured against.
void DesignForm(TMainForm& form)
{
    form.SetBounds(241, 187, 1171, 331);
    form.SetCaption(" ");
    form.SetColor(clBtnFace);
    form.Font()->SetName("MS Sans Serif");
    form.Font()->SetCharset(DEFAULT_CHARSET);
    form.Font()->SetHeight(11);
    form.Font()->SetColor(clWindowText);
    form.SetPosition(poScreenCenter);
    form.OnCreate = TNotifyEvent(&form, &TMainForm::FormCreate);
}

TLabel* DesignLabel(TMainForm& form, int left, int width, const ByteString& caption)
{
    auto* label = Place<TLabel>(form, left, 8, width, 21, akLeft | akTop);
    label->SetAutoSize(false);
    label->SetCaption(caption);
    label->SetLayout(tlCenter);
    return label;
}

// "Terminal" is a fixed-pitch raster font; any fixed-pitch font serves.
void DesignLog(TRichEdit& log)
{
    log.SetColor(clWhite);
    log.Font()->SetName("Terminal");
    log.Font()->SetCharset(OEM_CHARSET);
    log.Font()->SetHeight(12);
    log.Font()->SetPitch(fpFixed);
    log.Font()->SetColor(clWindowText);
    log.SetScrollBars(ssVertical);
    log.SetTabOrder(1);
}

void DesignBaudCombo(TComboBox& combo)
{
    combo.SetStyle(csDropDownList);
    combo.SetItemHeight(13);
    for (const char* rate : {"9600", "14400", "19200", "28800", "38400", "57600", "115200", "128000", "256000"})
        combo.Items()->Add(rate);
    combo.SetTabOrder(3);
}

}

TMainForm::TMainForm(TComponent* owner) : TForm(owner)
{
    DesignForm(*this);
    Label1 = DesignLabel(*this, 8, 33, "Com:");
    Label2 = DesignLabel(*this, 88, 57, "Baud Rate:");
    LineEdit = Place<TEdit>(*this, 8, 302, 1154, 21, akLeft | akRight | akBottom);
    LineEdit->OnKeyPress = TKeyPressEvent(this, &TMainForm::LineEditKeyPress);
    LineEdit->SetTabOrder(0);
    MainRich = Place<TRichEdit>(*this, 8, 40, 1154, 255, akLeft | akTop | akRight | akBottom);
    DesignLog(*MainRich);
    PortEdit = Place<TEdit>(*this, 40, 8, 33, 21, akLeft | akTop);
    PortEdit->SetText("5");
    PortEdit->SetTabOrder(2);
    BaudCombo = Place<TComboBox>(*this, 144, 8, 97, 21, akLeft | akTop);
    DesignBaudCombo(*BaudCombo);
    ConnectButton = Place<TButton>(*this, 1050, 8, 113, 21, akTop | akRight);
    ConnectButton->SetCaption("Connect");
    ConnectButton->OnClick = TNotifyEvent(this, &TMainForm::ConnectClick);
    ConnectButton->SetTabOrder(4);
}
