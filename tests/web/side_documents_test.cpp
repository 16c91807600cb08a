// The side services' documents: what each body means, case by case.

#include "web/side_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kemo {
namespace {

TEST(LoginPicture, AnHtmlStartInAnyCaseIsAnErrorPage) {
    // Only the first six characters decide, compared without regard to case. The last body is
    // given a length of 8 so that the zero byte and the x after the tag belong to it; built from
    // the plain literal it would end at the zero byte.
    struct Case {
        std::string body;
        bool stored;
    } const cases[] = {
        {"iVBORw0KGgoAAAANSUhEUg==", true},
        {"<html><body>Server Error</body></html>", false},
        {"<HTML><HEAD><TITLE>Runtime Error</TITLE>", false},
        {"<HtMl>", false},
        {"<html", true},                  // five characters are not the tag
        {" <html>", true},                // only the first six characters count
        {"<!DOCTYPE html><html>", true},  // nor does a tag further on
        {"<htm1>", true},
        {"", true},  // an empty body is stored as it is
        {std::string("<html>\0x", 8), false},
    };
    for (const Case& c : cases) {
        const auto picture = login_picture_from(c.body);
        EXPECT_EQ(picture.has_value(), c.stored) << "'" << c.body << "'";
        if (picture) {
            // The body comes back untouched: it is neither decoded nor checked for being a
            // picture.
            EXPECT_EQ(*picture, c.body);
        }
    }
}

// `pos` has to match "top" or "footer" exactly; another case, a leading blank, another word or no
// position drops the item. Within a strip the document's order is kept.
TEST(TextAds, ItemsGoToTheStripOfTheirExactPosition) {
    const auto ads = parse_text_ads(R"({
        // comments are allowed
        "MainTitle": "杭州物流信息交易中心",
        "TextAD": [
            {"pos": "top", "text": "诚信经营", "link": "", "color": -65536},
            {"pos": "footer", "text": "客服热线", "color": 4278190335},
            {"pos": "Footer", "text": "upper case", "link": "http://x/", "color": 1},
            {"pos": "bottom", "text": "bottom", "link": "http://x/", "color": 1},
            {"pos": " top", "text": "blank", "color": 1},
            {"text": "no position", "color": 1},
            "not an object",
            {"pos": "top", "text": "货运保险", "link": "http://127.0.0.1/apps/insurance.aspx",
             "color": "red"},
            {"pos": "footer", "text": 5, "link": ["x"], "color": 4294967296}
        ]
    })");
    ASSERT_TRUE(ads);
    EXPECT_EQ(ads->main_title, "杭州物流信息交易中心");
    // Colours are kept as 32 unsigned bits, and a negative number is taken as its two's
    // complement: -65536 becomes 0xFFFF0000. The text "red" is no number, so that item stays but
    // has no colour.
    const std::vector<TextAdItem> top = {
        {"诚信经营", "", 0xFFFF0000u},
        {"货运保险", "http://127.0.0.1/apps/insurance.aspx", std::nullopt},
    };
    // 4278190335 is 0xFF0000FF and just needs the unsigned range. 4294967296 is 2 to the 32nd, one
    // more than fits, so the colour is absent.
    const std::vector<TextAdItem> footer = {
        {"客服热线", "", 0xFF0000FFu},
        {"", "", std::nullopt},  // members of the wrong type count as absent
    };
    EXPECT_EQ(ads->top, top);
    EXPECT_EQ(ads->footer, footer);
}

TEST(TextAds, DocumentsThatChangeNothingOrOnlyEmptyTheStrips) {
    // `parsed` separates two outcomes: without a result the caller has nothing to apply, while a
    // result with empty lists is a valid document that has no items. Members of the wrong type do
    // not spoil the document: a title of 7 reads as empty.
    struct Case {
        const char* label;
        std::string body;
        bool parsed;
        const char* title;
    } const cases[] = {
        {"not JSON", "<html>error</html>", false, ""},
        {"empty body", "", false, ""},
        {"truncated", R"({"MainTitle": "x", "TextAD": [{"pos": "top")", false, ""},
        {"text after the document", R"({"MainTitle": "x"} trailing)", false, ""},
        {"an array", R"([{"pos": "top", "text": "x"}])", false, ""},
        {"too deep", std::string(100, '[') + std::string(100, ']'), false, ""},
        {"no items", R"({"MainTitle": "标题"})", true, "标题"},
        {"items not an array", R"({"MainTitle": "", "TextAD": {"pos": "top"}})", true, ""},
        {"title not a text", R"({"MainTitle": 7, "TextAD": []})", true, ""},
        {"byte-order mark", "\xEF\xBB\xBF{\"MainTitle\": \"t\"}", true, "t"},
        {"block comment", "/* c */ {\"MainTitle\": \"t\"}", true, "t"},
    };
    for (const Case& c : cases) {
        const auto ads = parse_text_ads(c.body);
        // An ASSERT with the label, so that a wrong outcome stops at the case that caused it.
        ASSERT_EQ(ads.has_value(), c.parsed) << c.label;
        if (ads) {
            EXPECT_EQ(ads->main_title, c.title) << c.label;
            EXPECT_TRUE(ads->top.empty()) << c.label;
            EXPECT_TRUE(ads->footer.empty()) << c.label;
        }
    }
}

