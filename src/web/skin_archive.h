#pragma once
// A skin package's ZIP archive, read whole into memory and never unpacked to disk. Skin
// packages come from outside the program, so the archive is distrusted: the number of
// entries, the length of their names and the size of every entry read are bounded, and an
// archive with a name that could climb out of a folder (".." parts, absolute paths,
// back-slashes) is refused as a whole. A ZIP bomb stops at the bound instead of filling
// memory, whatever sizes its headers claim.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace kemo {

struct SkinArchiveLimits {
    std::size_t max_archive_bytes = 32u << 20;  // the file itself
    std::size_t max_entries = 64;
    std::size_t max_name_length = 255;
    std::size_t max_entry_bytes = 24u << 20;  // one entry, uncompressed
};

class SkinArchive {
  public:
    using Bytes = std::vector<unsigned char>;

    // Reads the archive at `file`; nothing when it is missing, too large, not a ZIP
    // archive, or breaks one of the limits.
    static std::optional<SkinArchive> open(const std::filesystem::path& file,
                                           const SkinArchiveLimits& limits = {});
    // The same for an archive already in memory.
    static std::optional<SkinArchive> from_bytes(Bytes bytes, const SkinArchiveLimits& limits = {});

    SkinArchive(SkinArchive&&) noexcept;
    SkinArchive& operator=(SkinArchive&&) noexcept;
    ~SkinArchive();

    // The names of the entries, in archive order.
    const std::vector<std::string>& names() const { return names_; }
    // The uncompressed content of the entry named exactly `name`; nothing when there is
    // none, it does not decompress, or it is larger than the entry limit.
    std::optional<Bytes> read(std::string_view name) const;

    // Whether `name` is a plain relative name: no "..", no absolute path, no back-slash,
    // no control characters.
    static bool safe_name(std::string_view name);

  private:
    SkinArchive(std::unique_ptr<Bytes> bytes, zip* archive, std::vector<std::string> names,
                SkinArchiveLimits limits);

    std::unique_ptr<Bytes> bytes_;  // the archive; libzip reads from it in place
    zip* archive_ = nullptr;
    std::vector<std::string> names_;
    SkinArchiveLimits limits_;
};

}  // namespace kemo
