#pragma once
// Every built-in colour and font of the information lists and the detail view, in one
// place. Colours are 24-bit values as Setting_tbl stores them (red * 65536 + green * 256
// + blue); a window that draws them adds the opaque alpha byte itself.
//
// The values a new database file starts with (its Setting_tbl row) and the values the
// windows fall back to without a row agree except for the list font size: see
// kListFontSizeWithoutRow.

#include <cstdint>
#include <string_view>

namespace kemo::display_defaults {

// Alpha byte of a colour drawn fully opaque (the settings window's buttons, the list
// background, the main window's panel).
inline constexpr std::uint32_t kOpaque = 0xFF000000u;

// Information lists ("Master", "Search") and their rows.
inline constexpr int kListTextColor = 0x000000;     // msgcolor: plain row text
inline constexpr int kListKeywordColor = 0xFF0000;  // kwcolor: highlighted keywords
inline constexpr int kListTelColor = 0x800000;      // telcolor: telephone part of a row
inline constexpr int kListFrontColor = 0x008080;    // frontcolor: leading city part
inline constexpr int kListTailColor = 0x808080;     // tailcolor: trailing time part
inline constexpr int kListPanelColor = 0xFFFFFF;    // backcolor: panel behind the lists
inline constexpr int kListEvenRowColor = 0xFFFFFF;  // backcolor2: even rows
inline constexpr int kListLineColor = 0xC0C0C0;     // separator lines; not stored
inline constexpr std::string_view kListFontFace = "微软雅黑";
// The skin picture behind the selected row; not stored.
inline constexpr std::string_view kListSelectedImage = "file='tree_select.bmp' corner='2,1,2,1'";
// The size a new file stores and a list control starts with before any settings are
// applied.
inline constexpr int kListFontSizeStored = 26;
// The size the main window uses when Setting_tbl has no row, and the one the settings
// window preselects and restores with "默认配色方案". It differs from the stored 26
// because 26 is not among the settings window's sizes (16 to 48 in steps of 4): the
// first save from that window turns a stored 26 into 28 anyway.
inline constexpr int kListFontSizeWithoutRow = 28;

// Detail view: message text and telephone.
inline constexpr std::string_view kDetailMessageFontFace = "微软雅黑";
inline constexpr int kDetailMessageFontSize = 20;
inline constexpr int kDetailMessageColor = 0x0000FF;
inline constexpr std::string_view kDetailTelFontFace = "微软雅黑";
inline constexpr int kDetailTelFontSize = 20;
inline constexpr int kDetailTelColor = 0xFF0000;

// The face used when the stored face is not installed on this machine.
inline constexpr std::string_view kMissingFontFace = "黑体";
// The one face whose list rows are drawn bold.
inline constexpr std::string_view kBoldListFontFace = "宋体";

}  // namespace kemo::display_defaults
