#pragma once
// Where a top-level window goes: as large as it asks to be, but never larger than the
// screen's available area (panels and docks excluded), and centred in it.

#include <QRect>
#include <QSize>

class QWidget;

namespace kemo {

// The geometry for a window that would like `wanted` on a screen whose available area is
// `available`.
QRect fitted_geometry(QSize wanted, const QRect& available);

// Gives `window` its fitted geometry on the screen it is on (the primary screen before
// it is shown).
void place_on_screen(QWidget* window, QSize wanted);

}  // namespace kemo
