// Pictures whose headers claim more than their data or their reader can
// bear, made by make-hostile: the window and the converter each answer them
// with a clear refusal, without decoding what the header claims.
#include "tests/TestSupport.h"

#include <QStatusBar>

namespace {

struct Hostile {
    const char* Name;
    const char* Why;
};

const Hostile Cases[] = {
    {"icon.ico", "22000x22000 pixels is too large"},
    {"rgba16.png", "19000x19000 pixels is too large"},
    {"work.png", "decoding it would take more than about 2 seconds"},
    {"scans.jpg", "more than 100 scans"},
    {"claim.tga", "the file is too short for its pixels"},
};

} // namespace

class HostilePictures : public WindowTest {
protected:
    // Made once: the PNG of too much work is 1.6 GB of samples to compress.
    static void SetUpTestSuite() {
        Made = new QTemporaryDir;
        const ConverterRun made = RunProgram(QStringLiteral("make-hostile"), {Made->path()});
        ASSERT_EQ(made.Status, 0) << made.Err.toStdString();
    }
    static void TearDownTestSuite() {
        delete Made;
        Made = nullptr;
    }
    QString Path(const char* name) const { return Made->filePath(QLatin1String(name)); }
    static QTemporaryDir* Made;
};

QTemporaryDir* HostilePictures::Made = nullptr;

TEST_F(HostilePictures, TheConverterRefusesEachWithItsReason) {
    for (const Hostile& c : Cases) {
        SCOPED_TRACE(c.Name);
        const ConverterRun run =
            RunConverter({Path(c.Name), QStringLiteral("--width"), QStringLiteral("40")});
        EXPECT_EQ(run.Status, 1);
        // One line, which names the picture and why.
        const QByteArray why = QStringLiteral("Cannot read picture %1: %2\n")
                                   .arg(QLatin1String(c.Name), QLatin1String(c.Why))
                                   .toUtf8();
        EXPECT_TRUE(run.Err.startsWith("tessaglyph-convert: ")) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.endsWith(why)) << run.Err.toStdString();
        EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
    }
}

TEST_F(HostilePictures, TheWindowRefusesEachAndKeepsItsPicture) {
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    Open(WritePicture(QStringLiteral("images/blue.png"), picture));
    const QStringList lines = Form->ArtLines;
    ASSERT_FALSE(lines.isEmpty());
    for (const Hostile& c : Cases) {
        SCOPED_TRACE(c.Name);
        Open(Path(c.Name));
        EXPECT_EQ(Form->StatusBar1->currentMessage(),
                  QStringLiteral("Cannot read picture %1: %2")
                      .arg(QLatin1String(c.Name), QLatin1String(c.Why)));
        EXPECT_EQ(Form->ArtLines, lines);
    }
}
