// An application delegate over MiniWindowFixture's fake desktop, launched by the test and
// gone before the desktop.
#pragma once

#include "app/shell/AppDelegate.h"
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

    void launch() {
        delegate = std::make_unique<AppDelegate>(platform, QStringList{QStringLiteral("quillet")});
        delegate->applicationDidFinishLaunching();
    }

    std::unique_ptr<AppDelegate> delegate;
};

} // namespace quillet
