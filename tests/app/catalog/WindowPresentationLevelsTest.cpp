/*
 * Checks that windows given the mini and preview levels get the stay-on-top, frameless and
 * no-focus flags. It also checks that bringing a preview forward raises the preview first and then
 * raises every visible mini window back over it. A RaiseLog installed on each widget records the
 * z-order changes, which is how the raise order is observed.
 */
#include "app/catalog/WindowPresentationLevels.h"

#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillet {
namespace {

// Records which panels were raised, in order (showing a panel may report its raise twice).
class RaiseLog : public QObject {
public:
    // Appends only when the widget differs from the last entry, so a raise reported twice is
    // logged once; returning false lets the event carry on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange && (raised.empty() || raised.back() != watched))
            raised.push_back(watched);
        return false;
    }
    std::vector<QObject*> raised;
};

TEST(WindowPresentationLevels, MiniWindowsAreRaisedBackOverAPreviewThatComesForward) {
    EXPECT_GT(WindowPresentationLevels::mini, WindowPresentationLevels::preview);

    QWidget miniA, miniB, hiddenMini, preview;
    for (QWidget* mini : {&miniA, &miniB, &hiddenMini})
        WindowPresentationLevels::setLevel(*mini, WindowPresentationLevels::mini);
    WindowPresentationLevels::setLevel(preview, WindowPresentationLevels::preview);
    for (QWidget* w : {&miniA, &miniB, &preview}) {
        const auto flags = w->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    }
    EXPECT_EQ(WindowPresentationLevels::level(preview), WindowPresentationLevels::preview);
    EXPECT_EQ(WindowPresentationLevels::level(QWidget()), std::nullopt);

    WindowPresentationLevels::orderFront(miniB);
    WindowPresentationLevels::orderFront(miniA);
    WindowPresentationLevels::orderFront(hiddenMini);
    // Hidden after coming forward, so it must be left out of the raises that follow.
    hiddenMini.hide();

    RaiseLog log;
    for (QWidget* w : {&miniA, &miniB, &hiddenMini, &preview})
        w->installEventFilter(&log);
    WindowPresentationLevels::orderFront(preview);
    EXPECT_TRUE(preview.isVisible());
    // The preview first, then the visible mini windows in the order they last came forward.
    EXPECT_EQ(log.raised, (std::vector<QObject*>{&preview, &miniB, &miniA}));

    log.raised.clear();
    WindowPresentationLevels::orderFront(miniB);
    // A mini window is already at the top level, so bringing it forward raises nothing else.
    EXPECT_EQ(log.raised, (std::vector<QObject*>{&miniB})) << "nothing is above a mini window";

    log.raised.clear();
    // A mini window destroyed after coming forward must drop out of the order. The next raise
    // names only the live windows, and miniB now follows miniA because it came forward last.
    auto destroyed = std::make_unique<QWidget>();
    WindowPresentationLevels::setLevel(*destroyed, WindowPresentationLevels::mini);
    WindowPresentationLevels::orderFront(*destroyed);
    destroyed.reset();
    WindowPresentationLevels::orderFront(preview);
    EXPECT_EQ(log.raised, (std::vector<QObject*>{&preview, &miniA, &miniB}));
}

} // namespace
} // namespace quillet
