// The 32 x 32 grey grid a frame is reduced to: its orientation, the averaging that lets a
// small change reach it, and the one reduction per picture.
#include "app/quietreminder/QuietReminderFrameSampler.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quillet {
namespace {

std::uint8_t cell(const QuietReminderSample& sample, int x, int y) {
    return sample.luminance.at(std::size_t(y) * 32 + std::size_t(x));
}

TEST(QuietReminderFrameSamplerTest, TheGridIsRowByRowFromTheTopLeft) {
    // Black with a white right half and a white bottom-left quarter.
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(160, 0, 160, 180, Qt::white);
    painter.fillRect(0, 90, 160, 90, Qt::white);
    painter.end();

    const auto sample = QuietReminderFrameSampler::reduce(image);
    ASSERT_TRUE(sample);
    ASSERT_EQ(sample->luminance.size(), 1024u);
    EXPECT_EQ(cell(*sample, 0, 0), 0);
    EXPECT_EQ(cell(*sample, 15, 15), 0);
    EXPECT_EQ(cell(*sample, 16, 0), 255);
    EXPECT_EQ(cell(*sample, 0, 31), 255);
    EXPECT_EQ(cell(*sample, 31, 31), 255);
}

TEST(QuietReminderFrameSamplerTest, ASmallChangeReachesItsCellAsAnAverage) {
    // One cell of a 320 x 320 frame covers 10 x 10 pixels; a white 3 x 3 mark in one of them
    // moves that cell by about 9 % of full scale, more than the tolerance of 12 levels, and
    // leaves the far cells alone.
    QImage image(320, 320, QImage::Format_RGB32);
    image.fill(Qt::black);
    const auto before = QuietReminderFrameSampler::reduce(image);
    QPainter(&image).fillRect(53, 53, 3, 3, Qt::white);
    const auto after = QuietReminderFrameSampler::reduce(image);
    ASSERT_TRUE(before && after);
    EXPECT_GT(int(cell(*after, 5, 5)) - int(cell(*before, 5, 5)), 12);
    EXPECT_LT(int(cell(*after, 5, 5)), 60) << "averaged, not picked";
    EXPECT_EQ(cell(*after, 20, 20), cell(*before, 20, 20));
}

TEST(QuietReminderFrameSamplerTest, NothingToSampleGivesNothing) {
    EXPECT_FALSE(QuietReminderFrameSampler::reduce(QImage()));
    QuietReminderFrameSampler sampler;
    EXPECT_FALSE(sampler.sample(QImage()));
}

TEST(QuietReminderFrameSamplerTest, ThePictureIsReducedAgainOnlyWhenItChanged) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::black);
    QuietReminderFrameSampler sampler;
    const auto first = sampler.sample(image);
    ASSERT_TRUE(first);
    EXPECT_EQ(sampler.sample(image), first);

    // Painting into the same QImage gives it a new cache key: the new picture is sampled.
    image.fill(Qt::white);
    const auto second = sampler.sample(image);
    ASSERT_TRUE(second);
    EXPECT_EQ(cell(*second, 10, 10), 255);
}

} // namespace
} // namespace quillet
