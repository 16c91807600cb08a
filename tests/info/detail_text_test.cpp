/*
 * Turns notices into marked-up text and compares the result byte for byte. A record's Ext decides
 * its class by comparing CreateCity with a reference city, and the class picks the label at the
 * head of the message. Icons from Ico follow the label, then comes the message in its own colour;
 * the phone is composed separately with its own font and colour. Both texts share one style, treat
 * their input as literal characters and are held to 1023 bytes in GBK.
 */
#include "info/detail_text.h"

#include <gtest/gtest.h>

#include "db/display_settings.h"
#include "info/information_record.h"
#include "info/markup.h"
#include "info/record_extras.h"
#include "text/gbk.h"

namespace kemo {
namespace {

// Builds the notice the tests share. Only Ext and Ico vary; an empty Ext makes the record count as
// networked, and an empty Ico adds no brackets.
InformationRecord record_with(std::string ext, std::string ico = "") {
    InformationRecord r;
    r.UserID = 9;
    r.Message = "上海到广州 求车";
    r.Ext = std::move(ext);
    r.Ico = std::move(ico);
    return r;
}

// name becomes the suffix of the generated test's name, so it must be unique and made of letters,
// digits and underscores.
struct ClassCase {
    const char* name;
    std::string ext;
    std::string reference_city;
    InfoClass expected;
};

class ClassifyTest : public testing::TestWithParam<ClassCase> {};

TEST_P(ClassifyTest, ReadsCreateCity) {
    const ClassCase& c = GetParam();
    EXPECT_EQ(classify(record_with(c.ext), c.reference_city), c.expected);
}

// Valid JSON with a matching CreateCity ahead of 5000 nested arrays. The case too_deep expects
// Networked, so the nesting makes the whole text unreadable and the city already passed is not
// used.
std::string deep_json() {
    std::string s = R"({"CreateCity":"北京","x":)";
    for (int i = 0; i < 5000; ++i) s += '[';
    for (int i = 0; i < 5000; ++i) s += ']';
    return s + "}";
}

// Text that cannot be read, or has no city or a null one, is Networked. A city that is present is
// compared byte for byte, so one trailing blank makes it another place. The number 10 matches the
// text "10", an array matches nothing, not even an empty reference city, and an empty city does
// match an empty one.
INSTANTIATE_TEST_SUITE_P(
    Ext, ClassifyTest,
    testing::Values(
        ClassCase{"same_city", R"({"CreateCity":"北京"})", "北京", InfoClass::Local},
        ClassCase{"other_city", R"({"CreateCity":"上海"})", "北京", InfoClass::OtherPlace},
        ClassCase{"exact_bytes", R"({"CreateCity":"北京 "})", "北京", InfoClass::OtherPlace},
        ClassCase{"empty_ext", "", "北京", InfoClass::Networked},
        ClassCase{"not_json", "CreateCity=北京", "北京", InfoClass::Networked},
        ClassCase{"null_city", R"({"CreateCity":null})", "北京", InfoClass::Networked},
        ClassCase{"no_city", R"({"Mid":12})", "北京", InfoClass::Networked},
        ClassCase{"array_root", R"(["CreateCity"])", "北京", InfoClass::Networked},
        ClassCase{"trailing_garbage", R"({"CreateCity":"北京"}})", "北京", InfoClass::Networked},
        ClassCase{"comments", "// x\n{\"CreateCity\":/*c*/\"北京\"}", "北京", InfoClass::Local},
        ClassCase{"number_city", R"({"CreateCity":10})", "10", InfoClass::Local},
        ClassCase{"array_city_equals_nothing", R"({"CreateCity":[]})", "", InfoClass::OtherPlace},
        ClassCase{"empty_reference_city", R"({"CreateCity":""})", "", InfoClass::Local},
        ClassCase{"too_deep", deep_json(), "北京", InfoClass::Networked}),
    [](const testing::TestParamInfo<ClassCase>& info) { return info.param.name; });

TEST(RecordExtras, MidIsReadWhenItIsAnInteger) {
    // The value does not fit in 32 bits, so mid must be wider. A number in quotes is not converted
    // and leaves mid empty.
    EXPECT_EQ(read_ext(R"({"Mid":123456789012})").mid, 123456789012);
    EXPECT_FALSE(read_ext(R"({"Mid":"5"})").mid.has_value());
    EXPECT_FALSE(read_ext(R"({"CreateCity":"x"})").mid.has_value());
    EXPECT_FALSE(read_ext("").parsed);
}

struct LabelCase {
    std::string ext;
    std::string expected;
};

class DetailLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(DetailLabelTest, LabelsByClass) {
    EXPECT_EQ(compose_detail_message(record_with(GetParam().ext), DetailTextStyle{}, "北京", false),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, DetailLabelTest,
    testing::Values(LabelCase{R"({"CreateCity":"北京"})",
                              "{f 微软雅黑 20 bold}【本地信息】{c #0000FF}上海到广州 求车{/c}{/f}"},
                    LabelCase{R"({"CreateCity":"广州"})",
                              "{f 微软雅黑 20 bold}【外地信息】{c #0000FF}上海到广州 求车{/c}{/f}"},
                    LabelCase{
                        "", "{f 微软雅黑 20 bold}【联网信息】{c #0000FF}上海到广州 求车{/c}{/f}"}));

TEST(DetailText, IconsStandBetweenBrackets) {
    DetailTextStyle style;
    // Returns what stands between the class label and the message's colour tag, so an empty result
    // means that not even the brackets were written.
    const auto icons = [&](const std::string& ico) {
        const std::string text = compose_detail_message(record_with("", ico), style, "", false);
        const std::string head = "{f 微软雅黑 20 bold}【联网信息】";
        EXPECT_EQ(text.rfind(head, 0), 0u);
        return text.substr(head.size(), text.find("{c #") - head.size());
    };
    // Entry 7 is dropped, while 2 and 1 keep their order. A link wraps just its own icon.
    EXPECT_EQ(icons(R"([{"ico":2},{"ico":7},{"ico":1,"link":"http://e.cn/r"}])"),
              "【<i service_logo.png 6 2><a http://e.cn/r><i service_logo.png 6 1></a>】");
    EXPECT_EQ(icons(R"([{"ico":9}])"), "【】");  // a non-empty array, nothing shown
    EXPECT_EQ(icons("[]"), "");
    EXPECT_EQ(icons(R"({"ico":1})"), "");
    EXPECT_EQ(icons("[{"), "");
}

TEST(DetailText, UsesTheDetailSettings) {
    DisplaySettings settings;
    settings.detailmsgfont = "宋体";
    settings.detailmsgsize = 18;
    settings.detailmsgcolor = 0x123456;
    settings.detailtelfont = "黑体";
    settings.detailtelsize = 22;
    // Masked to 24 bits this is 1, and the text below shows it padded to six digits, as #000001.
    settings.detailtelcolor = 0x7F000001;  // only the low 24 bits are a colour
    const DetailTextStyle style = DetailTextStyle::from_settings(settings);
    EXPECT_EQ(compose_detail_message(record_with(""), style, "", false),
              "{f 宋体 18 bold}【联网信息】{c #123456}上海到广州 求车{/c}{/f}");
    EXPECT_EQ(compose_detail_phone("0571-88886666", style),
              "{f 黑体 22 bold}{c #000001}0571-88886666{/c}{/f}");
}

TEST(DetailText, FontFacesWithBlanksAreQuoted) {
    DetailTextStyle style;
    style.message_face = "WenQuanYi Micro Hei";
    style.phone_face = "Noto Sans CJK SC";
    EXPECT_EQ(compose_detail_message(record_with(""), style, "", false),
              "{f 'WenQuanYi Micro Hei' 20 bold}【联网信息】{c #0000FF}上海到广州 求车{/c}{/f}");
    const std::string phone = compose_detail_phone("0571-88886666", style);
    EXPECT_EQ(phone, "{f 'Noto Sans CJK SC' 20 bold}{c #FF0000}0571-88886666{/c}{/f}");
    // Parsing the composed text back proves the quotes do their work: the face is read as one name
    // with its blanks, and the size after it is still found.
    const MarkupDocument doc = parse_markup(phone);
    ASSERT_EQ(doc.items.size(), 1u);
    EXPECT_EQ(doc.items[0].style.font,
              (MarkupFont{"Noto Sans CJK SC", 20, true, false, false, -1}));
    EXPECT_EQ(doc.items[0].text, "0571-88886666");
}

TEST(DetailText, AtMostEightIcons) {
    std::string ico = "[";
    for (int i = 0; i < 30; ++i) ico += R"({"ico":2},)";
    // Overwrites the comma left after the last entry, which closes the array and keeps it valid
    // JSON.
    ico.back() = ']';
    const std::string text =
        compose_detail_message(record_with("", ico), DetailTextStyle{}, "", false);
    std::string icons;
    for (int i = 0; i < 8; ++i) icons += "<i service_logo.png 6 2>";
    // The brackets are part of the search, so a ninth icon would fail it as surely as a missing
    // one.
    EXPECT_NE(text.find("【" + icons + "】"), std::string::npos) << text;
}

TEST(DetailText, BlockedPublisher) {
    // A blocked publisher's notice gives this fixed text alone: the label, icon and message that
    // the record would otherwise yield are all absent.
    EXPECT_EQ(compose_detail_message(record_with(R"({"CreateCity":"北京"})", R"([{"ico":1}])"),
                                     DetailTextStyle{}, "北京", true),
              "{f 微软雅黑 30 bold}{c #FF0000}此信息已屏蔽{/c}{/f}");
}

TEST(DetailText, MessageAndPhoneAreLiteral) {
    InformationRecord r = record_with("");
    r.Message = "{a x}y{/a}";
    // Each "{" of the message is wrapped as {r}{{/r}, so it cannot open a tag, while "}" stays as
    // it is. A "<" in the phone is wrapped in the same way.
    EXPECT_EQ(compose_detail_message(r, DetailTextStyle{}, "", false),
              "{f 微软雅黑 20 bold}【联网信息】{c #0000FF}{r}{{/r}a x}y{r}{{/r}/a}{/c}{/f}");
    EXPECT_EQ(compose_detail_phone("<b>1", DetailTextStyle{}),
              "{f 微软雅黑 20 bold}{c #FF0000}{r}<{/r}b>1{/c}{/f}");
}

TEST(DetailText, CutTo1023BytesOnACharacterBoundary) {
    InformationRecord r = record_with("");
    // In GBK these are 2, 1 and 3 bytes wide. Built up to 3000 bytes of UTF-8, each filler is
    // still wider than the limit, 中 for instance giving 1000 characters and 2000 GBK bytes.
    for (const char* filler : {"中", "a", "a中"}) {
        r.Message.clear();
        while (r.Message.size() < 3000) r.Message += filler;
        const std::string text = compose_detail_message(r, DetailTextStyle{}, "", false);
        EXPECT_LE(gbk_width(text), 1023u);
        // One byte may stay unused: at 1022 a two-byte character would reach 1024, so it is left
        // out whole.
        EXPECT_GE(gbk_width(text), 1022u);
        // The cut falls inside the message, on a character boundary.
        const std::string head = "{f 微软雅黑 20 bold}【联网信息】{c #0000FF}";
        ASSERT_EQ(text.rfind(head, 0), 0u);
        const std::size_t kept = text.size() - head.size();
        // Everything after the head equals the start of the message, so the closing tags are cut
        // away too.
        EXPECT_EQ(r.Message.compare(0, kept, text, head.size()), 0);
        // The first byte dropped must not be a UTF-8 continuation byte, whose top bits are 10;
        // otherwise the cut would have split a character.
        EXPECT_NE(static_cast<unsigned char>(r.Message[kept]) & 0xC0, 0x80) << filler;
        const std::string phone = compose_detail_phone(r.Message, DetailTextStyle{});
        EXPECT_LE(gbk_width(phone), 1023u);
        EXPECT_GE(gbk_width(phone), 1022u);
    }
}

}  // namespace
}  // namespace kemo
