/*
 * Checks the block cipher, the message layer built on it and the MD5 digest, without any network.
 * The block tests compare single rounds-based encipherments with known values and then undo them.
 * The message tests go through encipher and decipher, looking at payload size, random padding,
 * refused input and byte-exact content. The digest tests cover one-shot hashing and a context fed
 * in pieces. Each test makes its own crypter or context, so their order does not matter.
 */
#include "clientcomm/crypter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "clientcomm/md5.h"

namespace kemo {
namespace {

TeaKey key_of(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return TeaKey{a, b, c, d};
}

// Published TEA vectors use the usual 32 rounds.
TEST(TeaBlock, MatchesPublishedVectors) {
    struct Vector {
        TeaKey key;
        std::uint32_t y, z, cy, cz;
    } const vectors[] = {
        {key_of(0, 0, 0, 0), 0x00000000, 0x00000000, 0x41ea3a0a, 0x94baa940},
        {key_of(0, 0, 0, 0), 0x01020304, 0x05060708, 0x6a2f9cf3, 0xfccf3c55},
        {key_of(0x01234567, 0x12345678, 0x23456789, 0x3456789a), 0x00000000, 0x00000000, 0x34e943b0,
         0x900f5dcb},
        {key_of(0x01234567, 0x12345678, 0x23456789, 0x3456789a), 0x01020304, 0x05060708, 0x773dc179,
         0x878a81c0},
    };
    for (const auto& v : vectors) {
        // Both block functions work in place on y and z, so they get copies and v keeps the
        // expected plain values. The decipher call starts from what the encipher call left there.
        std::uint32_t y = v.y, z = v.z;
        tea_encipher_block(y, z, v.key, 32);
        EXPECT_EQ(y, v.cy);
        EXPECT_EQ(z, v.cz);
        tea_decipher_block(y, z, v.key, 32);
        EXPECT_EQ(y, v.y);
        EXPECT_EQ(z, v.z);
    }
}

TEST(TeaBlock, SixteenRoundsInvertAndDifferFromThirtyTwo) {
    const TeaKey key{1, 2, 3, 4};
    // The declarators initialise from left to right, so y32 and z32 copy the values just given to
    // y16 and z16, and both runs start from the same block.
    std::uint32_t y16 = 0xDEADBEEF, z16 = 0x01234567, y32 = y16, z32 = z16;
    tea_encipher_block(y16, z16, key, 16);
    tea_encipher_block(y32, z32, key, 32);
    EXPECT_NE(y16, y32);
    tea_decipher_block(y16, z16, key, 16);
    EXPECT_EQ(y16, 0xDEADBEEFu);
    EXPECT_EQ(z16, 0x01234567u);
}

TEST(Crypter, EncipheredSizeFollowsThePad) {
    const CCrypter crypter;
    // The sizes follow n + 10 rounded up to a multiple of 8: 6 gives 16 exactly, 7 gives 17 and so
    // 24, 15 gives 25 and so 32. The pairs 6/7 and 14/15 sit on either side of a step.
    struct Case {
        std::size_t n, size;
    } const cases[] = {{0, 16}, {3, 16}, {6, 16}, {7, 24}, {14, 24}, {15, 32}, {400, 416}};
    for (const auto& c : cases) {
        std::string message(c.n, 'x');
        EXPECT_EQ(CCrypter::enciphered_size(c.n), c.size) << c.n;
        std::string payload = crypter.encipher(message);
        ASSERT_EQ(payload.size(), c.size) << c.n;
        EXPECT_EQ(crypter.decipher(payload), message) << c.n;
    }
}

TEST(Crypter, RandomPaddingMakesEncipherementsDiffer) {
    const CCrypter crypter;
    const std::string message = "CALL SOTP/2.0 0\nCid: 7\nSign: 10\n";
    std::string a = crypter.encipher(message), b = crypter.encipher(message);
    EXPECT_NE(a, b);
    EXPECT_EQ(crypter.decipher(a), message);
    EXPECT_EQ(crypter.decipher(b), message);
}

TEST(Crypter, RejectsWrongLengthsAndBrokenTrailer) {
    const CCrypter crypter;
    // 15 and 17 are not multiples of the 8-byte block; the 8 below is one, but is shorter than the
    // 16 bytes that even an empty message takes.
    EXPECT_FALSE(crypter.decipher(std::string(15, 'a')));
    EXPECT_FALSE(crypter.decipher(std::string(17, 'a')));
    EXPECT_FALSE(crypter.decipher(std::string(8, 'a')));
    EXPECT_FALSE(crypter.decipher(""));

    // Flip one bit of the last block: the deciphered trailer is no longer zero.
    std::string payload = crypter.encipher("abc");
    // "abc" enciphers to 16 bytes, so index 15 is the last byte of the second and final block.
    payload[15] = static_cast<char>(payload[15] ^ 0x01);
    EXPECT_FALSE(crypter.decipher(payload));
}

TEST(Crypter, AnotherKeyDoesNotDecipher) {
    const CCrypter ours, theirs("0123456789abcdef");
    int deciphered = 0;
    // Random padding makes each payload different, so the loop gives the wrong key 50 separate
    // chances to pass the trailer check.
    for (int i = 0; i < 50; ++i) {
        if (theirs.decipher(ours.encipher("OPEN SOTP/2.0\nCid: 1\nApp: Logistics\n"))) ++deciphered;
    }
    EXPECT_EQ(deciphered, 0);
    EXPECT_THROW(CCrypter("short"), std::invalid_argument);
}

TEST(Crypter, KeepsNulAndHighBytes) {
    const CCrypter crypter;
    // The explicit length 5 keeps the bytes after the embedded NUL; without it the string would
    // end after "a".
    std::string message("a\0b\xFF\x80", 5);
    EXPECT_EQ(crypter.decipher(crypter.encipher(message)), message);
}

TEST(Md5, MatchesTheRfcTestSuite) {
    struct Case {
        const char* input;
        const char* digest;
    } const cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5_hex_upper(c.input), c.digest) << c.input;
}

TEST(Md5, IncrementalUpdatesAndResetAfterFinal) {
    const std::string text =
        "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    MD5_CTX context;
    // The 80 bytes go in as eleven pieces of 7 and a last one of 3. The tenth piece covers bytes
    // 63 to 69 and so crosses MD5's 64-byte block boundary.
    for (std::size_t at = 0; at < text.size(); at += 7) {
        context.md5_update(text.data() + at, std::min<std::size_t>(7, text.size() - at));
    }
    auto first = context.md5_final();
    context.md5_update(text.data(), text.size());
    EXPECT_EQ(context.md5_final(), first);  // the context started over after md5_final
    char hex[3];
    // The text is the 80-digit input of the suite above, whose digest begins with 57. The buffer
    // holds two hex digits and the terminating NUL.
    std::snprintf(hex, sizeof hex, "%02X", first[0]);
    EXPECT_STREQ(hex, "57");
}

}  // namespace
}  // namespace kemo
