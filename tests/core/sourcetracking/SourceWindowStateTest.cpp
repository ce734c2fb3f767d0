#include "core/sourcetracking/SourceWindowState.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillet {
namespace {

using State = SourceWindowState;

TEST(SourceWindowStateTest, FollowsTheWindowManagersAccount) {
    const struct {
        const char* name;
        WindowDesktopPlacement placement;
        State state;
    } cases[] = {
        {"on the current desktop", {.desktop = 1, .currentDesktop = 1}, State::live},
        {"on another desktop", {.desktop = 2, .currentDesktop = 1}, State::onAnotherDesktop},
        {"desktop 0 is a desktop like any other",
         {.desktop = 0, .currentDesktop = 3},
         State::onAnotherDesktop},
        {"on every desktop by its number",
         {.desktop = everyDesktop, .currentDesktop = 1},
         State::live},
        {"sticky by its state, whatever its number",
         {.isSticky = true, .desktop = 2, .currentDesktop = 1},
         State::live},
        {"minimised on the current desktop",
         {.isMinimized = true, .desktop = 1, .currentDesktop = 1},
         State::minimized},
        {"minimised wins over another desktop",
         {.isMinimized = true, .desktop = 2, .currentDesktop = 1},
         State::minimized},
        {"minimised and sticky", {.isMinimized = true, .desktop = everyDesktop}, State::minimized},
        {"iconic on another desktop, as some window managers mark those",
         {.isIconic = true, .desktop = 2, .currentDesktop = 1},
         State::onAnotherDesktop},
        {"iconic on the current desktop",
         {.isIconic = true, .desktop = 1, .currentDesktop = 1},
         State::minimized},
        {"iconic with no desktops known", {.isIconic = true}, State::minimized},
        {"a window that names no desktop", {.currentDesktop = 1}, State::live},
        {"a window manager that publishes no current desktop", {.desktop = 2}, State::live},
        {"nothing known", {}, State::live},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sourceWindowState(c.placement), c.state) << c.name;
}

TEST(SourceWindowStateTest, EveryStateButLiveHasAMarkOfItsOwn) {
    EXPECT_EQ(sourceStateMark(State::live), std::nullopt) << "a live picture is not marked";
    const auto minimised = sourceStateMark(State::minimized);
    const auto elsewhere = sourceStateMark(State::onAnotherDesktop);
    ASSERT_TRUE(minimised);
    ASSERT_TRUE(elsewhere);
    EXPECT_NE(*minimised, *elsewhere) << "each state says what it is";
}

} // namespace
} // namespace quillet
