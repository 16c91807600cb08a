/*
 * Moves the list and detail view appearance between Setting_tbl and a DisplaySettings value.
 * Reading takes all fifteen columns of the first row, while writing is split into a colour update
 * and a font update, so that storing one group leaves the columns of the other alone. Neither
 * update has a where clause, so both apply to whatever rows the table holds.
 */
#include "db/display_settings.h"

namespace kemo {
namespace {

// Drops an alpha byte a caller may pass along: 0xFF123456 is stored as 0x123456.
constexpr int kColourMask = 0xFFFFFF;

}  // namespace

// Starts from the member initialisers, so only the list font size differs from DisplaySettings{}:
// 28 instead of 26.
DisplaySettings DisplaySettings::main_window_defaults() {
    DisplaySettings s;
    s.fontsize = display_defaults::kListFontSizeWithoutRow;
    return s;
}

DisplaySettings DisplaySettings::read_or(CppSQLite3DB& db, const DisplaySettings& without_row) {
    // The fallback replaces a missing row as a whole, never single columns: a row with a NULL
    // fontsize still yields 0.
    return read(db).value_or(without_row);
}

std::optional<DisplaySettings> DisplaySettings::read(CppSQLite3DB& db) {
    CppSQLite3Query row = db.exec_query("select * from Setting_tbl");
    if (row.eof()) return std::nullopt;
    DisplaySettings s;
    s.msgcolor = row.get_int_field("msgcolor", 0);
    s.kwcolor = row.get_int_field("kwcolor", 0);
    s.telcolor = row.get_int_field("telcolor", 0);
    s.frontcolor = row.get_int_field("frontcolor", 0);
    s.tailcolor = row.get_int_field("tailcolor", 0);
    s.font = row.get_string_field("font", "");
    s.fontsize = row.get_int_field("fontsize", 0);
    s.detailmsgfont = row.get_string_field("detailmsgfont", "");
    s.detailmsgsize = row.get_int_field("detailmsgsize", 0);
    s.detailmsgcolor = row.get_int_field("detailmsgcolor", 0);
    s.detailtelfont = row.get_string_field("detailtelfont", "");
    s.detailtelsize = row.get_int_field("detailtelsize", 0);
    s.detailtelcolor = row.get_int_field("detailtelcolor", 0);
    s.backcolor = row.get_int_field("backcolor", 0);
    s.backcolor2 = row.get_int_field("backcolor2", 0);
    return s;
}

void DisplaySettings::store_colors(CppSQLite3DB& db, const DisplaySettings& s) {
    // The values are bound by position, so their order must match the placeholders in the
    // statement.
    db.exec_dml(
        "update Setting_tbl set msgcolor=?,kwcolor=?,telcolor=?,frontcolor=?,tailcolor=?,"
        "detailmsgcolor=?,detailtelcolor=?,backcolor=?,backcolor2=?",
        {s.msgcolor & kColourMask, s.kwcolor & kColourMask, s.telcolor & kColourMask,
         s.frontcolor & kColourMask, s.tailcolor & kColourMask, s.detailmsgcolor & kColourMask,
         s.detailtelcolor & kColourMask, s.backcolor & kColourMask, s.backcolor2 & kColourMask});
}

void DisplaySettings::store_fonts(CppSQLite3DB& db, const DisplaySettings& s) {
    db.exec_dml(
        "update Setting_tbl set font = ?,fontsize = ?,detailmsgfont=?,detailmsgsize=?,"
        "detailtelfont=?,detailtelsize=?",
        {s.font, s.fontsize, s.detailmsgfont, s.detailmsgsize, s.detailtelfont, s.detailtelsize});
}

}  // namespace kemo
