// Waits on the event loop for one answer of an HTTP client, or of the update service reading
// through one: nothing when none came within `limit`.
#pragma once

#include "app/update/UpdateService.h"
#include "platform/HttpClient.h"

#include <QTest>

#include <chrono>
#include <optional>

namespace quillet::test {

inline std::optional<Result<HttpResponse>> fetchWithin(HttpClient& client, HttpRequest request,
                                                       std::chrono::milliseconds limit) {
    std::optional<Result<HttpResponse>> answer;
    auto pending = client.get(std::move(request), [&](Result<HttpResponse> r) { answer = r; });
    static_cast<void>(
        QTest::qWaitFor([&] { return answer.has_value(); }, static_cast<int>(limit.count())));
    return answer;
}

inline std::optional<UpdateReadOutcome> readUpdateWithin(HttpClient& client,
                                                         UpdateServiceSettings settings,
                                                         std::chrono::milliseconds limit) {
    UpdateService reader(client, std::move(settings));
    std::optional<UpdateReadOutcome> outcome;
    auto task = reader.readUpdate([&](UpdateReadOutcome answer) { outcome = answer; });
    static_cast<void>(
        QTest::qWaitFor([&] { return outcome.has_value(); }, static_cast<int>(limit.count())));
    return outcome;
}

} // namespace quillet::test
