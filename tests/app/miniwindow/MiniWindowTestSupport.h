// A fake desktop with one application, an in-memory preferences domain, and the services a
// mini window needs, for the mini window and application controller tests.
#pragma once

#include "app/catalog/SerialWorker.h"
#include "app/miniwindow/MiniWindowServices.h"
#include "platform/fake/FakeDesktop.h"
#include "tests/app/catalog/MainThreadWait.h"
#include "tests/app/localization/LocalizationTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace quillet {

class MiniWindowFixture : public ::testing::Test {
protected:
    static constexpr ProcessId editorPid = 300;

    void SetUp() override {
        desktop.launchApplication({editorPid, "Editor", "org.example.editor", {}});
        // Texts are compared in one fixed language, whatever the machine's locale.
        preferences.setLanguage("en");
    }
    void TearDown() override {
        // Mini windows leave their registry during their own close() and are deleted after
        // the event that closed them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    WindowId openWindow(Rect frame = {100, 100, 800, 450}, std::string title = "Notes",
                        std::uint32_t colour = 0xff2040c0) {
        return desktop.openWindow(
            {.pid = editorPid, .frame = frame, .title = std::move(title), .colour = colour});
    }
    WindowRecord record(WindowId id) { return *platform.windowServer->shareableWindow(id).value(); }

    MiniWindowServices services() {
        return {*platform.windowServer,
                *platform.screens,
                *platform.capture,
                *platform.accessibility,
                *platform.workspace,
                platform.floatingPanels.get(),
                worker,
                {}};
    }

    // Runs queued main-thread work (capture answers and frames) until nothing is left.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    SerialWorker worker;
    test::ScopedPreferences preferences;
};

// The colour in the middle of an image, as 0xRRGGBB.
inline std::uint32_t centreColour(const QImage& image) {
    return image.pixel(image.width() / 2, image.height() / 2) & 0xffffff;
}

} // namespace quillet
