// Skin packages come from outside: any bytes taken as an archive must be read without
// fault, within the limits, and every name it shows must be a plain relative one.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "web/skin_archive.h"
#include "web/skin_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kemo::SkinArchiveLimits limits;
    limits.max_entry_bytes = 1u << 20;
    const auto archive =
        kemo::SkinArchive::from_bytes(std::vector<unsigned char>(data, data + size), limits);
    if (archive) {
        if (archive->names().size() > limits.max_entries) __builtin_trap();
        for (const auto& name : archive->names()) {
            if (!kemo::SkinArchive::safe_name(name)) __builtin_trap();
            if (const auto bytes = archive->read(name)) {
                if (bytes->size() > limits.max_entry_bytes) __builtin_trap();
            }
        }
    }
    if (const auto config =
            kemo::parse_skin_config(std::string_view(reinterpret_cast<const char*>(data), size))) {
        if (config->leftalpha < 0 || config->leftalpha > 255 || config->mainalpha < 0 ||
            config->mainalpha > 255 || config->rightalpha < 0 || config->rightalpha > 255)
            __builtin_trap();
    }
    return 0;
}
