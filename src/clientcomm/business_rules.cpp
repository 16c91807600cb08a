/*
 * Applies the client's own rules around publishing and searching. Publishing passes a notice
 * through three steps in a fixed order, each working on the type or text the one before left. The
 * search side splits comma-separated city names and looks each up in the city list, either to
 * build area codes or to compare provinces with the account's home. Nothing is kept between calls.
 */
#include "business_rules.h"

#include <array>

#include "account_record.h"
#include "info/city_list.h"
#include "sotp_vocabulary.h"
#include "text/gbk.h"

namespace kemo {
namespace {

constexpr std::array<std::int32_t, 6> kSmallCargoCities = {349, 352, 353, 357, 358, 359};
constexpr std::array<std::string_view, 13> kSmallCargoWords = {
    "零担", "漂货", "轻货", "捎货", "1立方", "1方",  "2方",
    "3方",  "4方",  "5方",  "小件", "小货",  "公斤",
};
constexpr std::array<std::string_view, 4> kTypePrefixCities = {"扬州", "南通", "泰州", "淮安"};

// Calls fn for empty pieces too: "a,,b" gives "a", "" and "b", and an empty text gives one empty
// piece.
template <typename Fn>
void for_each_piece(std::string_view text, char separator, Fn&& fn) {
    for (;;) {
        std::size_t at = text.find(separator);
        fn(text.substr(0, at));
        if (at == std::string_view::npos) return;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

PublishedNotice apply_publish_rules(std::int32_t type, std::int32_t city_id, std::string message,
                                    const AccountRecord& account) {
    // This must run before the type prefixes: a notice turned into small cargo here matches
    // neither prefix below, and the words are sought in the text as the user wrote it.
    bool small_cargo_city = false;
    for (std::int32_t id : kSmallCargoCities) small_cargo_city |= id == city_id;
    if (small_cargo_city) {
        for (std::string_view word : kSmallCargoWords) {
            if (message.find(word) != std::string::npos) {
                type = notice_type::kLessThanTruckload;
                break;
            }
        }
    }

    for (std::string_view city : kTypePrefixCities) {
        if (account.city != city) continue;
        if (type == notice_type::kCargo) message = "[货源]" + message;
        if (type == notice_type::kTrucks) message = "[车源]" + message;
        break;
    }

    // Runs last, so the place name stands in front of a type prefix, if there is one.
    if (account.create_city == "鞍山") {
        // The last two bytes of the telephone text as the wire carries it.
        const std::string phone = utf8_to_gbk(account.net_phone).text;
        // A GBK Chinese character takes two bytes, so the tail is the last character. A text of
        // only that character gets no prefix.
        if (phone.size() > 2) {
            const std::string_view tail = std::string_view(phone).substr(phone.size() - 2);
            if (tail == utf8_to_gbk("鞍").text)
                message = "鞍山:" + message;
            else if (tail == utf8_to_gbk("海").text)
                message = "海城:" + message;
            else if (tail == utf8_to_gbk("辽").text)
                message = "辽阳:" + message;
        }
    }
    return {type, std::move(message)};
}

std::string area_code_list(std::string_view city_names, const CCityList& cities) {
    std::string codes;
    // An empty result can't mark the first piece, since an unknown name adds nothing: unknown then
    // 北京 must give ",010".
    bool first = true;
    for_each_piece(city_names, ',', [&](std::string_view name) {
        if (!first) codes += ',';
        first = false;
        codes += cities.get_area_code(name);
    });
    return codes;
}

std::int32_t city_id_of(std::string_view city, const CCityList& cities) {
    return cities.get_city_id(city);
}

bool search_scope_allows(const AccountRecord& account, std::string_view city_names,
                         const CCityList& cities) {
    const std::string& user_type = account.user_type;
    // The level is the third character from the end, so "0100" has level 1; shorter types count as
    // level 0, without limits.
    const char level = user_type.size() < 3 ? '0' : user_type[user_type.size() - 3];
    if (level == '0') return true;
    // The whole list is compared, so level 2 allows just the home city alone.
    if (level == '2') return city_names == account.city;
    if (level != '1') return false;

    const std::string_view home = cities.find_province(account.city);
    bool allowed = true;
    for_each_piece(city_names, ',', [&](std::string_view piece) {
        std::string_view province = cities.find_province(piece);
        // Counts both cities as part of 河北, so a 河北 account may search them.
        if (province == "北京" || province == "天津") province = "河北";
        if (province != home) allowed = false;
    });
    return allowed;
}

}  // namespace kemo
