#include "ui/web/web_view.h"

#include <QVBoxLayout>
#include <QWebEngineView>

#include "ui/web/web_page.h"
#include "ui/web/web_profile.h"

namespace kemo {

CWebView::CWebView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

CWebView::~CWebView() = default;

bool CWebView::set_home_page(const QUrl& url) {
    if (!CWebPage::is_web_address(url)) return false;
    home_page_ = url;
    home_pending_ = true;
    if (isVisible()) go_home();
    return true;
}

bool CWebView::load_page(const QUrl& url) {
    if (!CWebPage::is_web_address(url)) return false;
    navigate(url);
    return true;
}

bool CWebView::go_home() {
    if (home_page_.isEmpty()) return false;
    home_pending_ = false;
    navigate(home_page_);
    return true;
}

QUrl CWebView::url() const { return page_ != nullptr ? page_->url() : QUrl(); }

QString CWebView::title() const { return page_ != nullptr ? page_->title() : QString(); }

void CWebView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (home_pending_) go_home();
}

void CWebView::ensure_view() {
    if (view_ != nullptr) return;
    profile_ = WebProfile::current();
    view_ = new QWebEngineView(this);
    // The view's page is ours (owned by the view): it keeps pages on the web.
    page_ = new CWebPage(profile_, view_);
    view_->setPage(page_);
    view_->setAccessibleName(accessibleName());
    connect(page_, &QWebEnginePage::loadFinished, this,
            [this](bool ok) { emit load_finished(ok, page_->title()); });
    connect(page_, &CWebPage::new_window_requested, this, &CWebView::new_window_requested);
    connect(page_, &CWebPage::navigation_refused, this, &CWebView::navigation_refused);
    layout()->addWidget(view_);
}

void CWebView::navigate(const QUrl& url) {
    ensure_view();
    view_->load(url);
}

}  // namespace kemo
