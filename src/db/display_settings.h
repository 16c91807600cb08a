#pragma once
// The display settings row (Setting_tbl): colours, font faces and sizes of the
// information lists and the detail view. Colours are 24-bit values, red in the high
// byte (red * 65536 + green * 256 + blue).

#include <optional>
#include <string>

#include "db/cppsqlite3_db.h"
#include "db/display_defaults.h"

namespace kemo {

struct DisplaySettings {
    // The values a new file starts with.
    int msgcolor = display_defaults::kListTextColor;
    int kwcolor = display_defaults::kListKeywordColor;
    int telcolor = display_defaults::kListTelColor;
    int frontcolor = display_defaults::kListFrontColor;
    int tailcolor = display_defaults::kListTailColor;
    std::string font{display_defaults::kListFontFace};
    int fontsize = display_defaults::kListFontSizeStored;
    std::string detailmsgfont{display_defaults::kDetailMessageFontFace};
    int detailmsgsize = display_defaults::kDetailMessageFontSize;
    int detailmsgcolor = display_defaults::kDetailMessageColor;
    std::string detailtelfont{display_defaults::kDetailTelFontFace};
    int detailtelsize = display_defaults::kDetailTelFontSize;
    int detailtelcolor = display_defaults::kDetailTelColor;
    int backcolor = display_defaults::kListPanelColor;     // panel behind the lists; odd rows
    int backcolor2 = display_defaults::kListEvenRowColor;  // even rows

    bool operator==(const DisplaySettings&) const = default;

    // The first row, or nothing when the table has no row. A NULL number reads as 0
    // and a NULL font as empty text.
    static std::optional<DisplaySettings> read(CppSQLite3DB& db);
    // What the main window applies when the table has no row: the stored defaults with
    // the list font size of kListFontSizeWithoutRow.
    static DisplaySettings main_window_defaults();
    // The first row, or `without_row` when the table has none (the main window passes
    // main_window_defaults(), the detail view DisplaySettings{}).
    static DisplaySettings read_or(CppSQLite3DB& db, const DisplaySettings& without_row);
    // Stores the nine colours (each reduced to its low 24 bits) into the existing row;
    // without a row nothing is stored.
    static void store_colors(CppSQLite3DB& db, const DisplaySettings& settings);
    // Stores the three font faces and sizes into the existing row. Sizes are numbers, so
    // a size list's text can never reach the statement.
    static void store_fonts(CppSQLite3DB& db, const DisplaySettings& settings);
};

}  // namespace kemo
