/*
 * Publishes one program file by writing it into the update folder, then a signed manifest that
 * names it. The key and the program are read before the folder is touched, and the manifest is
 * replaced last, so it does not point to a file that is not there yet.
 */
#include "update_publisher.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "update/update_download.h"
#include "update/update_manifest.h"

namespace kemo {

void publish_update(const UpdatePublication& p) {
    namespace fs = std::filesystem;
    const std::optional<UpdateSecretSeed> seed = read_secret_seed(p.key_file.string());
    if (!seed) throw std::runtime_error(p.key_file.string() + ": not a key file");
    std::ifstream in(p.file, std::ios::binary);
    if (!in) throw std::runtime_error(p.file.string() + ": cannot be read");
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    std::error_code ec;
    // An error is not examined here; the write below fails and reports it if the folder is
    // unusable.
    fs::create_directories(p.update_dir, ec);
    const std::string name = p.file.filename().string();
    if (!replace_file_atomically(p.update_dir / name, bytes, 0644)) {
        throw std::runtime_error((p.update_dir / name).string() + ": cannot be written");
    }
    UpdateManifest m;
    m.ver_code = p.ver_code;
    m.ver_name = p.ver_name.empty() ? "1.0.6." + std::to_string(p.ver_code - 61) : p.ver_name;
    std::string base = p.url_base;
    while (!base.empty() && base.back() == '/') base.pop_back();
    m.url = base + "/updates/" + name;
    m.isimm = p.isimm;
    // Hashes the same bytes that were written above, not a second reading of the file.
    m.sha256 = sha256_hex(bytes);
    if (!sign_manifest(m, *seed)) throw std::runtime_error("the manifest cannot be signed");
    if (!replace_file_atomically(p.update_dir / "manifest.json", manifest_json(m), 0644)) {
        throw std::runtime_error((p.update_dir / "manifest.json").string() + ": cannot be written");
    }
}

}  // namespace kemo
