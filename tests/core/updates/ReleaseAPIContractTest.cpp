// The release service's contract: the request, the answers it accepts, the dates and the
// download addresses it trusts.
#include "core/updates/ReleaseAPIContract.h"
#include "core/updates/PublicationDate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillet {
namespace {

using Arch = DownloadArchitecture;
namespace Contract = ReleaseAPIContract;

constexpr const char* origin = "https://releases.quillet.app";
constexpr const char* x86Download =
    "https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64";

TEST(ReleaseAPIContractTest, RequestAppendsTheLatestReleasePathAndNamesTheProcessor) {
    const struct {
        const char* base;
        Arch architecture;
        std::optional<std::string> url;
    } cases[] = {
        {"https://releases.quillet.app", Arch::x86_64,
         "https://releases.quillet.app/v1/releases/quillet-linux/latest?architecture=x86_64"},
        {"https://releases.quillet.app/", Arch::arm64,
         "https://releases.quillet.app/v1/releases/quillet-linux/latest?architecture=arm64"},
        {"https://127.0.0.1:8443/api", Arch::x86_64,
         "https://127.0.0.1:8443/api/v1/releases/quillet-linux/latest?architecture=x86_64"},
        {"https://127.0.0.1:8443/api/", Arch::x86_64,
         "https://127.0.0.1:8443/api/v1/releases/quillet-linux/latest?architecture=x86_64"},
        {"https://releases.quillet.app", Arch::unknown, std::nullopt},
        {"http://releases.quillet.app", Arch::x86_64, std::nullopt},
        {"https://releases.quillet.app?channel=beta", Arch::x86_64, std::nullopt},
        {"https://releases.quillet.app#top", Arch::x86_64, std::nullopt},
        {"https://user:secret@releases.quillet.app", Arch::x86_64, std::nullopt},
        {"releases.quillet.app", Arch::x86_64, std::nullopt},
        {"", Arch::x86_64, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto request = Contract::request(c.base, c.architecture);
        ASSERT_EQ(request.has_value(), c.url.has_value()) << c.base;
        if (!request) {
            EXPECT_EQ(request.error(), SafeServiceError::invalidResponse()) << c.base;
            continue;
        }
        EXPECT_EQ(request->url, *c.url);
        // Exactly one header, no credentials, the 20 s time-out.
        EXPECT_EQ(request->headers, (std::vector<std::pair<std::string, std::string>>{
                                        {"Accept", "application/json"}}));
        EXPECT_EQ(request->timeout, std::chrono::seconds(20));
    }
}

TEST(ReleaseAPIContractTest, DownloadAddressIsTrustedOnlyOnTheOriginForThisProcessor) {
    const struct {
        const char* address;
        Arch architecture;
        const char* origin;
        bool trusted;
    } cases[] = {
        {x86Download, Arch::x86_64, origin, true},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=arm64",
         Arch::arm64, origin, true},
        {"https://RELEASES.Quillet.APP/v1/releases/quillet-linux/download?architecture=x86_64",
         Arch::x86_64, origin, true},
        {"https://releases.quillet.app:443/v1/releases/quillet-linux/download?architecture=x86_64",
         Arch::x86_64, origin, true},
        {"https://releases.quillet.app/v1/releases/Quillet_2-x/download?architecture=x86_64",
         Arch::x86_64, origin, true},
        // The origin's path does not move the download path.
        {x86Download, Arch::x86_64, "https://releases.quillet.app/api/", true},
        {"https://127.0.0.1:8443/v1/releases/quillet-linux/download?architecture=x86_64",
         Arch::x86_64, "https://127.0.0.1:8443/", true},
        {x86Download, Arch::unknown, origin, false},
        {"http://releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://downloads.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app.evil.example/v1/releases/quillet-linux/download"
         "?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app:8443/v1/releases/quillet-linux/download?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://127.0.0.1/v1/releases/quillet-linux/download?architecture=x86_64", Arch::x86_64,
         "https://127.0.0.1:8443", false},
        {"https://user@releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://user:pw@releases.quillet.app/v1/releases/quillet-linux/download"
         "?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://@releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64#x",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64#",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/extra/download"
         "?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app/v1/releases//download?architecture=x86_64", Arch::x86_64,
         origin, false},
        {"https://releases.quillet.app/v1/releases/quillet%2Dlinux/download?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app/v1/releases/../download?architecture=x86_64", Arch::x86_64,
         origin, false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download/?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app/api/v1/releases/quillet-linux/download?architecture=x86_64",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64&a=b",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64&",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=arm64",
         Arch::x86_64, origin, false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64",
         Arch::arm64, origin, false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download", Arch::x86_64, origin,
         false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download?", Arch::x86_64, origin,
         false},
        {"https://releases.quillet.app/v1/releases/quillet-linux/download?ARCHITECTURE=x86_64",
         Arch::x86_64, origin, false},
        {x86Download, Arch::x86_64, "not an address", false},
    };
    for (const auto& c : cases) {
        const auto address = WebAddress::parse(c.address);
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(Contract::trusted(*address, c.architecture, c.origin), c.trusted) << c.address;
    }
}

TEST(ReleaseAPIContractTest, WebAddressesAreReadStrictly) {
    const auto parsed = WebAddress::parse("https://u:p@Host.example:8443/a/b%20c?x=1&y#frag");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed,
              (WebAddress{"https", "u:p", "Host.example", 8443, "/a/b%20c", "x=1&y", "frag"}));
    const auto ipv6 = WebAddress::parse("https://[::1]:8443");
    ASSERT_TRUE(ipv6);
    EXPECT_EQ(ipv6->host, "[::1]");
    EXPECT_EQ(ipv6->port, 8443);
    EXPECT_EQ(ipv6->path, "");

