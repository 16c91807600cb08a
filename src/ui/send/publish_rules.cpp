/*
 * Turns what the publisher entered and ticked into the values a notice is sent with, and maps
 * re-publish list positions to minutes and counts. The functions keep no state and report through
 * their return values. interval_minutes with interval_index, and resend_counts with count_index,
 * describe the same lists, so each pair must change together.
 */
#include "ui/send/publish_rules.h"

#include <algorithm>

#include "db/account_store.h"
#include "text/gbk.h"

namespace kemo {
namespace {

std::string trim_blanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

}  // namespace

Telephone compose_telephone(const ContactChoice& c) {
    Telephone t;
    if (c.phone1_ticked) t.text = c.phone1;
    // Each option brings its own leading blank, so with Phone1 unticked the text starts with one;
    // trim_blanks removes it below.
    auto add = [&t](const std::string& value, int flag) {
        t.text += ' ';
        t.text += value;
        t.contact_flags |= flag;
    };
    if (c.net_phone_ticked) add(c.net_phone, contact_flag::kNetPhone);
    for (int k = 0; k < 4; ++k) {
        // The slot decides the bit: piece 2 sets kPhone2First shifted left by two, whichever other
        // pieces are ticked.
        if (c.phone2_pieces[k]) add(*c.phone2_pieces[k], contact_flag::kPhone2First << k);
    }
    for (int k = 0; k < 4; ++k) {
        if (c.mobile_pieces[k]) add(*c.mobile_pieces[k], contact_flag::kMobileFirst << k);
    }
    t.text = trim_blanks(t.text);
    // Tested before company and name are added, so ticking only those still sends all four
    // numbers, while contact_flags gets no number bits.
    if (t.text.empty()) t.text = c.phone1 + " " + c.net_phone + " " + c.phone2 + " " + c.mobile;
    if (c.company) {
        t.text += "  " + *c.company;
        t.contact_flags |= contact_flag::kCompany;
    }
    if (c.real_name) {
        t.text += "  " + *c.real_name;
        t.contact_flags |= contact_flag::kRealName;
    }
    return t;
}

std::string full_telephone(const std::string& phone1, const std::string& net_phone,
                           const std::string& phone2, const std::string& mobile,
                           const std::string& company, const std::string& real_name) {
    return phone1 + " " + net_phone + " " + phone2 + " " + mobile + " " + company + " " + real_name;
}

std::string resolve_send_to(const std::string& send_to, const std::string& start) {
    std::string to = send_to == "与出发城市相同" ? start : send_to;
    // Runs after the start city is filled in, so "与出发城市相同" with start 海城 also becomes 鞍山.
    if (to == "海城" || to == "岫岩") to = "鞍山";
    return to;
}

std::string start_with_town(const std::string& reference_city, const std::string& start,
                            const std::string& chosen_town, const std::string& own_city,
                            const std::string& own_town) {
    if (reference_city != "扬州") return start;
    // A chosen town wins even in the account's own city; own_town is used only when none was
    // chosen.
    if (!chosen_town.empty() && chosen_town != "无") return start + "." + chosen_town;
    if (start == own_city) return own_city + "." + own_town;
    return start;
}

std::string strip_message(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Byte-wise removal cannot split a character, as UTF-8 uses only bytes of 0x80 and above
        // in multi-byte ones.
        if (ch != ' ' && ch != '\r' && ch != '\n') out += ch;
    }
    return out;
}

int count_chars(const std::string& text) {
    int count = 0;
    char32_t cp = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += decode_utf8_char(text, pos, cp)) ++count;
    return count;
}

std::vector<std::string> characters_outside_gbk(const std::string& text) {
    std::vector<std::string> out;
    char32_t cp = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = decode_utf8_char(text, pos, cp);
        const std::string one = text.substr(pos, len);
        pos += len;
        // Line breaks and blanks are removed before sending; everything else must convert.
        if (utf8_to_gbk(one).ok()) continue;
        if (std::find(out.begin(), out.end(), one) == out.end()) out.push_back(one);
    }
    return out;
}

int interval_minutes(int index) {
    if (index <= 0) return 0;
    if (index == 1) return 5;
    return (index - 1) * 10;
}

std::vector<int> resend_counts(const std::string& reference_city) {
    if (reference_city == "日照") return {5, 10, 15, 20, 25, 30};
    std::vector<int> counts{1, 2, 3, 4, 5, 10};
    if (reference_city == "吉林") counts.insert(counts.end(), {20, 40, 60});
    return counts;
}

// Integer division puts 5 at entry 1, 10 at entry 2 and 40 at entry 5.
int interval_index(int minutes) { return minutes / 10 + 1; }

int count_index(int remembered, const std::string& reference_city) {
    // The highest positions in resend_counts: nine entries for 吉林, six for the others. A
    // remembered 7 stays 7 there and becomes 1 elsewhere.
    const int last = reference_city == "吉林" ? 8 : 5;
    return remembered > last ? 1 : remembered;
}

}  // namespace kemo
