#include "core/cli/PinsReport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

std::vector<std::vector<std::string>> reportFields(const std::string& report) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        lines.push_back(parts);
    }
    return lines;
}

TEST(PinsReportTest, OneLinePerPinThatSplitsIntoItsColumns) {
    const std::string report = pinsReport({
        {"live", "window", "XTerm", "build log"},
        {"paused", "display", "Screen Region", ""},
        {"waiting", "region", "Text\tEditor", "notes\n— Editor"},
    });
    const auto lines = reportFields(report);
    ASSERT_EQ(lines.size(), 4u) << report;
    EXPECT_EQ(lines[0], (std::vector<std::string>{"STATE", "KIND", "APPLICATION", "TITLE"}));
    EXPECT_EQ(lines[1], (std::vector<std::string>{"live", "window", "XTerm", "build", "log"}));
    // An application name with spaces stays one column; a title stays on its line.
    EXPECT_EQ(lines[2], (std::vector<std::string>{"paused", "display", "Screen_Region"}));
    EXPECT_EQ(lines[3], (std::vector<std::string>{"waiting", "region", "Text_Editor", "notes", "—",
                                                  "Editor"}));
}

TEST(PinsReportTest, SaysSoWhenThereAreNoPins) {
    EXPECT_EQ(pinsReport({}), "No pins are open or waiting.\n");
}

} // namespace
} // namespace quillet
