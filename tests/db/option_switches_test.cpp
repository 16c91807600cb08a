/*
 * Checks how OptionSwitches turns the text rows of Setting2_tbl into switches, and how its writers
 * change them. The tests put rows in place directly through the connection, then ask the readers,
 * or call a writer and look at the stored value and the row count. A missing row, an exact 'true'
 * or 'false' and any other text are separate cases, since the readers treat them differently.
 */
#include "db/option_switches.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "db/local_database.h"
#include "db_test_support.h"

namespace kemo {
namespace {

using namespace setting2;

// Opens a real database per test and empties Setting2_tbl, because a new file already contains
// default option rows that would hide how a missing row is read. store() then builds the wanted
// state, including texts that the boolean writers would not produce.
class OptionSwitchesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // closed connection.
        ASSERT_TRUE(
            open_local_database(db_, folder_ / "KemoConfig.db", DeploymentSettings{}).opened);
        // Start from no rows; each case stores what it needs.
        db_.exec_dml("delete from Setting2_tbl");
    }
    // Deletes before inserting, so a name never ends up with two rows. A null value stops after
    // the delete and leaves no row, which is not the same as storing an empty text.
    void store(std::string_view name, const std::optional<std::string>& value) {
        db_.exec_dml("delete from Setting2_tbl where setname = ?", {name});
        if (value) {
            db_.exec_dml("insert into Setting2_tbl(setname,setvalue) values (?,?)", {name, *value});
        }
    }
    test::TempFolder folder_;
    CppSQLite3DB db_;
};

TEST_F(OptionSwitchesTest, EachReaderAppliesItsDefaultAndTheExactMatchRule) {
    using Read = std::function<bool(const OptionSwitches&)>;
    // What each reader gives for the stored states: no row, 'true', 'false', 'TRUE', ''.
    const std::optional<std::string> states[] = {std::nullopt, "true", "false", "TRUE", ""};
    struct Case {
        std::string_view name;
        const char* reader;
        Read read;
        // Matches states by index. {1, 1, 0, 0, 0} means on without a row, but with a row on for
        // 'true' alone. {1, 1, 0, 1, 1} means on unless the text is exactly 'false', so 'TRUE' and
        // '' also count as on.
        std::array<bool, 5> expected;
    };
    // ShowSearchPanel and SaveSearchPanel both appear with two readers. search_panel_shown and
    // search_panel_closed are not opposites: without a row both are false, so neither can be
    // replaced by negating the other.
    const Case cases[] = {
        {kShowSend1, "show_send(1)", [](auto& o) { return o.show_send(1); }, {1, 1, 0, 0, 0}},
        {kShowSend2, "show_send(2)", [](auto& o) { return o.show_send(2); }, {1, 1, 0, 0, 0}},
        {kShowSend3, "show_send(3)", [](auto& o) { return o.show_send(3); }, {1, 1, 0, 0, 0}},
        {kShowSearch1, "show_search(1)", [](auto& o) { return o.show_search(1); }, {1, 1, 0, 0, 0}},
        {kShowSearch2, "show_search(2)", [](auto& o) { return o.show_search(2); }, {1, 1, 0, 0, 0}},
        {kShowSearch3, "show_search(3)", [](auto& o) { return o.show_search(3); }, {1, 1, 0, 0, 0}},
        {kShowSendPrompt,
         "show_send_prompt",
         [](auto& o) { return o.show_send_prompt(); },
         {1, 1, 0, 0, 0}},
        {kSaveSearch1Key,
         "save_search1_key",
         [](auto& o) { return o.save_search1_key(); },
         {1, 1, 0, 0, 0}},
        {kSendAutoClose,
         "send_auto_close",
         [](auto& o) { return o.send_auto_close(); },
         {0, 1, 0, 0, 0}},
        {kShowSearchPanel,
         "search_panel_shown",
         [](auto& o) { return o.search_panel_shown(); },
         {0, 1, 0, 0, 0}},
        {kShowSearchPanel,
         "search_panel_closed",
         [](auto& o) { return o.search_panel_closed(); },
         {0, 0, 1, 0, 0}},
        // The main window restores the panel unless the option is exactly 'false'.
        {kSaveSearchPanel,
         "remember_search_panel",
         [](auto& o) { return o.remember_search_panel(); },
         {1, 1, 0, 1, 1}},
        // The settings window ticks its box only for 'true'.
        {kSaveSearchPanel,
         "save_search_panel_ticked",
         [](auto& o) { return o.save_search_panel_ticked(); },
         {0, 1, 0, 0, 0}},
        // Desktop alerts of search matches: on unless switched off.
        {kSearchAlert, "search_alert", [](auto& o) { return o.search_alert(); }, {1, 1, 0, 1, 1}},
    };
    // One object serves all cases while store() changes the table behind its back, so the readers
    // must look at the database on each call. A cached value would fail here.
    OptionSwitches options(db_);
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < std::size(states); ++i) {
            store(c.name, states[i]);
            EXPECT_EQ(c.read(options), c.expected[i])
                << c.reader << " with " << states[i].value_or("no row");
        }
        // Leaves the table empty for the next case, which may use another option name.
        store(c.name, std::nullopt);
    }
    // The numbered switches run from 1 to 3. The values just outside at either end, 0 and 4, must
    // throw and not be read as a missing row.
    EXPECT_THROW(options.show_send(0), std::out_of_range);
    EXPECT_THROW(options.show_search(4), std::out_of_range);
}

