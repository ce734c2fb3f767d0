/*
 * Runs each row of one table through MessageTemplate's slotCount, hasPluralVariable and fill,
 * checking all three per row. The rows show that %% is an escaped percent and that only a bare %@
 * counts as a slot, with positional %1$@ and a trailing lone % left as text. They also show that
 * inserted arguments are not scanned again.
 */
#include "core/localization/MessageTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

struct TemplateCase {
    std::string text;
    std::size_t slotTotal;
    bool pluralVariable;
    std::vector<std::string> arguments;
    std::string filled;
};

class MessageTemplateCases : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(MessageTemplateCases, CountsSlotsAndFills) {
    const auto& c = GetParam();
    EXPECT_EQ(MessageTemplate::slotCount(c.text), c.slotTotal);
    EXPECT_EQ(MessageTemplate::hasPluralVariable(c.text), c.pluralVariable);
    EXPECT_EQ(MessageTemplate::fill(c.text, c.arguments), c.filled);
}

// In "%%%@" the first pair is the escape and the third percent opens the slot, so filling with "5"
// gives "%5".
INSTANTIATE_TEST_SUITE_P(
    Templates, MessageTemplateCases,
    ::testing::Values(
        TemplateCase{"", 0, false, {}, ""}, TemplateCase{"关闭", 0, false, {}, "关闭"},
        TemplateCase{"捕获停止：%@", 1, false, {"超时"}, "捕获停止：超时"},
        TemplateCase{"%@ / %@", 2, false, {"a", "b"}, "a / b"},
        TemplateCase{"100%%", 0, false, {}, "100%"}, TemplateCase{"%%@", 0, false, {}, "%@"},
        TemplateCase{"%%%@", 1, false, {"5"}, "%5"}, TemplateCase{"%@%%", 1, false, {"5"}, "5%"},
        TemplateCase{"%1$@", 0, false, {}, "%1$@"},
        TemplateCase{"%#@count@", 0, true, {}, "%#@count@"},
        TemplateCase{"%%#@count@", 0, false, {}, "%#@count@"},
        TemplateCase{"trailing %", 0, false, {}, "trailing %"},
        TemplateCase{
            "%@ carries %@ literally", 2, false, {"%@", "%%"}, "%@ carries %% literally"}));

} // namespace
} // namespace quillet
