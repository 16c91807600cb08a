#pragma once
// The colour picker of the settings window ("ColorWindow", layout "color.xml"): a small
// pop-up of forty swatches in five rows of eight, opened for one colour button. Choosing a
// swatch gives the button that colour and closes the picker; a click anywhere else closes
// it without a change. The picker deletes itself when it closes.
//
// A colour button shows its colour as its background (one-pixel black border) and keeps
// it as an opaque ARGB value (set_button_color / button_color).

#include <QPointer>
#include <QPushButton>
#include <QRgb>
#include <QWidget>
#include <array>

namespace kemo {

// The palette, row by row, as 24-bit red-green-blue values.
inline constexpr std::array<QRgb, 40> kPickerPalette = {
    0x000000, 0xA52A00, 0x004040, 0x005500, 0x00005E, 0x00008B, 0x4B0082, 0x282828,
    0x8B0000, 0xFF6820, 0x8B8B00, 0x009300, 0x388E8E, 0x0000FF, 0x7B7BC0, 0x666666,
    0xFF0000, 0xFFAD5B, 0x32CD32, 0x3CB371, 0x7FFFD4, 0x7D9EC0, 0x800080, 0x7F7F7F,
    0xFFC0CB, 0xFFD700, 0xFFFF00, 0x00FF00, 0x40E0D0, 0xC0FFFF, 0x480048, 0xC0C0C0,
    0xFFE4E1, 0xD2B48C, 0xFFFFE0, 0x98FB98, 0xAFEEEE, 0x68838B, 0xE6E6FA, 0xA020F0,
};
inline constexpr int kPickerColumns = 8;

// Gives `button` the colour `argb` (alpha forced to FF) as its background.
void set_button_color(QPushButton* button, QRgb argb);
// The colour of a colour button, alpha FF; opaque black for a button never given one.
QRgb button_color(const QPushButton* button);

class CColorPicker : public QWidget {
    Q_OBJECT
  public:
    // A picker for `target`, centred on the screen point `anchor`'s x and ending at its
    // y; shown at once. `parent` is the window it belongs to (it closes with it).
    CColorPicker(QPushButton* target, QPoint anchor, QWidget* parent);

    // The swatch of palette entry `index` (row * 8 + column), or null.
    QPushButton* swatch(int index) const;
    QPushButton* target() const { return target_; }

  private:
    void choose(QPushButton* swatch);

    QPointer<QPushButton> target_;
    QWidget* root_ = nullptr;
    std::array<QPushButton*, kPickerPalette.size()> swatches_{};
};

}  // namespace kemo
