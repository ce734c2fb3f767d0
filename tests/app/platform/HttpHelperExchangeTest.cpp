// The documents the HTTPS helper and the program exchange: what goes in comes out, any bytes
// in a body included, and what is malformed is refused rather than half read.
#include "platform/linux/HttpHelperExchange.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

using namespace HttpHelperExchange;

// Encoding and then decoding must give back an equal value: for a request with a non-ASCII header
// value and a timeout, for a response whose body holds every byte value, and for failures, both
// code and description.
TEST(HttpHelperExchangeTest, RequestsAndOutcomesComeBackAsTheyWent) {
    const HttpRequest request{"https://example.org/v1/x?a=b",
                              {{"Accept", "application/json"}, {"X-Name", "välue"}},
                              std::chrono::milliseconds(1500)};
    const auto decoded = decodeRequest(encodeRequest(request));
    ASSERT_TRUE(decoded) << decoded.error().description;
    EXPECT_EQ(*decoded, request);

    std::string bytes;
    // The body holds every byte value from 0 to 255, so no byte may be lost or changed on the way.
    for (int b = 0; b < 256; ++b)
        bytes.push_back(char(b));
    const HttpResponse response{404, bytes, "https://example.org/after-redirect"};
    const auto answered = decodeOutcome(encodeOutcome(response));
    ASSERT_TRUE(answered) << answered.error().description;
    EXPECT_EQ(*answered, response);

    for (const Error& error : {Error{ErrorCode::network, "the request timed out"},
                               Error{ErrorCode::invalidData, "only https addresses are fetched"}}) {
        // std::unexpected makes the failed outcome, which must decode back to the same error.
        const auto failed = decodeOutcome(encodeOutcome(std::unexpected(error)));
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), error);
    }
}

// Each document is empty, not JSON, or missing a field, or has a field of the wrong type or out of
// range (url must be a string, headers a list of name and value string pairs, timeoutMs a positive
// whole number that is not too large); each must be refused with invalidData.
TEST(HttpHelperExchangeTest, MalformedRequestsAreRefused) {
    const char* documents[] = {
        "",
        "not json",
        "[]",
        R"({"headers": [], "timeoutMs": 1000})",
        R"({"url": 5, "headers": [], "timeoutMs": 1000})",
        R"({"url": "https://a", "timeoutMs": 1000})",
        R"({"url": "https://a", "headers": [["only-name"]], "timeoutMs": 1000})",
        R"({"url": "https://a", "headers": [["n", 1]], "timeoutMs": 1000})",
        R"({"url": "https://a", "headers": ["n: v"], "timeoutMs": 1000})",
        R"({"url": "https://a", "headers": [], "timeoutMs": 0})",
        R"({"url": "https://a", "headers": [], "timeoutMs": 1.5})",
        R"({"url": "https://a", "headers": [], "timeoutMs": 3600001})",
        R"({"url": "https://a", "headers": [], "timeoutMs": "1000"})",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        const auto decoded = decodeRequest(QByteArray(document));
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().code, ErrorCode::invalidData);
    }
    // An otherwise valid request padded with maxRequestBytes bytes, so the document is over the
    // limit and is refused for its size alone.
    const QByteArray oversized =
        R"({"url": "https://a", "headers": [], "timeoutMs": 1000, "pad": ")" +
        QByteArray(qsizetype(maxRequestBytes), 'x') + R"("})";
    EXPECT_FALSE(decodeRequest(oversized));
}

// A success needs a status, a url and a body, with the status a whole number in range and the body
// valid base64; a failure needs a known code and a description; anything else is refused with
// invalidData.
TEST(HttpHelperExchangeTest, MalformedOutcomesAreRefused) {
    const char* documents[] = {
        "",
        "--https-helper\n",
        R"({"status": 200, "url": "https://a"})",
        R"({"status": 200, "body": ""})",
        R"({"status": 99, "url": "https://a", "body": ""})",
        R"({"status": 200.5, "url": "https://a", "body": ""})",
        R"({"status": "200", "url": "https://a", "body": ""})",
        R"({"status": 200, "url": "https://a", "body": "not base64!"})",
        R"({"error": "network"})",
        R"({"error": "no-such-code", "description": "x"})",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        const auto decoded = decodeOutcome(QByteArray(document));
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().code, ErrorCode::invalidData);
    }
}

} // namespace
} // namespace quillet
