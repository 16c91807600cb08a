#include "ui/framework/program_icon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace kemo {

QIcon program_icon() {
    // Read as PNG by name: an icon given file names asks every image plug-in whether
    // it knows the contents, which loads the GIF, ICO and JPEG plug-ins (and the JPEG
    // library) into every start.
    QIcon icon;
    for (int size : kProgramIconSizes) {
        QImageReader reader(QStringLiteral(":/skin/program_icon_%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace kemo
