// Files whose save was stopped half-way, offered back at start.
#include "app/TForm1.h"

#include "app/DialogSeam.h"
#include "common/SafeFile.h"

#include <QDir>
#include <QMessageBox>

void TForm1::OfferRestores() {
    for (const tg::UnfinishedWrite& write : tg::UnfinishedWrites()) {
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        QStringLiteral("Saving %1 was stopped before it finished. Put back its "
                                       "earlier content?")
                            .arg(QDir::toNativeSeparators(write.Target)),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("RestoreBox"));
        // The copy is kept until the user decides.
        const int answer = ExecModal(box);
        if (answer == QMessageBox::Yes)
            tg::RestoreUnfinished(write);
        else if (answer == QMessageBox::No)
            tg::ForgetUnfinished(write);
    }
}
