/*
 * Exercises AccountStore against Account_tbl: the row a login leaves behind, the publish choices,
 * the skin and the updates of one account. The fixture inserts starting rows with plain SQL, so
 * the state before a call does not depend on the store under test, and results are read back
 * through the store or with raw selects. account() builds both the rows that go in and the rows
 * expected out. The two tests that loop over whole accounts empty the table before each case, so
 * no case sees rows left by an earlier one.
 */
#include "db/account_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store_test_support.h"

namespace kemo {
namespace {

class AccountStoreTest : public test::StoreTest {
  protected:
    // An account row as an older login left it.
    void add(const StoredAccount& a) {
        // The id column is not listed, so a.id is not written and the table assigns one. The
        // values bind by position and must stay in the order of the column list.
        db_.exec_dml(
            "insert into Account_tbl (isautologin,resendinv,resendnum,isonlyemergency,isshowtel,"
            "isplaysound,username,password,maintitle,skin,loginlogo) values "
            "(?,?,?,?,?,?,?,?,?,?,?)",
            {a.isautologin, a.resendinv, a.resendnum, a.isonlyemergency, a.isshowtel, a.isplaysound,
             a.username, a.password, a.maintitle, a.skin, a.loginlogo});
    }
    // Reads through a second AccountStore on the same db_, so it sees what store_ wrote. A missing
    // row is a non-fatal failure, because the fatal ASSERT forms cannot be used in a function that
    // returns a value; the caller then goes on with a default StoredAccount.
    StoredAccount row_of(const std::string& username) {
        std::optional<StoredAccount> a = AccountStore(db_).find(username);
        EXPECT_TRUE(a.has_value()) << username;
        return a.value_or(StoredAccount{});
    }

    // Takes every column, the id included, so a row that was deleted and inserted again under a
    // new id also counts as changed.
    std::vector<std::string> rows_of_li() {
        return test::rows_of(db_, "select * from Account_tbl where username='li'");
    }

