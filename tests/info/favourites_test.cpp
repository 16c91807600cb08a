/*
 * Stores notices as favourites in a fresh local database and reads them back. add_favourite takes
 * the phone apart from the record and reports whether a row was added, load_favourites returns the
 * rows in table order, and delete_favourite works on the local id that loading gives, not on the
 * notice's own id.
 */
#include "info/favourites.h"

#include <gtest/gtest.h>

#include "db/local_database.h"
#include "db_test_support.h"

namespace kemo {
namespace {

class FavouritesTest : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // database that failed to open.
        ASSERT_TRUE(
            open_local_database(db_, folder_ / "KemoConfig.db", DeploymentSettings{}).opened);
    }
    // Builds a notice whose user and global ids follow from id: 7 gives 307 and 9007. Fields such
    // as LineNum, Ico, Loc and Ext are filled to show that they do not come back.
    static InformationRecord notice(std::int32_t id, std::string message) {
        InformationRecord r;
        r.ID = id;
        r.LineNum = 4;
        r.TypeID = 2;
        r.UserID = 300 + id;
        r.CityID = 571;
        r.GlobalID = 9000 + id;
        r.FromCity = "杭州";
        r.ToCity = "上海,南京";
        r.Message = std::move(message);
        r.Phone = "ignored";
        r.State = "正常";
        r.SendTime = "2026-12-12 10:00";
        r.Ico = R"([{"ico":1}])";
        r.Loc = "1,2";
        r.Ext = R"({"CreateCity":"杭州"})";
        return r;
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const InformationRecord& r : load_favourites(db_)) out.push_back(r.Message);
        return out;
    }

    // Declared before db_ so that it is destroyed after it, and the folder outlasts the database
    // object using it.
    test::TempFolder folder_;
    CppSQLite3DB db_;
};

TEST_F(FavouritesTest, RoundTripsAFavourite) {
    const InformationRecord kept = notice(7, "它's \"报价\" ''; drop table Favorites_tbl;--");
    ASSERT_TRUE(add_favourite(db_, kept, "0571-8888'6666"));
    EXPECT_EQ(test::rows_of(db_, "select msgid,type,userid,cityid,globalid from Favorites_tbl"),
              (std::vector<std::string>{"7|2|307|571|9007"}));
    const auto loaded = load_favourites(db_);
    ASSERT_EQ(loaded.size(), 1u);
    InformationRecord expected;
    expected.ID = static_cast<std::int32_t>(db_.last_insert_rowid());  // the local id
    expected.TypeID = 2;
    expected.UserID = 307;
    expected.CityID = 571;
    expected.GlobalID = 9007;
    expected.FromCity = "杭州";
    expected.ToCity = "上海,南京";
    expected.Message = kept.Message;
    expected.Phone = "0571-8888'6666";
    expected.State = "未知";
    expected.SendTime = "2026-12-12 10:00";
    EXPECT_EQ(loaded[0], expected);
}

TEST_F(FavouritesTest, DuplicatesAreNotAdded) {
    EXPECT_TRUE(add_favourite(db_, notice(1, "a"), ""));
    // The same notice is refused even with another text and phone, and the stored row keeps its
    // first text.
    EXPECT_FALSE(add_favourite(db_, notice(1, "changed"), "x"));
    EXPECT_TRUE(add_favourite(db_, notice(2, "b"), ""));
    EXPECT_EQ(messages(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FavouritesTest, TableOrderSurvivesDeletingTheMiddleOne) {
    // The ids are out of order on purpose: sorting by them would give m10, m20, m30.
    for (int id : {10, 30, 20}) add_favourite(db_, notice(id, "m" + std::to_string(id)), "");
    EXPECT_EQ(messages(), (std::vector<std::string>{"m10", "m30", "m20"}));
    const auto loaded = load_favourites(db_);
    delete_favourite(db_, loaded[1].ID);
    EXPECT_EQ(messages(), (std::vector<std::string>{"m10", "m20"}));
    delete_favourite(db_, 12345);  // an unknown id removes nothing
    EXPECT_EQ(messages(), (std::vector<std::string>{"m10", "m20"}));
}

TEST_F(FavouritesTest, NullColumnsReadAsDefaults) {
    db_.exec_dml("insert into Favorites_tbl (msgid) values (3)");
    const auto loaded = load_favourites(db_);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].UserID, 0);
    EXPECT_EQ(loaded[0].Message, "");
    EXPECT_EQ(loaded[0].State, "未知");
}

}  // namespace
}  // namespace kemo
