#pragma once
// Small pieces shared by the composers of row and detail texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kemo {

struct ServiceIcons;

// Composed texts are cut where the formatting buffers of the mark-up end.
inline constexpr std::size_t kRowTemplateLimit = 2047;  // row templates
inline constexpr std::size_t kPieceLimit = 1023;        // keyword, icon and detail texts

// Byte length of the longest leading run of whole characters of `utf8` whose GBK form
// fits in `max_gbk_bytes`.
std::size_t gbk_prefix_length(std::string_view utf8, std::size_t max_gbk_bytes);

// Cuts `text` to at most `max_gbk_bytes` GBK bytes without splitting a character.
void cut_to_gbk_width(std::string& text, std::size_t max_gbk_bytes);

// cut_to_gbk_width followed, when something was cut, by trim_partial_markup.
void cut_markup(std::string& text, std::size_t max_gbk_bytes);

// "%06X" of the colour's low 24 bits (an alpha byte would not fit the colour tag).
void append_hex_color(std::string& out, std::uint32_t color);

void append_int(std::string& out, int value);

// The opening font tag "{f face size style}" (or "<f face size style>" when `open` is
// '<'), the face written by append_font_face so a face with blanks stays one argument.
// An empty style leaves a blank before the closing bracket, as the templates have it.
void append_font_open(std::string& out, char open, std::string_view face, int size,
                      std::string_view style);

// A link target as the argument of "<a ...>": ">" and control characters are written as
// %XX so the target can neither end the tag early nor break the line.
void append_link_target(std::string& out, std::string_view target);

// The picture tags of the service icons, in order: "<i service_logo.png 6 k>", or
// wrapped in "<a target>...</a>" when the icon has a link. An icon whose linked tag
// would exceed the piece limit is shown without its link.
void append_service_icon_tags(std::string& out, const ServiceIcons& icons);

}  // namespace kemo
