#pragma once
// Image descriptions of the skin, as in "file='tree_select.bmp' corner='2,1,2,1'": a
// picture and the margins (left, top, right, bottom) that keep their size while the rest
// stretches. A bare file name is accepted too.

#include <QMargins>
#include <QString>
#include <string_view>

class QPainter;
class QRect;

namespace kemo {

struct SkinImage {
    QString file;
    QMargins corner;
};

SkinImage parse_skin_image(std::string_view description);

// Draws the described picture stretched over `rect`; nothing when the picture is missing.
void draw_skin_image(QPainter& painter, const QRect& rect, const SkinImage& image);

}  // namespace kemo
