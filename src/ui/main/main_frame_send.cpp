// The main window's ways into publishing: "发布" and the buttons that open the publishing
// window on another page, "本地发布" (declared with the local buttons), and the publish
// menu, whose items reach the window as codes 1015 and 1016.
#include "ui/framework/app_event.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_codes.h"
#include "ui/window_context.h"

namespace kemo {

void MainFrame::declare_send_controls() {
    controls_.on(QStringLiteral("sendbtn"), [this] { context_.navigator.open_send(this, 0); });
    // Not every layout has the buttons of the other pages.
    if (control(QStringLiteral("send2btn")) != nullptr)
        controls_.on(QStringLiteral("send2btn"), [this] { context_.navigator.open_send(this, 1); });
    if (control(QStringLiteral("send3btn")) != nullptr)
        controls_.on(QStringLiteral("send3btn"), [this] { context_.navigator.open_send(this, 2); });
}

void MainFrame::declare_send_menu_items() {
    menu_items_.on(QStringLiteral("menu_send_send1"),
                   [this] { post_app_event(this, main_code::kPublishWindow); });
    menu_items_.on(QStringLiteral("menu_send_send2"),
                   [this] { post_app_event(this, main_code::kPublishWindowBox1); });
}

void MainFrame::route_send_events() {
    dispatcher_->on(main_code::kPublishWindow,
                    [this](AppEvent&) { context_.navigator.open_send(this, 0); });
    dispatcher_->on(main_code::kPublishWindowBox1,
                    [this](AppEvent&) { context_.navigator.open_send(this, 1); });
}

}  // namespace kemo
