/*
 * Turns a numbered skin package into a picture that windows can find by name. load_skin() reads
 * the package, decodes its picture within size bounds and registers the result; load_skin_image()
 * does the same and then puts the picture on a window's background.
 */
#include "ui/skins/skin_picture_loader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>

#include "ui/framework/skin_loader.h"
#include "ui/skins/skin_background.h"
#include "ui/widgets/rich_text.h"

namespace kemo {

QString skin_picture_name(int number) {
    // Negative numbers get the built-in picture's name as well.
    return number < 1 ? QStringLiteral("bg0.png") : QStringLiteral("bk%1.png").arg(number);
}

std::filesystem::path skin_folder(const std::filesystem::path& data_folder) {
    return data_folder / "Skin";
}

QImage decode_skin_picture(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return {};
    // fromRawData does not copy, so the vector must stay alive and unchanged until the reader is
    // done.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size decides before anything is decoded: a small file may claim a
    // huge picture.
    const QSize size = reader.size();
    // A header that yields no size is refused too, not only one that is too large.
    if (!size.isValid() || size.width() > kMaxSkinPictureSide ||
        size.height() > kMaxSkinPictureSide) {
        return {};
    }
    // The limit is in megabytes: 4096 x 4096 x 4 bytes is 64, and one more leaves a margin, so 65.
    reader.setAllocationLimit(int(qint64(kMaxSkinPictureSide) * kMaxSkinPictureSide * 4 >> 20) + 1);
    QImage image = reader.read();
    // The decoded image is measured again, in case it differs from what the header said.
    if (image.isNull() || image.width() > kMaxSkinPictureSide ||
        image.height() > kMaxSkinPictureSide) {
        return {};
    }
    return image;
}

std::optional<LoadedSkin> load_skin(const std::filesystem::path& folder, int number) {
    std::optional<SkinPackage> package = read_skin_package(folder, number);
    if (!package) return std::nullopt;
    const QImage image = decode_skin_picture(package->picture);
    if (image.isNull()) return std::nullopt;
    LoadedSkin loaded{std::move(package->config), skin_picture_name(number)};
    // Comes after the steps that can fail, so a broken package does not replace a picture already
    // registered under this name.
    register_skin_picture(loaded.picture, QPixmap::fromImage(image));
    return loaded;
}

bool load_skin_image(QWidget* window, int number, const std::filesystem::path& folder) {
    if (window == nullptr) return false;
    const std::optional<LoadedSkin> loaded = load_skin(folder, number);
    if (!loaded) return false;
    QWidget* bg = find_control(window, QStringLiteral("bg"));
    SkinBackground::attach(bg != nullptr ? bg : window)->set_picture(loaded->picture);
    return true;
}

}  // namespace kemo
