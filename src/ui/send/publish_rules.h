#pragma once
// The composition rules of a publish, apart from the windows that gather their inputs:
// the telephone text and contact flags, the send-to and start cities, the message as it
// is sent, the characters the wire cannot carry and the re-publish choices.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kemo {

// The most characters a notice may have (a double-byte character counts as one).
inline constexpr int kMaxNoticeChars = 150;

// What the account offers and what the publisher ticked on a page.
struct ContactChoice {
    std::string phone1, net_phone, phone2, mobile;
    bool phone1_ticked = false;
    bool net_phone_ticked = false;
    // The captions of the ticked pieces of Phone2 and of Mobile (nullopt: not ticked).
    std::array<std::optional<std::string>, 4> phone2_pieces;
    std::array<std::optional<std::string>, 4> mobile_pieces;
    std::optional<std::string> company;    // the caption, when ticked
    std::optional<std::string> real_name;  // the caption, when ticked
};

struct Telephone {
    std::string text;
    int contact_flags = 0;  // contact_flag bits of what was ticked
};

// Phone1 when ticked, then each ticked option after a blank; nothing ticked gives every
// number of the account; company and contact name follow after two blanks each.
Telephone compose_telephone(const ContactChoice& choice);

// The single-box window's telephone: every contact item of the account, blank-separated.
std::string full_telephone(const std::string& phone1, const std::string& net_phone,
                           const std::string& phone2, const std::string& mobile,
                           const std::string& company, const std::string& real_name);

// The send-to city as sent: "与出发城市相同" is the start city, and 海城 and 岫岩 (towns of
// 鞍山 offered as cities) are sent to 鞍山.
std::string resolve_send_to(const std::string& send_to, const std::string& start);

// The start city as sent by accounts of 扬州: with the chosen town ("无" or empty: none),
// or, starting from the account's own city, with the account's town.
std::string start_with_town(const std::string& reference_city, const std::string& start,
                            const std::string& chosen_town, const std::string& own_city,
                            const std::string& own_town);

// The message as sent: without blanks and line breaks.
std::string strip_message(const std::string& text);

// Characters of the text (UTF-8), each counted once whatever its width.
int count_chars(const std::string& text);

// The distinct characters of `text` that GBK cannot carry, in order of appearance.
std::vector<std::string> characters_outside_gbk(const std::string& text);

// The minutes of interval entry `index` ("不自动重发", every 5, 10, 20, 30, 40 minutes).
int interval_minutes(int index);
// The counts the count box offers for an account of `reference_city`.
std::vector<int> resend_counts(const std::string& reference_city);
// The interval entry that shows a remembered interval.
int interval_index(int minutes);
// The count entry that shows a remembered count entry (out-of-range entries fall back).
int count_index(int remembered, const std::string& reference_city);

}  // namespace kemo
