#pragma once
// The page key of an encrypted database file, derived here instead of by the engine.
//
// The engine turns a passphrase into the key of the file's pages with PBKDF2-HMAC-SHA1
// over the file's salt (its first 16 bytes), which takes it tens of milliseconds on
// every open because its hash contexts are rebuilt for each of the many rounds. The
// same derivation with the two HMAC pad states computed once takes about a third of
// that; the engine then gets the result as a raw key ("x'…'") and derives nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kemo {

// PBKDF2 with HMAC-SHA1 (RFC 8018): `length` bytes.
std::string pbkdf2_hmac_sha1(std::string_view password, std::string_view salt, int iterations,
                             std::size_t length);

// The engine's raw key text ("x'" + 64 hexadecimal digits + "'") for the file at `path`
// and `passphrase`, derived with `iterations` rounds; none when the file is missing or
// too short to hold its salt (a new file gets its salt from the engine).
std::optional<std::string> raw_page_key(const std::filesystem::path& path,
                                        std::string_view passphrase, int iterations);

}  // namespace kemo
