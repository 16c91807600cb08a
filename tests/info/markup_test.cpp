/*
 * Checks a small markup language from both sides: parse_markup turns tagged text into styled
 * items, and the append functions write font tags and literal text that the parser must read back
 * unchanged. Tags are written with braces or angle brackets, and a closing tag of one form also
 * closes a tag opened in the other. Most parser cases flatten the document to one line with
 * describe and compare strings. trim_partial_markup cuts an unfinished end off composed text so
 * that more markup can follow it. The scanning tests count examined bytes instead of measuring
 * time, which makes the limit on the work repeatable.
 */
#include "info/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/markup_writer.h"

namespace kemo {
namespace {

// Pads to six digits, so the colour 1 reads "000001". The buffer has room for seven digits and the
// terminator, and snprintf cuts a longer value instead of writing past the end.
std::string hex6(std::uint32_t color) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%06X", color);
    return buffer;
}

std::string describe_style(const MarkupStyle& style) {
    std::string out;
    if (style.font) {
        const MarkupFont& f = *style.font;
        // A font given by table number has an index of 0 or more and is shown by that index alone;
        // otherwise the index is negative and the face and size count.
        if (f.table_index >= 0) {
            out += "@f" + std::to_string(f.table_index);
        } else {
            out += "@" + f.face + "/" + std::to_string(f.size);
            if (f.bold) out += "B";
            if (f.underline) out += "U";
            if (f.italic) out += "I";
        }
    }
    if (style.color) out += "#" + hex6(*style.color);
    // A negative link means that the item is outside any link; other values index doc.links.
    if (style.link >= 0) out += "^" + std::to_string(style.link);
    if (style.underline) out += "_";
    if (style.bold) out += "*";
    if (style.selected) out += "~";
    return out;
}

// One token per item: 'text'style, img(file,parts,part)style, x(n), y(n), n, p, /p;
// then " | " and the link targets joined by ",".
std::string describe(const MarkupDocument& doc) {
    std::string out;
    for (const MarkupItem& item : doc.items) {
        if (!out.empty()) out += ' ';
        switch (item.kind) {
            case MarkupItemKind::Text:
                out += "'" + item.text + "'";
                break;
            case MarkupItemKind::Picture:
                out += "img(" + item.text + "," + std::to_string(item.parts) + "," +
                       std::to_string(item.part) + ")";
                break;
            case MarkupItemKind::PenMove:
                out += "x(" + std::to_string(item.amount) + ")";
                break;
            case MarkupItemKind::LineHeight:
                out += "y(" + std::to_string(item.amount) + ")";
                break;
            case MarkupItemKind::LineBreak:
                out += "n";
                break;
            case MarkupItemKind::Paragraph:
                out += item.closing ? "/p" : "p";
                break;
        }
        // The style is added to items of every kind, so an expected "n" or "p" without a suffix
        // also states that the item carries no style.
        out += describe_style(item.style);
    }
    if (!doc.links.empty()) {
        out += " |";
        for (std::size_t i = 0; i < doc.links.size(); ++i) out += (i ? "," : " ") + doc.links[i];
    }
    return out;
}

// The name becomes part of the test name, so it must be unique in the list and consist of letters,
// digits and underscores.
struct ParseCase {
    const char* name;
    std::string input;
    std::string expected;
};

class MarkupParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(MarkupParseTest, ProducesItems) {
    EXPECT_EQ(describe(parse_markup(GetParam().input)), GetParam().expected);
}

// An invalid colour still opens a level: in "{c #0000FF}a{c zz}b{/c}c{/c}d" the first {/c} closes
// only the invalid tag, so "c" stays blue, and the three pieces of equal style join into 'abc'. A
// tag ends at the first bracket of its own form, even inside quotes: "{f 'a}b' 12}x" has the face
// "'a" and size 0, and the rest is text. A picture part outside the range becomes 0, and a part
// count below 1 becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Tags, MarkupParseTest,
    testing::Values(
        ParseCase{"plain", "北京到上海", "'北京到上海'"}, ParseCase{"empty", "", ""},
        ParseCase{"brace_colour", "{c #FF0000}red{/c}plain", "'red'#FF0000 'plain'"},
        ParseCase{"angle_colour_without_hash", "<c 00ff80>x</c>", "'x'#00FF80"},
        ParseCase{"colour_digits_beyond_six", "{c #12345678}x{/c}", "'x'#123456"},
        ParseCase{"invalid_colour_keeps_outer", "{c #0000FF}a{c zz}b{/c}c{/c}d",
                  "'abc'#0000FF 'd'"},
        ParseCase{"mixed_forms_nest_as_stack", "{c #00FF00}a<c #0000FF>b{/c}c</c>d",
                  "'a'#00FF00 'b'#0000FF 'c'#00FF00 'd'"},
        ParseCase{"fonts_nest", "{f 宋体 12 bold italic}x{f 2}y{/f}z{/f}w",
                  "'x'@宋体/12BI 'y'@f2 'z'@宋体/12BI 'w'"},
        ParseCase{"font_with_empty_style", "<f 微软雅黑 26 >x</f>", "'x'@微软雅黑/26"},
        ParseCase{"font_underline_word", "{f Arial 9 underline}x{/f}", "'x'@Arial/9U"},
        ParseCase{"link_around_text_and_picture",
                  "{a http://e.cn/a b}go <i service_logo.png 6 2>{/a}!",
                  "'go '^0 img(service_logo.png,6,2)^0 '!' | http://e.cn/a b"},
        ParseCase{"links_nest_and_number_in_order", "<a one>1<a two>2</a>3</a>",
                  "'1'^0 '2'^1 '3'^0 | one,two"},
        ParseCase{"picture_part_out_of_range", "{i p.png 6 9}{i p.png 6 -1}{i p.png 6 5}",
                  "img(p.png,6,0) img(p.png,6,0) img(p.png,6,5)"},
        ParseCase{"picture_without_parts", "{i p.png}{i p.png 0 0}{i}",
                  "img(p.png,1,0) img(p.png,1,0) img(,1,0)"},
        ParseCase{"underline_bold_selected", "{u}a{b}b{s}c{/s}{/b}{/u}d", "'a'_ 'b'_* 'c'_*~ 'd'"},
        ParseCase{"pen_line_break_paragraph", "a{x 10}b{y 30}{n}{p}c{/p}",
                  "'a' x(10) 'b' y(30) n p 'c' /p"},
        ParseCase{"raw_keeps_tags", "{c #FF0000}{r}{c #00FF00}<b>{/r}x{/c}",
                  "'{c #00FF00}<b>x'#FF0000"},
        ParseCase{"raw_closed_by_angle_form", "{r}a{/c}</r>b", "'a{/c}b'"},
        ParseCase{"raw_unclosed_runs_to_end", "<r>a{c #FF0000}b", "'a{c #FF0000}b'"},
        ParseCase{"unknown_tags_skipped", "a{l}b<q x y>c{/l}d</z>e", "'abcde'"},
        ParseCase{"unmatched_closing_tags_ignored", "{/c}{/f}{/a}{/u}{/b}{/s}a", "'a'"},
        ParseCase{"lone_brackets", "a{b<", "'a{b<'"},
        ParseCase{"bracket_without_letter", "1 < 2 > 0 {} { c}", "'1 < 2 > 0 {} { c}'"},
        ParseCase{"unclosed_tag_is_text", "x{c #FF0000", "'x{c #FF0000'"},
        ParseCase{"two_letters_is_text", "{ab}<B>{/cc}", "'{ab}<B>{/cc}'"},
        ParseCase{"brace_tag_needs_brace", "{c #FF0000>a}b", "'b'#FF0000"},
        ParseCase{"tag_at_end", "a{n}", "'a' n"}, ParseCase{"closing_at_end", "a{/", "'a{/'"},
        ParseCase{"arguments_as_written", "{a x  y}t{/a}", "'t'^0 | x  y"},
        ParseCase{"invalid_utf8_passes_through", "\xff\xfe{c 1}\x80{/c}\xe4\xb8",
                  "'\xff\xfe' '\x80'#000001 '\xe4\xb8'"},
        // Quoted faces.
        ParseCase{"quoted_face_with_blanks", "{f 'Noto Sans CJK SC' 26 bold}x{/f}",
                  "'x'@Noto Sans CJK SC/26B"},
        ParseCase{"quoted_face_angle_form", "<f 'WenQuanYi Micro Hei' 12 >x</f>",
                  "'x'@WenQuanYi Micro Hei/12"},
        ParseCase{"quoted_empty_face", "{f '' 12 italic}x{/f}", "'x'@/12I"},
        ParseCase{"quoted_face_escapes", "{f 'a%27b%7D%3E%25c%7d' 9}x{/f}", "'x'@a'b}>%c}/9"},
        ParseCase{"quoted_face_stray_percent", "{f '50% %4 %zz%' 9}x{/f}", "'x'@50% %4 %zz%/9"},
        ParseCase{"quoted_digits_are_a_face", "{f '12'}x{/f}", "'x'@12/0"},
        ParseCase{"quoted_face_extra_blanks", "{f   'A B'   9   bold }x{/f}", "'x'@A B/9B"},
        ParseCase{"unclosed_quote_is_a_plain_face", "{f 'Noto Sans 12 bold}x{/f}", "'x'@'Noto/0B"},
        ParseCase{"quote_inside_a_plain_face", "{f O'Neil 12}x{/f}", "'x'@O'Neil/12"},
        ParseCase{"percent_in_a_plain_face_stays", "{f a%27b 12}x{/f}", "'x'@a%27b/12"},
        ParseCase{"quoted_face_cannot_hold_the_bracket", "{f 'a}b' 12}x{/f}", "'b' 12}x'@'a/0"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// A row may be cut at any byte, inside a tag or a character, and the parser must still return a
// document whose indexes can be used without further checks.
TEST(MarkupParse, EveryPrefixOfARowParses) {
    const std::string row =
        "<i service_logo.png 6 3><f 微软雅黑 26 bold><c #008080>北京</c>  {r}<x>{/r}"
        "{c #FF0000}上海{/c} <c #800000>Tel:138</c> <c #808080>  [10:00]</c></f>"
        "<a http://e.cn><i service_logo.png 6 1></a>";
    for (std::size_t n = 0; n <= row.size(); ++n) {
        const MarkupDocument doc = parse_markup(std::string_view(row).substr(0, n));
        for (const MarkupItem& item : doc.items) {
            // The size is cast to int to keep the comparison signed: a link of -1 would become a
            // huge number beside a size_t and fail.
            EXPECT_LT(item.style.link, static_cast<int>(doc.links.size()));
            if (item.kind == MarkupItemKind::Picture) {
                EXPECT_GE(item.part, 0);
                EXPECT_LT(item.part, item.parts);
            }
        }
    }
    const MarkupDocument whole = parse_markup(row);
    // Pictures add nothing to the plain text, while the raw section adds "<x>" as written. The
    // three blanks before "[10:00]" are one between the two colour tags and two inside the second.
    EXPECT_EQ(whole.plain_text(), "北京  <x>上海 Tel:138   [10:00]");
    ASSERT_EQ(whole.links.size(), 1u);
}

// The first text leaves 400000 tags open. A parser that called itself for each level could exhaust
// the stack, so the nesting has to be held in data.
TEST(MarkupParse, DeepNestingAndManyUnclosedTags) {
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "{c #0000FF}{a t}{f 2}{u}";
    nested += "deep";
    MarkupDocument doc = parse_markup(nested);
    ASSERT_EQ(doc.items.size(), 1u);
    // The list of 100000 link targets is cut off before the comparison. The innermost link counts,
    // and numbering starts at 0, hence 99999.
    EXPECT_EQ(describe(doc).substr(0, describe(doc).find(" |")), "'deep'@f2#0000FF^99999_");
    EXPECT_EQ(doc.links.size(), 100000u);

    // Unclosed tags are text; the scan for their closing bracket must not restart for
    // each one.
    std::string unclosed;
    for (int i = 0; i < 200000; ++i) unclosed += "{a <c ";
    doc = parse_markup(unclosed);
    EXPECT_EQ(doc.plain_text(), unclosed);
    EXPECT_TRUE(doc.links.empty());
}

// --- font faces --------------------------------------------------------------------

class FontFaceRoundTripTest : public testing::TestWithParam<std::string> {};

// Writes a font tag, reads it back and expects the same face, size and weight. The "y" after the
// closing tag must be a second item without a font, which shows that no part of the face ended the
// tag early or swallowed what follows.
TEST_P(FontFaceRoundTripTest, ParserReadsBackTheFace) {
    const std::string& face = GetParam();
    for (const char open : {'{', '<'}) {
        for (const std::string style : {"", "bold"}) {
            std::string text;
            append_font_open(text, open, face, 26, style);
            text += "x";
            text += open == '{' ? "{/f}" : "</f>";
            text += "y";
            const MarkupDocument doc = parse_markup(text);
            ASSERT_EQ(doc.items.size(), 2u) << text;
            EXPECT_EQ(doc.plain_text(), "xy") << text;
            ASSERT_TRUE(doc.items[0].style.font.has_value()) << text;
            const MarkupFont& font = *doc.items[0].style.font;
            EXPECT_EQ(font.face, face) << text;
            EXPECT_EQ(font.size, 26) << text;
            EXPECT_EQ(font.bold, style == "bold") << text;
            // A tag with a lone number, such as "{f 2}", refers to the font table. The face "12"
            // must not be taken for that: it is followed by a size, so it stays a face and the
            // index stays -1.
            EXPECT_EQ(font.table_index, -1) << text;
            EXPECT_FALSE(doc.items[1].style.font.has_value()) << text;
        }
    }
}

// The faces hold what the tag syntax itself uses: blanks, quotes, percent signs, brackets and
// digits. "%27" has to come back as these three characters and not as a quote.
INSTANTIATE_TEST_SUITE_P(Faces, FontFaceRoundTripTest,
                         testing::Values("微软雅黑", "宋体", "Arial", "Noto Sans CJK SC",
                                         "WenQuanYi Micro Hei", "Source Han Sans SC Medium", "",
                                         " ", " lead", "trail ", "a  b", "'", "''", "'quoted'",
                                         "O'Neil", "O'Neil Sans", "100%", "100% Sans", "%27", "a}b",
                                         "a>b", "{f x}", "<f x>", "12", "bold", "a\tb",
                                         "\xff\xfe x"));

// A quote after the first character, a percent sign or an opening bracket does not end or change a
// plain face, so such faces need no quoting and the written text stays the same byte for byte.
TEST(MarkupFontFace, PlainFacesAreWrittenUnchanged) {
    for (const std::string face : {"微软雅黑", "宋体", "Arial", "O'Neil", "100%", "a{b", "12"}) {
        std::string out;
        append_font_face(out, face);
        EXPECT_EQ(out, face);
    }
    std::string tag;
    // With an empty style the blank after the size is still written, and the parser accepts it.
    append_font_open(tag, '<', "微软雅黑", 26, "");
    EXPECT_EQ(tag, "<f 微软雅黑 26 >");
    tag.clear();
    append_font_open(tag, '{', "宋体", 18, "bold");
    EXPECT_EQ(tag, "{f 宋体 18 bold}");
}

// Quotes are needed for a blank, an empty face, a leading quote or a closing bracket. Inside them
// "'", "%", "}" and ">" become %27, %25, %7D and %3E, so neither the quoted face nor the tag can
// end early. Opening brackets stay: "a b'c%d}e>f{g<h" is written as 'a b%27c%25d%7De%3Ef{g<h'.
TEST(MarkupFontFace, OtherFacesAreQuoted) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Noto Sans CJK SC", "'Noto Sans CJK SC'"},       {"", "''"},         {"'x", "'%27x'"},
        {"a b'c%d}e>f{g<h", "'a b%27c%25d%7De%3Ef{g<h'"}, {"a}b", "'a%7Db'"}, {"a>b", "'a%3Eb'"}};
    for (const auto& [face, written] : cases) {
        std::string out = "{f ";
        // The text starts with "{f " to show that the face is appended and that what was there
        // before is kept.
        append_font_face(out, face);
        EXPECT_EQ(out, "{f " + written) << face;
    }
}

// --- linear scanning -------------------------------------------------------------------

// Texts whose sections or unclosed tags made a search restart at each of them.
std::vector<std::pair<const char*, std::string>> texts_with_many_sections() {
    std::vector<std::pair<const char*, std::string>> out;
    std::string brace_raw, angle_raw, mixed_raw, literal, unclosed, unclosed_raw;
    for (int i = 0; i < 4000; ++i) {
        brace_raw += "{r}{{/r}a";
        angle_raw += "<r><</r>b";
        // Each section is closed by the other form, so the parser has to look for both endings and
        // take the nearer one.
        mixed_raw += i % 2 ? "{r}x</r>" : "<r>y{/r}";
        append_markup_literal(literal, "{c}<a>");
        // No closing bracket follows anywhere, so a search begun here runs to the end of the whole
        // text. The result of the first search has to be remembered for the later tags.
        unclosed += "{f a <c ";
        unclosed_raw += "{r}z";  // the first one runs to the end
    }
    out.emplace_back("brace_closed_raw", brace_raw);
    out.emplace_back("angle_closed_raw", angle_raw);
    out.emplace_back("mixed_raw", mixed_raw);
    out.emplace_back("literal_text", literal);
    out.emplace_back("unclosed_tags", unclosed);
    out.emplace_back("unclosed_raw", "a" + unclosed_raw);
    return out;
}

TEST(MarkupScan, ParserExaminesEachByteABoundedNumberOfTimes) {
    for (const auto& [name, text] : texts_with_many_sections()) {
        std::size_t examined = 0;
        const MarkupDocument doc = parse_markup(text, examined);
        // The overload that counts must give the same document as the plain one.
        EXPECT_EQ(describe(doc), describe(parse_markup(text))) << name;
        // The walk over the text alone examines every byte once; five searches at most
        // (the walk, two closing brackets, two raw-section ends) each examine a byte once.
        EXPECT_GE(examined, text.size()) << name;
        // For the unclosed tags, 4000 pieces of 8 bytes make 32000 bytes and a limit of 160000. A
        // search restarted at each of the 8000 tags would examine about 128 million.
        EXPECT_LE(examined, 5 * text.size()) << name;
    }
}

TEST(MarkupScan, RepairExaminesEachByteABoundedNumberOfTimes) {
    for (const auto& [name, text] : texts_with_many_sections()) {
        std::string cut = text + "{c #FF";
        std::size_t examined = 0;
        trim_partial_markup(cut, 0, examined);
        // The 6 is the length of the unfinished tag "{c #FF" added to the text.
        EXPECT_LE(examined, 5 * (text.size() + 6)) << name;
        std::string again = text + "{c #FF";
        trim_partial_markup(again);
        EXPECT_EQ(cut, again) << name;
    }
}

TEST(MarkupScan, ManyRawSectionsAreEachShownLiterally) {
    std::string text;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        // For i = 0 the text is "<r>0<a x>|{/r}{b}0{/b}" and shows "0<a x>|0". The tag inside the
        // raw section must neither open a link nor colour what follows, and each section is closed
        // by the form it was not opened with.
        const std::string piece = std::to_string(i) + (i % 3 ? "{c #FF0000}" : "<a x>") + "|";
        text += i % 2 ? "{r}" + piece + "</r>" : "<r>" + piece + "{/r}";
        text += "{b}" + std::to_string(i) + "{/b}";
        expected += piece + std::to_string(i);
    }
    const MarkupDocument doc = parse_markup(text);
    EXPECT_EQ(doc.plain_text(), expected);
    EXPECT_TRUE(doc.links.empty());
    ASSERT_EQ(doc.items.size(), 6000u);  // raw and bold pieces alternate
    EXPECT_FALSE(doc.items[0].style.bold);
    EXPECT_TRUE(doc.items[1].style.bold);
    // Items 5998 and 5999 are the raw and the bold piece of the last round, so the alternation has
    // held through all 3000 rounds.
    EXPECT_FALSE(doc.items[5998].style.bold);
    EXPECT_TRUE(doc.items[5999].style.bold);
    EXPECT_FALSE(doc.items[5999].style.color.has_value());

