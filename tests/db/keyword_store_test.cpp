/*
 * Checks the order and duplicate rules of the keyword stores. The histories and the feature
 * keywords list the newest word first, refuse an empty one and move a repeated one to the top
 * instead of keeping it twice. The highlight words are replaced as a whole and keep the order
 * given. Both histories use one class on different tables, so the same steps run on each.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/feature_keyword_store.h"
#include "db/highlight_keyword_store.h"
#include "db/keyword_history_store.h"
#include "store_test_support.h"

namespace kemo {
namespace {

using Words = std::vector<std::string>;

class KeywordHistoryStoreTest : public test::StoreTest {
  protected:
    struct History {
        const char* table;
        // Holds the factory function that binds a store to its table; `table` is used only for the
        // trace and the row count.
        std::function<KeywordHistoryStore(CppSQLite3DB&)> open;
    };
    const History histories_[2] = {
        {"keyword_tbl", &KeywordHistoryStore::typed_keywords},
        {"Searchkeyword_tbl", &KeywordHistoryStore::search_lists},
    };
};

TEST_F(KeywordHistoryStoreTest, EachHistoryKeepsAKeywordOnceNewestFirst) {
    for (const History& h : histories_) {
        SCOPED_TRACE(h.table);
        KeywordHistoryStore store = h.open(db_);
        EXPECT_EQ(store.newest(), std::nullopt);
        store.remember("钢材");
        // The bar has no special meaning to the store: the text stays one entry.
        store.remember("木材|水泥");
        store.remember("");  // not remembered
        store.remember("ABC");
        store.remember("abc");  // byte-exact: a different keyword
        // Moves 钢材 from the oldest place to the newest. Of the six calls the empty word and this
        // repeat add no row, so four remain.
        store.remember("钢材");
        EXPECT_EQ(store.newest_first(), (Words{"钢材", "abc", "ABC", "木材|水泥"}));
        EXPECT_EQ(store.oldest_first(), (Words{"木材|水泥", "ABC", "abc", "钢材"}));
        EXPECT_EQ(store.newest(), "钢材");
        EXPECT_EQ(count(h.table), 4);
    }
}

TEST_F(KeywordHistoryStoreTest, ClearingOneHistoryLeavesTheOther) {
    KeywordHistoryStore typed = KeywordHistoryStore::typed_keywords(db_);
    KeywordHistoryStore lists = KeywordHistoryStore::search_lists(db_);
    typed.remember("装货");
    lists.remember("装货|卸货");
    // Each history reads only its own table.
    EXPECT_EQ(typed.newest_first(), Words{"装货"});
    EXPECT_EQ(lists.newest_first(), Words{"装货|卸货"});
    typed.clear();
    EXPECT_TRUE(typed.newest_first().empty());
    EXPECT_EQ(lists.newest_first(), Words{"装货|卸货"});
    lists.clear();
    EXPECT_EQ(count("Searchkeyword_tbl"), 0);
}

class HighlightKeywordStoreTest : public test::StoreTest {
  protected:
    HighlightKeywordStore store_{db_};
};

TEST_F(HighlightKeywordStoreTest, TheEditorShowsTheStoredOrderReversed) {
    EXPECT_TRUE(store_.highlight_words().empty());
    store_.replace({"急", "钢材", "冷链"});
    EXPECT_EQ(store_.highlight_words(), (Words{"急", "钢材", "冷链"}));
    // The same rows read from the end.
    EXPECT_EQ(store_.editor_list(), (Words{"冷链", "钢材", "急"}));
    // Saving the editor's list unchanged stores it top to bottom: the order flips.
    store_.replace(store_.editor_list());
    EXPECT_EQ(store_.highlight_words(), (Words{"冷链", "钢材", "急"}));
    store_.replace({});
    EXPECT_EQ(count("Highkey_tbl"), 0);
}

class FeatureKeywordStoreTest : public test::StoreTest {
  protected:
    FeatureKeywordStore store_{db_};
};

TEST_F(FeatureKeywordStoreTest, MovingAndDeletingWorkOnRowIds) {
    EXPECT_TRUE(store_.add("甲"));
    EXPECT_TRUE(store_.add("乙"));
    EXPECT_TRUE(store_.add("丙"));
    // A snapshot for the rest of the test: its ids stay valid after an exchange, but its words do
    // not.
    const std::vector<FeatureKeyword> list = store_.newest_first();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(store_.words(), (Words{"丙", "乙", "甲"}));

    // Moving 乙 (second row) up: the top row's id now holds 乙.
    EXPECT_TRUE(store_.exchange(list[1].id, list[0].id));
    // exchange swaps the words and leaves the ids where they are, so the order by id does not
    // change.
    EXPECT_EQ(
        store_.newest_first(),
        (std::vector<FeatureKeyword>{{list[0].id, "乙"}, {list[1].id, "丙"}, {list[2].id, "甲"}}));
    // This id held 丙 in the snapshot but holds 乙 since the exchange, so 乙 is the word that goes.
    store_.remove(list[0].id);
    EXPECT_EQ(store_.words(), (Words{"丙", "甲"}));

    // One of the two ids was removed above; the call reports false and must leave the other row as
    // it was.
    EXPECT_FALSE(store_.exchange(list[0].id, list[2].id));
    EXPECT_EQ(store_.words(), (Words{"丙", "甲"}));
}

TEST_F(FeatureKeywordStoreTest, AddingAnExistingWordMovesItToTheTopWithANewId) {
    store_.add("甲");
    store_.add("乙");
    // 甲 was added first and is therefore the second row.
    const int old_id = store_.newest_first()[1].id;
    EXPECT_TRUE(store_.add("甲"));
    EXPECT_FALSE(store_.add(""));
    const std::vector<FeatureKeyword> list = store_.newest_first();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].keyword, "甲");
    // The id from before the repeat is no longer the one of 甲, so a caller must read the list
    // again after add.
    EXPECT_GT(list[0].id, old_id);
    EXPECT_EQ(list[1].keyword, "乙");
}

}  // namespace
}  // namespace kemo
