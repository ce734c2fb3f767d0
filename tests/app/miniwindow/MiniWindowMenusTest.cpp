// The toolbar's scale, frame-rate and opacity menus of a mini window, and what their items do.
#include "app/localization/L10n.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowView.h"
#include "app/miniwindow/PillButton.h"
#include "app/miniwindow/ToolbarMenus.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

class MiniWindowMenusTest : public MiniWindowFixture {
protected:
    void SetUp() override {
        MiniWindowFixture::SetUp();
        // The window is 800 x 450, but the panel opens at 384 points wide, which is 1.2× in the
        // tests below.
        id = openWindow({100, 100, 800, 450});
        controller = std::make_unique<FloatingWindowController>(services(), record(id));
        controller->show();
        // Runs the queued capture answers so that the window's stream is running before any test
        // inspects or changes it.
        settle();
    }

    // Separators become "-" so that an expected list also shows where the separator falls among
    // the items.
    static std::vector<std::string> titles(const QMenu& menu) {
        std::vector<std::string> result;
        for (const QAction* action : menu.actions())
            result.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return result;
    }
    static std::vector<std::string> checked(const QMenu& menu) {
        std::vector<std::string> result;
        for (const QAction* action : menu.actions())
            if (action->isChecked())
                result.push_back(action->text().toStdString());
        return result;
    }
    // Triggers the first item whose text matches exactly. A missing title records a non-fatal
    // failure, and the test goes on.
    static void choose(QMenu& menu, const std::string& title) {
        for (QAction* action : menu.actions())
            if (action->text().toStdString() == title) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << title;
    }
    // Renders a message in the fixture's fixed language, so expected titles match what the menu
    // itself shows.
    static std::string text(const LocalizedMessage& m) { return L10n::text(m).toStdString(); }

    WindowId id = 0;
    std::unique_ptr<FloatingWindowController> controller;
};

TEST_F(MiniWindowMenusTest, ScaleMenuResizesAndSavesTheDefaultWidth) {
    auto menu = controller->menus().scaleMenu();
    EXPECT_EQ(titles(*menu),
              (std::vector<std::string>{"0.5\u00D7", "0.75\u00D7", "1\u00D7", "1.2\u00D7",
                                        "1.5\u00D7", "2\u00D7", "3\u00D7", "4\u00D7", "-",
                                        text(message("恢复默认（%@×）", "1.2")),
                                        text(message("设置当前值为默认"))}));
    // Scale is the panel width over 320 points: 384 / 320 = 1.2, and below 640 / 320 = 2.
    EXPECT_EQ(checked(*menu), (std::vector<std::string>{"1.2\u00D7"})) << "384 points is 1.2x";
    EXPECT_EQ(controller->view().scaleButton().text().toStdString(), "\u2197 1.2\u00D7");

    choose(*menu, "2\u00D7");
    EXPECT_EQ(controller->panel().width(), 640);
    EXPECT_EQ(controller->view().scaleButton().text().toStdString(), "\u2197 2\u00D7");

    // The panel is made far too wide before saving, and the saved default is held to 1280, which
    // is 4 × 320, the largest item.
    controller->resize(3000);
    controller->menus().saveCurrentSizeAsDefault();
    EXPECT_EQ(VindlePreferences::defaultMiniWindowWidth(), 1280) << "1400 is stored as 1280";
    controller->resize(320);
    // The restore item's title carries the stored default as a scale, so after the save it reads
    // "4". Choosing it brings a 320-point panel back to 1280.
    choose(*controller->menus().scaleMenu(), text(message("恢复默认（%@×）", "4")));
    EXPECT_EQ(controller->panel().width(), 1280);
}

TEST_F(MiniWindowMenusTest, FrameRateMenuChangesTheRunningCapture) {
    auto menu = controller->menus().frameRateMenu();
    EXPECT_EQ(titles(*menu),
              (std::vector<std::string>{"1 fps", "5 fps", "10 fps", "24 fps", "30 fps", "60 fps",
                                        "-", text(message("恢复默认（%@ fps）", "30")),
                                        text(message("设置当前值为默认"))}));
    EXPECT_EQ(checked(*menu), (std::vector<std::string>{"30 fps"}));

    choose(*menu, "5 fps");
    // The new rate reaches the fake capture only after queued work runs, so the running stream is
    // checked after settling.
    settle();
    EXPECT_EQ(controller->currentFrameRate(), 5);
    EXPECT_EQ(controller->view().frameRateButton().text().toStdString(), "5 fps");
    ASSERT_EQ(desktop.capture().runningStreams().size(), 1u);
    EXPECT_EQ(desktop.capture().runningStreams()[0].frameRate, 5);
    EXPECT_EQ(VindlePreferences::captureFrameRate(), 30) << "only saving changes the default";

    controller->menus().saveCurrentFrameRateAsDefault();
    EXPECT_EQ(VindlePreferences::captureFrameRate(), 5);
    (void)VindlePreferences::setCaptureFrameRate(24);
    controller->menus().restoreDefaultFrameRate();
    settle();
    EXPECT_EQ(desktop.capture().runningStreams()[0].frameRate, 24);
}

TEST_F(MiniWindowMenusTest, OpacityMenuSetsThePanelsAlpha) {
    auto menu = controller->menus().opacityMenu();
    EXPECT_EQ(checked(*menu), (std::vector<std::string>{"100%"}));
    // The restore item sits at index 7, with seven entries before it, and its title shows the
    // default as a percentage.
    EXPECT_EQ(titles(*menu).at(7), text(message("恢复默认（%@%）", "100")));

    choose(*menu, "50%");
    EXPECT_DOUBLE_EQ(controller->currentOpacity(), 0.5);
    // The panel's own opacity is compared with a tolerance, unlike the controller's value, which
    // must be exactly 0.5.
    EXPECT_NEAR(controller->panel().windowOpacity(), 0.5, 0.01);
    EXPECT_EQ(controller->view().opacityButton().text().toStdString(), "\u25D0 50%");

    // 0.05 lies below the lowest value a default may take, so the saved default becomes 0.1, and
    // restoring applies that 0.1.
    controller->menus().applyOpacity(0.05);
    controller->menus().saveCurrentOpacityAsDefault();
    EXPECT_DOUBLE_EQ(VindlePreferences::miniWindowOpacity(), 0.1) << "0.05 is stored as 0.1";
    controller->menus().restoreDefaultOpacity();
    EXPECT_DOUBLE_EQ(controller->currentOpacity(), 0.1);
}

// The menu is kept alive after its controller is destroyed; triggering its items must then neither
// fail nor touch the preferences.
TEST_F(MiniWindowMenusTest, AMenuOutlivingItsMiniWindowDoesNothing) {
    auto menu = controller->menus().frameRateMenu();
    controller.reset();
    choose(*menu, "60 fps");
    choose(*menu, text(message("设置当前值为默认")));
    EXPECT_EQ(VindlePreferences::captureFrameRate(), 30);
}

} // namespace
} // namespace quillet
