#pragma once
// Client-side rules of the business calls: how a published notice is adjusted, how
// city names become area-code lists, and which cities an account may search.

#include <cstdint>
#include <string>
#include <string_view>

namespace kemo {

class CCityList;
struct AccountRecord;

struct PublishedNotice {
    std::int32_t type;
    std::string message;
};

// The small-cargo rule (type 5 for small loads to a few cities), then the type
// prefix ("[货源]"/"[车源]") of some home cities, then the place prefix of 鞍山 accounts.
PublishedNotice apply_publish_rules(std::int32_t type, std::int32_t city_id, std::string message,
                                    const AccountRecord& account);

// "杭州,北京" -> "0571,010"; an unknown name gives an empty code, an empty text one empty code.
std::string area_code_list(std::string_view city_names, const CCityList& cities);

// The area code of a city read as a decimal number (0571 -> 571); 0 for an unknown name.
std::int32_t city_id_of(std::string_view city, const CCityList& cities);

// Whether the account's level allows searching these cities (names joined by ",").
bool search_scope_allows(const AccountRecord& account, std::string_view city_names,
                         const CCityList& cities);

}  // namespace kemo
