#pragma once
// The skin packages that come with the program (":/skins/%d.KemoSkin", or the installed
// program's share/kemo/skins) are copied into the skin folder when they are not there, so
// the first start offers them; a package the user replaced is left alone.

#include <QString>
#include <filesystem>

namespace kemo {

// How many packages were copied.
int install_shipped_skins(const std::filesystem::path& skin_folder,
                          const QString& shipped_folder = QStringLiteral(":/skins"));

}  // namespace kemo
