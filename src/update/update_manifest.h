#pragma once
// The update manifest of the web back end and its signature.
//
//   {"VerCode": 67, "VerName": "1.0.6.6", "url": "http://.../kemo-client", "isimm": 0,
//    "sha256": "<64 hex digits of the file at url>", "sig": "<128 hex digits>"}
//
// "sig" is an Ed25519 signature over manifest_signed_text(): VerCode, VerName, url, isimm
// and sha256 on lines of their own after a fixed first line: every member that changes
// what the client does. Without it anyone on the path
// between the client and the back end could hand the client a program to run. A text
// member holding a line break is refused, so no two manifests share a signed text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "update/build_info.h"

namespace kemo {

struct UpdateManifest {
    std::int64_t ver_code = 0;
    std::string ver_name;
    std::string url;
    int isimm = 0;
    std::string sha256;     // lower-case hex
    std::string signature;  // hex

    bool immediate() const { return isimm == 1; }
};

// The secret half of a signing key: its 32-byte seed.
using UpdateSecretSeed = std::array<unsigned char, 32>;

// Reads the JSON body (comments allowed); nothing when it does not parse, is not an
// object, or a member present has the wrong type. Missing members stay empty/zero.
std::optional<UpdateManifest> parse_update_manifest(std::string_view body);

// The manifest as the back end serves it.
std::string manifest_json(const UpdateManifest& manifest);

// The text the signature covers; nothing when a text member holds a line break.
std::optional<std::string> manifest_signed_text(const UpdateManifest& manifest);

// Whether "sig" is a valid signature of the signed text under `key`.
bool manifest_signature_valid(const UpdateManifest& manifest, const UpdatePublicKey& key);

// Signs `manifest` (sets `signature`); false when it has no signed text.
bool sign_manifest(UpdateManifest& manifest, const UpdateSecretSeed& seed);

// The public key of a secret seed.
UpdatePublicKey public_key_of(const UpdateSecretSeed& seed);

// A secret seed from a key file: 64 hex digits, blanks and line ends around them allowed.
std::optional<UpdateSecretSeed> read_secret_seed(const std::string& path);

// Lower-case hex SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

// Decodes exactly `size` bytes of hex (either case) into `out`; false otherwise.
bool decode_hex(std::string_view hex, unsigned char* out, std::size_t size);
std::string encode_hex(const unsigned char* bytes, std::size_t size);

}  // namespace kemo
