// The text of `quillet stats`.
#include "core/cli/StatisticsReport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace quillet {
namespace {

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(StatisticsReportTest, OneLinePerMiniWindowThatSplitsAtWhitespace) {
    const std::vector<MiniWindowStatistics> rows = {
        {"0x3a00007", "Editor — Notes on\tthe\nplan", 29.94, 29.5, 1234, 1200, 384, 216, "shm"},
        {"region", "", 0, 0, 0, 0, 0, 0, "-"},
    };
    const auto lines = linesOf(statisticsReport(rows, 5));
    ASSERT_EQ(lines.size(), 4u) << "a heading, the column names and one line each";
    EXPECT_NE(lines[0].find("5 s"), std::string::npos) << lines[0];
    EXPECT_EQ(wordsOf(lines[1]),
              (std::vector<std::string>{"SOURCE", "DELIVERED/S", "PAINTED/S", "DELIVERED",
                                        "PAINTED", "OUTPUT", "PATH", "TITLE"}));
    EXPECT_EQ(wordsOf(lines[2]),
              (std::vector<std::string>{"0x3a00007", "29.9", "29.5", "1234", "1200", "384x216",
                                        "shm", "Editor", "—", "Notes", "on", "the", "plan"}))
        << "a title's line breaks and tabs become spaces";
    EXPECT_EQ(wordsOf(lines[3]),
              (std::vector<std::string>{"region", "0.0", "0.0", "0", "0", "0x0", "-"}));
}

TEST(StatisticsReportTest, WithoutMiniWindowsItSaysSo) {
    EXPECT_EQ(statisticsReport({}, 5), "No mini windows are open.\n");
}

TEST(StatisticsReportTest, WindowIdsAreWrittenAsTheXToolsWriteThem) {
    EXPECT_EQ(hexWindowId(0x3a00007), "0x3a00007");
    EXPECT_EQ(hexWindowId(0xffffffff), "0xffffffff");
}

} // namespace
} // namespace quillet
