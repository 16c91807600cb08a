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
    window->setGeometry(fitted_geometry(wanted, screen->availableGeometry()));
}

}  // namespace kemo
