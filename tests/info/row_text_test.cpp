/*
 * Checks the markup string that compose_row_text builds for one row of the notice list from a
 * record, the owner's display settings and a reference city. Tests mostly start from
 * typical_record, change a field or a setting, and build the row through row or by calling
 * compose_row_text directly. The result is compared as an exact string where the tags themselves
 * matter, or parsed back with parse_markup where the visible text, colours, fonts or links matter.
 * The helpers short_number_phone, append_highlighted and read_service_icons are also called
 * directly.
 */
#include "info/row_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_message_owner.h"
#include "info/information_record.h"
#include "info/markup.h"
#include "info/record_extras.h"
#include "text/gbk.h"

namespace kemo {
namespace {

using test::FakeMessageOwner;

// Ext and Ico are left unset, so the row has neither a logo nor service icons until a test fills
// them. The expected strings below repeat these values literally, so a change here must be carried
// into them.
InformationRecord typical_record() {
    InformationRecord r;
    r.ID = 501;
    r.UserID = 77;
    r.FromCity = "北京";
    r.ToCity = "上海";
    r.Message = "北京到上海 有车求货";
    r.Phone = "13800138000";
    r.SendTime = "2026-12-12 10:00";
    r.State = "正常";
    return r;
}

// Passes false as the last argument, meaning the publisher is not blocked; the blocked row needs a
// direct call. The default reference city is also the one several tests put into CreateCity, so
// setting Ext alone is enough to make a notice local.
std::string row(const InformationRecord& r, const FakeMessageOwner& owner,
                std::string_view reference_city = "北京") {
    return compose_row_text(r, owner, reference_city, false);
}

// --- templates --------------------------------------------------------------------------

struct TemplateCase {
    // front decides the kind of bracket as well as the city: with it the template uses angle
    // brackets and starts with FromCity, without it curly brackets and no city.
    bool front, tel;
    std::string style;
    std::string expected;
};

class RowTemplateTest : public testing::TestWithParam<TemplateCase> {};

TEST_P(RowTemplateTest, FillsTheTemplate) {
    FakeMessageOwner owner;
    owner.front_shown = GetParam().front;
    owner.tel_shown = GetParam().tel;
    owner.font_style = GetParam().style;
    EXPECT_EQ(row(typical_record(), owner), GetParam().expected);
}

// All four combinations of the two switches. An empty style still leaves the blank behind the font
// size, and "bold" goes right after that blank. With both switches on there is one more blank
// between the telephone and the time than in the curly form, which the plain texts further down
// depend on.
INSTANTIATE_TEST_SUITE_P(
    FrontAndTel, RowTemplateTest,
    testing::Values(
        TemplateCase{true, true, "",
                     "<f 微软雅黑 26 ><c #008080>北京</c>  北京到上海 有车求货 <c #800000>"
                     "Tel:13800138000</c> <c #808080>  [2026-12-12 10:00]</c></f>"},
        TemplateCase{true, false, "bold",
                     "<f 微软雅黑 26 bold><c #008080>北京</c>  北京到上海 有车求货"
                     "<c #808080>  [2026-12-12 10:00]</c></f>"},
        TemplateCase{false, true, "",
                     "{f 微软雅黑 26 }北京到上海 有车求货 {c #800000}Tel:13800138000{/c}"
                     "{c #808080}  [2026-12-12 10:00]{/c}{/f}"},
        TemplateCase{
            false, false, "",
            "{f 微软雅黑 26 }北京到上海 有车求货{c #808080}  [2026-12-12 10:00]{/c}{/f}"}));

// 0xFF00000A must come out as 00000A: the top byte is dropped and the small value 0x0A is padded
// with zeros to six digits.
TEST(RowText, ColoursAreSixDigitsWithoutAlpha) {
    FakeMessageOwner owner;
    owner.front_shown = false;
    owner.tel_shown = false;
    owner.tail_color = 0xFF00000A;  // an alpha byte must not widen the tag
    EXPECT_EQ(row(typical_record(), owner),
              "{f 微软雅黑 26 }北京到上海 有车求货{c #00000A}  [2026-12-12 10:00]{/c}{/f}");
}

// The whole item must equal the prompt, so the "Tel:" label and the prompt share one colour run.
// The found flag matters: without it a row lacking the prompt would pass, because the colour check
// inside the loop would simply not run.
TEST(RowText, EmptyPhoneAsksForADoubleClick) {
    FakeMessageOwner owner;
    InformationRecord r = typical_record();
    r.Phone.clear();
    const MarkupDocument doc = parse_markup(row(r, owner));
    bool found = false;
    for (const MarkupItem& item : doc.items) {
        if (item.text == "Tel:请双击信息显示电话") {
            found = true;
            EXPECT_EQ(item.style.color, 0x800000u);
        }
    }
    EXPECT_TRUE(found);
}

// The placeholder comes in curly brackets although this owner shows the front city, which
// otherwise gives angle brackets. Ext names the reference city, so a normal row would get the logo
// here.
TEST(RowText, EmptyMessageGivesTheOneLinePlaceholder) {
    FakeMessageOwner owner;
    InformationRecord r;
    r.Ext = R"({"CreateCity":"北京"})";  // no local logo on a placeholder
    EXPECT_EQ(row(r, owner), "{f 微软雅黑 26 }Test{/f}");
    r.Ico = R"([{"ico":4}])";  // icons still follow
    EXPECT_EQ(row(r, owner), "{f 微软雅黑 26 }Test{/f}<i service_logo.png 6 4>");
}

// Tags of both bracket kinds are planted in the city, message, telephone and time. After parsing
// there must be no link and no picture, and the plain text must give back the original characters,
// which shows that the escaping loses nothing.
TEST(RowText, NetworkTextCannotAddMarkup) {
    FakeMessageOwner owner;
    InformationRecord r = typical_record();
    r.FromCity = "<a evil>北京";
    r.Message = "{a http://evil}点我{/a}<i x.png 1 0>{r}";
    r.Phone = "{/c}138";
    r.SendTime = "</f>10:00";
    const MarkupDocument doc = parse_markup(row(r, owner));
    EXPECT_TRUE(doc.links.empty());
    for (const MarkupItem& item : doc.items) EXPECT_EQ(item.kind, MarkupItemKind::Text);
    EXPECT_EQ(doc.plain_text(),
              "<a evil>北京  {a http://evil}点我{/a}<i x.png 1 0>{r} "
              "Tel:{/c}138   [</f>10:00]");
}

// --- telephone filter ------------------------------------------------------------------

struct FilterCase {
    std::string phone, expected;
};

class ShortNumberTest : public testing::TestWithParam<FilterCase> {};

// A run consists of digits and dashes, so "12-34" counts as five and is kept, while eight dashes
// are dropped. A kept run is followed by one blank if anything comes after it:
// "12345,1234,654321x" gives "12345 ", loses the four-byte run, then gives "654321 " with the
// blank standing for the x. Text before the first kept run leaves no blank.
TEST_P(ShortNumberTest, KeepsRunsOfFiveOrSix) {
    EXPECT_EQ(short_number_phone(GetParam().phone), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Phones, ShortNumberTest,
                         testing::Values(FilterCase{"0571-88886666 13800138000", ""},
                                         FilterCase{"12345,654321", "12345 654321"},
                                         FilterCase{"12345", "12345"},
                                         FilterCase{"123456 ", "123456 "},
                                         FilterCase{"1234567", ""}, FilterCase{"12-34", "12-34"},
                                         FilterCase{"电话12345", "12345"}, FilterCase{"", ""},
                                         FilterCase{"12345,1234,654321x", "12345 654321 "},
                                         FilterCase{"--------", ""}));

// In mode 1 the telephone goes through the short-number filter, and if nothing is left the row
// shows the same prompt as for an empty Phone. Mode 0 shows the field unchanged, comma included.
// The closing tag in the searched text proves that nothing follows the number.
TEST(RowText, PhoneModeOneShowsOnlyShortNumbers) {
    FakeMessageOwner owner;
    owner.phone_mode = 1;
    owner.front_shown = false;
    InformationRecord r = typical_record();
    r.Phone = "0571-88886666 13800138000";
    EXPECT_NE(row(r, owner).find("Tel:请双击信息显示电话{/c}"), std::string::npos);
    r.Phone = "12345,654321";
    EXPECT_NE(row(r, owner).find("Tel:12345 654321{/c}"), std::string::npos);
    owner.phone_mode = 0;
    EXPECT_NE(row(r, owner).find("Tel:12345,654321{/c}"), std::string::npos);
}

// --- keyword highlighting --------------------------------------------------------------

struct HighlightCase {
    // Used as the suffix of the test's name, so it may hold only letters, digits and underscores,
    // and must be unique in the table.
    const char* name;
    std::string text;
    std::vector<std::string> keywords;
    std::string expected;
};

class HighlightTest : public testing::TestWithParam<HighlightCase> {};

// Besides the exact tags, the output is parsed back: whatever the keywords do, the visible text
// must remain the input text.
TEST_P(HighlightTest, ColoursOccurrences) {
    std::string out;
    append_highlighted(out, GetParam().text, GetParam().keywords, 0xFF0000);
    EXPECT_EQ(out, GetParam().expected);
    EXPECT_EQ(parse_markup(out).plain_text(), GetParam().text);
}

// Keywords are applied in list order. "aa" in "aaaaa" matches at 0 and 2 and leaves the last a
// plain. A later keyword may colour inside an earlier match, but not inside a tag: "FF" occurs in
// the colour value yet nowhere in the text, so it changes nothing. "{c}" is matched against the
// raw text, and its opening bracket is escaped inside the colour. The 1009-byte keyword does occur
// in the 1010-byte text and still stays uncoloured.
INSTANTIATE_TEST_SUITE_P(
    Keywords, HighlightTest,
    testing::Values(
        HighlightCase{"twice", "上海到上海", {"上海"}, "{c #FF0000}上海{/c}到{c #FF0000}上海{/c}"},
        HighlightCase{
            "resumes_behind_the_match", "aaaaa", {"aa"}, "{c #FF0000}aa{/c}{c #FF0000}aa{/c}a"},
        HighlightCase{"list_order_and_nesting",
                      "北京市",
                      {"北京市", "京"},
                      "{c #FF0000}北{c #FF0000}京{/c}市{/c}"},
        HighlightCase{"later_keyword_not_inside_tags",
                      "北京 c F",
                      {"北京", "FF", "c", "F"},
                      "{c #FF0000}北京{/c} {c #FF0000}c{/c} {c #FF0000}F{/c}"},
        HighlightCase{"case_sensitive", "Abc abc", {"abc"}, "Abc {c #FF0000}abc{/c}"},
        HighlightCase{"empty_keyword_ignored", "abc", {""}, "abc"},
        HighlightCase{"no_keywords", "a{b", {}, "a{r}{{/r}b"},
        HighlightCase{"keyword_with_brackets", "a{c}b", {"{c}"}, "a{c #FF0000}{r}{{/r}c}{/c}b"},
        HighlightCase{"keyword_too_long_for_a_piece",
                      std::string(1010, 'x'),
                      {std::string(1009, 'x')},
                      std::string(1010, 'x')}),
    [](const testing::TestParamInfo<HighlightCase>& info) { return info.param.name; });

// 上海 and 138 touch in the message, so the parser joins them into one green item, while the blank
// separates the second 上海. The telephone 13800138000 contains 138 at offsets 0 and 5, which gives
// the last two items.
TEST(RowText, KeywordIsColouredInMessageAndTelephone) {
    FakeMessageOwner owner;
    owner.keywords = {"138", "上海"};
    owner.keyword_color = 0x00FF00;
    InformationRecord r = typical_record();
    r.Message = "上海138 上海";
    const MarkupDocument doc = parse_markup(row(r, owner));
    std::vector<std::string> green;
    for (const MarkupItem& item : doc.items) {
        if (item.style.color == 0x00FF00u) green.push_back(item.text);
    }
    EXPECT_EQ(green, (std::vector<std::string>{"上海138", "上海", "138", "138"}));
}

// --- classification and icons ----------------------------------------------------------

TEST(RowText, LocalNoticeStartsWithTheLogo) {
    // rfind with position 0 tests whether the row starts with the given text. Mid becomes the last
    // number of the logo's tag, 3 here. Another reference city, or an empty Ext, leaves the font
    // tag in first place.
    FakeMessageOwner owner;
    InformationRecord r = typical_record();
    r.Ext = R"({"CreateCity":"北京","Mid":3})";
    EXPECT_EQ(row(r, owner, "北京").rfind("<i service_logo.png 6 3><f ", 0), 0u);
    EXPECT_EQ(row(r, owner, "上海").rfind("<f ", 0), 0u);
    r.Ext.clear();
    EXPECT_EQ(row(r, owner, "北京").rfind("<f ", 0), 0u);
}

struct IconCase {
    const char* name;
    std::string ico;
    std::string expected_tail;  // what follows "</f>"
};

class RowIconTest : public testing::TestWithParam<IconCase> {};

// Icons are placed behind the closed font tag, so the test takes everything after the last one; 4
// is the length of that tag.
TEST_P(RowIconTest, AppendsIconTags) {
    FakeMessageOwner owner;
    InformationRecord r = typical_record();
    r.Ico = GetParam().ico;
    const std::string text = row(r, owner);
    const std::size_t end = text.rfind("</f>");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(end + 4), GetParam().expected_tail);
}

// Numbers 7 and 9 are skipped in these tests while 0 to 5 and -1 are shown, so a negative number
// is not treated as out of range. Text that is not a complete JSON array gives no icons at all,
// even if its first part is good. In a link, the bracket that would close the tag and the line
// feed are percent-encoded.
INSTANTIATE_TEST_SUITE_P(
    Icons, RowIconTest,
    testing::Values(
        IconCase{"two_seven_and_linked_one",
                 R"([{"ico":2},{"ico":7},{"ico":1,"link":"http://e.cn/s?a=1"}])",
                 "<i service_logo.png 6 2><a http://e.cn/s?a=1><i service_logo.png 6 1></a>"},
        IconCase{"nulls_and_non_objects_skipped", R"([null,3,{"ico":0,"link":null}])",
                 "<i service_logo.png 6 0>"},
        IconCase{"non_integer_ico_skipped", R"([{"ico":"2"},{"ico":2.5},{"link":"x"}])", ""},
        IconCase{"negative_ico_is_kept", R"([{"ico":-1}])", "<i service_logo.png 6 -1>"},
        IconCase{"link_cannot_end_the_tag", R"([{"ico":5,"link":"a>b\n"}])",
                 "<a a%3Eb%0A><i service_logo.png 6 5></a>"},
        IconCase{"non_string_link_ignored", R"([{"ico":5,"link":7}])", "<i service_logo.png 6 5>"},
        IconCase{"object_is_not_an_array", R"({"ico":1})", ""},
        IconCase{"comments_allowed", "/* icons */ [{\"ico\":1}] // end",
                 "<i service_logo.png 6 1>"},
        IconCase{"trailing_garbage_is_absent", R"([{"ico":1}] x)", ""},
        IconCase{"not_json", "[{ico:1}", ""}),
    [](const testing::TestParamInfo<IconCase>& info) { return info.param.name; });

// A link of 1000 bytes is left out, but its icon is still shown, without the link around it.
TEST(RowText, OverlongIconLinkIsDropped) {
    FakeMessageOwner owner;
    InformationRecord r = typical_record();
    r.Ico = R"([{"ico":1,"link":")" + std::string(1000, 'a') + R"("}])";
    const std::string text = row(r, owner);
    EXPECT_EQ(text.substr(text.rfind("</f>") + 4), "<i service_logo.png 6 1>");
}

// One overload reads Ext and Ico itself, the other takes them already read; both must agree for
// empty, valid and unreadable fields, and for a normal row as well as the placeholder.
TEST(RowText, ExtrasReadBeforehandGiveTheSameText) {
    FakeMessageOwner owner;
    owner.keywords = {"上海"};
    InformationRecord r = typical_record();
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"", ""},
        {R"({"CreateCity":"北京"})", R"([{"ico":2},{"ico":7},{"ico":1,"link":"x"}])"},
        {R"({"CreateCity":"上海"})", "[]"},
        {"bad", "bad"}};
    for (const auto& [ext, ico] : fields) {
        r.Ext = ext;
        r.Ico = ico;
        for (const std::string& message : {std::string("上海有车"), std::string()}) {
            r.Message = message;
            const RecordExtras extras = read_record_extras(r);
            EXPECT_EQ(compose_row_text(r, extras, owner, "北京", false), row(r, owner))
                << ext << ico;
        }
    }
}

