/*
 * Exercises the two conversions of a command-line style tool: encode turns message text into an
 * enciphered frame, and decode turns a stream of frames back into text with a summary line after
 * each message. Both return an outcome with exit code, output and error, and both can use hex
 * digits in place of raw bytes. The tests feed whole frames, damaged streams and bad hex.
 */
#include "sotp_tool.h"

#include <gtest/gtest.h>

#include "clientcomm/crypter.h"
#include "clientcomm/sotp_frame.h"
#include "text/gbk.h"

namespace kemo::sotp_tool {
namespace {

const std::string kNotice =
    "CALL SOTP/2.0 0\nCid: 3\nSign: 10\nPv: Message;pt=string;pl=10\n上海到北京\n"
    "Pv: LineNum;pt=int;pl=1\n0\n";

TEST(SotpTool, EncodeThenDecodeGivesTheTextAndItsSummary) {
    Outcome frame = encode(kNotice, false);
    ASSERT_EQ(frame.exit_code, kSuccess);
    // Two frames back to back must come out as two messages, so decode has to go on after the
    // first.
    Outcome decoded = decode(frame.output + frame.output, false);
    EXPECT_EQ(decoded.exit_code, kSuccess);
    const std::string one = kNotice + "-- method=CALL result=0 sign=10 sid= params=2\n";
    EXPECT_EQ(decoded.output, one + one);

    Outcome hex = encode("OPEN SOTP/2.0 0\nCid: 1\nSid: 7f3a\n", true);
    ASSERT_EQ(hex.exit_code, kSuccess);
    EXPECT_EQ(hex.output.substr(0, 6), "020001");
    Outcome from_hex = decode(hex.output, true);
    EXPECT_EQ(from_hex.output,
              "OPEN SOTP/2.0 0\nCid: 1\nSid: 7f3a\n"
              "-- method=OPEN result=0 sign=0 sid=7f3a params=0\n");
}

TEST(SotpTool, DecodeSkipsAndDropsLikeTheConnection) {
    const CCrypter crypter;
    std::string bad_end = seal_frame(crypter, "CALL SOTP/2.0 1\n");
    // Spoils the closing byte of an otherwise proper frame.
    bad_end.back() = '\x00';
    // The leading digits and the spoiled frame leave no trace in the output. The frame that was
    // never enciphered and the text that is no message are reported, and none of this changes the
    // exit code.
    const std::string stream = "1234567" + bad_end + encode_frame("not enciphered!!") +
                               seal_frame(crypter, "ACTIVE SOTP/2.0 -103\nSid: \n") +
                               seal_frame(crypter, "no message here\n");
    Outcome decoded = decode(stream, false);
    EXPECT_EQ(decoded.exit_code, kSuccess);
    EXPECT_EQ(decoded.output,
              "-- undecipherable\n"
              "ACTIVE SOTP/2.0 -103\nSid: \n-- method=ACTIVE result=-103 sign=0 sid= params=0\n"
              "no message here\n-- not a message\n");
}

TEST(SotpTool, MalformedInputEndsWithExitOne) {
    const std::string frame = encode("CALL SOTP/2.0\n", false).output;
    Outcome truncated = decode(frame.substr(0, frame.size() - 1), false);
    EXPECT_EQ(truncated.exit_code, kMalformed);
    EXPECT_NE(truncated.error.find("ends inside a frame"), std::string::npos);

    Outcome hostile = decode(std::string("\x02\x00\x01\xFF\xFF\xFF\xFF", 7), false);
    EXPECT_EQ(hostile.exit_code, kMalformed);

    EXPECT_EQ(decode("02 0g", true).exit_code, kMalformed);
    EXPECT_EQ(decode("020", true).exit_code, kMalformed);
    // Encoding refuses a character that GBK lacks, where build_call would send "?".
    EXPECT_EQ(encode("CALL SOTP/2.0\n😀\n", false).exit_code, kMalformed);
}

TEST(SotpTool, HexHelpers) {
    std::string bytes;
    ASSERT_TRUE(hex_to_bytes("02 00 01\nFFab", bytes));
    EXPECT_EQ(bytes, std::string("\x02\x00\x01\xFF\xAB", 5));
    EXPECT_EQ(bytes_to_hex(bytes), "020001ffab\n");
    // Blanks may stand between bytes but not between the two digits of one.
    EXPECT_FALSE(hex_to_bytes("0 2", bytes));
}

}  // namespace
}  // namespace kemo::sotp_tool