    // Cut inside the last sections, the text is repaired to whole sections: what remains
    // shows a beginning of the same text and no tag the cut opened.
    for (std::size_t n = text.size() - 40; n < text.size(); ++n) {
        std::string cut = text.substr(0, n);
        trim_partial_markup(cut);
        const std::string shown = parse_markup(cut).plain_text();
        // rfind with position 0 can match only at the start, so this asks whether expected begins
        // with shown.
        EXPECT_EQ(expected.rfind(shown, 0), 0u) << n;
        // The last round shows 20 bytes, "2999{c #FF0000}|" and "2999". The earliest cut also
        // takes two digits of the round before, 22 bytes in all, so an allowance of 30 permits
        // dropping the cut section but not a further one.
        EXPECT_GE(shown.size() + 30, expected.size()) << n;
    }
}

class MarkupLiteralTest : public testing::TestWithParam<std::string> {};

// The literal stands inside a colour tag. Its own brackets must not open or close anything, so its
// pieces stay red, and "tail" follows the real closing tag.
TEST_P(MarkupLiteralTest, ShowsTheTextUnchanged) {
    const std::string& text = GetParam();
    std::string marked = "{c #FF0000}";
    append_markup_literal(marked, text);
    marked += "{/c}tail";
    const MarkupDocument doc = parse_markup(marked);
    EXPECT_EQ(doc.plain_text(), text + "tail");
    EXPECT_TRUE(doc.links.empty());
    for (const MarkupItem& item : doc.items) {
        EXPECT_EQ(item.kind, MarkupItemKind::Text);
        // The literal may be split into several items, and each piece must keep the colour. The
        // item "tail" is told apart by its text, so no sample may itself be "tail".
        if (item.text != "tail") {
            EXPECT_EQ(item.style.color, 0xFF0000u) << item.text;
        }
    }
}

