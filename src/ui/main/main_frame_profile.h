#pragma once
// Everything that sets the two main-window classes and their four layouts apart, as data
// read once when the window is made. `MainFrame` reads only this to decide what a layout
// has and what its commands do; reading a profile tells the whole difference:
//   main_frame.xml     `MainFrame` of most accounts: live list "Master", search list
//                      "Search" in a search panel, the window's own frame and menus;
//   main_frame_SX.xml  the same for accounts of 太原, 连云港 and 运城;
//   main_frame_YZ.xml  the same for accounts of 扬州, with their local buttons, fixed
//                      city tabs and the multi-city search;
//   main_frame_HN.xml  `MainFrameHN` (accounts of 长沙): one list "Master" for the live
//                      stream and search results in turn, no frame of its own.

#include <QString>
#include <string>

namespace kemo {

struct MainFrameProfile {
    QString window_name;  // "MainFrame" or "MainFrameHN"
    QString layout;       // the layout file
    QString tree;         // the city and application tree

    // Labels.
    QString live_counter;             // the live count
    QString city_label;               // the current city
    QString search_counter;           // the search count
    QString search_header;            // the description of the last search
    QString settings_panel;           // takes the display settings' panel colour
    bool scaled_live_counter = true;  // the live count follows the count scaling

    // Lists. With `master_shows_searches` there is no "Search": "Master" switches to a
    // search mode in which it asks for the search's pages and takes only search rows,
    // until the next line count of the live stream.
    bool master_shows_searches = false;
    bool search_panel = true;          // "searchpanle", shown with a search and remembered
    bool search_arrival_sound = true;  // the arrival sound for new search rows

    // The window's own frame: skin background, title, user name, the re-login window over
    // the background.
    bool own_frame = true;
    // After a reconnection the session resumes the window's city and, with the search panel
    // shown, its last search; without it the session goes back to the home city.
    bool resumes_after_reconnect = true;

    // Controls.
    // The menu buttons and the rest of the main layouts' tool bar: skins, scrolling, to
    // the top, my messages, the stored searches' buttons.
    bool menu_buttons = true;
    bool paging_buttons = false;    // "nextpage"…"prevline", "bigbtn", "smallbtn", "hiddenbtn"
    bool fixed_app_buttons = true;  // the four fixed applications and "historylable"
    QString favourites_button;      // "favoritesbtn" or "favoritebtn"
    QString settings_button;        // "setbtn" where the layout has one
    QString history_button;         // the search history's menu button, if any
    bool province_boxes = false;    // "provcmb" and "citycmb" are filled
    int search_button_form = 0;     // the search window's form that "searchbtn" opens

    // The quick search: its button and box, the city it searches (empty: the last
    // search's), and its two messages.
    struct QuickSearch {
        QString button;
        QString box;
        QString city_box;
        QString empty_text;
        QString too_soon_text;
    } quick_search;

    // What accounts of one reference city have beyond their layout.
    bool ltl_button = false;       // "searchLTLbtn" shown (太原, 临汾)
    bool local_buttons = false;    // "localmsgbtn" and "localsendbtn" shown (扬州)
    bool fixed_city_tabs = false;  // the partner server's fixed tabs open at start (扬州)
    // With the search panel closed, the cities of the last multi-city search (扬州).
    bool customer_search_without_panel = false;
    bool full_size_advertisement = false;  // "WebFullAd" first (连云港)

    // `MainFrame` for an account of `reference_city`.
    static MainFrameProfile for_account(const std::string& reference_city);
    // `MainFrameHN`.
    static MainFrameProfile alternate_layout();
};

}  // namespace kemo
