/*
 * Turns tagged text into a flat list of styled items, and writes or repairs such text for
 * composers. The parser walks forward from bracket to bracket: text between them goes to add_text,
 * each bracket to handle_bracket, which returns the position to go on from. Opening and closing
 * tags change stacks and counters, and an item takes a snapshot of them when it is added, so the
 * order of tags decides its style. Searches for closing brackets go through ForwardFinder, which
 * remembers its last hit to keep the work linear. trim_partial_markup uses the same finders to
 * locate an unfinished end.
 */
#include "info/markup.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace kemo {

namespace {

constexpr std::string_view kRawCloseBrace = "{/r}";
constexpr std::string_view kRawCloseAngle = "</r>";
constexpr char kFaceQuote = '\'';
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Bytes written as %XX inside a quoted face.
bool is_face_escaped(char c) { return c == '%' || c == kFaceQuote || c == '}' || c == '>'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text between the quotes of a quoted face: %XX gives that byte; a "%" not followed
// by two hexadecimal digits stands for itself.
std::string unquote_face(std::string_view quoted) {
    std::string face;
    face.reserve(quoted.size());
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        // Both digits must lie within the text, so a "%" too near the end is kept as it is. In
        // "100%25" the "%" is at 3 and 3 + 2 < 6, so 2 * 16 + 5 = 37 gives "%" back.
        if (quoted[i] == '%' && i + 2 < quoted.size() && hex_value(quoted[i + 1]) >= 0 &&
            hex_value(quoted[i + 2]) >= 0) {
            face += static_cast<char>(hex_value(quoted[i + 1]) * 16 + hex_value(quoted[i + 2]));
            // The loop's own ++i passes the "%" and this passes the two digits, so a decoded "%"
            // is not read again as the start of another escape.
            i += 2;
        } else {
            face += quoted[i];
        }
    }
    return face;
}

bool is_tag_letter(char c) { return c >= 'a' && c <= 'z'; }

char closing_bracket(char open) { return open == '{' ? '}' : '>'; }

// Leading decimal integer of `arg` (optional sign), clamped to the int range; 0 when none.
int to_int(std::string_view arg) {
    std::size_t i = 0;
    bool negative = false;
    if (i < arg.size() && (arg[i] == '-' || arg[i] == '+')) {
        negative = arg[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < arg.size() && arg[i] >= '0' && arg[i] <= '9'; ++i) {
        // The cap is one above INT_MAX so that "-2147483648" still reaches INT_MIN once the sign
        // is applied. Without a cap a long run of digits would overflow value.
        value =
            std::min<long long>(value * 10 + (arg[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool all_digits(std::string_view arg) {
    return !arg.empty() &&
           std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "#RRGGBB" or "RRGGBB": the leading hexadecimal digits (at most six count); nullopt when
// there are none.
std::optional<std::uint32_t> to_color(std::string_view arg) {
    if (!arg.empty() && arg.front() == '#') arg.remove_prefix(1);
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (char c : arg) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            break;
        }
        // Digits past the sixth are counted but not stored, so "FF000080" gives 0xFF0000. Fewer
        // digits are not padded: "FF" gives 0x0000FF.
        if (digits < 6) value = value * 16 + static_cast<std::uint32_t>(d);
        ++digits;
    }
    // Having no digits is kept apart from black, so that open_tag can stay with the colour in
    // force.
    if (digits == 0) return std::nullopt;
    return value;
}

// Splits the argument text at blanks; empty pieces (repeated blanks) are dropped.
std::vector<std::string_view> split_args(std::string_view args) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < args.size()) {
        const std::size_t blank = args.find(' ', pos);
        const std::size_t end = blank == std::string_view::npos ? args.size() : blank;
        if (end > pos) out.push_back(args.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// The next occurrence of a fixed pattern in a text searched from positions that only move
// forward. The last answer is remembered: while it is still ahead of the position it is
// still the next occurrence, so no byte is examined twice however often it is asked, and a
// text full of sections or unclosed tags is handled in linear time. `examined` counts the
// bytes the searches looked at.
class ForwardFinder {
  public:
    ForwardFinder(std::string_view text, std::string_view pattern, std::size_t& examined)
        : text_(text), pattern_(pattern), examined_(examined) {}

    std::size_t next(std::size_t from) {
        // The remembered answer holds only from the last search's start up to the hit; a position
        // before from_ might have an earlier occurrence. A remembered npos holds for every later
        // position. With a hit at 9 from a search at 3, asking from 5 returns 9 at once, and
        // asking from 10 searches again.
        const bool still_valid =
            searched_ && from >= from_ && (found_ == std::string_view::npos || found_ >= from);
        if (still_valid) return found_;
        found_ = text_.find(pattern_, from);
        const std::size_t start = std::min(from, text_.size());
        const std::size_t stop = found_ == std::string_view::npos
                                     ? text_.size()
                                     : std::min(found_ + pattern_.size(), text_.size());
        examined_ += stop - start;
        from_ = from;
        searched_ = true;
        return found_;
    }

  private:
    std::string_view text_;
    std::string_view pattern_;
    std::size_t& examined_;
    std::size_t found_ = std::string_view::npos;
    std::size_t from_ = 0;
    bool searched_ = false;
};

// The end of the raw section whose text starts at `from`: the first "{/r}" or "</r>".
std::size_t raw_section_end(ForwardFinder& brace, ForwardFinder& angle, std::size_t from) {
    // npos is the largest size_t, so std::min picks the one that was found and gives npos only
    // when both are missing.
    return std::min(brace.next(from), angle.next(from));
}

// Holds the state of one pass over one text. run() moves the document out, so a Parser serves a
// single run, and it keeps only a view, so the text must outlive it.
class Parser {
  public:
    explicit Parser(std::string_view text)
        : text_(text),
          close_brace_(text, "}", examined_),
          close_angle_(text, ">", examined_),
          raw_close_brace_(text, kRawCloseBrace, examined_),
          raw_close_angle_(text, kRawCloseAngle, examined_) {}

    MarkupDocument run() {
        std::size_t pos = 0;
        while (pos < text_.size()) {
            const std::size_t open = text_.find_first_of("{<", pos);
            examined_ += (open == std::string_view::npos ? text_.size() : open + 1) - pos;
            if (open == std::string_view::npos) {
                add_text(text_.substr(pos));
                break;
            }
            add_text(text_.substr(pos, open - pos));
            pos = handle_bracket(open);
        }
        return std::move(doc_);
    }

    // Bytes the searches of the run examined.
    std::size_t examined() const { return examined_; }

  private:
    // Interprets the tag starting at `open` if there is one; returns where to go on.
    std::size_t handle_bracket(std::size_t open) {
        // Every path returns a position beyond open, which is what makes the loop in run() end.
        const char close = closing_bracket(text_[open]);
        std::size_t p = open + 1;
        if (p >= text_.size()) {
            add_text(text_.substr(open, 1));
            return p;
        }
        if (text_[p] == '/') {
            // Closing tag: bracket, slash, one letter, bracket.
            if (p + 2 < text_.size() && is_tag_letter(text_[p + 1]) && text_[p + 2] == close) {
                // The closing bracket has to match this tag's own opening bracket, not the form of
                // the earlier tag, so "{b}" may be closed by "</b>".
                close_tag(text_[p + 1]);
                return p + 3;
            }
            add_text(text_.substr(open, 1));
            return open + 1;
        }
        if (!is_tag_letter(text_[p])) {
            // Only the bracket becomes text and scanning resumes right after it, so a tag later in
            // the same stretch is still recognised.
            add_text(text_.substr(open, 1));
            return open + 1;
        }
        const char letter = text_[p];
        ++p;
        std::string_view args;
        std::size_t next;
        if (p < text_.size() && text_[p] == close) {
            next = p + 1;
        } else if (p < text_.size() && text_[p] == ' ') {
            // For "{c ff0000}" at 0, p is on the blank at 2, the close is found at 9, args is the
            // 6 bytes from 3, and next is 10.
            const std::size_t end = find_close(close, p + 1);
            if (end == std::string_view::npos) {
                add_text(text_.substr(open, 1));
                return open + 1;
            }
            args = text_.substr(p + 1, end - p - 1);
            next = end + 1;
        } else {
            add_text(text_.substr(open, 1));
            return open + 1;
        }
        return open_tag(letter, args, next);
    }

    // The first `close` at or after `from`.
    std::size_t find_close(char close, std::size_t from) {
        return (close == '}' ? close_brace_ : close_angle_).next(from);
    }

    std::size_t open_tag(char letter, std::string_view args, std::size_t next) {
        switch (letter) {
            case 'f':
                fonts_.push_back(to_font(args));
                break;
            case 'c': {
                auto color = to_color(first_arg(args));
                // A colour that cannot be read pushes the current one again, so the matching
                // closing tag pops this entry and not the outer colour.
                colors_.push_back(color ? color : current_color());
                break;
            }
            case 'a':
                // Targets stay in doc_.links for good while links_ holds only the indexes of open
                // links, so closing a link does not disturb items that refer to it.
                doc_.links.emplace_back(args);
                links_.push_back(static_cast<int>(doc_.links.size()) - 1);
                break;
            case 'u':
                ++underline_;
                break;
            case 'b':
                ++bold_;
                break;
            case 's':
                ++selected_;
                break;
            case 'i': {
                const auto list = split_args(args);
                MarkupItem item;
                item.kind = MarkupItemKind::Picture;
                item.style = style();
                if (!list.empty()) item.text = std::string(list[0]);
                // Raising parts to at least 1 and turning an out-of-range part into 0 keeps 0 <=
                // part < parts: "{i a.png 4 2}" gives part 2 of 4, "{i a.png 4 4}" gives part 0.
                item.parts = list.size() > 1 ? std::max(1, to_int(list[1])) : 1;
                const int part = list.size() > 2 ? to_int(list[2]) : 0;
                item.part = part >= 0 && part < item.parts ? part : 0;
                doc_.items.push_back(std::move(item));
                break;
            }
            case 'x':
            case 'y': {
                MarkupItem item;
                item.kind = letter == 'x' ? MarkupItemKind::PenMove : MarkupItemKind::LineHeight;
                item.style = style();
                item.amount = to_int(first_arg(args));
                doc_.items.push_back(std::move(item));
                break;
            }
            case 'n': {
                MarkupItem item;
                item.kind = MarkupItemKind::LineBreak;
                item.style = style();
                doc_.items.push_back(std::move(item));
                break;
            }
            case 'p':
                add_paragraph(false);
                break;
            case 'r':
                // The raw text is consumed here in one go, so brackets inside it never reach
                // handle_bracket.
                return raw(next);
            default:
                break;  // unknown tags have no effect
        }
        return next;
    }

    void close_tag(char letter) {
        switch (letter) {
            case 'f':
                if (!fonts_.empty()) fonts_.pop_back();
                break;
            case 'c':
                if (!colors_.empty()) colors_.pop_back();
                break;
            case 'a':
                if (!links_.empty()) links_.pop_back();
                break;
            case 'u':
                if (underline_ > 0) --underline_;
                break;
            case 'b':
                if (bold_ > 0) --bold_;
                break;
            case 's':
                if (selected_ > 0) --selected_;
                break;
            case 'p':
                add_paragraph(true);
                break;
            default:
                break;
        }
    }

    // Raw text up to the next "{/r}" or "</r>" (or the end of the text).
    std::size_t raw(std::size_t from) {
        const std::size_t end = raw_section_end(raw_close_brace_, raw_close_angle_, from);
        if (end == std::string_view::npos) {
            add_text(text_.substr(from));
            return text_.size();
        }
        add_text(text_.substr(from, end - from));
        // Both closing forms have four bytes, so one size serves whichever was found.
        return end + kRawCloseBrace.size();
    }

    static std::string_view first_arg(std::string_view args) {
        const auto list = split_args(args);
        return list.empty() ? std::string_view{} : list[0];
    }

    static MarkupFont to_font(std::string_view args) {
        MarkupFont font;
        const std::size_t first = args.find_first_not_of(' ');
        // The quoted face is cut out before the rest is split at blanks, so it may hold blanks
        // itself. In "'Noto Sans' 26 bold" the quotes are at 0 and 10, which leaves "26" as the
        // size and "bold" as a style.
        if (first != std::string_view::npos && args[first] == kFaceQuote) {
            const std::size_t end = args.find(kFaceQuote, first + 1);
            if (end != std::string_view::npos) {
                font.face = unquote_face(args.substr(first + 1, end - first - 1));
                read_size_and_style(font, split_args(args.substr(end + 1)), 0);
                return font;
            }
        }
        const auto list = split_args(args);
        // A number on its own is a table index; with a second word, as in "{f 3 12}", it is read
        // as the face.
        if (list.size() == 1 && all_digits(list[0])) {
            font.table_index = to_int(list[0]);
            return font;
        }
        if (!list.empty()) font.face = std::string(list[0]);
        read_size_and_style(font, list, 1);
        return font;
    }

    // The size and style words that follow the face: list[at] and on.
    static void read_size_and_style(MarkupFont& font, const std::vector<std::string_view>& list,
                                    std::size_t at) {
        // The size is taken by position and style words count only after it, so "{f Arial bold}"
        // gives size 0 and no bold.
        if (list.size() > at) font.size = to_int(list[at]);
        for (std::size_t i = at + 1; i < list.size(); ++i) {
            if (list[i] == "bold") font.bold = true;
            if (list[i] == "underline") font.underline = true;
            if (list[i] == "italic") font.italic = true;
        }
    }

    std::optional<std::uint32_t> current_color() const {
        return colors_.empty() ? std::nullopt : colors_.back();
    }

    MarkupStyle style() const {
        MarkupStyle s;
        // The innermost font replaces the outer one whole; a size it leaves out is not taken from
        // the outer tag.
        if (!fonts_.empty()) s.font = fonts_.back();
        s.color = current_color();
        s.link = links_.empty() ? -1 : links_.back();
        s.underline = underline_ > 0;
        s.bold = bold_ > 0;
        s.selected = selected_ > 0;
        return s;
    }

    void add_text(std::string_view text) {
        if (text.empty()) return;
        MarkupStyle s = style();
        if (!doc_.items.empty()) {
            MarkupItem& last = doc_.items.back();
            // Joining equal styles keeps raw sections from breaking up a run: "a{r}{{/r}b" gives
            // the single item "a{b".
            if (last.kind == MarkupItemKind::Text && last.style == s) {
                last.text.append(text);
                return;
            }
        }
        MarkupItem item;
        item.style = std::move(s);
        item.text = std::string(text);
        doc_.items.push_back(std::move(item));
    }

    void add_paragraph(bool closing) {
        MarkupItem item;
        item.kind = MarkupItemKind::Paragraph;
        item.style = style();
        item.closing = closing;
        doc_.items.push_back(std::move(item));
    }

    std::string_view text_;
    std::size_t examined_ = 0;
    ForwardFinder close_brace_, close_angle_, raw_close_brace_, raw_close_angle_;
    MarkupDocument doc_;
    std::vector<MarkupFont> fonts_;
    std::vector<std::optional<std::uint32_t>> colors_;
    std::vector<int> links_;
    int underline_ = 0, bold_ = 0, selected_ = 0;
};

}  // namespace

std::string MarkupDocument::plain_text() const {
    std::string out;
    for (const MarkupItem& item : items) {
        // Other kinds leave no trace, so the words on both sides of a line break join directly.
        if (item.kind == MarkupItemKind::Text) out += item.text;
    }
    return out;
}

MarkupDocument parse_markup(std::string_view text) { return Parser(text).run(); }

MarkupDocument parse_markup(std::string_view text, std::size_t& examined) {
    Parser parser(text);
    MarkupDocument doc = parser.run();
    examined = parser.examined();
    return doc;
}

void append_font_face(std::string& out, std::string_view face) {
    // An empty face needs the quotes too; otherwise the size written after it would be read as the
    // face.
    const bool plain = !face.empty() && face.front() != kFaceQuote &&
                       face.find_first_of(" }>") == std::string_view::npos;
    if (plain) {
        out.append(face);
        return;
    }
    out += kFaceQuote;
    for (char c : face) {
        if (is_face_escaped(c)) {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += kFaceQuote;
}

void append_markup_literal(std::string& out, std::string_view text) {
    // Even "{/r}" in the input comes out as literal text: its bracket gets a raw section of its
    // own, and the "/r}" left over is ordinary text to the parser.
    for (std::size_t bracket = text.find_first_of("{<"); bracket != std::string_view::npos;
         bracket = text.find_first_of("{<")) {
        out.append(text.substr(0, bracket));
        out.append("{r}");
        out += text[bracket];
        out.append(kRawCloseBrace);
        text.remove_prefix(bracket + 1);
    }
    out.append(text);
}

void trim_partial_markup(std::string& text, std::size_t from) {
    std::size_t examined = 0;
    trim_partial_markup(text, from, examined);
}

void trim_partial_markup(std::string& text, std::size_t from, std::size_t& examined) {
    examined = 0;
    const std::string_view view(text);
    ForwardFinder close_brace(view, "}", examined), close_angle(view, ">", examined);
    ForwardFinder raw_close_brace(view, kRawCloseBrace, examined);
    ForwardFinder raw_close_angle(view, kRawCloseAngle, examined);
    while (from < view.size()) {
        const std::size_t open = view.find_first_of("{<", from);
        examined += (open == std::string_view::npos ? view.size() : open + 1) - from;
        if (open == std::string_view::npos) return;
        const std::string_view rest = view.substr(open);
        std::size_t end;
        // Raw sections are tested first: as an ordinary tag "{r}" would end at its own "}", and
        // the bracket inside the section would be taken for a new tag.
        if (rest.starts_with("{r}") || rest.starts_with("<r>")) {
            end = raw_section_end(raw_close_brace, raw_close_angle, open + 3);
            // Makes end the last byte of the section, as in the other branch: in "{r}{{/r}" the
            // closing tag at 4 gives 7, and the scan goes on at 8. npos is left alone, since
            // adding to it would wrap.
            if (end != std::string_view::npos) end += kRawCloseBrace.size() - 1;
        } else {
            // Any other bracket counts as the start of a tag, even one the parser would show as
            // text, so a stray "<" with no ">" after it cuts the text there.
            end = (view[open] == '{' ? close_brace : close_angle).next(open + 1);
        }
        if (end == std::string_view::npos) {
            // Resizing changes the string that view and the finders refer to, so the function
            // returns without using them again.
            text.resize(open);
            return;
        }
        from = end + 1;
    }
}

}  // namespace kemo
