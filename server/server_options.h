#pragma once
// The command line of kemo-devserver.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kemo {

struct ServerOptions {
    std::string bind_address = "127.0.0.1";
    std::uint16_t sotp_port = 8010;
    std::uint16_t probe_port = 6299;
    std::uint16_t http_port = 8888;
    // The partner web server of the 扬州 tabs on a port of its own (0: a free one); none
    // when not given.
    std::optional<std::uint16_t> partner_port;
    std::string data_dir;       // empty: notices in memory, reports not kept
    std::string accounts_file;  // empty: the accounts shipped with the server
    double rate = 0;            // generated notices per second
    std::optional<std::uint64_t> seed;
    int history = 3000;  // notices generated at start when the store is empty
    std::int32_t update_vercode = 66;
    std::string update_dir;  // empty: the manifest of --update-vercode, unsigned
    // --publish-update FILE: sign and publish FILE in update_dir, then end.
    std::string publish_file;
    std::string key_file;
    int publish_isimm = 0;
    std::string url_base = "http://127.0.0.1:8888";
    bool hash_password = false;  // print the hash of a password read from standard input

    // Parses the arguments (without the program name). Throws std::invalid_argument with
    // a message for the user on an unknown option or a bad value.
    static ServerOptions parse(const std::vector<std::string>& args);
    static const char* usage();
};

}  // namespace kemo
