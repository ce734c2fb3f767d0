/*
 * Switches the whole application between a forced light look, a forced dark look and the look the
 * desktop gave it at start. The desktop's style name and palette are read once into a
 * function-local static on the first call to applyAppearance. That first call must therefore come
 * before anything else changes the application's style or palette, and every later `system` call
 * restores from that copy. Light and dark both use the Fusion style: light with that style's
 * standard palette, dark with the palette built below.
 */
#include "app/shell/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace quillet {

namespace {

struct DesktopLook {
    QString styleName;
    QPalette palette;
};

const DesktopLook& desktopLook() {
    // Captured the first time the appearance is applied, before anything is forced.
    static const DesktopLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

// The bevel roles are derived from the window colour rather than set by hand: Light is the window
// colour lightened by factor 130, Dark is it darkened by 150, and so on, so frames keep their
// contrast on the dark background.
QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2e), base(0x1e, 0x1e, 0x20), text(0xec, 0xec, 0xee);
    const QColor disabled(0x7a, 0x7a, 0x80), accent(0x3d, 0x8b, 0xfd);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Light, window.lighter(130));
    p.setColor(QPalette::Midlight, window.lighter(115));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    // The three-argument setColor touches only the Disabled group, so Active and Inactive keep the
    // light text set above for every group.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

} // namespace

void applyAppearance(AppearanceMode mode) {
    // Read before the switch, so the desktop look is captured before the first forced style is
    // set.
    const DesktopLook& look = desktopLook();
    switch (mode) {
    case AppearanceMode::light:
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
        break;
    case AppearanceMode::dark:
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        break;
    case AppearanceMode::system:
        // Restores from the copy taken on the first call, undoing any forced light or dark applied
        // since.
        QApplication::setStyle(QStyleFactory::create(look.styleName));
        QApplication::setPalette(look.palette);
        break;
    }
}

} // namespace quillet
