// A settings window over the fake desktop and an in-memory preferences domain, with the
// helpers its tests share: finding a control by name on the page shown, and running the
// events that follow a change.
#pragma once

#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsWindowController.h"
#include "platform/Platform.h"
#include "platform/fake/FakeDesktop.h"
#include "tests/app/localization/LocalizationTestSupport.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillet::test {

// Public, so the cases of a table can reach them through the fixture.
class SettingsWindowFixture : public ::testing::Test {
public:
    void SetUp() override { preferences.setLanguage("en"); }
    void TearDown() override {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SettingsWindowController& open(SettingsTab tab = SettingsTab::general) {
        if (!controller)
            controller = std::make_unique<SettingsWindowController>(
                SettingsServices{
                    .loginItems = platform.loginItems.get(),
                    .permissions = platform.permissions.get(),
                    .availability = platform.availability.get(),
                    .workspace = platform.workspace.get(),
                    .updates = nullptr,
                    .shortcutStatus = {},
                    .keyEquivalents = {},
                    .alert =
                        [this](const AlertContent& alert) {
                            alerts.push_back(alert);
                            return 0;
                        },
                    .supportEmail = "support@quillet.app",
                },
                [this](bool enabled) { hoverCalls.push_back(enabled); },
                [this] { ++onboardingShown; });
        controller->show(tab);
        settle();
        return *controller;
    }

    // The page on screen now.
    QWidget& page() {
        return *controller->window().findChild<QScrollArea*>(QStringLiteral("page"))->widget();
    }
    template <class T> T* control(const QString& id) { return page().findChild<T*>(id); }

    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    ScopedPreferences preferences;
    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    std::unique_ptr<SettingsWindowController> controller;
    std::vector<AlertContent> alerts;
    std::vector<bool> hoverCalls;
    int onboardingShown = 0;
};

} // namespace quillet::test
