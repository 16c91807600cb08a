#include "info/text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "info/city_data.h"

namespace kemo {
namespace {

TEST(FindText, EdgeCases) {
    struct Case {
        std::string_view text;
        std::string_view needle;
    } const cases[] = {
        {"", ""},        {"abc", ""},   {"", "a"},         {"ab", "abc"},  {"abc", "abc"},
        {"abcabc", "c"}, {"aab", "ab"}, {"xxabxab", "ab"}, {"abab", "ba"}, {"大兴安岭大兴", "大兴"},
        {"台湾", "湾"},  {"a$b", "$b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_text(c.text, c.needle), c.text.find(c.needle))
            << "'" << c.text << "' / '" << c.needle << "'";
    }
}

// Every piece of the area-code table up to 12 bytes long, from every position, is found
// where std::string_view::find finds it, and so are the pieces with their last byte changed.
TEST(FindText, AgreesWithStringViewFindOnTheAreaCodeTable) {
    const std::string_view table = city_data::kAreaCodes;
    for (std::size_t pos = 0; pos < table.size(); ++pos) {
        for (std::size_t len = 1; len <= 12 && pos + len <= table.size(); ++len) {
            const std::string_view piece = table.substr(pos, len);
            ASSERT_EQ(find_text(table, piece), table.find(piece)) << pos << "+" << len;
            std::string changed(piece);
            changed.back() = static_cast<char>(changed.back() ^ 0x01);
            ASSERT_EQ(find_text(table, changed), table.find(changed)) << pos << "+" << len;
        }
    }
}

}  // namespace
}  // namespace kemo
