#pragma once
// The accounts that logged in on this machine (Account_tbl), one row each, the newest
// (highest id) being the account the login window offers next time. Each row also keeps
// that account's choices: automatic login, the arrival sound, the publishing window's
// contact options and re-publish choice, the advertised title, the skin and the login
// picture.
//
// Errors are CppSQLite3Exception. The login window ignores them (an unreadable file
// looks like a first start; a failed remember_login leaves the login going on), and so
// does the main window when it reads the newest account at start-up and stores the
// login picture or the title fetched from the web back end. The publishing window
// ignores them when it stores its choices after a publish.

#include <optional>
#include <string>
#include <string_view>

#include "db/cppsqlite3_db.h"

namespace kemo {

// Bits of the contact flags (isonlyemergency): which optional contact items the
// publishing window ticks.
namespace contact_flag {
inline constexpr int kNetPhone = 1;
inline constexpr int kCompany = 2;
inline constexpr int kRealName = 4;
inline constexpr int kPhone2First = 8;    // 8, 16, 32, 64: pieces 1-4 of Phone2
inline constexpr int kMobileFirst = 128;  // 128, 256, 512, 1024: pieces 1-4 of Mobile
// A new account ticks everything.
inline constexpr int kNewAccount = 2047;
// An account without a row: NetPhone, Company and RealName.
inline constexpr int kWithoutRow = 7;
}  // namespace contact_flag

struct StoredAccount {
    int id = 0;
    int isautologin = 0;      // 1: log in at start without a click
    int resendinv = 0;        // remembered re-publish interval, minutes
    int resendnum = 0;        // remembered re-publish count entry
    int isonlyemergency = 0;  // contact flags
    int isshowtel = 0;
    int isplaysound = 0;  // 1: play the arrival sound for live search hits
    std::string username;
    std::string password;  // empty unless the account was remembered
    std::string maintitle;
    std::string skin;       // chosen skin number as decimal text; empty when none
    std::string loginlogo;  // Base64 text of the login picture

    bool operator==(const StoredAccount&) const = default;
};

// What the login window knows when the user presses "loginbtn".
struct LoginChoice {
    std::string username;
    std::string password;
    bool remember_account = false;  // "savepwdchk"
    bool auto_login = false;        // "autologinchk"
};

// The publishing window's remembered choices.
struct PublishChoices {
    int contact_flags = contact_flag::kWithoutRow;
    int resend_interval = 0;     // minutes; 0 when not remembered
    int resend_count_index = 0;  // entry of the count box; 0 when not remembered

    bool operator==(const PublishChoices&) const = default;
};

class AccountStore {
  public:
    explicit AccountStore(CppSQLite3DB& db) : db_(db) {}

    // The account that logged in last (login window, main window at start-up).
    std::optional<StoredAccount> newest() const;
    std::optional<StoredAccount> find(std::string_view username) const;

    // Remembers a login by button as the newest account: a known account keeps its
    // choices, title, skin and picture and every other account stops logging in
    // automatically; a new one starts with the new-account values. Without "remember"
    // the password is kept empty and automatic login off. Returns the known account's
    // title (nothing for a new account). All or nothing.
    std::optional<std::string> remember_login(const LoginChoice& login);

    // The publishing window's choices for the account; kWithoutRow flags and no
    // re-publish choice when the account has no row.
    PublishChoices publish_choices(std::string_view username) const;
    // Stores the choices after a publish (0, 0 for the re-publish choice when it is not
    // to be remembered).
    void store_publish_choices(std::string_view username, const PublishChoices& choices);

    // The main window's "menu_searchsound".
    void set_arrival_sound(std::string_view username, bool on);
    // The main window's "menu_user_cancelautologin".
    void cancel_auto_login(std::string_view username);
    // The login picture fetched from the web back end, stored as received.
    void store_login_picture(std::string_view username, std::string_view picture);
    // The advertised main-window title; an empty title leaves the stored one: false.
    bool store_main_title(std::string_view username, std::string_view title);

    // The skin the account chose; nothing when none, or when the stored text is not a
    // skin number.
    std::optional<int> chosen_skin(std::string_view username) const;
    void store_skin(std::string_view username, int skin);

  private:
    CppSQLite3DB& db_;
};

}  // namespace kemo
