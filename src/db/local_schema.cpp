/*
 * Holds the SQL that creates the local database and the SQL that brings older files to the current
 * version. Creation is one fixed list, while upgrades are assembled per stored version from shared
 * pieces and cached in a table on first use. Both kinds run through run_in_transaction, so a file
 * gets either the whole change or none of it. A table added or altered here needs its create
 * statement and the upgrade lists kept in step, or new and upgraded files will differ.
 */
#include "db/local_schema.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace kemo {
namespace {

using Sql = std::string_view;

// SQLite does not enforce the lengths in INT(4) or TEXT(50). AUTOINCREMENT keeps ids from being
// reused, which matters for the tables whose stores take a higher id to mean a newer row.
constexpr Sql kCreateAccount =
    "CREATE TABLE Account_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "isautologin INT(4), resendinv INT(4), resendnum INT(4), isonlyemergency INT(4), "
    "isshowtel INT(4), isplaysound INT(4), username TEXT(50), password TEXT(50), "
    "maintitle TEXT(200), skin TEXT(50), loginlogo TEXT(100))";
constexpr Sql kCreateHighkey =
    "CREATE TABLE Highkey_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "keyword TEXT(100))";
constexpr Sql kCreateFeaturekeyword =
    "CREATE TABLE Featurekeyword_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "keyword TEXT(100))";
constexpr Sql kCreateKeyword =
    "CREATE TABLE keyword_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, key TEXT(100))";
constexpr Sql kCreateHistory =
    "CREATE TABLE History_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), "
    "city TEXT(50), key1 TEXT(500), key2 TEXT(500))";
constexpr Sql kCreateMySearch =
    "CREATE TABLE MySearch_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), "
    "city TEXT(50), key1 TEXT(500), key2 TEXT(500))";
constexpr Sql kCreateCustomSearch =
    "CREATE TABLE CustomSearch_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), "
    "city TEXT(50), key1 TEXT(500), key2 TEXT(500))";
constexpr Sql kCreateSendHistory =
    "CREATE TABLE SendHistory_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), "
    "interval INT(4), tm INT(4), sendto TEXT(50), fromcity TEXT(50), msg TEXT(500), "
    "tel TEXT(500))";
constexpr Sql kCreateTabHistory =
    "CREATE TABLE TabHistory_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, appid INT(4), "
    "text TEXT(50), url TEXT(500))";
constexpr Sql kCreateSkin =
    "CREATE TABLE skin_tab (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, skin INT(4), "
    "mainfade INT(4), leftfade INT(4), rightfade INT(4), color INT(4))";
constexpr Sql kCreateMyApp =
    "CREATE TABLE MyApp_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, appid INT(4), "
    "text TEXT(50), url TEXT(500))";
constexpr Sql kCreateSetting =
    "CREATE TABLE Setting_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, msgcolor INT(4), "
    "kwcolor INT(4), telcolor INT(4), frontcolor INT(4), tailcolor INT(4), font TEXT(100), "
    "fontsize INT(4), detailmsgfont TEXT(100), detailmsgsize INT(4), detailmsgcolor INT(4), "
    "detailtelfont TEXT(100), detailtelsize INT(4), detailtelcolor INT(4), backcolor INT(4), "
    "backcolor2 INT(4))";
// The numbers repeat display_defaults.h in decimal, for example 16711680 = 0xFF0000, 32896 =
// 0x008080 and 8421504 = 0x808080. They are written out here, so a default changed there has to be
// changed here as well.
constexpr Sql kInsertSetting =
    "insert into Setting_tbl (msgcolor,kwcolor,telcolor,frontcolor,tailcolor,font,fontsize,"
    "detailmsgfont,detailmsgsize,detailmsgcolor,detailtelfont,detailtelsize,detailtelcolor,"
    "backcolor,backcolor2) values (0,16711680,8388608,32896,8421504,'微软雅黑',26,'微软雅黑',20,"
    "255,'微软雅黑',20,16711680,16777215,16777215)";
constexpr Sql kCreateSearchkeyword =
    "CREATE TABLE Searchkeyword_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "keyword TEXT(100))";
constexpr Sql kCreateSetting2 =
    "CREATE TABLE Setting2_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "setname TEXT(100), setvalue TEXT(255))";
constexpr Sql kCreateFavorites =
    "CREATE TABLE Favorites_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, msgid INT(4), "
    "type INT(4), userid INT(4), cityid INT(4), globalid INT(4), fromcity TEXT(50), "
    "tocity TEXT(50), msg TEXT(500), tel TEXT(500), sendtime TEXT(50))";
constexpr Sql kCreateUserBlack =
    "CREATE TABLE UserBlack_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, userid INT(4), "
    "username TEXT(100))";
constexpr Sql kCreateVersion = "CREATE TABLE Version (ver INT(4))";
// This number and the one in kSetVersion must move together with kLocalSchemaVersion. If an
// upgrade stored a lower, still upgradable version, the next pass would try to upgrade the file
// again.
constexpr Sql kInsertVersion = "insert into Version values(12)";

