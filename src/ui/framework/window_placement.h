#pragma once
// Where a top-level window goes: as large as it asks to be, but never larger than the
// screen's available area (panels and docks excluded), and centred in it.

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace kemo {

// The geometry for a window that would like `wanted` on a screen whose available area is
// `available`, and that cannot be smaller than `minimum` (what its layout needs). It is
// centred at that size; along a side where even the minimum does not fit, it starts at
// the area's edge, so that the title bar and the left edge stay on the screen.
QRect fitted_geometry(QSize wanted, const QRect& available, QSize minimum = QSize(0, 0));

// Gives `window` its fitted geometry on the screen it is on (the primary screen before
// it is shown), taking the minimum size its layout will impose as it is shown into
// account, so that the window is centred in the size it will really have. Where the
// compositor places windows, only the size.
void place_on_screen(QWidget* window, QSize wanted);

// Whether the windowing system places top-level windows itself and ignores the positions
// a program asks for (Wayland): windows that would place themselves leave it to the
// compositor, or attach themselves to a window of the program as popups.
bool compositor_places_windows(const QString& platform_name);
bool compositor_places_windows();

}  // namespace kemo
