#pragma once
// A skin package "%d.KemoSkin": its "skin.config" (JSON) and the picture it names, read
// from the package's archive (SkinArchive). Decoding the picture is the windows' part.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/skin_archive.h"

namespace kemo {

struct SkinConfig {
    std::string image;  // the picture's name inside the archive
    std::string text;   // caption of the skin's link
    std::string url;    // the link's target
    std::string desc;   // description, shown briefly as a tip
    // The main window's opacity in 255ths; at least kMinMainAlpha, so that no package
    // can make the window vanish.
    static constexpr int kMinMainAlpha = 77;  // 30 %
    int mainalpha = 255;
    int leftalpha = 255;
    int rightalpha = 255;
    std::uint32_t color = 0;  // ARGB
};

struct SkinPackage {
    SkinConfig config;
    std::vector<unsigned char> picture;  // the encoded picture, as stored
};

// The file name of skin `number`: "%d.KemoSkin".
std::string skin_package_name(int number);

// "skin.config": a JSON object (comments allowed). Strings may be missing (empty); the
// panels' opacities are clamped to 0-255 and the window's to kMinMainAlpha-255 (missing:
// 255; a panel may be clear, the window not); "color" is read as a 32-bit value,
// negative numbers as their two's complement. Nothing when it is not a JSON object or a
// member has the wrong type.
std::optional<SkinConfig> parse_skin_config(std::string_view text);

// Package `number` in `skin_folder`: the archive, its "skin.config" and the picture
// it names; nothing when any of them is missing, hostile or malformed.
std::optional<SkinPackage> read_skin_package(const std::filesystem::path& skin_folder, int number,
                                             const SkinArchiveLimits& limits = {});
std::optional<SkinPackage> read_skin_package(const std::filesystem::path& file,
                                             const SkinArchiveLimits& limits = {});

}  // namespace kemo