// The bound counts shown icons, not array elements. Had it counted elements, the first eight would
// reach only the icons of i = 0 and 1, since two skipped elements precede each shown one.
TEST(RowText, AtMostEightServiceIcons) {
    FakeMessageOwner owner;
    InformationRecord r = typical_record();
    // Twenty shown icons, the odd ones linked, with skipped elements between them.
    std::string ico = "[";
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        const std::string part = std::to_string(i % 6);
        const std::string target = "t" + std::to_string(i);
        ico += R"({"ico":9},null,)";
        if (i % 2) {
            ico += R"({"ico":)" + part + R"(,"link":")" + target + R"("},)";
            if (i < 8) expected += "<a " + target + "><i service_logo.png 6 " + part + "></a>";
        } else {
            ico += R"({"ico":)" + part + "},";
            if (i < 8) expected += "<i service_logo.png 6 " + part + ">";
        }
    }
    // The loop leaves a comma at the end, which becomes the closing bracket.
    ico.back() = ']';
    r.Ico = ico;
    const std::string text = row(r, owner);
    EXPECT_EQ(text.substr(text.rfind("</f>") + 4), expected);
    // Among the first eight icons, i = 1, 3, 5 and 7 are linked.
    EXPECT_EQ(parse_markup(text).links.size(), 4u);
    const ServiceIcons icons = read_service_icons(ico);
    EXPECT_EQ(icons.icons.size(), kMaxServiceIcons);
    // Twenty rounds of three elements each.
    EXPECT_EQ(icons.size, 60u);  // the array's own length
    // Pre-read extras and the placeholder obey the same bound.
    EXPECT_EQ(compose_row_text(r, read_record_extras(r), owner, "北京", false), text);
    r.Message.clear();
    const std::string placeholder = row(r, owner);
    EXPECT_EQ(placeholder.substr(placeholder.rfind("{/f}") + 4), expected);
}

