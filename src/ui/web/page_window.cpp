/*
 * Builds a top-level window from a skin layout and shows one page in the layout's web view. The
 * constructor loads the layout and routes its close button; show_page looks the view up by name
 * and gives it the address as its home page.
 */
#include "ui/web/page_window.h"

#include <QVBoxLayout>

#include "ui/framework/skin_loader.h"
#include "ui/web/web_view.h"

namespace kemo {

PageWindow::PageWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("PageWindow"));
    root_ = load_layout(QStringLiteral("page_window.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    resize(900, 640);
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
}

QWidget* PageWindow::control(const QString& name) const { return find_control(root_, name); }

CWebView* PageWindow::view() const { return find_control<CWebView>(root_, QStringLiteral("web")); }

bool PageWindow::show_page(const QUrl& url, const QString& title) {
    CWebView* web = view();
    if (web == nullptr || !web->set_home_page(url)) return false;
    // Reached only once the view took the address, so a refused one leaves page_ and the title as
    // they were.
    page_ = url;
    setWindowTitle(title);
    return true;
}

QSize PageWindow::sizeHint() const { return QSize(900, 640).expandedTo(QWidget::sizeHint()); }

}  // namespace kemo