// The option rows: the first eight, then the two panel rows.
constexpr Sql kShowSend1 = "insert into Setting2_tbl(setname,setvalue) values ('ShowSend1','true')";
constexpr Sql kShowSend2 = "insert into Setting2_tbl(setname,setvalue) values ('ShowSend2','true')";
constexpr Sql kShowSend3 = "insert into Setting2_tbl(setname,setvalue) values ('ShowSend3','true')";
constexpr Sql kShowSearch1 =
    "insert into Setting2_tbl(setname,setvalue) values ('ShowSearch1','true')";
constexpr Sql kShowSearch2 =
    "insert into Setting2_tbl(setname,setvalue) values ('ShowSearch2','true')";
constexpr Sql kShowSearch3 =
    "insert into Setting2_tbl(setname,setvalue) values ('ShowSearch3','true')";
constexpr Sql kShowSendPrompt =
    "insert into Setting2_tbl(setname,setvalue) values ('ShowSendPrompt','true')";
constexpr Sql kSaveSearch1Key =
    "insert into Setting2_tbl(setname,setvalue) values ('SaveSearch1Key','true')";
// The only option row that starts as 'false'.
constexpr Sql kShowSearchPanel =
    "insert into Setting2_tbl(setname,setvalue) values ('ShowSearchPanel','false')";
constexpr Sql kSaveSearchPanel =
    "insert into Setting2_tbl(setname,setvalue) values ('SaveSearchPanel','true')";

constexpr Sql kSetVersion = "update Version set ver = 12";
constexpr Sql kAddIsPlaySound = "ALTER TABLE Account_tbl ADD COLUMN isplaysound INT(4)";
constexpr Sql kAddMainTitle = "ALTER TABLE Account_tbl ADD COLUMN maintitle TEXT(200)";
constexpr Sql kAddSkin = "ALTER TABLE Account_tbl ADD COLUMN skin TEXT(50)";
constexpr Sql kAddLoginLogo = "ALTER TABLE Account_tbl ADD COLUMN loginlogo TEXT(100)";
// A column added to an existing table is NULL in the rows already there, so this gives them a
// definite 0.
constexpr Sql kClearIsPlaySound = "update Account_tbl set isplaysound = 0";
// Removes the old entries before appid is added, so no row is left with a NULL appid. Entries of
// version 3 and 4 files are lost here, as are their TabHistory_tbl rows.
constexpr Sql kClearMyApp = "delete from MyApp_tbl";
constexpr Sql kAddMyAppId = "ALTER TABLE MyApp_tbl ADD COLUMN appid INT(4)";
constexpr Sql kClearTabHistory = "delete from TabHistory_tbl";
constexpr Sql kAddTabHistoryAppId = "ALTER TABLE TabHistory_tbl ADD COLUMN appid INT(4)";
constexpr Sql kAddBackColor = "ALTER TABLE Setting_tbl ADD COLUMN backcolor INT(4)";
// Without this the new column would stay NULL, which DisplaySettings::read turns into 0, black,
// instead of white.
constexpr Sql kSetBackColor = "update Setting_tbl set backcolor=16777215";
constexpr Sql kAddBackColor2 = "ALTER TABLE Setting_tbl ADD COLUMN backcolor2 INT(4)";
// Gives even rows the colour the file already uses for the panel, so the lists look uniform after
// the upgrade. It needs backcolor to exist and be filled, so it comes after the back_colour
// pieces.
constexpr Sql kCopyBackColor = "update Setting_tbl set backcolor2=backcolor";

// Runs front to back, so each insert must come after the create statement of its table.
constexpr std::array kCreate = {
    kCreateAccount,    kCreateHighkey,       kCreateFeaturekeyword, kCreateKeyword,
    kCreateHistory,    kCreateMySearch,      kCreateCustomSearch,   kCreateSendHistory,
    kCreateTabHistory, kCreateSkin,          kCreateMyApp,          kCreateSetting,
    kInsertSetting,    kCreateSearchkeyword, kCreateSetting2,       kCreateFavorites,
    kCreateUserBlack,  kCreateVersion,       kInsertVersion,        kShowSend1,
    kShowSend2,        kShowSend3,           kShowSearch1,          kShowSearch2,
    kShowSearch3,      kShowSendPrompt,      kSaveSearch1Key,       kShowSearchPanel,
    kSaveSearchPanel,
};