// Stricter than the text ads: an element is dropped whole when its id is not a whole number in
// range or when text or url is missing or no text. Empty texts are allowed, and unknown members
// such as "extra" are ignored.
TEST(AppList, ElementsInOrderWithWellTypedMembersOnly) {
    const auto apps = parse_app_list(R"([
        {"id": 1, "text": "三证查询", "url": "http://h/cert.aspx?u=KEMO_USERNAME"},
        {"id": 7, "text": "网上车库", "url": "http://h/carbarn.aspx", "extra": true},
        {"id": "3", "text": "id as text", "url": "u"},
        {"id": 4.5, "text": "fractional id", "url": "u"},
        {"id": 4294967296, "text": "id too large", "url": "u"},
        {"text": "no id", "url": "u"},
        {"id": 5, "url": "no text"},
        {"id": 6, "text": "url not text", "url": null},
        [1, 2],
        {"id": 2, "text": "", "url": ""},
        {"id": -1, "text": "it's", "url": "x'y"}
    ])");
    ASSERT_TRUE(apps);
    // The order is the document's and not that of the ids: 1, 7, 2, -1. KEMO_USERNAME is still in
    // the address, so parsing does not fill it in.
    const std::vector<AppLink> expected = {
        {1, "三证查询", "http://h/cert.aspx?u=KEMO_USERNAME"},
        {7, "网上车库", "http://h/carbarn.aspx"},
        {2, "", ""},
        {-1, "it's", "x'y"},
    };
    EXPECT_EQ(*apps, expected);
}

TEST(AppList, OnlyAnArrayIsAList) {
    // An empty array is a valid list with nothing in it and differs from a body that is no list. A
    // single object is not taken for a list of one, and text after the array spoils the whole
    // body.
    struct Case {
        const char* body;
        bool parsed;
    } const cases[] = {
        {"[]", true},  // a list without applications
        {"/* none */ []", true},
        {"{}", false},
        {R"({"id": 1, "text": "x", "url": "y"})", false},
        {"", false},
        {"[", false},
        {"<html></html>", false},
        {"[] []", false},
    };
    for (const Case& c : cases) {
        const auto apps = parse_app_list(c.body);
        EXPECT_EQ(apps.has_value(), c.parsed) << c.body;
        if (apps) {
            EXPECT_TRUE(apps->empty()) << c.body;
        }
    }
}

TEST(LoginPopup, ShownNoticesDecideTheSizeDelayAndClosing) {
    // A notice is shown only if it has both a title and content. The popup takes the largest
    // width, height and delay among the shown notices, and closes by itself if one of them asks
    // for it. In the first case the widths 308 and 360 give 360, the heights 228, 200 and 260 give
    // 260, and the delays 8 and 10 give 10. The skipped notices with 640, 480, 60 and 900 do not
    // count.
    struct Case {
        const char* label;
        std::string body;
        std::optional<LoginPopup> expected;
    } const cases[] = {
        {"several notices",
         R"([{"title": "欢迎使用", "Content": "{f 微软雅黑 12}您好{/f}", "Width": 308,
              "Height": 228, "Delay": 8, "AutoClose": true},
             {"title": "", "Content": "untitled", "Width": 640, "Height": 480, "Delay": 60},
             {"title": "维护", "Content": "周日", "Width": 360, "Height": 200, "Delay": 10,
              "AutoClose": false},
             {"title": "空", "Content": "", "Width": 900, "AutoClose": true},
             {"title": "新功能", "Content": "保险", "Height": 260}])",
         LoginPopup{{{"欢迎使用", "{f 微软雅黑 12}您好{/f}"}, {"维护", "周日"}, {"新功能", "保险"}},
                    360,
                    260,
                    10,
                    true}},
        {"skipped elements do not ask for closing",
         R"([{"title": "a", "Content": "b"},
             {"title": "", "Content": "c", "AutoClose": true, "Delay": 30}])",
         LoginPopup{{{"a", "b"}}, 0, 0, 0, false}},
        {"automatic closing as a number", R"([{"title": "a", "Content": "b", "AutoClose": 1}])",
         LoginPopup{{{"a", "b"}}, 0, 0, 0, true}},
        {"members of the wrong type count as absent",
         R"([{"title": "a", "Content": "b", "Width": "500", "Height": -20, "Delay": -5,
              "AutoClose": "true"}])",
         LoginPopup{{{"a", "b"}}, 0, 0, 0, false}},
        {"titles of other types are empty", R"([{"title": 5, "Content": "b"}])", std::nullopt},
        {"every element skipped", R"([{"title": "", "Content": "x"}, {"title": "y"}])",
         std::nullopt},
        {"empty array", "[]", std::nullopt},
        {"object", R"({"title": "a", "Content": "b"})", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
        {"cut short", R"([{"title": "a", "Content": "b"})", std::nullopt},
    };
    for (const Case& c : cases) {
        // Compares the notices, sizes, delay and closing in one go. nullopt means that there is no
        // popup to show, be it for a broken body or because no notice was left; a size or delay of
        // 0 means that no shown notice gave a usable one.
        EXPECT_EQ(parse_login_popup(c.body), c.expected) << c.label;
    }
}

}  // namespace
}  // namespace kemo
