#include "ui/framework/plain_tooltip.h"

#include <QTextDocument>

namespace kemo {

QString plain_tooltip(const QString& text) {
    if (text.isEmpty()) return QString();
    // A paragraph of escaped text: read as rich text for its tag, shown as written.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace kemo
