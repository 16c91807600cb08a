/*
 * Checks the three stores that keep searches: the history, the one followed search and the saved
 * list. In the history and the saved list, storing an equal search again removes the old row and
 * adds a new one, so its id changes and it becomes the newest. The tests therefore compare the
 * values, and look at ids separately where callers rely on them. The followed search holds a
 * single entry that is replaced.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/followed_search_store.h"
#include "db/saved_search_store.h"
#include "db/search_history_store.h"
#include "store_test_support.h"

namespace kemo {
namespace {

// The fields are type, city, key1 and key2. kHangzhou and kHangzhouCargo differ in the type alone,
// to show that it takes part in the comparison.
const SearchValues kGuangzhou{0, "广州", "钢材|木材", ""};
const SearchValues kHangzhou{0, "杭州", "钢材|木材", "现货+急"};
const SearchValues kHangzhouCargo{1, "杭州", "钢材|木材", "现货+急"};
const SearchValues kNothing{0, "", "", ""};

// Drops the ids, which change whenever a search is stored again, so that lists can be compared by
// content and order.
std::vector<SearchValues> values_of(const std::vector<StoredSearch>& entries) {
    std::vector<SearchValues> values;
    for (const StoredSearch& e : entries) values.push_back(e.values);
    return values;
}

class SearchHistoryStoreTest : public test::StoreTest {
  protected:
    // db_ belongs to the base class and is therefore constructed before the store that refers to
    // it.
    SearchHistoryStore history_{db_};
};

TEST_F(SearchHistoryStoreTest, RecordingMovesASearchToTheNewestPlace) {
    using Step = std::function<void(SearchHistoryStore&)>;
    // The steps run later, inside the loop, so the values are captured by copy.
    const auto record = [](SearchValues v) { return Step([v](auto& h) { h.record(v); }); };
    const auto from_form = [](SearchValues v) {
        return Step([v](auto& h) { h.record_from_form(v); });
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<SearchValues> newest_first;
    };
    // For example, from_form stores kNothing, and a later record(kNothing) removes that row but
    // does not add a new one, which leaves kHangzhou alone.
    const Case cases[] = {
        {"distinct searches", {record(kGuangzhou), record(kHangzhou)}, {kHangzhou, kGuangzhou}},
        {"a repeated search moves up and is kept once",
         {record(kGuangzhou), record(kHangzhou), record(kGuangzhou)},
         {kGuangzhou, kHangzhou}},
        {"the type makes a search distinct",
         {record(kHangzhou), record(kHangzhouCargo)},
         {kHangzhouCargo, kHangzhou}},
        {"a form search de-duplicates like any other",
         {from_form(kGuangzhou), record(kHangzhou), from_form(kGuangzhou)},
         {kGuangzhou, kHangzhou}},
        {"a stored search with nothing in it is not kept", {record(kNothing)}, {}},
        {"... and its earlier copy is removed",
         {from_form(kNothing), record(kHangzhou), record(kNothing)},
         {kHangzhou}},
        {"a form keeps even a search with nothing in it",
         {record(kHangzhou), from_form(kNothing)},
         {kNothing, kHangzhou}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so rows left from the previous case would otherwise appear in
        // the list.
        db_.exec_dml("delete from History_tbl");
        for (const Step& step : c.steps) step(history_);
        EXPECT_EQ(values_of(history_.all_entries()), c.newest_first);
    }
}

TEST_F(SearchHistoryStoreTest, RerunningAnEntryMakesItNewestUnlessItIsEmpty) {
    history_.record_from_form(kNothing);
    history_.record(kGuangzhou);
    history_.record(kHangzhou);
    // Newest first, this holds kHangzhou, kGuangzhou and kNothing. The copies keep their old ids,
    // which the checks below use after the rows have moved.
    const std::vector<StoredSearch> before = history_.all_entries();
    ASSERT_EQ(before.size(), 3u);

    history_.rerun_entry(before[1]);  // 广州
    std::vector<StoredSearch> after = history_.all_entries();
    EXPECT_EQ(values_of(after), (std::vector<SearchValues>{kGuangzhou, kHangzhou, kNothing}));
    // The entry is stored as a new row with a higher id than the former newest, and its old id no
    // longer finds anything. A menu that still holds old ids must be able to cope with that.
    EXPECT_GT(after[0].id, before[0].id);
    EXPECT_FALSE(history_.find(before[1].id).has_value());

    // An entry with no city and no keywords is deleted when run and not stored again.
    history_.rerun_entry(before[2]);
    EXPECT_EQ(values_of(history_.all_entries()),
              (std::vector<SearchValues>{kGuangzhou, kHangzhou}));
}

TEST_F(SearchHistoryStoreTest, MenusShowTheNewestTenTheManagerShowsAll) {
    for (int i = 1; i <= 12; ++i) history_.record({0, "城市" + std::to_string(i), "k", ""});
    const std::vector<StoredSearch> menu = history_.menu_entries();
    ASSERT_EQ(menu.size(), SearchHistoryStore::kMenuEntries);
    // Twelve searches are recorded, so the menu runs from 城市12 at index 0 down to 城市3 at index 9.
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].values.city, "城市" + std::to_string(12 - i));
    }
    EXPECT_EQ(history_.all_entries().size(), 12u);
    ASSERT_TRUE(history_.newest().has_value());
    EXPECT_EQ(history_.newest()->values.city, "城市12");
    EXPECT_EQ(history_.find(menu[3].id), menu[3]);

    // Removing the newest entry makes the next one newest. The menu vector is a copy and still
    // holds the removed id.
    history_.remove(menu[0].id);
    EXPECT_EQ(history_.newest()->values.city, "城市11");
    EXPECT_FALSE(history_.find(menu[0].id).has_value());
    EXPECT_EQ(history_.all_entries().size(), 11u);
}

TEST_F(SearchHistoryStoreTest, RecentValuesAreDistinctNonEmptyAndNewestFirst) {
    EXPECT_TRUE(history_.recent_values().cities.empty());
    history_.record({0, "南京", "钢材", ""});
    history_.record({0, "", "木材", "急"});
    history_.record({0, "南京", "钢材", "急"});
    history_.record({0, "上海", "钢材", ""});
    // The empty city and empty second keywords are left out. 钢材 comes before 木材 because its latest
    // use, with 上海, is newer, although both were also used earlier.
    const RecentSearchValues recent = history_.recent_values();
    EXPECT_EQ(recent.cities, (std::vector<std::string>{"上海", "南京"}));
    EXPECT_EQ(recent.key1s, (std::vector<std::string>{"钢材", "木材"}));
    EXPECT_EQ(recent.key2s, (std::vector<std::string>{"急"}));
}

TEST_F(SearchHistoryStoreTest, EmptyColumnsReadAsZeroAndEmptyText) {
    // The other columns are not given and stay NULL, which must read as type 0 and empty texts.
    db_.exec_dml("insert into History_tbl (city) values ('苏州')");
    ASSERT_TRUE(history_.newest().has_value());
    EXPECT_EQ(history_.newest()->values, (SearchValues{0, "苏州", "", ""}));
}

TEST_F(SearchHistoryStoreTest, RunningTheFollowedSearchTwiceLeavesOneHistoryEntry) {
    FollowedSearchStore followed(db_);
    followed.follow(kHangzhou);
    // The second run finds an equal entry and moves it, so two runs leave one row.
    for (int run = 0; run < 2; ++run) history_.record(followed.followed().value());
    history_.record(kGuangzhou);
    history_.record(followed.followed().value());
    EXPECT_EQ(values_of(history_.all_entries()),
              (std::vector<SearchValues>{kHangzhou, kGuangzhou}));
}

using FollowedSearchStoreTest = test::StoreTest;

TEST_F(FollowedSearchStoreTest, TheFollowedSearchIsReplacedNeverAdded) {
    FollowedSearchStore followed(db_);
    EXPECT_FALSE(followed.followed().has_value());
    followed.follow(kGuangzhou);
    followed.follow(kHangzhouCargo);
    EXPECT_EQ(followed.followed(), kHangzhouCargo);
    EXPECT_EQ(count("MySearch_tbl"), 1);
    // A file that somehow holds several rows follows the first.
    db_.exec_dml("insert into MySearch_tbl (type,city,key1,key2) values (2,'x','y','z')");
    // The extra row was added behind the store's back. It is newer, but the earlier row still
    // wins.
    EXPECT_EQ(followed.followed(), kHangzhouCargo);
}

class SavedSearchStoreTest : public test::StoreTest {
  protected:
    SavedSearchStore saved_{db_};
};

TEST_F(SavedSearchStoreTest, SavingListsNewestFirstAndMovesAnEqualSearchUp) {
    saved_.save(kGuangzhou);
    saved_.save(kHangzhou);
    saved_.save(kHangzhouCargo);
    // Index 2 is the oldest entry, kGuangzhou. Its id is kept to show that saving it again gives
    // it a new row.
    const int old_id = saved_.newest_first()[2].id;
    saved_.save(kGuangzhou);
    const std::vector<StoredSearch> list = saved_.newest_first();
    EXPECT_EQ(values_of(list), (std::vector<SearchValues>{kGuangzhou, kHangzhouCargo, kHangzhou}));
    EXPECT_GT(list[0].id, old_id);
    EXPECT_EQ(saved_.count(), 3u);
    EXPECT_EQ(saved_.find(list[1].id), list[1]);
    EXPECT_FALSE(saved_.find(old_id).has_value());
}

TEST_F(SavedSearchStoreTest, FullAtFiveButSaveItselfDoesNotRefuse) {
    for (int i = 0; i < 5; ++i) {
        // Checked before each save, at counts 0 to 4, so the list becomes full exactly at five.
        EXPECT_FALSE(saved_.full()) << i;
        saved_.save({0, "城市" + std::to_string(i), "", ""});
    }
    EXPECT_TRUE(saved_.full());
    // full() only informs. A caller that wants to hold the limit must ask before saving, since
    // save goes on to a sixth entry.
    saved_.save(kGuangzhou);
    EXPECT_EQ(saved_.count(), 6u);
    // Two removals take the count from six to four. After one, the list would still be full at
    // five.
    saved_.remove(saved_.newest_first()[0].id);
    saved_.remove(saved_.newest_first()[0].id);
    EXPECT_FALSE(saved_.full());
}

TEST_F(SavedSearchStoreTest, ExchangingMovesTheSearchesAndKeepsTheIds) {
    saved_.save(kGuangzhou);
    saved_.save(kHangzhou);
    saved_.save(kHangzhouCargo);
    std::vector<StoredSearch> list = saved_.newest_first();  // cargo, 杭州, 广州
    // Moving the second row up: it takes the first row's id.
    EXPECT_TRUE(saved_.exchange(list[1].id, list[0].id));
    std::vector<StoredSearch> moved = saved_.newest_first();
    EXPECT_EQ(values_of(moved), (std::vector<SearchValues>{kHangzhou, kHangzhouCargo, kGuangzhou}));
    // The list is ordered by id, so exchanging the contents of two rows moves the searches while
    // the ids stay in their places. A selection remembered by id thus stays on the same line and
    // now points at another search.
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(moved[i].id, list[i].id);
    // Deleting the selected row (now the top one) deletes the search shown there.
    saved_.remove(list[0].id);
    EXPECT_EQ(values_of(saved_.newest_first()),
              (std::vector<SearchValues>{kHangzhouCargo, kGuangzhou}));

    // A row deleted meanwhile: nothing changes.
    const std::vector<std::string> before = rows("CustomSearch_tbl");
    // list[0].id was just deleted. It is tried as the second and then as the first argument, and
    // the rows must be untouched either way, so no half of an exchange is left behind.
    EXPECT_FALSE(saved_.exchange(list[1].id, list[0].id));
    EXPECT_FALSE(saved_.exchange(list[0].id, list[2].id));
    EXPECT_EQ(rows("CustomSearch_tbl"), before);
}

}  // namespace
}  // namespace kemo
