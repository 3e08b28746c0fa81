// TesselStudio: the desktop program that salvages damaged Photoshop documents.
#include "ApplicationStyle.h"
#include "MainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    InstallApplicationStyle(application);

    TMainForm mainForm;
    // FormCreate gets the arguments without the program path. An exit code from it ends the
    // program before the window is ever shown.
    if (const std::optional<int> exitCode = mainForm.FormCreate(QApplication::arguments().mid(1))) {
        return *exitCode;
    }
    mainForm.show();
    const int status = QApplication::exec();
    // A nonzero status from the event loop wins; otherwise the form's ExitStatus becomes the
    // process result.
    return status != 0 ? status : mainForm.ExitStatus();
}
