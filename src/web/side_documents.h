#pragma once
// What the side services' bodies mean, as pure functions: each takes the body as it
// came and gives the value to show or store, or nothing when the body is to be dropped
// (then nothing changes anywhere). JSON bodies may carry comments; a body that is not
// one whole JSON document (or starts with a UTF-8 byte-order mark, which is skipped) of
// the expected kind counts as unparsable. Members of the wrong type count as absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/app_store.h"

namespace kemo {

// The login picture: the body is the value to store (Base64 text of the picture), unless
// its first six characters, lower-cased, are "<html>": then it is an error page.
std::optional<std::string> login_picture_from(std::string body);

// One text advertisement.
struct TextAdItem {
    std::string text;
    std::string link;                    // opened when the item is clicked; may be empty
    std::optional<std::uint32_t> color;  // ARGB; nothing when absent or not a 32-bit number
    bool operator==(const TextAdItem&) const = default;
};

// The text-advertisement document:
//   {"MainTitle": text, "TextAD": [{"pos": "top"|"footer", "text", "link", "color"}, ...]}
// Items are sorted into the two strips by "pos", compared exactly: any other position
// ("Footer", "bottom", none) puts the item in neither. Items that are not objects are
// skipped. A document without "TextAD" still empties both strips.
struct TextAds {
    std::string main_title;          // empty: the stored title and the label stay as they are
    std::vector<TextAdItem> top;     // the strip "textadTop"
    std::vector<TextAdItem> footer;  // the strip "textadLayout"
    bool operator==(const TextAds&) const = default;
};
std::optional<TextAds> parse_text_ads(std::string_view body);

// The application list: a JSON array of {"id": integer, "text": title, "url": address
// template}, in the order to store. Elements that are not objects, or whose "id" is not a
// 32-bit integer or whose "text" or "url" is not a string, are skipped. An empty array is
// a list without applications.
std::optional<std::vector<AppLink>> parse_app_list(std::string_view body);

// One notice of the login popup.
struct LoginNotice {
    std::string title;
    std::string content;  // mark-up
    bool operator==(const LoginNotice&) const = default;
};

// The login popup: a JSON array of {"title", "Content", "Width", "Height", "Delay",
// "AutoClose"}. Only elements whose "title" and "Content" are both non-empty become
// notices, and only those count for the largest width, height and delay and for
// automatic closing (any one asking for it). Nothing when the body does not parse or no
// element becomes a notice: then no popup is shown.
struct LoginPopup {
    std::vector<LoginNotice> notices;
    int width = 0;  // 0 keeps the popup's own size
    int height = 0;
    std::uint32_t delay_seconds = 0;
    bool auto_close = false;
    bool operator==(const LoginPopup&) const = default;
};
std::optional<LoginPopup> parse_login_popup(std::string_view body);

}  // namespace kemo
