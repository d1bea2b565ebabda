// TApplication: the program's message loop, its forms, its message boxes and default error report.
#pragma once

#include <exception>
#include <memory>

#include "Component.h"
#include "Form.h"

#if defined(_WIN32)
#include <windows.h>
#else
// The message box flags and results in use, with their winuser.h values.
inline constexpr int MB_OK = 0x00000000;
inline constexpr int IDOK = 1;
#endif

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Starts the toolkit. The program takes no command line.
    void Initialize();

    // Creates a form owned by the application; the first becomes the main
    // form. Runs its OnCreate, then shows it.
    template <class T>
    void CreateForm(T*& reference)
    {
        reference = new T(this);
        AddForm(reference);
    }

    // The message loop; returns once the main form has been closed.
    void Run();
    // Ends the message loop.
    void Terminate();
    TForm* MainForm() const { return mainForm_; }

    // A modal box with one OK button (MB_OK); returns IDOK.
    int MessageBox(const char* text, const char* caption, int flags);
    // The default error report: the error's message in a modal box titled
    // with the application's title.
    void ShowException(const std::exception& error);
    const ByteString& Title() const { return title_; }

private:
    friend class TForm;
    class Backend;
    void AddForm(TForm* form);
    void FormDestroyed(TForm* form);
    std::unique_ptr<Backend> backend_;
    TForm* mainForm_ = nullptr;
    ByteString title_ = "comline";
};

extern TApplication* Application;