// The upgrade of each stored version, assembled from the pieces it shares with the
// others.
std::vector<Sql> build_upgrade(int version) {
    using List = std::vector<Sql>;
    // Goes with kCreateSetting2, in versions 3 to 7. Versions 8 and 9 already have that table and
    // get only the two panel rows.
    const List ten_option_rows = {
        kShowSend1,   kShowSend2,      kShowSend3,      kShowSearch1,     kShowSearch2,
        kShowSearch3, kShowSendPrompt, kSaveSearch1Key, kShowSearchPanel, kSaveSearchPanel};
    const List two_panel_rows = {kShowSearchPanel, kSaveSearchPanel};
    const List colour_copy = {kAddBackColor2, kCopyBackColor};
    const List account_columns = {kAddMainTitle, kAddSkin, kAddLoginLogo};
    const List back_colour = {kAddBackColor, kSetBackColor};

    // The version is raised first, which is harmless because a later failure rolls it back with
    // the rest.
    List out = {kSetVersion};
    const auto add = [&out](const List& more) { out.insert(out.end(), more.begin(), more.end()); };
    switch (version) {
        // Versions 3 and 4 differ only in isplaysound, which version 3 lacks and therefore adds
        // and clears.
        case 3:
        case 4:
            if (version == 3) add({kAddIsPlaySound});
            add(account_columns);
            if (version == 3) add({kClearIsPlaySound});
            add({kClearMyApp, kAddMyAppId, kClearTabHistory, kAddTabHistoryAppId});
            add(back_colour);
            add({kCreateSearchkeyword, kCreateFavorites, kCreateSetting2});
            add(ten_option_rows);
            add({kCreateUserBlack});
            add(colour_copy);
            break;
        // From here on the appid columns are taken as present, so MyApp_tbl and TabHistory_tbl
        // keep their rows.
        case 5:
            add(account_columns);
            add(back_colour);
            add({kCreateSearchkeyword, kCreateFavorites, kCreateSetting2});
            add(ten_option_rows);
            add({kCreateUserBlack});
            add(colour_copy);
            break;
        // backcolor is not added or reset from this version on, so the user's own panel colour
        // survives and is what colour_copy copies.
        case 6:
            add(account_columns);
            add({kCreateFavorites, kCreateSetting2});
            add(ten_option_rows);
            add({kCreateUserBlack});
            add(colour_copy);
            break;
        case 7:
            add({kCreateFavorites, kCreateSetting2});
            add(ten_option_rows);
            add({kCreateUserBlack});
            add(colour_copy);
            break;
        case 8:
            add({kCreateFavorites});
            add(two_panel_rows);
            add({kCreateUserBlack});
            add(colour_copy);
            break;
        case 9:
            add(two_panel_rows);
            add({kCreateUserBlack});
            add(colour_copy);
            break;
        // Four statements in all: set the version, create UserBlack_tbl, add backcolor2 and fill
        // it.
        case 10:
            add({kCreateUserBlack});
            add(colour_copy);
            break;
        case 11:
            add(colour_copy);
            break;
        // Gives an empty list rather than a lone kSetVersion, so an unsupported version is never
        // marked as current. UpgradeTable asks for versions 0 to 2 as well and lands here.
        default:
            return {};
    }
    return out;
}

// Indexed directly by stored version, with the slots below 3 left empty.
struct UpgradeTable {
    std::array<std::vector<Sql>, kLocalSchemaVersion> by_version;
    UpgradeTable() {
        for (int v = 0; v < kLocalSchemaVersion; ++v) by_version[v] = build_upgrade(v);
    }
};

const UpgradeTable& upgrade_table() {
    // Built once, on the first call, and kept for the rest of the run because the spans handed out
    // point into its vectors.
    static const UpgradeTable table;
    return table;
}

// Runs the statements in order as one unit; SQLite rolls back table changes along with row
// changes. This matters for creation: open_local_database tests only for Account_tbl, so a
// half-created file would pass for a complete one.
void run_in_transaction(CppSQLite3DB& db, std::span<const Sql> statements) {
    // Takes the write lock at once, so a lock held by another connection shows up before any
    // statement has run.
    db.exec_dml("begin immediate");
    try {
        for (Sql statement : statements) db.exec_dml(statement);
        db.exec_dml("commit");
    } catch (...) {
        try {
            db.exec_dml("rollback");
        } catch (const CppSQLite3Exception&) {
            // The engine already rolled back; the first error is the one to report.
        }
        // Rethrows the error that stopped the statements, even when the rollback failed too, since
        // that inner exception has already been handled.
        throw;
    }
}

}  // namespace

std::span<const std::string_view> local_schema_statements() { return kCreate; }

bool local_schema_upgradable(int stored_version) {
    return stored_version >= 3 && stored_version < kLocalSchemaVersion;
}

std::span<const std::string_view> local_schema_upgrade_statements(int stored_version) {
    // Must come before the indexing: version 12 or a negative one would fall outside the array.
    if (!local_schema_upgradable(stored_version)) return {};
    return upgrade_table().by_version[stored_version];
}

void create_local_schema(CppSQLite3DB& db) { run_in_transaction(db, kCreate); }

void upgrade_local_schema(CppSQLite3DB& db, int stored_version) {
    // Without this check the empty list would run as an empty transaction and look like a
    // successful upgrade.
    if (!local_schema_upgradable(stored_version)) {
        throw std::invalid_argument("no upgrade from version " + std::to_string(stored_version));
    }
    run_in_transaction(db, local_schema_upgrade_statements(stored_version));
}

}  // namespace kemo