    for (const char* rejected : {
             "",
             "releases.quillet.app/v1",
             "https:/releases.quillet.app",
             "https://",
             "https:///v1",
             "https://host:/v1",
             "https://host:0/v1",
             "https://host:65536/v1",
             "https://host:8x/v1",
             "https://ho st/v1",
             "https://host/v1 /download",
             "https://host/v1\n",
             "https://host/v1%2",
             "https://host/v1%zz",
             "https://host/v1#a#b",
             "https://host/[v1]",
             "https://[::1/v1",
             "https://[::g]/v1",
             "https://host\\v1",
             "https://hóst/v1",
             "1https://host/v1",
         })
        EXPECT_FALSE(WebAddress::parse(rejected)) << rejected;
}

TEST(ReleaseAPIContractTest, PublicationDatesFollowTheInternetOrThePlainUtcForm) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"2025-01-31T08:00:00Z", true},
        {"2025-01-31T08:00:00.250Z", true},
        {"2025-01-31T08:00:00.1234567Z", true},
        {"2025-01-31t08:00:00z", true},
        {"2025-01-31T08:00:00+08:00", true},
        {"2025-01-31T08:00:00-05:30", true},
        {"2024-02-29T00:00:00Z", true},
        {"2000-02-29T23:59:59Z", true},
        {"2016-12-31T23:59:60Z", true},
        {"2025-01-31 08:00:00", true},
        {"2024-02-29 12:00:00", true},
        {"2025-02-30 10:00:00", false},
        {"2023-02-29 10:00:00", false},
        {"1900-02-29T00:00:00Z", false},
        {"2025-13-01T00:00:00Z", false},
        {"2025-00-10T00:00:00Z", false},
        {"2025-04-31T00:00:00Z", false},
        {"2025-01-31T24:00:00Z", false},
        {"2025-01-31T08:60:00Z", false},
        {"2025-01-31T08:00:61Z", false},
        {"2025-01-31 23:59:60", false},
        {"0000-01-01 00:00:00", false},
        {"2025-01-31T08:00:00", false},
        {"2025-01-31T08:00:00.Z", false},
        {"2025-01-31T08:00:00+0800", false},
        {"2025-01-31T08:00:00+24:00", false},
        {"2025-01-31T08:00:00ZZ", false},
        {"2025-01-31 08:00:00Z", false},
        {"2025-01-31T08:00Z", false},
        {"2025-1-31 08:00:00", false},
        {"2025-01-31  08:00:00", false},
        {" 2025-01-31 08:00:00", false},
        {"2025-01-31 08:00:00 ", false},
        {"2025-01-31", false},
        {"31/01/2025", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PublicationDate::isValid(c.text), c.valid) << c.text;
}

std::string manifest(const std::string& version, const std::string& minimumOs = "6.1",
                     const std::string& publishedAt = "2025-01-31T08:00:00Z",
                     const std::string& downloadUrl = x86Download) {
    return R"({"version":")" + version + R"(","minimumOsVersion":")" + minimumOs +
           R"(","publishedAt":")" + publishedAt + R"(","downloadUrl":")" + downloadUrl +
           R"(","notes":{"en":"ignored"}})";
}

struct DecodeCase {
    const char* name;
    int status;
    std::string body;
    const char* running = "1.2";
    const char* os = "6.1.0";
    std::optional<UpdateState> state = {};
    // When there is no state: the failure's message.
    MessageKey failure = MessageKey::invalidResponse;
};

