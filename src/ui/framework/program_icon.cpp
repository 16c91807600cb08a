#include "ui/framework/program_icon.h"

#include <QString>

namespace kemo {

QIcon program_icon() {
    QIcon icon;
    for (int size : kProgramIconSizes) {
        icon.addFile(QStringLiteral(":/skin/program_icon_%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace kemo
