// tessaglyph-convert: the picture conversion without a window.
#include "cli/Convert.h"
#include "convert/Picture.h"

#include <QtGlobal>
#include <cstdio>

namespace {

// Qt's own notes (a missing runtime folder and the like) are no business of
// the command's user; only critical messages reach standard error.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "tessaglyph-convert: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietMessages);
    tg::SetImageAllocationLimit();
    return RunConvert(argc, argv, stdout, stderr);
}
