// The picture session alone: how takes, widths and turns move the working size.
#include "convert/ArtSession.h"
#include "common/AppError.h"
#include "convert/Resample.h"
#include "tests/core/CoreSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

QImage Gray(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(100, 100, 100));
    return image;
}

TEST(ArtSession, TheWindowKeepsAtMostAHundredMegapixelsOfAnyPicture) {
    // The level kept for the window serves every working image and the
    // styles' samples up to a bound: a huge picture keeps a level of at most
    // 100 megapixels (300 MB), however it is shaped.
    for (const QSize picture : {QSize(20000, 20000), QSize(40000, 10000), QSize(5000, 80000),
                                QSize(16000, 12000), QSize(3000, 2000)}) {
        SCOPED_TRACE(picture.width());
        const std::vector<QSize> sizes = tg::PyramidSizes(picture);
        const QSize cover = tg::ArtSession::UsableSize(picture, 0, true);
        const QSize kept = sizes[size_t(tg::PyramidLevelFor(sizes, cover))];
        EXPECT_LE(qint64(kept.width()) * kept.height(), 100'000'000);
        // Never less than the working images and the view need.
        const QSize plain = tg::ArtSession::UsableSize(picture);
        EXPECT_GE(cover.width(), plain.width());
        EXPECT_GE(cover.height(), plain.height());
    }
    // A small picture is kept whole.
    EXPECT_EQ(tg::ArtSession::UsableSize(QSize(3000, 2000), 0, true), QSize(3000, 2000));
}

TEST(ArtSession, WorkingSizeFollowsTakesWidthsAndTurns) {
    tg::ArtSession session;
    EXPECT_FALSE(session.HasPicture());
    session.SetWidth(500); // before a picture: only the width, clamped
    EXPECT_EQ(session.ArtWidth(), tg::MaxArtWidth);
    EXPECT_TRUE(session.WorkImage().isNull());
    EXPECT_TRUE(session.Render().Lines.isEmpty());

    session.TakePicture(Gray(400, 300));
    EXPECT_EQ(session.WorkSize(), QSize(300, 225));
    session.Turn(-30);
    EXPECT_EQ(session.WorkSize(), QSize(373, 345)); // a free turn enlarges
    EXPECT_EQ(session.ArtWidth(), 300);             // the width stays as chosen
    session.SetWidth(60);
    EXPECT_EQ(session.WorkSize(), QSize(60, 55)); // proportions of the turned picture
    session.Turn(90);
    EXPECT_EQ(session.WorkSize(), QSize(55, 60));
    EXPECT_EQ(session.WorkImage().size(), QSize(55, 60));
    EXPECT_EQ(session.Render().Lines.size(), 60);

    session.TakePicture(Gray(5, 5)); // a new picture: its width, clamped
    EXPECT_EQ(session.WorkSize(), QSize(10, 10));
    session.TakePicture(Gray(1000, 3));
    EXPECT_EQ(session.WorkSize(), QSize(300, 1));
}

TEST(ArtSession, ReducedScaleDecodesFollowTheFullSize) {
    tg::ArtSession session;
    // A 4000 x 3000 picture decoded at 1/8: the width is the picture's own.
    session.TakePicture(Gray(500, 375), QSize(4000, 3000));
    EXPECT_EQ(session.ArtWidth(), 300);
    EXPECT_EQ(session.WorkSize(), QSize(300, 225));
    session.Turn(90);
    session.SetWidth(100);
    EXPECT_EQ(session.WorkSize(), QSize(100, 133));
}

TEST(ArtSession, AdjustmentAndSymbolsApplyToTheCurrentPicture) {
    tg::ArtSession session;
    session.TakePicture(Gray(20, 10));
    session.SetAdjustment({-100, 0, 0});
    EXPECT_EQ(session.WorkImage().pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(session.Render().Lines.first(), QString(40, QLatin1Char('#')));
    session.Flip(tg::FlipDirection::Horizontal); // the adjustment stays
    EXPECT_EQ(session.WorkImage().pixelColor(0, 0), QColor(0, 0, 0));
    tg::SymbolChoice sentence;
    sentence.Custom = sentence.Sentence = true;
    sentence.CustomText = QStringLiteral("AB");
    session.SetSymbols(sentence);
    EXPECT_EQ(session.Render().Lines.at(1), QStringLiteral("A B ").repeated(10));
    session.SetAdjustment({});
    EXPECT_EQ(session.WorkImage().pixelColor(0, 0), QColor(100, 100, 100));
    EXPECT_EQ(session.Preview(QSize(5, 5)).pixelColor(0, 0), QColor(100, 100, 100));
}

TEST(ArtSession, FreeTurnsAreMadeAtTheSizeThatNeedsThem) {
    // The working image and the preview come from a small level turned; the
    // whole picture is turned only when asked for, and is what turning it
    // step by step gives.
    const QImage picture = Gradient(1600, 1200);
    tg::ArtSession session;
    session.KeepHistory(true);
    session.TakePicture(picture, QSize(), 60);
    const std::vector<tg::GeometryStep> steps{{true, tg::FlipDirection::Horizontal, 45},
                                              {false, tg::FlipDirection::Vertical, 0},
                                              {true, tg::FlipDirection::Horizontal, 90},
                                              {true, tg::FlipDirection::Horizontal, -30}};
    session.Turn(45);
    session.Flip(tg::FlipDirection::Vertical);
    session.Turn(90);
    session.Turn(-30);
    const QImage whole = tg::ApplySteps(picture, steps);
    const QSize work = session.WorkSize();
    EXPECT_EQ(session.WorkImage().size(), work);
    EXPECT_LT(MeanDifference(session.WorkImage(),
                             tg::ImagePyramid(whole).Resample(work.width(), work.height())),
              3.0);
    const QImage preview = session.Preview(QSize(200, 150));
    EXPECT_GE(preview.width(), 200);
    EXPECT_GE(preview.height(), 150);
    EXPECT_LT(preview.width(), whole.width() / 2);
    EXPECT_EQ(session.Picture().Picture(), whole);
    // Asked for again after one more step, the whole picture takes that step.
    session.Flip(tg::FlipDirection::Horizontal);
    EXPECT_EQ(session.Picture().Picture(), tg::Flipped(whole, tg::FlipDirection::Horizontal));
    // Undo takes the steps back, last first, and Redo makes them again.
    while (session.Undo()) {
    }
    EXPECT_EQ(session.Picture().Picture(), picture);
    EXPECT_EQ(session.WorkImage(), tg::ImagePyramid(picture).Resample(60));
    while (session.Redo()) {
    }
    EXPECT_EQ(session.WorkSize(), work);
    EXPECT_EQ(session.Picture().Picture(), tg::Flipped(whole, tg::FlipDirection::Horizontal));
    // The bound on turned pictures counts the turns not yet made.
    tg::ArtSession large;
    large.TakePicture(Gray(20000, 2));
    large.Turn(45);
    EXPECT_THROW(large.Turn(45), tg::SizeRefused);
}

TEST(ArtSession, ATurnTooLargeIsRefusedAndChangesNothing) {
    tg::ArtSession session;
    session.TakePicture(Gray(30000, 2));
    // Turned by 45 degrees it would be about 21200 x 21200 pixels, 450 MP.
    try {
        session.Turn(45);
        ADD_FAILURE() << "the turn was made";
    } catch (const tg::SizeRefused& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("The turned picture of 21215 x 21215 pixels would "
                                 "be too large: at most 400 megapixels"));
    }
    EXPECT_EQ(session.Picture().Picture().size(), QSize(30000, 2));
    EXPECT_EQ(session.WorkSize(), QSize(300, 1));
}

} // namespace

