/*
 * Loads the server's accounts from JSON and looks them up by name or user id. load_file() reads
 * the file and hands its text to parse(), which checks one entry after another, refuses duplicates
 * through find() and find_user(), and adds the entry to the store. The first problem throws, so a
 * caller gets either a complete set or none. Lookups return an index for at() and scan the
 * accounts in order.
 */
#include "server_accounts.h"

#include <json/json.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kemo {
namespace {

// Changes ASCII letters alone and ignores the locale, so the bytes of UTF-8 names are compared as
// they are.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// An absent member counts as 0, while one of the wrong type throws with the account's place in the
// file.
std::int32_t int_member(const Json::Value& v, const char* name, const std::string& where) {
    const Json::Value& m = v[name];
    if (m.isNull()) return 0;
    if (!m.isInt()) throw std::runtime_error(where + ": \"" + name + "\" must be an integer");
    return m.asInt();
}

bool bool_member(const Json::Value& v, const char* name, const std::string& where) {
    const Json::Value& m = v[name];
    if (m.isNull()) return false;
    if (!m.isBool()) throw std::runtime_error(where + ": \"" + name + "\" must be true or false");
    return m.asBool();
}

}  // namespace

std::string Account::field(std::string_view name) const {
    auto it = fields.find(std::string(name));
    return it == fields.end() ? std::string() : it->second;
}

const std::vector<std::string_view>& ServerAccounts::text_field_names() {
    // The views point at string literals, which live as long as the program. parse() accepts
    // exactly these names as text fields; other unknown members are passed over without an error.
    static const std::vector<std::string_view> kNames = {
        "Name",     "Rank",    "City",       "Town",        "CreateCity", "DefaultCity",
        "Phone1",   "Phone2",  "Mobile",     "NetPhone",    "UserType",   "Gender",
        "CardID",   "Company", "CreditSite", "YellowPages", "WebSite",    "Address",
        "RealName", "VIPID",   "Number",     "LocalKeyWord"};
    return kNames;
}

ServerAccounts ServerAccounts::load_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot read the accounts file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parse(buffer.str(), path);
}

ServerAccounts ServerAccounts::parse(std::string_view json, const std::string& origin) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors)) {
        throw std::runtime_error(origin + ": not valid JSON: " + errors);
    }
    // Both a bare array and an object with an "accounts" array are accepted. An object without
    // that member yields null here, which the array check below refuses.
    const Json::Value& list = root.isObject() ? root["accounts"] : root;
    if (!list.isArray()) throw std::runtime_error(origin + ": expected an array of accounts");

    ServerAccounts store;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& v = list[i];
        // Messages count accounts from 1, so index 0 is reported as "account 1".
        std::string where = origin + ": account " + std::to_string(i + 1);
        if (!v.isObject()) throw std::runtime_error(where + ": not an object");
        Account a;
        a.account = v["Account"].asString();
        a.password_hash = v["PasswordHash"].asString();
        if (a.account.empty()) throw std::runtime_error(where + ": \"Account\" is missing");
        if (a.password_hash.empty()) {
            throw std::runtime_error(where + ": \"PasswordHash\" is missing");
        }
        a.user_id = int_member(v, "UserID", where);
        // Catches a missing UserID too, since int_member() returns 0 for it.
        if (a.user_id <= 0) throw std::runtime_error(where + ": \"UserID\" must be positive");
        a.send_interval = int_member(v, "SendInterval", where);
        a.max_resend = int_member(v, "MaxReSendList", where);
        a.daily_limit = int_member(v, "DailyLimit", where);
        a.locked = bool_member(v, "Locked", where);
        a.test_user = bool_member(v, "TestUser", where);
        std::string second = v["SecondLogin"].asString();
        if (!second.empty() && second != "replace" && second != "refuse") {
            throw std::runtime_error(where + ": \"SecondLogin\" must be \"replace\" or \"refuse\"");
        }
        // A missing or empty SecondLogin means the same as "replace".
        a.refuse_second_login = second == "refuse";
        for (std::string_view name : text_field_names()) {
            const Json::Value& m = v[std::string(name)];
            if (m.isNull()) continue;
            if (!m.isString()) {
                throw std::runtime_error(where + ": \"" + std::string(name) + "\" must be text");
            }
            a.fields[std::string(name)] = m.asString();
        }
        // find() ignores ASCII case, so "Bob" and "bob" are duplicates. The check must come before
        // add(), or the account would find itself.
        if (store.find(a.account))
            throw std::runtime_error(where + ": duplicate name " + a.account);
        if (store.find_user(a.user_id)) {
            throw std::runtime_error(where + ": duplicate UserID " + std::to_string(a.user_id));
        }
        store.add(std::move(a));
    }
    return store;
}

std::optional<std::size_t> ServerAccounts::find(std::string_view account) const {
    for (std::size_t i = 0; i < accounts_.size(); ++i) {
        if (same_name(accounts_[i].account, account)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> ServerAccounts::find_user(std::int32_t user_id) const {
    for (std::size_t i = 0; i < accounts_.size(); ++i) {
        if (accounts_[i].user_id == user_id) return i;
    }
    return std::nullopt;
}

// Does not look for duplicates, which is up to the caller; with two equal names find() returns the
// first. Accounts are appended, so indexes stay valid, but a reference from at() may dangle once
// the vector grows.
void ServerAccounts::add(Account account) { accounts_.push_back(std::move(account)); }

}  // namespace kemo
