/*
 * Reads a skin image description into a file name and margins, and draws that picture over a
 * rectangle, in nine pieces where the margins allow it. Parsing never fails: what can't be read
 * leaves margins of zero, and drawing then stretches the whole picture. The pixmap comes from the
 * shared cache behind skin_picture(), so pictures registered at run time work here too.
 */
#include "ui/widgets/skin_image.h"

#include <QPainter>
#include <QStringList>

#include "ui/widgets/rich_text.h"

namespace kemo {

namespace {

// The value of `name='...'` in the description, or nullopt-like empty with found=false.
QString attribute(const QString& text, const QString& name, bool* found) {
    // The name must start the text or follow a blank, so that the tail of a longer name does not
    // match. Without a closing quote the value runs to the end.
    const QString key = name + QLatin1String("='");
    const qsizetype start = text.indexOf(key);
    *found = start >= 0 && (start == 0 || text[start - 1] == QLatin1Char(' '));
    if (!*found) return {};
    const qsizetype from = start + key.size();
    const qsizetype end = text.indexOf(QLatin1Char('\''), from);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

}  // namespace

SkinImage parse_skin_image(std::string_view description) {
    const QString text =
        QString::fromUtf8(description.data(), qsizetype(description.size())).trimmed();
    SkinImage image;
    bool found = false;
    image.file = attribute(text, QStringLiteral("file"), &found);
    if (!found) image.file = text;  // a bare file name
    const QStringList corner =
        attribute(text, QStringLiteral("corner"), &found).split(QLatin1Char(','));
    // Anything but four values leaves the margins at zero; a value that is not a number counts as
    // 0.
    if (found && corner.size() == 4) {
        image.corner = QMargins(corner[0].trimmed().toInt(), corner[1].trimmed().toInt(),
                                corner[2].trimmed().toInt(), corner[3].trimmed().toInt());
    }
    return image;
}

void draw_skin_image(QPainter& painter, const QRect& rect, const SkinImage& image) {
    if (image.file.isEmpty() || rect.isEmpty()) return;
    const QPixmap pixmap = skin_picture(image.file);
    if (pixmap.isNull()) return;
    const QMargins m = image.corner;
    // Corners are in logical pixels; a picture drawn for a higher pixel ratio is cut in its
    // own pixels.
    const qreal r = pixmap.devicePixelRatio();
    const int pw = qRound(pixmap.width() / r), ph = qRound(pixmap.height() / r);
    // With no margins, or margins that leave no middle part, the picture is stretched as a whole.
    if (m.isNull() || m.left() + m.right() >= pw || m.top() + m.bottom() >= ph) {
        painter.drawPixmap(rect, pixmap);
        return;
    }
    // Nine pieces: corners keep their size, edges stretch along, the middle both ways.
    const int sx[4] = {0, m.left(), pw - m.right(), pw};
    const int sy[4] = {0, m.top(), ph - m.bottom(), ph};
    const int dx[4] = {rect.left(), rect.left() + m.left(), rect.right() + 1 - m.right(),
                       rect.right() + 1};
    const int dy[4] = {rect.top(), rect.top() + m.top(), rect.bottom() + 1 - m.bottom(),
                       rect.bottom() + 1};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect target(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
            const QRectF source(sx[col] * r, sy[row] * r, (sx[col + 1] - sx[col]) * r,
                                (sy[row + 1] - sy[row]) * r);
            // A margin of 0 gives empty pieces, and a target smaller than its margins gives
            // negative sizes; both are skipped.
            if (!target.isEmpty() && !source.isEmpty())
                painter.drawPixmap(QRectF(target), pixmap, source);
        }
    }
}

}  // namespace kemo