TEST_F(OptionSwitchesTest, SetUpdatesOnlyExistingRowsAndInsertAddsOnce) {
    OptionSwitches options(db_);
    // Without a row, set changes nothing: the option stays absent and show_send(2) still answers
    // with its default. Storing an option that may be missing takes insert_if_missing or
    // set_adding_row.
    options.set(kShowSend2, false);
    EXPECT_FALSE(options.value(kShowSend2).has_value());
    EXPECT_TRUE(options.show_send(2));

    options.insert_if_missing(kSendAutoClose);
    options.insert_if_missing(kSendAutoClose);
    EXPECT_EQ(
        db_.exec_scalar("select count(*) from Setting2_tbl where setname = ?", {kSendAutoClose}),
        1);
    // send_auto_close is on for an exact 'true' alone, so this shows that the inserted row starts
    // switched on.
    EXPECT_TRUE(options.send_auto_close());
    options.set(kSendAutoClose, false);
    EXPECT_EQ(options.value(kSendAutoClose), "false");
    EXPECT_FALSE(options.send_auto_close());
    // Only the named row changes.
    store(kShowSend1, "true");
    options.set(kShowSend1, false);
    EXPECT_EQ(options.value(kSendAutoClose), "false");
    EXPECT_EQ(options.value(kShowSend1), "false");
}

TEST_F(OptionSwitchesTest, SetAddingRowStoresEvenWithoutARow) {
    OptionSwitches options(db_);
    // The first round has no row to update and must add one. The next two find a row and must
    // change it in place, once in each direction.
    for (const bool on : {false, true, false}) {
        options.set_adding_row(kSaveSearch1Key, on);
        EXPECT_EQ(options.value(kSaveSearch1Key), on ? "true" : "false");
        EXPECT_EQ(db_.exec_scalar("select count(*) from Setting2_tbl where setname = ?",
                                  {kSaveSearch1Key}),
                  1);
    }
    // Without a row this switch reads as on, so false can only come from the stored row.
    EXPECT_FALSE(options.save_search1_key());
    // The other switches are untouched.
    EXPECT_FALSE(options.value(kSendAutoClose).has_value());
}

TEST_F(OptionSwitchesTest, CustomerSearchIsReplacedNotAdded) {
    OptionSwitches options(db_);
    // No row reads as empty text here, the same as a stored empty text.
    EXPECT_EQ(options.customer_search(), "");
    options.set_customer_search("扬州,南京");
    // The apostrophe checks that the text reaches the table as a value and does not end an SQL
    // string early.
    options.set_customer_search("高邮,宝应,O'Hare");
    EXPECT_EQ(options.customer_search(), "高邮,宝应,O'Hare");
    EXPECT_EQ(db_.exec_scalar("select count(*) from Setting2_tbl where setname = 'CustomerSearch'"),
              1);
    options.set_customer_search("");
    EXPECT_EQ(options.customer_search(), "");
    // Storing an empty text keeps the row. customer_search cannot tell that from a missing row,
    // but value can.
    EXPECT_TRUE(options.value(kCustomerSearch).has_value());
}

}  // namespace
}  // namespace kemo
