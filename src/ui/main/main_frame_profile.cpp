/*
 * Builds the two variants of the main window's settings by assigning over the defaults of the
 * struct, so a field not mentioned here keeps its default. for_account() picks the layout and a
 * few extras by the reference city, while alternate_layout() takes no city and switches off much
 * of what the defaults turn on.
 */
#include "ui/main/main_frame_profile.h"

namespace kemo {

MainFrameProfile MainFrameProfile::for_account(const std::string& reference_city) {
    MainFrameProfile p;
    p.window_name = QStringLiteral("MainFrame");
    // The layout and the extras below are chosen separately: 太原 gets the SX layout and ltl_button,
    // whereas 临汾 gets ltl_button with main_frame.xml. An unknown or empty city ends in the last
    // branch with no extras.
    if (reference_city == "太原" || reference_city == "连云港" || reference_city == "运城") {
        p.layout = QStringLiteral("main_frame_SX.xml");
    } else if (reference_city == "扬州") {
        p.layout = QStringLiteral("main_frame_YZ.xml");
    } else {
        p.layout = QStringLiteral("main_frame.xml");
    }
    p.tree = QStringLiteral("gamelist");
    p.live_counter = QStringLiteral("txtcurcitycounter");
    p.city_label = QStringLiteral("txtcurcitynotify");
    p.search_counter = QStringLiteral("txtsearchcounter");
    p.search_header = QStringLiteral("txtsearchnotify");
    p.settings_panel = QStringLiteral("rightpanel");
    p.favourites_button = QStringLiteral("favoritesbtn");
    p.quick_search = {QStringLiteral("stsearchbtn"), QStringLiteral("stsearchedt"), QString(),
                      QStringLiteral("亲，您还没有输入搜索内容哦。"),
                      QStringLiteral("亲，请不要频繁按搜索哦，太费鼠标了。")};

    const bool yangzhou = reference_city == "扬州";
    p.local_buttons = yangzhou;
    p.fixed_city_tabs = yangzhou;
    p.customer_search_without_panel = yangzhou;
    p.search_button_form = yangzhou ? 2 : 0;
    p.ltl_button = reference_city == "太原" || reference_city == "临汾";
    p.full_size_advertisement = reference_city == "连云港";
    return p;
}

MainFrameProfile MainFrameProfile::alternate_layout() {
    MainFrameProfile p;
    p.window_name = QStringLiteral("MainFrameHN");
    p.layout = QStringLiteral("main_frame_HN.xml");
    p.tree = QStringLiteral("citylist");
    p.live_counter = QStringLiteral("txtmsgcounter");
    p.city_label = QStringLiteral("txtmsgnotify");
    // Same label as live_counter: the one list shows either stream, and whichever count is written
    // last is the one displayed.
    p.search_counter = QStringLiteral("txtmsgcounter");
    // Copied from city_label, so it has to come after that assignment or it would be empty. A
    // search description therefore replaces the city text until the next live count writes it
    // again.
    p.search_header = p.city_label;
    p.settings_panel = QStringLiteral("mainpanel");
    p.scaled_live_counter = false;
    p.master_shows_searches = true;
    p.search_panel = false;
    p.search_arrival_sound = false;
    p.own_frame = false;
    // After each successful login the session goes to the default city and no search is repeated.
    p.resumes_after_reconnect = false;
    p.menu_buttons = false;
    p.paging_buttons = true;
    p.fixed_app_buttons = false;
    p.favourites_button = QStringLiteral("favoritebtn");
    p.settings_button = QStringLiteral("setbtn");
    p.history_button = QStringLiteral("historybtn");
    p.province_boxes = true;
    p.quick_search = {QStringLiteral("fastsearchbtn"), QStringLiteral("searchedit"),
                      QStringLiteral("citycmb"), QStringLiteral("请输入搜索内容。"),
                      QStringLiteral("请不要频繁按搜索哦，太费鼠标了。")};
    return p;
}

}  // namespace kemo
