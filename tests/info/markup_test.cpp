#include "info/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kemo {
namespace {

std::string hex6(std::uint32_t color) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%06X", color);
    return buffer;
}

std::string describe_style(const MarkupStyle& style) {
    std::string out;
    if (style.font) {
        const MarkupFont& f = *style.font;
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
        out += describe_style(item.style);
    }
    if (!doc.links.empty()) {
        out += " |";
        for (std::size_t i = 0; i < doc.links.size(); ++i) out += (i ? "," : " ") + doc.links[i];
    }
    return out;
}

struct ParseCase {
    const char* name;
    std::string input;
    std::string expected;
};

class MarkupParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(MarkupParseTest, ProducesItems) {
    EXPECT_EQ(describe(parse_markup(GetParam().input)), GetParam().expected);
}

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
                  "'\xff\xfe' '\x80'#000001 '\xe4\xb8'"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(MarkupParse, EveryPrefixOfARowParses) {
    const std::string row =
        "<i service_logo.png 6 3><f 微软雅黑 26 bold><c #008080>北京</c>  {r}<x>{/r}"
        "{c #FF0000}上海{/c} <c #800000>Tel:138</c> <c #808080>  [10:00]</c></f>"
        "<a http://e.cn><i service_logo.png 6 1></a>";
    for (std::size_t n = 0; n <= row.size(); ++n) {
        const MarkupDocument doc = parse_markup(std::string_view(row).substr(0, n));
        for (const MarkupItem& item : doc.items) {
            EXPECT_LT(item.style.link, static_cast<int>(doc.links.size()));
            if (item.kind == MarkupItemKind::Picture) {
                EXPECT_GE(item.part, 0);
                EXPECT_LT(item.part, item.parts);
            }
        }
    }
    const MarkupDocument whole = parse_markup(row);
    EXPECT_EQ(whole.plain_text(), "北京  <x>上海 Tel:138   [10:00]");
    ASSERT_EQ(whole.links.size(), 1u);
}

TEST(MarkupParse, DeepNestingAndManyUnclosedTags) {
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "{c #0000FF}{a t}{f 2}{u}";
    nested += "deep";
    MarkupDocument doc = parse_markup(nested);
    ASSERT_EQ(doc.items.size(), 1u);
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

class MarkupLiteralTest : public testing::TestWithParam<std::string> {};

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
        if (item.text != "tail") {
            EXPECT_EQ(item.style.color, 0xFF0000u) << item.text;
        }
    }
}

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
    for (std::size_t n = 0; n <= composed.size(); ++n) {
        std::string text = composed.substr(0, n);
        trim_partial_markup(text);
        ASSERT_EQ(composed.compare(0, text.size(), text), 0);
        text += "<i service_logo.png 6 2>";
        const MarkupDocument doc = parse_markup(text);
        ASSERT_FALSE(doc.items.empty()) << n;
        EXPECT_EQ(doc.items.back().kind, MarkupItemKind::Picture) << n;
        EXPECT_TRUE(doc.links.empty()) << n;
        EXPECT_EQ(std::string("<a x>北{京  {/r}上海").rfind(doc.plain_text(), 0), 0u) << n;
    }
}

TEST(MarkupLiteral, TextWithoutBracketsIsCopied) {
    std::string out = "x";
    append_markup_literal(out, "北京 } > 上海");
    EXPECT_EQ(out, "x北京 } > 上海");
}

}  // namespace
}  // namespace kemo
