// The update service over the real HTTPS client against the loopback release service: every
// kind of answer, a certificate nobody trusted signed, a server that never answers, and what
// the client sends (and does not send).
#include "AnswerWaits.h"
#include "LoopbackReleaseService.h"

#include "app/update/UpdateService.h"
#include "platform/linux/QtHttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace quillet {
namespace {

using namespace std::chrono_literals;

class UpdateServiceLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.started()) << service.failure(); }

    UpdateServiceSettings settings(std::string baseURL, std::string architecture = "x86_64") {
        return {"1.2.0", "42", "6.1.0", std::move(architecture), std::move(baseURL), 20s};
    }

    // Reads once and waits for the answer (at most `limit`).
    std::optional<UpdateReadOutcome> read(UpdateServiceSettings with,
                                          std::chrono::milliseconds limit = 15s) {
        return test::readUpdateWithin(client, std::move(with), limit);
    }

    // A plain GET on the service with the client under test.
    std::optional<Result<HttpResponse>> fetch(const std::string& url) {
        return test::fetchWithin(client, {url, {}, 10s}, 15s);
    }

    // The requests the service has seen, oldest first.
    QJsonArray requestsSeen() {
        const auto answer = fetch(service.origin() + "/requests");
        if (!answer || !*answer)
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString((*answer)->body)).array();
    }

    test::LoopbackReleaseService service;
    QtHttpClient client{service.authorityFile()};
};

TEST_F(UpdateServiceLoopbackTest, EachAnswerOfTheServiceBecomesItsResultOrFailure) {
    const struct {
        const char* answerCase;
        std::optional<UpdateState> state;
        MessageKey failure = MessageKey::invalidResponse;
    } cases[] = {
        {"newer", UpdateState::available},
        {"equal", UpdateState::upToDate},
        {"older", UpdateState::upToDate},
        {"newer-kernel", UpdateState::incompatible},
        {"no-release", UpdateState::noRelease},
        {"not-found-empty", std::nullopt},
        {"server-error", std::nullopt, MessageKey::requestFailed},
        {"html", std::nullopt},
        {"other-host", std::nullopt},
        {"plain-http", std::nullopt},
        {"other-architecture", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto outcome = read(settings(service.baseURL(c.answerCase)));
        ASSERT_TRUE(outcome) << c.answerCase << ": no answer";
        if (!c.state) {
            ASSERT_FALSE(*outcome) << c.answerCase;
            ASSERT_TRUE(std::holds_alternative<SafeServiceError>(outcome->error()))
                << c.answerCase << ": " << std::get<Error>(outcome->error()).description;
            EXPECT_EQ(std::get<SafeServiceError>(outcome->error()),
                      SafeServiceError{LocalizedMessage(c.failure)})
                << c.answerCase;
            continue;
        }
        ASSERT_TRUE(*outcome) << c.answerCase;
        EXPECT_EQ((*outcome)->state, *c.state) << c.answerCase;
        if (*c.state != UpdateState::noRelease) {
            ASSERT_TRUE((*outcome)->release) << c.answerCase;
            EXPECT_EQ((*outcome)->release->downloadURL,
                      service.origin() + "/v1/releases/quillet-linux/download?architecture=x86_64")
                << c.answerCase;
        }
    }
}

TEST_F(UpdateServiceLoopbackTest, TheRequestNamesThisProcessorAndCarriesNoCredentialsOrCookies) {
    // A cookie offered earlier must not come back.
    ASSERT_TRUE(fetch(service.origin() + "/set-cookie").value());
    const auto outcome = read(settings(service.baseURL("newer"), "arm64"));
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ((*outcome)->release->architecture, "arm64");

    const QJsonArray seen = requestsSeen();
    ASSERT_EQ(seen.size(), 2);
    const QJsonObject request = seen.at(1).toObject();
    EXPECT_EQ(request.value(QStringLiteral("path")).toString(),
              QStringLiteral("/newer/v1/releases/quillet-linux/latest?architecture=arm64"));
    const QJsonObject headers = request.value(QStringLiteral("headers")).toObject();
    EXPECT_EQ(headers.value(QStringLiteral("Accept")).toString(),
              QStringLiteral("application/json"));
    for (const char* absent : {"Cookie", "Authorization", "Proxy-Authorization"})
        EXPECT_FALSE(headers.contains(QLatin1String(absent))) << absent;
}

TEST_F(UpdateServiceLoopbackTest, AnAddressWithCredentialsIsNeverFetched) {
    const std::string withCredentials = "https://user:secret@127.0.0.1:" +
                                        service.origin().substr(service.origin().rfind(':') + 1) +
                                        "/set-cookie";
    const auto answer = fetch(withCredentials);
    ASSERT_TRUE(answer);
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error().code, ErrorCode::invalidData);
    EXPECT_TRUE(requestsSeen().isEmpty());
}

