/*
 * Turns a ZIP file or buffer into an object whose entry names have all been checked before a
 * caller sees it. Opening from disk only loads the bytes and hands them to from_bytes, which opens
 * libzip on that buffer and copies out the names; read then finds an entry by its place in that
 * list. The libzip handle points into the owned buffer, so wherever an object is destroyed or
 * overwritten the handle must go before the buffer.
 */
#include "web/skin_archive.h"

#include <zip.h>

#include <fstream>
#include <utility>

namespace kemo {

bool SkinArchive::safe_name(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    // The bytes are taken as unsigned: as signed chars, those from 0x80 up would be negative and
    // fail the < 0x20 test, so non-ASCII names would be refused.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        // min turns npos into the name's length, so the last part is checked too. "a/../b" gives
        // "a", then ".." and is refused; "a..b" is a single part and passes.
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<SkinArchive> SkinArchive::open(const std::filesystem::path& file,
                                             const SkinArchiveLimits& limits) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, which the <= 0 test catches along with an empty file before the
    // cast to unsigned.
    if (size <= 0 || std::uint64_t(size) > limits.max_archive_bytes) return std::nullopt;
    in.seekg(0);
    Bytes bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return from_bytes(std::move(bytes), limits);
}

std::optional<SkinArchive> SkinArchive::from_bytes(Bytes data, const SkinArchiveLimits& limits) {
    if (data.empty() || data.size() > limits.max_archive_bytes) return std::nullopt;
    // libzip is told not to free the buffer (the 0 below) and keeps pointing into it; held on the
    // heap, it stays in place when the SkinArchive moves.
    auto bytes = std::make_unique<Bytes>(std::move(data));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it.
        zip_source_free(source);
        return std::nullopt;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    bool ok = count >= 0 && std::uint64_t(count) <= limits.max_entries;
    std::vector<std::string> names;
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        // Names keep their stored bytes, unconverted, and are pushed in index order, so position i
        // in names_ is libzip's index i.
        const char* raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (raw == nullptr) {
            ok = false;
            break;
        }
        std::string name(raw);
        ok = name.size() <= limits.max_name_length && safe_name(name);
        names.push_back(std::move(name));
    }
    if (!ok) {
        zip_discard(archive);
        return std::nullopt;
    }
    return SkinArchive(std::move(bytes), archive, std::move(names), limits);
}

SkinArchive::SkinArchive(std::unique_ptr<Bytes> bytes, zip* archive, std::vector<std::string> names,
                         SkinArchiveLimits limits)
    : bytes_(std::move(bytes)), archive_(archive), names_(std::move(names)), limits_(limits) {}

SkinArchive::SkinArchive(SkinArchive&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      archive_(std::exchange(other.archive_, nullptr)),
      names_(std::move(other.names_)),
      limits_(other.limits_) {}

SkinArchive& SkinArchive::operator=(SkinArchive&& other) noexcept {
    if (this != &other) {
        // The old archive still refers to the old bytes_, so it is discarded before they are
        // replaced.
        if (archive_ != nullptr) zip_discard(archive_);
        archive_ = std::exchange(other.archive_, nullptr);
        bytes_ = std::move(other.bytes_);
        names_ = std::move(other.names_);
        limits_ = other.limits_;
    }
    return *this;
}

SkinArchive::~SkinArchive() {
    // Read-only: nothing to write back, so the archive is discarded, not closed.
    if (archive_ != nullptr) zip_discard(archive_);
}

std::optional<SkinArchive::Bytes> SkinArchive::read(std::string_view name) const {
    if (archive_ == nullptr) return std::nullopt;
    zip_int64_t index = -1;
    // With duplicate names the first entry wins.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            index = zip_int64_t(i);
            break;
        }
    }
    if (index < 0) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, zip_uint64_t(index), ZIP_FL_ENC_RAW, &stat) != 0)
        return std::nullopt;
    // The header's size is only a claim: it sizes the first allocation when it is within
    // the limit, and reading stops at the limit whatever the data turns out to be.
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > limits_.max_entry_bytes)
        return std::nullopt;
    zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (file == nullptr) return std::nullopt;
    Bytes out;
    if ((stat.valid & ZIP_STAT_SIZE) != 0) out.reserve(std::size_t(stat.size));
    unsigned char chunk[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // Tested before the insert, so out never exceeds the limit: at 24 MiB, 384 full chunks fit
        // exactly and one more byte fails the read.
        if (out.size() + std::size_t(n) > limits_.max_entry_bytes) {
            ok = false;
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    zip_fclose(file);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace kemo
