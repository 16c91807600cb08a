/*
 * Decides whether a notice belongs to the city stream, search or own list a session asked for. The
 * factories set only the fields their kind needs, and matches picks its tests by that kind.
 * Neither the query nor the notice is changed, so one query can be applied to many notices.
 */
#include "notice_query.h"

#include <algorithm>
#include <charconv>

#include "clientcomm/sotp_vocabulary.h"

namespace kemo {
namespace {

// Trims spaces and drops blank pieces: "0571, ,010" split at commas gives "0571" and "010". The
// loop ends because start moves past the end after the last piece.
std::vector<std::string> split_nonempty(std::string_view text, char separator) {
    std::vector<std::string> out;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        if (!piece.empty()) out.emplace_back(piece);
        start = end + 1;
    }
    return out;
}

// "0571" and "571" name the same city: compare area codes as numbers.
int code_number(std::string_view code) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    // The whole text must be digits: "0571" gives 571, while "0571x" and empty text give -1.
    return (ec == std::errc() && ptr == code.data() + code.size()) ? value : -1;
}

// A wanted type other than cargo or trucks, 0 included, accepts every notice.
bool type_matches(std::int32_t wanted, std::int32_t type_id) {
    if (wanted == notice_type::kCargo) {
        return type_id == notice_type::kCargo || type_id == notice_type::kLessThanTruckload;
    }
    if (wanted == notice_type::kTrucks) return type_id == notice_type::kTrucks;
    return true;
}

// Multi-byte UTF-8 characters contain no bytes in the ASCII range, so folding byte by byte cannot
// alter Chinese text.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool contains_folded(std::string_view text, std::string_view word) {
    if (word.empty()) return true;
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                          [](char a, char b) { return fold(a) == fold(b); });
    return it != text.end();
}

NoticeQuery NoticeQuery::city(std::int32_t city_id, std::int32_t type) {
    NoticeQuery q;
    q.kind = Kind::City;
    q.city_id = city_id;
    q.type = type;
    return q;
}

NoticeQuery NoticeQuery::search(std::string_view from_city, std::string_view key1,
                                std::string_view key2, std::int32_t type) {
    NoticeQuery q;
    q.kind = Kind::Search;
    q.type = type;
    q.area_codes = split_nonempty(from_city, ',');
    q.any_of = split_nonempty(key1, '|');
    q.all_of = split_nonempty(key2, '+');
    return q;
}

NoticeQuery NoticeQuery::mine(std::int32_t user_id) {
    NoticeQuery q;
    q.kind = Kind::Mine;
    q.user_id = user_id;
    return q;
}

bool NoticeQuery::matches(const Notice& notice) const {
    switch (kind) {
        case Kind::Mine:
            // Relayed notices carry user id 0, so without the first test a query for user 0 would
            // list them all.
            return user_id != 0 && notice.user_id == user_id;
        case Kind::City:
            return notice.state != "已删除" && notice.city_id == city_id && city_id != 0 &&
                   type_matches(type, notice.type_id);
        case Kind::Search:
            break;
    }
    if (notice.state == "已删除" || !type_matches(type, notice.type_id)) return false;
    if (!area_codes.empty()) {
        int from = code_number(notice.from_code);
        bool found = false;
        for (const std::string& code : area_codes) {
            int wanted = code_number(code);
            // The test for a positive code keeps an unreadable one, -1, from matching a notice
            // whose own code is unreadable. A code matches the departure city or the stream:
            // "0571" finds both. If no listed code is usable, nothing matches.
            if (wanted > 0 && (wanted == from || wanted == notice.city_id)) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    if (!any_of.empty() && std::none_of(any_of.begin(), any_of.end(), [&](const std::string& w) {
            return contains_folded(notice.message, w);
        })) {
        return false;
    }
    // With no required words this is true, so the earlier tests alone decide.
    return std::all_of(all_of.begin(), all_of.end(),
                       [&](const std::string& w) { return contains_folded(notice.message, w); });
}

}  // namespace kemo
