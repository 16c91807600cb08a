/*
 * A top-level window around a single web view, with its own minimise, maximise, restore and close
 * buttons. The constructor loads the layout and routes the buttons; show_address() then hands
 * addresses to the view, and changeEvent() keeps the maximise and restore buttons in step with the
 * window state.
 */
#include "ui/web/browser_frame.h"

#include <QEvent>
#include <QVBoxLayout>

#include "ui/framework/program_icon.h"
#include "ui/framework/skin_loader.h"
#include "ui/web/web_view.h"

namespace kemo {

BrowserFrame::BrowserFrame(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("browser_frame"));
    setWindowTitle(QStringLiteral("Tarvo"));
    setWindowIcon(program_icon());
    root_ = load_layout(QStringLiteral("browser_frame.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    resize(800, 800);
    controls_.on(QStringLiteral("minbtn"), [this] { showMinimized(); });
    controls_.on(QStringLiteral("maxbtn"), [this] { showMaximized(); });
    controls_.on(QStringLiteral("restorebtn"), [this] { showNormal(); });
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
    if (CWebView* web = view()) {
        // The view is both sender and receiver, so a link asking for a new window replaces the
        // current page.
        connect(web, &CWebView::new_window_requested, web, &CWebView::load_page);
    }
}

CWebView* BrowserFrame::view() const {
    return find_control<CWebView>(root_, QStringLiteral("_web"));
}

QWidget* BrowserFrame::control(const QString& name) const { return find_control(root_, name); }

bool BrowserFrame::show_address(const QUrl& url) {
    CWebView* web = view();
    if (web == nullptr) return false;
    // No engine view exists yet on first use, so the address is stored as the home page instead of
    // being loaded.
    const bool shown =
        web->engine_view() == nullptr ? web->set_home_page(url) : web->load_page(url);
    // A refused address does not bring the window forward.
    if (!shown) return false;
    raise();
    activateWindow();
    return true;
}

void BrowserFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // Read from the window rather than set in the button handlers, so changes made by the window
    // manager count as well. One of the two buttons is shown at a time.
    const bool maximised = isMaximized();
    if (QWidget* w = control(QStringLiteral("maxbtn"))) w->setVisible(!maximised);
    if (QWidget* w = control(QStringLiteral("restorebtn"))) w->setVisible(maximised);
}

}  // namespace kemo
