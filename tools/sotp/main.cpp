// kemo-sotp: turns a SOTP/2.0 message into a wire frame, or prints the frames of a
// captured byte stream, for debugging a connection.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "sotp_tool.h"

namespace {

// Printed on standard output when help is asked for, and on standard error after a wrong call.
constexpr const char* kUsageText =
    "usage: kemo-sotp encode|decode [--hex]\n"
    "  encode  one message text (UTF-8) on standard input -> one frame on standard output\n"
    "  decode  a stream of frames on standard input -> each message as text with a summary\n"
    "  --hex   hexadecimal text instead of bytes (encode: output, decode: input)\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace kemo::sotp_tool;
    std::string_view command;
    bool hex = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Options are accepted before or after the command.
        if (arg == "--hex") {
            hex = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsageText, stdout);
            return kSuccess;
        } else if (command.empty() && (arg == "encode" || arg == "decode")) {
            // Only the first command word is taken; a second one falls through to the error below.
            command = arg;
        } else {
            std::fprintf(stderr, "kemo-sotp: unexpected argument '%s'\n%s", argv[i], kUsageText);
            return kUsageError;
        }
    }
    if (command.empty()) {
        std::fprintf(stderr, "kemo-sotp: say encode or decode\n%s", kUsageText);
        return kUsageError;
    }

    // Must come before the first use of std::cin. Output goes through stdio alone, so the two are
    // not mixed.
    std::ios::sync_with_stdio(false);
    // Reads bytes up to the end of input without skipping white space, so nothing is decoded until
    // the stream ends.
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    Outcome outcome = command == "encode" ? encode(input, hex) : decode(input, hex);
    // Written by length, since a frame may contain zero bytes, and flushed before the error so
    // that any partial output comes first.
    std::fwrite(outcome.output.data(), 1, outcome.output.size(), stdout);
    std::fflush(stdout);
    if (!outcome.error.empty()) std::fprintf(stderr, "kemo-sotp: %s\n", outcome.error.c_str());
    return outcome.exit_code;
}
