// A large picture is read off the GUI thread: the window goes on meanwhile
// (a menu opens), the status bar tells how far the reading is, Escape stops
// it, and the picture shown stays until the new one is there.
#include "tests/TestSupport.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

class PictureReading : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // 300 megapixels of black: small on the disk, a second or more to read.
        Large = Path(QStringLiteral("images/large.png"));
        const ConverterRun made = RunProgram(
            QStringLiteral("make-hostile"),
            {QStringLiteral("--flat"), QStringLiteral("20000"), QStringLiteral("15000"), Large});
        ASSERT_EQ(made.Status, 0) << made.Err.toStdString();
        QImage small(30, 20, QImage::Format_RGB32);
        small.fill(Qt::darkBlue);
        Open(WritePicture(QStringLiteral("images/blue.png"), small));
        Shown = Form->ArtLines;
        ASSERT_FALSE(Shown.isEmpty());
    }
    // Runs the action once, from the event loop, as soon as a reading is
    // under way.
    void WhileReading(std::function<void()> action) {
        auto* poll = new QTimer(Form.get());
        QObject::connect(poll, &QTimer::timeout, Form.get(), [this, poll, action] {
            if (!Form->ReadingPicture())
                return;
            poll->stop();
            poll->deleteLater();
            action();
        });
        poll->start(10);
    }

    QString Large;
    QStringList Shown;
};

TEST_F(PictureReading, TheMenuOpensWhileAPictureIsRead) {
    bool opened = false;
    QString told;
    QStringList shownMeanwhile;
    WhileReading([&] {
        QMenu* menu = Form->menuBar()->actions().first()->menu();
        ASSERT_NE(menu, nullptr);
        menu->popup(Form->mapToGlobal(QPoint(10, 10)));
        opened = menu->isVisible();
        menu->close();
        shownMeanwhile = Form->ArtLines;
        // The status bar speaks once the reading has gone on for a while.
        QTest::qWait(300);
        told = Form->StatusBar1->currentMessage();
    });
    Open(Large);
    EXPECT_TRUE(opened);
    EXPECT_EQ(shownMeanwhile, Shown);
    EXPECT_TRUE(told.startsWith(QStringLiteral("Reading large.png"))) << told.toStdString();
    EXPECT_FALSE(Form->ReadingPicture());
    EXPECT_EQ(Form->PanelSize->text(), "20000x15000");
    EXPECT_NE(Form->ArtLines, Shown);
    EXPECT_EQ(Form->StatusBar1->currentMessage(), QString());
}

TEST_F(PictureReading, EscapeStopsTheReadingAndKeepsThePictureShown) {
    WhileReading([&] { QTest::keyClick(Form->ButtonOpenImage, Qt::Key_Escape); });
    Open(Large);
    EXPECT_FALSE(Form->ReadingPicture());
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Reading large.png stopped");
    EXPECT_EQ(Form->ArtLines, Shown);
    EXPECT_EQ(Form->PanelSize->text(), "30x20");

    // A recent picture whose reading is stopped stays in the list.
    Form->RecentPictures.prepend(Large);
    Form->FillRecentMenu();
    WhileReading([&] { QTest::keyClick(Form->ButtonOpenImage, Qt::Key_Escape); });
    Form->MRecentClick(0);
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Reading large.png stopped");
    EXPECT_EQ(Form->RecentPictures.value(0), Large);
}
