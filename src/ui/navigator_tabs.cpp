// The navigator's windows of the application tabs: the browser window of layouts
// without a tab strip.
#include "ui/navigator.h"
#include "ui/web/browser_frame.h"

namespace kemo {

namespace {
const QString kBrowserFrame = QStringLiteral("browser_frame");
}  // namespace

BrowserFrame* Navigator::open_browser_frame(const QUrl& url) {
    const bool first_use = open_window(kBrowserFrame, nullptr) == nullptr;
    QWidget* window =
        show_once(kBrowserFrame, nullptr, false, []() -> QWidget* { return new BrowserFrame(); });
    auto* frame = qobject_cast<BrowserFrame*>(window);
    if (frame == nullptr) return nullptr;
    if (first_use) frame->showMaximized();
    frame->show_address(url);
    return frame;
}

BrowserFrame* Navigator::browser_frame() const {
    return qobject_cast<BrowserFrame*>(open_window(kBrowserFrame, nullptr));
}

}  // namespace kemo
