// Files written by older versions of the client, built here from SQL scripts, are
// upgraded in place and keep their users' data.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/database_file.h"
#include "db/local_database.h"
#include "db_test_support.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// The layout of a file at `version`, with user data, as a script. Each step back in
// versions removes what the upgrade of that version adds.
std::string fixture_script(int version) {
    // The script has three parts: the tables in the layout of the wanted version, the Version row,
    // and the user data. A condition such as version >= 5 marks what the upgrade to that version
    // adds, so fixture_script(5) has appid but neither backcolor nor Setting2_tbl.
    std::string s;
    // Each statement gets its own semicolon, so the result runs as one script and more statements
    // can be appended to it directly.
    const auto add = [&s](const std::string& statement) { s += statement + ";\n"; };

    // The column list grows in two places: versions 4 to 6 have isplaysound as well, and from 7 on
    // the three branding columns follow the password. In an upgraded file isplaysound comes after
    // the older columns instead, which is why the layout test sorts columns before comparing.
    std::string account =
        "CREATE TABLE Account_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "isautologin INT(4), resendinv INT(4), resendnum INT(4), "
        "isonlyemergency INT(4), isshowtel INT(4), ";
    if (version >= 4) account += "isplaysound INT(4), ";
    account += "username TEXT(50), password TEXT(50)";
    if (version >= 7) account += ", maintitle TEXT(200), skin TEXT(50), loginlogo TEXT(100)";
    add(account + ")");
    add("CREATE TABLE Highkey_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, keyword "
        "TEXT(100))");
    add("CREATE TABLE Featurekeyword_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, keyword "
        "TEXT(100))");
    add("CREATE TABLE keyword_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, key TEXT(100))");
    // The three tables share one layout, so a column changed here changes in all of them.
    for (const char* t : {"History_tbl", "MySearch_tbl", "CustomSearch_tbl"}) {
        add(std::string("CREATE TABLE ") + t +
            " (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
            "type INT(4), city TEXT(50), key1 TEXT(500), key2 TEXT(500))");
    }
    add("CREATE TABLE SendHistory_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), "
        "interval INT(4), tm INT(4), sendto TEXT(50), fromcity TEXT(50), msg TEXT(500), tel "
        "TEXT(500))");
    // TabHistory_tbl and MyApp_tbl both gain appid in version 5, so they take their columns from
    // the same text.
    const std::string app_columns = version >= 5 ? "appid INT(4), text TEXT(50), url TEXT(500)"
                                                 : "text TEXT(50), url TEXT(500)";
    add("CREATE TABLE TabHistory_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, " +
        app_columns + ")");
    add("CREATE TABLE skin_tab (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, skin INT(4), "
        "mainfade INT(4), leftfade INT(4), rightfade INT(4), color INT(4))");
    add("CREATE TABLE MyApp_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, " + app_columns +
        ")");
    add(std::string(
            "CREATE TABLE Setting_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
            "msgcolor INT(4), kwcolor INT(4), telcolor INT(4), frontcolor INT(4), tailcolor "
            "INT(4), "
            "font TEXT(100), fontsize INT(4), detailmsgfont TEXT(100), detailmsgsize INT(4), "
            "detailmsgcolor INT(4), detailtelfont TEXT(100), detailtelsize INT(4), "
            "detailtelcolor INT(4)") +
        (version >= 6 ? ", backcolor INT(4)" : "") + ")");
    // From here on whole tables depend on the version. An older fixture must lack them, because
    // otherwise the upgrade would not be the one that creates them.
    if (version >= 6) {
        add("CREATE TABLE Searchkeyword_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
            "keyword TEXT(100))");
    }
    if (version >= 8) {
        add("CREATE TABLE Setting2_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
            "setname TEXT(100), setvalue TEXT(255))");
    }
    if (version >= 9) {
        add("CREATE TABLE Favorites_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, msgid "
            "INT(4), "
            "type INT(4), userid INT(4), cityid INT(4), globalid INT(4), fromcity TEXT(50), "
            "tocity TEXT(50), msg TEXT(500), tel TEXT(500), sendtime TEXT(50))");
    }
    // Versions 9 and 10 have the same tables and columns. Version 10 differs only by two more rows
    // in Setting2_tbl, inserted below.
    if (version >= 11) {
        add("CREATE TABLE UserBlack_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, userid "
            "INT(4), "
            "username TEXT(100))");
    }
    add("CREATE TABLE Version (ver INT(4))");
    // This row decides which upgrade steps run, so it must agree with the layout built above.
    add("insert into Version values(" + std::to_string(version) + ")");

    // The users' data.
    const std::string sound = version >= 4 ? "isplaysound, " : "";
    // Column names and values must grow together. For version 3 both pieces are empty and the
    // insert has seven columns and seven values; from version 4 on it has eight of each.
    const std::string sound_value = version >= 4 ? "1, " : "";
    // A doubled quote in SQL text stands for one quote, so the stored name is 张三's 账号 and the
    // stored password is pa'ss. An upgrade that pasted such values into a statement unescaped
    // would break on them.
    add("insert into Account_tbl (isautologin, resendinv, resendnum, isonlyemergency, isshowtel, " +
        sound + "username, password) values (1, 10, 3, 2047, 1, " + sound_value +
        "'张三''s 账号', 'pa''ss')");
    add("insert into Account_tbl (isautologin, resendinv, resendnum, isonlyemergency, isshowtel, " +
        sound + "username, password) values (0, 5, 1, 7, 0, " + sound_value + "'carrier88', '')");
    // The empty password must come back as empty text. The row helper prints NULL as <null>, so a
    // value lost on the way would show.
    add("insert into History_tbl (type, city, key1, key2) values (1, '扬州,南京', '钢材|煤炭', "
        "'10吨+急')");
    // City and key2 are empty texts, not NULL, and key1 holds a quote, which covers both edge
    // cases in a second table.
    add("insert into History_tbl (type, city, key1, key2) values (0, '', 'O''Brien', '')");
    add("insert into SendHistory_tbl (type, interval, tm, sendto, fromcity, msg, tel) values "
        "(2, 30, 1700000000, '上海', '扬州', '有9.6米车求货，电话13800000000', '13800000000')");
    add("insert into Highkey_tbl (keyword) values ('冷藏')");
    add("insert into keyword_tbl (key) values ('高栏')");
    // Before version 5 there is no appid column to name, so the older form of the insert leaves it
    // out. The upgrade then drops that row, while the newer one must survive with its id 7.
    add(version >= 5
            ? "insert into MyApp_tbl (appid, text, url) values (7, '地图', 'http://m/?a=1')"
            : "insert into MyApp_tbl (text, url) values ('地图', 'http://m/?a=1')");
    add(version >= 5
            ? "insert into TabHistory_tbl (appid, text, url) values (7, '地图', 'http://m/')"
            : "insert into TabHistory_tbl (text, url) values ('地图', 'http://m/')");
    // As with the sound column, backcolor and its value are added under the same condition. The
    // value 11259375 differs from the 16777215 that older files receive, so a kept colour can be
    // told from a filled-in one.
    add(std::string("insert into Setting_tbl (msgcolor, kwcolor, telcolor, frontcolor, tailcolor, "
                    "font, fontsize, detailmsgfont, detailmsgsize, detailmsgcolor, detailtelfont, "
                    "detailtelsize, detailtelcolor") +
        (version >= 6 ? ", backcolor" : "") +
        ") values (1193046, 16711680, 8388608, 32896, 8421504, '宋体', 28, '黑体', 24, 255, "
        "'黑体', 24, 16711680" +
        (version >= 6 ? ", 11259375" : "") + ")");
    // ShowSend1 is the only one of these eight rows that differs from the default true. If an
    // upgrade rewrote the options, this row would reveal it.
    if (version >= 8) {
        add("insert into Setting2_tbl(setname,setvalue) values ('ShowSend1','false')");
        for (const char* name : {"ShowSend2", "ShowSend3", "ShowSearch1", "ShowSearch2",
                                 "ShowSearch3", "ShowSendPrompt", "SaveSearch1Key"}) {
            add(std::string("insert into Setting2_tbl(setname,setvalue) values ('") + name +
                "','true')");
        }
    }
    // Both panel values are the opposite of the defaults, false and true, so an upgrade from
    // version 10 or 11 that reset them would be noticed.
    if (version >= 10) {
        add("insert into Setting2_tbl(setname,setvalue) values ('ShowSearchPanel','true')");
        add("insert into Setting2_tbl(setname,setvalue) values ('SaveSearchPanel','false')");
    }
    if (version >= 9) {
        add("insert into Favorites_tbl (msgid, type, userid, cityid, globalid, fromcity, tocity, "
            "msg, "
            "tel, sendtime) values (1, 1, 42, 514, 9001, '扬州', '上海', '货源 钢材', "
            "'13900000000', "
            "'2016-05-01 08:00')");
    }
    if (version >= 11) add("insert into UserBlack_tbl (userid, username) values (66, '骚扰者')");
    return s;
}

