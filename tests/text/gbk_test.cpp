#include "text/gbk.h"

#include <gtest/gtest.h>

namespace kemo {
namespace {

TEST(Gbk, RoundTripsAsciiAndChinese) {
    const std::string text = "杭州->上海 货源 10吨 Tel:13800000000";
    Conversion gbk = utf8_to_gbk(text);
    ASSERT_TRUE(gbk.ok());
    // 7 Chinese characters at two bytes each, the rest ASCII.
    EXPECT_EQ(gbk.text.size(), text.size() - 7 * 3 + 7 * 2);
    Conversion back = gbk_to_utf8(gbk.text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.text, text);
}

TEST(Gbk, EncodesKnownBytes) {
    // 货 is B B F5 in GBK, 中 is D6 D0.
    EXPECT_EQ(utf8_to_gbk("货").text, "\xBB\xF5");
    EXPECT_EQ(utf8_to_gbk("中").text, "\xD6\xD0");
    EXPECT_EQ(gbk_to_utf8("\xD6\xD0").text, "中");
}

TEST(Gbk, ReportsCharactersGbkLacks) {
    // An emoji has no GBK form: it becomes '?' and is counted, the rest survives.
    Conversion gbk = utf8_to_gbk("A😀中");
    EXPECT_EQ(gbk.failures, 1u);
    EXPECT_EQ(gbk.text, "A?\xD6\xD0");
}

TEST(Gbk, ReportsInvalidUtf8) {
    Conversion gbk =
        utf8_to_gbk(std::string("a\xFF"
                                "b\xE4\xB8",
                                5));
    EXPECT_EQ(gbk.failures, 2u);
    EXPECT_EQ(gbk.text, "a?b?");
}

TEST(Gbk, DecodesAsGb18030AndReportsBadBytes) {
    // A four-byte GB18030 sequence (U+00A5 is 81 30 84 36) decodes although GBK lacks it.
    EXPECT_EQ(gbk_to_utf8("\x81\x30\x84\x36").text, "¥");
    Conversion bad = gbk_to_utf8(std::string("x\xD6", 2));  // truncated double-byte
    EXPECT_EQ(bad.failures, 1u);
    EXPECT_EQ(bad.text, "x\xEF\xBF\xBD");
}

TEST(Gbk, DecodesTextsThatGrowTheMost) {
    // Lone bytes that are no GBK lead become three-byte U+FFFD: the largest growth,
    // short (the thread's scratch area) and long (an area of its own), and a short
    // text after a long one (no leftovers of the earlier text).
    const std::string fffd = "\xEF\xBF\xBD";
    for (std::size_t count : {1u, 7u, 21845u, 21846u, 100000u, 3u}) {
        SCOPED_TRACE(count);
        std::string bad(count, '\xFF');
        Conversion result = gbk_to_utf8(bad + "\xD6\xD0z");
        EXPECT_EQ(result.failures, count);
        std::string expected;
        for (std::size_t i = 0; i < count; ++i) expected += fffd;
        EXPECT_EQ(result.text, expected + "中z");
        EXPECT_LT(result.text.capacity(), result.text.size() + 16)
            << "kept values carry no spare room";
    }
}

TEST(Gbk, WidthCountsGbkBytes) {
    EXPECT_EQ(gbk_width(""), 0u);
    EXPECT_EQ(gbk_width("abc"), 3u);
    EXPECT_EQ(gbk_width("货源abc"), 7u);
    EXPECT_EQ(gbk_width("😀"), 1u);
    EXPECT_EQ(gbk_char_width(U'a'), 1u);
    EXPECT_EQ(gbk_char_width(U'车'), 2u);
    EXPECT_EQ(gbk_char_width(U'😀'), 1u);
}

TEST(Gbk, DecodeUtf8CharRejectsOverlongAndSurrogates) {
    char32_t cp;
    EXPECT_EQ(decode_utf8_char("\xC0\x80", 0, cp), 1u);  // overlong NUL
    EXPECT_EQ(cp, 0xFFFDu);
    EXPECT_EQ(decode_utf8_char("\xED\xA0\x80", 0, cp), 1u);  // surrogate
    EXPECT_EQ(cp, 0xFFFDu);
    EXPECT_EQ(decode_utf8_char("\xE8\xBD", 0, cp), 2u);  // truncated: one character
    EXPECT_EQ(decode_utf8_char("车", 0, cp), 3u);
    EXPECT_EQ(cp, U'车');
}

}  // namespace
}  // namespace kemo
