#pragma once
// Where a top-level window goes: as large as it asks to be, but never larger than the
// screen's available area (panels and docks excluded), and centred in it.

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace kemo {

// The geometry for a window that would like `wanted` on a screen whose available area is
// `available`.
QRect fitted_geometry(QSize wanted, const QRect& available);

// Gives `window` its fitted geometry on the screen it is on (the primary screen before
// it is shown). Where the compositor places windows, only the size.
void place_on_screen(QWidget* window, QSize wanted);

// Whether the windowing system places top-level windows itself and ignores the positions
// a program asks for (Wayland): windows that would place themselves leave it to the
// compositor, or attach themselves to a window of the program as popups.
bool compositor_places_windows(const QString& platform_name);
bool compositor_places_windows();

}  // namespace kemo
