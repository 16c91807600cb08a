/*
 * Picks the path a download is saved to: one replaceable function, kept for the whole process,
 * takes precedence over the standard save dialog.
 */
#include "ui/web/web_downloads.h"

#include <QFileDialog>

namespace kemo {
namespace {

SavePathChooser& chooser() {
    static SavePathChooser c;  // UI thread only
    return c;
}

}  // namespace

void set_save_path_chooser(SavePathChooser replacement) { chooser() = std::move(replacement); }

QString choose_save_path(QWidget* owner, const QString& suggested) {
    if (chooser()) return chooser()(owner, suggested);
    return QFileDialog::getSaveFileName(owner, QStringLiteral("保存文件"), suggested);
}

}  // namespace kemo
