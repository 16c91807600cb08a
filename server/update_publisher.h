#pragma once
// Publishes a "new version" in the reference server's update folder: the file itself and
// a manifest signed with a secret key file, which /Update.aspx then serves.

#include <cstdint>
#include <filesystem>
#include <string>

namespace kemo {

struct UpdatePublication {
    std::filesystem::path file;        // the program to offer
    std::filesystem::path update_dir;  // the server's --update-dir
    std::filesystem::path key_file;    // 64 hex digits: the secret seed
    std::int64_t ver_code = 67;
    std::string ver_name;  // empty: "1.0.6.<code - 61>"
    int isimm = 0;
    std::string url_base = "http://127.0.0.1:8888";  // the server as the client reaches it
};

// Copies the file into the folder and writes "manifest.json" beside it. Throws
// std::runtime_error with a message for the user.
void publish_update(const UpdatePublication& publication);

}  // namespace kemo
