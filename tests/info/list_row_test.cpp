#include "info/list_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kemo {
namespace {

TEST(ListRow, KeyAndItems) {
    struct Case {
        std::string_view row;
        std::string_view key;
        std::vector<std::string> items;
    } const cases[] = {
        {"宁夏|银川$石嘴山$吴忠$固原$中卫$", "宁夏", {"银川", "石嘴山", "吴忠", "固原", "中卫"}},
        {"地方特色关键字|", "地方特色关键字", {}},
        {"a|b$c", "a", {"b"}},             // text after the last "$" is no item
        {"a|b$$c$", "a", {"b", "", "c"}},  // an empty piece is an empty item
        {"b$c$", "", {"b", "c"}},          // without "|" the row is read from its start
        {"a|b|c$", "a", {"b|c"}},          // only the first "|" separates the key
        {"呼和浩特 呼市|回民$", "呼和浩特 呼市", {"回民"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(row_key(c.row), c.key) << c.row;
        std::vector<std::string> items = {"before"};
        append_row_items(c.row, items);
        std::vector<std::string> expected = {"before"};
        expected.insert(expected.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(items, expected) << c.row;
        EXPECT_EQ(row_item_count(c.row), c.items.size()) << c.row;
    }
}

}  // namespace
}  // namespace kemo
