/*
 * Reports Qt's screens in screen space and signals when they change. Every query reads
 * QGuiApplication afresh, and nothing is cached. describe converts each screen's geometry using P
 * from primaryMaxY, so all results from one call share one anchor. ScreenChangeSubscription ties a
 * callback to Qt's screen signals and stays connected exactly as long as the subscription object
 * lives.
 */
#include "platform/qt/QtScreens.h"

#include "core/geometry/CoordinateSpaces.h"
#include "platform/qt/ScreenSpace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QList>
#include <QMetaObject>
#include <QScreen>

#include <functional>
#include <string>

namespace quillet {

namespace {

// removeAll before prepend leaves the primary exactly once, at the front. With no primary screen
// the list keeps Qt's order.
QList<QScreen*> primaryFirst() {
    QList<QScreen*> all = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    return all;
}

// Stable while the output stays connected under the same name.
DisplayId displayIdOf(const QScreen& screen) {
    // The id depends only on the output name, so the same output yields the same id on every call
    // while it keeps that name.
    return static_cast<DisplayId>(std::hash<std::string>{}(screen.name().toStdString()));
}

// Both frames use the same P, so visibleFrame lies inside frame in the same coordinates.
Screen describe(const QScreen& screen, double primaryMaxY) {
    return Screen{
        .id = displayIdOf(screen),
        .frame = ScreenSpace::fromQt(screen.geometry(), primaryMaxY),
        .visibleFrame = ScreenSpace::fromQt(screen.availableGeometry(), primaryMaxY),
        .devicePixelRatio = screen.devicePixelRatio(),
        .name = screen.name().toStdString(),
    };
}

// The callbacks capture this, so each connection must be dropped before the object dies; the
// destructor does that. A screen added later is watched before notify runs, so its later geometry
// changes are reported too.
class ScreenChangeSubscription final : public Subscription {
public:
    explicit ScreenChangeSubscription(std::function<void()> onChange)
        : notify(std::move(onChange)) {
        // qGuiApp must already exist when a subscription is created.
        auto* app = qGuiApp;
        connections.push_back(
            QObject::connect(app, &QGuiApplication::screenAdded, [this](QScreen* screen) {
                watch(screen);
                notify();
            }));
        connections.push_back(
            QObject::connect(app, &QGuiApplication::screenRemoved, [this] { notify(); }));
        connections.push_back(
            QObject::connect(app, &QGuiApplication::primaryScreenChanged, [this] { notify(); }));
        // Screens present at subscription time are watched here; later ones are watched from the
        // screenAdded handler.
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
    }
    ~ScreenChangeSubscription() override {
        for (const auto& connection : connections)
            QObject::disconnect(connection);
    }

private:
    void watch(QScreen* screen) {
        connections.push_back(
            QObject::connect(screen, &QScreen::geometryChanged, [this] { notify(); }));
        connections.push_back(
            QObject::connect(screen, &QScreen::availableGeometryChanged, [this] { notify(); }));
    }

    std::function<void()> notify;
    std::vector<QMetaObject::Connection> connections;
};

} // namespace

// P is the bottom edge of the primary screen in Qt's top-left coordinates, computed as y plus
// height because QRect::bottom() is one pixel less. A primary at (0,0) of size 1920x1080 gives
// 1080. With no primary, P is 0.
double QtScreens::primaryMaxY() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect geometry = primary->geometry();
    return static_cast<double>(geometry.y() + geometry.height());
}

std::vector<Screen> QtScreens::screens() const {
    // P is computed once, so every screen in the result is converted with the same anchor.
    const double p = primaryMaxY();
    std::vector<Screen> result;
    for (const QScreen* screen : primaryFirst())
        result.push_back(describe(*screen, p));
    return result;
}

std::optional<Screen> QtScreens::mainScreen() const {
    const auto all = primaryFirst();
    if (all.isEmpty())
        return std::nullopt;
    // With one screen the pointer's place, a round trip to the X server, changes nothing.
    if (all.size() == 1)
        return describe(*all.first(), primaryMaxY());
    // screenAt returns null when the pointer is in a gap between screens. The first screen, the
    // primary, is used then.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return describe(screen ? *screen : *all.first(), primaryMaxY());
}

std::optional<Point> QtScreens::pointerLocation() const {
    if (QGuiApplication::screens().isEmpty())
        return std::nullopt;
    const QPoint at = QCursor::pos();
    // QCursor::pos is in Qt's global top-left space, which is the same as window-server space, so
    // only the y flip anchored by P is needed.
    return screenPointFromWindowServer({static_cast<double>(at.x()), static_cast<double>(at.y())},
                                       primaryMaxY());
}

std::unique_ptr<Subscription> QtScreens::observeChanges(std::function<void()> onChange) {
    return std::make_unique<ScreenChangeSubscription>(std::move(onChange));
}

} // namespace quillet
