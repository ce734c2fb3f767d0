// HTTPS through the helper process (the real program started for one request) against the
// loopback release service: the same answers as the in-process client, its failures, and a
// helper that cannot start, answers nonsense or is no longer wanted.
#include "AnswerWaits.h"
#include "LoopbackReleaseService.h"

#include "platform/linux/HttpsHelper.h"
#include "platform/linux/QtHttpClient.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace quillet {
namespace {

using namespace std::chrono_literals;

class HttpsHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.started()) << service.failure();
        // The helper trusts the test authority the way a user's mirror is trusted.
        previousAuthority = qgetenv("QUILLET_EXTRA_CA_FILE");
        qputenv("QUILLET_EXTRA_CA_FILE", QByteArray::fromStdString(service.authorityFile()));
    }
    void TearDown() override {
        if (previousAuthority.isNull())
            qunsetenv("QUILLET_EXTRA_CA_FILE");
        else
            qputenv("QUILLET_EXTRA_CA_FILE", previousAuthority);
    }

    static std::optional<Result<HttpResponse>> fetch(HttpClient& client, const std::string& url,
                                                     std::chrono::milliseconds timeout = 10s) {
        return test::fetchWithin(client, {url, {{"Accept", "application/json"}}, timeout}, 30s);
    }

    test::LoopbackReleaseService service;
    HelperProcessHttpClient helper{QStringLiteral(QUILLET_PROGRAM)};
    QByteArray previousAuthority;
};

TEST_F(HttpsHelperTest, AnswersAsTheClientInThisProcessDoes) {
    QtHttpClient inProcess{service.authorityFile()};
    const std::string latest = "/v1/releases/quillet-linux/latest?architecture=x86_64";
    for (const std::string& url :
         {service.origin() + "/newer" + latest, service.origin() + "/not-found-empty" + latest,
          service.origin() + "/server-error" + latest, service.origin() + "/html" + latest,
          service.origin() + "/redirect-same/" + latest, service.origin() + "/no/such/path"}) {
        SCOPED_TRACE(url);
        const auto expected = fetch(inProcess, url);
        const auto answered = fetch(helper, url);
        ASSERT_TRUE(expected && *expected);
        ASSERT_TRUE(answered);
        ASSERT_TRUE(*answered) << answered->error().description;
        EXPECT_EQ(**answered, **expected);
    }
}

TEST_F(HttpsHelperTest, TheUpdateCheckWorksThroughIt) {
    const auto outcome = test::readUpdateWithin(
        helper, {"1.2.0", "42", "6.1.0", "x86_64", service.baseURL("newer"), 20s}, 30s);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(*outcome);
    EXPECT_EQ((*outcome)->state, UpdateState::available);
}

TEST_F(HttpsHelperTest, ItsFailuresArriveAsTheirErrors) {
    const struct {
        std::string url;
        Error expected;
        std::chrono::milliseconds timeout = 10s;
    } cases[] = {
        {"http://127.0.0.1/plain", {ErrorCode::invalidData, "only https addresses are fetched"}},
        {service.hangingBaseURL() + "/v1/releases/quillet-linux/latest",
         {ErrorCode::network, "the request timed out"},
         1s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto answered = fetch(helper, c.url, c.timeout);
        ASSERT_TRUE(answered);
        ASSERT_FALSE(*answered);
        EXPECT_EQ(answered->error(), c.expected);
    }
    // A certificate no trusted authority signed.
    const auto rogue =
        fetch(helper, service.rogueBaseURL("newer") + "/v1/releases/quillet-linux/latest");
    ASSERT_TRUE(rogue);
    ASSERT_FALSE(*rogue);
    EXPECT_EQ(rogue->error().code, ErrorCode::network);
}

TEST_F(HttpsHelperTest, AHelperThatCannotRunOrAnswersNonsenseFailsTheRequest) {
    const struct {
        const char* program;
        ErrorCode expected;
    } cases[] = {
        {"/nonexistent/quillet", ErrorCode::network},
        // Prints its argument: not an answer.
        {"/bin/echo", ErrorCode::invalidData},
        // Ends at once, saying nothing.
        {"/bin/true", ErrorCode::network},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        HelperProcessHttpClient broken{QString::fromLatin1(c.program)};
        bool insideGet = true;
        std::optional<Result<HttpResponse>> answer;
        auto request =
            broken.get({service.origin() + "/requests", {}, 10s}, [&](Result<HttpResponse> r) {
                EXPECT_FALSE(insideGet) << "completed inside get()";
                answer = r;
            });
        insideGet = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000));
        ASSERT_FALSE(*answer);
        EXPECT_EQ(answer->error().code, c.expected) << answer->error().description;
    }
}

TEST_F(HttpsHelperTest, ADroppedRequestNeverCompletes) {
    bool completed = false;
    auto request =
        helper.get({service.hangingBaseURL() + "/v1/releases/quillet-linux/latest", {}, 2s},
                   [&](Result<HttpResponse>) { completed = true; });
    QTest::qWait(300);
    request.reset();
    QTest::qWait(3000);
    EXPECT_FALSE(completed);
}

} // namespace
} // namespace quillet
