#pragma once
// Skin pictures from skin packages: the package read (SkinPackage, bounded), its picture
// decoded within bounds, and registered as "bk%d.png" so every window finds it by name.

#include <QImage>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

#include "web/skin_package.h"

class QWidget;

namespace kemo {

// The largest picture a skin may bring, in either direction.
inline constexpr int kMaxSkinPictureSide = 4096;

// The name a skin's picture is registered under: "bk%d.png"; the built-in one for 0.
QString skin_picture_name(int number);

// The skin folder of a data folder.
std::filesystem::path skin_folder(const std::filesystem::path& data_folder);

// Decodes a skin picture; a null image when it is not a picture, larger than
// kMaxSkinPictureSide on a side, or broken.
QImage decode_skin_picture(const std::vector<unsigned char>& bytes);

struct LoadedSkin {
    SkinConfig config;
    QString picture;  // its registered name, "bk%d.png"
};

// Reads package `number` from `folder`, decodes its picture and registers it as
// "bk%d.png"; nothing (and no picture registered) when any step fails.
std::optional<LoadedSkin> load_skin(const std::filesystem::path& folder, int number);

// What a dialog does when it opens: loads skin `number` and shows its picture as the
// background of `window`'s "bg" control (the window itself without one); false when
// anything fails, and the window keeps its background.
bool load_skin_image(QWidget* window, int number, const std::filesystem::path& folder);

}  // namespace kemo
