// Which mail addresses may reach the desktop's mail program.
#include "core/common/MailtoAddress.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(MailtoAddressTest, OnlyASinglePlainAddressPasses) {
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"mailto:support@quillet.app", true},
        {"MAILTO:first.last+tag@mail.example-host.org", true},
        // Headers and bodies a mail program acts on (attachments among them).
        {"mailto:support@quillet.app?attach=/etc/passwd", false},
        {"mailto:support@quillet.app?body=hi", false},
        {"mailto:a@quillet.app,b@quillet.app", false},
        {"mailto:support@quillet.app&cc=x@y.z", false},
        {"mailto:support@quillet.app\n", false},
        {"mailto: support@quillet.app", false},
        {"mailto:support%40quillet.app", false},
        {"mailto:@quillet.app", false},
        {"mailto:support@", false},
        {"mailto:support@localhost", false},
        {"mailto:support@.app", false},
        {"mailto:support@quillet..app", false},
        {"mailto:", false},
        {"mailtox:support@quillet.app", false},
        {"https://quillet.app", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainMailtoAddress(c.url), c.accepted) << c.url;
}

} // namespace
} // namespace quillet
