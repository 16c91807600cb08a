// How the stores fail: every engine error reaches the caller as CppSQLite3Exception,
// and a sequence of statements that fails part-way leaves the file as it was.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/account_store.h"
#include "db/app_store.h"
#include "db/display_settings.h"
#include "db/feature_keyword_store.h"
#include "db/followed_search_store.h"
#include "db/highlight_keyword_store.h"
#include "db/keyword_history_store.h"
#include "db/option_switches.h"
#include "db/saved_search_store.h"
#include "db/search_history_store.h"
#include "db/send_history_store.h"
#include "db/skin_store.h"
#include "store_test_support.h"

namespace kemo {
namespace {

using Act = std::function<void(CppSQLite3DB&)>;

class StoreErrorsTest : public test::StoreTest {
  protected:
    // Every row of the tables the stores write, for before-and-after comparisons.
    std::vector<std::string> snapshot() {
        std::vector<std::string> all;
        for (const char* table :
             {"Account_tbl", "History_tbl", "MySearch_tbl", "CustomSearch_tbl", "keyword_tbl",
              "Searchkeyword_tbl", "Highkey_tbl", "Featurekeyword_tbl", "SendHistory_tbl",
              "MyApp_tbl", "TabHistory_tbl", "skin_tab", "Setting2_tbl"}) {
            // The heading line keeps the tables apart, so a row that moved from one table to
            // another still shows as a difference.
            all.push_back(std::string("== ") + table);
            for (std::string& row : rows(table)) all.push_back(std::move(row));
        }
        return all;
    }