// Creates the fixture on disk. The local connection is destroyed on return, before a test opens
// the file itself. The extra text runs after the whole script in the same call, so it can delete
// or clash with what the script made; it must consist of complete statements.
void write_fixture(const fs::path& file, int version, const std::string& extra = "") {
    CppSQLite3DB db;
    test::open_keyed(db, file);
    db.exec_dml(fixture_script(version) + extra);
}

// The user data every fixture holds, read back.
const std::vector<std::string> kAccounts = {"张三's 账号|pa'ss|10|3|2047", "carrier88||5|1|7"};
// Rows are written as their fields joined by a bar. The first row's key1 contains a bar of its
// own, so its four columns show up as five pieces.
const std::vector<std::string> kHistory = {"1|扬州,南京|钢材|煤炭|10吨+急", "0||O'Brien|"};
const std::vector<std::string> kSendHistory = {
    "2|30|1700000000|上海|扬州|有9.6米车求货，电话13800000000|13800000000"};

// The parameter is the version of the fixture to upgrade.
class UpgradeTest : public ::testing::TestWithParam<int> {};

// Upgrades one fixture and checks it from two sides: its layout must match that of a newly created
// file, and its rows must match what the script inserted, apart from the values that the upgrade
// fills in or drops.
TEST_P(UpgradeTest, ReachesVersion12AndKeepsTheUsersData) {
    const int version = GetParam();
    TempFolder folder;
    const fs::path file = folder / "KemoConfig.db";
    write_fixture(file, version);

    // What a new file looks like, to compare the layout with.
    CppSQLite3DB fresh;
    // The new file has the same name as the fixture, so it goes into a subfolder, where
    // open_local_database finds no file to upgrade.
    ASSERT_TRUE(open_local_database(fresh, folder / "fresh" / "KemoConfig.db", DeploymentSettings{})
                    .opened);

    CppSQLite3DB db;
    const LocalDatabaseOutcome outcome = open_local_database(db, file, DeploymentSettings{});
    ASSERT_TRUE(outcome.opened);
    // The outcome reports both ends of the upgrade: the version the file started from and the
    // version it holds now. A fixture of version 7 gives 7 and 12.
    EXPECT_EQ(outcome.upgraded_from, version);
    EXPECT_EQ(outcome.found_version, 12);
    // A successful upgrade happens in place, so neither the outcome nor the folder may show a copy
    // that was put aside.
    EXPECT_TRUE(outcome.kept_aside.empty());
    EXPECT_TRUE(kept_database_copies(file).empty());

    EXPECT_EQ(test::rows_of(db, "select * from Version"), std::vector<std::string>{"12"});
    // This has to stop the test on a mismatch, because the loop below reads the columns of each
    // table by name from both files.
    ASSERT_EQ(test::table_names(db), test::table_names(fresh));
    for (const std::string& table : test::table_names(fresh)) {
        // Columns added later sit at the end, so compare them as sets.
        test::Columns got = test::columns_of(db, table);
        test::Columns want = test::columns_of(fresh, table);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << table;
    }

    EXPECT_EQ(test::rows_of(db,
                            "select username, password, resendinv, resendnum, "
                            "isonlyemergency from Account_tbl order by id"),
              kAccounts);
    // Only version 3 lacks this column, so its accounts show the 0 that the upgrade gives them.
    // Later fixtures stored 1, and that must stay.
    EXPECT_EQ(
        test::rows_of(db, "select isplaysound from Account_tbl order by id"),
        (version == 3 ? std::vector<std::string>{"0", "0"} : std::vector<std::string>{"1", "1"}));
    // All versions end with NULL here, for two reasons: below 7 the columns are added without a
    // value, and from 7 on the fixture's insert does not name them.
    EXPECT_EQ(test::rows_of(db, "select maintitle, skin, loginlogo from Account_tbl order by id"),
              std::vector<std::string>(2, "<null>|<null>|<null>"));
    EXPECT_EQ(test::rows_of(db, "select type, city, key1, key2 from History_tbl order by id"),
              kHistory);
    EXPECT_EQ(test::rows_of(db,
                            "select type, interval, tm, sendto, fromcity, msg, tel "
                            "from SendHistory_tbl"),
              kSendHistory);
    EXPECT_EQ(test::rows_of(db, "select keyword from Highkey_tbl"),
              std::vector<std::string>{"冷藏"});
    EXPECT_EQ(test::rows_of(db, "select key from keyword_tbl"), std::vector<std::string>{"高栏"});

    // The application lists of files before version 5 had no ids and are dropped.
    const std::vector<std::string> no_rows;
    // Both application tables must exist with an appid column even when they are empty, because
    // the query names it. From version 5 on the row inserted with id 7 is still there.
    EXPECT_EQ(test::rows_of(db, "select appid, text, url from MyApp_tbl"),
              version <= 4 ? no_rows : std::vector<std::string>{"7|地图|http://m/?a=1"});
    EXPECT_EQ(test::rows_of(db, "select appid, text, url from TabHistory_tbl"),
              version <= 4 ? no_rows : std::vector<std::string>{"7|地图|http://m/"});

    // Display settings: white background before version 6, then the second background
    // copied from the first.
    const std::string back = version <= 5 ? "16777215" : "11259375";
    // A fixture of version 4 gives 1193046|宋体|28|16777215|16777215, while one of version 9 ends in
    // 11259375|11259375. The font and message colour are the same for all versions.
    EXPECT_EQ(test::rows_of(
                  db, "select msgcolor, font, fontsize, backcolor, backcolor2 from Setting_tbl"),
              std::vector<std::string>{"1193046|宋体|28|" + back + "|" + back});

    // Option rows: created with the defaults up to version 7; the user's choices kept
    // from version 8 on, with the panel rows added where they were missing.
    std::vector<std::string> options = {"ShowSend1|true",        "ShowSend2|true",
                                        "ShowSend3|true",        "ShowSearch1|true",
                                        "ShowSearch2|true",      "ShowSearch3|true",
                                        "ShowSendPrompt|true",   "SaveSearch1Key|true",
                                        "ShowSearchPanel|false", "SaveSearchPanel|true"};
    // Index 0 is ShowSend1, which fixtures from version 8 on store as false. Versions 8 and 9 have
    // this change only and receive the two panel rows with their defaults.
    if (version >= 8) options[0] = "ShowSend1|false";
    if (version >= 10) {
        options[8] = "ShowSearchPanel|true";
        options[9] = "SaveSearchPanel|false";
    }
    // Ordering by id also fixes the order in which the rows were created: added panel rows come
    // last, just where a version 10 fixture has them.
    EXPECT_EQ(test::rows_of(db, "select setname, setvalue from Setting2_tbl order by id"), options);

    EXPECT_EQ(test::rows_of(db, "select userid, msg from Favorites_tbl"),
              version >= 9 ? std::vector<std::string>{"42|货源 钢材"} : no_rows);
    EXPECT_EQ(test::rows_of(db, "select userid, username from UserBlack_tbl"),
              version >= 11 ? std::vector<std::string>{"66|骚扰者"} : no_rows);
    // No fixture puts rows into this table, but it must exist after the upgrade even where the
    // fixture lacked it; otherwise the query throws.
    EXPECT_EQ(db.exec_scalar("select count(*) from Searchkeyword_tbl"), 0);
}

