#include "ui/web/web_engine_setup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace kemo {
namespace {

std::string_view env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// Whether `flags` (separated by blanks) already has `flag`, with or without a value.
bool has_flag(std::string_view flags, std::string_view flag) {
    std::istringstream words{std::string(flags)};
    std::string word;
    while (words >> word) {
        if (word == flag || (word.size() > flag.size() && word.compare(0, flag.size(), flag) == 0 &&
                             word[flag.size()] == '=')) {
            return true;
        }
    }
    return false;
}

}  // namespace

WebEngineStart web_engine_start_for_this_process() {
    WebEngineStart start;
    start.disable_sandbox = ::geteuid() == 0;
    const std::string_view platform = env("QT_QPA_PLATFORM");
    const bool headless_platform = platform.rfind("offscreen", 0) == 0 ||
                                   platform.rfind("minimal", 0) == 0 ||
                                   platform.rfind("vnc", 0) == 0;
    const bool no_display =
        platform.empty() && env("DISPLAY").empty() && env("WAYLAND_DISPLAY").empty();
    start.software_only = headless_platform || no_display;
    return start;
}

std::string chromium_flags(const WebEngineStart& start, std::string_view existing) {
    // Pages load only what they ask for: nothing in the background (component and
    // variations updates, safe-browsing lists, pings of links, network error reports).
    std::vector<std::string_view> wanted{"--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-domain-reliability", "--no-pings"};
    if (start.software_only) {
        wanted.insert(wanted.end(), {"--disable-gpu", "--disable-gpu-compositing"});
    }
    std::string flags(existing);
    for (std::string_view flag : wanted) {
        if (has_flag(flags, flag)) continue;
        if (!flags.empty()) flags += ' ';
        flags += flag;
    }
    return flags;
}

void prepare_web_engine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const WebEngineStart start = web_engine_start_for_this_process();
    const std::string flags = chromium_flags(start, env("QTWEBENGINE_CHROMIUM_FLAGS"));
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
    if (start.disable_sandbox) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // Without a display there is no OpenGL: the views' scene graph paints in software. Said
    // through the environment, which Qt Quick reads when the engine brings it in, so that
    // the program need not link Qt Quick; a value the user gave stays.
    if (start.software_only) ::setenv("QT_QUICK_BACKEND", "software", 0);
}

}  // namespace kemo