TEST_F(UpdateServiceLoopbackTest, ACertificateTheTrustedAuthoritiesDidNotSignIsRefused) {
    const auto outcome = read(settings(service.rogueBaseURL("newer")));
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(*outcome) << "a server with an untrusted certificate was believed";
    ASSERT_TRUE(std::holds_alternative<Error>(outcome->error()));
    EXPECT_EQ(std::get<Error>(outcome->error()).code, ErrorCode::network);
}

TEST_F(UpdateServiceLoopbackTest, WithoutTheExtraAuthorityTheTestServiceIsNotTrusted) {
    QtHttpClient systemOnly{std::nullopt};
    const auto outcome =
        test::readUpdateWithin(systemOnly, settings(service.baseURL("newer")), 15s);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(*outcome);
    EXPECT_TRUE(std::holds_alternative<Error>(outcome->error()));
}

TEST_F(UpdateServiceLoopbackTest, TheExtraAuthorityComesFromTheEnvironmentOnTopOfTheSystems) {
    const QByteArray previous = qgetenv("QUILLET_EXTRA_CA_FILE");
    qputenv("QUILLET_EXTRA_CA_FILE", QByteArray::fromStdString(service.authorityFile()));
    QtHttpClient fromEnvironment;
    if (previous.isNull())
        qunsetenv("QUILLET_EXTRA_CA_FILE");
    else
        qputenv("QUILLET_EXTRA_CA_FILE", previous);

    const auto authorities = fromEnvironment.trustedAuthorities();
    EXPECT_EQ(authorities.size(), QSslConfiguration::systemCaCertificates().size() + 1);
    EXPECT_TRUE(authorities.contains(
        QSslCertificate::fromPath(QString::fromStdString(service.authorityFile())).value(0)));

    const auto outcome =
        test::readUpdateWithin(fromEnvironment, settings(service.baseURL("newer")), 15s);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(*outcome);
    EXPECT_EQ((*outcome)->state, UpdateState::available);
}

TEST_F(UpdateServiceLoopbackTest, AServerThatNeverAnswersTimesOut) {
    auto quick = settings(service.hangingBaseURL());
    quick.timeout = 1s;
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = read(quick, 20s);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(outcome) << "no time-out within 20 s";
    ASSERT_FALSE(*outcome);
    ASSERT_TRUE(std::holds_alternative<Error>(outcome->error()));
    EXPECT_EQ(std::get<Error>(outcome->error()),
              (Error{ErrorCode::network, "the request timed out"}));
    // It waited for the time-out instead of failing at once; Qt's coarse timers may fire up
    // to 5% early.
    EXPECT_GE(waited, 900ms);
}

TEST_F(UpdateServiceLoopbackTest, RedirectsAreFollowedOnlyWithinTheOrigin) {
    const auto same = read(settings(service.origin() + "/redirect-same/"));
    ASSERT_TRUE(same && *same);
    EXPECT_EQ((*same)->state, UpdateState::available);

    // localhost is another origin than 127.0.0.1, though its certificate is valid for both.
    const auto other = read(settings(service.origin() + "/redirect-other/"));
    ASSERT_TRUE(other);
    ASSERT_FALSE(*other) << "followed a redirect to another origin";
    ASSERT_TRUE(std::holds_alternative<Error>(other->error()));
    EXPECT_EQ(std::get<Error>(other->error()).code, ErrorCode::network);
}

} // namespace
} // namespace quillet
