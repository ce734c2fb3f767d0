// Row and tab icons: the desktop's icon theme by freedesktop name, and where the theme has
// none (or there is no theme at all), a drawn badge in the row's tint with the first
// letter of its title, so every row still has its icon.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <string_view>

namespace quillet {

namespace tint {
inline const QColor green{52, 168, 83};
inline const QColor teal{0, 150, 160};
inline const QColor indigo{88, 86, 214};
inline const QColor brown{162, 132, 94};
inline const QColor blue{0, 122, 255};
inline const QColor orange{255, 149, 0};
inline const QColor purple{175, 82, 222};
inline const QColor pink{255, 45, 85};
inline const QColor red{255, 59, 48};
inline const QColor cyan{50, 173, 230};
inline const QColor gray{142, 142, 147};
} // namespace tint

QIcon settingsIcon(std::string_view themeName, const QColor& color, const QString& title);
// The badge alone, as the fallback draws it.
QIcon drawnSettingsIcon(const QColor& color, const QString& title);

} // namespace quillet
