#include "text/search_keywords.h"

#include <gtest/gtest.h>

namespace kemo {
namespace {

struct NormaliseCase {
    const char* text;
    KeywordJoin join;
    const char* expected;
};

TEST(NormaliseKeywords, EverySeparatorBecomesTheJoin) {
    const NormaliseCase cases[] = {
        {"钢材;木材；煤炭,水泥，沙子 石子", KeywordJoin::Bars, "钢材|木材|煤炭|水泥|沙子|石子"},
        {"钢材;木材；煤炭,水泥，沙子 石子", KeywordJoin::Pluses, "钢材+木材+煤炭+水泥+沙子+石子"},
        {"上海；南京 苏州,无锡，常州;杭州", KeywordJoin::Commas, "上海,南京,苏州,无锡,常州,杭州"},
        // Runs are kept: the server ignores the empty pieces.
        {"a ;b", KeywordJoin::Bars, "a||b"},
        {"  ", KeywordJoin::Pluses, "++"},
        {"", KeywordJoin::Bars, ""},
        // Other characters, also other full-width marks, stay.
        {"a|b+c、d", KeywordJoin::Bars, "a|b+c、d"},
        // A full-width separator is one character, not two bytes to replace separately.
        {"钢；", KeywordJoin::Bars, "钢|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalise_keywords(c.text, c.join), c.expected) << c.text;
    }
}

TEST(SearchTexts, ConditionAndMenuItems) {
    EXPECT_EQ(search_condition_text("杭州", "钢材,木材", "现货;急"),
              "在[杭州]中搜索[钢材|木材]+[现货+急]");
    EXPECT_EQ(search_condition_text("", "", ""), "在[]中搜索[]+[]");
    EXPECT_EQ(saved_search_item_text(2, "杭州", "钢材,木材", "现货;急"),
              "2.在[杭州]中搜索[钢材|木材]+[现货+急]");
    // 11 Chinese characters are 22 GBK bytes: cut to ten and "...".
    EXPECT_EQ(saved_search_item_text(1, "北京,天津,上海,重庆,成都", "一二三四五六七八九十十", ""),
              "1.在[北京,天津,上海,重庆,...]中搜索[一二三四五六七八九十...]+[]");
    EXPECT_EQ(history_item_text("广州", "钢材|木材", ""), "[广州] 钢材|木材");
    EXPECT_EQ(history_item_text("", "钢材", "急"), "[] 钢材,急");
    EXPECT_EQ(history_item_text("abcdefghijklmnopqrstuvwxyz", "k", "x"),
              "[abcdefghijklmnopqrst...] k,x");
}

}  // namespace
}  // namespace kemo
