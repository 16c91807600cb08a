/*
 * Builds the mark-up of one list row from a record and the settings its owner reports. The
 * compose_row_text overloads all end in compose, which chooses the blocked line, the placeholder
 * or the full template, cuts it to its limit and, unless the row is blocked, adds the service
 * icons. Message and phone pass through append_highlighted, which splits them at the keywords and
 * keeps tags and text apart until both are written. The local logo and the icons lie outside the
 * measured template, so its cut cannot reach them.
 */
#include "info/row_text.h"

#include "info/block_list.h"
#include "info/information_record.h"
#include "info/markup.h"
#include "info/markup_writer.h"
#include "info/message_owner.h"
#include "info/record_extras.h"
#include "info/text_search.h"
#include "text/gbk.h"

namespace kemo {

namespace {

constexpr std::string_view kLocalLogo = "<i service_logo.png 6 3>";
constexpr std::string_view kCloseColor = "{/c}";
// "{c #RRGGBB}" and "{/c}" around a keyword.
constexpr std::size_t kColorPieceOverhead = 15;

// A GBK form is never longer than the UTF-8 one, so most keywords need no measuring.
bool too_long_for_a_piece(std::string_view keyword) {
    // The tags take 11 + 4 = 15 bytes of the limit of 1023, which leaves a keyword at most 1008
    // GBK bytes.
    return keyword.size() + kColorPieceOverhead > kPieceLimit &&
           gbk_width(keyword) + kColorPieceOverhead > kPieceLimit;
}

bool is_run_byte(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// A text split into literal pieces and the colour tags around keyword occurrences.
struct Piece {
    // Open and Close carry no text: their tags are written at the very end, so a later keyword
    // such as "c" finds no tag to match in.
    enum Kind : unsigned char { Text, Open, Close };
    // A view into the text given to append_highlighted, which must stay alive until the pieces are
    // written.
    std::string_view text;
    Kind kind = Text;
};

// Rebuilds the list in `out`, which must be a different vector from `in` because it is cleared
// first. The keyword must not be empty: find_text would return 0 each time and the inner loop
// would not advance. Splitting "xaby" at "ab" gives Text "x", Open, Text "ab", Close, Text "y".
void split_at_keyword(const std::vector<Piece>& in, std::vector<Piece>& out,
                      std::string_view keyword) {
    out.clear();
    for (const Piece& piece : in) {
        if (piece.kind != Piece::Text) {
            out.push_back(piece);
            continue;
        }
        std::string_view rest = piece.text;
        // Each piece is searched by itself, so colour tags nest and do not cross. Once "ab" is
        // coloured in "abc", a later keyword "bc" finds no match there.
        for (std::size_t hit = find_text(rest, keyword); hit != std::string_view::npos;
             hit = find_text(rest, keyword)) {
            if (hit > 0) out.push_back({rest.substr(0, hit), Piece::Text});
            out.push_back({{}, Piece::Open});
            out.push_back({rest.substr(hit, keyword.size()), Piece::Text});
            out.push_back({{}, Piece::Close});
            rest.remove_prefix(hit + keyword.size());
        }
        if (!rest.empty()) out.push_back({rest, Piece::Text});
    }
}

void append_color_open(std::string& out, char open, std::uint32_t color) {
    out += open;
    out += "c #";
    append_hex_color(out, color);
    out += open == '<' ? '>' : '}';
}

}  // namespace

std::string short_number_phone(std::string_view phone) {
    std::string out;
    std::size_t start = 0;
    // The extra round at pos == size closes a run that ends the text. "12345/1234567/654321" gives
    // "12345 654321": the run of seven is dropped and the last one gets no blank.
    for (std::size_t pos = 0; pos <= phone.size(); ++pos) {
        if (pos < phone.size() && is_run_byte(phone[pos])) continue;
        const std::size_t length = pos - start;
        if (length == 5 || length == 6) {
            out.append(phone.substr(start, length));
            if (pos < phone.size()) out += ' ';
        }
        start = pos + 1;
    }
    return out;
}

void append_highlighted(std::string& out, std::string_view text,
                        const std::vector<std::string>& keywords, std::uint32_t keyword_color) {
    // Each keyword that occurs turns `pieces` into `scratch`, then the two are swapped, so the
    // storage of both serves again in the next round.
    std::vector<Piece> pieces;
    std::vector<Piece> scratch;
    pieces.reserve(16);
    scratch.reserve(16);
    pieces.push_back({text, Piece::Text});
    for (const std::string& keyword : keywords) {
        if (keyword.empty() || too_long_for_a_piece(keyword)) continue;
        // Pieces are parts of `text`, so a keyword missing from the whole cannot be in one of
        // them, and the list need not be rebuilt.
        if (find_text(text, keyword) == std::string_view::npos) continue;
        split_at_keyword(pieces, scratch, keyword);
        pieces.swap(scratch);
    }
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
            case Piece::Text:
                append_markup_literal(out, piece.text);
                break;
            case Piece::Open:
                append_color_open(out, '{', keyword_color);
                break;
            case Piece::Close:
                out += kCloseColor;
                break;
        }
    }
}

