/*
 * Turns the command line into a ServerOptions value. parse() starts from the defaults in the
 * struct and walks the arguments once, taking them as pairs of option and value except for
 * --hash-password, which stands alone. number() converts numeric values, and problems surface as
 * std::invalid_argument. When an option is repeated, the last one counts.
 */
#include "server_options.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace kemo {
namespace {

// The whole text must be a number: "80x", " 80" and "+80" are refused. With T as uint16_t, "70000"
// already fails in from_chars because it does not fit the type.
template <typename T>
T number(const std::string& option, const std::string& text, T low, T high) {
    T value{};
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high) {
        throw std::invalid_argument(option + ": not a valid value: " + text);
    }
    return value;
}

}  // namespace

const char* ServerOptions::usage() {
    return "usage: kemo-devserver [--bind ADDR] [--sotp-port N] [--probe-port N] [--http-port N]\n"
           "                      [--partner-port N] [--data DIR] [--accounts FILE] [--rate "
           "NOTICES_PER_SECOND]\n"
           "                      [--seed N] [--history N] [--update-vercode N] [--update-dir "
           "DIR]\n"
           "       kemo-devserver --publish-update FILE --update-dir DIR --key KEYFILE\n"
           "                      --update-vercode N [--isimm 0|1] [--url-base URL]\n"
           "       kemo-devserver --hash-password   (reads a password on standard input)\n";
}

ServerOptions ServerOptions::parse(const std::vector<std::string>& args) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Handled before the check for a value, so that it may be the last argument.
        if (option == "--hash-password") {
            o.hash_password = true;
            continue;
        }
        // This comes before the name is looked at, so an unknown option at the very end is
        // reported as lacking a value.
        if (i + 1 >= args.size()) throw std::invalid_argument(option + ": missing value");
        // The next argument is taken whatever it looks like: in "--data --seed", the folder
        // becomes "--seed".
        const std::string& value = args[++i];
        if (option == "--bind") {
            o.bind_address = value;
        } else if (option == "--sotp-port") {
            o.sotp_port = number<std::uint16_t>(option, value, 0, 65535);
        } else if (option == "--probe-port") {
            o.probe_port = number<std::uint16_t>(option, value, 0, 65535);
        } else if (option == "--http-port") {
            o.http_port = number<std::uint16_t>(option, value, 0, 65535);
        } else if (option == "--partner-port") {
            // Assigning makes the optional present even for 0, which keeps "a free port" apart
            // from "no partner server".
            o.partner_port = number<std::uint16_t>(option, value, 0, 65535);
        } else if (option == "--data") {
            o.data_dir = value;
        } else if (option == "--accounts") {
            o.accounts_file = value;
        } else if (option == "--rate") {
            o.rate = number<double>(option, value, 0.0, 100000.0);
        } else if (option == "--seed") {
            o.seed = number<std::uint64_t>(option, value, 0, UINT64_MAX);
        } else if (option == "--history") {
            o.history = number<int>(option, value, 0, 1000000);
        } else if (option == "--update-vercode") {
            o.update_vercode = number<std::int32_t>(option, value, 0, 1000000);
        } else if (option == "--update-dir") {
            o.update_dir = value;
        } else if (option == "--publish-update") {
            o.publish_file = value;
        } else if (option == "--key") {
            o.key_file = value;
        } else if (option == "--isimm") {
            o.publish_isimm = number<int>(option, value, 0, 1);
        } else if (option == "--url-base") {
            o.url_base = value;
        } else {
            throw std::invalid_argument("unknown option: " + option);
        }
    }
    return o;
}

}  // namespace kemo
