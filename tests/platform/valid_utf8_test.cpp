/*
 * Runs is_valid_utf8 over a table of byte strings, from empty and ordinary text to stray,
 * truncated, overlong and out-of-range sequences, and names a failing row by its label.
 */
#include "platform/valid_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kemo {
namespace {

struct Utf8Case {
    const char* label;
    std::string text;
    bool valid;
};

TEST(ValidUtf8, AcceptsWellFormedAndRejectsBrokenSequences) {
    // Some literals are split after a hex escape because \x takes in all hex digits that follow:
    // "\x80b" would be read as one escape.
    const Utf8Case cases[] = {
        {"empty", "", true},
        {"ascii", "passphrase=518204736", true},
        {"chinese", "数据文件打开失败！", true},
        {"four-byte", "\xF0\x9F\x98\x80", true},
        {"encoded U+FFFD",
         "a\xEF\xBF\xBD"
         "b",
         true},
        {"stray continuation",
         "a\x80"
         "b",
         false},
        {"truncated at end", "\xE4\xB8", false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"broken four-byte of length three",
         "\xF0\x90\x80"
         "A",
         false},
        {"latin-1 byte", "caf\xE9", false},
        {"GBK bytes", "\xD6\xD0\xCE\xC4", false},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.label;
    }
}

}  // namespace
}  // namespace kemo
