#include "app/Application.h"
#include "app/TForm1.h"

#include <QTimer>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    int status = 0;
    try {
        TForm1 window;
        window.show();
        // A picture named on the command line (as a file manager's "Open
        // with" passes it) opens once the window is up.
        const QStringList files = application.arguments().mid(1);
        QTimer::singleShot(0, &window, [&window, files] { window.OpenArguments(files); });
        status = application.exec();
    } catch (const std::exception& error) {
        ReportException(error);
    }
    return status;
}