    // db_ belongs to the base class and is therefore constructed before this member that refers to
    // it.
    AccountStore store_{db_};
};

// Fills StoredAccount by position, with 0 for the id, so a comparison with a stored row must first
// copy the real id in. `flags` stands between resendnum and showtel, the place where add() has
// isonlyemergency.
StoredAccount account(std::string name, int autologin, int resendinv, int resendnum, int flags,
                      int showtel, int sound, std::string password, std::string title,
                      std::string skin, std::string logo) {
    return {0,
            autologin,
            resendinv,
            resendnum,
            flags,
            showtel,
            sound,
            std::move(name),
            std::move(password),
            std::move(title),
            std::move(skin),
            std::move(logo)};
}

// An empty table is not an error: the lookups return nullopt, while publish_choices still gives a
// usable value.
TEST_F(AccountStoreTest, NoAccountBeforeTheFirstLogin) {
    EXPECT_FALSE(store_.newest().has_value());
    EXPECT_FALSE(store_.find("zhang").has_value());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(store_.publish_choices("zhang"), (PublishChoices{contact_flag::kWithoutRow, 0, 0}));
    EXPECT_FALSE(store_.chosen_skin("zhang").has_value());
}

// Each case logs in once on top of the rows of zhang and li. A new name gets flags 2047, telephone
// and sound on and no resending; for a known name only the password and the automatic flag follow
// the boxes.
TEST_F(AccountStoreTest, RememberingALoginFollowsTheBoxesAndKeepsAKnownAccountsChoices) {
    // These choices differ from those of a new account (flags 5 instead of 2047, sound 0 instead
    // of 1), so a login that reset them would fail the comparison.
    const StoredAccount known = account("zhang", 0, 20, 3, 5, 0, 0, "old", "张氏物流", "4", "UE5H");
    const StoredAccount other = account("li", 1, 0, 0, 2047, 1, 1, "pw", "", "", "");
    struct Case {
        const char* name;
        LoginChoice login;
        // The stored row expected for the login (its id is checked separately).
        StoredAccount expected;
        // What remember_login returns: the stored title for a known account, nullopt for a new
        // one.
        std::optional<std::string> title;
        // isautologin of "li" afterwards.
        int other_autologin;
    };
    // The automatic box counts only together with the remember box: {false, true} for wang stores
    // isautologin 0 and an empty password. The flag of li tells the two paths apart: it stays 1
    // after the first login of wang, but drops to 0 when the known zhang logs in, even with the
    // automatic box unticked.
    const Case cases[] = {
        {"new account, remembered, automatic",
         {"wang", "secret", true, true},
         account("wang", 1, 0, 0, 2047, 1, 1, "secret", "", "", ""),
         std::nullopt,
         1},
        {"new account, automatic ticked but not remembered",
         {"wang", "secret", false, true},
         account("wang", 0, 0, 0, 2047, 1, 1, "", "", "", ""),
         std::nullopt,
         1},
        {"known account keeps its choices, title, skin and picture",
         {"zhang", "new", true, false},
         account("zhang", 0, 20, 3, 5, 0, 0, "new", "张氏物流", "4", "UE5H"),
         std::string("张氏物流"),
         0},
        {"known account, automatic",
         {"zhang", "new", true, true},
         account("zhang", 1, 20, 3, 5, 0, 0, "new", "张氏物流", "4", "UE5H"),
         std::string("张氏物流"),
         0},
        {"known account not remembered: password emptied",
         {"zhang", "new", false, false},
         account("zhang", 0, 20, 3, 5, 0, 0, "", "张氏物流", "4", "UE5H"),
         std::string("张氏物流"),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_.exec_dml("delete from Account_tbl");
        add(known);
        add(other);
        const std::optional<std::string> title = store_.remember_login(c.login);
        EXPECT_EQ(title, c.title);

        const std::optional<StoredAccount> newest = store_.newest();
        ASSERT_TRUE(newest.has_value());
        StoredAccount expected = c.expected;
        // account() left the id at 0; without this copy the whole-row comparison would fail on the
        // id alone.
        expected.id = newest->id;
        EXPECT_EQ(*newest, expected);
        // Newest means the highest id: above both earlier rows.
        EXPECT_EQ(newest->id, db_.exec_scalar("select max(id) from Account_tbl"));
        // zhang was inserted before li, so being newest now means it has a new id. The count of 1
        // shows that no second row with the old id stayed behind.
        EXPECT_EQ(db_.exec_scalar("select count(*) from Account_tbl where username=?",
                                  {c.login.username}),
                  1);
        EXPECT_EQ(row_of("li").isautologin, c.other_autologin);
        // A login by zhang leaves the two names there were; wang comes as a third.
        EXPECT_EQ(count("Account_tbl"), c.login.username == "zhang" ? 2 : 3);
    }
}

TEST_F(AccountStoreTest, AKnownAccountWithEmptyColumnsIsStoredWithZeroAndEmpty) {
    db_.exec_dml("insert into Account_tbl (username) values ('old')");
    // An empty string, not nullopt: the account is known and merely has no title.
    EXPECT_EQ(store_.remember_login({"old", "pw", true, false}), std::string());
    // rows_of prints NULL as "<null>", so the zeros and empty fields here prove that real values
    // were written in place of NULL.
    EXPECT_EQ(test::rows_of(db_,
                            "select isautologin,resendinv,resendnum,isonlyemergency,isshowtel,"
                            "isplaysound,username,password,maintitle,skin,loginlogo "
                            "from Account_tbl"),
              std::vector<std::string>{"0|0|0|0|0|0|old|pw|||"});
}

TEST_F(AccountStoreTest, PublishChoicesComeBackAsStored) {
    add(account("zhang", 0, 0, 0, 2047, 1, 1, "", "", "", ""));
    EXPECT_EQ(store_.publish_choices("zhang"), (PublishChoices{2047, 0, 0}));
    store_.store_publish_choices("zhang",
                                 {contact_flag::kNetPhone | contact_flag::kMobileFirst, 30, 4});
    // The stored flags are replaced, not merged: or-ing the two flags (129 together) into the
    // earlier 2047 would have left 2047.
    EXPECT_EQ(store_.publish_choices("zhang"), (PublishChoices{129, 30, 4}));
    // Another account without a row still gets the fallback flags.
    EXPECT_EQ(store_.publish_choices("li"), PublishChoices{});
}

// Each case makes one call for zhang and checks one column, then compares the whole row of li with
// its state before the call. An update that lost its condition on the username would fail there.
TEST_F(AccountStoreTest, PerAccountUpdatesTouchOnlyThatAccount) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the store comes
        // in as the argument.
        void (*act)(AccountStore&);
        // The column changed and its value afterwards, read as text.
        const char* column;
        const char* value;
    };
    const Case cases[] = {
        {"sound off", [](AccountStore& s) { s.set_arrival_sound("zhang", false); }, "isplaysound",
         "0"},
        {"sound on", [](AccountStore& s) { s.set_arrival_sound("zhang", true); }, "isplaysound",
         "1"},
        {"cancel automatic login", [](AccountStore& s) { s.cancel_auto_login("zhang"); },
         "isautologin", "0"},
        {"login picture", [](AccountStore& s) { s.store_login_picture("zhang", "iVBORw0K+/=="); },
         "loginlogo", "iVBORw0K+/=="},
        {"main title", [](AccountStore& s) { EXPECT_TRUE(s.store_main_title("zhang", "新标题")); },
         "maintitle", "新标题"},
        {"empty main title leaves the old one",
         [](AccountStore& s) { EXPECT_FALSE(s.store_main_title("zhang", "")); }, "maintitle",
         "旧标题"},
        {"skin", [](AccountStore& s) { s.store_skin("zhang", 12); }, "skin", "12"},
        {"publish choices",
         [](AccountStore& s) {
             s.store_publish_choices("zhang", {7, 10, 2});
         },
         "resendinv", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_.exec_dml("delete from Account_tbl");
        add(account("zhang", 1, 5, 1, 2047, 1, 0, "pw", "旧标题", "3", ""));
        // li shares the title, skin and resend values of zhang, so an update that picked its rows
        // by old value instead of by name would show.
        add(account("li", 1, 5, 1, 2047, 1, 1, "pw", "旧标题", "3", ""));
        const std::vector<std::string> li_before = rows_of_li();
        c.act(store_);
        // A column name cannot be bound as a parameter, so it is joined into the text; it comes
        // from the literals above.
        EXPECT_EQ(test::rows_of(db_, std::string("select ") + c.column +
                                         " from Account_tbl where username='zhang'"),
                  std::vector<std::string>{c.value});
        EXPECT_EQ(rows_of_li(), li_before);
    }
}

// The column holds text, and it counts as a skin only if all of it is digits and the number fits
// an int. "3x" and " 4" are refused whole instead of being read as 3 and 4, "99999999999" is above
// 2147483647, and "0" is a real choice, different from the nullopt of an empty text.
TEST_F(AccountStoreTest, AChosenSkinIsReadOnlyWhenItIsANumber) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"7", 7},
        {"0", 0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"3x", std::nullopt},
        {"-1", std::nullopt},
        {" 4", std::nullopt},
        {"99999999999", std::nullopt},
    };
    add(account("zhang", 0, 0, 0, 2047, 1, 1, "", "", "", ""));
    for (const auto& [text, expected] : cases) {
        // The same row serves all cases, since each update overwrites the skin of the one before.
        db_.exec_dml("update Account_tbl set skin=? where username='zhang'", {text});
        EXPECT_EQ(store_.chosen_skin("zhang"), expected) << '"' << text << '"';
    }
    store_.store_skin("zhang", 15);
    EXPECT_EQ(store_.chosen_skin("zhang"), 15);
    EXPECT_EQ(row_of("zhang").skin, "15");
}

}  // namespace
}  // namespace kemo
