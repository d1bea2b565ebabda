// comline: a serial-port terminal with one window.
#include "Application.h"
#include "MainUnit.h"

int main()
{
    Application->Initialize();
    Application->CreateForm(MainForm);
    Application->Run();
    return 0;
}
