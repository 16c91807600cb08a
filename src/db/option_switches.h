#pragma once
// The named option rows (Setting2_tbl: setname, setvalue) and the rules by which the
// windows read them, kept here so that no window repeats them.
//
// A switch reads as on only when its value is exactly 'true'; a missing row reads as
// the default of the window that reads it. The search-panel options are read by two
// windows with different rules; both are given below.

#include <optional>
#include <string>
#include <string_view>

#include "db/cppsqlite3_db.h"

namespace kemo {

namespace setting2 {
inline constexpr std::string_view kShowSend1 = "ShowSend1";
inline constexpr std::string_view kShowSend2 = "ShowSend2";
inline constexpr std::string_view kShowSend3 = "ShowSend3";
inline constexpr std::string_view kShowSearch1 = "ShowSearch1";
inline constexpr std::string_view kShowSearch2 = "ShowSearch2";
inline constexpr std::string_view kShowSearch3 = "ShowSearch3";
inline constexpr std::string_view kShowSendPrompt = "ShowSendPrompt";
inline constexpr std::string_view kSaveSearch1Key = "SaveSearch1Key";
inline constexpr std::string_view kShowSearchPanel = "ShowSearchPanel";
inline constexpr std::string_view kSaveSearchPanel = "SaveSearchPanel";
inline constexpr std::string_view kSendAutoClose = "SendAutoClose";
inline constexpr std::string_view kCustomerSearch = "CustomerSearch";
// Desktop alerts of new search matches while the main window is in the background.
inline constexpr std::string_view kSearchAlert = "SearchAlert";
}  // namespace setting2

class OptionSwitches {
  public:
    explicit OptionSwitches(CppSQLite3DB& db) : db_(db) {}

    // The value of the first row named `setname` (NULL reads as empty text), or nothing
    // when there is no such row.
    std::optional<std::string> value(std::string_view setname) const;
    // Exactly 'true'; `when_missing` without a row.
    bool is_true(std::string_view setname, bool when_missing) const;
    // Exactly 'false'; a missing row is not 'false'.
    bool is_false(std::string_view setname) const;

    // Stores 'true' or 'false' into the existing row; a missing row stays missing.
    void set(std::string_view setname, bool on);
    // Adds the row with 'true' when there is none.
    void insert_if_missing(std::string_view setname);
    // Stores 'true' or 'false', adding the row first when it is missing (the settings
    // window's "save_search1key" and "send_autoclose" boxes; a new file has no
    // 'SendAutoClose' row).
    void set_adding_row(std::string_view setname, bool on);

    // Publishing pages 1-3 shown (publishing window, settings window); default on.
    bool show_send(int page) const;
    // Search pages 1-3 shown (search window, settings window); default on.
    bool show_search(int page) const;
    // Show the result prompt after publishing; default on.
    bool show_send_prompt() const;
    // Keep the first search page's keywords; default on.
    bool save_search1_key() const;
    // Close the publishing window after publishing; default off.
    bool send_auto_close() const;

    // Desktop alerts of live search matches (main window, settings window): on unless the
    // row is exactly 'false'.
    bool search_alert() const;

    // Main window: the search panel was shown when it last closed (exactly 'true').
    bool search_panel_shown() const;
    // Main window: the search panel was closed by the user (exactly 'false').
    bool search_panel_closed() const;
    // Main window: restore the search panel at start-up unless the option is 'false'.
    bool remember_search_panel() const;
    // Settings window: the "save search state" box is ticked (exactly 'true';
    // unticked without a row).
    bool save_search_panel_ticked() const;

    // The city list of the saved-search editor's last search; empty without a row.
    std::string customer_search() const;
    // Replaces the CustomerSearch row (delete, then insert).
    void set_customer_search(std::string_view cities);

  private:
    CppSQLite3DB& db_;
};

}  // namespace kemo
