/*
 * Fills the skin folder with the packages that come with the program, leaving those already there
 * untouched.
 */
#include "ui/skins/skin_install.h"

#include <QDir>
#include <QFile>
#include <system_error>

namespace kemo {

int install_shipped_skins(const std::filesystem::path& skin_folder, const QString& shipped_folder) {
    std::error_code error;
    // With an error code a failure does not throw; the copies below then fail and are not counted.
    std::filesystem::create_directories(skin_folder, error);
    const QDir shipped(shipped_folder);
    const QDir target(QString::fromStdString(skin_folder.string()));
    int copied = 0;
    for (const QString& name : shipped.entryList({QStringLiteral("*.KemoSkin")}, QDir::Files)) {
        const QString path = target.filePath(name);
        if (QFile::exists(path)) continue;
        // Written beside and renamed, so a start cut short leaves no half package.
        const QString part = path + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a leftover part file would block the copy.
        QFile::remove(part);
        if (!QFile::copy(shipped.filePath(name), part)) continue;
        // Files copied out of Qt resources arrive read-only.
        QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
        if (QFile::rename(part, path)) {
            ++copied;
        } else {
            QFile::remove(part);
        }
    }
    return copied;
}

}  // namespace kemo
