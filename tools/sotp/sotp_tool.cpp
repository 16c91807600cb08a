/*
 * Turns message text into a sealed SOTP frame and turns a stream of frames back into readable
 * text. Encoding converts UTF-8 to GBK before sealing; decoding runs the other way, pulling frames
 * from a FrameReader, deciphering each payload and converting it to UTF-8 for display. Both
 * directions report through an Outcome instead of printing, so text already decoded is kept when a
 * later frame stops the run.
 */
#include "sotp_tool.h"

#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/crypter.h"
#include "clientcomm/sotp_frame.h"
#include "clientcomm/sotp_vocabulary.h"
#include "text/gbk.h"

namespace kemo::sotp_tool {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view method_word(SotpMethod m) {
    switch (m) {
        case SotpMethod::Open:
            return method::kOpen;
        case SotpMethod::Close:
            return method::kClose;
        case SotpMethod::Active:
            return method::kActive;
        case SotpMethod::Call:
            return method::kCall;
    }
    // Reached only by a value outside the four cases, so the summary still prints.
    return "?";
}

std::string summary(const CPPSotp2& message) {
    return "-- method=" + std::string(method_word(message.method())) +
           " result=" + (message.has_result() ? std::to_string(message.get_result()) : "none") +
           " sign=" + std::to_string(message.get_sign()) + " sid=" + message.session_id() +
           " params=" + std::to_string(message.parameter_count()) + "\n";
}

}  // namespace

bool hex_to_bytes(std::string_view hex, std::string& bytes) {
    bytes.clear();
    // The first digit of an unfinished pair, or -1 between pairs. For "1B" it holds 1, then 1 << 4
    // | 11 gives 27.
    int high = -1;
    for (char c : hex) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            if (high >= 0) return false;  // a digit pair split by white space
            continue;
        }
        int digit = hex_digit(c);
        if (digit < 0) return false;
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high << 4 | digit);
            high = -1;
        }
    }
    // A leftover digit means an odd count: "0a1" fails, though bytes already holds 0x0a. Empty
    // input succeeds with no bytes.
    return high < 0;
}

std::string bytes_to_hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2 + 1);
    // Unsigned, so that b >> 4 stays within 0 to 15 for bytes from 0x80 up; 0xB0 gives 11 and 0,
    // hence "b0".
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    hex += '\n';
    return hex;
}

Outcome encode(std::string_view message_utf8, bool hex_output) {
    Conversion gbk = utf8_to_gbk(message_utf8);
    if (!gbk.ok()) {
        return {kMalformed, "",
                std::to_string(gbk.failures) +
                    " character(s) of the message have no GBK form or are not valid UTF-8"};
    }
    std::string frame = seal_frame(CCrypter(), gbk.text);
    return {kSuccess, hex_output ? bytes_to_hex(frame) : frame, ""};
}

Outcome decode(std::string_view input, bool hex_input) {
    std::string bytes;
    if (hex_input) {
        if (!hex_to_bytes(input, bytes))
            return {kMalformed, "", "the input is not hexadecimal text"};
        // The view now points into bytes, which therefore has to be declared outside this block.
        input = bytes;
    }
    Outcome outcome;
    const CCrypter crypter;
    FrameReader reader;
    reader.feed(input);
    std::string payload;
    std::string text;
    for (;;) {
        switch (reader.next(payload)) {
            case FrameReader::Event::Frame: {
                // A failure here is noted in the output only: the exit code stays as it was and
                // the loop goes on to the next frame.
                if (!crypter.decipher(payload, text)) {
                    outcome.output += "-- undecipherable\n";
                    break;
                }
                // The receiver hands the text on NUL-terminated: show what it sees.
                text.resize(std::min(text.size(), text.find('\0')));
                std::string shown = gbk_to_utf8(text).text;
                if (!shown.empty() && shown.back() != '\n') shown += '\n';
                outcome.output += shown;
                CPPSotp2 message;
                // Parses the GBK text, not the UTF-8 copy made for display.
                outcome.output += message.parse(text) ? summary(message) : "-- not a message\n";
                break;
            }
            case FrameReader::Event::BadStart:
            case FrameReader::Event::BadEnd:
                break;  // skipped as the connection skips them
            case FrameReader::Event::Oversized:
                outcome.exit_code = kMalformed;
                outcome.error = "a frame announces a payload beyond " +
                                std::to_string(kMaxFramePayload) + " bytes; stopped there";
                return outcome;
            // All input was fed at once, so this is the normal end; only leftover bytes make it an
            // error.
            case FrameReader::Event::NeedMore:
                if (reader.buffered() > 0) {
                    outcome.exit_code = kMalformed;
                    outcome.error = "the input ends inside a frame (" +
                                    std::to_string(reader.buffered()) + " bytes left over)";
                }
                return outcome;
        }
    }
}

}  // namespace kemo::sotp_tool