  public:
    // Public because a case's lambda calls it through a StoreErrorsTest reference, and protected
    // access from the generated test class would not compile through the base type.
    int id_of(const std::string& sql) { return db_.exec_scalar(sql); }
};

// Each lambda builds its store on the closed connection and calls one method; an exception from
// the constructor would count as well. Arguments are kept minimal, since they need no matching
// rows: rerun_entry gets id 1 though nothing was recorded.
TEST_F(StoreErrorsTest, EveryMethodThrowsOnAClosedConnection) {
    const std::pair<const char*, Act> calls[] = {
        {"AccountStore::newest", [](auto& db) { AccountStore(db).newest(); }},
        {"AccountStore::remember_login",
         [](auto& db) {
             AccountStore(db).remember_login({"a", "b", true, true});
         }},
        {"AccountStore::publish_choices", [](auto& db) { AccountStore(db).publish_choices("a"); }},
        {"AccountStore::store_publish_choices",
         [](auto& db) { AccountStore(db).store_publish_choices("a", {}); }},
        {"AccountStore::set_arrival_sound",
         [](auto& db) { AccountStore(db).set_arrival_sound("a", true); }},
        {"AccountStore::cancel_auto_login",
         [](auto& db) { AccountStore(db).cancel_auto_login("a"); }},
        {"AccountStore::store_login_picture",
         [](auto& db) { AccountStore(db).store_login_picture("a", "p"); }},
        {"AccountStore::store_main_title",
         [](auto& db) { AccountStore(db).store_main_title("a", "t"); }},
        {"AccountStore::chosen_skin", [](auto& db) { AccountStore(db).chosen_skin("a"); }},
        {"AccountStore::store_skin", [](auto& db) { AccountStore(db).store_skin("a", 1); }},
        {"SearchHistoryStore::record",
         [](auto& db) {
             SearchHistoryStore(db).record({0, "c", "", ""});
         }},
        {"SearchHistoryStore::rerun_entry",
         [](auto& db) {
             SearchHistoryStore(db).rerun_entry({1, {0, "c", "", ""}});
         }},
        {"SearchHistoryStore::menu_entries",
         [](auto& db) { SearchHistoryStore(db).menu_entries(); }},
        {"SearchHistoryStore::recent_values",
         [](auto& db) { SearchHistoryStore(db).recent_values(); }},
        {"SearchHistoryStore::remove", [](auto& db) { SearchHistoryStore(db).remove(1); }},
        {"FollowedSearchStore::followed", [](auto& db) { FollowedSearchStore(db).followed(); }},
        {"FollowedSearchStore::follow", [](auto& db) { FollowedSearchStore(db).follow({}); }},
        {"SavedSearchStore::full", [](auto& db) { SavedSearchStore(db).full(); }},
        {"SavedSearchStore::save", [](auto& db) { SavedSearchStore(db).save({}); }},
        {"SavedSearchStore::exchange", [](auto& db) { SavedSearchStore(db).exchange(1, 2); }},
        {"KeywordHistoryStore::remember",
         [](auto& db) { KeywordHistoryStore::typed_keywords(db).remember("k"); }},
        {"KeywordHistoryStore::newest",
         [](auto& db) { KeywordHistoryStore::search_lists(db).newest(); }},
        {"KeywordHistoryStore::clear",
         [](auto& db) { KeywordHistoryStore::search_lists(db).clear(); }},
        {"HighlightKeywordStore::replace",
         [](auto& db) { HighlightKeywordStore(db).replace({"k"}); }},
        {"HighlightKeywordStore::editor_list",
         [](auto& db) { HighlightKeywordStore(db).editor_list(); }},
        {"FeatureKeywordStore::add", [](auto& db) { FeatureKeywordStore(db).add("k"); }},
        {"FeatureKeywordStore::words", [](auto& db) { FeatureKeywordStore(db).words(); }},
        {"SendHistoryStore::record", [](auto& db) { SendHistoryStore(db).record({}); }},
        {"SendHistoryStore::clear", [](auto& db) { SendHistoryStore(db).clear(); }},
        {"AppStore::replace_apps", [](auto& db) { AppStore(db).replace_apps({}); }},
        {"AppStore::remember_tab", [](auto& db) { AppStore(db).remember_tab("t", "u"); }},
        {"AppStore::recent_tabs", [](auto& db) { AppStore(db).recent_tabs(); }},
        {"SkinStore::remember", [](auto& db) { SkinStore(db).remember({}); }},
        {"SkinStore::look_of", [](auto& db) { SkinStore(db).look_of(1); }},
        {"OptionSwitches::set_adding_row",
         [](auto& db) { OptionSwitches(db).set_adding_row(setting2::kSendAutoClose, true); }},
        {"DisplaySettings::read_or",
         [](auto& db) { DisplaySettings::read_or(db, DisplaySettings::main_window_defaults()); }},
    };
    // The lambdas are only stored above and run below, so one close covers them all.
    db_.close();
    for (const auto& [name, call] : calls) {
        try {
            call(db_);
            // Records the failure and goes on, so one run names each method that stays silent. An
            // exception of another type is not caught here and ends the test.
            ADD_FAILURE() << name << " did not throw";
        } catch (const CppSQLite3Exception& e) {
            // 1000 is the wrapper's own code, outside SQLite's primary result codes, so callers
            // can tell it from an engine error.
            EXPECT_EQ(e.error_code(), CPPSQLITE_ERROR) << name;
            EXPECT_STREQ(e.what(), "CPPSQLITE_ERROR[1000]: Database not open") << name;
        }
    }
}

TEST_F(StoreErrorsTest, AMissingTableIsAnEngineError) {
    // The connection stays open here, so the error comes from SQLite itself: 1 is SQLITE_ERROR,
    // which it returns when a statement names an unknown table.
    db_.exec_dml("drop table History_tbl");
    try {
        SearchHistoryStore(db_).all_entries();
        ADD_FAILURE() << "no error";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.error_code(), 1);
        EXPECT_STREQ(e.what(), "SQLITE_ERROR[1]: no such table: History_tbl");
    }
}

// Each case seeds rows, makes one table refuse writes, runs the action and expects the dump to
// equal the one taken before it. Raise(abort) undoes only the statement that fired the trigger and
// leaves an open transaction open, so statements that ran earlier in the sequence come back only
// if the store rolls back.
TEST_F(StoreErrorsTest, ASequenceRefusedPartWayLeavesTheFileAsItWas) {
    struct Case {
        const char* name;
        Act seed;
        // The table whose writes fail, and for which rows (an SQL condition on "new").
        const char* table;
        // A function and not a fixed string, because it is called after seeding and may need an id
        // the database has just assigned.
        std::function<std::string(StoreErrorsTest&)> when;
        Act act;
    };
    // The SQL condition 1 is true for each row, so the first insert or update on the table fails;
    // a delete still passes, as no trigger covers it.
    const auto always = [](StoreErrorsTest&) { return std::string("1"); };
    const Case cases[] = {
        {"login of a known account",
         [](auto& db) {
             AccountStore(db).remember_login({"zhang", "pw", true, true});
         },
         "Account_tbl", always,
         [](auto& db) {
             // Differs from the seed in the password and the last flag. A login re-inserts the
             // account row, so a lost row or a half-changed one would show in the dump.
             AccountStore(db).remember_login({"zhang", "new", true, false});
         }},
        {"search history record",
         [](auto& db) {
             SearchHistoryStore(db).record({0, "南京", "钢材", ""});
             // The second entry makes 南京 the older one, so recording it again also has an order to
             // disturb.
             SearchHistoryStore(db).record({0, "上海", "", ""});
         },
         "History_tbl", always,
         [](auto& db) {
             SearchHistoryStore(db).record({0, "南京", "钢材", ""});
         }},
        {"search history entry run again",
         [](auto& db) {
             SearchHistoryStore(db).record({0, "南京", "钢材", ""});
         },
         "History_tbl", always,
         [](auto& db) {
             SearchHistoryStore s(db);
             // Reading is not refused, so newest() still works; value() is valid because the seed
             // left one entry.
             s.rerun_entry(s.newest().value());
         }},
        {"followed search",
         [](auto& db) {
             FollowedSearchStore(db).follow({0, "南京", "", ""});
         },
         "MySearch_tbl", always,
         [](auto& db) {
             FollowedSearchStore(db).follow({0, "上海", "", ""});
         }},
        {"saved search",
         [](auto& db) {
             SavedSearchStore(db).save({0, "南京", "", ""});
         },
         "CustomSearch_tbl", always,
         [](auto& db) {
             SavedSearchStore(db).save({0, "南京", "", ""});
         }},
        {"saved searches exchanged, second write refused",
         [](auto& db) {
             SavedSearchStore(db).save({0, "南京", "", ""});
             SavedSearchStore(db).save({1, "上海", "", ""});
         },
         "CustomSearch_tbl",
         [](StoreErrorsTest& t) {
             // Picks the first saved search by its lowest id. Writes whose new row carries the
             // other id pass, which lets the exchange fail with one row already changed.
             return "new.id = " + std::to_string(t.id_of("select min(id) from CustomSearch_tbl"));
         },
         [](auto& db) {
             const auto list = SavedSearchStore(db).newest_first();
             SavedSearchStore(db).exchange(list[1].id, list[0].id);
         }},
        {"typed keyword",
         [](auto& db) { KeywordHistoryStore::typed_keywords(db).remember("钢材"); }, "keyword_tbl",
         always, [](auto& db) { KeywordHistoryStore::typed_keywords(db).remember("钢材"); }},
        {"search list", [](auto& db) { KeywordHistoryStore::search_lists(db).remember("a|b"); },
         "Searchkeyword_tbl", always,
         [](auto& db) { KeywordHistoryStore::search_lists(db).remember("a|b"); }},
        {"highlight keywords saved",
         [](auto& db) {
             HighlightKeywordStore(db).replace({"甲", "乙"});
         },
         "Highkey_tbl", [](StoreErrorsTest&) { return std::string("new.keyword = '丁'"); },
         [](auto& db) {
             // 丙 passes the trigger and 丁 is refused, so the old words 甲 and 乙 must return and 丙
             // must not stay.
             HighlightKeywordStore(db).replace({"丙", "丁"});
         }},
        {"feature keyword added again", [](auto& db) { FeatureKeywordStore(db).add("甲"); },
         "Featurekeyword_tbl", always, [](auto& db) { FeatureKeywordStore(db).add("甲"); }},
        {"feature keywords exchanged, second write refused",
         [](auto& db) {
             FeatureKeywordStore(db).add("甲");
             FeatureKeywordStore(db).add("乙");
         },
         "Featurekeyword_tbl", [](StoreErrorsTest&) { return std::string("new.keyword = '甲'"); },
         [](auto& db) {
             // The list reads 乙, 甲. Only a write that puts 甲 into a row is refused; the one for 乙
             // passes.
             const auto list = FeatureKeywordStore(db).newest_first();
             FeatureKeywordStore(db).exchange(list[0].id, list[1].id);
         }},
        {"publish recorded again",
         [](auto& db) {
             SendHistoryStore(db).record({0, 1, 5, "上海", "杭州", "有货", "1"});
         },
         "SendHistory_tbl", always,
         [](auto& db) {
             // Same text as the seed with another type, time, place and phone, so it takes the
             // path that replaces a row.
             SendHistoryStore(db).record({0, 2, 6, "北京", "杭州", "有货", "2"});
         }},
        {"application list, history rename refused",
         [](auto& db) {
             AppStore(db).replace_apps({{7, "网上车库", "u1"}, {8, "我的车队", "u2"}});
             AppStore(db).remember_tab("网上车库", "u1");
             AppStore(db).remember_tab("我的车队", "u2");
         },
         "TabHistory_tbl", [](StoreErrorsTest&) { return std::string("new.appid = 8"); },
         [](auto& db) {
             // Both ids stay while names and urls change, so the tab history has to follow. The
             // refusal is in TabHistory_tbl, so the undo must also cover the new list in
             // MyApp_tbl.
             AppStore(db).replace_apps({{7, "车库", "v1"}, {8, "车队", "v2"}});
         }},
        {"tab opened again", [](auto& db) { AppStore(db).remember_tab("网上车库", "u1"); },
         "TabHistory_tbl", always, [](auto& db) { AppStore(db).remember_tab("网上车库", "u2"); }},
        {"skin look replaced",
         [](auto& db) {
             SkinStore(db).remember({3, 1, 2, 3, 4});
         },
         "skin_tab", always,
         [](auto& db) {
             SkinStore(db).remember({3, 5, 6, 7, 8});
         }},
        {"option switch added and set",
         [](auto& db) { db.exec_dml("delete from Setting2_tbl where setname='SendAutoClose'"); },
         "Setting2_tbl", [](StoreErrorsTest&) { return std::string("new.setvalue = 'false'"); },
         [](auto& db) { OptionSwitches(db).set_adding_row(setting2::kSendAutoClose, false); }},
    };
    // The cases share one database, so each turn has to remove its triggers and rows before the
    // next. The last case deletes the switch row first, so a row added before the value false is
    // refused must vanish again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.seed(db_);
        // Comes after the seed, whose own writes to the table would be refused otherwise.
        refuse_writes(c.table, c.when(*this));
        const std::vector<std::string> before = snapshot();
        try {
            c.act(db_);
            ADD_FAILURE() << "not refused";
        } catch (const CppSQLite3Exception& e) {
            // 19 is SQLITE_CONSTRAINT, the code raise(abort) gives; checking the text too shows
            // that the trigger, not a real constraint, stopped the call.
            EXPECT_EQ(e.error_code(), 19);
            EXPECT_STREQ(e.what(), "SQLITE_CONSTRAINT[19]: refused");
        }
        EXPECT_EQ(snapshot(), before);
        // The connection is usable afterwards: no transaction was left open.
        db_.exec_dml("drop trigger refuse_insert");
        // The trigger names are fixed, so a leftover would make the next refuse_writes() fail.
        db_.exec_dml("drop trigger refuse_update");
        db_.exec_dml("begin");
        db_.exec_dml("commit");
        // Two cases in a row seed History_tbl and two seed Featurekeyword_tbl with 甲; a leftover
        // row would change what the second starts from. Setting2_tbl is not emptied; the case that
        // changes it comes last.
        for (const char* table :
             {"Account_tbl", "History_tbl", "MySearch_tbl", "CustomSearch_tbl", "keyword_tbl",
              "Searchkeyword_tbl", "Highkey_tbl", "Featurekeyword_tbl", "SendHistory_tbl",
              "MyApp_tbl", "TabHistory_tbl", "skin_tab"}) {
            db_.exec_dml(std::string("delete from ") + table);
        }
    }
}

}  // namespace
}  // namespace kemo
