// Every text a store keeps comes back byte for byte, whatever it holds, and never
// changes any other row or table.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/account_store.h"
#include "db/app_store.h"
#include "db/feature_keyword_store.h"
#include "db/followed_search_store.h"
#include "db/highlight_keyword_store.h"
#include "db/keyword_history_store.h"
#include "db/option_switches.h"
#include "db/saved_search_store.h"
#include "db/search_history_store.h"
#include "db/send_history_store.h"
#include "store_test_support.h"

namespace kemo {
namespace {

using RoundTrip = std::function<std::string(CppSQLite3DB&, const std::string&)>;

struct Column {
    const char* name;
    RoundTrip round_trip;  // stores the text, reads it back
};

std::string only(const std::vector<std::string>& values) {
    EXPECT_EQ(values.size(), 1u);
    return values.empty() ? std::string("<none>") : values.front();
}

// Each entry runs against emptied tables, so newest() and index 0 can only meet the rows it stored
// itself. Where a path copies text from row to row, the entry takes that path, as a second write
// could alter what the first kept.
const Column kColumns[] = {
    {"Account_tbl.username",
     [](CppSQLite3DB& db, const std::string& t) {
         AccountStore(db).remember_login({t, "pw", true, false});
         return AccountStore(db).newest().value().username;
     }},
    {"Account_tbl.password",
     [](CppSQLite3DB& db, const std::string& t) {
         AccountStore(db).remember_login({"zhang", t, true, true});
         return AccountStore(db).find("zhang").value().password;
     }},
    {"Account_tbl.maintitle",
     [](CppSQLite3DB& db, const std::string& t) {
         AccountStore s(db);
         s.remember_login({"zhang", "", true, false});
         s.store_main_title("zhang", t);
         // The title survives the next login, which re-inserts the row.
         return s.remember_login({"zhang", "", true, false}).value();
     }},
    {"Account_tbl.loginlogo",
     [](CppSQLite3DB& db, const std::string& t) {
         AccountStore s(db);
         s.remember_login({"zhang", "", true, false});
         s.store_login_picture("zhang", t);
         // This login re-inserts the row, so the picture has to be carried over from the old one.
         s.remember_login({"zhang", "", true, false});
         return s.newest().value().loginlogo;
     }},
    {"History_tbl.city",
     [](CppSQLite3DB& db, const std::string& t) {
         SearchHistoryStore(db).record({0, t, "k", ""});
         return SearchHistoryStore(db).newest().value().values.city;
     }},
    {"History_tbl.key1 (history entry run again)",
     [](CppSQLite3DB& db, const std::string& t) {
         SearchHistoryStore s(db);
         s.record({0, "", t, ""});
         s.rerun_entry(s.newest().value());
         return s.newest().value().values.key1;
     }},
    {"History_tbl.key2",
     [](CppSQLite3DB& db, const std::string& t) {
         SearchHistoryStore(db).record_from_form({0, "", "", t});
         return SearchHistoryStore(db).newest().value().values.key2;
     }},
    {"MySearch_tbl.key1",
     [](CppSQLite3DB& db, const std::string& t) {
         FollowedSearchStore(db).follow({1, "城", t, ""});
         return FollowedSearchStore(db).followed().value().key1;
     }},
    {"CustomSearch_tbl.city (after an exchange)",
     [](CppSQLite3DB& db, const std::string& t) {
         SavedSearchStore s(db);
         s.save({0, t, "", ""});
         s.save({0, "other", "", ""});
         const auto list = s.newest_first();
         s.exchange(list[0].id, list[1].id);
         // t was saved first, so list[0] is the other search; the exchange brings t to the front,
         // where a newest-first read finds it.
         return s.newest_first()[0].values.city;
     }},
    {"keyword_tbl.key",
     [](CppSQLite3DB& db, const std::string& t) {
         KeywordHistoryStore::typed_keywords(db).remember(t);
         return only(KeywordHistoryStore::typed_keywords(db).newest_first());
     }},
    {"Searchkeyword_tbl.keyword",
     [](CppSQLite3DB& db, const std::string& t) {
         KeywordHistoryStore::search_lists(db).remember(t);
         return KeywordHistoryStore::search_lists(db).newest().value();
     }},
    {"Highkey_tbl.keyword",
     [](CppSQLite3DB& db, const std::string& t) {
         // A separator inside the text must not split it: only() fails when more than one word
         // comes back.
         HighlightKeywordStore(db).replace({t});
         return only(HighlightKeywordStore(db).highlight_words());
     }},
    {"Featurekeyword_tbl.keyword (after an exchange)",
     [](CppSQLite3DB& db, const std::string& t) {
         FeatureKeywordStore s(db);
         s.add(t);
         // Added second and so newest; after the exchange t is the first of words().
         s.add("别的");
         const auto list = s.newest_first();
         s.exchange(list[0].id, list[1].id);
         return s.words()[0];
     }},
    {"SendHistory_tbl.msg",
     [](CppSQLite3DB& db, const std::string& t) {
         SendHistoryStore(db).record({0, 1, 0, "a", "b", t, "c"});
         return SendHistoryStore(db).newest_first().at(0).msg;
     }},
    {"SendHistory_tbl.tel",
     [](CppSQLite3DB& db, const std::string& t) {
         SendHistoryStore(db).record({0, 1, 0, "a", "b", "m", t});
         return SendHistoryStore(db).newest_first().at(0).tel;
     }},
    {"MyApp_tbl.text",
     [](CppSQLite3DB& db, const std::string& t) {
         AppStore(db).replace_apps({{1, t, "http://a"}});
         // The text is also the search value here; if it failed to match, value() would throw
         // instead of returning.
         return AppStore(db).find_app(t).value().text;
     }},
    {"TabHistory_tbl.url (renamed by a new list)",
     [](CppSQLite3DB& db, const std::string& t) {
         AppStore s(db);
         s.replace_apps({{1, "应用", "http://a"}});
         s.remember_tab("应用", "http://a");
         // Same app id and name with t as the new url, so t reaches the tab history through the
         // list update, not through remember_tab().
         s.replace_apps({{1, "应用", t}});
         return s.recent_tabs().at(0).url;
     }},
    {"Setting2_tbl CustomerSearch",
     [](CppSQLite3DB& db, const std::string& t) {
         // Setting2_tbl is not emptied between texts, so each new text has to overwrite the last.
         OptionSwitches(db).set_customer_search(t);
         return OptionSwitches(db).customer_search();
     }},
};

class StoreTextRoundTripTest : public test::StoreTest {
  protected:
    // Dumps a table the round trips are not meant to change; read without the order by id that
    // rows() adds.
    std::vector<std::string> rows_of_version() {
        return test::rows_of(db_, "select * from Version");
    }
};

// Runs the 18 columns against the 9 awkward texts, 162 round trips in one database. The table
// names and the Version rows are read once at the start and compared after each trip, so text that
// ran as SQL and dropped a table or touched Version is tied to its column.
TEST_F(StoreTextRoundTripTest, EveryColumnKeepsAwkwardTextUnchanged) {
    const std::vector<std::string> tables = test::table_names(db_);
    const std::vector<std::string> versions = rows_of_version();
    for (const Column& column : kColumns) {
        for (const std::string& text : test::awkward_texts()) {
            SCOPED_TRACE(std::string(column.name) + " with " + text.substr(0, 40));
            for (const char* table :
                 {"Account_tbl", "History_tbl", "MySearch_tbl", "CustomSearch_tbl", "keyword_tbl",
                  "Searchkeyword_tbl", "Highkey_tbl", "Featurekeyword_tbl", "SendHistory_tbl",
                  "MyApp_tbl", "TabHistory_tbl"}) {
                db_.exec_dml(std::string("delete from ") + table);
            }
            // std::string compares length and each byte, so the part after the embedded NUL
            // counts: that text must come back with 10 bytes.
            EXPECT_EQ(column.round_trip(db_, text), text);
            EXPECT_EQ(test::table_names(db_), tables);
            EXPECT_EQ(rows_of_version(), versions);
        }
    }
}

}  // namespace
}  // namespace kemo
