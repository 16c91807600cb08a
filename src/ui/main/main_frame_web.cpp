// The main window's left web advertisement: the back end's page for the account and its
// city in "WebAd"; the 连云港 windows show a full-size advertisement in "WebFullAd" for
// eight seconds first. The deployment settings may switch the panel off, and then no
// web engine is started for it.
#include <QUrl>

#include "platform/deployment_settings.h"
#include "ui/framework/skin_loader.h"
#include "ui/framework/window_timers.h"
#include "ui/main/main_frame.h"
#include "ui/main/side_content.h"
#include "ui/web/web_view.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

constexpr int kFullAdTimer = 205;
constexpr int kFullAdMs = 8000;

}  // namespace

void MainFrame::show_web_advertisement() {
    auto* ad = find_control<CWebView>(root_, QStringLiteral("WebAd"));
    if (ad == nullptr) return;
    if (!context_.deployment.web_left_panel) {
        advertisement_on_ = false;
        ad->hide();
        return;
    }
    // An unreachable back end leaves a quiet panel, never the engine's error page.
    ad->set_failure_placeholder(QStringLiteral("暂无内容"));
    ad->set_home_page(QUrl(QString::fromStdString(side_->left_panel_url())));
    QWidget* panel = control(QStringLiteral("leftpanel"));
    ad->setVisible(advertisement_on_ && (panel == nullptr || !panel->isHidden()));
    if (!profile_.full_size_advertisement) return;
    auto* full = find_control<CWebView>(root_, QStringLiteral("WebFullAd"));
    if (full == nullptr) return;
    full->set_failure_placeholder(QString());
    const std::string page = context_.deployment.web_page_address(context_.deployment.full_ad_page);
    if (!full->load_page(QUrl(QString::fromStdString(page)))) return;
    ad->hide();
    full->show();
    timers_->start(kFullAdTimer, kFullAdMs);
}

void MainFrame::on_timer(int id) {
    if (id == kSkinFadeTimer || id == kSkinTipTimer) {
        skin_timer(id);
        return;
    }
    if (id != kFullAdTimer) return;
    timers_->stop(kFullAdTimer);
    if (QWidget* full = control(QStringLiteral("WebFullAd"))) full->hide();
    QWidget* panel = control(QStringLiteral("leftpanel"));
    if (QWidget* ad = control(QStringLiteral("WebAd"))) {
        ad->setVisible(advertisement_on_ && (panel == nullptr || !panel->isHidden()));
    }
}

}  // namespace kemo
