#pragma once
// What a session asked to see: the live stream of one city, a search, or its own
// notices; and whether a notice belongs to it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notice.h"

namespace kemo {

struct NoticeQuery {
    enum class Kind { City, Search, Mine };

    Kind kind = Kind::City;
    std::int32_t type = 0;                // 0 all, 1 cargo (small cargo included), 2 trucks
    std::int32_t city_id = 0;             // City
    std::vector<std::string> area_codes;  // Search; empty: nationwide
    std::vector<std::string> any_of;      // Search; empty: no constraint
    std::vector<std::string> all_of;      // Search
    std::int32_t user_id = 0;             // Mine

    static NoticeQuery city(std::int32_t city_id, std::int32_t type);
    // From the parameters of SearchMsg or SuperSearch: area codes joined by ",",
    // alternatives joined by "|", words joined by "+".
    static NoticeQuery search(std::string_view from_city, std::string_view key1,
                              std::string_view key2, std::int32_t type);
    static NoticeQuery mine(std::int32_t user_id);

    // Deleted notices belong to no stream or search, only to their owner's list.
    bool matches(const Notice& notice) const;
};

// Whether `text` contains `word`, folding ASCII letters only.
bool contains_folded(std::string_view text, std::string_view word);

}  // namespace kemo
