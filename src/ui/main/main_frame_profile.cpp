#include "ui/main/main_frame_profile.h"

namespace kemo {

MainFrameProfile MainFrameProfile::for_account(const std::string& reference_city) {
    MainFrameProfile p;
    p.window_name = QStringLiteral("MainFrame");
    if (reference_city == "太原" || reference_city == "连云港" || reference_city == "运城") {
        p.layout = QStringLiteral("main_frame_SX.xml");
    } else if (reference_city == "扬州") {
        p.layout = QStringLiteral("main_frame_YZ.xml");
        p.local_buttons = true;
    } else {
        p.layout = QStringLiteral("main_frame.xml");
    }
    p.tree = QStringLiteral("gamelist");
    p.live_counter = QStringLiteral("txtcurcitycounter");
    p.city_label = QStringLiteral("txtcurcitynotify");
    p.search_counter = QStringLiteral("txtsearchcounter");
    p.settings_panel = QStringLiteral("rightpanel");
    return p;
}

MainFrameProfile MainFrameProfile::alternate_layout() {
    MainFrameProfile p;
    p.alternate = true;
    p.window_name = QStringLiteral("MainFrameHN");
    p.layout = QStringLiteral("main_frame_HN.xml");
    p.tree = QStringLiteral("citylist");
    p.live_counter = QStringLiteral("txtmsgcounter");
    p.city_label = QStringLiteral("txtmsgnotify");
    p.search_counter = QStringLiteral("txtmsgcounter");
    p.settings_panel = QStringLiteral("mainpanel");
    p.scaled_live_counter = false;
    return p;
}

}  // namespace kemo
