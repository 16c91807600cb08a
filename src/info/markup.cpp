#include "info/markup.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace kemo {

namespace {

constexpr std::string_view kRawCloseBrace = "{/r}";
constexpr std::string_view kRawCloseAngle = "</r>";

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
        if (digits < 6) value = value * 16 + static_cast<std::uint32_t>(d);
        ++digits;
    }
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

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    MarkupDocument run() {
        std::size_t pos = 0;
        while (pos < text_.size()) {
            const std::size_t open = text_.find_first_of("{<", pos);
            if (open == std::string_view::npos) {
                add_text(text_.substr(pos));
                break;
            }
            add_text(text_.substr(pos, open - pos));
            pos = handle_bracket(open);
        }
        return std::move(doc_);
    }

  private:
    // Interprets the tag starting at `open` if there is one; returns where to go on.
    std::size_t handle_bracket(std::size_t open) {
        const char close = closing_bracket(text_[open]);
        std::size_t p = open + 1;
        if (p >= text_.size()) {
            add_text(text_.substr(open, 1));
            return p;
        }
        if (text_[p] == '/') {
            // Closing tag: bracket, slash, one letter, bracket.
            if (p + 2 < text_.size() && is_tag_letter(text_[p + 1]) && text_[p + 2] == close) {
                close_tag(text_[p + 1]);
                return p + 3;
            }
            add_text(text_.substr(open, 1));
            return open + 1;
        }
        if (!is_tag_letter(text_[p])) {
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

    // The first `close` at or after `from`. The last answer per bracket is remembered so
    // a text full of unclosed tags is still scanned in linear time.
    std::size_t find_close(char close, std::size_t from) {
        std::size_t& cached = close == '}' ? next_brace_ : next_angle_;
        if (cached == std::string_view::npos) return cached;
        if (cached == kUnknown || cached < from) cached = text_.find(close, from);
        return cached;
    }

    std::size_t open_tag(char letter, std::string_view args, std::size_t next) {
        switch (letter) {
            case 'f':
                fonts_.push_back(to_font(args));
                break;
            case 'c': {
                auto color = to_color(first_arg(args));
                colors_.push_back(color ? color : current_color());
                break;
            }
            case 'a':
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
        const std::size_t brace = text_.find(kRawCloseBrace, from);
        const std::size_t angle = text_.find(kRawCloseAngle, from);
        const std::size_t end = std::min(brace, angle);
        if (end == std::string_view::npos) {
            add_text(text_.substr(from));
            return text_.size();
        }
        add_text(text_.substr(from, end - from));
        return end + kRawCloseBrace.size();
    }

    static std::string_view first_arg(std::string_view args) {
        const auto list = split_args(args);
        return list.empty() ? std::string_view{} : list[0];
    }

    static MarkupFont to_font(std::string_view args) {
        const auto list = split_args(args);
        MarkupFont font;
        if (list.size() == 1 && all_digits(list[0])) {
            font.table_index = to_int(list[0]);
            return font;
        }
        if (!list.empty()) font.face = std::string(list[0]);
        if (list.size() > 1) font.size = to_int(list[1]);
        for (std::size_t i = 2; i < list.size(); ++i) {
            if (list[i] == "bold") font.bold = true;
            if (list[i] == "underline") font.underline = true;
            if (list[i] == "italic") font.italic = true;
        }
        return font;
    }

    std::optional<std::uint32_t> current_color() const {
        return colors_.empty() ? std::nullopt : colors_.back();
    }

    MarkupStyle style() const {
        MarkupStyle s;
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

    static constexpr std::size_t kUnknown = std::string_view::npos - 1;

    std::string_view text_;
    MarkupDocument doc_;
    std::vector<MarkupFont> fonts_;
    std::vector<std::optional<std::uint32_t>> colors_;
    std::vector<int> links_;
    int underline_ = 0, bold_ = 0, selected_ = 0;
    std::size_t next_brace_ = kUnknown, next_angle_ = kUnknown;
};

}  // namespace

std::string MarkupDocument::plain_text() const {
    std::string out;
    for (const MarkupItem& item : items) {
        if (item.kind == MarkupItemKind::Text) out += item.text;
    }
    return out;
}

MarkupDocument parse_markup(std::string_view text) { return Parser(text).run(); }

void append_markup_literal(std::string& out, std::string_view text) {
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
    const std::string_view view(text);
    for (std::size_t open = view.find_first_of("{<", from); open != std::string_view::npos;
         open = view.find_first_of("{<", from)) {
        const std::string_view rest = view.substr(open);
        std::size_t end;
        if (rest.starts_with("{r}") || rest.starts_with("<r>")) {
            end =
                std::min(view.find(kRawCloseBrace, open + 3), view.find(kRawCloseAngle, open + 3));
            if (end != std::string_view::npos) end += kRawCloseBrace.size() - 1;
        } else {
            end = view.find(closing_bracket(view[open]), open + 1);
        }
        if (end == std::string_view::npos) {
            text.resize(open);
            return;
        }
        from = end + 1;
    }
}

}  // namespace kemo
