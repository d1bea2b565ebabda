// TForm: a top-level window holding controls.
#pragma once

#include "WinControl.h"

enum TPosition { poDesigned, poScreenCenter };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    ByteString Caption() const;
    void SetCaption(const ByteString& caption);
    int ClientWidth() const { return Width(); }
    void SetClientWidth(int width);
    int ClientHeight() const { return Height(); }
    void SetClientHeight(int height);
    // poScreenCenter centres the window on the screen each time it is shown.
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position);

    // Runs OnCreate with the form as sender; the application calls it once
    // the form is built.
    void AfterConstruction();
    void Show();
    // Hides the form; closing the main form ends the application's loop.
    void Close();

    TNotifyEvent OnCreate;

private:
    class Backend;
    Backend& Impl() const;
    TPosition position_ = poDesigned;
};
