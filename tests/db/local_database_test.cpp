/*
 * Checks open_local_database and keep_database_aside against real files in temporary folders. The
 * tests open a file, often close it and look at its bytes, permissions or timestamp, then open it
 * again and query the result. Three outcomes are covered: a file that is created or already
 * current, a file that cannot be read and is set aside for a new one, and a path that cannot be
 * opened at all. The connection has to be closed before a test reads or overwrites the bytes on
 * disk, so that nothing is still held by the engine.
 */
#include "db/local_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "db/database_file.h"
#include "db/display_settings.h"
#include "db_test_support.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;
using test::Columns;
using test::TempFolder;

// Rows come back from test::rows_of as one string with the columns joined by '|', so an entry is
// setname|setvalue. The query sorts by id, which makes the insertion order part of what is
// checked.
const std::vector<std::string> kTenOptionRows = {
    "ShowSend1|true",        "ShowSend2|true",       "ShowSend3|true",      "ShowSearch1|true",
    "ShowSearch2|true",      "ShowSearch3|true",     "ShowSendPrompt|true", "SaveSearch1Key|true",
    "ShowSearchPanel|false", "SaveSearchPanel|true",
};

// Asserts that `db` holds a freshly created schema at version 12 with the default
// rows and no user data.
void expect_fresh_defaults(CppSQLite3DB& db) {
    // Comparing with a one-element list also fails if a second version row was ever added.
    EXPECT_EQ(test::rows_of(db, "select * from Version"), std::vector<std::string>{"12"});
    EXPECT_EQ(test::rows_of(db, "select setname, setvalue from Setting2_tbl order by id"),
              kTenOptionRows);
    // An ASSERT in a void helper returns from this helper but does not stop the calling test, so
    // later checks in the caller still run. Here it prevents dereferencing an empty optional.
    const auto settings = DisplaySettings::read(db);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(*settings, DisplaySettings{});
    // The count is checked on its own, because matching settings would not show that a second row
    // exists beside the one that was read.
    EXPECT_EQ(db.exec_scalar("select count(*) from Setting_tbl"), 1);
    for (const char* table : {"Account_tbl", "History_tbl", "SendHistory_tbl", "UserBlack_tbl"}) {
        EXPECT_EQ(db.exec_scalar(std::string("select count(*) from ") + table), 0) << table;
    }
}

// Holds the folder, settings and connection that the tests share. Members are destroyed in reverse
// order, so db_ goes before folder_ and the connection does not outlive the folder object. open()
// passes settings_ as it stands at the call, so a test that needs another passphrase must set it
// first.
class LocalDatabaseTest : public ::testing::Test {
  protected:
    LocalDatabaseOutcome open(const fs::path& file, const LocalDatabaseOptions& options = {}) {
        return open_local_database(db_, file, settings_, options);
    }
    // The KemoClient subfolder is not made by the fixture, so opening this path also exercises the
    // creation of the folder. A test that writes the file itself has to create the parent first.
    fs::path file() const { return folder_ / "KemoClient" / std::string(kLocalDatabaseFileName); }

    TempFolder folder_;
    DeploymentSettings settings_;
    CppSQLite3DB db_;
};

