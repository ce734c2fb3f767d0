// Analytics over the fake desktop: events sent after start are kept for tests; nothing is
// sent anywhere.
#pragma once

#include "platform/Analytics.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

class FakeAnalytics final : public Analytics {
public:
    explicit FakeAnalytics(FakeDesktop& desktop) : desktop(desktop) {}

    void start(const std::string& key, const std::string& version) override {
        desktop.record("analytics.start " + key + " " + version);
        desktop.setAnalyticsStarted(true);
    }
    void send(const std::string& event) override {
        desktop.record("analytics.send " + event);
        if (desktop.analyticsStarted())
            desktop.addAnalyticsEvent(event);
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
