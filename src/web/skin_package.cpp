/*
 * Builds a skin from its archive in one pass: open the archive, read and parse the configuration,
 * then read the picture that the configuration names. A step that fails ends the whole read with
 * nothing, so a caller never gets a configuration without a picture. The archive is local to the
 * call, and the result owns its own data.
 */
#include "web/skin_package.h"

#include <algorithm>

#include "text/json_document.h"

namespace kemo {
namespace {

bool read_string(const Json::Value& root, const char* name, std::string& out) {
    const Json::Value& v = root[name];
    // A missing member and an explicit null look the same here; both keep the default already in
    // out.
    if (v.isNull()) return true;
    if (!v.isString()) return false;
    out = v.asString();
    return true;
}

bool read_alpha(const Json::Value& root, const char* name, int& out, int lowest = 0) {
    const Json::Value& v = root[name];
    if (v.isNull()) return true;
    if (!v.isIntegral()) return false;
    // Integers beyond Int64 are replaced by a large number that clamps to 255. Clamping comes
    // before the cast to int: 4294967296 would otherwise be cut to 0 instead of giving 255.
    const Json::Int64 n = v.isInt64() ? v.asInt64() : Json::Int64(0x7fffffff);
    out = int(std::clamp<Json::Int64>(n, lowest, 255));
    return true;
}

}  // namespace

std::string skin_package_name(int number) { return std::to_string(number) + ".KemoSkin"; }

std::optional<SkinConfig> parse_skin_config(std::string_view text) {
    const std::optional<Json::Value> document = parse_json_document(text);
    if (!document || !document->isObject()) return std::nullopt;
    const Json::Value& root = *document;
    SkinConfig config;
    if (!read_string(root, "image", config.image) || !read_string(root, "text", config.text) ||
        !read_string(root, "url", config.url) || !read_string(root, "desc", config.desc) ||
        !read_alpha(root, "mainalpha", config.mainalpha, SkinConfig::kMinMainAlpha) ||
        !read_alpha(root, "leftalpha", config.leftalpha) ||
        !read_alpha(root, "rightalpha", config.rightalpha)) {
        return std::nullopt;
    }
    const Json::Value& color = root["color"];
    if (!color.isNull()) {
        if (color.isUInt64() && color.asUInt64() <= 0xffffffffu) {
            config.color = std::uint32_t(color.asUInt64());
        } else if (color.isInt64() && color.asInt64() < 0 && color.asInt64() >= -0x80000000LL) {
            // -65536 becomes 0xffff0000, the same value that 4294901760 gives in the branch above.
            config.color = std::uint32_t(std::int32_t(color.asInt64()));
        } else {
            return std::nullopt;
        }
    }
    return config;
}

std::optional<SkinPackage> read_skin_package(const std::filesystem::path& file,
                                             const SkinArchiveLimits& limits) {
    const std::optional<SkinArchive> archive = SkinArchive::open(file, limits);
    if (!archive) return std::nullopt;
    const auto config_bytes = archive->read("skin.config");
    if (!config_bytes) return std::nullopt;
    auto config = parse_skin_config(std::string_view(
        reinterpret_cast<const char*>(config_bytes->data()), config_bytes->size()));
    // Parsing accepts an empty image name, but a package needs one.
    if (!config || config->image.empty()) return std::nullopt;
    // The name is only compared with the archive's own entry names; it is never used as a path on
    // disk.
    auto picture = archive->read(config->image);
    if (!picture || picture->empty()) return std::nullopt;
    return SkinPackage{std::move(*config), std::move(*picture)};
}

std::optional<SkinPackage> read_skin_package(const std::filesystem::path& skin_folder, int number,
                                             const SkinArchiveLimits& limits) {
    if (number < 1) return std::nullopt;
    return read_skin_package(skin_folder / skin_package_name(number), limits);
}

}  // namespace kemo
