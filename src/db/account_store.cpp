/*
 * Keeps the remembered accounts in Account_tbl, where the highest id marks the latest login.
 * remember_login() replaces an account's row with a freshly inserted one, which is how the account
 * becomes the one newest() returns; the other writers update rows in place and leave that order
 * alone. publish_choices() and chosen_skin() take their values from the row find() returns. An
 * update for a username without a row changes nothing and reports nothing.
 */
#include "db/account_store.h"

#include <charconv>

#include "db/savepoint.h"

namespace kemo {
namespace {

// Values of a new account row.
constexpr int kNewAccountShowTel = 1;
constexpr int kNewAccountPlaySound = 1;

// Fields are fetched by column name, so the column order behind `select *` does not matter, but
// each name used here must exist in the table.
StoredAccount read_account(const CppSQLite3Query& q) {
    StoredAccount a;
    a.id = q.get_int_field("id");
    a.isautologin = q.get_int_field("isautologin");
    a.resendinv = q.get_int_field("resendinv");
    a.resendnum = q.get_int_field("resendnum");
    a.isonlyemergency = q.get_int_field("isonlyemergency");
    a.isshowtel = q.get_int_field("isshowtel");
    a.isplaysound = q.get_int_field("isplaysound");
    a.username = q.get_string_field("username");
    a.password = q.get_string_field("password");
    a.maintitle = q.get_string_field("maintitle");
    a.skin = q.get_string_field("skin");
    a.loginlogo = q.get_string_field("loginlogo");
    return a;
}

}  // namespace

std::optional<StoredAccount> AccountStore::newest() const {
    CppSQLite3Query q = db_.exec_query("select * from Account_tbl order by id desc limit 1");
    if (q.eof()) return std::nullopt;
    return read_account(q);
}

// Should a username have several rows, the one with the lowest id is returned, whereas the updates
// below reach all of them.
std::optional<StoredAccount> AccountStore::find(std::string_view username) const {
    CppSQLite3Query q = db_.exec_query(
        "select * from Account_tbl where username=? order by id limit 1", {username});
    if (q.eof()) return std::nullopt;
    return read_account(q);
}

std::optional<std::string> AccountStore::remember_login(const LoginChoice& login) {
    // Groups the delete, the update and the insert: if the insert failed on its own, a known
    // account would already have lost its row and its choices.
    Savepoint group(db_);
    // Has to be read before the delete, because the old row's choices, title, skin and picture
    // survive only in this copy.
    const std::optional<StoredAccount> known = find(login.username);
    StoredAccount row;
    if (known) {
        row = *known;
    } else {
        row.isonlyemergency = contact_flag::kNewAccount;
        row.isshowtel = kNewAccountShowTel;
        row.isplaysound = kNewAccountPlaySound;
    }
    // Automatic login counts only together with a remembered account, since otherwise the row
    // holds no password to log in with.
    const bool auto_login = login.remember_account && login.auto_login;
    if (known) {
        db_.exec_dml("delete from Account_tbl where username = ?", {login.username});
        // The account's own row is already gone here, so this clears the flag of the other
        // accounts.
        db_.exec_dml("update Account_tbl set isautologin = 0");
    }
    // The id is not given, so the database assigns it. Username and password come from this login,
    // the choices from `row`.
    db_.exec_dml(
        "insert into Account_tbl (isautologin,resendinv,resendnum,isonlyemergency,isshowtel,"
        "isplaysound,username,password,maintitle,skin,loginlogo) values (?,?,?,?,?,?,?,?,?,?,?)",
        {auto_login ? 1 : 0, row.resendinv, row.resendnum, row.isonlyemergency, row.isshowtel,
         row.isplaysound, login.username,
         login.remember_account ? std::string_view(login.password) : std::string_view(),
         row.maintitle, row.skin, row.loginlogo});
    group.commit();
    if (!known) return std::nullopt;
    // A known account without a title yields an empty string, which the caller can tell apart from
    // the nullopt of a new account.
    return known->maintitle;
}

// Without a row, the defaults of PublishChoices are returned unchanged.
PublishChoices AccountStore::publish_choices(std::string_view username) const {
    PublishChoices choices;
    if (const std::optional<StoredAccount> account = find(username)) {
        choices.contact_flags = account->isonlyemergency;
        choices.resend_interval = account->resendinv;
        choices.resend_count_index = account->resendnum;
    }
    return choices;
}

void AccountStore::store_publish_choices(std::string_view username, const PublishChoices& c) {
    db_.exec_dml(
        "update Account_tbl set resendinv = ?,resendnum = ?,isonlyemergency = ? "
        "where username = ?",
        {c.resend_interval, c.resend_count_index, c.contact_flags, username});
}

void AccountStore::set_arrival_sound(std::string_view username, bool on) {
    db_.exec_dml("update Account_tbl set isplaysound = ? where username=?", {on ? 1 : 0, username});
}

void AccountStore::cancel_auto_login(std::string_view username) {
    db_.exec_dml("update Account_tbl set isautologin = 0 where username = ?", {username});
}

void AccountStore::store_login_picture(std::string_view username, std::string_view picture) {
    db_.exec_dml("update Account_tbl set loginlogo=? where username=?", {picture, username});
}

bool AccountStore::store_main_title(std::string_view username, std::string_view title) {
    if (title.empty()) return false;
    db_.exec_dml("update Account_tbl set maintitle=? where username=?", {title, username});
    return true;
}

std::optional<int> AccountStore::chosen_skin(std::string_view username) const {
    const std::optional<StoredAccount> account = find(username);
    if (!account || account->skin.empty()) return std::nullopt;
    const std::string& text = account->skin;
    int skin = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), skin);
    // The whole text must be a number from 0 up: "12" gives 12, while "12a", "-1" and a number too
    // large for int give nothing.
    if (error != std::errc() || end != text.data() + text.size() || skin < 0) return std::nullopt;
    return skin;
}

void AccountStore::store_skin(std::string_view username, int skin) {
    db_.exec_dml("update Account_tbl set skin=? where username=?",
                 {std::to_string(skin), username});
}

}  // namespace kemo
