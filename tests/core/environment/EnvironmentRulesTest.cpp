#include "core/environment/EnvironmentRules.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(EnvironmentRulesTest, OsVersionIsTheKernelReleasesFirstThreeNumbers) {
    const struct {
        const char* release;
        const char* expected;
    } cases[] = {
        {"6.1.0-18-amd64", "6.1.0"},
        {"5.15.153.1-microsoft-standard-WSL2", "5.15.153"},
        {"6.8.12", "6.8.12"},
        {"6.8", "6.8.0"},
        {"6.8-rc1", "6.8.0"},
        {"6", "6.0.0"},
        {"4.19.0+", "4.19.0"},
        {"06.01.0", "6.1.0"},
        {"6..1", "6.0.0"},
        {"6.99999999999.1", "6.0.1"},
        {"", "0.0.0"},
        {"linux", "0.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnvironmentRules::osVersionFromKernelRelease(c.release), c.expected) << c.release;
}

TEST(EnvironmentRulesTest, ArchitectureNamesTheTwoSupportedProcessors) {
    const struct {
        const char* machine;
        const char* expected;
    } cases[] = {
        {"x86_64", "x86_64"},   {"amd64", "x86_64"}, {"aarch64", "arm64"},
        {"arm64", "arm64"},     {"i686", "unknown"}, {"armv7l", "unknown"},
        {"riscv64", "unknown"}, {"", "unknown"},     {"aarch64_be", "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnvironmentRules::architectureFromMachine(c.machine), c.expected) << c.machine;
}

TEST(EnvironmentRulesTest, ReleaseBaseAddressMustBeAbsoluteHttps) {
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {
        {"https://releases.quillet.app", true},
        {"https://releases.quillet.app/api/v1/", true},
        {"HTTPS://Example.COM", true},
        {"https://203.0.113.7:8443/updates", true},
        {"http://releases.quillet.app", false},
        {"ftp://releases.quillet.app", false},
        {"releases.quillet.app", false},
        {"//releases.quillet.app", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user:secret@releases.quillet.app", false},
        {"https://releases.quillet.app:99999", false},
        {"https://releases.quillet.app:0", false},
        {"https://releases.quillet.app:", false},
        {"https://releases.quillet.app?channel=beta", false},
        {"https://releases.quillet.app#top", false},
        {"https://releases quillet.app", false},
        {" https://releases.quillet.app", false},
        {"https://releases.quillet.app/\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto valid = EnvironmentRules::validatedReleaseBaseURL(c.address);
        EXPECT_EQ(valid.has_value(), c.accepted) << c.address;
        if (valid) {
            EXPECT_EQ(*valid, c.address);
        }
    }
}

TEST(EnvironmentRulesTest, RunTimeReleaseAddressReplacesTheBuildsOnlyWhenHttps) {
    const struct {
        const char* build;
        const char* replacement;
        std::optional<std::string> expected;
    } cases[] = {
        {"https://releases.quillet.app", nullptr, "https://releases.quillet.app"},
        {"https://releases.quillet.app", "https://127.0.0.1:8443/", "https://127.0.0.1:8443/"},
        {"https://releases.quillet.app", "http://127.0.0.1:8080", std::nullopt},
        {"https://releases.quillet.app", "", std::nullopt},
        {"", "https://mirror.example", "https://mirror.example"},
        {"", nullptr, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnvironmentRules::releaseBaseURL(c.build, c.replacement), c.expected)
            << c.build << " / " << (c.replacement ? c.replacement : "(unset)");
}

} // namespace
} // namespace quillet
