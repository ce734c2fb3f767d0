/*
 * Returns the desktop theme's icon for the given name when the theme has one, and otherwise draws
 * a badge. The badge is a rounded square in the tint with the title's first character in white. It
 * is painted at 32 and 64 pixels a side, so both normal and double-density screens get a sharp
 * pixmap from the same QIcon.
 */
#include "app/settings/SettingsIcon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace quillet {

QIcon settingsIcon(std::string_view themeName, const QColor& color, const QString& title) {
    const QIcon themed = QIcon::fromTheme(
        QString::fromUtf8(themeName.data(), static_cast<qsizetype>(themeName.size())));
    if (!themed.isNull())
        return themed;
    return drawnSettingsIcon(color, title);
}

QIcon drawnSettingsIcon(const QColor& color, const QString& title) {
    QIcon icon;
    // At scale 2 the square is 64 px with a 14 px corner radius and a 34 px letter; scale 1 halves
    // each of these.
    for (const int scale : {1, 2}) {
        const int side = 32 * scale;
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(0, 0, side, side), 7.0 * scale, 7.0 * scale);
        QFont font = painter.font();
        font.setPixelSize(17 * scale);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // One whole character, even outside the basic plane.
        const QString letter =
            title.isEmpty() ? QString() : title.left(title.at(0).isHighSurrogate() ? 2 : 1);
        painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, letter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quillet
