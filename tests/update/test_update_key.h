#pragma once
// The tests' update key: made afresh for every test run, so that no key anybody could
// read from the sources ever signs an update. The secret half is also written, mode 0600,
// to a key file for the publisher, which reads keys from files.
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "update/update_manifest.h"

namespace kemo::test {

inline const UpdateSecretSeed& test_update_seed() {
    static const UpdateSecretSeed seed = [] {
        UpdateSecretSeed s{};
        if (::getrandom(s.data(), s.size(), 0) != static_cast<ssize_t>(s.size())) std::abort();
        return s;
    }();
    return seed;
}

inline UpdatePublicKey test_update_key() { return public_key_of(test_update_seed()); }

// The key file of this run's seed, removed when the test program ends.
inline std::filesystem::path test_update_key_file() {
    struct KeyFile {
        std::filesystem::path path;
        KeyFile() {
            path = std::filesystem::temp_directory_path() /
                   ("kemo-test-update-key-" + std::to_string(::getpid()) + ".secret");
            const mode_t old = ::umask(077);
            std::ofstream(path) << encode_hex(test_update_seed().data(), test_update_seed().size())
                                << '\n';
            ::umask(old);
        }
        ~KeyFile() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const KeyFile file;
    return file.path;
}

}  // namespace kemo::test