TEST(ReleaseAPIContractTest, DecodeAcceptsOnlyWellFormedTrustedAnswers) {
    const DecodeCase cases[] = {
        {"equal after padding", 200, manifest("1.2.0"), "1.2", "6.1.0", UpdateState::upToDate},
        {"older", 200, manifest("1.1.9"), "1.2", "6.1.0", UpdateState::upToDate},
        {"newer", 200, manifest("1.10.0"), "1.9.9", "6.1.0", UpdateState::available},
        {"newer, needs a newer kernel", 200, manifest("1.10.0", "15.0"), "1.9.9", "14.6.1",
         UpdateState::incompatible},
        {"newer, kernel exactly the minimum", 200, manifest("2", "6.1"), "1.9.9", "6.1.0",
         UpdateState::available},
        {"older, needs a newer kernel", 200, manifest("1.0", "99"), "1.2", "6.1.0",
         UpdateState::upToDate},
        {"404 with an error text", 404, R"({"error":"no release"})", "1.2", "6.1.0",
         UpdateState::noRelease},
        {"404 empty", 404, ""},
        {"404 with an empty error", 404, R"({"error":""})"},
        {"404 with a non-text error", 404, R"({"error":404})"},
        {"404 with an array", 404, R"(["error"])"},
        {"404 with HTML", 404, "<html>Not Found</html>"},
        {"500", 500, manifest("9.0"), "1.2", "6.1.0", std::nullopt, MessageKey::requestFailed},
        {"302", 302, "", "1.2", "6.1.0", std::nullopt, MessageKey::requestFailed},
        {"204", 204, "", "1.2", "6.1.0", std::nullopt, MessageKey::requestFailed},
        {"HTML with 200", 200, "<!doctype html><p>Release</p>"},
        {"empty 200", 200, ""},
        {"array 200", 200, "[" + manifest("9.0") + "]"},
        {"truncated JSON", 200, manifest("9.0").substr(0, 40)},
        {"member missing", 200,
         R"({"version":"9.0","minimumOsVersion":"6","publishedAt":"2025-01-31T08:00:00Z"})"},
        {"number instead of text", 200,
         R"({"version":9,"minimumOsVersion":"6","publishedAt":"2025-01-31T08:00:00Z",)"
         R"("downloadUrl":")" +
             std::string(x86Download) + R"("})"},
        {"bad version", 200, manifest("9.0-beta")},
        {"bad minimum version", 200, manifest("9.0", "6.1.0.1")},
        {"bad running version", 200, manifest("9.0"), "dev"},
        {"bad system version", 200, manifest("9.0"), "1.2", ""},
        {"bad date", 200, manifest("9.0", "6.1", "2025-02-30 10:00:00")},
        {"plain date", 200, manifest("9.0", "6.1", "2025-01-30 10:00:00"), "1.2", "6.1.0",
         UpdateState::available},
        {"download on another host", 200,
         manifest("9.0", "6.1", "2025-01-31T08:00:00Z",
                  "https://evil.example/v1/releases/quillet-linux/download?architecture=x86_64")},
        {"download over http", 200,
         manifest("9.0", "6.1", "2025-01-31T08:00:00Z",
                  "http://releases.quillet.app/v1/releases/quillet-linux/download"
                  "?architecture=x86_64")},
        {"download for the other processor", 200,
         manifest("9.0", "6.1", "2025-01-31T08:00:00Z",
                  "https://releases.quillet.app/v1/releases/quillet-linux/download"
                  "?architecture=arm64")},
        {"download address that does not parse", 200,
         manifest("9.0", "6.1", "2025-01-31T08:00:00Z", "not a url")},
        {"an untrusted download even when up to date", 200,
         manifest("1.0", "6.1", "2025-01-31T08:00:00Z",
                  "https://evil.example/v1/releases/quillet-linux/download?architecture=x86_64")},
    };
    for (const DecodeCase& c : cases) {
        const auto result =
            Contract::decode(c.body, c.status, c.running, c.os, Arch::x86_64, origin);
        ASSERT_EQ(result.has_value(), c.state.has_value()) << c.name;
        if (!result) {
            EXPECT_EQ(result.error(), SafeServiceError{LocalizedMessage(c.failure)}) << c.name;
            continue;
        }
        EXPECT_EQ(result->state, *c.state) << c.name;
        if (*c.state == UpdateState::noRelease) {
            EXPECT_EQ(result->release, std::nullopt) << c.name;
        } else {
            ASSERT_TRUE(result->release) << c.name;
            EXPECT_EQ(result->release->architecture, "x86_64") << c.name;
        }
    }
}

TEST(ReleaseAPIContractTest, DecodedReleaseKeepsTheManifestsTexts) {
    const std::string arm =
        "https://Releases.Quillet.app/v1/releases/quillet-linux/download?architecture=arm64";
    const auto result = Contract::decode(manifest("02.4", "6.01", "2025-01-31 08:00:00", arm), 200,
                                         "2.3", "6.1.0", Arch::arm64, origin);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->state, UpdateState::available);
    EXPECT_EQ(result->release, (ValidatedRelease{"02.4", "6.01", "arm64", arm}));
    EXPECT_EQ(releaseIdentity(*result->release), "02.4|arm64|" + arm);
}

TEST(ReleaseAPIContractTest, AnUnknownProcessorIsNeverTrustedNorAsked) {
    EXPECT_FALSE(Contract::request(origin, Arch::unknown));
    EXPECT_EQ(Contract::decode(manifest("9.0"), 200, "1.2", "6.1.0", Arch::unknown, origin),
              std::unexpected(SafeServiceError::invalidResponse()));
}

} // namespace
} // namespace quillet
