#pragma once
// The rich-text mark-up of every formatted label: a tag is "{" or "<", one lower-case
// letter, optional blank-separated arguments and the matching "}" or ">"; "{/c}" or
// "</c>" closes. Both bracket forms mean the same and may be mixed in one text.
//
// The face of a font tag runs to the first blank, which cannot name a family such as
// "Noto Sans CJK SC". Such a face is quoted: written between single quotes, inside which
// "%", "'", "}" and ">" stand as %XX (two hexadecimal digits), so the quoted face holds
// neither its own quote nor a bracket that would end the tag:
//   {f 'Noto Sans CJK SC' 26 bold}   {f '' 12}   {f '100%25' 12}
// A face without a leading quote reads as before, byte for byte; no face in use starts
// with a quote, so every earlier tag keeps its meaning. A leading quote without its
// closing quote is part of a plain face. Composers write faces with append_font_face.
//
// parse_markup turns a text into a flat sequence of items whose styles are already
// resolved, so a renderer only lays out and paints. It accepts any byte sequence: an
// opening bracket that does not start a well-formed tag is ordinary text, unknown
// one-letter tags and unmatched closing tags are skipped, and text bytes pass through
// unchanged (invalid UTF-8 included; runs are only ever split at ASCII bytes).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

struct MarkupFont {    // from {f face size [bold] [underline] [italic]} or {f n}
    std::string face;  // empty with table_index >= 0
    int size = 0;
    bool bold = false, underline = false, italic = false;
    int table_index = -1;  // {f n}: the n-th font of the window's font table

    bool operator==(const MarkupFont&) const = default;
};

struct MarkupStyle {                     // the effective style of an item
    std::optional<MarkupFont> font;      // nullopt: the caller's default font
    std::optional<std::uint32_t> color;  // 0xRRGGBB; nullopt: the caller's text colour
    int link = -1;                       // index into MarkupDocument::links; -1 none
    bool underline = false;              // inside {u}
    bool bold = false;                   // inside {b}
    bool selected = false;               // inside {s}

    bool operator==(const MarkupStyle&) const = default;
};

enum class MarkupItemKind { Text, Picture, PenMove, LineHeight, LineBreak, Paragraph };

struct MarkupItem {
    MarkupItemKind kind = MarkupItemKind::Text;
    MarkupStyle style;
    std::string text;         // Text: the UTF-8 run; Picture: the image file name
    int parts = 1, part = 0;  // Picture: strip cut into `parts` (>= 1), show `part`
    int amount = 0;           // PenMove: pixels to the right; LineHeight: pixels
    bool closing = false;     // Paragraph: true for the item of {/p}

    bool operator==(const MarkupItem&) const = default;
};

struct MarkupDocument {
    std::vector<MarkupItem> items;
    std::vector<std::string> links;  // link targets, in order of appearance

    // The concatenated text of all Text items (for tests and plain-text fallbacks).
    std::string plain_text() const;
};

MarkupDocument parse_markup(std::string_view text);

// The same, also giving the number of bytes the parser's searches examined. It is at most
// a small multiple of the text's length whatever the text holds (many raw sections,
// unclosed tags), which checks and benchmarks rely on.
MarkupDocument parse_markup(std::string_view text, std::size_t& examined);

// Appends `face` as the face argument of a font tag: unchanged when it is not empty, does
// not start with "'" and holds no blank, "}" or ">"; quoted (see above) otherwise.
// parse_markup reads back exactly `face`.
void append_font_face(std::string& out, std::string_view face);

// Appends `text` so the parser shows it literally: every "{" and "<" is written as a raw
// section of its own ("{r}{{/r}"), everything else unchanged. Used for text that comes
// from the network or the user and goes into a template. Because each raw section is a
// few bytes, a text cut anywhere can be repaired by trim_partial_markup.
void append_markup_literal(std::string& out, std::string_view text);

// After a byte cut of composed mark-up: removes a tag or raw section that the cut left
// unfinished at the end, looking from `from` on, so whatever is appended next is read as
// mark-up again. Expects text built by the composers (literal text only through
// append_markup_literal).
void trim_partial_markup(std::string& text, std::size_t from = 0);
// The same, also giving the bytes its searches examined (linear in the text's length).
void trim_partial_markup(std::string& text, std::size_t from, std::size_t& examined);

}  // namespace kemo