// Blanks separate face, size and style in the font tag, so a face containing blanks has to be
// quoted or only its first word would be taken as the face.
TEST(RowText, FontFaceWithBlanksStaysOneFace) {
    FakeMessageOwner owner;
    owner.font_face = "Noto Sans CJK SC";
    owner.font_style = "bold";
    owner.font_size = 30;
    InformationRecord r = typical_record();
    r.Ico = R"([{"ico":1,"link":"x"}])";
    // Pictures are passed over, as the row ends with an icon. A failing ASSERT leaves just this
    // lambda, and the test goes on with the next text.
    const auto check = [&](const std::string& text, const std::string& shown) {
        const MarkupDocument doc = parse_markup(text);
        EXPECT_EQ(doc.plain_text(), shown) << text;
        for (const MarkupItem& item : doc.items) {
            if (item.kind != MarkupItemKind::Text) continue;
            ASSERT_TRUE(item.style.font.has_value()) << text;
            EXPECT_EQ(item.style.font->face, "Noto Sans CJK SC") << text;
            EXPECT_EQ(item.style.font->size, 30) << text;
            EXPECT_TRUE(item.style.font->bold) << text;
        }
    };
    for (const bool front : {true, false}) {
        owner.front_shown = front;
        const std::string text = row(r, owner);
        EXPECT_NE(text.find("f 'Noto Sans CJK SC' 30 bold"), std::string::npos) << text;
        check(text, front ? "北京  北京到上海 有车求货 Tel:13800138000   [2026-12-12 10:00]"
                          : "北京到上海 有车求货 Tel:13800138000  [2026-12-12 10:00]");
    }
    check(compose_row_text(r, owner, "北京", true), "此信息已屏蔽");
    r.Message.clear();
    check(row(r, owner), "Test");
}

