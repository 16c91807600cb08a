#pragma once
// The two mark-up texts of the detail view: the notice with its class label and icons,
// and the telephone. Both are cut to 1,023 GBK bytes without splitting a character.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/display_defaults.h"

namespace kemo {

struct InformationRecord;
struct DisplaySettings;

// Faces, sizes and colours (0xRRGGBB) of the two detail texts; the built-in ones until
// settings are applied.
struct DetailTextStyle {
    std::string message_face{display_defaults::kDetailMessageFontFace};
    int message_size = display_defaults::kDetailMessageFontSize;
    std::uint32_t message_color = display_defaults::kDetailMessageColor;
    std::string phone_face{display_defaults::kDetailTelFontFace};
    int phone_size = display_defaults::kDetailTelFontSize;
    std::uint32_t phone_color = display_defaults::kDetailTelColor;

    static DetailTextStyle from_settings(const DisplaySettings& settings);
};

// "{f face size bold}【class】icons{c #colour}Message{/c}{/f}", where the icons appear
// between "【" and "】" when "Ico" is a non-empty array; a blocked publisher's notice is
// replaced by the blocked text in red. `reference_city` decides the class label.
std::string compose_detail_message(const InformationRecord& record, const DetailTextStyle& style,
                                   std::string_view reference_city, bool publisher_blocked);

// "{f face size bold}{c #colour}phone{/c}{/f}".
std::string compose_detail_phone(std::string_view phone, const DetailTextStyle& style);

}  // namespace kemo