// Samples with "{/r}" or "</r>" are the hard ones: either would end a raw section, so wrapping the
// whole text in one section is not enough. "{{/r}/r}" and "{/r" place parts of such an ending next
// to other brackets.
INSTANTIATE_TEST_SUITE_P(Texts, MarkupLiteralTest,
                         testing::Values("", "plain 北京", "a{b", "<b>bold</b>",
                                         "{a http://evil}点我{/a}<i x.png 1 0>", "{r}x{/r}",
                                         "a{/r}b</r>c", "{/r}", "</r>", "{{/r}/r}", "{", "<",
                                         "x{r}", "{/r", "{/c}{/c}{/f}", "\xff{\x80<"));

struct TrimCase {
    std::string in, out;
};

class TrimPartialMarkupTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimPartialMarkupTest, DropsAnUnfinishedEnd) {
    std::string text = GetParam().in;
    trim_partial_markup(text);
    EXPECT_EQ(text, GetParam().out);
}

// An open raw section is removed from its opening tag on, since later markup would otherwise be
// shown as text: "a{r}{{/" becomes "a". Once the section is closed, only the unfinished tag goes:
// "a{r}{{/r}b<c" keeps "a{r}{{/r}b". Complete tags that are still open stay open, as in "<f a 1
// ><c #0>t".
INSTANTIATE_TEST_SUITE_P(
    Cuts, TrimPartialMarkupTest,
    testing::Values(TrimCase{"abc", "abc"}, TrimCase{"a{c #FF", "a"},
                    TrimCase{"a{c #FF0000}b", "a{c #FF0000}b"}, TrimCase{"a{r}{", "a"},
                    TrimCase{"a{r}{{/", "a"}, TrimCase{"a{r}<{/r", "a"},
                    TrimCase{"a{r}{{/r}", "a{r}{{/r}"}, TrimCase{"a{r}{{/r}b<c", "a{r}{{/r}b"},
                    TrimCase{"x}y>z", "x}y>z"}, TrimCase{"<f a 1 ><c #0>t</c", "<f a 1 ><c #0>t"},
                    TrimCase{"{", ""}, TrimCase{"", ""}));