// --- blocked publisher and cuts --------------------------------------------------------

TEST(RowText, BlockedPublisherShowsOnlyTheBlockedText) {
    // The record has an icon and a local city, yet neither the icon, the logo nor any field of the
    // notice may appear for a blocked publisher.
    FakeMessageOwner owner;
    owner.font_style = "bold";
    InformationRecord r = typical_record();
    r.Ico = R"([{"ico":1}])";
    r.Ext = R"({"CreateCity":"北京"})";
    EXPECT_EQ(compose_row_text(r, owner, "北京", true),
              "{f 微软雅黑 26 bold}{c #FF0000}此信息已屏蔽{/c}{/f}");
}

// Relies on the decoder reporting malformed bytes as U+FFFD. A text that really contains that
// character would be rejected too, which is harmless for the fillers used here.
bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp;
        const std::size_t n = decode_utf8_char(text, pos, cp);
        if (cp == U'\uFFFD') return false;
        pos += n;
    }
    return true;
}

// The limit is 2047 bytes counted in GBK, not in UTF-8: 2000 times 中 is 6000 bytes here but 4000
// in GBK. A width of 2046 is allowed because a two-byte character may not fit into the last free
// byte. The icon is added after the cut and does not count towards the limit.
TEST(RowText, LongRowIsCutToTheBufferWithoutSplittingACharacter) {
    FakeMessageOwner owner;
    InformationRecord r = typical_record();
    r.Ico = R"([{"ico":2}])";
    for (const std::string& filler : {std::string("中"), std::string("a"), std::string("a中")}) {
        r.Message.clear();
        while (r.Message.size() < 6000) r.Message += filler;
        const std::string text = row(r, owner);
        const std::string icon = "<i service_logo.png 6 2>";
        ASSERT_EQ(text.substr(text.size() - icon.size()), icon);
        const std::string templ = text.substr(0, text.size() - icon.size());
        EXPECT_LE(gbk_width(templ), 2047u);
        EXPECT_GE(gbk_width(templ), 2046u);
        EXPECT_TRUE(is_valid_utf8(templ));
    }
}

// An escaped opening bracket takes eight bytes, so 300 of them overflow the row, and the twelve
// lengths move the cut through every position within such a sequence. A half-written tag left at
// the end would swallow the icon behind it, so the last item must still be a picture. The icon's
// tag is the 24 bytes allowed on top.
TEST(RowText, CutInsideEscapedTextKeepsTheIconsPictures) {
    FakeMessageOwner owner;
    InformationRecord r = typical_record();
    r.Ico = R"([{"ico":2}])";
    for (std::size_t length = 250; length < 262; ++length) {  // ends at every offset
        r.Message = std::string(length, 'a') + std::string(300, '{');
        const std::string text = row(r, owner);
        const MarkupDocument doc = parse_markup(text);
        ASSERT_FALSE(doc.items.empty());
        EXPECT_EQ(doc.items.back().kind, MarkupItemKind::Picture) << length;
        EXPECT_LE(gbk_width(text), 2047u + 24u);
        // The city and two blanks take 8 bytes, so the letters end at length + 8. From length + 14
        // on, anything but a bracket would be the remains of a cut escape.
        EXPECT_EQ(doc.plain_text().find_first_not_of('{', length + 14), std::string::npos);
    }
}

}  // namespace
}  // namespace kemo
