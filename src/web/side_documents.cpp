/*
 * Turns response bodies into values without keeping any state. The three JSON readers work alike:
 * parse the body, refuse a root of the wrong kind, then walk the elements and skip the unusable
 * ones, so one bad element does not cost the rest. The small member helpers turn a missing or
 * mistyped member into an empty text or no value. The login picture is not parsed, only told apart
 * from an error page.
 */
#include "web/side_documents.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>

#include "text/json_document.h"

namespace kemo {
namespace {

// The value must be an object, which callers check first: JsonCpp does not allow a lookup by name
// in a number, text or array. A missing name yields a null value, which is not a string and so
// gives empty text.
std::string text_member(const Json::Value& object, const char* name) {
    const Json::Value& v = object[name];
    return v.isString() ? v.asString() : std::string();
}

std::optional<int> int_member(const Json::Value& object, const char* name) {
    const Json::Value& v = object[name];
    if (!v.isInt()) return std::nullopt;
    return v.asInt();
}

// An ARGB colour, written signed (-65536) or unsigned (4294901760).
std::optional<std::uint32_t> color_member(const Json::Value& object, const char* name) {
    const Json::Value& v = object[name];
    // -65536 converts to 0xFFFF0000, the same bits as 4294901760. The unsigned form is above the
    // largest int, so it fails this test and is taken by the next one.
    if (v.isInt()) return static_cast<std::uint32_t>(v.asInt());
    if (v.isUInt()) return v.asUInt();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> login_picture_from(std::string body) {
    // A body shorter than six characters, even an empty one, is compared as it is and returned as
    // the picture.
    std::string start = body.substr(0, 6);
    for (char& c : start) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (start == "<html>") return std::nullopt;
    return body;
}

std::optional<TextAds> parse_text_ads(std::string_view body) {
    const std::optional<Json::Value> root = parse_json_document(body);
    if (!root || !root->isObject()) return std::nullopt;
    TextAds ads;
    ads.main_title = text_member(*root, "MainTitle");
    const Json::Value& items = (*root)["TextAD"];
    if (!items.isArray()) return ads;
    for (const Json::Value& item : items) {
        if (!item.isObject()) continue;
        const std::string pos = text_member(item, "pos");
        std::vector<TextAdItem>* strip = pos == "footer" ? &ads.footer
                                         : pos == "top"  ? &ads.top
                                                         : nullptr;
        // The position alone decides whether an item is kept; one without text, link or colour
        // still enters its strip.
        if (strip == nullptr) continue;
        strip->push_back(
            {text_member(item, "text"), text_member(item, "link"), color_member(item, "color")});
    }
    return ads;
}

std::optional<std::vector<AppLink>> parse_app_list(std::string_view body) {
    const std::optional<Json::Value> root = parse_json_document(body);
    if (!root || !root->isArray()) return std::nullopt;
    std::vector<AppLink> apps;
    for (const Json::Value& element : *root) {
        if (!element.isObject()) continue;
        const std::optional<int> id = int_member(element, "id");
        // Empty texts and repeated ids pass: only the types are checked here.
        if (!id || !element["text"].isString() || !element["url"].isString()) continue;
        apps.push_back({*id, element["text"].asString(), element["url"].asString()});
    }
    return apps;
}

std::optional<LoginPopup> parse_login_popup(std::string_view body) {
    const std::optional<Json::Value> root = parse_json_document(body);
    if (!root || !root->isArray()) return std::nullopt;
    LoginPopup popup;
    for (const Json::Value& element : *root) {
        if (!element.isObject()) continue;
        LoginNotice notice{text_member(element, "title"), text_member(element, "Content")};
        // This must come before the sizes are read, so that a skipped element cannot enlarge the
        // popup or make it close by itself.
        if (notice.title.empty() || notice.content.empty()) continue;
        popup.notices.push_back(std::move(notice));
        // Each measure is the largest on its own: notices of 300 x 200 and 420 x 100 give 420 x
        // 200. Starting from 0 also discards negative sizes.
        popup.width = std::max(popup.width, int_member(element, "Width").value_or(0));
        popup.height = std::max(popup.height, int_member(element, "Height").value_or(0));
        const Json::Value& delay = element["Delay"];
        if (delay.isUInt()) popup.delay_seconds = std::max(popup.delay_seconds, delay.asUInt());
        const Json::Value& auto_close = element["AutoClose"];
        // The switch may be written as true or as a non-zero number. JsonCpp does not count a
        // boolean as an integer, hence the two tests.
        if ((auto_close.isBool() && auto_close.asBool()) ||
            (auto_close.isInt() && auto_close.asInt() != 0)) {
            popup.auto_close = true;
        }
    }
    if (popup.notices.empty()) return std::nullopt;
    return popup;
}

}  // namespace kemo