namespace {

// The extras are read only when needed: `extras` when given, else from the record.
std::string compose(const InformationRecord& record, const RecordExtras* extras,
                    const IMessageOwnerUI& owner, std::string_view reference_city,
                    bool publisher_blocked) {
    const std::string face = owner.get_font_face();
    const std::string style = owner.get_font_style();
    const int size = owner.get_font_size();
    std::string out;
    // Returns before the icons are added, so a blocked row shows nothing taken from its record.
    if (publisher_blocked) {
        append_font_open(out, '{', face, size, style);
        out += "{c #FF0000}";
        out += kBlockedText;
        out += "{/c}{/f}";
        cut_markup(out, kPieceLimit);
        return out;
    }
    out.reserve(256 + record.Message.size());
    // The placeholder needs no keywords, phone or classification, but it still goes on to the
    // service icons below.
    if (record.Message.empty()) {
        append_font_open(out, '{', face, size, style);
        out += "Test{/f}";
        cut_markup(out, kRowTemplateLimit);
    } else {
        const std::vector<std::string> keywords = owner.get_keywords();
        const std::uint32_t keyword_color = owner.get_keyword_color();
        std::string message;
        // Keyword tags are written with braces in both templates; just the tags around them change
        // between angle brackets and braces.
        append_highlighted(message, record.Message, keywords, keyword_color);
        std::string phone;
        const bool tel_shown = owner.is_tel_shown();
        if (tel_shown) {
            if (owner.get_phone_mode() == 1) {
                append_highlighted(phone, short_number_phone(record.Phone), keywords,
                                   keyword_color);
            } else {
                append_highlighted(phone, record.Phone, keywords, keyword_color);
            }
            // Reached with an empty phone also when the short-number filter kept no run. The fixed
            // text is put in after highlighting, so keywords do not colour it.
            if (phone.empty()) phone = kDoubleClickForPhone;
        }

        const InfoClass info_class = extras != nullptr ? classify(extras->ext, reference_city)
                                                       : classify(record, reference_city);
        if (info_class == InfoClass::Local) out += kLocalLogo;
        // The row limit counts from here. The logo in front is not measured, so the whole string
        // can be longer than 2047 GBK bytes.
        const std::size_t template_start = out.size();
        const std::uint32_t tail_color = owner.get_tail_color();
        if (owner.is_front_shown()) {
            append_font_open(out, '<', face, size, style);
            append_color_open(out, '<', owner.get_front_color());
            append_markup_literal(out, record.FromCity);
            out += "</c>  ";
            out += message;
            if (tel_shown) {
                out += ' ';
                append_color_open(out, '<', owner.get_tel_color());
                out += "Tel:";
                out += phone;
                out += "</c> ";
            }
            append_color_open(out, '<', tail_color);
            out += "  [";
            append_markup_literal(out, record.SendTime);
            out += "]</c></f>";
        } else {
            append_font_open(out, '{', face, size, style);
            out += message;
            if (tel_shown) {
                out += ' ';
                append_color_open(out, '{', owner.get_tel_color());
                out += "Tel:";
                out += phone;
                out += kCloseColor;
            }
            append_color_open(out, '{', tail_color);
            out += "  [";
            append_markup_literal(out, record.SendTime);
            out += "]{/c}{/f}";
        }
        const std::string_view templ = std::string_view(out).substr(template_start);
        // `templ` looks into `out`, so both lengths are compared before the resize changes the
        // string under it.
        const std::size_t kept = gbk_prefix_length(templ, kRowTemplateLimit);
        if (kept < templ.size()) {
            // The icons follow: they must not land inside a tag the cut left open.
            out.resize(template_start + kept);
            trim_partial_markup(out, template_start);
        }
    }
    // Icons come after the cut and are added whole, so a long message cannot push them out of the
    // row. Without extras, an empty "Ico" is not parsed at all.
    if (extras != nullptr) {
        append_service_icon_tags(out, extras->icons);
    } else if (!record.Ico.empty()) {
        append_service_icon_tags(out, read_service_icons(record.Ico));
    }
    return out;
}

}  // namespace

std::string compose_row_text(const InformationRecord& record, const IMessageOwnerUI& owner,
                             std::string_view reference_city, bool publisher_blocked) {
    // The null pointer makes compose parse the JSON itself, and just in the branches that use it:
    // a blocked row parses neither field.
    return compose(record, nullptr, owner, reference_city, publisher_blocked);
}

std::string compose_row_text(const InformationRecord& record, const RecordExtras& extras,
                             const IMessageOwnerUI& owner, std::string_view reference_city,
                             bool publisher_blocked) {
    return compose(record, &extras, owner, reference_city, publisher_blocked);
}

std::string compose_row_text(const InformationRecord& record, const IMessageOwnerUI& owner,
                             std::string_view reference_city, BlockList& blocks) {
    // Goes through the overload without extras, so a row that is not blocked has its JSON parsed
    // at this call.
    return compose_row_text(record, owner, reference_city, blocks.is_blocked(record.UserID));
}

}  // namespace kemo