// A file created from nothing reports found_version 12, the version it was given, and
// upgraded_from 0, meaning that no upgrade took place.
TEST_F(LocalDatabaseTest, MissingFileGetsTheFullSchemaAndDefaults) {
    const LocalDatabaseOutcome outcome = open(file());
    ASSERT_TRUE(outcome.opened);
    EXPECT_TRUE(outcome.failure_message.empty());
    EXPECT_TRUE(outcome.kept_aside.empty());
    EXPECT_TRUE(outcome.encrypted);
    EXPECT_EQ(outcome.found_version, 12);
    EXPECT_EQ(outcome.upgraded_from, 0);
    ASSERT_TRUE(db_.is_open());

    // Each table with its columns in order and their declared types.
    const std::string id = "INTEGER";
    // Columns are compared as an ordered list, so swapping two of them fails just as a wrong type
    // does. Version is the one table here without an id column.
    const std::vector<std::pair<std::string, Columns>> schema = {
        {"Account_tbl",
         {{"id", id},
          {"isautologin", "INT(4)"},
          {"resendinv", "INT(4)"},
          {"resendnum", "INT(4)"},
          {"isonlyemergency", "INT(4)"},
          {"isshowtel", "INT(4)"},
          {"isplaysound", "INT(4)"},
          {"username", "TEXT(50)"},
          {"password", "TEXT(50)"},
          {"maintitle", "TEXT(200)"},
          {"skin", "TEXT(50)"},
          {"loginlogo", "TEXT(100)"}}},
        {"Highkey_tbl", {{"id", id}, {"keyword", "TEXT(100)"}}},
        {"Featurekeyword_tbl", {{"id", id}, {"keyword", "TEXT(100)"}}},
        {"keyword_tbl", {{"id", id}, {"key", "TEXT(100)"}}},
        {"History_tbl",
         {{"id", id},
          {"type", "INT(4)"},
          {"city", "TEXT(50)"},
          {"key1", "TEXT(500)"},
          {"key2", "TEXT(500)"}}},
        {"MySearch_tbl",
         {{"id", id},
          {"type", "INT(4)"},
          {"city", "TEXT(50)"},
          {"key1", "TEXT(500)"},
          {"key2", "TEXT(500)"}}},
        {"CustomSearch_tbl",
         {{"id", id},
          {"type", "INT(4)"},
          {"city", "TEXT(50)"},
          {"key1", "TEXT(500)"},
          {"key2", "TEXT(500)"}}},
        {"SendHistory_tbl",
         {{"id", id},
          {"type", "INT(4)"},
          {"interval", "INT(4)"},
          {"tm", "INT(4)"},
          {"sendto", "TEXT(50)"},
          {"fromcity", "TEXT(50)"},
          {"msg", "TEXT(500)"},
          {"tel", "TEXT(500)"}}},
        {"TabHistory_tbl",
         {{"id", id}, {"appid", "INT(4)"}, {"text", "TEXT(50)"}, {"url", "TEXT(500)"}}},
        {"skin_tab",
         {{"id", id},
          {"skin", "INT(4)"},
          {"mainfade", "INT(4)"},
          {"leftfade", "INT(4)"},
          {"rightfade", "INT(4)"},
          {"color", "INT(4)"}}},
        {"MyApp_tbl",
         {{"id", id}, {"appid", "INT(4)"}, {"text", "TEXT(50)"}, {"url", "TEXT(500)"}}},
        {"Setting_tbl",
         {{"id", id},
          {"msgcolor", "INT(4)"},
          {"kwcolor", "INT(4)"},
          {"telcolor", "INT(4)"},
          {"frontcolor", "INT(4)"},
          {"tailcolor", "INT(4)"},
          {"font", "TEXT(100)"},
          {"fontsize", "INT(4)"},
          {"detailmsgfont", "TEXT(100)"},
          {"detailmsgsize", "INT(4)"},
          {"detailmsgcolor", "INT(4)"},
          {"detailtelfont", "TEXT(100)"},
          {"detailtelsize", "INT(4)"},
          {"detailtelcolor", "INT(4)"},
          {"backcolor", "INT(4)"},
          {"backcolor2", "INT(4)"}}},
        {"Searchkeyword_tbl", {{"id", id}, {"keyword", "TEXT(100)"}}},
        {"Setting2_tbl", {{"id", id}, {"setname", "TEXT(100)"}, {"setvalue", "TEXT(255)"}}},
        {"Favorites_tbl",
         {{"id", id},
          {"msgid", "INT(4)"},
          {"type", "INT(4)"},
          {"userid", "INT(4)"},
          {"cityid", "INT(4)"},
          {"globalid", "INT(4)"},
          {"fromcity", "TEXT(50)"},
          {"tocity", "TEXT(50)"},
          {"msg", "TEXT(500)"},
          {"tel", "TEXT(500)"},
          {"sendtime", "TEXT(50)"}}},
        {"UserBlack_tbl", {{"id", id}, {"userid", "INT(4)"}, {"username", "TEXT(100)"}}},
        {"Version", {{"ver", "INT(4)"}}},
    };
    // The expected names come from the same list as the columns, so a table added to the schema
    // but not to this list makes the comparison below fail.
    std::vector<std::string> expected_tables;
    for (const auto& [table, columns] : schema) {
        EXPECT_EQ(test::columns_of(db_, table), columns) << table;
        expected_tables.push_back(table);
    }
    // std::sort orders by byte, so the lower-case names keyword_tbl and skin_tab come after
    // Version. SQLite also creates an internal sqlite_sequence table for AUTOINCREMENT, and this
    // equality holds only while table_names leaves that one out.
    std::sort(expected_tables.begin(), expected_tables.end());
    EXPECT_EQ(test::table_names(db_), expected_tables);
    // Pins the length of the list itself: removing a table from both the schema and this test
    // would otherwise go unnoticed.
    EXPECT_EQ(expected_tables.size(), 17u);

    // The id column counts up without reuse.
    EXPECT_NE(test::rows_of(db_, "select sql from sqlite_master where name = 'UserBlack_tbl'")
                  .front()
                  .find("id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"),
              std::string::npos);

    expect_fresh_defaults(db_);
    // Spells the defaults out as stored. expect_fresh_defaults compares with DisplaySettings{}, so
    // a changed default in that type could match a changed row there, but not here.
    EXPECT_EQ(test::rows_of(db_,
                            "select msgcolor,kwcolor,telcolor,frontcolor,tailcolor,font,"
                            "fontsize,detailmsgfont,detailmsgsize,detailmsgcolor,"
                            "detailtelfont,detailtelsize,detailtelcolor,backcolor,"
                            "backcolor2 from Setting_tbl"),
              std::vector<std::string>{"0|16711680|8388608|32896|8421504|微软雅黑|26|微软雅黑|20|"
                                       "255|微软雅黑|20|16711680|16777215|16777215"});
    // The three skipped tables are the ones a new file fills with default rows. The rest must
    // start empty.
    for (const auto& [table, columns] : schema) {
        if (table == "Setting_tbl" || table == "Setting2_tbl" || table == "Version") continue;
        EXPECT_EQ(db_.exec_scalar("select count(*) from " + table), 0) << table;
    }
}

