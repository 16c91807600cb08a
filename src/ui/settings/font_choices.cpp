#include "ui/settings/font_choices.h"

#include <QFontDatabase>

#include "ui/widgets/rich_text.h"

namespace kemo {

const QStringList& chinese_font_list() {
    // Static after the first call: the font system's list does not change while the
    // program runs, and enumerating it costs more than a window's opening.
    static const QStringList faces = [] {
        QStringList out;
        for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
            // Vertical-writing variants ("@face") are not for list rows.
            if (family.isEmpty() || family.startsWith(QLatin1Char('@'))) continue;
            if (QFontDatabase::isPrivateFamily(family)) continue;
            out.append(family);
        }
        return out;
    }();
    return faces;
}

bool is_font_installed(const QString& face) {
    return !face.isEmpty() && QFontDatabase::families().contains(face);
}

QString installed_face(const QString& face) {
    return is_font_installed(face) ? face : resolve_font_family(face);
}

}  // namespace kemo
