/*
 * Holds two text helpers to tables of results: split_keywords, which cuts at a separator and drops
 * empty pieces, and ellipsize, which limits a text by its GBK bytes.
 */
#include <gtest/gtest.h>

#include "text/ellipsize.h"
#include "text/split_keywords.h"

namespace kemo {
namespace {

struct SplitCase {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
};

TEST(SplitKeywords, CutsAsDocumented) {
    const SplitCase cases[] = {
        {"", ",", {}},
        {"   ", ",", {}},
        {"a,b,c", ",", {"a", "b", "c"}},
        {"  a , b ", ",", {"a ", "b"}},  // a blank before the separator stays
        {",,a,,", ",", {"a"}},
        {"上海|北京|", "|", {"上海", "北京"}},
        {"a||b", "||", {"a", "b"}},
        {"no separator", ",", {"no separator"}},
        {" x ", "", {"x"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split_keywords(c.text, c.separator), c.pieces)
            << "text '" << c.text << "' separator '" << c.separator << "'";
    }
}

TEST(Ellipsize, CutsAtWholeCharactersByGbkBytes) {
    // A Chinese character counts two bytes. In the row that starts with "a", nine characters after
    // it make 19 bytes and the tenth would make 21, so the cut comes before it. The three dots are
    // not counted in the limit.
    struct Case {
        const char* text;
        std::size_t bytes;
        const char* expected;
    } const cases[] = {
        {"short", 20, "short"},
        {"12345678901234567890", 20, "12345678901234567890"},  // exactly 20 bytes stays
        {"123456789012345678901", 20, "12345678901234567890..."},
        {"一二三四五六七八九十", 20, "一二三四五六七八九十"},
        {"一二三四五六七八九十一", 20, "一二三四五六七八九十..."},
        {"a一二三四五六七八九十", 20, "a一二三四五六七八九..."},  // never half a character
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ellipsize(c.text, c.bytes), c.expected) << c.text << " / " << c.bytes;
    }
}

}  // namespace
}  // namespace kemo
