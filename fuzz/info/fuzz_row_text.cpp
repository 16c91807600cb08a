// Random records and owner settings through the row and detail composers: nothing may
// crash, the texts must respect their cuts, and a notice may gain links only from its
// icons.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "info/detail_text.h"
#include "info/information_record.h"
#include "info/markup.h"
#include "info/markup_writer.h"
#include "info/message_owner.h"
#include "info/record_extras.h"
#include "info/row_text.h"
#include "text/gbk.h"

namespace {

// Feeds the composers owner settings taken from the fuzz input: the target writes the public
// fields and the overrides report them, while the selected image and the line colour stay fixed.
class Owner : public kemo::IMessageOwnerUI {
  public:
    std::uint32_t color = 0;
    int size = 26;
    bool tel = true, front = true;
    int phone_mode = 0;
    std::vector<std::string> keywords;

    std::uint32_t get_back_color() const override { return color; }
    std::uint32_t get_text_color() const override { return color; }
    std::uint32_t get_keyword_color() const override { return color; }
    // The other colours are computed from the base one: 0x102030 gives 0xEFDFCF here, 0x081018 for
    // the front and 0x204060 for the tail. The tail can pass 24 bits: 0xFFFFFF becomes 0x1FFFFFE.
    std::uint32_t get_tel_color() const override { return color ^ 0xFFFFFF; }
    std::uint32_t get_front_color() const override { return color >> 1; }
    std::uint32_t get_tail_color() const override { return color << 1; }
    std::string get_font_face() const override { return "微软雅黑"; }
    std::string get_font_style() const override { return front ? "bold" : ""; }
    int get_font_size() const override { return size; }
    std::string get_selected_image() const override { return {}; }
    std::uint32_t get_line_color() const override { return 0; }
    void select_item(int, bool) override {}
    bool is_tel_shown() const override { return tel; }
    bool is_front_shown() const override { return front; }
    std::vector<std::string> get_keywords() const override { return keywords; }
    int get_phone_mode() const override { return phone_mode; }
};

// Splits the remaining input at 0x01 bytes.
std::string_view next_field(std::string_view& rest) {
    // Without a separator `cut` is npos, so the field takes all that is left and `rest` becomes
    // empty; later calls then return empty fields.
    const std::size_t cut = rest.find('\x01');
    const std::string_view field = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Five header bytes precede the text; an input of exactly five leaves all text fields empty.
    if (size < 5) return 0;
    Owner owner;
    // The low four bits of the first byte are switches: 0x0D turns on the front, phone mode 1 and
    // blocking, and leaves the telephone hidden.
    owner.front = data[0] & 1;
    owner.tel = data[0] & 2;
    owner.phone_mode = (data[0] >> 2) & 1;
    const bool blocked = data[0] & 8;
    owner.color = static_cast<std::uint32_t>(data[1]) << 16 | data[2] << 8 | data[3];
    owner.size = data[4];
    std::string_view rest(reinterpret_cast<const char*>(data) + 5, size - 5);

    kemo::InformationRecord r;
    r.UserID = owner.size;
    r.FromCity = next_field(rest);
    r.Message = next_field(rest);
    r.Phone = next_field(rest);
    r.SendTime = next_field(rest);
    r.Ico = next_field(rest);
    r.Ext = next_field(rest);
    const std::string reference_city(next_field(rest));
    // The eighth field holds the keywords, split at 0x02. A leading separator gives an empty
    // keyword, a trailing one does not, because the loop ends when nothing is left.
    for (std::string_view keywords = next_field(rest); !keywords.empty();) {
        const std::size_t cut = keywords.find('\x02');
        owner.keywords.emplace_back(keywords.substr(0, cut));
        keywords = cut == std::string_view::npos ? std::string_view{} : keywords.substr(cut + 1);
    }

    const std::string row = kemo::compose_row_text(r, owner, reference_city, blocked);
    const kemo::RecordExtras extras = kemo::read_record_extras(r);
    // The overload that reads the extras itself and the one that is given them must compose the
    // same text.
    if (kemo::compose_row_text(r, extras, owner, reference_city, blocked) != row) {
        __builtin_trap();
    }
    const kemo::MarkupDocument doc = kemo::parse_markup(row);
    const std::size_t icons = kemo::read_service_icons(r.Ico).icons.size();
    if (doc.links.size() > icons) __builtin_trap();
    // Template (with the local logo) plus at most one linked tag per icon.
    if (kemo::gbk_width(row) > 24 + kemo::kRowTemplateLimit + icons * kemo::kPieceLimit) {
        __builtin_trap();
    }

    const kemo::DetailTextStyle style;
    const std::string detail = kemo::compose_detail_message(r, style, reference_city, blocked);
    const std::string phone = kemo::compose_detail_phone(r.Phone, style);
    // Unlike the row, the detail text gets no extra allowance per icon: its links must fit in the
    // one piece.
    if (kemo::gbk_width(detail) > kemo::kPieceLimit || kemo::gbk_width(phone) > kemo::kPieceLimit) {
        __builtin_trap();
    }
    if (kemo::parse_markup(detail).links.size() > icons) __builtin_trap();
    // The telephone text has no icons, so any link in it could come only from the input.
    if (!kemo::parse_markup(phone).links.empty()) __builtin_trap();
    return 0;
}
