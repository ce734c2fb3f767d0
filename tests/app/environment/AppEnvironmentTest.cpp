/*
 * Checks that AppEnvironment's version and build number are filled in, and that its OS version and
 * architecture agree with what uname reports for the running kernel.
 */
#include "platform/linux/AppEnvironment.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <regex>
#include <string>

namespace quillet {
namespace {

TEST(AppEnvironmentTest, BuildFactsComeFromTheBuild) {
    EXPECT_TRUE(std::regex_match(AppEnvironment::version(), std::regex(R"(\d+\.\d+(\.\d+)?)")))
        << AppEnvironment::version();
    EXPECT_FALSE(AppEnvironment::buildNumber().empty());
}

TEST(AppEnvironmentTest, SystemFactsComeFromTheRunningKernel) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const std::string os = AppEnvironment::osVersion();
    EXPECT_TRUE(std::regex_match(os, std::regex(R"(\d+\.\d+\.\d+)"))) << os;
    // The kernel release starts with the same major and minor numbers.
    EXPECT_TRUE(std::string(names.release).starts_with(os.substr(0, os.rfind('.'))))
        << names.release << " vs " << os;

    const std::string machine = names.machine;
    const std::string architecture = AppEnvironment::architecture();
    // x86_64 keeps its name, aarch64 is reported as arm64, and any other machine as unknown.
    if (machine == "x86_64") {
        EXPECT_EQ(architecture, "x86_64");
    } else if (machine == "aarch64") {
        EXPECT_EQ(architecture, "arm64");
    } else {
        EXPECT_EQ(architecture, "unknown");
    }
}

} // namespace
} // namespace quillet
