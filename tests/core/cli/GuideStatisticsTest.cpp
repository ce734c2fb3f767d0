#include "core/cli/GuideStatistics.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

TEST(GuideStatisticsTest, EachPageKindReportsItsOwnFactsOnOneLineEach) {
    const struct {
        std::string name;
        GuideStatistics guide;
        std::string expected;
    } cases[] = {
        {"an illustrated page that plays",
         {.page = 2,
          .pageCount = 6,
          .title = "Pin a window",
          .illustration = GuideIllustrationStatistics{.playing = true, .paints = 214}},
         "Guide page: 2 of 6\nGuide title: Pin a window\n"
         "Guide illustration: playing, painted 214 times\n"},
        {"a paused illustration",
         {.page = 1,
          .pageCount = 6,
          .title = "欢迎",
          .illustration = GuideIllustrationStatistics{.playing = false, .paints = 0}},
         "Guide page: 1 of 6\nGuide title: 欢迎\nGuide illustration: paused, painted 0 times\n"},
        {"the permission page, reasons flattened",
         {.page = 6,
          .pageCount = 6,
          .title = "Permissions\n",
          .permissions = {{"Window capture", "Not granted", "No Composite.\nNo SHM.\n"},
                          {"Window control", "Granted", ""}}},
         "Guide page: 6 of 6\nGuide title: Permissions\n"
         "Guide permission: Window capture: Not granted. No Composite. No SHM.\n"
         "Guide permission: Window control: Granted.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guideStatisticsReport(c.guide), c.expected);
    }
}

} // namespace
} // namespace quillet
