#pragma once
// One notice of the login popup, as the web back end describes it (already read from its
// JSON document by the caller): title and body are mark-up (UTF-8), the size and delay
// are what the notice asks for (0: no wish).

#include <string>

namespace kemo {

struct PopupNotice {
    std::string title;
    std::string content;
    int width = 0;
    int height = 0;
    int delay = 0;  // seconds before the popup fades
    bool auto_close = false;
};

}  // namespace kemo
