// An application delegate over MiniWindowFixture's fake desktop, launched by the test and
// gone before the desktop.
#pragma once

#include "app/shell/AppDelegate.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <QStringList>

#include <memory>

namespace quillet {

class AppDelegateFixture : public MiniWindowFixture {
protected:
    void TearDown() override {
        delegate.reset();
        MiniWindowFixture::TearDown();
    }

    // As a returning user, who has finished the guide, unless a test is about the first start.
    void launch(QStringList arguments = {QStringLiteral("quillet")}, bool returningUser = true) {
        if (returningUser)
            (void)VindlePreferences::setOnboardingCompleted(true);
        delegate = std::make_unique<AppDelegate>(platform, std::move(arguments));
        delegate->applicationDidFinishLaunching();
    }

    std::unique_ptr<AppDelegate> delegate;
};

} // namespace quillet
