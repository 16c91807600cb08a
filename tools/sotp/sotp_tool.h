#pragma once
// The work of kemo-sotp, apart from its standard streams so tests and the fuzzer
// can drive it.

#include <string>
#include <string_view>

namespace kemo::sotp_tool {

enum ExitCode { kSuccess = 0, kMalformed = 1, kUsageError = 2 };

struct Outcome {
    int exit_code = kSuccess;
    std::string output;  // what goes to standard output
    std::string error;   // one line for standard error, empty when there is none
};

// One SOTP/2.0 message text (UTF-8) to one whole frame, as bytes or hexadecimal text.
Outcome encode(std::string_view message_utf8, bool hex_output);

// Every frame of a byte stream (or of hexadecimal text) as deciphered text in UTF-8,
// each followed by a summary line of the parsed message.
Outcome decode(std::string_view input, bool hex_input);

// "0a1B..." to bytes; white space between digit pairs is ignored.
bool hex_to_bytes(std::string_view hex, std::string& bytes);
std::string bytes_to_hex(std::string_view bytes);

}  // namespace kemo::sotp_tool
