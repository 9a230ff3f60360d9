// Making the working image from the picture.
#include "convert/Resample.h"
#include "tests/core/CoreSupport.h"

#include <gtest/gtest.h>

// Both routes to the working image hand back the picture unchanged when the target width equals
// its own, so neither may filter or convert in that case.
TEST(Resample, SameSizeIsTheIdentity) {
    const QImage picture = Ramp(40, 30);
    EXPECT_EQ(tg::ImagePyramid(picture).Resample(40), picture);
    EXPECT_EQ(tg::ResampleLinear(picture, 40, 30), picture);
}

TEST(Resample, HeightFollowsTheProportionsAndIsAtLeastOne) {
    struct Case {
        QSize Picture;
        int Width;
        QSize Expected;
    };
    // Height is target width times picture height over picture width, truncated, then raised to at
    // least one. 1200x900 at 300 gives 225; 1000x3 at 300 gives 0.9, raised to 1; 4000x3000 at 10
    // gives 7.5, cut to 7; 3x1000 at 10 gives 3333.
    const Case cases[] = {
        {{1200, 900}, 300, {300, 225}}, {{1000, 3}, 300, {300, 1}},  {{5, 5}, 10, {10, 10}},
        {{4000, 3000}, 10, {10, 7}},    {{3, 1000}, 10, {10, 3333}},
    };
    for (const Case& c : cases) {
        const tg::ImagePyramid pyramid(Solid(c.Picture.width(), c.Picture.height(), Qt::gray));
        EXPECT_EQ(pyramid.Resample(c.Width).size(), c.Expected)
            << c.Picture.width() << "x" << c.Picture.height() << " at " << c.Width;
    }
    // A default-constructed pyramid holds no picture, and resampling it must give a null image
    // rather than one of some minimum size.
    EXPECT_TRUE(tg::ImagePyramid().Resample(60).isNull());
}

TEST(Resample, LargeReductionsAverageInsteadOfSkipping) {
    // One-pixel stripes of black and white: a reduction that skipped pixels
    // would show stripes or a solid colour; averaging gives an even gray.
    QImage stripes(4096, 64, QImage::Format_RGB888);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixelColor(x, y, x % 2 ? Qt::white : Qt::black);
    // 4096 columns down to 100 is a reduction of about 41 times. The height is 64 * 100 / 4096 =
    // 1.56, truncated to the single row asserted next.
    const QImage work = tg::ImagePyramid(stripes).Resample(100);
    ASSERT_EQ(work.size(), QSize(100, 1));
    // Every output column must be mid gray within 3 of 128, which only holds if each output pixel
    // mixes many black and white stripes.
    for (int x = 0; x < work.width(); ++x)
        EXPECT_NEAR(qGray(work.pixel(x, 0)), 128, 3) << x;
}

TEST(Resample, EnlargingInterpolatesBetweenNeighbours) {
    QImage two(2, 1, QImage::Format_RGB888);
    two.setPixelColor(0, 0, Qt::black);
    two.setPixelColor(1, 0, Qt::white);
    // Two pixels widened to eight: the ends must stay pure black and pure white, and the gray may
    // only rise from left to right, each pixel checked against its left neighbour.
    const QImage wide = tg::ResampleLinear(two, 8, 1);
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(qGray(wide.pixel(x, 0)), qGray(wide.pixel(x - 1, 0)));
    EXPECT_EQ(qGray(wide.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(wide.pixel(7, 0)), 255);
}

TEST(Resample, HalvingIsTheRoundedMeanOfEachBlock) {
    // Noise in every channel, at widths around the ones processed a pixel
    // pair at a time and with odd sizes, whose last column and row go.
    quint32 seed = 12345;
    for (const QSize size :
         {QSize(1, 1), QSize(1, 5), QSize(2, 2), QSize(5, 3), QSize(6, 4), QSize(7, 7), QSize(8, 2),
          QSize(13, 6), QSize(64, 9), QSize(101, 4), QSize(1000, 3)}) {
        QImage picture(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y) {
            uchar* row = picture.scanLine(y);
            for (int i = 0; i < 3 * size.width(); ++i) {
                // A linear congruential step. Only the top byte is kept, because the low bits of
                // such a generator repeat after short periods.
                seed = seed * 1664525 + 1013904223;
                row[i] = uchar(seed >> 24);
            }
        }
        const QImage half = tg::HalveImage(picture);
        // Halving floors each odd dimension but never goes below one: 5x3 gives 2x1 and 1x5 gives
        // 1x2, so the last odd row or column is dropped.
        ASSERT_EQ(half.size(),
                  QSize(std::max(1, size.width() / 2), std::max(1, size.height() / 2)));
        for (int y = 0; y < half.height(); ++y) {
            // When the picture has a single row, both row pointers clamp to row 0, so each block
            // is that row's pixel pair counted twice.
            const uchar* r0 = picture.constScanLine(std::min(2 * y, size.height() - 1));
            const uchar* r1 = picture.constScanLine(std::min(2 * y + 1, size.height() - 1));
            for (int x = 0; x < half.width(); ++x) {
                // The right column clamps the same way for a one-pixel-wide picture, making a and
                // b the same pixel.
                const int a = 2 * x, b = std::min(2 * x + 1, size.width() - 1);
                for (int k = 0; k < 3; ++k) {
                    // Adding 2 before the shift rounds the mean of four samples to nearest, with
                    // halves going up: a sum of 5 gives (5 + 2) >> 2 = 1, and a sum of 6 gives 8
                    // >> 2 = 2.
                    const int mean =
                        (r0[3 * a + k] + r0[3 * b + k] + r1[3 * a + k] + r1[3 * b + k] + 2) >> 2;
                    ASSERT_EQ(half.constScanLine(y)[3 * x + k], mean)
                        << size.width() << "x" << size.height() << " at " << x << "," << y;
                }
            }
        }
    }
}