TEST_F(LocalDatabaseTest, FolderAndFileArePrivateAndTheFileIsEncrypted) {
    // Neither "a" nor "b" exists yet, so both levels have to be created, and the mode of both is
    // checked below.
    const fs::path nested = folder_ / "a" / "b" / std::string(kLocalDatabaseFileName);
    ASSERT_TRUE(open(nested).opened);
    db_.exec_dml("insert into Account_tbl (username, password) values (?, ?)",
                 {"carrier88", "pw-in-clear"});
    // Closing first lets the engine finish with the file before its raw bytes are searched.
    db_.close();
    EXPECT_EQ(test::mode_of(folder_ / "a"), 0700u);
    EXPECT_EQ(test::mode_of(folder_ / "a" / "b"), 0700u);
    EXPECT_EQ(test::mode_of(nested), 0600u);
    const std::string bytes = test::read_bytes(nested);
    // The explicit length of 16 keeps the trailing NUL, which is part of the header that a plain
    // SQLite file starts with. Without the length the string would end after 15 characters.
    EXPECT_FALSE(bytes.starts_with(std::string("SQLite format 3\0", 16)));
    // SQLite stores text values as they are, so in a file without encryption the inserted strings
    // would be found by this plain byte search.
    EXPECT_EQ(bytes.find("carrier88"), std::string::npos);
    EXPECT_EQ(bytes.find("pw-in-clear"), std::string::npos);

    // A file that others could read is restricted when it is opened again.
    fs::permissions(nested, fs::perms(0644));
    // The file was just widened to 0644. Opening must bring it back to 0600 and still read the row
    // stored earlier, so the restriction applies to existing files and not just to new ones.
    ASSERT_TRUE(open(nested).opened);
    EXPECT_EQ(test::mode_of(nested), 0600u);
    EXPECT_EQ(test::rows_of(db_, "select username from Account_tbl"),
              std::vector<std::string>{"carrier88"});
}

