#include "core/cli/TextColumns.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

struct ColumnCase {
    std::string text;
    std::size_t columns;
    std::string padded;
};

TEST(TextColumnsTest, PadsByCharactersSoOtherScriptsLineUp) {
    const ColumnCase cases[] = {
        {"ab", 4, "ab   "},       {"终端", 4, "终端   "}, {"←", 2, "←  "},
        {"longer", 3, "longer "}, {"", 2, "   "},
    };
    for (const ColumnCase& c : cases)
        EXPECT_EQ(paddedColumn(c.text, c.columns, 1), c.padded) << c.text;
}

} // namespace
} // namespace quillet
