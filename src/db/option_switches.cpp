/*
 * Maps named option rows to the yes/no answers and text the windows need. Reads go through
 * value(), whose empty optional keeps a missing row apart from an empty one; is_true() and
 * is_false() build on that, and the named getters pick the row and its default. Nothing is cached,
 * so each call queries the connection, which is held by reference and must outlive the object.
 */
#include "db/option_switches.h"

#include <array>
#include <stdexcept>

#include "db/savepoint.h"

namespace kemo {
namespace {

// Pages count from 1, so page 1 takes names[0] and page 3 names[2]; 0 or 4 throws before the
// subtraction could give a bad index.
std::string_view page_name(const std::array<std::string_view, 3>& names, int page) {
    if (page < 1 || page > 3) throw std::out_of_range("page must be 1, 2 or 3");
    return names[static_cast<std::size_t>(page - 1)];
}

}  // namespace

std::optional<std::string> OptionSwitches::value(std::string_view setname) const {
    CppSQLite3Query row = db_.exec_query("select * from Setting2_tbl where setname = ?", {setname});
    if (row.eof()) return std::nullopt;
    return row.get_string_field("setvalue", "");
}

// The default covers only a missing row: a NULL or empty value compares unequal to "true" and
// gives false even when `when_missing` is true.
bool OptionSwitches::is_true(std::string_view setname, bool when_missing) const {
    const std::optional<std::string> v = value(setname);
    return v ? *v == "true" : when_missing;
}

// Not the opposite of is_true(): a value such as "1" is neither, and a missing row is never false
// here.
bool OptionSwitches::is_false(std::string_view setname) const {
    const std::optional<std::string> v = value(setname);
    return v && *v == "false";
}

void OptionSwitches::set(std::string_view setname, bool on) {
    db_.exec_dml("update Setting2_tbl set setvalue=? where setname=?",
                 {on ? "true" : "false", setname});
}

void OptionSwitches::insert_if_missing(std::string_view setname) {
    if (value(setname)) return;
    db_.exec_dml("insert into Setting2_tbl(setname,setvalue) values (?,'true')", {setname});
}

// The insert puts in 'true', so switching a missing row off takes both statements. The savepoint
// keeps a failed update from leaving the new row switched on.
void OptionSwitches::set_adding_row(std::string_view setname, bool on) {
    Savepoint group(db_);
    insert_if_missing(setname);
    set(setname, on);
    group.commit();
}

bool OptionSwitches::show_send(int page) const {
    using namespace setting2;
    return is_true(page_name({kShowSend1, kShowSend2, kShowSend3}, page), true);
}

bool OptionSwitches::show_search(int page) const {
    using namespace setting2;
    return is_true(page_name({kShowSearch1, kShowSearch2, kShowSearch3}, page), true);
}

bool OptionSwitches::show_send_prompt() const { return is_true(setting2::kShowSendPrompt, true); }

bool OptionSwitches::save_search1_key() const { return is_true(setting2::kSaveSearch1Key, true); }

bool OptionSwitches::send_auto_close() const { return is_true(setting2::kSendAutoClose, false); }

// Differs from is_true() with a default of true: an empty value counts as on here, but would count
// as off there.
bool OptionSwitches::search_alert() const { return !is_false(setting2::kSearchAlert); }

bool OptionSwitches::search_panel_shown() const {
    return is_true(setting2::kShowSearchPanel, false);
}

bool OptionSwitches::search_panel_closed() const { return is_false(setting2::kShowSearchPanel); }

bool OptionSwitches::remember_search_panel() const { return !is_false(setting2::kSaveSearchPanel); }

bool OptionSwitches::save_search_panel_ticked() const {
    return is_true(setting2::kSaveSearchPanel, false);
}

std::string OptionSwitches::customer_search() const {
    return value(setting2::kCustomerSearch).value_or(std::string());
}

void OptionSwitches::set_customer_search(std::string_view cities) {
    db_.exec_dml("delete from Setting2_tbl where setname=?", {setting2::kCustomerSearch});
    db_.exec_dml("insert into Setting2_tbl(setname,setvalue) values (?,?)",
                 {setting2::kCustomerSearch, cities});
}

}  // namespace kemo
