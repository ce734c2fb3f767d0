// Usage analytics as the build configures it: events go to the analytics host only when the
// build set both a host and a key; otherwise one log line at start and nothing leaves the
// machine.
#pragma once

#include "platform/Analytics.h"
#include "platform/HttpClient.h"

#include <memory>
#include <string>
#include <vector>

namespace quillet {

class BuildAnalytics final : public Analytics {
public:
    // `host` and `key` are the build settings; `http` must outlive this object.
    BuildAnalytics(std::string host, HttpClient& http);

    void start(const std::string& key, const std::string& version) override;
    void send(const std::string& event) override;

private:
    std::string host;
    HttpClient& http;
    std::string key;
    std::string version;
    bool enabled = false;
    std::vector<std::unique_ptr<Subscription>> inFlight;
};

} // namespace quillet
