/*
 * Reads and replaces the one settings row that holds the chosen number as text. Text that is not
 * wholly a number of 0 or more counts as no choice.
 */
#include "db/skin_choice.h"

#include <charconv>
#include <string>

#include "db/option_switches.h"

namespace kemo {

std::optional<int> SkinChoice::stored() const {
    const std::optional<std::string> text = OptionSwitches(db_).value(kSkinChoiceSetting);
    if (!text || text->empty()) return std::nullopt;
    int number = -1;
    // from_chars stops at the first non-digit without an error, so the end check is what rejects
    // "3x"; "-1" parses fully and falls to the sign check.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    if (error != std::errc() || end != text->data() + text->size() || number < 0)
        return std::nullopt;
    return number;
}

void SkinChoice::store(int number) {
    const std::string text = std::to_string(number);
    db_.exec_dml("delete from Setting2_tbl where setname=?", {kSkinChoiceSetting});
    db_.exec_dml("insert into Setting2_tbl(setname,setvalue) values (?,?)",
                 {kSkinChoiceSetting, std::string_view(text)});
}

}  // namespace kemo
