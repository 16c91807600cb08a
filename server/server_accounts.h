#pragma once
// The accounts the information server knows, read from a JSON file. Each account holds
// its login name, its salted password hash, the fields of the login answer, and the
// server's own rules for it (locked, test user, daily publish limit, second login).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

struct Account {
    std::string account;        // login name as stored; logins match it ignoring ASCII case
    std::string password_hash;  // PasswordHash form
    std::int32_t user_id = 0;
    std::int32_t send_interval = 0;             // seconds; 0 lets the client use its 60
    std::int32_t max_resend = 0;                // 0 lets the client use its 10
    std::map<std::string, std::string> fields;  // text fields of the login answer by wire name
    bool locked = false;
    bool test_user = false;
    std::int32_t daily_limit = 0;      // notices a day; 0 is unlimited
    bool refuse_second_login = false;  // true: a second login gets 10; false: it replaces the first

    std::string field(std::string_view name) const;
};

class ServerAccounts {
  public:
    // The text fields of the login answer, in the order the account record lists them.
    static const std::vector<std::string_view>& text_field_names();

    // Throws std::runtime_error with the file name and the reason for an unreadable file,
    // malformed JSON, a missing name or hash, or a duplicate name or user id.
    static ServerAccounts load_file(const std::string& path);
    static ServerAccounts parse(std::string_view json, const std::string& origin = "accounts");

    // Index of the account, by name ignoring ASCII case, or by user id.
    std::optional<std::size_t> find(std::string_view account) const;
    std::optional<std::size_t> find_user(std::int32_t user_id) const;
    const Account& at(std::size_t index) const { return accounts_.at(index); }
    std::size_t size() const { return accounts_.size(); }

    void add(Account account);

  private:
    std::vector<Account> accounts_;
};

}  // namespace kemo