namespace {

// A picture whose every pixel differs, so a flip or turn shows.
QImage DistinctPixels(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, (x + y) % 256));
    return image;
}

struct SessionState {
    QImage Picture, Work;
    int Width;
    tg::Adjustment Values;
    tg::SymbolChoice Choice;
    bool operator==(const SessionState&) const = default;
};

SessionState StateOf(const tg::ArtSession& session) {
    return {session.Picture().Picture(), session.WorkImage(), session.ArtWidth(), session.Adjust(),
            session.Symbols()};
}

} // namespace

TEST(ArtSession, UndoAndRedoWalkTheHistoryBackToThePictureAsTaken) {
    tg::ArtSession session;
    session.KeepHistory(true);
    session.TakePicture(DistinctPixels(80, 60));
    EXPECT_FALSE(session.CanUndo());
    EXPECT_FALSE(session.Undo());
    std::vector<SessionState> states{StateOf(session)};
    tg::SymbolChoice symbols;
    symbols.Custom = true;
    const std::vector<std::function<void()>> steps = {
        [&] { session.Flip(tg::FlipDirection::Horizontal); },
        [&] { session.Turn(90); },
        [&] {
            session.SetAdjustment({20, -10, 5});
        },
        [&] { session.Turn(-30); }, // a free turn, taken back without opening again
        [&] { session.SetWidth(40); },
        [&] { session.SetSymbols(symbols); },
        [&] { session.Flip(tg::FlipDirection::Vertical); },
        [&] { session.Turn(180); },
    };
    for (const auto& step : steps) {
        step();
        states.push_back(StateOf(session));
        ASSERT_FALSE(states.back() == states[states.size() - 2]);
    }
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(session.Undo());
        EXPECT_TRUE(StateOf(session) == states[i - 1]) << "undo to " << i - 1;
    }
    EXPECT_FALSE(session.Undo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(session.Redo());
        EXPECT_TRUE(StateOf(session) == states[i]) << "redo to " << i;
    }
    EXPECT_FALSE(session.Redo());

    // A new step after undoing drops the steps taken back.
    session.Undo();
    session.Undo();
    session.SetWidth(70);
    EXPECT_FALSE(session.CanRedo());
    session.Undo();
    EXPECT_TRUE(StateOf(session) == states[states.size() - 3]);

    // A new picture starts a new history.
    session.TakePicture(DistinctPixels(30, 30));
    EXPECT_FALSE(session.CanUndo());
}

TEST(ArtSession, OneHeldSliderIsOneStepAndNoChangeIsNoStep) {
    tg::ArtSession session;
    session.KeepHistory(true);
    session.TakePicture(DistinctPixels(100, 50));
    session.SetAdjustment({0, 0, 0}); // no change
    session.SetWidth(100);            // no change
    EXPECT_FALSE(session.CanUndo());
    for (int b = 1; b <= 30; ++b)
        session.SetAdjustment({b, 0, 0}, true);
    for (int w = 90; w >= 50; w -= 10)
        session.SetWidth(w, true);
    session.SetWidth(45); // a step of its own
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.ArtWidth(), 50);
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.ArtWidth(), 100);
    EXPECT_EQ(session.Adjust().Brightness, 30);
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.Adjust().Brightness, 0);
    EXPECT_FALSE(session.CanUndo());

    // Without the history (the converter's session) nothing is kept.
    tg::ArtSession plain;
    plain.TakePicture(DistinctPixels(100, 50));
    plain.Flip(tg::FlipDirection::Horizontal);
    EXPECT_FALSE(plain.CanUndo());
    EXPECT_FALSE(plain.Undo());
}