TEST_F(LocalDatabaseTest, CurrentFileIsOpenedWithoutAnyWrite) {
    ASSERT_TRUE(open(file()).opened);
    db_.exec_dml("insert into History_tbl (type, city, key1, key2) values (?, ?, ?, ?)",
                 {1, "扬州", "钢材|煤炭", "10吨+急"});
    db_.close();
    // Taken after the close, so the snapshot includes the row inserted above.
    const std::string before = test::read_bytes(file());
    const auto time_before = fs::last_write_time(file());

    const LocalDatabaseOutcome outcome = open(file());
    ASSERT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.found_version, 12);
    EXPECT_EQ(outcome.upgraded_from, 0);
    EXPECT_EQ(outcome.attempts, 1);
    // key1 itself contains the separator of rows_of, so four columns show up as five parts:
    // "钢材|煤炭" is a single value.
    EXPECT_EQ(test::rows_of(db_, "select type, city, key1, key2 from History_tbl"),
              std::vector<std::string>{"1|扬州|钢材|煤炭|10吨+急"});
    db_.close();
    // Both checks are needed: the bytes catch changed content, and the timestamp catches a rewrite
    // that happens to leave the same content.
    EXPECT_EQ(test::read_bytes(file()), before);
    EXPECT_EQ(fs::last_write_time(file()), time_before);
}