// The end of Range is exclusive, so this runs versions 3 to 11. The lambda names the runs
// Version3, Version4 and so on, which makes a failing one easy to select.
INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, UpgradeTest, ::testing::Range(3, 12),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

// Stored versions that are not upgraded: the file is used as it is, unchanged.
TEST(UpgradeSkipped, OtherVersionsAndAnEmptyVersionTableAreUsedUnchanged) {
    struct Case {
        const char* label;
        const char* version_rows;  // replaces the fixture's Version rows
        int found;
    };
    // A missing row, NULL and text that is not a number all read as 0. In the last case the second
    // row holds 5, which would start an upgrade if it were used instead of the 12 before it.
    const Case cases[] = {
        {"empty Version", "", 0},
        {"NULL version", "insert into Version values (NULL);", 0},
        {"version 1", "insert into Version values (1);", 1},
        {"version 2", "insert into Version values (2);", 2},
        {"version 13", "insert into Version values (13);", 13},
        {"version text", "insert into Version values ('eleven');", 0},
        {"only the first row counts",
         "insert into Version values (12); insert into Version values (5);", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const fs::path file = folder / "KemoConfig.db";
        // A file of version 11's layout, which an upgrade would change.
        write_fixture(file, 11, std::string("delete from Version;") + c.version_rows);
        // The bytes are taken before the file is opened, so that even a write which leaves the
        // data the same would be detected.
        const std::string before = test::read_bytes(file);

        CppSQLite3DB db;
        const LocalDatabaseOutcome outcome = open_local_database(db, file, DeploymentSettings{});
        ASSERT_TRUE(outcome.opened);
        EXPECT_EQ(outcome.found_version, c.found);
        EXPECT_EQ(outcome.upgraded_from, 0);
        EXPECT_TRUE(outcome.kept_aside.empty());
        // An upgrade to version 12 would have added backcolor2 behind this column, so backcolor
        // being last shows that no step ran.
        const test::Columns setting = test::columns_of(db, "Setting_tbl");
        EXPECT_EQ(setting.back().first, "backcolor");
        // Closing comes first, so that anything the connection writes up to its end is part of the
        // comparison.
        db.close();
        EXPECT_EQ(test::read_bytes(file), before);
    }
}

// An upgrade statement that fails: the file goes aside exactly as it was, and a new
// file with the defaults takes its place.
TEST(UpgradeFailure, OriginalIsKeptAsideAndANewFileHasTheDefaults) {
    struct Case {
        int version;
        const char* conflict;  // makes a later upgrade statement fail
    };
    // The three conflicts hit different points. The table clashes with the step to version 11, the
    // skin column with the step to version 7, after those to 4, 5 and 6, and backcolor2 with the
    // last step. Starting at 3 therefore shows that steps already done leave no trace in the kept
    // file.
    const Case cases[] = {
        {9, "CREATE TABLE UserBlack_tbl (id INTEGER PRIMARY KEY, userid INT(4));"},
        {3, "ALTER TABLE Account_tbl ADD COLUMN skin TEXT(50);"},
        {11, "ALTER TABLE Setting_tbl ADD COLUMN backcolor2 INT(4);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        TempFolder folder;
        const fs::path file = folder / "KemoConfig.db";
        write_fixture(file, c.version, c.conflict);
        const std::string original = test::read_bytes(file);

        CppSQLite3DB db;
        const LocalDatabaseOutcome outcome = open_local_database(db, file, DeploymentSettings{});
        ASSERT_TRUE(outcome.opened);
        // The test must stop here if no copy was kept, because front() is called on this list
        // below.
        ASSERT_EQ(outcome.kept_aside.size(), 1u);
        // A failed upgrade is reported like none at all, so callers have to look at kept_aside to
        // tell the two apart.
        EXPECT_EQ(outcome.upgraded_from, 0);
        EXPECT_EQ(test::rows_of(db, "select * from Version"), std::vector<std::string>{"12"});
        // The replacement starts without accounts and with the ten default options; no user data
        // is carried over into it.
        EXPECT_EQ(db.exec_scalar("select count(*) from Account_tbl"), 0);
        EXPECT_EQ(db.exec_scalar("select count(*) from Setting2_tbl"), 10);

        // The kept copy is the file as it was: old version, accounts and history.
        const fs::path kept = outcome.kept_aside.front();
        EXPECT_EQ(test::read_bytes(kept), original);
        CppSQLite3DB old;
        // The kept copy still opens with the key the fixture was written with, so its data remains
        // readable.
        test::open_keyed(old, kept);
        EXPECT_EQ(old.exec_scalar("select ver from Version"), c.version);
        EXPECT_EQ(test::rows_of(old,
                                "select username, password, resendinv, resendnum, "
                                "isonlyemergency from Account_tbl order by id"),
                  kAccounts);
        EXPECT_EQ(test::rows_of(old, "select type, city, key1, key2 from History_tbl order by id"),
                  kHistory);
    }
}

}  // namespace
}  // namespace kemo
