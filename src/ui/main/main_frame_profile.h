#pragma once
// What sets the two main-window classes and their layouts apart, described once when the
// window is made: `MainFrame` with its separate search list, and `MainFrameHN` (accounts
// of 长沙), whose one list "Master" shows the live stream and search results in turn.

#include <QString>
#include <string>

namespace kemo {

struct MainFrameProfile {
    // MainFrameHN: "Master" doubles as the search list (with a search mode), and the
    // window has no background, title, user name, search panel or city buttons of its own.
    bool alternate = false;
    QString window_name;              // "MainFrame" or "MainFrameHN"
    QString layout;                   // the layout file
    QString tree;                     // the city and application tree
    QString live_counter;             // the label of the live count
    QString city_label;               // the label of the current city
    QString search_counter;           // the label of the search count
    QString settings_panel;           // the panel that takes the display settings' panel colour
    bool scaled_live_counter = true;  // the live count follows the count scaling
    bool local_buttons = false;       // "localmsgbtn" and "localsendbtn" (扬州's layout)

    // `MainFrame` for an account of `reference_city`: "main_frame_SX.xml" for 太原, 连云港
    // and 运城, "main_frame_YZ.xml" for 扬州, "main_frame.xml" otherwise.
    static MainFrameProfile for_account(const std::string& reference_city);
    // `MainFrameHN`, "main_frame_HN.xml".
    static MainFrameProfile alternate_layout();
};

}  // namespace kemo
