#include "ui/main/side_content.h"

#include <QColor>
#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "clientcomm/i_client.h"
#include "db/account_store.h"
#include "db/app_store.h"
#include "db/cppsqlite3_exception.h"
#include "info/markup.h"
#include "platform/deployment_settings.h"
#include "ui/framework/app_event.h"
#include "ui/framework/skin_loader.h"
#include "ui/main/main_frame_codes.h"
#include "ui/popup/popup_notice.h"
#include "ui/widgets/rich_label.h"
#include "ui/widgets/text_ad_element.h"
#include "ui/window_context.h"
#include "web/side_services.h"

namespace kemo {
namespace {

constexpr int kAdRefreshMs = 30 * 60 * 1000;
// A popup asks for its delay; a day is more than any notice needs.
constexpr std::uint32_t kMaxPopupDelay = 24 * 60 * 60;

// What a fetch thread hands to the window with its event.
template <typename T>
struct Fetched {
    QueryIdentity who;
    T value;
};

// Side content waits for the window's pending repaints: the first page of notices, which
// arrives at the same time after a login, is painted before the advertisements, the
// application tree and the popup are built and written to the database.
template <typename T>
void post_fetched(QWidget* window, int code, const QueryIdentity& who, T value) {
    post_app_event(window, code, std::make_unique<Fetched<T>>(Fetched<T>{who, std::move(value)}),
                   AppEventPriority::kAfterRepaints);
}

template <typename T>
std::unique_ptr<Fetched<T>> take_fetched(AppEvent& event) {
    return event.take_payload<Fetched<T>>();
}

}  // namespace

SideContent::SideContent(WindowContext& context, QWidget* window, QWidget* root)
    : context_(context), window_(window), root_(root) {
    // Handlers run on the fetch threads: they only post. The window outlives this object,
    // whose destructor joins the threads.
    SideServiceHandlers handlers;
    handlers.login_picture = [window](const QueryIdentity& who, std::string picture) {
        post_fetched(window, main_code::kLoginPicture, who, std::move(picture));
    };
    handlers.applications = [window](const QueryIdentity& who, std::vector<AppLink> apps) {
        post_fetched(window, main_code::kApplications, who, std::move(apps));
    };
    handlers.text_ads = [window](const QueryIdentity& who, TextAds ads) {
        post_fetched(window, main_code::kTextAds, who, std::move(ads));
    };
    handlers.login_popup = [window](const QueryIdentity& who, LoginPopup popup) {
        post_fetched(window, main_code::kLoginPopup, who, std::move(popup));
    };
    services_ =
        std::make_unique<SideServices>(context.deployment.web_side_base(), std::move(handlers));
    ad_refresh_.setInterval(kAdRefreshMs);
    connect(&ad_refresh_, &QTimer::timeout, this, &SideContent::refresh_text_ads);
}

SideContent::~SideContent() { stop(); }

void SideContent::stop() {
    ad_refresh_.stop();
    services_->stop();
}

bool SideContent::fetching() const {
    for (SideFetch kind : {SideFetch::kLoginPicture, SideFetch::kApplications, SideFetch::kTextAds,
                           SideFetch::kLoginPopup}) {
        if (services_->busy(kind)) return true;
    }
    return false;
}

void SideContent::route(AppEventDispatcher& dispatcher) {
    using namespace main_code;
    dispatcher.on(kTextAds, [this](AppEvent& e) {
        if (auto got = take_fetched<TextAds>(e)) show_text_ads(got->who, got->value);
    });
    dispatcher.on(kLoginPicture, [this](AppEvent& e) {
        if (auto got = take_fetched<std::string>(e)) store_login_picture(got->who, got->value);
    });
    dispatcher.on(kApplications, [this](AppEvent& e) {
        if (auto got = take_fetched<std::vector<AppLink>>(e)) store_applications(got->value);
    });
    dispatcher.on(kLoginPopup, [this](AppEvent& e) {
        if (auto got = take_fetched<LoginPopup>(e)) show_login_popup(got->value);
    });
}

QueryIdentity SideContent::identity() const {
    std::string city = context_.client.current_city();
    if (city.empty()) city = context_.client.get_default_city();
    return QueryIdentity{context_.client.get_account(), std::move(city)};
}

std::string SideContent::left_panel_url() const { return services_->left_panel_url(identity()); }

void SideContent::start_first_fetches() {
    const QueryIdentity who = identity();
    services_->start(SideFetch::kLoginPicture, who);
    services_->start(SideFetch::kTextAds, who);
    services_->start(SideFetch::kApplications, who);
    // The update thread refreshes them when it runs.
    if (!context_.update->thread_running()) ad_refresh_.start();
}

void SideContent::start_login_popup() {
    if (popup_started_) return;
    popup_started_ = true;
    services_->start(SideFetch::kLoginPopup, identity());
}

void SideContent::refresh_text_ads() { services_->start(SideFetch::kTextAds, identity()); }

void SideContent::clear_strip(QWidget* strip) {
    for (auto* ad : strip->findChildren<CTextAdElement*>(Qt::FindDirectChildrenOnly)) delete ad;
}

void SideContent::show_text_ads(const QueryIdentity& who, const TextAds& ads) {
    QWidget* top = find_control(root_, QStringLiteral("textadTop"));
    QWidget* footer = find_control(root_, QStringLiteral("textadLayout"));
    for (QWidget* strip : {top, footer}) {
        if (strip != nullptr) clear_strip(strip);
    }
    if (!ads.main_title.empty()) {
        try {
            AccountStore(context_.db).store_main_title(who.account, ads.main_title);
        } catch (const CppSQLite3Exception&) {
            // The title still shows; it is stored again with the next fetch.
        }
        if (auto* title = find_control<CRichLabel>(root_, QStringLiteral("MainTitle"))) {
            // The back end's title, as written.
            std::string markup = "{f 微软雅黑 14}{c #FFFFFFFF}";
            append_markup_literal(markup, ads.main_title);
            markup += "{/c}{/f}";
            title->setText(QString::fromStdString(markup));
        }
    }
    const auto fill = [](QWidget* strip, const std::vector<TextAdItem>& items) {
        if (strip == nullptr || strip->layout() == nullptr) return;

        for (const TextAdItem& item : items) {
            auto* ad = new CTextAdElement(strip);
            ad->set_ad_text(QString::fromStdString(item.text));
            ad->set_link(QString::fromStdString(item.link));
            if (item.color) ad->set_ad_color(QColor::fromRgba(*item.color));
            strip->layout()->addWidget(ad);
        }
        strip->layout()->invalidate();
        strip->updateGeometry();
        // An empty strip takes no room.
        strip->setVisible(!items.empty());
    };
    fill(top, ads.top);
    fill(footer, ads.footer);
}

void SideContent::store_login_picture(const QueryIdentity& who, const std::string& picture) {
    try {
        AccountStore(context_.db).store_login_picture(who.account, picture);
    } catch (const CppSQLite3Exception&) {
        // Ignored: the login window keeps the picture it had.
    }
}

void SideContent::store_applications(const std::vector<AppLink>& apps) {
    try {
        AppStore(context_.db).replace_apps(apps);
    } catch (const CppSQLite3Exception&) {
        // Ignored: the stored list stays whole (the store replaces it all or nothing).
    }
}

void SideContent::show_login_popup(const LoginPopup& popup) {
    std::vector<PopupNotice> notices;
    notices.reserve(popup.notices.size());
    for (const LoginNotice& notice : popup.notices) {
        notices.push_back(PopupNotice{
            notice.title, notice.content, popup.width, popup.height,
            static_cast<int>(std::min(popup.delay_seconds, kMaxPopupDelay)), popup.auto_close});
    }
    context_.navigator.open_login_popup(window_, notices);
}

}  // namespace kemo
