#pragma once
// The display settings row (Setting_tbl): colours, font faces and sizes of the
// information lists and the detail view. Colours are 24-bit values, red in the high
// byte (red * 65536 + green * 256 + blue).

#include <optional>
#include <string>

#include "db/cppsqlite3_db.h"

namespace kemo {

struct DisplaySettings {
    // The values a new file starts with.
    int msgcolor = 0;               // notice text
    int kwcolor = 16711680;         // keywords
    int telcolor = 8388608;         // telephone
    int frontcolor = 32896;         // leading part of a row
    int tailcolor = 8421504;        // trailing part of a row
    std::string font = "微软雅黑";  // list font face
    int fontsize = 26;
    std::string detailmsgfont = "微软雅黑";
    int detailmsgsize = 20;
    int detailmsgcolor = 255;
    std::string detailtelfont = "微软雅黑";
    int detailtelsize = 20;
    int detailtelcolor = 16711680;
    int backcolor = 16777215;   // panel behind the lists; odd rows show it
    int backcolor2 = 16777215;  // even rows

    bool operator==(const DisplaySettings&) const = default;

    // The first row, or nothing when the table has no row. A NULL number reads as 0
    // and a NULL font as empty text.
    static std::optional<DisplaySettings> read(CppSQLite3DB& db);
    // Stores the nine colours (each reduced to its low 24 bits) into the existing row;
    // without a row nothing is stored.
    static void store_colors(CppSQLite3DB& db, const DisplaySettings& settings);
    // Stores the three font faces and sizes into the existing row.
    static void store_fonts(CppSQLite3DB& db, const DisplaySettings& settings);
};

}  // namespace kemo
