#include "platform/linux/BuildAnalytics.h"

#include <QUrl>
#include <QUrlQuery>
#include <cstdio>

namespace quillet {

BuildAnalytics::BuildAnalytics(std::string host, HttpClient& http)
    : host(std::move(host)), http(http) {}

void BuildAnalytics::start(const std::string& analyticsKey, const std::string& appVersion) {
    key = analyticsKey;
    version = appVersion;
    enabled = !host.empty() && !key.empty();
    if (!enabled)
        std::fprintf(
            stderr,
            "quillet: usage analytics are off (this build sets no analytics host and key)\n");
}

void BuildAnalytics::send(const std::string& event) {
    if (!enabled)
        return;
    QUrl url(
        QString::fromStdString(host.find("://") == std::string::npos ? "https://" + host : host));
    url.setPath(QStringLiteral("/v1/events"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("event"), QString::fromStdString(event));
    query.addQueryItem(QStringLiteral("version"), QString::fromStdString(version));
    url.setQuery(query);

    HttpRequest request;
    request.url = url.toString(QUrl::FullyEncoded).toStdString();
    // The key travels in a header, never in the address, so it stays out of server logs.
    request.headers.emplace_back("Authorization", "Bearer " + key);
    request.timeout = std::chrono::seconds(10);
    // Results are dropped: analytics never affects the program. The handles are kept because
    // dropping one would cancel its request; the program sends only a handful of events.
    inFlight.push_back(http.get(std::move(request), [](const Result<HttpResponse>&) {}));
}

} // namespace quillet
