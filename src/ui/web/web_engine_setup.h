#pragma once
// What the web engine needs before the application object exists. Every program that
// creates a QApplication and may show web views calls prepare_web_engine() first: the web
// views of the skin share their OpenGL context with the windows, and the engine comes in
// with its module (web_engine_module.h) after the application exists, too late to arrange
// that itself.

#include <string>
#include <string_view>

namespace kemo {

// How the engine is to be started, decided from the process's situation.
struct WebEngineStart {
    bool disable_sandbox = false;  // running as root: Chromium's sandbox refuses to start
    bool software_only = false;    // no display server (offscreen): no GPU, software paint
};

// The situation of this process: its effective user and its platform
// (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY).
WebEngineStart web_engine_start_for_this_process();

// The Chromium switches for `start`, added to the ones already given in `existing` (the
// value of QTWEBENGINE_CHROMIUM_FLAGS, which keeps what it says): the engine never goes
// on the network on its own (no background networking, component updates, pings or
// reporting), and without a display it paints in software.
std::string chromium_flags(const WebEngineStart& start, std::string_view existing);

// Sets Qt::AA_ShareOpenGLContexts and the environment of the engine (Chromium switches,
// sandbox off only for root, the Qt Quick software back end without a display). Call it
// before the QApplication is created; calling it again changes nothing.
void prepare_web_engine();

}  // namespace kemo