// Files the passphrase cannot read: each is kept aside unchanged and replaced.
TEST_F(LocalDatabaseTest, UnreadableFilesAreKeptAsideAndReplaced) {
    // make is a plain function pointer, so the lambdas below may not capture anything. They get
    // the target path as their argument.
    struct Case {
        const char* label;
        void (*make)(const fs::path& file);
        const char* readable_with;  // key that still reads the kept copy, or null
    };
    const Case cases[] = {
        {"text file",
         [](const fs::path& f) {
             std::string text;
             for (int i = 0; i < 200; ++i) text += "这不是数据库 not a database\n";
             test::write_bytes(f, text);
         },
         nullptr},
        {"random bytes",
         [](const fs::path& f) {
             std::string bytes(8192, '\0');
             // A fixed seed gives the same bytes on each run. The generator relies on unsigned
             // wrap-around, which is well defined, and takes its output from bit 16 upwards.
             unsigned x = 12345;
             for (char& c : bytes) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
             test::write_bytes(f, bytes);
         },
         nullptr},
        {"unencrypted database",
         [](const fs::path& f) {
             // Opened without a key, so the engine writes an ordinary unencrypted file. The
             // connection is local to the lambda and is gone before the test reads the file's
             // bytes.
             CppSQLite3DB db;
             db.open(f.string());
             db.exec_dml("create table Account_tbl (id integer, username text)");
             db.exec_dml("insert into Account_tbl values (1, ?)", {"老用户"});
         },
         nullptr},
        {"another passphrase",
         [](const fs::path& f) {
             CppSQLite3DB db;
             // This is a valid encrypted database whose key simply differs from the one in
             // settings_. It is the case in which the kept copy can be opened again to show that
             // the user's rows survive.
             test::open_keyed(db, f, "another passphrase");
             db.exec_dml("create table Account_tbl (id integer, username text)");
             db.exec_dml("insert into Account_tbl values (1, ?)", {"老用户"});
         },
         "another passphrase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case keeps the kept copies apart, so the expected count of one
        // holds for each of them.
        TempFolder folder;
        const fs::path f = folder / std::string(kLocalDatabaseFileName);
        c.make(f);
        // Must be read before the open below, which moves this file away and puts a new one under
        // the same name.
        const std::string original = test::read_bytes(f);

        CppSQLite3DB db;
        const LocalDatabaseOutcome outcome = open_local_database(db, f, settings_);
        ASSERT_TRUE(outcome.opened);
        ASSERT_EQ(outcome.kept_aside.size(), 1u);
        const fs::path kept = outcome.kept_aside.front();
        EXPECT_EQ(kept.parent_path(), f.parent_path());
        // The trailing 2 is the first digit of the year in the timestamp that is added to the
        // name.
        EXPECT_TRUE(kept.filename().string().starts_with("KemoConfig.db.2"));
        EXPECT_EQ(test::read_bytes(kept), original);
        EXPECT_EQ(test::mode_of(f), 0600u);
        expect_fresh_defaults(db);

        // Equal bytes already show that the copy is unchanged. Reading it with its own key shows
        // in addition that it is still a usable database under its new name.
        if (c.readable_with != nullptr) {
            CppSQLite3DB old;
            test::open_keyed(old, kept, c.readable_with);
            EXPECT_EQ(test::rows_of(old, "select username from Account_tbl"),
                      std::vector<std::string>{"老用户"});
        }
    }
}

// The engine's companion files belong to the file beside them and move with it; an
// empty file holds nothing and is not kept.
TEST(KeepDatabaseAside, MovesCompanionsAndSkipsEmptyFiles) {
    TempFolder folder;
    const fs::path file = folder / "KemoConfig.db";
    // With no file at the path there is nothing to move, and the result is empty rather than an
    // error.
    EXPECT_FALSE(keep_database_aside(file, 3).has_value());

    test::write_bytes(file, "");
    EXPECT_FALSE(keep_database_aside(file, 3).has_value());
    // The empty file is removed, not just left out, so the path is free for a new database.
    EXPECT_FALSE(fs::exists(file));

    test::write_bytes(file, "old data");
    // Path += appends the suffix to the file name itself, whereas / would start a new path
    // component. The text written differs per suffix, so mixed-up companions would show.
    for (const char* suffix : kDatabaseCompanionSuffixes) {
        fs::path companion = file;
        companion += suffix;
        test::write_bytes(companion, std::string("log ") + suffix);
    }
    const std::optional<fs::path> kept = keep_database_aside(file, 3);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(test::read_bytes(*kept), "old data");
    EXPECT_FALSE(fs::exists(file));
    for (const char* suffix : kDatabaseCompanionSuffixes) {
        // A companion keeps its suffix after the complete new name. The engine looks for
        // companions by appending the suffix to the database name, so the kept copy can still find
        // them.
        fs::path moved = *kept;
        moved += suffix;
        EXPECT_EQ(test::read_bytes(moved), std::string("log ") + suffix);
        fs::path companion = file;
        companion += suffix;
        EXPECT_FALSE(fs::exists(companion)) << suffix;
    }
    // "<name>.YYYYMMDD-HHMMSS-mmm.kept"
    const std::string name = kept->filename().string();
    // The stamp has 8 + 1 + 6 + 1 + 3 = 19 characters and ".kept" has 5. With the 14 characters of
    // "KemoConfig.db." in front, the dashes fall at 14 + 8 = 22 and 22 + 1 + 6 = 29.
    ASSERT_EQ(name.size(), std::string("KemoConfig.db.").size() + 19 + 5);
    EXPECT_TRUE(name.starts_with("KemoConfig.db.2"));
    EXPECT_EQ(name[22], '-');
    EXPECT_EQ(name[29], '-');
    EXPECT_TRUE(name.ends_with(".kept"));
    // The moved companions lie in the same folder and start with the same name, yet the list holds
    // the database copy alone.
    EXPECT_EQ(kept_database_copies(file), std::vector<fs::path>{*kept});
}

TEST_F(LocalDatabaseTest, OnlyTheNewestKeptCopiesRemain) {
    fs::create_directories(file().parent_path());
    std::vector<fs::path> kept;
    for (int i = 1; i <= 5; ++i) {
        // The connection from the previous round must let go of the file before it is overwritten
        // with garbage.
        db_.close();
        test::write_bytes(file(), "garbage number " + std::to_string(i) + std::string(2000, '#'));
        const LocalDatabaseOutcome outcome = open(file());
        ASSERT_TRUE(outcome.opened);
        ASSERT_EQ(outcome.kept_aside.size(), 1u);
        kept.push_back(outcome.kept_aside.front());
    }
    const std::vector<fs::path> remaining = kept_database_copies(file());
    // No options are passed, so the limit of three is the default one.
    ASSERT_EQ(remaining.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The copies are listed oldest first. After five rounds kept[2] to kept[4] remain, which
        // hold garbage numbers 3 to 5, while the first two are deleted.
        EXPECT_EQ(remaining[i], kept[i + 2]);
        EXPECT_TRUE(
            test::read_bytes(remaining[i]).starts_with("garbage number " + std::to_string(i + 3)));
    }
    EXPECT_FALSE(fs::exists(kept[0]));
    EXPECT_FALSE(fs::exists(kept[1]));
}

TEST_F(LocalDatabaseTest, GivesUpWithTheMessageWhenTheFileCannotBeOpened) {
    struct Case {
        const char* label;
        fs::path path;
        // Expected number of tries with max_attempts set to 4. An engine failure is retried up to
        // the limit, while the two paths that cannot work at all give up after the first try.
        int attempts;
    };
    // Longer than the engine accepts for a file name, but valid for the system.
    const fs::path too_long = folder_ / std::string(200, 'a') / std::string(200, 'b') /
                              std::string(200, 'c') / std::string(kLocalDatabaseFileName);
    // A regular file where a folder is needed, so the parent folder of the database cannot be
    // created below it.
    test::write_bytes(folder_ / "plain-file", "x");
    const Case cases[] = {
        {"name too long for the engine", too_long, 4},
        {"name not UTF-8", folder_ / "\xFF\xFE" / std::string(kLocalDatabaseFileName), 1},
        {"folder is a file", folder_ / "plain-file" / std::string(kLocalDatabaseFileName), 1},
    };
    for (const Case& c : cases) {
        LocalDatabaseOptions options;
        options.max_attempts = 4;
        const LocalDatabaseOutcome outcome = open(c.path, options);
        EXPECT_FALSE(outcome.opened) << c.label;
        EXPECT_EQ(outcome.failure_message, "数据文件打开失败！") << c.label;
        EXPECT_EQ(outcome.attempts, c.attempts) << c.label;
        // db_ is shared by the cases, so a failed open must leave it closed for the next one as
        // well.
        EXPECT_FALSE(db_.is_open()) << c.label;
        EXPECT_TRUE(kept_database_copies(c.path).empty()) << c.label;
    }
    // The name was refused before any folder was made for it.
    EXPECT_FALSE(fs::exists(folder_ / "\xFF\xFE"));
}

TEST_F(LocalDatabaseTest, ThePassphraseComesFromTheDeploymentSettings) {
    // Non-ASCII text, spaces and quotes check that the passphrase arrives unchanged and is not
    // broken by quoting on the way.
    settings_.database_passphrase = "部署口令 with 'quote'";
    ASSERT_TRUE(open(file()).opened);
    db_.close();

    CppSQLite3DB db;
    // Opens the file without open_local_database, so success depends on the passphrase alone.
    test::open_keyed(db, file(), settings_.database_passphrase);
    EXPECT_EQ(db.exec_scalar("select ver from Version"), 12);
    db.close();
    // SQLCipher does not check a key when it is set. The wrong passphrase therefore shows up at
    // the first read, which is the table_exists call below.
    test::open_keyed(db, file(), test::kPassphrase);
    EXPECT_THROW(db.table_exists("Version"), CppSQLite3Exception);
}

}  // namespace
}  // namespace kemo
