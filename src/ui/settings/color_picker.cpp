/*
 * Paints a button in one colour, remembers that colour on the button, and shows a pop-up of
 * palette swatches that are such buttons themselves. Building the picker creates the swatches,
 * places the window against the anchor and shows it. A click on a swatch then copies its colour to
 * the target and closes the window. The colour travels as a property of the button, so the caller
 * reads the result from the button and gets no signal from the picker.
 */
#include "ui/settings/color_picker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/framework/skin_loader.h"

namespace kemo {
namespace {

constexpr QRgb kOpaqueAlpha = 0xFF000000u;
constexpr int kSwatchSize = 10;
constexpr int kSwatchGap = 2;
constexpr int kRowHeight = 12;
const char* const kColorProperty = "kemoColor";

// Drops the alpha and pads to six digits: 0xFF00005E becomes "#00005E". Without the padding it
// would be "#5E", which a style sheet cannot read as a colour.
QString hex_of(QRgb rgb) {
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

void set_button_color(QPushButton* button, QRgb argb) {
    if (button == nullptr) return;
    const QRgb opaque = kOpaqueAlpha | (argb & 0xFFFFFFu);
    // button_color() reads this property and does not parse the style sheet. With the alpha
    // forced, the palette's 0xA52A00 is kept as 0xFFA52A00, so two buttons of one colour compare
    // equal.
    button->setProperty(kColorProperty, static_cast<uint>(opaque));
    // The button's own style sheet: a window-wide style cannot repaint the colour.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #000000; "
                                         "border-radius: 0px; padding: 0px; } "
                                         "QPushButton:focus { border: 2px solid #3399ff; }")
                              .arg(hex_of(opaque)));
    // A screen reader tells the colour, not only the button's purpose.
    button->setAccessibleDescription(hex_of(opaque));
    button->update();
}

QRgb button_color(const QPushButton* button) {
    if (button == nullptr) return kOpaqueAlpha;
    const QVariant v = button->property(kColorProperty);
    return v.isValid() ? static_cast<QRgb>(v.toUInt()) : kOpaqueAlpha;
}

CColorPicker::CColorPicker(QPushButton* target, QPoint anchor, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), target_(target) {
    setObjectName(QStringLiteral("ColorWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("颜色"));
    root_ = load_layout(QStringLiteral("color.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    if (root_ != nullptr) box->addWidget(root_);
    QWidget* container = find_control(root_, QStringLiteral("color"));
    auto* rows = container != nullptr ? qobject_cast<QVBoxLayout*>(container->layout()) : nullptr;
    // The swatches are made even when the layout offers no row box, because the focus code below
    // uses them without a null test.
    for (std::size_t i = 0; i < kPickerPalette.size(); ++i) {
        auto* swatch = new QPushButton(container);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        swatch->setFixedSize(kSwatchSize, kSwatchSize);
        // Reachable by keyboard: Tab moves, Space chooses, Escape closes the picker.
        swatch->setFocusPolicy(Qt::StrongFocus);
        set_button_color(swatch, kPickerPalette[i]);
        swatch->setAccessibleName(hex_of(kPickerPalette[i]));
        swatch->setToolTip(hex_of(kPickerPalette[i]));
        connect(swatch, &QPushButton::clicked, this, [this, swatch] { choose(swatch); });
        swatches_[i] = swatch;
    }
    if (rows != nullptr) {
        rows->setSpacing(0);
        for (std::size_t r = 0; r < kPickerPalette.size() / kPickerColumns; ++r) {
            auto* line = new QHBoxLayout;
            line->setContentsMargins(0, 0, 0, kRowHeight - kSwatchSize);
            line->setSpacing(0);
            for (int c = 0; c < kPickerColumns; ++c) {
                // Row 2, column 3 is entry 2 * 8 + 3 = 19.
                line->addWidget(swatches_[r * kPickerColumns + c]);
                line->addSpacing(kSwatchGap);
            }
            rows->addLayout(line);
        }
    }
    adjustSize();
    // The move needs the final size: at 100 by 60 with the anchor at (300, 220), the top left
    // corner lands at (250, 160).
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    resize(size);
    move(anchor.x() - size.width() / 2, anchor.y() - size.height());
    show();
    // The focus starts on the button's colour when the palette has it.
    QPushButton* current = swatches_.front();
    for (QPushButton* swatch : swatches_) {
        if (target_ != nullptr && button_color(swatch) == button_color(target_)) current = swatch;
    }
    current->setFocus(Qt::PopupFocusReason);
}

QPushButton* CColorPicker::swatch(int index) const {
    return index >= 0 && index < int(swatches_.size()) ? swatches_[index] : nullptr;
}

void CColorPicker::choose(QPushButton* swatch) {
    // A target deleted meanwhile reads as null here, which set_button_color() ignores.
    set_button_color(target_, button_color(swatch));
    close();
}

}  // namespace kemo
