/*
 * Converts manifests between JSON, a signed text and a struct, and signs or verifies them with
 * libsodium. Signing and checking both rebuild the text through manifest_signed_text, so JSON
 * layout and member order do not affect a signature. The text must therefore come out byte for
 * byte the same on both sides. The hex helpers carry signatures, digests and seed files between
 * bytes and text.
 */
#include "update/update_manifest.h"

#include <sodium.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "text/json_document.h"

namespace kemo {
namespace {

// Signer and verifier share this line; changing it makes every signature made with the former one
// invalid.
constexpr std::string_view kSignedTextHead = "kemo-update-manifest/2\n";

void initialise_sodium() {
    // Thread-safe and idempotent; fails only when the system has no randomness, which
    // signing and checking do not need.
    static const int ready = sodium_init();
    (void)ready;
}

bool has_line_break(std::string_view text) {
    // The length 3 is given because the set contains a NUL, at which a plain C string would end.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::optional<UpdateManifest> parse_update_manifest(std::string_view body) {
    const std::optional<Json::Value> document = parse_json_document(body);
    if (!document || !document->isObject()) return std::nullopt;
    const Json::Value& doc = *document;
    UpdateManifest m;
    const auto text = [&doc](const char* name, std::string& out) {
        const Json::Value& v = doc[name];
        // Null stands for a missing member as well as an explicit null; both leave the default in
        // place.
        if (v.isNull()) return true;
        if (!v.isString()) return false;
        out = v.asString();
        return true;
    };
    const Json::Value& code = doc["VerCode"];
    if (!code.isNull()) {
        if (!code.isIntegral()) return std::nullopt;
        m.ver_code = code.asInt64();
    }
    const Json::Value& isimm = doc["isimm"];
    if (!isimm.isNull()) {
        // isInt also tests the range, so asInt cannot throw on a number too large for int.
        if (!isimm.isInt()) return std::nullopt;
        m.isimm = isimm.asInt();
    }
    if (!text("VerName", m.ver_name) || !text("url", m.url) || !text("sha256", m.sha256) ||
        !text("sig", m.signature)) {
        return std::nullopt;
    }
    return m;
}

std::string manifest_json(const UpdateManifest& manifest) {
    Json::Value doc;
    doc["VerCode"] = Json::Int64(manifest.ver_code);
    doc["VerName"] = manifest.ver_name;
    doc["url"] = manifest.url;
    doc["isimm"] = manifest.isimm;
    doc["sha256"] = manifest.sha256;
    doc["sig"] = manifest.signature;
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer put the document on one line.
    writer["indentation"] = "";
    return Json::writeString(writer, doc);
}

std::optional<std::string> manifest_signed_text(const UpdateManifest& m) {
    // Without this, a ver_name of "1" followed by a line break and "url=x" would read like two
    // members. The signature is not tested, as it is not part of the text.
    if (has_line_break(m.ver_name) || has_line_break(m.url) || has_line_break(m.sha256)) {
        return std::nullopt;
    }
    std::string text(kSignedTextHead);
    // A ver_code of 67 becomes the line "VerCode=67". The order of these lines is part of what is
    // signed, and members left at their defaults are written too.
    text += "VerCode=" + std::to_string(m.ver_code) + "\n";
    text += "VerName=" + m.ver_name + "\n";
    text += "url=" + m.url + "\n";
    text += "isimm=" + std::to_string(m.isimm) + "\n";
    text += "sha256=" + m.sha256 + "\n";
    return text;
}

bool manifest_signature_valid(const UpdateManifest& manifest, const UpdatePublicKey& key) {
    initialise_sodium();
    const std::optional<std::string> text = manifest_signed_text(manifest);
    unsigned char sig[crypto_sign_BYTES];
    // decode_hex demands exactly two digits per signature byte, so a missing or shortened
    // signature is refused before libsodium sees it.
    if (!text || !decode_hex(manifest.signature, sig, sizeof sig)) return false;
    return crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(text->data()),
                                       text->size(), key.data()) == 0;
}

bool sign_manifest(UpdateManifest& manifest, const UpdateSecretSeed& seed) {
    initialise_sodium();
    // The text leaves out the signature, so signing a manifest again simply replaces the old one.
    const std::optional<std::string> text = manifest_signed_text(manifest);
    if (!text) return false;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    // The pair follows from the seed alone, so this is the same public key that public_key_of
    // returns.
    crypto_sign_seed_keypair(pk, sk, seed.data());
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(text->data()),
                         text->size(), sk);
    // Unlike a plain memset, this wipe is not optimised away although sk is not read again.
    sodium_memzero(sk, sizeof sk);
    manifest.signature = encode_hex(sig, sizeof sig);
    return true;
}

UpdatePublicKey public_key_of(const UpdateSecretSeed& seed) {
    initialise_sodium();
    UpdatePublicKey pk{};
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk.data(), sk, seed.data());
    sodium_memzero(sk, sizeof sk);
    return pk;
}

std::optional<UpdateSecretSeed> read_secret_seed(const std::string& path) {
    std::ifstream in(path);
    std::string hex;
    if (!(in >> hex)) return std::nullopt;
    std::string rest;
    // Extraction skips blanks and line ends, so a second word means the file holds more than one
    // seed and is refused.
    if (in >> rest) return std::nullopt;
    UpdateSecretSeed seed{};
    if (!decode_hex(hex, seed.data(), seed.size())) return std::nullopt;
    return seed;
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return encode_hex(digest, sizeof digest);
}

bool decode_hex(std::string_view hex, unsigned char* out, std::size_t size) {
    if (hex.size() != size * 2) return false;
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < size; ++i) {
        const int high = nibble(hex[2 * i]);
        const int low = nibble(hex[2 * i + 1]);
        // Bytes before the bad digit have already been written, so out is usable only after true.
        if (high < 0 || low < 0) return false;
        // For "a7", high is 10 and low is 7, giving 160 + 7 = 167.
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

std::string encode_hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The high half goes first, as decode_hex expects: 167 gives "a", then "7".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

}  // namespace kemo
