#include "ui/framework/window_placement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kemo {
namespace {

// One side: the start and the length on an axis whose area starts at `start` and is
// `room` long.
std::pair<int, int> fit_side(int wanted, int minimum, int start, int room) {
    room = std::max(room, 1);
    const int length = std::max(std::clamp(wanted, 1, room), minimum);
    if (length >= room) return {start, length};
    return {start + (room - length) / 2, length};
}

}  // namespace

QRect fitted_geometry(QSize wanted, const QRect& available, QSize minimum) {
    const auto [x, width] =
        fit_side(wanted.width(), minimum.width(), available.x(), available.width());
    const auto [y, height] =
        fit_side(wanted.height(), minimum.height(), available.y(), available.height());
    return QRect(x, y, width, height);
}

void place_on_screen(QWidget* window, QSize wanted) {
    // The style and the layout set the window's minimum size when it is first shown; ask
    // for it now, or the window is centred at a size it then outgrows to one side.
    window->ensurePolished();
    if (QLayout* layout = window->layout()) layout->activate();
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    QScreen* screen =
        window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window->resize(wanted.expandedTo(minimum));
        return;
    }
    const QRect fitted = fitted_geometry(wanted, screen->availableGeometry(), minimum);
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
