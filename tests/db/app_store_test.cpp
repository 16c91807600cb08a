/*
 * Checks how AppStore keeps the application list and the history of opened tabs in step.
 * remember_tab gives a tab the appid of the application with the same title, so the tests store
 * the list before they open tabs. replace_apps swaps the whole list and then carries it into the
 * history: a row follows its appid to the new title and address, and a row whose appid is not
 * listed goes.
 */
#include "db/app_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store_test_support.h"

namespace kemo {
namespace {

class AppStoreTest : public test::StoreTest {
  protected:
    std::vector<std::string> tab_titles() {
        std::vector<std::string> titles;
        for (const OpenedTab& t : store_.recent_tabs()) titles.push_back(t.text);
        return titles;
    }
    AppStore store_{db_};
};

// The appids run 7, 3, 9, so a store that returned the list sorted by appid would not equal kApps.
const std::vector<AppLink> kApps = {
    {7, "网上车库", "http://apps/garage?u=KEMO_USERNAME"},
    {3, "三证查询", "http://apps/cert?s=KEMO_SESSIONID"},
    {9, "专线查询", "http://apps/line"},
};

TEST_F(AppStoreTest, TheListIsReplacedWholeAndKeepsItsOrder) {
    EXPECT_TRUE(store_.apps().empty());
    store_.replace_apps(kApps);
    EXPECT_EQ(store_.apps(), kApps);
    EXPECT_EQ(store_.find_app("三证查询"), kApps[1]);
    // Only the whole title matches; a leading part of one finds nothing.
    EXPECT_FALSE(store_.find_app("三证").has_value());
    store_.replace_apps({kApps[2]});
    EXPECT_EQ(store_.apps(), std::vector<AppLink>{kApps[2]});
    store_.replace_apps({});
    EXPECT_TRUE(store_.apps().empty());
}

TEST_F(AppStoreTest, OpeningATabRemembersItOnceWithItsAppid) {
    store_.replace_apps(kApps);
    EXPECT_TRUE(store_.remember_tab("网上车库", "http://apps/garage?u=KEMO_USERNAME"));
    EXPECT_TRUE(store_.remember_tab("物流地图", "http://partner/map?nav=5"));
    // The older of the two tabs is at index 1, so this is the first id of 网上车库.
    const int first_id = store_.recent_tabs()[1].id;
    EXPECT_TRUE(store_.remember_tab("网上车库", "http://apps/garage2"));
    EXPECT_FALSE(store_.remember_tab("", "http://x"));
    EXPECT_FALSE(store_.remember_tab("空地址", ""));

    const std::vector<OpenedTab> tabs = store_.recent_tabs();
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].text, "网上车库");
    EXPECT_EQ(tabs[0].appid, 7);
    EXPECT_EQ(tabs[0].url, "http://apps/garage2");
    // Reopening a title gives it a new, higher id and the latest address. The id it had before
    // finds nothing afterwards, so ids must not be kept across remember_tab.
    EXPECT_GT(tabs[0].id, first_id);
    EXPECT_EQ(tabs[1].appid, 0);  // not in the application list
    EXPECT_EQ(store_.find_tab(tabs[1].id), tabs[1]);
    EXPECT_FALSE(store_.find_tab(first_id).has_value());
}

TEST_F(AppStoreTest, TheMenuOffersTheNewestTenTabs) {
    for (int i = 1; i <= 12; ++i) store_.remember_tab("应用" + std::to_string(i), "http://a");
    std::vector<std::string> expected;
    // Titles 12 down to 3, which makes ten.
    for (int i = 12; i > 2; --i) expected.push_back("应用" + std::to_string(i));
    EXPECT_EQ(tab_titles(), expected);
    // The limit of ten applies to reading only; the table still holds all twelve rows.
    EXPECT_EQ(count("TabHistory_tbl"), 12);
    store_.clear_tab_history();
    EXPECT_TRUE(store_.recent_tabs().empty());
}

TEST_F(AppStoreTest, ANewListRenamesHistoryRowsByAppidAndDropsUnlistedOnes) {
    store_.replace_apps(kApps);
    store_.remember_tab("网上车库", "http://apps/garage?u=KEMO_USERNAME");
    store_.remember_tab("专线查询", "http://apps/line");
    store_.remember_tab("物流地图", "http://partner/map");  // appid 0
    store_.remember_tab("三证查询", "http://apps/cert?s=KEMO_SESSIONID");

    // Appid 7 comes back under a new title, so its history row can only be found by appid. 专线查询
    // goes because 9 is no longer listed, and 物流地图 because its 0 never was.
    store_.replace_apps({{7, "我的车库", "http://apps/garage3"}, {3, "三证查询", "http://c2"}});
    // The order is that of opening, not of the new list: 三证查询 was opened last and comes first.
    EXPECT_EQ(tab_titles(), (std::vector<std::string>{"三证查询", "我的车库"}));
    const std::vector<OpenedTab> tabs = store_.recent_tabs();
    EXPECT_EQ(tabs[0].url, "http://c2");
    EXPECT_EQ(tabs[1].url, "http://apps/garage3");
    EXPECT_EQ(tabs[1].appid, 7);
}

}  // namespace
}  // namespace kemo
