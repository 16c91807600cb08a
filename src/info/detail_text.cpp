/*
 * Builds the mark-up for a notice and for its telephone from a style taken from the settings. Each
 * text opens a font tag and a colour tag, appends its content through append_markup_literal and
 * closes both tags in reverse order. The length cut comes last, so tags count towards the limit
 * too.
 */
#include "info/detail_text.h"

#include "db/display_settings.h"
#include "info/information_record.h"
#include "info/markup.h"
#include "info/markup_writer.h"
#include "info/record_extras.h"

namespace kemo {

namespace {

void append_bold_font(std::string& out, const std::string& face, int size) {
    append_font_open(out, '{', face, size, "bold");
}

void append_color(std::string& out, std::uint32_t color) {
    out += "{c #";
    append_hex_color(out, color);
    out += '}';
}

}  // namespace

DetailTextStyle DetailTextStyle::from_settings(const DisplaySettings& settings) {
    DetailTextStyle style;
    style.message_face = settings.detailmsgfont;
    style.message_size = settings.detailmsgsize;
    // The mask keeps the low 24 bits, the RRGGBB part: 0xFF112233 becomes 0x112233.
    style.message_color = static_cast<std::uint32_t>(settings.detailmsgcolor) & 0xFFFFFF;
    style.phone_face = settings.detailtelfont;
    style.phone_size = settings.detailtelsize;
    style.phone_color = static_cast<std::uint32_t>(settings.detailtelcolor) & 0xFFFFFF;
    return style;
}

std::string compose_detail_message(const InformationRecord& record, const DetailTextStyle& style,
                                   std::string_view reference_city, bool publisher_blocked) {
    // Returns before the record or style is read, so neither the notice text nor the configured
    // font shows through.
    if (publisher_blocked) return "{f 微软雅黑 30 bold}{c #FF0000}此信息已屏蔽{/c}{/f}";
    std::string out;
    append_bold_font(out, style.message_face, style.message_size);
    out += class_label(classify(record, reference_city));
    if (!record.Ico.empty()) {
        const ServiceIcons icons = read_service_icons(record.Ico);
        // An Ico that is no array, or an empty one, must not leave an empty pair of brackets in
        // the text.
        if (icons.is_array && icons.size > 0) {
            out += "【";
            append_service_icon_tags(out, icons);
            out += "】";
        }
    }
    // Opened after the label and icons, so the configured colour covers the notice text alone.
    append_color(out, style.message_color);
    // Only the notice text goes through the literal helper; the tags around it are appended raw
    // because they must act as mark-up.
    append_markup_literal(out, record.Message);
    out += "{/c}{/f}";
    cut_markup(out, kPieceLimit);
    return out;
}

std::string compose_detail_phone(std::string_view phone, const DetailTextStyle& style) {
    std::string out;
    append_bold_font(out, style.phone_face, style.phone_size);
    append_color(out, style.phone_color);
    append_markup_literal(out, phone);
    out += "{/c}{/f}";
    cut_markup(out, kPieceLimit);
    return out;
}

}  // namespace kemo