TEST(MarkupLiteral, ACutAnywhereCanBeRepaired) {
    std::string composed = "<f 微软雅黑 26 ><c #008080>";
    append_markup_literal(composed, "<a x>北{京");
    composed += "</c>  {c #FF0000}";
    append_markup_literal(composed, "{/r}上海");
    composed += "{/c}</f>";
    // Each byte position is tried, so cuts also fall inside the three-byte characters and inside
    // the raw sections that the literals need.
    for (std::size_t n = 0; n <= composed.size(); ++n) {
        std::string text = composed.substr(0, n);
        trim_partial_markup(text);
        // The repair may only remove bytes from the end; what is left must be an unchanged
        // beginning of the composed text.
        ASSERT_EQ(composed.compare(0, text.size(), text), 0);
        // The picture tests whether markup can follow the repaired text. After a leftover "{c #FF"
        // or an open raw section it would not be read as a tag of its own, and the last item would
        // be something else.
        text += "<i service_logo.png 6 2>";
        const MarkupDocument doc = parse_markup(text);
        ASSERT_FALSE(doc.items.empty()) << n;
        EXPECT_EQ(doc.items.back().kind, MarkupItemKind::Picture) << n;
        EXPECT_TRUE(doc.links.empty()) << n;
        EXPECT_EQ(std::string("<a x>北{京  {/r}上海").rfind(doc.plain_text(), 0), 0u) << n;
    }
}

// A closing bracket has no meaning without an opening one before it, so this text needs no raw
// section and is appended as it is after the "x".
TEST(MarkupLiteral, TextWithoutBracketsIsCopied) {
    std::string out = "x";
    append_markup_literal(out, "北京 } > 上海");
    EXPECT_EQ(out, "x北京 } > 上海");
}

}  // namespace
}  // namespace kemo
