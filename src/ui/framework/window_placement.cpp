#include "ui/framework/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kemo {

QRect fitted_geometry(QSize wanted, const QRect& available) {
    const QSize size(std::clamp(wanted.width(), 1, std::max(available.width(), 1)),
                     std::clamp(wanted.height(), 1, std::max(available.height(), 1)));
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(available.center());
    return placed;
}

void place_on_screen(QWidget* window, QSize wanted) {
    QScreen* screen =
        window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window->resize(wanted);
        return;
    }
    const QRect fitted = fitted_geometry(wanted, screen->availableGeometry());
    if (compositor_places_windows()) {
        window->resize(fitted.size());
    } else {
        window->setGeometry(fitted);
    }
}

bool compositor_places_windows(const QString& platform_name) {
    return platform_name.startsWith(QLatin1String("wayland"));
}

bool compositor_places_windows() {
    return compositor_places_windows(QGuiApplication::platformName());
}

}  // namespace kemo
